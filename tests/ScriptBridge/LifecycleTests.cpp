// The messages a script on a game object receives, as logged sequences.

#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/StackTrace.h"

namespace ovrintest
{
namespace
{
// Adds nothing to BridgeTest; it gives the tests below a suite name of their own.
class LifecycleTest : public BridgeTest
{
};

// The frame's events without its fixed steps, whose count depends on the accumulated time.
Events WithoutFixedSteps(Events events)
{
    // The dot belongs to the search text, so "hero.FixedUpdate" goes while an object merely named
    // FixedUpdate keeps its other events. remove_if keeps the order of what stays, which the
    // sequence comparisons rely on.
    events.erase(std::remove_if(events.begin(), events.end(),
                                [](const std::string& event) { return event.find(".FixedUpdate") != std::string::npos; }),
                 events.end());
    return events;
}

// Follows one script from loading through three frames. TakeEvents has to run before the first
// Frame, or Awake and OnEnable would still be in the log when that frame's list is compared.
TEST_F(LifecycleTest, AnEnabledScriptOnAnActiveObjectWakesStartsAndUpdatesEachFrame)
{
    GameObject& gameObject = MakeGameObject("hero");
    AddScript(gameObject, Script("Recorder"));
    EXPECT_EQ(TakeEvents(), (Events{"hero.Awake", "hero.OnEnable"}));

    // The first frame after a reset takes one fixed step; Start runs at the frame's first delayed pass.
    EXPECT_EQ(Frame(), (Events{"hero.Start", "hero.FixedUpdate", "hero.Update", "hero.LateUpdate"}));
    // A frame of 0.005 s is shorter than a fixed step, so whether one falls into it depends on the
    // time left over from before; the filter takes that out of the comparison.
    EXPECT_EQ(WithoutFixedSteps(Frame(0.005)), (Events{"hero.Update", "hero.LateUpdate"}));
    // A long frame takes several fixed steps of 0.02 s, all before its Update.
    Events longFrame = Frame(0.065);
    // The count doubles as an offset: skipping that many events must leave exactly Update and
    // LateUpdate. A fixed step sent after Update would stay in the remainder and fail the
    // comparison.
    const auto fixedSteps = std::count(longFrame.begin(), longFrame.end(), "hero.FixedUpdate");
    // 0.065 / 0.02 is 3.25, so three steps fit. A fourth needs 0.08 s, which is reached when at
    // least 0.015 s was carried over from the earlier frames.
    EXPECT_TRUE(fixedSteps == 3 || fixedSteps == 4) << fixedSteps;
    EXPECT_EQ(Events(longFrame.begin() + fixedSteps, longFrame.end()), (Events{"hero.Update", "hero.LateUpdate"}));
}

// Enabling and starting are separate here: OnEnable comes inside SetEnabled, before any frame
// runs, while Start waits for the next frame.
TEST_F(LifecycleTest, LoadedDisabledGetsOnlyAwakeUntilEnabled)
{
    GameObject& gameObject = MakeGameObject("idle");
    // The false loads the script disabled. Awake is sent all the same, but neither OnEnable nor,
    // in the frame below, Start.
    MonoBehaviour& behaviour = AddScript(gameObject, Script("Recorder"), false);
    EXPECT_EQ(TakeEvents(), (Events{"idle.Awake"}));
    EXPECT_EQ(Frame(), Events{});

    behaviour.SetEnabled(true);
    EXPECT_EQ(TakeEvents(), (Events{"idle.OnEnable"}));
    EXPECT_EQ(WithoutFixedSteps(Frame()), (Events{"idle.Start", "idle.Update", "idle.LateUpdate"}));
    // Disabling and enabling again: no second Awake or Start.
    behaviour.SetEnabled(false);
    // Both switches happen between two frames, and each sends its message at once, so the pair is
    // in the log before the next frame begins.
    behaviour.SetEnabled(true);
    EXPECT_EQ(TakeEvents(), (Events{"idle.OnDisable", "idle.OnEnable"}));
    EXPECT_EQ(WithoutFixedSteps(Frame()), (Events{"idle.Update", "idle.LateUpdate"}));
}

// The exception leaves managed code inside AddScript, so the capture has to exist before the
// script is added.
TEST_F(LifecycleTest, AThrowingAwakeLeavesTheBehaviourDisabledWithOneLogEntryNamingIt)
{
    LogCapture log;
    GameObject& gameObject = MakeGameObject("fragile");
    MonoBehaviour& behaviour = AddScript(gameObject, Script("ThrowingAwake"));
    // The script records its event before it throws, which is why Awake is listed although it
    // failed. OnEnable does not follow.
    EXPECT_EQ(TakeEvents(), (Events{"fragile.Awake"}));
    EXPECT_FALSE(behaviour.GetEnabled());
    // Asserted, because the loop below would check nothing and still pass if no entry matched.
    ASSERT_EQ(log.CountMessagesContaining("InvalidOperationException: Awake failed"), 1u);
    for (const CapturedLogEntry& entry : log.Entries())
        if (entry.message.find("Awake failed") != std::string::npos)
        {
            // The entry carries the ID of the behaviour, not of its game object, so the log leads
            // to the component that failed.
            EXPECT_EQ(entry.instanceID, behaviour.GetInstanceID());
            EXPECT_EQ(entry.mode, kLogMaskManagedException);
        }
    // The failed behaviour stays out of the frame altogether: not even Start is sent.
    EXPECT_EQ(Frame(), Events{});
}

// Compares an object deactivated before its destruction with one destroyed while active. The frame
// before lets both scripts start, and its events are dropped.
TEST_F(LifecycleTest, DestructionAndDeactivationSendOnDisableAndOnDestroy)
{
    GameObject& first = MakeGameObject("first");
    AddScript(first, Script("Recorder"));
    GameObject& second = MakeGameObject("second");
    AddScript(second, Script("Recorder"));
    Frame();
    TakeEvents();

    first.SetActive(false);
    EXPECT_EQ(TakeEvents(), (Events{"first.OnDisable"}));
    // The script already had its OnDisable when the object was deactivated, so destruction adds
    // OnDestroy alone and does not repeat it.
    DestroyObjectImmediate(&first);
    EXPECT_EQ(TakeEvents(), (Events{"first.OnDestroy"}));
    // Still active, so destruction has to disable the script first; OnDestroy comes after
    // OnDisable.
    DestroyObjectImmediate(&second);
    EXPECT_EQ(TakeEvents(), (Events{"second.OnDisable", "second.OnDestroy"}));
}

// Unloads a parent with a child and an unrelated object flagged to stay, then checks the order of
// the messages and that the flagged object goes on running.
TEST_F(LifecycleTest, ALevelChangeSendsOnDisableAndOnDestroyToTheSceneScriptsAndKeepsUnsavedObjects)
{
    GameObject& parent = MakeGameObject("parent");
    AddScript(parent, Script("Recorder"));
    GameObject& child = MakeGameObject("child");
    child.QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>());
    AddScript(child, Script("Recorder"));
    GameObject& kept = MakeGameObject("kept");
    AddScript(kept, Script("Recorder"));
    // This flag alone sets the object apart from the two others; without it the unload would take
    // it too.
    kept.SetHideFlags(kDontSave);
    Frame();
    TakeEvents();
    const int32_t keptID = kept.GetInstanceID();

