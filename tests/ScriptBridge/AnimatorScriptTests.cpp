// OvrinEngine.Animator and its value types as scripts use them: name hashes, triggers and their
// reports, a layer's current state and its names, Play's defaults, an update by hand, the
// controller, a clip by its instance ID, and an animator that is gone; scripts that destroy, disable
// or deactivate Animators, or step one by hand, inside "OnAnimatorMove" and "OnAnimatorIK".

#include "Managed/Engine/Animation/AnimationClip.h"
#include "Managed/Engine/Animation/Animator.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/String.h"
#include "tests/ScriptBridge/AnimationEventScripts.tav.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"
#include "tools/ContentWriter/SampleAvatars.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using tavrec::vm::operator""_managed;

// Drives native Animators through their managed wrappers and checks each effect in the native
// runtime memory, in the log or in the exception thrown. The helper below hashes a name with the
// native function, so expected IDs never come from the managed call under test. The first fixture
// patches a sample controller with such hashes and binds it to one Animator before each test acts
// on it. The second fixture makes groups of Animators that share a controller and an avatar, runs
// whole player frames and compares the events the scripts recorded.
int32_t Hash(const char* name)
{
    return int32_t(::Animator::StringToHash(name));
}

class AnimatorScriptTest : public BridgeTest
{
protected:
    // Everything a lookup depends on is written into the controller's constant first; only then is
    // the constant handed to the controller, the controller to the Animator, and the Animator
    // bound. The tests therefore start with runtime memory that already has the three parameters
    // and the two renamed states.
    void SetUp() override
    {
        BridgeTest::SetUp();
        GameObject& hero = MakeGameObject("hero");
        native = CreateObjectFromCode<::Animator>();
        hero.AddComponentInternal(*native);
        hero.Activate();
        managed = static_cast<engine::Animator*>(ToManagedObject(ObjectToScriptingWrapper(native)));

        // The sample controller, its states named "Idle" and "Run" on the path "Base.Idle", with a
        // float "Speed", a bool and a trigger "Jump".
        controller = CreateObjectFromCode<AnimatorController>();
        m_Objects.push_back(controller->GetInstanceID());
        corvalt::memory::ChainedAllocator& blob = controller->GetBlobAllocator();
        corvalt::animation::ControllerConstant* constant = BuildSampleController(blob);
        // Opened on the controller's own blob before the two Allocate calls below, and it stays
        // open until SetUp returns.
        corvalt::BlobTransferScope scope(&blob, 0, "built");
        auto& parameters = constant->m_Values->m_ValueArray;
        parameters.Allocate(3);
        // The last number is the slot within the values of that kind. Speed and Grounded can both
        // have 0 because one is a float and the other a bool, while Jump takes 1 because a trigger
        // is kept among the bools.
        parameters[0] = {uint32_t(Hash("Speed")), 0, corvalt::animation::kFloatType, 0};
        parameters[1] = {uint32_t(Hash("Grounded")), 0, corvalt::animation::kBoolType, 0};
        parameters[2] = {uint32_t(Hash("Jump")), 0, corvalt::animation::kTriggerType, 1};
        // Two slots, Grounded at 0 and Jump at 1. The size has to follow the slots given above: a
        // third bool or trigger needs a third default.
        constant->m_DefaultValues->m_BoolValues.Allocate(2);
        auto& states = constant->m_StateMachineArray[0]->m_StateConstantArray;
        // Name and path get separate hashes, so that a test can tell which of the two an accessor
        // returns or accepts.
        states[0]->m_NameID = uint32_t(Hash("Idle"));
        states[0]->m_PathID = uint32_t(Hash("Base.Idle"));
        states[0]->m_Loop = true;
        // Only the name is replaced here, so tests address this state as "Run" and not by a path.
        states[1]->m_NameID = uint32_t(Hash("Run"));
        controller->SetControllerConstant(constant, 0);
        native->SetRuntimeAnimatorController(controller);
        native->Bind();
    }
    // Reads the live value in the bound Animator's memory, not the controller's default. Slot 0 is
    // Grounded and slot 1 is Jump. The chain of pointers is followed unchecked, so it needs an
    // Animator that is alive and bound.
    bool Flag(uint32_t slot) const
    {
        return native->GetRuntime().m_Memory->m_ControllerMemory->m_Values->m_BoolValues[slot];
    }

