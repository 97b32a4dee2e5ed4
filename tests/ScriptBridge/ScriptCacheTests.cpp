// The shared script cache: one record per class, found by the full key.

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "libtavrec/api/RuntimeApi.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"

#include <thread>

namespace ovrintest
{
namespace
{
class ScriptCacheTest : public BridgeTest
{
};

TEST_F(ScriptCacheTest, BehavioursOfOneClassShareARecordThatGoesWithTheLastHolder)
{
    GameObject& a = MakeGameObject("a");
    MonoBehaviour& first = AddScript(a, Script("Recorder"));
    GameObject& b = MakeGameObject("b");
    MonoBehaviour& second = AddScript(b, Script("Recorder"));
    // The pointer is borrowed: the test takes no reference of its own, so it stays valid only
    // while the two behaviours and their assets hold the record.
    MonoScriptCache* shared = first.GetScriptCache();
    EXPECT_EQ(second.GetScriptCache(), shared);
    EXPECT_EQ(shared->key, "BridgeTests.dll::Recorder");
    EXPECT_EQ(shared->scriptKind, kScriptKindBehaviour);
    // The two behaviours, the two script assets and the registry.
    EXPECT_EQ(shared->referenceCount.load(), 5);
}

TEST_F(ScriptCacheTest, ClassesWhoseKeysShareAHashKeepTheirOwnRecords)
{
    // This must hold before the rest means anything. If the hash function changes, these names no
    // longer collide and a new pair has to be found, or the test would pass without trying a
    // collision.
    ASSERT_EQ(MonoScriptCache::KeyHash("BridgeTests.dll::Twin36386"), MonoScriptCache::KeyHash("BridgeTests.dll::Twin109599"));
    GameObject& a = MakeGameObject("a");
    MonoBehaviour& twinA = AddScript(a, Script("Twin36386"));
    GameObject& b = MakeGameObject("b");
    MonoBehaviour& twinB = AddScript(b, Script("Twin109599"));
    EXPECT_NE(twinA.GetScriptCache(), twinB.GetScriptCache());
    // Only the other twin has a late update. A lookup that stopped at the hash would hand twinA
    // that method, and "a.B late" would turn up in the frame below.
    EXPECT_EQ(twinA.GetScriptCache()->GetMethod(kSlotLateUpdate), nullptr);
    Events frame = Frame();
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "a.A"), 1);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "b.B"), 1);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "a.B late"), 0);
}

TEST_F(ScriptCacheTest, ScriptCacheConcurrencyBuildsOnTwoThreadsShareOrDropTheirRecords)
{
    TavrecClass* klass = tavrec::vm::ClassOf<bridgetest::Recorder>();
    auto holdAndLetGo = [klass] {
        for (int i = 0; i < 2000; ++i)
        {
            // Each round pairs one retain with one release, so the count can fall to zero on one
            // thread while the other is asking for the same class.
            MonoScriptCache* cache = MonoScriptCache::BuildAndRetain(klass, 0);
            EXPECT_EQ(cache->klass, klass);
            MonoScriptCache::Release(cache);
        }
    };
    std::thread loading([&holdAndLetGo] {
        // The second thread attaches before it touches managed classes and detaches itself with
        // the handle it got.
        auto* attached = tavrec::api::ThreadAttach();
        holdAndLetGo();
        tavrec::api::ThreadDetach(attached);
    });
    holdAndLetGo();
    loading.join();
    // Built after the join, so no other holder can add to the count. The single reference belongs
    // to the caller, and the Release below gives it back.
    MonoScriptCache* fresh = MonoScriptCache::Build(klass, 0);
    EXPECT_EQ(fresh->referenceCount.load(), 1);
    MonoScriptCache::Release(fresh);
}

TEST_F(ScriptCacheTest, ScriptKindsAndTheirMessages)
{
    EXPECT_EQ(Script("Recorder").GetScriptKind(), kScriptKindBehaviour);
    EXPECT_EQ(Script("NotABehaviour").GetScriptKind(), kScriptKindNotScript);
    EXPECT_EQ(Script("Nothing").GetScriptKind(), kScriptKindMissing);
    EXPECT_EQ(Script("YieldSteps").GetScriptKind(), kScriptKindNotScript);
    EXPECT_EQ(MonoScriptCache::CheckScriptClass(kScriptKindAbstract, ""),
              "The class named 'Unknown' is abstract. The script class can't be abstract!");
    EXPECT_EQ(MonoScriptCache::CheckScriptClass(kScriptKindBehaviour, "Recorder"), "");
}
}
}
