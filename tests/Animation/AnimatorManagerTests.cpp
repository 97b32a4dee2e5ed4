// The animator manager's lists (joining by update mode and controller, removal that moves the last
// entry into the hole), when its passes run, and the batched update over a list: unbound Animators
// bound on the way, state machines advanced by the frame time times the speed, triggers consumed, a
// destroyed or controller-less Animator skipped; the played clips' events fired, an event that
// destroys its Animator ending only that Animator's events; and an optimised rig's bones taken from
// its avatar's skeleton, posed by default until the first evaluation and then as evaluated.

#include "Runtime/Animation/StateMachine/AnimatorManager.h"
#include "tests/Animation/AnimatorUpdateSupport.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/Animation/Legacy/AnimationEvent.h"
#include "Runtime/ObjectModel/BaseClasses/IAnimation.h"
#include "tests/Support/LogCapture.h"
#include "tools/ContentWriter/SampleAnimationClips.h"
#include "tools/ContentWriter/SampleAvatars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

using animationtest::AnimatorUpdateScene;
using animationtest::kUpdateFirstState;
using animationtest::kUpdateSecondState;
using animationtest::kUpdateTrigger;

namespace
{
// Shared by the event and rig fixtures below, which derive from it.
class AnimatorManagerTest : public ::testing::Test
{
protected:
    AnimatorManager& Manager() { return *GetAnimatorManager(); }
    // Copies the manager's list in its present order, so that a comparison checks both the members
    // and their places.
    std::vector<Animator*> Normal()
    {
        const DynamicArray<Animator*>& list = Manager().GetNormalList();
        return {list.begin(), list.end()};
    }

