// The state machines of 64 independent animators advanced on the job scheduler's workers end bit
// for bit as the same animators advanced one by one on the calling thread, and so do whole
// evaluations (machines, then clips and layers into the output): an evaluation touches only its
// own animator's records and reads the shared controller constant.

#include "Runtime/Animation/corvalt/animation/LayerEvaluation.h"
#include "Runtime/Animation/corvalt/animation/StateMachine.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "tests/Animation/LayerEvaluationSupport.h"
#include "tests/Animation/StateMachineSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

using namespace corvalt;
using namespace corvalt::animation;
using animationtest::AnimatorFixture;

namespace
{
constexpr int kConcurrentAnimators = 64;
constexpr int kConcurrentFrames = 12;

// Animator a's parameters at frame f: each animator takes its own path through the states.
template <class Animator>
void WriteConcurrentFrame(Animator& animator, int a, int f)
{
    using namespace samplecontrollers;
    // Inputs depend on a and f alone, so both runs get the same stream. For a = 3 and f = 4 the
    // speed is (7 % 5) * 0.5 = 1.
    animator.Write(kSampleSpeed, float((a + f) % 5) * 0.5f);
    animator.Write(kSampleDirectionX, float(a % 3) - 1);
    animator.Write(kSampleDirectionY, float(f % 4) * 0.25f);
    animator.Write(kSampleGrounded, float((a * 7 + f) % 3 == 0));
    // The sum is even only for even a, so animators with an odd index never jump. Animator 2 does
    // so in frames 2, 5, 8 and 11. Nothing is written in the other frames.
    if ((a + 2 * f) % 6 == 0)
        animator.Write(kSampleJump, 1);
    // Steps run from 0.02 to 0.05, so animators also differ in how fast their time advances.
    animator.input.m_DeltaTime = 0.02f + 0.01f * float(a % 4);
}

// The argument of one job, passed as a void pointer. It borrows the animator, and both must stay
// alive until the job has run.
template <class Animator>
struct ConcurrentStep
{
    Animator* animator;
    int index;
    int frame;
};

int EvaluateConcurrentStep(void* data)
{
    // The cast has to name the same instantiation that RunConcurrentFrames stored, as the void
    // pointer carries no type to check.
    ConcurrentStep<AnimatorFixture>& step = *static_cast<ConcurrentStep<AnimatorFixture>*>(data);
    // Parameters are written inside the job, so this part runs on the workers as well.
    WriteConcurrentFrame(*step.animator, step.index, step.frame);
    AnimatorFixture& f = *step.animator;
    EvaluateStateMachines(*f.controller, f.input, *f.avatar, f.scratch, *f.set);
    return 0;
}

std::vector<std::unique_ptr<AnimatorFixture>> MakeAnimators()
{
    // Held by pointer, so a fixture keeps its address when the vector grows.
    std::vector<std::unique_ptr<AnimatorFixture>> animators;
    for (int a = 0; a < kConcurrentAnimators; ++a)
        animators.push_back(std::make_unique<AnimatorFixture>(
            samplecontrollers::SampleLayeredControllerPlan(), std::vector<float>(12, 0.75f)));
    return animators;
}

// Compares bits rather than values: memcmp tells 0.0 from -0.0 and accepts equal NaN patterns,
// where a float comparison would do the opposite. The ranges follow the field order of
// StateMachineMemory, so moving its fields means revisiting the offsets.
void ExpectSameMachine(AnimatorFixture& threaded, AnimatorFixture& alone, int a)
{
    for (uint32_t m = 0; m < threaded.memory->m_StateMachineCount; ++m)
    {
        const StateMachineMemory& x = threaded.Machine(m);
        const StateMachineMemory& y = alone.Machine(m);
        // Stops before the weight array's reference, which belongs to each fixture's own storage.
        // The weights it leads to are compared further down.
        EXPECT_EQ(std::memcmp(&x, &y, offsetof(StateMachineMemory, m_MotionSetAutoWeightArray)), 0) << a;
        // The fields from the current state on, up to the last flag (not the padding after it).
        const size_t first = offsetof(StateMachineMemory, m_CurrentStateIndex);
        const size_t end = offsetof(StateMachineMemory, m_ActiveGotoState) + 1;
        EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&x) + first,
                              reinterpret_cast<const char*>(&y) + first, end - first),
                  0)
            << "animator " << a << " machine " << m;
        EXPECT_EQ(std::memcmp(x.m_MotionSetAutoWeightArray.Get(), y.m_MotionSetAutoWeightArray.Get(),
                              sizeof(float) * x.m_MotionSetCount),
                  0);
        const StateMachineOutput& ox = threaded.Output(m);
        const StateMachineOutput& oy = alone.Output(m);
        EXPECT_EQ(std::memcmp(&ox.m_BlendFactor, &oy.m_BlendFactor, sizeof(float)), 0);
        for (uint32_t k = 0; k < ox.m_MotionSetCount; ++k)
        {
            const LeafClipSet& lx = ox.m_Current.m_LeafSets[k];
            const LeafClipSet& ly = oy.m_Current.m_LeafSets[k];
            // The count of one side sizes both comparisons below, so a mismatch has to end the
            // check here.
            ASSERT_EQ(lx.m_Count, ly.m_Count);
            EXPECT_EQ(std::memcmp(lx.m_Weights, ly.m_Weights, sizeof(float) * lx.m_Count), 0);
            EXPECT_EQ(std::memcmp(lx.m_ClipIndices, ly.m_ClipIndices, sizeof(uint32_t) * lx.m_Count), 0);
        }
    }
    const ValueArray& vx = threaded.Values();
    const ValueArray& vy = alone.Values();
    // Size() serves directly as the number of bytes, which relies on one byte per bool value.
    EXPECT_EQ(std::memcmp(vx.m_BoolValues.Begin(), vy.m_BoolValues.Begin(), vx.m_BoolValues.Size()), 0);
}
// A whole evaluation: the machines, then the clips and layers into the output values.
int EvaluateConcurrentAnimator(void* data)
{
    ConcurrentStep<animationtest::LayerEvaluationFixture>& step =
        *static_cast<ConcurrentStep<animationtest::LayerEvaluationFixture>*>(data);
    animationtest::LayerEvaluationFixture& f = *step.animator;
    WriteConcurrentFrame(f, step.index, step.frame);
    // The machines go first: EvaluateLayers is handed the same memory and scratch records that
    // this call works on.
    EvaluateStateMachines(*f.controller, f.input, *f.memory, f.scratch, *f.set);
    EvaluateLayers(f.bindings, f.input, f.output, *f.memory, f.scratch, *f.clipMemories);
    return 0;
}
// Every frame: the threaded animators' steps as one job group on the workers, then the same steps
// of the other animators one by one on this thread.
template <class Animator>
void RunConcurrentFrames(std::vector<std::unique_ptr<Animator>>& threaded, std::vector<std::unique_ptr<Animator>>& alone,
                         int (*evaluate)(void*))
{
    JobScheduler scheduler;
    scheduler.Init(4, 2, -1);
    // Sized once and never grown, because submitted jobs hold pointers to its elements.
    std::vector<ConcurrentStep<Animator>> steps(kConcurrentAnimators);
    for (int f = 0; f < kConcurrentFrames; ++f)
    {
        // One group per frame, as the animator update runs one job step for all animators at once.
        const int group = scheduler.BeginGroup(kConcurrentAnimators);
        ASSERT_GE(group, 0);
        for (int a = 0; a < kConcurrentAnimators; ++a)
        {
            // Reusing the slot is sound only because the previous frame's group has been waited
            // for.
            steps[size_t(a)] = {threaded[size_t(a)].get(), a, f};
            ASSERT_TRUE(scheduler.SubmitJob(group, evaluate, &steps[size_t(a)], nullptr));
        }
        // The next frame continues from the records this one leaves, so two steps of the same
        // animator must not overlap.
        scheduler.WaitForGroup(group);
        for (int a = 0; a < kConcurrentAnimators; ++a)
        {
            // A local step is enough here, as the call returns before it goes out of scope.
            ConcurrentStep<Animator> step{alone[size_t(a)].get(), a, f};
            evaluate(&step);
        }
    }
    scheduler.Shutdown();
}
} // namespace

