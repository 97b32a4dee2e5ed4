// State machines advanced frame by frame from parameter writes, goto requests and delta times:
// which transition wins, when it starts and ends, the states' normalized times, the transition's
// progress and the triggers a finished transition consumes.

#include "Runtime/Animation/corvalt/animation/EvaluationPlan.h"
#include "Runtime/Animation/corvalt/animation/StateMachine.h"
#include "tests/Animation/StateMachineSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

using namespace corvalt;
using namespace corvalt::animation;
using namespace samplecontrollers;
using animationtest::AnimatorFixture;

namespace
{
// Conditions and writes name a parameter by these ids. The slot is its index in the store of its
// type, as MachinePlan assigns it. The trigger takes slot 1 behind the flag's slot 0 because both
// live in the bool store.
enum : uint32_t
{
    kFlag = 21,  // bool, slot 0
    kGo = 22,    // trigger, slot 1
    kSpeed = 23, // float, slot 3
    kCount = 24, // int, slot 2
};
// The indices follow the order of the states in MachinePlan and of the clip lengths given to the
// fixture, so the three have to change together.
constexpr uint32_t kA = 0, kB = 1, kC = 2;
constexpr uint32_t kPathB = 0xB0B;
// The states' clip lengths in seconds.
constexpr float kLengthA = 2, kLengthB = 1, kLengthC = 4;
constexpr int kNone = -1;

struct Write
{
    uint32_t id;
    float value;
};

// The rows fill this by position, so a field added in the middle shifts the values after it. Times
// are in cycles of the state and keep counting past 1: B stands at 1.5 after three steps of 0.5 s.
struct Step
{
    std::vector<Write> writes;
    float dt;
    std::optional<GotoStateRequest> gotoRequest;
    // Expected after the step.
    uint32_t current;
    int next; // kNone when not in transition
    float currentTime;
    float nextTime; // when in transition
    float progress; // the transition time, when in transition
    // 0 outside a transition, the progress while one runs, and 1 in the step that ends it, when
    // the new state is already the current one.
    float blend;    // the output's blend factor
    std::optional<bool> go;
};

struct Row
{
    const char* why;
    // Runs after the three states are in the machine and before the machine goes into the plan, so
    // it may index m.states and change them.
    std::function<void(StateMachinePlan&)> transitions;
    std::vector<Step> steps;
};

ControllerPlan MachinePlan(const Row& row)
{
    StatePlan a, b, c;
    a.nameID = 0xA;
    b.nameID = 0xB;
    b.pathID = kPathB;
    c.nameID = 0xC;
    // One leaf per state makes the state's duration that of a single clip: 2 s for A, 1 s for B
    // and 4 s for C.
    a.trees = {{Leaf(1)}};
    b.trees = {{Leaf(2)}};
    c.trees = {{Leaf(3)}};
    StateMachinePlan machine;
    machine.states = {a, b, c};
    row.transitions(machine);
    ControllerPlan plan;
    plan.stateMachines = {machine};
    // The layer is needed even with its defaults: the fixture makes one goto request per layer,
    // and the test loop writes requests[0].
    plan.layers = {LayerPlan{}};
    // The extra floats and ints push kSpeed to slot 3 and kCount to slot 2, while they stand at
    // places 5 and 8 of this list. A lookup that took the place for the slot would read the wrong
    // value.
    plan.parameters = {{kFlag, 0, kBoolType, 0}, {kGo, 0, kTriggerType, 1}, {100, 0, kFloatType, 0},
                       {101, 0, kFloatType, 1},  {102, 0, kFloatType, 2},   {kSpeed, 0, kFloatType, 3},
                       {110, 0, kIntType, 0},    {111, 0, kIntType, 1},     {kCount, 0, kIntType, 2}};
    return plan;
}

// The duration counts in cycles of the state being left, so 0.5 from A takes 1 s. The offset is
// the normalized time at which the destination starts.
TransitionPlan On(uint32_t destination, std::vector<ConditionPlan> conditions, float duration,
                  float offset = 0)
{
    TransitionPlan t;
    t.destination = destination;
    t.conditions = std::move(conditions);
    t.duration = duration;
    t.offset = offset;
    return t;
}

const ConditionPlan kIfFlag{kConditionIf, kFlag};
const ConditionPlan kIfGo{kConditionIf, kGo};
} // namespace