    AnimatorUpdateScene s;
};

// Only the fixed-step mode leads to the physics list; normal and unscaled Animators share the
// normal one. Each Animator stores its own place in either list, with -1 for not being in it, and
// the stored places must agree with the lists after every move.
TEST_F(AnimatorManagerTest, AnAnimatorJoinsTheListOfItsUpdateModeOnlyWithAController)
{
    Animator& normal = s.Make("Normal");
    Animator& unscaled = s.Make("Unscaled", Animator::kUpdateModeUnscaledTime);
    Animator& physics = s.Make("Physics", Animator::kUpdateModeFixedStep);
    Animator& none = s.Make("NoController", 0, false);
    EXPECT_EQ(Normal(), (std::vector<Animator*>{&normal, &unscaled}));
    ASSERT_EQ(Manager().GetPhysicsList().Size(), 1u);
    EXPECT_EQ(Manager().GetPhysicsList()[0], &physics);
    EXPECT_EQ(physics.GetPhysicsListIndex(), 0);
    EXPECT_EQ(physics.GetNormalListIndex(), -1);
    EXPECT_EQ(none.GetNormalListIndex(), -1);
    EXPECT_EQ(none.GetPhysicsListIndex(), -1);

    // A changed mode moves it to the other list.
    normal.SetUpdateMode(Animator::kUpdateModeFixedStep);
    // Taking Normal out of place 0 brings Unscaled down from 1 to 0, and Normal goes to the end of
    // the physics list, behind Physics.
    EXPECT_EQ(Normal(), (std::vector<Animator*>{&unscaled}));
    EXPECT_EQ(unscaled.GetNormalListIndex(), 0);
    EXPECT_EQ(Manager().GetPhysicsList().Size(), 2u);
    EXPECT_EQ(normal.GetPhysicsListIndex(), 1);
}

// Reading a stored Animator over a live one changes its update mode without a call to
// SetUpdateMode, so the read itself has to move it between the lists.
TEST_F(AnimatorManagerTest, AReadUpdateModeMovesTheAnimatorToItsList)
{
    Animator& physics = s.Make("Physics", Animator::kUpdateModeFixedStep);
    Animator& normal = s.Make("Normal");
    // A copy's bytes: the game object link stays.
    const std::vector<uint8_t> fixedStep = ovrintest::WriteObject(physics, kTransferObjectCopy);
    ovrintest::ReadObject(normal, fixedStep, kTransferObjectCopy);
    ASSERT_NE(normal.GetGameObjectPtr(), nullptr);
    EXPECT_STREQ(normal.GetGameObject().GetName(), "Normal");
    EXPECT_TRUE(Normal().empty());
    // Place 0 belongs to Physics, from which the bytes were taken, so the moved Animator gets
    // place 1.
    EXPECT_EQ(normal.GetPhysicsListIndex(), 1);
    EXPECT_EQ(Manager().GetPhysicsList().Size(), 2u);
}

// Takes the list apart in three ways: disabling the Animator, deactivating its game object and
// taking away its controller. Removal does not keep the order, so code that uses the lists must
// not rely on the order of joining.
TEST_F(AnimatorManagerTest, RemovalMovesTheLastIntoTheHoleAndReindexesIt)
{
    Animator& first = s.Make("First");
    Animator& second = s.Make("Second");
    Animator& third = s.Make("Third");
    first.SetEnabled(false);
    // From First, Second, Third the last entry moves into place 0, giving Third, Second. Its
    // stored index has to change from 2 to 0, or its own removal later would hit the wrong entry.
    EXPECT_EQ(Normal(), (std::vector<Animator*>{&third, &second}));
    EXPECT_EQ(first.GetNormalListIndex(), -1);
    EXPECT_EQ(third.GetNormalListIndex(), 0);
    EXPECT_EQ(second.GetNormalListIndex(), 1);
    // Second is the last entry by now, so there is nothing to move and Third keeps its place.
    second.GetGameObject().SetActive(false);
    EXPECT_EQ(Normal(), (std::vector<Animator*>{&third}));
    third.SetRuntimeAnimatorController(nullptr);
    EXPECT_TRUE(Normal().empty());
    // An Animator that comes back joins at the end like a new one, which is place 0 of an empty
    // list.
    first.SetEnabled(true);
    EXPECT_EQ(Normal(), (std::vector<Animator*>{&first}));
    EXPECT_EQ(first.GetNormalListIndex(), 0);
}

// Destroying the game object must take the Animator out as well, or the list would keep a pointer
// to a destroyed object. Second moves from place 1 to 0.
TEST_F(AnimatorManagerTest, ADestroyedAnimatorLeavesItsList)
{
    Animator& first = s.Make("First");
    Animator& second = s.Make("Second");
    DestroyObjectImmediate(&first.GetGameObject());
    EXPECT_EQ(Normal(), (std::vector<Animator*>{&second}));
    EXPECT_EQ(second.GetNormalListIndex(), 0);
}

// A positive delta time is enough by itself. With a delta of 0 the unscaled delta counts only when
// the time scale is as good as zero: 1e-7 passes for a paused world, 1e-5 does not. A negative
// delta does not count as moving.
TEST_F(AnimatorManagerTest, TheNormalListRunsWhileTimeMovesOrUnscaledTimeMovesInAPausedWorld)
{
    const struct
    {
        float deltaTime;
        float timeScale;
        double unscaledDeltaTime;
        bool advancing;
    } cases[] = {
        {0.02f, 1, 0.02, true},  {0.02f, 0.5f, 0.04, true}, {0, 0, 0.02, true},
        {0, 1, 0.02, false},     {0, 0, 0, false},          {0, 1e-7f, 0.02, true},
        {0, 1e-5f, 0.02, false}, {-0.01f, 0, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.deltaTime << " " << c.timeScale << " " << c.unscaledDeltaTime);
        EXPECT_EQ(AnimatorManager::IsTimeAdvancing(c.deltaTime, c.timeScale, c.unscaledDeltaTime), c.advancing);
    }
}

// The frame passes read the time manager: a paused world (time scale 0) still updates the normal list
// by the unscaled frame delta, which only Animators in unscaled-time mode take.
TEST_F(AnimatorManagerTest, APausedWorldUpdatesTheNormalListForTheAnimatorsOnUnscaledTime)
{
    // The test puts its own time manager into the slot and empties it at the end, so the slot must
    // be free to begin with.
    ASSERT_EQ(PeekTimeManager(), nullptr);
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    SetGameManagerSlot(kTimeManagerSlot, time);
    // Each frame then advances by 0.1 whatever the real clock says, which makes the deltas in the
    // table exact.
    time->SetFixedFrameStep(0.1f);
    Animator& scaled = s.Make("Scaled");
    Animator& unscaled = s.Make("Unscaled", Animator::kUpdateModeUnscaledTime);
    const struct
    {
        float timeScale;
        float scaledDelta, unscaledDelta; // the evaluation's delta time of each
    } frames[] = {{1, 0.1f, 0.1f}, {0, 0, 0.1f}, {0.5f, 0.05f, 0.1f}};
    time->Update(); // the first frame is held, the next one is a short step after the pause
    time->Update();
    for (const auto& frame : frames)
    {
        SCOPED_TRACE(frame.timeScale);
        // The scale has to be set before Update, which works out the scaled delta: at scale 0.5
        // the frame of 0.1 gives 0.05, while the unscaled delta stays 0.1.
        time->SetTimeScale(frame.timeScale);
        time->Update();
        // The controller pass comes first, because the write-back pass works on what it evaluated.
        Manager().ControllerPass();
        Manager().WriteBackPass();
        ASSERT_TRUE(scaled.HasEvaluationRecords());
        ASSERT_TRUE(unscaled.HasEvaluationRecords());
        // The input record still holds the delta time of the last evaluation after both passes, so
        // it can be read here. In the paused frame it is 0 for Scaled and 0.1 for Unscaled.
        EXPECT_FLOAT_EQ(scaled.GetRuntime().m_Input->m_DeltaTime, frame.scaledDelta);
        EXPECT_FLOAT_EQ(unscaled.GetRuntime().m_Input->m_DeltaTime, frame.unscaledDelta);
    }
    // The frame passes leave the physics list; its passes step it by the fixed time step.
    Animator& physics = s.Make("Physics", Animator::kUpdateModeFixedStep);
    Manager().ControllerPass();
    // A pass binds the unbound Animators it visits, so one that is still unbound was not visited.
    EXPECT_FALSE(physics.IsBound());
    Manager().FixedControllerPass();
    Manager().FixedWriteBackPass();
    ASSERT_TRUE(physics.HasEvaluationRecords());
    EXPECT_FLOAT_EQ(physics.GetRuntime().m_Input->m_DeltaTime, time->GetFixedDeltaTime());
    // The slot is emptied before the manager is destroyed, so that it does not point to a
    // destroyed object in between.
    SetGameManagerSlot(kTimeManagerSlot, nullptr);
    DestroyObjectImmediate(time);
}

// The first update both binds and evaluates, which leaves the Animator in its first state. The
// trigger is set only after that, when there are controller records to write it to.
TEST_F(AnimatorManagerTest, AnUnboundAnimatorIsBoundByItsFirstUpdateAndATriggerMovesItsStateOnce)
{
    Animator& animator = s.Make("Hero");
    EXPECT_FALSE(animator.IsBound());
    animator.Update(0.1f);
    ASSERT_TRUE(animator.IsBound());
    EXPECT_EQ(AnimatorUpdateScene::CurrentState(animator), kUpdateFirstState);
    EXPECT_EQ(animator.SetTrigger(kUpdateTrigger), Animator::kParameterWritten);
    animator.Update(0.1f);
    EXPECT_EQ(AnimatorUpdateScene::CurrentState(animator), kUpdateSecondState);
    // The transition used the trigger: it is clear again.
    const auto& values = *animator.GetRuntime().m_Memory->m_ControllerMemory->m_Values;
    // Triggers are stored among the bool values. One left set could start a transition again on a
    // later update.
    EXPECT_FALSE(values.m_BoolValues[0]);
    // No root motion source: nothing moved.
    EXPECT_EQ(animator.GetDeltaPosition(), Vector3f::zero);
}

// The time of an evaluation is one of the two deltas times the speed: 0.1 at speed 2 gives 0.2. In
// unscaled mode the scaled delta is not used even as a fallback, so an unscaled delta of 0 gives 0
// although 0.1 was passed beside it.
TEST_F(AnimatorManagerTest, TheFrameTimeIsTheDeltaTimesTheSpeedAndTheUnscaledDeltaInUnscaledMode)
{
    const struct
    {
        int32_t updateMode;
        float speed;
        float deltaTime;
        float unscaledDeltaTime;
        float expected;
    } cases[] = {
        {0, 1, 0.1f, 0.3f, 0.1f},
        {0, 2, 0.1f, 0.3f, 0.2f},
        {Animator::kUpdateModeFixedStep, 1, 0.1f, 0.3f, 0.1f},
        {Animator::kUpdateModeUnscaledTime, 1, 0.1f, 0.3f, 0.3f},
        {Animator::kUpdateModeUnscaledTime, 0.5f, 0.1f, 0, 0}, // Update(t) passes no unscaled time
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.updateMode << " " << c.speed);
        Animator& animator = s.Make("Timed", c.updateMode);
        animator.SetSpeed(c.speed);
        // UpdateAnimators works on whatever array it gets, so the fixed-step Animator can be
        // updated here without the physics passes.
        Animator* list[] = {&animator};
        AnimatorManager::UpdateAnimators(list, 1, c.deltaTime, true, false, c.unscaledDeltaTime);
        ASSERT_TRUE(animator.IsBound());
        EXPECT_FLOAT_EQ(animator.GetRuntime().m_Input->m_DeltaTime, c.expected);
    }
}