    // The destroying step of a level change, roots first.
    UnloadCurrentLevel();
    // Every script is disabled (in the object model's deactivation order) before any is destroyed.
    Events events = TakeEvents();
    // Stops the test on a wrong count, since the sort below needs at least two elements. A fifth
    // event would also mean that "kept" had been disabled or destroyed.
    ASSERT_EQ(events.size(), 4u);
    // Sorts the two OnDisable events only, as their order among themselves is left open; "child"
    // then comes before "parent". The OnDestroy pair stays as logged, so parent before child is
    // really checked.
    std::sort(events.begin(), events.begin() + 2);
    EXPECT_EQ(events, (Events{"child.OnDisable", "parent.OnDisable", "parent.OnDestroy", "child.OnDestroy"}));
    // Comparing addresses shows that the same object survived and not a new one under its name.
    EXPECT_EQ(Object::FindByInstanceIDLocked(keptID), &kept);
    // No OnEnable or Start appears, so the script was carried across the unload without being
    // restarted.
    EXPECT_EQ(WithoutFixedSteps(Frame()), (Events{"kept.Update", "kept.LateUpdate"}));
}

TEST_F(LifecycleTest, OnDestroyIsNotSentToABehaviourThatNeverWoke)
{
    GameObject& gameObject = MakeGameObject("never");
    // The final false adds the script without waking it; the empty log on the next line confirms
    // that Awake was not sent.
    AddScript(gameObject, Script("Recorder"), true, false);
    EXPECT_EQ(TakeEvents(), Events{});
    // OnDisable is withheld as well: a script that never woke hears nothing of its end.
    DestroyObjectImmediate(&gameObject);
    EXPECT_EQ(TakeEvents(), Events{});
}

TEST_F(LifecycleTest, ASelfDestroyingScriptStopsTheRestOfItsSequence)
{
    // The hook runs inside the script's own message. Here it destroys the component while
    // AddScript is still waking it, so the waking code must notice that its behaviour has gone.
    bridgetest::BridgeHook() = [](ovrinengine::MonoBehaviour* self, const char* what) {
        if (std::string(what) == "Awake")
            DestroyObjectImmediate(ScriptingObjectGetNativePointer(ToScriptingObject(self)));
    };
    GameObject& gameObject = MakeGameObject("brief");
    // The ID is taken beforehand so that the later check can ask the object table instead of
    // relying on the reference.
    const int32_t id = gameObject.GetInstanceID();
    AddScript(gameObject, Script("Recorder"));
    // The hook is shared by all recording scripts, so it is cleared as soon as the step is done;
    // left in place it would destroy the scripts that other tests wake.
    bridgetest::BridgeHook() = nullptr;
    // The component went in its own Awake (it had woken, so it is disabled and destroyed): no
    // OnEnable follows, and the game object lives on.
    EXPECT_EQ(TakeEvents(), (Events{"brief.Awake", "brief.OnDisable", "brief.OnDestroy"}));
    EXPECT_NE(Object::FindByInstanceIDLocked(id), nullptr);
    EXPECT_EQ(Frame(), Events{});
}

// Adds the same script to two objects. Errors reported per behaviour would be counted twice, so a
// count of one shows that they belong to the shared cache.
TEST_F(LifecycleTest, SignatureErrorsAreLoggedOnceWhenTheCacheIsBuilt)
{
    LogCapture log;
    MonoScript& script = Script("BadSignatures");
    GameObject& a = MakeGameObject("a");
    MonoBehaviour& first = AddScript(a, script);
    GameObject& b = MakeGameObject("b");
    MonoBehaviour& second = AddScript(b, script);
    EXPECT_EQ(log.CountMessagesContaining("Script error (BadSignatures): Update() can not take parameters."), 1u);
    EXPECT_EQ(log.CountMessagesContaining("Script error (BadSignatures): LateUpdate() can not be a coroutine."), 1u);
    EXPECT_EQ(first.GetScriptCache(), second.GetScriptCache());
    MonoScriptCache* cache = first.GetScriptCache();
    // A method refused for its signature leaves its slot empty, so the frame passes have nothing
    // to call for it.
    EXPECT_EQ(cache->GetMethod(kSlotUpdate), nullptr);
    EXPECT_EQ(cache->GetMethod(kSlotLateUpdate), nullptr);
    // A Start that returns an enumerator is called through its call slot only.
    EXPECT_EQ(cache->GetMethod(kSlotStartPlain), nullptr);
    // The same Start fills one slot and not the other, so the caller of the plain slot must expect
    // null even where a Start exists.
    EXPECT_NE(cache->GetMethod(kSlotStart), nullptr);
    EXPECT_EQ(Frame(), Events{});
}

TEST_F(LifecycleTest, BadScriptAssetsLogTheirLineAndThePlayerGoesOn)
{
    // The last row names a class that exists but an assembly that does not. It gets the same
    // message as an unknown class, so the class name alone is not enough to find a script.
    const struct
    {
        const char* className;
        const char* assembly;
        const char* message;
    } cases[] = {
        {"DoesNotExist", "BridgeTests.dll", "The referenced script on this Behaviour is missing!"},
        {"NotABehaviour", "BridgeTests.dll", "The class named 'NotABehaviour' is not derived from MonoBehaviour or ScriptableObject!"},
        {"Recorder", "Absent.dll", "The referenced script on this Behaviour is missing!"},
    };
    for (const auto& row : cases)
    {
        // A new capture for each row, so a message from an earlier row cannot satisfy a later one.
        LogCapture log;
        GameObject& gameObject = MakeGameObject(row.className);
        MonoBehaviour& behaviour = AddScript(gameObject, Script(row.className, row.assembly));
        EXPECT_TRUE(log.HasMessageContaining(row.message)) << row.className << " in " << row.assembly;
        // The native behaviour still exists, but without a managed object behind it; code that
        // uses GetInstance has to allow for null.
        EXPECT_EQ(behaviour.GetInstance(), nullptr);
        EXPECT_EQ(Frame(), Events{});
    }
}
// Animation writes the enabled flag as a float. The test feeds values around zero through the
// binding and checks that each real change sends the script its messages.
TEST_F(LifecycleTest, AnAnimatedEnabledFlagGoesThroughTheEnablePath)
{
    // The class's post-initialisation (graphics start-up, which tests skip) registers it.
    const ClassCallbacksRecord* callbacks = FindClassCallbacks(MonoBehaviour::kClassID);
    ASSERT_NE(callbacks, nullptr);
    EXPECT_EQ(callbacks->postInitialize, &RegisterMonoBehaviourPropertyBinding);
    EXPECT_EQ(callbacks->cleanup, &UnregisterMonoBehaviourPropertyBinding);
    // Called by hand, as it creates the binding that the next line fetches.
    callbacks->postInitialize();
    const MonoBehaviourPropertyBinding* binding = GetMonoBehaviourPropertyBinding();
    ASSERT_NE(binding, nullptr);
    GameObject& gameObject = MakeGameObject("animated");
    MonoBehaviour& behaviour = AddScript(gameObject, Script("Recorder"));
    // Drops Awake and OnEnable, leaving the event list below to the animated changes alone.
    TakeEvents();
    const struct
    {
        float value;
        // The rows fix the threshold: 0.001 and -0.001 still mean disabled, while 0.5 and -1 mean
        // enabled. It is the distance from zero that counts, not the sign.
        bool enabled;
    } cases[] = {{0.0005f, false}, {0.5f, true}, {0.001f, false}, {-1.0f, true}, {-0.001f, false}, {0.0f, false}};
    for (const auto& row : cases)
    {
        binding->SetFloatValue(behaviour, row.value);
        EXPECT_EQ(behaviour.GetEnabled(), row.enabled) << row.value;
        // Reading gives the flag and not the number written: after 0.5 the value reads 1.
        EXPECT_EQ(binding->GetFloatValue(behaviour), row.enabled ? 1.0f : 0.0f) << row.value;
    }
    // Six writes make five events. The script starts enabled, the first five rows each flip it,
    // and the last one, 0, finds it disabled already and sends nothing.
    EXPECT_EQ(TakeEvents(), (Events{"animated.OnDisable", "animated.OnEnable", "animated.OnDisable", "animated.OnEnable",
                                    "animated.OnDisable"}));
    // Of the three requests only the exact name together with false is accepted; the same name
    // with true is refused.
    EXPECT_TRUE(binding->GenerateBinding("m_Enabled", false));
    EXPECT_FALSE(binding->GenerateBinding("m_Enabled", true));
    EXPECT_FALSE(binding->GenerateBinding("m_Other", false));
    EXPECT_EQ(binding->GetValueKind(), 100001);
}
// Changes the set of active scripts while a frame is walking over it, once from a Start and once
// from an Update.
TEST_F(LifecycleTest, ABehaviourDeactivatedBeforeItsTurnGetsNoUpdate)
{
    // Start of "first" deactivates itself; Update of "second" deactivates "third", later in the list.
    GameObject& first = MakeGameObject("first");
    GameObject& second = MakeGameObject("second");
    GameObject& third = MakeGameObject("third");
    for (GameObject* gameObject : {&first, &second, &third})
        AddScript(*gameObject, Script("Recorder"));
    // Gets the Start of these three out of the way, so that "fresh", added afterwards, is the one
    // script with a pending Start in the frame under test.
    Frame();
    TakeEvents();
    GameObject& fresh = MakeGameObject("fresh");
    AddScript(fresh, Script("Recorder"));
    TakeEvents();
    bridgetest::BridgeHook() = [](ovrinengine::MonoBehaviour* self, const char* what) {
        auto* native = static_cast<Component*>(ScriptingObjectGetNativePointer(ToScriptingObject(self)));
        // Joining name and message lets one hook serve several objects: each branch fires for a
        // single object and message, and all other calls pass through.
        const std::string event = std::string(native->GetName()) + "." + what;
        if (event == "fresh.Start")
            native->GetGameObjectPtr()->SetActive(false);
        if (event == "second.Update")
            if (auto* third = ObjectCast<GameObject>(Object::FindByInstanceIDLocked(bridgetest::HookTarget())))
                third->SetActive(false);
    };
    bridgetest::HookTarget() = third.GetInstanceID();
    const Events events = WithoutFixedSteps(Frame(0.005));
    bridgetest::BridgeHook() = nullptr;
    // Start and Update fall into the same frame, so the update pass has to see that the object
    // went inactive just before.
    EXPECT_EQ(std::count(events.begin(), events.end(), "fresh.Update"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "third.Update"), 0);
    // Exactly one OnDisable shows that the hook did run; without it, the missing Update above
    // could have another cause.
    EXPECT_EQ(std::count(events.begin(), events.end(), "third.OnDisable"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "first.Update"), 1);
    // The script that changed the list in mid-pass still gets its own LateUpdate.
    EXPECT_EQ(std::count(events.begin(), events.end(), "second.LateUpdate"), 1);
}


// After Start the update pass calls each script's Update straight from its array: an Update that
// destroys a later object skips it, and one that throws logs against its behaviour every frame.
TEST_F(LifecycleTest, AfterStartUpdatesSkipWhatAnUpdateDestroyedAndLogWhatThrows)
{
    LogCapture log;
    GameObject& first = MakeGameObject("first");
    GameObject& thrower = MakeGameObject("thrower");
    GameObject& doomed = MakeGameObject("doomed");
    // Filled in by the loop, to compare the instance ID in the log entries with the behaviour that
    // threw.
    MonoBehaviour* throwing = nullptr;
    for (GameObject* gameObject : {&first, &thrower, &doomed})
    {
        MonoBehaviour& behaviour = AddScript(*gameObject, Script("Recorder"));
        if (gameObject == &thrower)
            throwing = &behaviour;
    }
    // Uses up the frame with the Start calls, so that the two frames below are plain update
    // passes.
    Frame();
    TakeEvents();
    // The target is set before the hook that reads it.
    bridgetest::HookTarget() = doomed.GetInstanceID();
    bridgetest::BridgeHook() = [](ovrinengine::MonoBehaviour* self, const char* what) {
        auto* native = static_cast<Component*>(ScriptingObjectGetNativePointer(ToScriptingObject(self)));
        const std::string event = std::string(native->GetName()) + "." + what;
        if (event == "first.Update")
            DestroyObjectImmediate(Object::FindByInstanceIDLocked(bridgetest::HookTarget()));
        if (event == "thrower.Update")
            tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateInvalidOperation("Update failed"));
    };
    const Events events = WithoutFixedSteps(Frame());
    // A second frame with the same hook shows that an exception does not disable the script,
    // unlike one thrown from Awake.
    const Events second = WithoutFixedSteps(Frame());
    bridgetest::BridgeHook() = nullptr;