// Memory and parameters carry over from step to step within a row, so a flag written in step 1
// still holds in the later steps. The steps of a row cannot be reordered or tested alone.
TEST(StateMachineEvaluation, StatesAndTransitionsFollowTheirParametersFrameByFrame)
{
    const float dA = 0.5f / kLengthA, dB = 0.5f / kLengthB,
                dC = 0.5f / kLengthC; // normalized deltas of 0.5 s
    // Exit time 0.75 reached from 0.6 at 0.9 with 0.6 s frames: overshoot 0.15 of A, whose seconds
    // (0.15 · 2) start B at 0.3 of its length.
    const float eA = 0.6f / kLengthA, overshoot = 3 * eA - 0.75f, exitDuration = 0.25f;
    // The overshoot goes through seconds because a cycle of A lasts twice as long as one of B.
    // Passed on unchanged, 0.15 would start B too early.
    const float exitStartB = overshoot * kLengthA / kLengthB;
    const std::vector<Row> rows = {
        {"an any-state transition wins over the current state's",
         [](StateMachinePlan& m)
         {
             // Both transitions wait for the same flag, so only their priority decides. Step 1
             // starts toward C at progress 0, step 2 adds 0.25 / 0.5 = 0.5, and step 3 reaches 1
             // and makes C current at 0.25. In step 4 the flag still holds, but the any-state
             // transition now leads to the current state and is not taken.
             m.states[kA].transitions = {On(kB, {kIfFlag}, 0.5f)};
             m.anyState = {On(kC, {kIfFlag}, 0.5f)};
         },
         {{{{kFlag, 1}}, 0.5f, {}, kA, kC, dA, 0, 0, 0, {}},
          {{}, 0.5f, {}, kA, kC, 2 * dA, dC, dA / 0.5f, dA / 0.5f, {}},
          {{}, 0.5f, {}, kC, kNone, 2 * dC, 0, 0, 1, {}},
          {{}, 0.5f, {}, kC, kNone, 3 * dC, 0, 0, 0, {}}}},
        {"a transition without conditions never starts",
         [](StateMachinePlan& m) { m.states[kA].transitions = {On(kB, {}, 0)}; },
         {{{}, 0.5f, {}, kA, kNone, dA, 0, 0, 0, {}}, {{}, 0.5f, {}, kA, kNone, 2 * dA, 0, 0, 0, {}}}},
        {"a transition to the current state is skipped unless it may go to itself",
         [](StateMachinePlan& m)
         {
             // Skipping this transition must not end the search: the state's own transition is
             // still tried and starts toward B.
             m.anyState = {On(kA, {kIfFlag}, 0.5f)};
             m.states[kA].transitions = {On(kB, {kIfFlag}, 0.5f)};
         },
         {{{{kFlag, 1}}, 0.5f, {}, kA, kB, dA, 0, 0, 0, {}}}},
        {"a transition to itself when it may",
         [](StateMachinePlan& m)
         {
             m.anyState = {On(kA, {kIfFlag}, 0.5f, 0.25f)};
             m.anyState[0].canTransitionToSelf = true;
             // The condition of this one holds as well, so A as the next state shows that the
             // any-state transition was preferred.
             m.states[kA].transitions = {On(kB, {kIfFlag}, 0.5f)};
         },
         {{{{kFlag, 1}}, 0.5f, {}, kA, kA, dA, 0.25f, 0, 0, {}}}},
        {"duration 0 ends in the evaluation it starts and consumes its trigger",
         [](StateMachinePlan& m) { m.states[kA].transitions = {On(kB, {kIfGo}, 0, 0.2f)}; },
         {{{{kGo, 1}}, 0.5f, {}, kB, kNone, 0.2f, 0, 0, 1, false},
          {{}, 0.5f, {}, kB, kNone, 0.2f + dB, 0, 0, 0, false}}},
        {"an interrupted transition keeps its trigger",
         [](StateMachinePlan& m)
         {
             // Step 2 drops the run toward B: C becomes the next state at 0 and the progress
             // starts again from 0, while A's own time goes on to 0.5. The trigger belongs to the
             // dropped transition, so the end of the one toward C in step 4 leaves it set.
             m.states[kA].transitions = {On(kB, {kIfGo}, 0.5f)};
             m.anyState = {On(kC, {kIfFlag}, 0.5f)};
         },
         {{{{kGo, 1}}, 0.5f, {}, kA, kB, dA, 0, 0, 0, true},
          {{{kFlag, 1}}, 0.5f, {}, kA, kC, 2 * dA, 0, 0, 0, true},
          {{}, 0.5f, {}, kA, kC, 3 * dA, dC, dA / 0.5f, dA / 0.5f, true},
          {{}, 0.5f, {}, kC, kNone, 2 * dC, 0, 0, 1, true}}},
        {"an exit time starts the transition with its overshoot",
         [](StateMachinePlan& m) {
             // The condition's fourth value is the exit time. A passes it between 0.6 and 0.9, and
             // the overshoot counts as progress too: 0.15 / 0.25 = 0.6. The next frame adds 0.3 /
             // 0.25 = 1.2, which ends the transition with B at 0.3 + 0.6 = 0.9.
             m.states[kA].transitions = {On(kB, {{kConditionExitTime, 0, 0, 0.75f}}, 0.25f)};
         },
         {{{}, 0.6f, {}, kA, kNone, eA, 0, 0, 0, {}},
          {{}, 0.6f, {}, kA, kNone, 2 * eA, 0, 0, 0, {}},
          {{}, 0.6f, {}, kA, kB, 3 * eA, exitStartB, overshoot / exitDuration, overshoot / exitDuration, {}},
          {{}, 0.6f, {}, kB, kNone, exitStartB + 0.6f / kLengthB, 0, 0, 1, {}}}},
        {"a goto request of duration 0 at 0.3 plays from 0.3 plus one frame",
         [](StateMachinePlan&) {},
         {{{}, 0.5f, GotoStateRequest{kPathB, 0.3f, 0, 0, 0}, kB, kNone, 0.3f + dB, 0, 0, 1, {}}}},
        {"a goto request with a duration blends from its transition time",
         [](StateMachinePlan&) {},
         {{{},
           0.5f,
           GotoStateRequest{0xC, 0.5f, 0.5f, 0.1f, 0},
           kA,
           kC,
           dA,
           0.6f + dC,
           0.1f + dA / 0.5f,
           0.1f + dA / 0.5f,
           {}},
          {{}, 0.5f, {}, kC, kNone, 0.6f + 2 * dC, 0, 0, 1, {}}}},
        {"an atomic transition runs to its end past a higher-priority one",
         [](StateMachinePlan& m)
         {
             m.states[kA].transitions = {On(kB, {kIfGo}, 0.5f)};
             // Without this, step 2 would turn toward C as in the interrupted row. With it the run
             // toward B ends in step 3 and clears the trigger. The flag is still set then, so step
             // 4 starts the any-state transition from B.
             m.states[kA].transitions[0].atomic = true;
             m.anyState = {On(kC, {kIfFlag}, 0.5f)};
         },
         {{{{kGo, 1}}, 0.5f, {}, kA, kB, dA, 0, 0, 0, true},
          {{{kFlag, 1}}, 0.5f, {}, kA, kB, 2 * dA, dB, dA / 0.5f, dA / 0.5f, true},
          {{}, 0.5f, {}, kB, kNone, 2 * dB, 0, 0, 1, false},
          {{}, 0.5f, {}, kB, kC, 3 * dB, 0, 0, 0, {}}}},
        {"a goto request of state 0 moves the current state to its time",
         [](StateMachinePlan&) {},
         {{{}, 0.5f, GotoStateRequest{0, 0.6f, 0, 0, 0}, kA, kNone, 0.6f, 0, 0, 0, {}},
          {{}, 0.5f, {}, kA, kNone, 0.6f + dA, 0, 0, 0, {}}}},
        {"a negative speed advances the time as its magnitude does",
         [](StateMachinePlan& m) { m.states[kA].speed = -1; },
         {{{}, 0.5f, {}, kA, kNone, dA, 0, 0, 0, {}}, {{}, 0.5f, {}, kA, kNone, 2 * dA, 0, 0, 0, {}}}},
        {"a condition whose mode does not fit its parameter fails",
         [](StateMachinePlan& m)
         {
             // Each condition would hold if the types were ignored: 0 equals 0, the count 1 is not
             // zero, and a true flag is above -1. Duration 0 makes a wrong start show at once as a
             // different current state.
             m.states[kA].transitions = {On(kB, {{kConditionEquals, kSpeed, 0}}, 0),
                                         On(kC, {{kConditionIf, kCount}}, 0),
                                         On(kC, {{kConditionGreater, kFlag, -1}}, 0)};
         },
         {{{{kSpeed, 0}, {kCount, 1}, {kFlag, 1}}, 0.5f, {}, kA, kNone, dA, 0, 0, 0, {}}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.why);
        AnimatorFixture f(MachinePlan(row), {kLengthA, kLengthB, kLengthC});
        for (size_t s = 0; s < row.steps.size(); ++s)
        {
            SCOPED_TRACE(::testing::Message() << "step " << s + 1);
            const Step& step = row.steps[s];
            for (const Write& write : step.writes)
                f.Write(write.id, write.value);
            if (step.gotoRequest)
            {
                // The loop clears neither the request nor the flag below. The second step of the
                // state 0 row expects 0.6 + 0.25 and not 0.6 again, so a request has to be served
                // only once.
                f.requests[0] = *step.gotoRequest;
                f.Machine().m_ActiveGotoState = true;
            }
            f.input.m_DeltaTime = step.dt;
            EvaluateStateMachines(*f.controller, f.input, *f.avatar, f.scratch, *f.set);
            const StateMachineMemory& m = f.Machine();
            EXPECT_EQ(uint32_t(m.m_CurrentStateIndex), step.current);
            EXPECT_EQ(m.m_InTransition, step.next != kNone);
            EXPECT_NEAR(m.m_CurrentStatePreviousTime, step.currentTime, 1e-5f);
            if (step.next != kNone)
            {
                EXPECT_EQ(m.m_NextStateIndex, step.next);
                EXPECT_NEAR(m.m_NextStatePreviousTime, step.nextTime, 1e-5f);
                EXPECT_NEAR(m.m_TransitionTime, step.progress, 1e-5f);
            }
            EXPECT_NEAR(f.Output().m_BlendFactor, step.blend, 1e-5f);
            if (step.go)
                EXPECT_EQ(f.ReadBool(kGo), *step.go);
        }
    }
}

// Id 6 is the path of state 0 and also the name of state 1, and has to give 0. Id 5 is found only
// as a name, 7 only as a path, and 8 matches neither.
TEST(StateMachineEvaluation, StatesAreFoundByPathAndThenName)
{
    StatePlan a, b;
    a.nameID = 5;
    a.pathID = 6;
    b.nameID = 6;
    b.pathID = 7;
    StateMachinePlan machine;
    machine.states = {a, b};
    ControllerPlan plan;
    plan.stateMachines = {machine, StateMachinePlan{}};
    memory::ChainedAllocator allocator;
    ControllerConstant* controller = BuildController(allocator, plan);
    const StateMachineConstant& m = *controller->m_StateMachineArray[0];
    struct Case
    {
        uint32_t id;
        uint32_t expected;
    };
    for (const Case& c : {Case{6, 0}, Case{5, 0}, Case{7, 1}, Case{8, kNoStateIndex}})
        EXPECT_EQ(FindStateIndex(m, c.id), c.expected) << c.id;
    EXPECT_EQ(FindStateIndex(*controller->m_StateMachineArray[1], 0), kNoStateIndex)
        << "a machine without states";
}

// Four evaluations of one animator build on each other's memory: standing in the first state,
// starting the jump, ending it, and starting the way back.
TEST(StateMachineEvaluation, TheSampleControllerSynchronisesItsLayers)
{
    // The first machine's synchronised layer weighs its motion set by the layer weight; the
    // override and additive layers run machines of their own.
    AnimatorFixture f(SampleLayeredControllerPlan(), std::vector<float>(12, 1.0f));
    f.Write(kSampleSpeed, 1.5f);
    f.input.m_DeltaTime = 0.25f;
    EvaluateStateMachines(*f.controller, f.input, *f.avatar, f.scratch, *f.set);
    const StateMachineOutput& locomotion = f.Output(0);
    // An assertion rather than an expectation, because the lines below read leaf set 1, which
    // needs the second motion set.
    ASSERT_EQ(locomotion.m_MotionSetCount, 2u);
    EXPECT_EQ(locomotion.m_Current.m_LeafSets[0].m_Count, 2u) << "speed 1.5 between thresholds 1 and 2";
    EXPECT_EQ(locomotion.m_Current.m_LeafSets[1].m_Count, 1u);
    // One second of clips in each set: 0.75 · 1 + 0.25 · 1.
    EXPECT_NEAR(f.Machine(0).m_CurrentStateDuration, 1.0f, 1e-6f);
    EXPECT_NEAR(f.Machine(0).m_CurrentStatePreviousTime, 0.25f, 1e-6f);
    for (uint32_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ(f.Output(i).m_Current.m_LeafSets[0].m_Count, 1u);
        EXPECT_NEAR(f.Machine(i).m_CurrentStatePreviousTime, 0.25f, 1e-6f);
    }
    // Not grounded and jumping: the trigger's transition to the directional state starts.
    f.Write(kSampleJump, 1);
    EvaluateStateMachines(*f.controller, f.input, *f.avatar, f.scratch, *f.set);
    EXPECT_TRUE(f.Machine(0).m_InTransition);
    EXPECT_EQ(f.Machine(0).m_NextStateIndex, 1);
    EXPECT_TRUE(f.ReadBool(kSampleJump));
    // A quarter of the idle state's second ends the transition of duration 0.25 and consumes the
    // trigger; the any-state transition back to idle was refused as it led to the current state.
    f.Write(kSampleGrounded, 1);
    EvaluateStateMachines(*f.controller, f.input, *f.avatar, f.scratch, *f.set);
    EXPECT_FALSE(f.Machine(0).m_InTransition);
    EXPECT_EQ(f.Machine(0).m_CurrentStateIndex, 1);
    EXPECT_FALSE(f.ReadBool(kSampleJump));
    EXPECT_EQ(f.Output(0).m_BlendFactor, 1.0f);
    // Grounded in the directional state: the any-state transition now leads back.
    EvaluateStateMachines(*f.controller, f.input, *f.avatar, f.scratch, *f.set);
    EXPECT_TRUE(f.Machine(0).m_InTransition);
    EXPECT_EQ(f.Machine(0).m_TransitionId, int32_t(kAnyStateTransitionBase));
    EXPECT_EQ(f.Machine(0).m_NextStateIndex, 0);
}

// EvaluateState is called directly, so only the advance of one state's time is tested: the delta
// times the speed over the clip length, added to the previous time. When that leaves the range of
// a float, the previous time stays.
TEST(StateMachineEvaluation, AStepTooLargeForTheFloatsHoldsTheStateTime)
{
    struct Case
    {
        const char* why;
        float speed;
        float previousTime;
        float deltaTime;
        float expected;
    };
    const float huge = std::numeric_limits<float>::max();
    // The first case divides 1e6 by a duration of 1.5e-35, about 7e40 and beyond the largest float
    // of about 3.4e38. In the second the step itself is finite but the sum is not. The third gives
    // 0.25 + 0.6667 = 0.9167.
    const Case cases[] = {
        {"a state so fast its duration is almost 0", 1e35f, 0.25f, 1e6f, 0.25f},
        {"a time that would pass the largest float", 1, huge, huge, huge},
        {"an ordinary step still advances", 2, 0.25f, 0.5f, 0.25f + 0.5f * 2 / 1.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        samplecontrollers::StatePlan state;
        state.speed = c.speed;
        state.trees = {{samplecontrollers::Leaf(500)}};
        samplecontrollers::ControllerPlan plan;
        samplecontrollers::StateMachinePlan machine;
        machine.states = {state};
        plan.stateMachines = {machine};
        plan.layers = {{}};
        animationtest::StateMachineFixture f(plan, {1.5f});
        f.memory->m_CurrentStatePreviousTime = c.previousTime;
        const float motionSetWeights[1] = {1};
        StateMachineInput input;
        input.m_DeltaTime = c.deltaTime;
        input.m_Values = f.values;
        input.m_MotionSetWeights = motionSetWeights;
        EvaluateState(*f.controller->m_Values, f.State(0), input, *f.memory, f.output->m_Current,
                      *f.scratch->m_BlendTrees, f.output->m_MotionSetCount, true, *f.set);
        EXPECT_FLOAT_EQ(f.output->m_Current.m_Time, c.expected);
        // The memory is checked besides the output because the next frame starts from it; an
        // infinite time kept there would never recover.
        EXPECT_FLOAT_EQ(f.memory->m_CurrentStatePreviousTime, c.expected);
    }
}

namespace
{
// The sample controller's frames: steady stretches, a blend parameter changed and changed back, one
// its state does not read, a NaN, transitions to the other state and back, shorter frames, and the
// override machine's only state made faster under its standing sets.
void SampleFrameWrites(AnimatorFixture& f, int frame)
{
    // This changes the controller itself and not a parameter, so leaves kept for unchanged
    // parameters must still play at the new speed. Each fixture builds its own controller, so both
    // animators need this call.
    if (frame == 40)
        f.controller->m_StateMachineArray[1]->m_StateConstantArray[0]->m_Speed = 2;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The list repeats after 12 frames. Equal neighbours give frames in which the speed stands
    // still. NaN is unequal even to itself, so two NaN frames in a row try how a change is
    // detected.
    const float speeds[] = {0.5f, 0.5f, 0.5f, 1.5f, 1.5f, 0.5f, 0.5f, nan, nan, 0, 0, 0};
    f.Write(kSampleSpeed, speeds[frame % 12]);
    f.Write(kSampleDirectionX, frame < 20 ? 0.6f : (frame < 26 ? 0.6f - 0.1f * float(frame - 20) : -0.2f));
    f.Write(kSampleDirectionY, 0.3f);
    // Off the ground from frame 14 to 35, the any-state transition cannot lead back, which leaves
    // the jump of frame 14 time to finish. From frame 36 on it can.
    f.Write(kSampleGrounded, frame >= 14 && frame < 36 ? 0.0f : 1.0f);
    if (frame == 14)
        f.Write(kSampleJump, 1);
    f.memory->m_LayerWeights.Get()[3] = frame < 30 ? 0.25f : 0.5f;
    f.input.m_DeltaTime = frame % 16 < 12 ? 0.05f : 0.02f;
}

// The counts must agree first, as a's count also bounds the reads from b. A failed assertion
// leaves only this helper, and the caller goes on.
void ExpectSameLeaves(const LeafClipSet& a, const LeafClipSet& b)
{
    ASSERT_EQ(a.m_Count, b.m_Count);
    EXPECT_EQ(std::memcmp(a.m_ClipIndices, b.m_ClipIndices, sizeof(uint32_t) * a.m_Count), 0);
    EXPECT_EQ(std::memcmp(a.m_Weights, b.m_Weights, sizeof(float) * a.m_Count), 0);
    EXPECT_EQ(std::memcmp(a.m_Reverse, b.m_Reverse, a.m_Count), 0);
    EXPECT_EQ(std::memcmp(a.m_Mirror, b.m_Mirror, a.m_Count), 0);
    EXPECT_EQ(std::memcmp(a.m_CycleOffsets, b.m_CycleOffsets, sizeof(float) * a.m_Count), 0);
}

// Unlike ==, this takes two NaNs with the same bits as equal, and 0 and -0 as different.
bool SameFloat(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every machine's memory and output, and the parameters' bools, bit for bit.
void ExpectSameMachines(AnimatorFixture& x, AnimatorFixture& y)
{
    // Both fixtures must come from the same plan, since x's counts also bound what is read from y.
    for (uint32_t m = 0; m < x.memory->m_StateMachineCount; ++m)
    {
        SCOPED_TRACE(::testing::Message() << "machine " << m);
        const StateMachineMemory &a = x.Machine(m), &b = y.Machine(m);
        EXPECT_EQ(a.m_CurrentStateIndex, b.m_CurrentStateIndex);
        EXPECT_EQ(a.m_NextStateIndex, b.m_NextStateIndex);
        EXPECT_EQ(a.m_InTransition, b.m_InTransition);
        EXPECT_EQ(a.m_ActiveGotoState, b.m_ActiveGotoState);
        EXPECT_TRUE(SameFloat(a.m_CurrentStatePreviousTime, b.m_CurrentStatePreviousTime));
        EXPECT_TRUE(SameFloat(a.m_NextStatePreviousTime, b.m_NextStatePreviousTime));
        EXPECT_TRUE(SameFloat(a.m_CurrentStateDuration, b.m_CurrentStateDuration));
        EXPECT_TRUE(SameFloat(a.m_NextStateDuration, b.m_NextStateDuration));
        EXPECT_TRUE(SameFloat(a.m_TransitionTime, b.m_TransitionTime));
        EXPECT_EQ(std::memcmp(a.m_MotionSetAutoWeightArray.Get(), b.m_MotionSetAutoWeightArray.Get(),
                              sizeof(float) * a.m_MotionSetCount),
                  0);
        const StateMachineOutput &oa = x.Output(m), &ob = y.Output(m);
        EXPECT_TRUE(SameFloat(oa.m_BlendFactor, ob.m_BlendFactor));
        EXPECT_TRUE(SameFloat(oa.m_Current.m_Time, ob.m_Current.m_Time));
        EXPECT_TRUE(SameFloat(oa.m_Next.m_Time, ob.m_Next.m_Time));
        for (uint32_t k = 0; k < oa.m_MotionSetCount; ++k)
        {
            ExpectSameLeaves(oa.m_Current.m_LeafSets[k], ob.m_Current.m_LeafSets[k]);
            ExpectSameLeaves(oa.m_Next.m_LeafSets[k], ob.m_Next.m_LeafSets[k]);
        }
    }
    EXPECT_EQ(std::memcmp(x.Values().m_BoolValues.Begin(), y.Values().m_BoolValues.Begin(),
                          x.Values().m_BoolValues.Size()),
              0);
}
} // namespace

TEST(StateMachineEvaluation, LeavesKeptWhileTheirParametersStandEqualLeavesComputedAfresh)
{
    // Two animators take the same frames; one forgets its kept leaves before every frame: every
    // output and memory field agrees bit for bit.
    AnimatorFixture kept(SampleLayeredControllerPlan(), {0.5f, 0.75f, 1, 1.25f, 1.5f, 0.6f, 0.8f, 1.1f, 0.9f, 1.3f, 2, 0.4f});
    AnimatorFixture fresh(SampleLayeredControllerPlan(), {0.5f, 0.75f, 1, 1.25f, 1.5f, 0.6f, 0.8f, 1.1f, 0.9f, 1.3f, 2, 0.4f});
    uint32_t framesKept = 0;
    for (int frame = 0; frame < 44; ++frame)
    {
        SCOPED_TRACE(frame);
        SampleFrameWrites(kept, frame);
        SampleFrameWrites(fresh, frame);
        // With no state recorded, the kept leaves cannot match and are computed again. This is
        // repeated in each frame because an evaluation may fill the cache anew.
        for (uint32_t m = 0; m < fresh.scratch.m_ControllerScratch->m_StateMachineCount; ++m)
            fresh.scratch.m_ControllerScratch->m_StateMachineScratch[m]->m_CurrentClipSets.m_State = nullptr;
        const StateClipSetCache& cache = kept.scratch.m_ControllerScratch->m_StateMachineScratch[0]->m_CurrentClipSets;
        const bool wasKept = cache.m_State != nullptr;
        EvaluateStateMachines(*kept.controller, kept.input, *kept.avatar, kept.scratch, *kept.set);
        EvaluateStateMachines(*fresh.controller, fresh.input, *fresh.avatar, fresh.scratch, *fresh.set);
        // Counts the frames in which machine 0's cache held a state both before and after the
        // evaluation. Without this count the test would also pass if nothing were ever kept.
        framesKept += wasKept && cache.m_State != nullptr;
        ExpectSameMachines(kept, fresh);
    }
    EXPECT_EQ(kept.Machine(0).m_CurrentStateIndex, 0) << "the run ends back in the first state";
    EXPECT_GT(framesKept, 10u) << "steady frames keep their leaves";
}

TEST(StateMachineEvaluation, ThePlannedMachinePassGivesWhatTheGeneralOneGives)
{
    // The sample controller with a machine no layer plays: machine 0 has a synchronised layer and
    // takes the layers' walk, 1 and 2 their owning layer's request and weight from the plan, 3 no
    // request. Goto requests reach layers 1 and 2; a plan over another scratch is ignored.
    ControllerPlan controller = SampleLayeredControllerPlan();
    // The copy becomes machine 3. No layer refers to it, so its planned entry has to carry
    // kNoLayer.
    controller.stateMachines.push_back(controller.stateMachines[1]);
    const std::vector<float> lengths = {0.5f, 0.75f, 1, 1.25f, 1.5f, 0.6f, 0.8f, 1.1f, 0.9f, 1.3f, 2, 0.4f};
    for (const bool otherScratch : {false, true})
    {
        SCOPED_TRACE(otherScratch ? "a plan over another scratch" : "the plan");
        AnimatorFixture planned(controller, lengths), general(controller, lengths);
        const uint32_t machines = planned.controller->m_StateMachineArray.Size();
        std::vector<LayerEvaluationPlan::Machine> planMachines;
        for (uint32_t m = 0; m < machines; ++m)
            planMachines.push_back(PlanStateMachine(*planned.controller, m));
        ASSERT_EQ(planMachines[3].m_RequestLayer, LayerEvaluationPlan::Machine::kNoLayer);
        // The plan only points at planMachines, so that list has to be complete before data() is
        // taken and must not grow afterwards.
        LayerEvaluationPlan plan;
        plan.m_Controller = planned.controller;
        // In the second round the plan names the general animator's scratch, which is not the one
        // evaluated with it, so equal results must then come from the general pass.
        plan.m_Scratch = otherScratch ? general.scratch.m_ControllerScratch : planned.scratch.m_ControllerScratch;
        plan.m_MachineCount = machines;
        plan.m_Machines = planMachines.data();
        for (int frame = 0; frame < 44; ++frame)
        {
            // 0 can mean no request here because layer 0 is never sent one.
            SCOPED_TRACE(frame);
            // Layers 1 and 2 own machines 1 and 2; a request for state 0 moves it to 0.6.
            const uint32_t requested = frame == 5 ? 1 : frame == 17 ? 2 : 0;
            for (AnimatorFixture* f : {&planned, &general})
            {
                SampleFrameWrites(*f, frame);
                if (requested != 0)
                {
                    // Requests are indexed by layer and the flags by machine. One number serves
                    // both only because layers 1 and 2 own the machines of the same index.
                    f->requests[requested] = GotoStateRequest{0, 0.6f, 0, 0, 0};
                    f->Machine(requested).m_ActiveGotoState = true;
                }
            }
            EvaluateStateMachines(*planned.controller, planned.input, *planned.avatar, planned.scratch,
                                  *planned.set, &plan);
            EvaluateStateMachines(*general.controller, general.input, *general.avatar, general.scratch,
                                  *general.set);
            ExpectSameMachines(planned, general);
            // A request of duration 0 for the current state sets its time without adding the
            // frame's delta, so the value can be compared exactly.
            if (requested != 0)
                EXPECT_EQ(planned.Output(requested).m_Current.m_Time, 0.6f) << "the request reached its machine";
        }
    }
}
