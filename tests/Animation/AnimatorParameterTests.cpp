// An Animator's trigger parameters and layer states as scripts reach them: the write statuses and
// their messages, a layer's current state, and the jump requests of Play over plain, synchronised
// and empty layers; all silent while the Animator has no controller records.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvalt::animation;

namespace
{
// These IDs are written into the parameter records below and passed as hashes to SetTrigger and
// ResetTrigger, so both uses must keep the same numbers.
constexpr int32_t kFloatParameter = 7, kBoolParameter = 8, kTriggerParameter = 9;
// The second state answers to two different numbers, 101 as its name and 301 as its path, so a
// test can tell which of the two a lookup matched.
constexpr int32_t kFirstState = 100, kSecondState = 101, kSecondStatePath = 301;
// Negative infinity as the time tells GotoState that the caller gave no start time. The request
// then holds time 0, and asking for the state already current makes no request.
const float kNoStartTime = -std::numeric_limits<float>::infinity();

// The sample controller with a trigger beside its float and bool, a second state with a path, tag
// and loop, a layer without a state machine and a layer synchronised to the first.
ControllerConstant* BuildParameterController(corvalt::memory::ChainedAllocator& allocator)
{
    ControllerConstant* c = BuildSampleController(allocator);
    corvalt::BlobTransferScope scope(&allocator, 0, "built");
    corvalt::BlobArray<corvalt::ValueConstant>& parameters = c->m_Values->m_ValueArray;
    parameters.Allocate(3);
    parameters[0] = {uint32_t(kFloatParameter), 0, kFloatType, 0};
    parameters[1] = {uint32_t(kBoolParameter), 0, kBoolType, 0};
    // The trigger has index 1 because it shares the bool values with the bool parameter at index
    // 0. Flag(0) therefore reads the bool and Flag(1) the trigger.
    parameters[2] = {uint32_t(kTriggerParameter), 0, kTriggerType, 1};
    // Two defaults are needed, one for the bool and one for the trigger stored beside it.
    c->m_DefaultValues->m_BoolValues.Allocate(2);

    StateMachineConstant& machine = *c->m_StateMachineArray[0];
    // The second motion set is for the synchronised layer, which selects set 1 below. Each state's
    // tree index and leaf info arrays must grow to the same count.
    machine.m_MotionSetCount = 2;
    for (uint32_t s = 0; s < machine.m_StateConstantArray.Size(); ++s)
    {
        StateConstant& state = *machine.m_StateConstantArray[s];
        // The tree index is read out first because the Set below points the array at new storage,
        // after which the old entry can no longer be reached through it.
        const int32_t tree = state.m_BlendTreeConstantIndexArray.Get()[0];
        state.m_MotionSetCount = 2;
        state.m_BlendTreeConstantIndexArray.Set(scope.Create<int32_t>(2));
        state.m_BlendTreeConstantIndexArray.Get()[0] = tree;
        // Motion set 1 gets -1 in place of a tree index, while set 0 keeps the sample's tree.
        state.m_BlendTreeConstantIndexArray.Get()[1] = -1;
        state.m_LeafInfoArray.Set(scope.Create<LeafInfoConstant>(2));
    }
    StateConstant& second = *machine.m_StateConstantArray[1];
    second.m_PathID = kSecondStatePath;
    second.m_TagID = 55;
    second.m_Loop = true;

    c->m_LayerArray.Allocate(3);
    for (uint32_t l = 0; l < 3; ++l)
        samplecontrollers::MakeRecord(scope, c->m_LayerArray[l]);
    // Layer 1 exists but has no state machine, so a query on it is refused without the error that
    // an index past the last layer gets.
    c->m_LayerArray[1]->m_StateMachineIndex = LayerConstant::kNoStateMachine;
    // Layer 2 differs from layer 0 only in its motion set. That makes it the synchronised layer,
    // which GotoState refuses with a message of its own.
    c->m_LayerArray[2]->m_StateMachineMotionSetIndex = 1;
    return c;
}

// SetUp assigns the controller but does not bind, so each test chooses when the runtime records
// come into being. The test without records depends on this.
class AnimatorParameterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        animator = &scene.AddComponent<Animator>(scene.MakeActive("Hero"));
        AnimatorController* controller = m_Sweeper.Keep(CreateObjectFromCode<AnimatorController>());
        controller->SetName("Ctl");
        ovrintest::LogCapture log;
        // The records are built in the controller's own blob allocator, so they share its storage
        // and not that of the test.
        controller->SetControllerConstant(BuildParameterController(controller->GetBlobAllocator()), 0);
        EXPECT_EQ(log.EntryCount(), 0u) << "a layer without a state machine is sound";
        animator->SetRuntimeAnimatorController(controller);
    }
    // Nothing here checks for null, so this and the helpers built on it may be called only while
    // the Animator is bound with a controller.
    const ControllerMemory& Memory() const { return *animator->GetRuntime().m_Memory->m_ControllerMemory; }
    bool Flag(uint32_t slot) const { return Memory().m_Values->m_BoolValues[slot]; }
    // Index 0 is the only state machine: layer 1 has none and layer 2 follows the first.
    const StateMachineMemory& Machine() const { return *Memory().m_StateMachineMemory.Get()[0]; }
    // Requests lie in the input record, one per layer, while the flag saying that one is pending
    // lies in the state machine's memory. PlayAsksTheLayerToJump checks both.
    const GotoStateRequest& Request(uint32_t layer) const
    {
        return animator->GetRuntime().m_Input->m_GotoStateRequests[layer];
    }

    ovrintest::TestScene scene;
    ovrintest::ObjectSweeper m_Sweeper;
    Animator* animator = nullptr;
};
} // namespace

