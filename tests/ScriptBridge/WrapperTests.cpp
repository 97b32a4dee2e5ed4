// Managed wrappers of engine objects: one per object whichever thread asks, of the managed class
// that stands for the object's class, and none for a behaviour without a script instance.

#include "Managed/Engine/Rendering/Mesh.h"
#include "Managed/Engine/Rendering/Renderer.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/gc/GarbageCollector.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"

#include <atomic>
#include <random>
#include <thread>

namespace ovrintest
{
namespace
{
using tavrec::vm::ClassOf;
namespace engine = ovrinengine;

TavrecClass* ClassOfWrapper(ScriptingObject* wrapper)
{
    return wrapper != nullptr ? tavrec::api::ObjectClass(ToManagedObject(wrapper)) : nullptr;
}

// A wrapper nobody bound: what a thread that lost the race holds.
bool IsUnbound(ScriptingObject* wrapper)
{
    return ScriptingObjectGetInstanceID(wrapper) == 0 && ScriptingObjectGetNativePointer(wrapper) == nullptr;
}

class WrapperTest : public BridgeTest
{
};

TEST_F(WrapperTest, AnEngineClassGetsItsOwnMirrorElseItsNearestBasesAndABehaviourOnlyItsScriptInstance)
{
    const MonoManager& manager = *AccessMonoManager();
    const struct
    {
        const char* engineClass;
        TavrecClass* managed;
    } cases[] = {
        {"Object", ClassOf<engine::Object>()},         {"Transform", ClassOf<engine::Transform>()},
        {"Behaviour", ClassOf<engine::Behaviour>()},   {"MonoBehaviour", ClassOf<engine::MonoBehaviour>()},
        {"GameObject", ClassOf<engine::GameObject>()}, {"Camera", ClassOf<engine::Camera>()},
        {"MeshFilter", ClassOf<engine::MeshFilter>()},
        {"LineRenderer", ClassOf<engine::Renderer>()}, // no mirror of its own: its base Renderer has one
    };
    for (const auto& row : cases)
    {
        const int classID = Object::ClassNameToID(row.engineClass);
        ASSERT_NE(classID, kNoClassID) << row.engineClass;
        ScriptingClass* klass = manager.ClassIDToScriptingClass(classID);
        ASSERT_NE(klass, nullptr) << row.engineClass;
        EXPECT_EQ(klass->managed, row.managed) << row.engineClass;
        EXPECT_EQ(ClassOfWrapper(NewScriptingWrapperForClassID(classID)), row.managed) << row.engineClass;
    }
    EXPECT_EQ(manager.ClassIDToScriptingClass(-1), nullptr);
    EXPECT_EQ(manager.ClassIDToScriptingClass(1 << 20), nullptr);

    GameObject& gameObject = MakeGameObject("wrapped");
    ScriptingObject* wrapper = ObjectToScriptingWrapper(&gameObject);
    EXPECT_EQ(ClassOfWrapper(wrapper), ClassOf<engine::GameObject>());
    EXPECT_EQ(ScriptingObjectGetNativePointer(wrapper), &gameObject);
    EXPECT_EQ(ScriptingObjectGetInstanceID(wrapper), gameObject.GetInstanceID());
    EXPECT_EQ(ScriptingWrapperForInstanceID(gameObject.GetInstanceID()), wrapper);
    EXPECT_EQ(ScriptingWrapperForInstanceID(0), nullptr);

    // A behaviour's wrapper is its script instance; one without gets none, and stays without.
    auto* scriptless = CreateObjectFromCode<MonoBehaviour>();
    gameObject.AddComponentInternal(*scriptless);
    EXPECT_EQ(ObjectToScriptingWrapper(scriptless), nullptr);
    EXPECT_EQ(scriptless->GetCachedScriptObject(), nullptr);
    MonoBehaviour& scripted = AddScript(gameObject, Script("Recorder"));
    EXPECT_EQ(ObjectToScriptingWrapper(&scripted), scripted.GetInstance());
    EXPECT_EQ(ClassOfWrapper(scripted.GetInstance()), ClassOf<bridgetest::Recorder>());
}

TEST_F(WrapperTest, TheInstanceIDLookupsAnswerLiveObjectsAndNullForNothing)
{
    GameObject& gameObject = MakeGameObject("looked up");
    auto* behaviour = CreateObjectFromCode<MonoBehaviour>();
    gameObject.AddComponentInternal(*behaviour);
    const int32_t gameObjectID = gameObject.GetInstanceID();
    const int32_t behaviourID = behaviour->GetInstanceID();
    const int32_t transformID = gameObject.QueryComponent<Transform>()->GetInstanceID();
    const int32_t zero = 0;
    const int32_t unused = -0x7ffffff0;
    const struct
    {
        const int32_t* id;
        Object* object;
        Behaviour* asBehaviour;
    } cases[] = {
        {&gameObjectID, &gameObject, nullptr},
        {&behaviourID, behaviour, behaviour},
        {&transformID, gameObject.QueryComponent<Transform>(), nullptr},
        {&zero, nullptr, nullptr},
        {&unused, nullptr, nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const auto& row : cases)
    {
        const int32_t id = row.id != nullptr ? *row.id : 0;
        EXPECT_EQ(ScriptingObjectIDToPointer(row.id), row.object) << id;
        EXPECT_EQ(ScriptingAPIObjectIDToPointer(row.id), row.object) << id;
        EXPECT_EQ(InstanceIDToBehaviour(row.id), row.asBehaviour) << id;
    }
}

TEST_F(WrapperTest, ANativeRecordsHandleSlotKeepsItsManagedObjectAndIsRefilledWhenItsTargetIsGone)
{
    TavrecClass* klass = ClassOf<bridgetest::NativeRecordView>();
    auto firstField = [](ScriptingObject* object)
    {
        return *reinterpret_cast<void**>(reinterpret_cast<char*>(object) +
                                         offsetof(ScriptingObjectWrapperLayout, instanceID));
    };
    ScriptingHandleSlot record;
    ScriptingObject* made = ScriptingHandleGetOrCreate(&record, klass);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(record.handle, 0u);
    EXPECT_EQ(ClassOfWrapper(made), klass);
    EXPECT_EQ(firstField(made), &record);
    made = nullptr;
    tavrec::gc::Collect(tavrec::gc::GetMaxGeneration());
    ScriptingObject* again = ScriptingHandleGetOrCreate(&record, klass);
    EXPECT_EQ(firstField(again), &record);
    EXPECT_EQ(ScriptingGCHandleGetTarget(record.handle), again);

    // A handle without a target is freed and replaced.
    ScriptingHandleSlot emptied{tavrec::api::GCHandleNew(nullptr, false)};
    ScriptingObject* refilled = ScriptingHandleGetOrCreate(&emptied, klass);
    ASSERT_NE(refilled, nullptr);
    EXPECT_EQ(ScriptingGCHandleGetTarget(emptied.handle), refilled);
    EXPECT_EQ(firstField(refilled), &emptied);

    ScriptingHandleSlot untouched;
    EXPECT_EQ(ScriptingHandleGetOrCreate(nullptr, klass), nullptr);
    EXPECT_EQ(ScriptingHandleGetOrCreate(&untouched, nullptr), nullptr);
    EXPECT_EQ(ScriptingHandleGetOrCreate(&untouched, ClassOf<engine::YieldInstruction>()),
              nullptr); // no field
    EXPECT_EQ(untouched.handle, 0u);
    for (uint32_t handle : {record.handle, emptied.handle})
        ScriptingGCHandleFree(handle);
}

// Random interleavings of first demands and bindings of fresh wrappers: every answer is the first
// wrapper bound, the object keeps it, and every later fresh wrapper stays unbound.
TEST_F(WrapperTest, WhicheverCallBindsFirstEveryLaterOneAnswersItsWrapper)
{
    std::mt19937 random(50);
    for (int round = 0; round < 40; ++round)
    {
        GameObject& gameObject = MakeGameObject("raced");
        Object* objects[] = {&gameObject, gameObject.QueryComponent<Transform>()};
        for (Object* object : objects)
        {
            ScriptingObject* first = nullptr;
            for (int call = 0; call < 6; ++call)
            {
                ScriptingObject* answer = nullptr;
                ScriptingObject* fresh = nullptr;
                if (random() % 2 == 0)
                    answer = ObjectToScriptingWrapper(object);
                else
                {
                    fresh = NewScriptingWrapperForClassID(object->GetClassID());
                    answer = CreateScriptingWrapperFor(fresh, object);
                }
                if (first == nullptr)
                    first = answer;
                ASSERT_NE(answer, nullptr);
                EXPECT_EQ(answer, first) << round << " " << call;
                if (fresh != nullptr && fresh != first)
                {
                    EXPECT_TRUE(IsUnbound(fresh)) << round << " " << call;
                }
            }
            EXPECT_EQ(object->GetCachedScriptObject(), first);
            EXPECT_EQ(ScriptingObjectGetNativePointer(first), object);
            EXPECT_EQ(ScriptingObjectGetInstanceID(first), object->GetInstanceID());
        }
    }
    // Edges: nothing to bind to, nothing to bind.
    EXPECT_EQ(CreateScriptingWrapperFor(NewScriptingWrapperForClassID(0), nullptr), nullptr);
    GameObject& unwrapped = MakeGameObject("unwrapped");
    EXPECT_EQ(CreateScriptingWrapperFor(nullptr, &unwrapped), nullptr);
    EXPECT_EQ(unwrapped.GetCachedScriptObject(), nullptr);
}

// The main thread and an attached one ask for each object's wrapper at the same moment: both get
// the one bound first, and it survives collections afterwards (a second store freed its handle).
TEST_F(WrapperTest, TwoThreadsAskingForOneObjectsWrapperAtOnceGetTheSameOne)
{
    constexpr int kRounds = 3000;
    std::vector<Object*> objects;
    for (int i = 0; i < kRounds; ++i)
        objects.push_back(&MakeGameObject("contended"));
    std::vector<ScriptingObject*> fromWorker(kRounds, nullptr);
    // Each round starts both calls together: the worker spins on the round number the main thread
    // publishes once the worker is ready (a blocking wake-up would let one finish first).
    std::atomic<int> ready{-1};
    std::atomic<int> go{-1};
    std::thread worker(
        [&]
        {
            auto* attached = tavrec::api::ThreadAttach();
            for (int i = 0; i < kRounds; ++i)
            {
                ready.store(i);
                while (go.load() < i)
                {
                }
                fromWorker[size_t(i)] = ObjectToScriptingWrapper(objects[size_t(i)]);
            }
            tavrec::api::ThreadDetach(attached);
        });
    int differing = 0;
    for (int i = 0; i < kRounds; ++i)
    {
        while (ready.load() < i)
        {
        }
        go.store(i);
        ScriptingObject* mine = ObjectToScriptingWrapper(objects[size_t(i)]);
        // The worker's answer is read after the join; the object's wrapper now.
        differing += mine != objects[size_t(i)]->GetCachedScriptObject() ? 1 : 0;
    }
    worker.join();
    tavrec::gc::Collect(tavrec::gc::GetMaxGeneration());
    for (int i = 0; i < kRounds; ++i)
    {
        Object* object = objects[size_t(i)];
        if (fromWorker[size_t(i)] != object->GetCachedScriptObject())
            ++differing;
        ScriptingObject* wrapper = object->GetCachedScriptObject();
        ASSERT_NE(wrapper, nullptr) << i;
        EXPECT_EQ(ScriptingObjectGetNativePointer(wrapper), object) << i;
        EXPECT_EQ(ClassOfWrapper(wrapper), ClassOf<engine::GameObject>()) << i;
    }
    EXPECT_EQ(differing, 0);
}
}
}