    EXPECT_EQ(std::count(events.begin(), events.end(), "doomed.Update"), 0);
    // Destroyed from within another script's Update, the object still gets its OnDestroy, and just
    // once.
    EXPECT_EQ(std::count(events.begin(), events.end(), "doomed.OnDestroy"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "thrower.Update"), 1);
    // Failing in Update does not cost the script its LateUpdate in the same frame.
    EXPECT_EQ(std::count(events.begin(), events.end(), "thrower.LateUpdate"), 1);
    EXPECT_EQ(std::count(second.begin(), second.end(), "thrower.Update"), 1);
    // One entry per frame over two frames makes two: repeated errors are not merged.
    ASSERT_EQ(log.CountMessagesContaining("InvalidOperationException: Update failed"), 2u);
    for (const CapturedLogEntry& entry : log.Entries())
        if (entry.message.find("Update failed") != std::string::npos)
        {
            EXPECT_EQ(entry.instanceID, throwing->GetInstanceID());
            EXPECT_EQ(entry.mode, kLogMaskManagedException);
        }
}

// The innermost managed method of the stack inside the throwing Update.
const TavrecMethod*& ThrowingUpdateFrame()
{
    // A static inside a function that returns a reference to it, so that the hook, which captures
    // nothing, can write the value and the test can read it afterwards.
    static const TavrecMethod* s_Frame = nullptr;
    return s_Frame;
}