TEST_F(AnimatorParameterTest, TriggerWritesAnswerTheirStatus)
{
    animator->Bind();
    ASSERT_FALSE(animator->GetRuntime().m_Memory->m_ControllerMemory.IsNull());
    // The rows share one binding and their order matters: the first sets slot 1 to true, so the
    // reset in the second has something to clear.
    const struct
    {
        const char* name;
        int32_t hash;
        bool set;
        int32_t status;
        int32_t flagSlot; // the bool slot that then holds `set`, -1 for none
    } cases[] = {
        {"a trigger set", kTriggerParameter, true, Animator::kParameterWritten, 1},
        {"a trigger reset", kTriggerParameter, false, Animator::kParameterWritten, 1},
        {"a bool set as a trigger", kBoolParameter, true, Animator::kParameterWritten, 0},
        {"a float", kFloatParameter, true, Animator::kParameterTypeMismatch, -1},
        {"a name the controller lacks", 12345, true, Animator::kParameterNotFound, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool before[2] = {Flag(0), Flag(1)};
        EXPECT_EQ(c.set ? animator->SetTrigger(c.hash) : animator->ResetTrigger(c.hash), c.status);
        // The slot named by the row must hold the written value and the other must keep its old
        // one. In the third row slot 0 becomes true while slot 1 stays false from the reset before
        // it. With flagSlot -1 neither slot may change.
        for (uint32_t slot = 0; slot < 2; ++slot)
            EXPECT_EQ(Flag(slot), int32_t(slot) == c.flagSlot ? c.set : before[slot]);
    }
    animator->Unbind();
    // The same trigger that was written above now answers not bound, so the status depends on the
    // records and not on the hash.
    EXPECT_EQ(animator->SetTrigger(kTriggerParameter), Animator::kParameterNotBound);
}

TEST_F(AnimatorParameterTest, OnlyTypeNameAndCurveStatusesAreReported)
{
    const struct
    {
        int32_t status;
        const char* message; // null: nothing logged
    } cases[] = {
        {Animator::kParameterWritten, nullptr},
        {Animator::kParameterTypeMismatch, "Parameter type 'Jump' does not match."},
        {Animator::kParameterNotFound, "Parameter 'Jump' does not exist."},
        {Animator::kParameterNotBound, nullptr},
        {Animator::kParameterControlledByCurve, "Parameter 'Jump' is controlled by a curve."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.status);
        // A new capture for each row keeps the count to the messages of that one status.
        ovrintest::LogCapture log;
        Animator::ReportParameterError(c.status, "Jump");
        EXPECT_EQ(log.EntryCount(), c.message != nullptr ? 1u : 0u);
        if (c.message != nullptr)
            EXPECT_TRUE(log.HasMessageContaining(c.message));
    }
}

TEST_F(AnimatorParameterTest, ALayersStateInfoComesFromItsCurrentState)
{
    animator->Bind();
    Animator::StateInfo info;
    ASSERT_TRUE(animator->GetAnimatorStateInfo(0, info));
    EXPECT_EQ(info.m_Name, kFirstState);
    EXPECT_EQ(info.m_Loop, 0);
    // The test writes the machine's memory directly instead of evaluating the controller, which
    // puts the second state in place with known numbers. The casts are needed because Machine()
    // gives a const view.
    const_cast<StateMachineMemory&>(Machine()).m_CurrentStateIndex = 1;
    const_cast<StateMachineMemory&>(Machine()).m_CurrentStatePreviousTime = 0.75f;
    const_cast<StateMachineMemory&>(Machine()).m_CurrentStateDuration = 2;
    ASSERT_TRUE(animator->GetAnimatorStateInfo(0, info));
    EXPECT_EQ(info.m_Name, kSecondState);
    EXPECT_EQ(info.m_Path, kSecondStatePath);
    EXPECT_EQ(info.m_NormalizedTime, 0.75f);
    EXPECT_EQ(info.m_Length, 2.0f);
    EXPECT_EQ(info.m_Tag, 55);
    EXPECT_EQ(info.m_Loop, 1);

    // Layer 1 is refused silently, whereas 3, the first index past the three layers, and -1 each
    // log one error. GotoState differs here: it takes -1 as a search through the layers.
    const struct
    {
        int32_t layer;
        size_t errors;
    } refused[] = {{1, 0}, {3, 1}, {-1, 1}};
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.layer);
        ovrintest::LogCapture log;
        Animator::StateInfo untouched;
        // The 9 is a marker that shows a refused call leaves the caller's struct as it was.
        untouched.m_Tag = 9;
        EXPECT_FALSE(animator->GetAnimatorStateInfo(c.layer, untouched));
        EXPECT_EQ(untouched.m_Tag, 9);
        EXPECT_EQ(log.CountMessagesContaining("Invalid Layer Index"), c.errors);
    }
}