    ::Animator* native = nullptr;
    AnimatorController* controller = nullptr;
    // A root, because the wrapper has to outlive garbage collections during a test, and also the
    // native Animator in the test that destroys it.
    tavrec::gc::Root<engine::Animator> managed;
};
} // namespace

TEST_F(AnimatorScriptTest, NamesHashOverTheirUtf8Bytes)
{
    // Null and empty give 0 without an exception; 0 is also what a state without a tag carries.
    EXPECT_EQ(engine::Animator::StringToHash(nullptr), 0);
    EXPECT_EQ(engine::Animator::StringToHash(u""_managed), 0);
    EXPECT_EQ(engine::Animator::StringToHash(u"Walk"_managed), Hash("Walk"));
    // The managed string has four UTF-16 units, but U+00E9 becomes the two bytes C3 A9, so five
    // bytes are hashed. Hashing the UTF-16 units would give another number.
    EXPECT_EQ(engine::Animator::StringToHash(u"caf\u00e9"_managed), Hash("caf\xC3\xA9"));
    // The result has its top bit set, so as a signed int it is negative (-873187034); the cast
    // compares the bits instead.
    EXPECT_EQ(uint32_t(engine::Animator::StringToHash(u"123456789"_managed)), 0xCBF43926u) << "CRC-32's check value";
}

TEST_F(AnimatorScriptTest, TriggersAreSetAndResetAndRefusedWritesReported)
{
    managed->SetTrigger(u"Jump"_managed);
    EXPECT_TRUE(Flag(1));
    managed->ResetTrigger(u"Jump"_managed);
    EXPECT_FALSE(Flag(1));
    // One name that no parameter has, and one that exists with another type: Speed is a float.
    const struct
    {
        const char* name;
        const char* message;
    } refused[] = {
        {"Missing", "Parameter 'Missing' does not exist."},
        {"Speed", "Parameter type 'Speed' does not match."},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.message);
        // A new capture for each row, so that the count of one belongs to this row's call alone.
        LogCapture log;
        managed->SetTrigger(tavrec::vm::String::New(c.name));
        EXPECT_EQ(log.CountMessagesContaining(c.message), 1u);
        // Speed's slot number is 0 as well. If the write went ahead despite the type, it would
        // land on Grounded, which is why that flag is checked too.
        EXPECT_FALSE(Flag(0));
        EXPECT_FALSE(Flag(1));
    }
}

TEST_F(AnimatorScriptTest, TheCurrentStateAnswersToItsNameAndPath)
{
    // Layer 0 starts in its first state, so no update is needed before asking.
    engine::AnimatorStateInfo info = managed->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName(u"Idle"_managed));
    EXPECT_TRUE(info.IsName(u"Base.Idle"_managed));
    EXPECT_FALSE(info.IsName(u"Run"_managed));
    EXPECT_EQ(info.get_nameHash(), Hash("Base.Idle")) << "the path's hash";
    EXPECT_TRUE(info.get_loop());
    EXPECT_TRUE(info.IsTag(u""_managed)) << "no tag: hash 0";
    LogCapture log;
    // The sample controller has one layer, so 5 is out of range. The call reports once and returns
    // a zeroed value instead of throwing.
    engine::AnimatorStateInfo none = managed->GetCurrentAnimatorStateInfo(5);
    EXPECT_EQ(log.CountMessagesContaining("Invalid Layer Index"), 1u);
    EXPECT_EQ(none.get_nameHash(), 0);
    EXPECT_EQ(none.get_length(), 0.0f);
    EXPECT_FALSE(none.get_loop());
}