// A controller that was set and then destroyed differs from none at all: the Animator stays
// listed, and the update has to cope with a reference that leads nowhere.
TEST_F(AnimatorManagerTest, AMissingControllerIsListedAndSkipped)
{
    Animator& animator = s.Make("Orphan");
    Animator& other = s.Make("Other");
    AnimatorController* gone = CreateObjectFromCode<AnimatorController>();
    animator.SetRuntimeAnimatorController(gone);
    DestroyObjectImmediate(gone);
    // Setting the new controller took Orphan out and added it again at the end, hence its place
    // behind Other.
    EXPECT_EQ(Normal(), (std::vector<Animator*>{&other, &animator}));
    ovrintest::LogCapture log;
    // The orphan comes first, so the test also shows that skipping it does not end the loop before
    // Other is evaluated.
    Animator* list[] = {&animator, &other};
    AnimatorManager::UpdateAnimators(list, 2, 0.1f, true, true, 0.1f);
    EXPECT_TRUE(animator.IsBound()); // an empty avatar, no controller records
    EXPECT_FALSE(animator.HasEvaluationRecords());
    EXPECT_TRUE(other.HasEvaluationRecords());
    EXPECT_EQ(log.EntryCount(), 0u);
}

// The avatar's transform is read from the Transform on every pass and not carried over from the
// last one, so a move made by other code between two updates is kept.
TEST_F(AnimatorManagerTest, TheNextPassStartsWhereverTheObjectEndedUp)
{
    Animator& animator = s.Make("Hero");
    animator.Update(0.1f);
    Transform& transform = *animator.GetGameObject().QueryComponent<Transform>();
    // Already of unit length, as 0.36 + 0.64 = 1: a turn of about 74 degrees around the y axis.
    const Quaternionf turned = NormalizeSafe(Quaternionf(0, 0.6f, 0, 0.8f));
    transform.SetPositionAndRotation(Vector3f(1, 2, 3), turned);
    animator.Update(0.1f);
    const corvalt::xform& avatarX = animator.GetRuntime().m_Memory->m_AvatarX;
    EXPECT_EQ(avatarX.t, (corvalt::float4{1, 2, 3, 0}));
    EXPECT_FLOAT_EQ(avatarX.q.y, turned.y);
    EXPECT_FLOAT_EQ(avatarX.q.w, turned.w);
    EXPECT_EQ(avatarX.s, (corvalt::float4{1, 1, 1, 1})) << "scale is not copied";
}

