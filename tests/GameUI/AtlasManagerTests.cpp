// The atlas manager: the loads it starts for the atlases its prefab lacks, finish set once every
// load has ended even when neither copy of an atlas is there, and a second manager.

#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Runtime/Mono/WebRequestHooks.h"
#include "libtavrec/vm/InternalCalls.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::UIAtlasManager;

class AtlasManagerTest : public ScriptFrameTest
{
protected:
    void TearDown() override
    {
        UIAtlasManager::instance = nullptr;
        ScriptFrameTest::TearDown();
    }
    // Frames until the manager's loads have all ended (the requests finish on the loader's
    // threads), at most a few hundred.
    static bool FinishedWithinFrames(Ref<UIAtlasManager> manager)
    {
        for (int frame = 0; frame < 600 && !manager->finish; ++frame)
            Frame();
        return manager->finish;
    }
};

// This fixture has no bundle folders (the player's paths are not bound here): every load fails
// as a request that cannot be made, the way a missing copy fails in the player.
TEST_F(AtlasManagerTest, APresetAtlasIsNotLoadedAndFailedLoadsStillFinish)
{
    ovrintest::LogCapture log;
    Ref<engine::GameObject> go = MakeObject("Atlases");
    go->SetActive(false);
    Ref<UIAtlasManager> manager = Add<UIAtlasManager>(go);
    Ref<uikit::UIAtlas> preset = MakeAtlas("Heroes", {"hero_1"});
    manager->heroAtlas = preset;
    go->SetActive(true); // Awake starts the loads
    ASSERT_TRUE(FinishedWithinFrames(manager));
    EXPECT_EQ(manager->heroAtlas.Get(), preset.Get());
    EXPECT_EQ(manager->allAtlas->Count(), 0) << "the preset atlas is not the manager's";
    EXPECT_EQ(manager->itemAtlas->Count(), 0);
    for (const char* bundle : {"HeroIcon_bingAtlas", "Item_EqAtlas", "Item_GemAtlas", "Item_OtherAtlas"})
        EXPECT_EQ(log.CountMessagesContaining(std::string("UIAtlasManager: neither copy of ") + bundle), 1u) << bundle;
    EXPECT_EQ(log.CountMessagesContaining("neither copy of HeroIconAtlas"), 0u);
    EXPECT_FALSE(engine::Object::op_Implicit(manager->item_equip)) << "empty: its widgets show the empty atlas";
}

// Requests by address, each failing at once as a bundle missing from its folder does; the ones
// cancelled (a disposed request is, a collected one is not) and released.
struct FailingRequests
{
    static std::vector<std::string>& Made()
    {
        static std::vector<std::string> made;
        return made;
    }
    static std::vector<size_t>& Cancelled()
    {
        static std::vector<size_t> cancelled;
        return cancelled;
    }
    static size_t IndexOf(ScriptWebRequest* request) { return reinterpret_cast<uintptr_t>(request) - 1; }
    static void Install(WebRequestHooks& hooks)
    {
        Made().clear();
        Cancelled().clear();
        hooks.create = [](const char* url, const void*, int32_t, const std::map<std::string, std::string>&) {
            Made().push_back(url);
            return reinterpret_cast<ScriptWebRequest*>(uintptr_t(Made().size()));
        };
        hooks.cancel = [](ScriptWebRequest* request) { Cancelled().push_back(IndexOf(request)); };
        hooks.release = [](ScriptWebRequest*) {};
        hooks.isDownloadDone = [](ScriptWebRequest*) { return true; };
        hooks.isTransferFinished = [](ScriptWebRequest*) { return true; };
        hooks.progress = [](ScriptWebRequest*) { return 1.0f; };
        hooks.error = [](ScriptWebRequest*) { return "Couldn't open file"; };
        hooks.assetBundle = [](ScriptWebRequest*) -> AssetBundle* { return nullptr; };
        hooks.waitInCoroutine = nullptr;
    }
};

TEST_F(AtlasManagerTest, AFailedDownloadedCopyIsDisposedBeforeTheShippedOneIsAskedFor)
{
    struct Restore
    {
        WebRequestHooks requests = GetWebRequestHooks();
        ~Restore() { GetWebRequestHooks() = requests; }
    } restore;
    FailingRequests::Install(GetWebRequestHooks());
    for (const char* call : {"OvrinEngine.Application::get_persistentDataPath()", "OvrinEngine.Application::get_dataPath()"})
        tavrec::vm::InternalCalls::Add(
            call, reinterpret_cast<const void*>(+[]() -> TavrecString* { return tavrec::vm::String::New("/nonexistent/atlas-test"); }));
    ovrintest::LogCapture log;
    Ref<engine::GameObject> go = MakeObject("Atlases");
    go->SetActive(false);
    Ref<UIAtlasManager> manager = Add<UIAtlasManager>(go);
    manager->heroAtlas = manager->heroAtlas_bing = manager->item_equip = manager->item_gem = MakeAtlas("Preset", {"icon"});
    go->SetActive(true); // one load: Item_OtherAtlas
    ASSERT_TRUE(FinishedWithinFrames(manager));
    const std::vector<std::string>& made = FailingRequests::Made();
    ASSERT_EQ(made.size(), 2u) << "the downloaded copy, then the shipped one";
    EXPECT_NE(made[0].find("Item_OtherAtlas"), std::string::npos) << made[0];
    EXPECT_NE(made[1].find("Item_OtherAtlas"), std::string::npos) << made[1];
    EXPECT_NE(made[0], made[1]);
    EXPECT_EQ(FailingRequests::Cancelled(), std::vector<size_t>{0}) << "the downloaded copy's request, disposed";
    EXPECT_EQ(log.CountMessagesContaining("neither copy of Item_OtherAtlas"), 1u);
}

TEST_F(AtlasManagerTest, APrefabWithEveryAtlasIsFinishedAtOnce)
{
    Ref<engine::GameObject> go = MakeObject("Atlases");
    go->SetActive(false);
    Ref<UIAtlasManager> manager = Add<UIAtlasManager>(go);
    Ref<uikit::UIAtlas> atlas = MakeAtlas("All", {"icon"});
    manager->heroAtlas = atlas;
    manager->heroAtlas_bing = atlas;
    manager->item_equip = atlas;
    manager->item_gem = atlas;
    manager->item_other = atlas;
    go->SetActive(true);
    EXPECT_TRUE(manager->finish);
    EXPECT_EQ(manager->allAtlas->Count(), 0);
}

TEST_F(AtlasManagerTest, ASecondManagerIsReportedOnceAndTheLaterWins)
{
    ovrintest::LogCapture log;
    Ref<uikit::UIAtlas> atlas = MakeAtlas("All", {"icon"});
    auto make = [&](const char* name) {
        Ref<engine::GameObject> go = MakeObject(name);
        go->SetActive(false);
        Ref<UIAtlasManager> manager = Add<UIAtlasManager>(go);
        manager->heroAtlas = manager->heroAtlas_bing = manager->item_equip = manager->item_gem = manager->item_other = atlas;
        go->SetActive(true);
        return manager;
    };
    make("First");
    Ref<UIAtlasManager> second = make("Second");
    EXPECT_EQ(log.CountMessagesContaining(" more than one! at GameObject:"), 1u);
    EXPECT_EQ(log.CountMessagesContaining("UIAtlasManager more than one! at GameObject:Second"), 1u);
    EXPECT_EQ(UIAtlasManager::instance.Get(), second.Get());
}
}
}