TEST_F(AnimatorParameterTest, PlayAsksTheLayerToJump)
{
    // Rows with a requested layer expect a pending request there; rows with -1 expect none. An
    // unknown state searched for with layer -1 logs two messages, one for the failed search and
    // one for the layer index that is still invalid.
    const struct
    {
        const char* name;
        int32_t layer, hash;
        float time;
        int32_t requestedLayer; // -1: no request
        float requestedTime;
        std::vector<const char*> errors;
    } cases[] = {
        {"by name, searching the layers", -1, kSecondState, 0.25f, 0, 0.25f, {}},
        {"by path on layer 0", 0, kSecondStatePath, 0.5f, 0, 0.5f, {}},
        {"hash 0 means layer 0", -1, 0, 0.5f, 0, 0.5f, {}},
        {"no start time, another state", 0, kSecondState, kNoStartTime, 0, 0, {}},
        {"no start time, the current state", 0, kFirstState, kNoStartTime, -1, 0, {}},
        {"a state no layer holds", -1, 555, 0, -1, 0,
         {"Animator.GotoState: State could not be found", "Invalid Layer Index"}},
        {"a layer without a state machine", 1, kSecondState, 0, -1, 0, {}},
        {"a synchronised layer", 2, kSecondState, 0, -1, 0, {"Calling Animator.GotoState on Synchronize layer"}},
        {"a layer past the last", 3, kSecondState, 0, -1, 0, {"Invalid Layer Index"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        animator->Bind(); // fresh records: no request yet
        ovrintest::LogCapture log;
        animator->GotoState(c.layer, c.hash, c.time, 0, 0);
        // Comparing the total count as well as the texts makes an unexpected extra message fail
        // the row.
        EXPECT_EQ(log.EntryCount(), c.errors.size());
        for (const char* error : c.errors)
            EXPECT_TRUE(log.HasMessageContaining(error)) << error;
        // The first machine is checked even for rows aimed at layers 1, 2 and 3, so a refused jump
        // must not start one on layer 0 either.
        EXPECT_EQ(Machine().m_ActiveGotoState, c.requestedLayer != -1);
        if (c.requestedLayer != -1)
        {
            // The request keeps the hash as the caller gave it: a jump by path stores 301, not the
            // name 101, and hash 0 stores 0.
            EXPECT_EQ(Request(uint32_t(c.requestedLayer)).m_StateID, uint32_t(c.hash));
            EXPECT_EQ(Request(uint32_t(c.requestedLayer)).m_NormalizedTime, c.requestedTime);
        }
    }
}

TEST_F(AnimatorParameterTest, WithoutControllerRecordsNothingHappensAndNothingIsLogged)
{
    // One capture spans the whole test, so the final count covers both the Animator that was never
    // bound and the one bound without a controller.
    ovrintest::LogCapture log;
    Animator::StateInfo info;
    EXPECT_FALSE(animator->GetAnimatorStateInfo(0, info));
    // With records this search could log that a state was not found; without them it must return
    // before any message.
    animator->GotoState(-1, kSecondState, 0, 0, 0);
    EXPECT_EQ(animator->ResetTrigger(kTriggerParameter), Animator::kParameterNotBound);
    // Binding with the controller first means that records exist when the controller is taken
    // away, so the next Bind has to replace them.
    animator->Bind();
    animator->SetRuntimeAnimatorController(nullptr);
    animator->Bind(); // an empty avatar and no controller
    EXPECT_FALSE(animator->GetAnimatorStateInfo(0, info));
    animator->GotoState(0, kSecondState, 0, 0, 0);
    EXPECT_EQ(log.EntryCount(), 0u);
}