TEST_F(AnimatorScriptTest, PlayWithoutLayerOrTimeSearchesTheLayersAndStartsAnotherStateAtZero)
{
    // Both names are references into the Animator's runtime memory, so each check below sees what
    // the latest Play wrote. They hold only as long as the Animator is not bound again.
    const auto& request = native->GetRuntime().m_Input->m_GotoStateRequests[0];
    const auto& machine = *native->GetRuntime().m_Memory->m_ControllerMemory->m_StateMachineMemory.Get()[0];
    managed->Play(u"Idle"_managed); // already current: it keeps playing
    EXPECT_FALSE(machine.m_ActiveGotoState);
    managed->Play(u"Run"_managed);
    EXPECT_TRUE(machine.m_ActiveGotoState);
    // The request carries the hash the caller passed, here that of the short name, and is not
    // rewritten to the state's path.
    EXPECT_EQ(request.m_StateID, uint32_t(Hash("Run")));
    EXPECT_EQ(request.m_NormalizedTime, 0.0f);
    // The overload with a hash, a layer and a time: the explicit 0.5 replaces the 0 left by the
    // previous request.
    managed->Play(Hash("Run"), 0, 0.5f);
    EXPECT_EQ(request.m_NormalizedTime, 0.5f);
    LogCapture log;
    // No layer has this state. The failed search is reported once for the whole call.
    managed->Play(u"Fly"_managed);
    EXPECT_EQ(log.CountMessagesContaining("Animator.GotoState: State could not be found"), 1u);
}

TEST_F(AnimatorScriptTest, UpdateByHandTakesTheJumpAndAdvancesTheNewState)
{
    managed->Play(u"Run"_managed);
    EXPECT_TRUE(managed->GetCurrentAnimatorStateInfo(0).IsName(u"Idle"_managed)) << "the jump waits for an update";
    // A step of zero seconds still evaluates the state machine, so the pending jump is taken
    // without time passing.
    managed->Update(0);
    EXPECT_TRUE(managed->GetCurrentAnimatorStateInfo(0).IsName(u"Run"_managed));
    const auto& machine = *native->GetRuntime().m_Memory->m_ControllerMemory->m_StateMachineMemory.Get()[0];
    // Taking the jump uses up the request; if it stayed active, the next update would jump again.
    EXPECT_FALSE(machine.m_ActiveGotoState);
    managed->Update(0.25f);
    EXPECT_TRUE(managed->GetCurrentAnimatorStateInfo(0).IsName(u"Run"_managed));
    // The step given by hand reaches the runtime's input unchanged.
    EXPECT_FLOAT_EQ(native->GetRuntime().m_Input->m_DeltaTime, 0.25f);
}

TEST_F(AnimatorScriptTest, TheControllerAndClipsAreTheirEngineObjects)
{
    tavrec::vm::Ref<engine::RuntimeAnimatorController> played = managed->get_runtimeAnimatorController();
    ASSERT_TRUE(played);
    EXPECT_EQ(played->GetInstanceID(), controller->GetInstanceID());
    // The property is declared with the base type, so the object's exact class is compared to see
    // that scripts can cast it to the concrete controller.
    EXPECT_EQ(tavrec::api::ObjectClass(played.Get()), ScriptingFindClass("OvrinEngine", "AnimatorController"));
    // An override controller reaches scripts as its own type.
    AnimatorOverrideController* overrides = CreateObjectFromCode<AnimatorOverrideController>();
    m_Objects.push_back(overrides->GetInstanceID());
    overrides->SetBaseController(controller);
    native->SetRuntimeAnimatorController(overrides);
    played = managed->get_runtimeAnimatorController();
    ASSERT_TRUE(played);
    EXPECT_EQ(played->GetInstanceID(), overrides->GetInstanceID());
    EXPECT_EQ(tavrec::api::ObjectClass(played.Get()), ScriptingFindClass("OvrinEngine", "AnimatorOverrideController"));
    // Without a controller the property is a null reference, not a wrapper around nothing.
    native->SetRuntimeAnimatorController(nullptr);
    EXPECT_FALSE(managed->get_runtimeAnimatorController());

    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    m_Objects.push_back(clip->GetInstanceID());
    const struct
    {
        // ID 0 means no clip and must give null; the other row is the ID of a live clip.
        int32_t instanceID;
        AnimationClip* expected;
    } cases[] = {{0, nullptr}, {clip->GetInstanceID(), clip}};
    for (const auto& c : cases)
    {
        engine::AnimationInfo info{};
        // Writes the ID over the first four bytes of the value, as the engine side would fill it.
        // This relies on the clip's ID being the first field of AnimationInfo.
        std::memcpy(static_cast<void*>(&info), &c.instanceID, sizeof(int32_t));
        tavrec::vm::Ref<engine::AnimationClip> found = info.get_clip();
        EXPECT_EQ(found ? found->GetInstanceID() : 0, c.expected != nullptr ? c.expected->GetInstanceID() : 0);
    }
}