// After Start the pass calls Update through the method's direct entry: an exception out of it is
// logged as the invoke road logs it (same text, same instance ID), the next behaviour still gets
// its Update in that pass, and a stack trace inside the Update names the method.
TEST_F(LifecycleTest, AnUpdateThrowingThroughItsDirectEntryLogsAsTheInvokeDoesAndTheNextStillRuns)
{
    const TavrecMethod* update = tavrec::vm::Class::GetMethodFromName(tavrec::vm::ClassOf<bridgetest::Recorder>(), "Update", 0);
    ASSERT_NE(update, nullptr);
    // Asserted first, because without a direct entry the frame below would not be exercising the
    // road this test is about.
    ASSERT_NE(tavrec::api::MethodDirectEntry(update).function, nullptr);
    GameObject& thrower = MakeGameObject("thrower");
    MonoBehaviour& throwing = AddScript(thrower, Script("Recorder"));
    // Added after the thrower, so its Update comes later in the same pass and shows whether the
    // pass went on.
    AddScript(MakeGameObject("next"), Script("Recorder"));
    Frame();
    TakeEvents();

    LogCapture log;
    // The static outlives the test, so a value left by an earlier run in the same process could
    // hide that nothing was captured.
    ThrowingUpdateFrame() = nullptr;
    bridgetest::BridgeHook() = [](ovrinengine::MonoBehaviour* self, const char* what) {
        auto* native = static_cast<Component*>(ScriptingObjectGetNativePointer(ToScriptingObject(self)));
        if (std::string(native->GetName()) != "thrower" || std::string(what) != "Update")
            return;
        // The last element is the innermost frame. It has to be taken before the throw, while
        // Update is still on the stack.
        ThrowingUpdateFrame() = tavrec::vm::StackTrace::CaptureCurrent().back();
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateInvalidOperation("Update failed"));
    };
    const Events events = WithoutFixedSteps(Frame());
    // The same throw through the invoke (a behaviour's own Update call after Start).
    throwing.Update();
    bridgetest::BridgeHook() = nullptr;

    const Events expected{"thrower.Update", "next.Update", "thrower.LateUpdate", "next.LateUpdate"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(ThrowingUpdateFrame(), update);
    // Entry 0 comes from the frame's direct call and entry 1 from the explicit one, so comparing
    // the two texts compares the two roads.
    std::vector<CapturedLogEntry> thrown;
    for (const CapturedLogEntry& entry : log.Entries())
        if (entry.message.find("Update failed") != std::string::npos)
            thrown.push_back(entry);
    // Guards the indexing below.
    ASSERT_EQ(thrown.size(), 2u);
    EXPECT_EQ(thrown[0].message, thrown[1].message);
    EXPECT_NE(thrown[0].message.find("InvalidOperationException: Update failed"), std::string::npos);
    for (const CapturedLogEntry& entry : thrown)
    {
        EXPECT_EQ(entry.instanceID, throwing.GetInstanceID());
        EXPECT_EQ(entry.mode, kLogMaskManagedException);
    }
}
}
}