// An evaluation with a delta of 0 must leave m_FirstEval set, so that the first one with time
// moving still counts as the first. The unscaled delta is 0 in both calls, and this Animator does
// not use it.
TEST_F(AnimatorManagerTest, TheWriteBackPassClearsTheFirstEvaluationOnlyWithTimeMoving)
{
    Animator& animator = s.Make("Hero");
    Animator* list[] = {&animator};
    AnimatorManager::UpdateAnimators(list, 1, 0, true, true, 0);
    ASSERT_TRUE(animator.HasEvaluationRecords());
    EXPECT_TRUE(animator.GetRuntime().m_Memory->m_FirstEval);
    AnimatorManager::UpdateAnimators(list, 1, 0.1f, true, true, 0);
    EXPECT_FALSE(animator.GetRuntime().m_Memory->m_FirstEval);
}
} // namespace

namespace
{
// Keeps the instance ID and not a pointer, because the target may be destroyed before the test
// looks at the record.
struct FiredAnimationEvent
{
    int32_t target;
    float time;
};
std::vector<FiredAnimationEvent> s_FiredAnimatorEvents;
// The Animator whose first event destroys its game object; 0 for none.
int32_t s_AnimatorDestroyedByItsEvent = 0;

// Stands in for the engine's event function. The event is recorded before the target is destroyed,
// and the target is not touched afterwards.
bool RecordAnimatorEvent(const AnimationEvent& event, AnimationState*, Component* target)
{
    s_FiredAnimatorEvents.push_back({target->GetInstanceID(), event.time});
    if (target->GetInstanceID() == s_AnimatorDestroyedByItsEvent)
        DestroyObjectImmediate(target->GetGameObjectPtr());
    return true;
}

// Gives the controller a clip with events and puts the recorder in place of the function that
// fires them. The record, the marked ID and the fire function are all global, so SetUp resets the
// first two and TearDown takes the function out again.
class AnimatorEventTest : public AnimatorManagerTest
{
protected:
    void SetUp() override
    {
        AnimationClip* clip = s.sweeper.Keep(CreateObjectFromCode<AnimationClip>());
        SampleClipShape shape;
        shape.objectReferenceCurves = false;
        FillSampleAnimationClip(*clip, shape); // events at 0.25 and 0.75 of a clip of 1 second
        // Both entries resolve to the same clip, so its events are the same whichever of the two
        // is played.
        s.controller->SetAnimationClips({clip, clip});
        s_FiredAnimatorEvents.clear();
        s_AnimatorDestroyedByItsEvent = 0;
        SetAnimationEventFireFunction(&RecordAnimatorEvent);
    }
    void TearDown() override { SetAnimationEventFireFunction(nullptr); }
};

// The updates cover 0 to 0.1, 0.1 to 0.3 and 0.3 to 0.5. Only the middle one contains an event;
// the last one must not repeat the event at 0.25 and does not reach the one at 0.75.
TEST_F(AnimatorEventTest, ThePlayedClipsEventsFireOnceForTheTimeTheyPassed)
{
    Animator& animator = s.Make("Hero");
    animator.Update(0.1f);
    EXPECT_TRUE(s_FiredAnimatorEvents.empty());
    animator.Update(0.2f); // 0.1 to 0.3: the event at 0.25
    ASSERT_EQ(s_FiredAnimatorEvents.size(), 1u);
    EXPECT_EQ(s_FiredAnimatorEvents[0].target, animator.GetInstanceID());
    EXPECT_EQ(s_FiredAnimatorEvents[0].time, 0.25f);
    animator.Update(0.2f);
    EXPECT_EQ(s_FiredAnimatorEvents.size(), 1u);
}

TEST_F(AnimatorEventTest, AnEventThatDestroysItsAnimatorEndsOnlyThatAnimatorsEvents)
{
    std::vector<Animator*> list{&s.Make("First"), &s.Make("Second"), &s.Make("Third")};
    // The IDs are taken before the update, since list[0] points to a destroyed Animator after it.
    const int32_t second = list[1]->GetInstanceID(), third = list[2]->GetInstanceID();
    s_AnimatorDestroyedByItsEvent = list[0]->GetInstanceID();
    // 0 to 0.8 passes both events of each Animator's clip.
    AnimatorManager::UpdateAnimators(list.data(), uint32_t(list.size()), 0.8f, true, true, 0.8f);
    EXPECT_EQ(Animator::FindAlive(s_AnimatorDestroyedByItsEvent), nullptr);
    std::vector<int32_t> targets;
    for (const FiredAnimationEvent& fired : s_FiredAnimatorEvents)
        targets.push_back(fired.target);
    // First gets its event at 0.25 and is gone before the one at 0.75. The other two get both of
    // theirs, in list order, which makes five.
    EXPECT_EQ(targets, (std::vector<int32_t>{s_AnimatorDestroyedByItsEvent, second, second, third, third}));
    EXPECT_EQ(Normal().size(), 2u);
}
} // namespace

