// 200 Animators in one list, updated by the batched update with their jobs on four workers, end bit
// for bit as 200 more updated with no scheduler (every job on this thread): each job touches only its
// own Animator's records and reads the shared controller constant, clip and avatar. Every other
// Animator is a humanoid without a hierarchy, so the human pose and retarget jobs run there too.

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/StateMachine/AnimatorManager.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "tests/Animation/AnimatorUpdateSupport.h"
#include "tools/ContentWriter/SampleAnimationClips.h"
#include "tools/ContentWriter/SampleAvatars.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using animationtest::AnimatorUpdateScene;
using animationtest::kUpdateTrigger;

namespace
{
constexpr int kUpdateConcurrencyAnimators = 200;
constexpr int kUpdateConcurrencyFrames = 8;

// Animator a's trigger and speed at frame f: the Animators leave their first state at different frames
// and run at different rates.
void PrepareUpdateConcurrencyFrame(Animator& animator, int a, int f)
{
    if ((a + f) % 11 == 0)
        animator.SetTrigger(kUpdateTrigger);
    animator.SetSpeed(0.5f + 0.25f * float((a + f) % 5));
}

void UpdateConcurrencyList(std::vector<Animator*>& list, int frame)
{
    for (size_t a = 0; a < list.size(); ++a)
        PrepareUpdateConcurrencyFrame(*list[a], int(a), frame);
    AnimatorManager::UpdateAnimators(list.data(), uint32_t(list.size()), 0.02f + 0.005f * float(frame % 3), true,
                                     true, 0.02f);
}
} // namespace

TEST(AnimatorUpdateConcurrency, AListUpdatedOnWorkersEqualsTheSameListUpdatedOnOneThread)
{
    AnimatorUpdateScene s;
    AnimationClip* clip = s.sweeper.Keep(CreateObjectFromCode<AnimationClip>());
    SampleClipShape shape;
    shape.events = false;
    shape.objectReferenceCurves = false;
    FillSampleAnimationClip(*clip, shape);
    s.controller->SetAnimationClips({clip, clip});
    Avatar* humanoid = s.sweeper.Keep(CreateObjectFromCode<Avatar>());
    humanoid->SetConstant(BuildSampleAvatar(humanoid->GetBlobAllocator(), true), 0);
    std::vector<Animator*> threaded, alone;
    for (int a = 0; a < kUpdateConcurrencyAnimators; ++a)
    {
        threaded.push_back(&s.Make("Threaded" + std::to_string(a)));
        alone.push_back(&s.Make("Alone" + std::to_string(a)));
        if (a % 2 == 1)
            for (Animator* animator : {threaded.back(), alone.back()})
            {
                animator->SetHasTransformHierarchy(false);
                animator->SetAvatar(humanoid);
            }
    }
    JobScheduler workers;
    workers.Init(4, 2, -1);
    for (int f = 0; f < kUpdateConcurrencyFrames; ++f)
    {
        JobScheduler* previous = ExchangeJobScheduler(&workers);
        UpdateConcurrencyList(threaded, f);
        ExchangeJobScheduler(nullptr);
        UpdateConcurrencyList(alone, f);
        ExchangeJobScheduler(previous);
    }
    workers.Shutdown();

    int movedOn = 0;
    for (int a = 0; a < kUpdateConcurrencyAnimators; ++a)
    {
        SCOPED_TRACE(a);
        const Animator& x = *threaded[size_t(a)];
        const Animator& y = *alone[size_t(a)];
        ASSERT_TRUE(x.HasEvaluationRecords());
        ASSERT_TRUE(y.HasEvaluationRecords());
        const auto& mx = *x.GetRuntime().m_Memory->m_ControllerMemory->m_StateMachineMemory.Get()[0];
        const auto& my = *y.GetRuntime().m_Memory->m_ControllerMemory->m_StateMachineMemory.Get()[0];
        EXPECT_EQ(mx.m_CurrentStateIndex, my.m_CurrentStateIndex);
        EXPECT_EQ(mx.m_NextStateIndex, my.m_NextStateIndex);
        EXPECT_EQ(mx.m_InTransition, my.m_InTransition);
        const float timesX[] = {mx.m_CurrentStatePreviousTime, mx.m_NextStatePreviousTime, mx.m_CurrentStateDuration,
                                mx.m_TransitionTime};
        const float timesY[] = {my.m_CurrentStatePreviousTime, my.m_NextStatePreviousTime, my.m_CurrentStateDuration,
                                my.m_TransitionTime};
        EXPECT_EQ(std::memcmp(timesX, timesY, sizeof(timesX)), 0);
        // The first state's clip sampled into the output values.
        const auto& vx = *x.GetRuntime().m_Output->m_Values;
        const auto& vy = *y.GetRuntime().m_Output->m_Values;
        ASSERT_EQ(vx.m_FloatValues.Size(), vy.m_FloatValues.Size());
        EXPECT_EQ(std::memcmp(vx.m_FloatValues.Begin(), vy.m_FloatValues.Begin(), sizeof(float) * vx.m_FloatValues.Size()),
                  0);
        if (a % 2 == 1)
        {
            const auto* px = x.GetRuntime().m_Output->m_SkeletonPose;
            const auto* py = y.GetRuntime().m_Output->m_SkeletonPose;
            ASSERT_TRUE(px != nullptr && py != nullptr && px->m_X.Size() == 3 && py->m_X.Size() == 3);
            EXPECT_TRUE(x.GetRuntime().m_Memory->m_SkeletonPoseOutputReady);
            EXPECT_EQ(std::memcmp(px->m_X.Begin(), py->m_X.Begin(), sizeof(corvalt::xform) * 3), 0)
                << "the retargeted pose";
        }
        movedOn += AnimatorUpdateScene::CurrentState(x) == animationtest::kUpdateSecondState ? 1 : 0;
    }
    EXPECT_NE(threaded[0]->GetRuntime().m_Output->m_Values->m_FloatValues.Size(), 0u);
    // The frames' triggers sent some Animators on and not others, so the comparison covers both states.
    EXPECT_GT(movedOn, 0);
    EXPECT_LT(movedOn, kUpdateConcurrencyAnimators);
}