TEST_F(AnimatorScriptTest, AHumanBoneKeepsItsNames)
{
    // Value-initialised, so both names start as null references. The two names set below differ,
    // so accessors that mixed up the fields would be noticed.
    engine::HumanBone bone{};
    EXPECT_FALSE(bone.get_boneName());
    bone.set_boneName(u"Root_Pelvis"_managed);
    bone.set_humanName(u"Hips"_managed);
    EXPECT_TRUE(bone.get_boneName() == u"Root_Pelvis"_managed);
    EXPECT_TRUE(bone.get_humanName() == u"Hips"_managed);
}

TEST_F(AnimatorScriptTest, AnAnimatorThatIsGoneThrows)
{
    // From here on the native pointer dangles and only the rooted wrapper may be used. Each call
    // has to notice the missing Animator before it reaches native memory and throw an exception a
    // script can catch.
    DestroyObjectImmediate(native);
    EXPECT_EQ(ThrownBy([&] { managed->SetTrigger(u"Jump"_managed); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([&] { managed->GetCurrentAnimatorStateInfo(0); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([&] { managed->Play(u"Run"_managed); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([&] { managed->Update(0.1f); }), "NullReferenceException");
}

namespace
{
// Humanoids without a hierarchy playing the sample controller in the player's frames, each with an
// AnimatorMessageScript: its one layer asks for an IK pass, so each frame sends "OnAnimatorMove"
// in the controller pass and "OnAnimatorIK" with layer 0 between the write-back's job groups.
class AnimatorMessageScriptTest : public BridgeTest
{
protected:
    // The sample controller is used as built, without renamed states, since these tests look at
    // messages and not at names. The controller and the avatar are made once and shared by all
    // Animators of a test.
    void SetUp() override
    {
        BridgeTest::SetUp();
        controller = CreateObjectFromCode<AnimatorController>();
        m_Objects.push_back(controller->GetInstanceID());
        controller->SetControllerConstant(BuildSampleController(controller->GetBlobAllocator()), 0);
        avatar = CreateObjectFromCode<Avatar>();
        m_Objects.push_back(avatar->GetInstanceID());
        avatar->SetConstant(BuildSampleAvatar(avatar->GetBlobAllocator(), true), 0);
    }
    // The script's behaviour holds the instance; the Animator is its game object's.
    struct Animated
    {
        ::Animator* native;
        MonoBehaviour* behaviour;
        // Looks the instance up again on each call and casts it unchecked, so it is valid only
        // while the behaviour is alive and was made from AnimatorMessageScript.
        bridgetest::AnimatorMessageScript* Script() const
        {
            return static_cast<bridgetest::AnimatorMessageScript*>(ToManagedObject(behaviour->GetInstance()));
        }
    };
    // The Animator gets its avatar and controller before the script is added. The name matters: it
    // is the prefix of the events that the script records.
    Animated Make(const std::string& name)
    {
        GameObject& gameObject = MakeGameObject(name.c_str());
        auto* animator = CreateObjectFromCode<::Animator>();
        gameObject.AddComponentInternal(*animator);
        animator->SetHasTransformHierarchy(false);
        animator->SetAvatar(avatar);
        animator->SetRuntimeAnimatorController(controller);
        MonoBehaviour& behaviour = AddScript(gameObject, Script("AnimatorMessageScript"));
        return {animator, &behaviour};
    }
    // Gives the wrapper in the form the script's fields hold. The cast is unchecked, which is fine
    // for an argument that is an Animator by type.
    static engine::Animator* Managed(::Animator* native)
    {
        return static_cast<engine::Animator*>(ToManagedObject(ObjectToScriptingWrapper(native)));
    }

    AnimatorController* controller = nullptr;
    Avatar* avatar = nullptr;
};

// The first of three acts on itself and the second the first time its message reaches it; the third
// still gets both messages, and nothing touches a freed record (the update re-checks each Animator
// after every step that runs a script).
TEST_F(AnimatorMessageScriptTest, AScriptActingOnAnimatorsInTheirMessagesEndsOnlyThoseAnimators)
{
    using bridgetest::AnimatorScriptAction;
    const struct
    {
        const char* name;
        AnimatorScriptAction action;
    } actions[] = {
        {"destroy", AnimatorScriptAction::Destroy},
        {"disable", AnimatorScriptAction::Disable},
        {"deactivate", AnimatorScriptAction::Deactivate},
        {"step by hand", AnimatorScriptAction::StepByHand},
    };
    // Numbers the eight rounds (two messages times four actions). Round 0 makes A0, B0 and C0,
    // round 7 makes A7, B7 and C7, so an event can be traced to its own round.
    int round = 0;
    for (const bool onIK : {false, true})
        for (const auto& a : actions)
        {
            SCOPED_TRACE(std::string(a.name) + (onIK ? " in OnAnimatorIK" : " in OnAnimatorMove"));
            const std::string suffix = std::to_string(round++);
            // The order of creation matters: A acts while B and C are still waiting, so B can be
            // ended before its turn and C shows that the pass went on.
            const Animated first = Make("A" + suffix), second = Make("B" + suffix), third = Make("C" + suffix);
            bridgetest::AnimatorMessageScript* acting = first.Script();
            // The script is told what to do before the frame starts, because it acts from inside
            // the message.
            acting->onIK = onIK;
            acting->action = a.action;
            acting->first = Managed(first.native);
            acting->second = Managed(second.native);
            // IDs are taken while all three are alive. After the frame a native pointer may
            // dangle, whereas an ID can be looked up without touching the object.
            const int32_t ids[] = {first.native->GetInstanceID(), second.native->GetInstanceID(),
                                   third.native->GetInstanceID()};
            const Events events = Frame(0.1);
            EXPECT_TRUE(acting->acted);
            auto has = [&](const std::string& event) {
                return std::find(events.begin(), events.end(), event) != events.end();
            };
            EXPECT_TRUE(has("C" + suffix + ".OnAnimatorMove"));
            EXPECT_TRUE(has("C" + suffix + ".OnAnimatorIK:0"));
            // Stops the test if the third is gone, since the next check dereferences it.
            ASSERT_EQ(::Animator::FindAlive(ids[2]), third.native);
            // Shows that the write-back finished for the third Animator, and not merely that its
            // messages were sent.
            EXPECT_TRUE(third.native->GetRuntime().m_Memory->m_SkeletonPoseOutputReady);
            if (a.action == AnimatorScriptAction::Destroy)
            {
                EXPECT_EQ(::Animator::FindAlive(ids[0]), nullptr);
                EXPECT_EQ(::Animator::FindAlive(ids[1]), nullptr);
                // Checked only when the action ran in the move pass. When it runs in OnAnimatorIK,
                // the move pass is already over and B has had its message.
                if (!onIK)
                    EXPECT_FALSE(has("B" + suffix + ".OnAnimatorMove")) << "destroyed before its turn";
                EXPECT_FALSE(has("B" + suffix + ".OnAnimatorIK:0"));
            }
            // The next frame runs as usual for whatever is left.
            Frame(0.1);
            // Destroys the game objects of the surviving Animators, so that the next round's frame
            // does not update them again.
            for (const int32_t id : ids)
                if (::Animator* left = ::Animator::FindAlive(id))
                    DestroyObjectImmediate(left->GetGameObjectPtr());
        }
}
} // namespace
} // namespace ovrintest