namespace
{
// An Animator without a transform hierarchy over the generic sample avatar (a chain of nodes 10, 11
// and 12, one unit apart in its default pose and two apart in its skeleton pose), at (5, 0, 0).
class OptimisedRigTest : public AnimatorManagerTest
{
protected:
    void SetUp() override
    {
        avatar = s.sweeper.Keep(CreateObjectFromCode<Avatar>());
        avatar->SetName("Rig");
        corvalt::animation::AvatarConstant* built = BuildSampleAvatar(avatar->GetBlobAllocator(), false);
        // Gives the skeleton pose offsets of 0, 2 and 4. Each is relative to the parent node, so
        // they add up along the chain and node 2 stands at a height of 6.
        for (uint32_t i = 0; i < 3; ++i)
            built->m_AvatarSkeletonPose->m_X[i].t = {0, 2.0f * float(i), 0, 0};
        // The pose is changed before the avatar takes the constant over, so no Animator can have
        // read the old values.
        avatar->SetConstant(built, 0);
        animator = &s.Make("Rig");
        animator->SetHasTransformHierarchy(false);
        animator->SetAvatar(avatar);
        animator->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(5, 0, 0));
    }
    // Asks for the bone through the IAnimation interface, by its index in the avatar's skeleton.
    // The result is in world space and so includes the Animator's own position.
    Vector3f NodePosition(uint16_t node)
    {
        Matrix4x4f world;
        EXPECT_TRUE(GetIAnimation()->GetBoneWorldMatrices(*animator, &node, 1, &world));
        return world.GetPosition();
    }