TEST(StateMachineConcurrency, EvaluationsOnWorkersEqualEvaluationsOneByOne)
{
    using animationtest::LayerEvaluationFixture;
    // Two sets built the same way, so a difference at the end can come only from how the steps
    // were run.
    std::vector<std::unique_ptr<LayerEvaluationFixture>> threaded, alone;
    for (int a = 0; a < kConcurrentAnimators; ++a)
    {
        threaded.push_back(std::make_unique<LayerEvaluationFixture>());
        alone.push_back(std::make_unique<LayerEvaluationFixture>());
    }
    RunConcurrentFrames(threaded, alone, &EvaluateConcurrentAnimator);
    // Guards against an empty success: if all animators produced one and the same pose, values
    // mixed up between them would go unnoticed.
    int differentOutputs = 0;
    for (int a = 0; a < kConcurrentAnimators; ++a)
    {
        const LayerEvaluationFixture& x = *threaded[size_t(a)];
        const LayerEvaluationFixture& y = *alone[size_t(a)];
        const ValueArray& vx = *x.output.m_Values;
        const ValueArray& vy = *y.output.m_Values;
        ASSERT_EQ(vx.m_FloatValues.Size(), vy.m_FloatValues.Size());
        EXPECT_EQ(std::memcmp(vx.m_FloatValues.Begin(), vy.m_FloatValues.Begin(), sizeof(float) * vx.m_FloatValues.Size()),
                  0)
            << "animator " << a;
        const ControllerScratch& sx = *x.scratch.m_ControllerScratch;
        const ControllerScratch& sy = *y.scratch.m_ControllerScratch;
        // Equal counts are required before the lists are walked together.
        ASSERT_EQ(sx.m_ClipListCount, sy.m_ClipListCount) << a;
        for (uint32_t k = 0; k < sx.m_ClipListCount; ++k)
        {
            EXPECT_EQ(sx.m_ClipList[k].m_ClipID, sy.m_ClipList[k].m_ClipID) << a;
            EXPECT_EQ(std::memcmp(&sx.m_ClipList[k].m_Weight, &sy.m_ClipList[k].m_Weight, sizeof(float)), 0) << a;
        }
        // Animator 0 is the reference and adds nothing for itself; each other animator whose
        // floats differ from it in any bit adds one.
        const ValueArray& first = *alone[0]->output.m_Values;
        differentOutputs += std::memcmp(vy.m_FloatValues.Begin(), first.m_FloatValues.Begin(),
                                        sizeof(float) * vy.m_FloatValues.Size()) != 0;
    }
    EXPECT_GT(differentOutputs, 0) << "the animators' parameter streams give them different poses";
}

TEST(StateMachineConcurrency, AnimatorsOnWorkersEndAsAnimatorsOneByOne)
{
    std::vector<std::unique_ptr<AnimatorFixture>> threaded = MakeAnimators();
    std::vector<std::unique_ptr<AnimatorFixture>> alone = MakeAnimators();
    RunConcurrentFrames(threaded, alone, &EvaluateConcurrentStep);
    // Without this count the test would also pass if no machine ever left its starting state.
    int moved = 0;
    for (int a = 0; a < kConcurrentAnimators; ++a)
    {
        ExpectSameMachine(*threaded[size_t(a)], *alone[size_t(a)], a);
        // Looking at one side is enough, since ExpectSameMachine has just compared it with the
        // threaded one. Machine 0 counts as moved when its state index is not 0 or a transition is
        // running.
        const StateMachineMemory& m = alone[size_t(a)]->Machine(0);
        moved += m.m_CurrentStateIndex != 0 || m.m_InTransition;
    }
    EXPECT_GT(moved, 0) << "the parameter streams take some animators out of their first state";
}