    Avatar* avatar = nullptr;
    Animator* animator = nullptr;
};

TEST_F(OptimisedRigTest, BoneHashesMapToTheAvatarsNodesUpToTheFirstMissingOne)
{
    IAnimation& module = *GetIAnimation();
    // The filler is no valid index in a skeleton of three nodes, so an entry that still holds it
    // was not written.
    uint16_t nodes[5] = {0x7777, 0x7777, 0x7777, 0x7777, 0x7777};
    const uint32_t found[] = {12, 10, 11};
    EXPECT_TRUE(module.MapBoneNameHashes(*animator, found, 3, nodes));
    // The results keep the order of the input: hash 12 is node 2, 10 is node 0 and 11 is node 1.
    EXPECT_EQ(std::vector<uint16_t>(nodes, nodes + 3), (std::vector<uint16_t>{2, 0, 1}));
    // Mapping no hashes succeeds.
    EXPECT_TRUE(module.MapBoneNameHashes(*animator, found, 0, nodes));

    std::fill(std::begin(nodes), std::end(nodes), uint16_t(0x7777));
    // Hash 99 is not in the skeleton. The mapping writes 0xFFFF for it and stops, so the last two
    // entries keep the filler although 12 and 10 would have been found.
    const uint32_t thirdMissing[] = {10, 11, 99, 12, 10};
    ovrintest::LogCapture log;
    EXPECT_FALSE(module.MapBoneNameHashes(*animator, thirdMissing, 5, nodes));
    EXPECT_EQ(std::vector<uint16_t>(nodes, nodes + 5), (std::vector<uint16_t>{0, 1, 0xFFFF, 0x7777, 0x7777}));
    EXPECT_EQ(log.EntryCount(), 1u);
    EXPECT_TRUE(log.HasMessageContaining("The input bones do not match the skeleton of the Avatar(Rig)."));
}

// The two poses differ in height, so the position of node 2 tells which one was read: 3 for the
// default pose, 6 for the one from SetUp. The 5 in x is the Animator's place and appears in both.
TEST_F(OptimisedRigTest, BonesTakeTheDefaultPoseAtTheAnimatorUntilTheFirstEvaluationAndThenTheEvaluatedPose)
{
    EXPECT_EQ(NodePosition(2), Vector3f(5, 3, 0)) << "the default pose, nodes one apart";
    // Asked for before the first update, so the pose has to be there without any evaluation.
    const auto* pose = static_cast<const AnimatorSkeletonPose*>(GetIAnimation()->GetSkeletonPose(*animator));
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->nodeCount, 3);
    animator->Update(0.1f);
    EXPECT_TRUE(animator->GetRuntime().m_Memory->m_SkeletonPoseOutputReady);
    EXPECT_EQ(NodePosition(0), Vector3f(5, 0, 0)) << "the root at the avatar's place";
    EXPECT_EQ(NodePosition(2), Vector3f(5, 6, 0)) << "the evaluated pose, nodes two apart";
    // The first index past the three nodes, which has to be refused and not read.
    uint16_t outside = 3;
    Matrix4x4f unused;
    EXPECT_FALSE(GetIAnimation()->GetBoneWorldMatrices(*animator, &outside, 1, &unused));
}

// Here the skeleton pose comes from the human pose through retargeting, not straight from the
// avatar's skeleton pose as in the generic rig.
TEST_F(OptimisedRigTest, AHumanoidRigTakesItsRetargetedHumanPose)
{
    // The humanoid sample: a human of hips and spine only, whose body has no orientation of its own.
    Avatar* human = s.sweeper.Keep(CreateObjectFromCode<Avatar>());
    human->SetConstant(BuildSampleAvatar(human->GetBlobAllocator(), true), 0);
    animator->SetAvatar(human);
    animator->Update(0.1f);
    ASSERT_TRUE(animator->HasEvaluationRecords());
    EXPECT_TRUE(animator->GetRuntime().m_Memory->m_SkeletonPoseOutputReady);
    const Vector3f hips = NodePosition(1), spine = NodePosition(2);
    // Checked first, because a division by zero in the retargeting would show up as a value that
    // is not finite.
    for (const Vector3f& p : {NodePosition(0), hips, spine})
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_EQ(NodePosition(0), Vector3f(5, 0, 0)) << "the root at the avatar's place";
    // Taking the difference removes the place of the Animator and the height of the hips, leaving
    // only the length and direction of the bone.
    const Vector3f spineOffset = spine - hips;
    EXPECT_NEAR(spineOffset.x, 0, 1e-6f);
    EXPECT_NEAR(spineOffset.y, 2, 1e-6f) << "the human skeleton's spine, not the avatar's four";
    EXPECT_NEAR(spineOffset.z, 0, 1e-6f);
}

TEST_F(OptimisedRigTest, AnAnimatorWithAHierarchyKeepsItsTransformSkeleton)
{
    // SetUp turned the hierarchy off, so this takes the rig back to the ordinary case while
    // keeping the same avatar.
    animator->SetHasTransformHierarchy(true);
    animator->Update(0.1f);
    EXPECT_FALSE(animator->GetRuntime().m_Memory->m_SkeletonPoseOutputReady) << "no output pose for a generic avatar";
    const uint32_t self = Animator::StringToHash("");
    uint16_t node = 0x7777;
    EXPECT_TRUE(GetIAnimation()->MapBoneNameHashes(*animator, &self, 1, &node));
    EXPECT_EQ(node, 0);
}
} // namespace
