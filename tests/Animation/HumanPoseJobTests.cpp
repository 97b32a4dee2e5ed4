// The humanoid steps of an Animator's update: foot goals eased towards the animated ones no faster
// than the feet move (and kept when a frame has no time), the IK step storing the foot goals and
// clearing the weights, the retargeting of a human skeleton pose onto the avatar's skeleton through
// an avatar node above the hips, and a humanoid Animator whose evaluation poses its bones through
// them, with and without a transform hierarchy, each against values worked out by hand.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/corvalt/XformMath.h"
#include "Runtime/Animation/corvalt/human/HumanPoseJobs.h"
#include "Runtime/ObjectModel/BaseClasses/IAnimation.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/Animation/AnimatorUpdateSupport.h"
#include "tests/Animation/PoseTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace corvalt;
using namespace corvalt::human;

namespace
{
constexpr float kHalfSqrt2 = 0.70710678f;

float4 RotationAbout(int axis, float radians)
{
    float4 q{0, 0, 0, std::cos(radians / 2)};
    (&q.x)[axis] = std::sin(radians / 2);
    return q;
}

void ExpectNear3(const float4& actual, const float4& expected, float tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

void ExpectSameRotation(const float4& actual, const float4& expected, float tolerance, const std::string& what)
{
    const float dot = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    const float sign = dot < 0 ? -1.0f : 1.0f;
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR((&actual.x)[lane] * sign, (&expected.x)[lane], tolerance) << what << " lane " << lane;
}

float AngleBetween(const float4& a, const float4& b)
{
    const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2 * std::acos(std::fmin(1.0f, dot));
}

// The records the foot step reads, over a full pose whose left goal is animated 2 along x from last
// frame's goal at the origin, and turned 1 radian about y from it.
struct FootFixture
{
    animation::AnimatorInput input;
    animation::AnimatorOutput output;
    animation::AvatarMemory memory;
    animation::AnimatorScratch scratch;
    HumanPose full;
    HumanPoseJobRecords records;

    FootFixture()
    {
        output.m_SecondHumanPose = &full;
        records.input = &input;
        records.output = &output;
        records.memory = &memory;
        records.scratch = &scratch;
        input.m_StabilizeFeet = true;
        input.m_DeltaTime = 0.1f;
        memory.m_FirstEval = false;
        memory.m_LeftFootX.s = {2, 2, 2, 1};
        full.m_GoalArray[kLeftFootGoal].m_X.t = {2, 0, 0, 0};
        full.m_GoalArray[kLeftFootGoal].m_X.q = RotationAbout(1, 1.0f);
    }
    FootFixture(const FootFixture&) = delete;
    const HumanGoal& Left() const { return full.m_GoalArray[kLeftFootGoal]; }
};

TEST(HumanFootGoals, TheGoalMovesNoFurtherThanTheFootsGatedSpeedAllows)
{
    struct Case
    {
        const char* name;
        float translationSpeed, rotationSpeed;
        float avatarMove; // along x in the frame
        float moved, turned;
    };
    const Case cases[] = {
        {"below the thresholds", 0.05f, 0.17f, 0, 0, 0},
        {"at speed 1", 1, 1.7f, 0, 0.1f, 0.17f},
        {"doubled above the fast speeds", 1.01f, 1.75f, 0, 0.202f, 0.35f},
        {"speed 2", 2, 0, 0, 0.4f, 0},
        {"the avatar's own move adds to the foot's", 0.5f, 0, 0.1f, 0.3f, 0},
    };
    for (const Case& c : cases)
    {
        FootFixture f;
        f.scratch.m_FeetSpeeds = {c.translationSpeed, c.rotationSpeed, 0, 0};
        f.scratch.m_NewAvatarX.t = {c.avatarMove, 0, 0, 0};
        HumanStabilizeFootGoal(true, f.records);
        EXPECT_NEAR(f.Left().m_X.t.x, c.moved, 1e-5f) << c.name;
        EXPECT_EQ(f.Left().m_X.t.y, 0.0f) << c.name;
        EXPECT_NEAR(AngleBetween(f.Left().m_X.q, float4{0, 0, 0, 1}), c.turned, 1e-4f) << c.name;
        EXPECT_NEAR(f.Left().m_X.q.x, 0.0f, 1e-6f) << c.name << ": turned about y only";
        EXPECT_EQ(f.Left().m_X.s, f.memory.m_LeftFootX.s) << c.name << ": the previous goal's scale";
        EXPECT_EQ(f.Left().m_WeightT, 1.0f) << c.name;
        EXPECT_EQ(f.Left().m_WeightR, 1.0f) << c.name;
    }
}

TEST(HumanFootGoals, WithoutTimeOrDistanceToCoverTheGoalsStayFinite)
{
    struct Case
    {
        const char* name;
        float deltaTime;
        bool atPrevious; // the animated goal is last frame's
        bool expectPrevious;
    };
    const Case cases[] = {
        {"a paused frame keeps last frame's goal", 0, false, true},
        {"a frame stepped backwards likewise", -0.1f, false, true},
        {"an unchanged goal is the animated one", 0.1f, true, false},
    };
    for (const Case& c : cases)
    {
        FootFixture f;
        f.input.m_DeltaTime = c.deltaTime;
        f.scratch.m_FeetSpeeds = {2, 2, 2, 2};
        if (c.atPrevious)
            f.full.m_GoalArray[kLeftFootGoal].m_X = f.memory.m_LeftFootX;
        const xform animated = f.Left().m_X;
        HumanStabilizeFootGoal(true, f.records);
        const xform& goal = f.Left().m_X;
        EXPECT_TRUE(IsFinite(goal.t) && IsFinite(goal.q) && IsFinite(goal.s)) << c.name;
        EXPECT_EQ(goal, c.expectPrevious ? f.memory.m_LeftFootX : animated) << c.name;
    }
}

TEST(HumanFootGoals, TheFirstEvaluationOrAClearFlagTakesTheAnimatedGoalsWithWeightOne)
{
    for (bool firstEval : {true, false})
    {
        FootFixture f;
        f.memory.m_FirstEval = firstEval;
        f.input.m_StabilizeFeet = firstEval; // the one or the other
        f.scratch.m_FeetSpeeds = {2, 2, 2, 2};
        const xform animated = f.Left().m_X;
        HumanStabilizeFootGoal(true, f.records);
        EXPECT_EQ(f.Left().m_X, animated) << "first evaluation: " << firstEval;
        EXPECT_EQ(f.Left().m_WeightT + f.Left().m_WeightR, 2.0f);
        // The right foot reads its own speeds and previous goal: the lanes of the right side.
        f.memory.m_RightFootX.t = {0, 0, 1, 0};
        HumanStabilizeFootGoal(false, f.records);
        EXPECT_EQ(f.full.m_GoalArray[kRightFootGoal].m_X.t, float4{}) << "the animated right goal";
        EXPECT_EQ(f.full.m_GoalArray[kRightFootGoal].m_WeightT, 1.0f);
    }
}

// A human skeleton of a root above the hips, the hips and the spine, carried by the avatar's
// skeleton: its root (the Animator), an "Armature" node above the hips, the hips, the spine and a
// "Prop" on the spine that the human does not cover.
struct RetargetFixture
{
    std::vector<skeleton::Node> humanNodes{{-1, -1}, {0, 0}, {1, 1}};
    std::vector<uint32_t> humanIds;
    std::vector<skeleton::Axes> humanAxes{2};
    std::vector<xform> humanDefault{3}, pose1{3}, pose2{3}, pose3{3};
    std::vector<skeleton::Node> avatarNodes{{-1, -1}, {0, -1}, {1, -1}, {2, -1}, {3, -1}};
    std::vector<uint32_t> avatarIds;
    std::vector<skeleton::Axes> noAxes;
    std::vector<xform> avatarDefault{5}, avatarOut{5};
    std::vector<int32_t> humanToAvatar{1, 2, 3}, avatarToHuman{-1, 0, 1, 2, -1};
    skeleton::Skeleton humanSkeleton, avatarSkeleton;
    skeleton::SkeletonPose humanDefaultPose, humanPoses[3], avatarDefaultPose, avatarPose;
    Human human;
    animation::AvatarConstant avatar;
    animation::AnimatorInput input;
    animation::AnimatorOutput output;
    animation::AvatarMemory memory;
    animation::AnimatorScratch scratch;
    animation::ControllerConstant controller;
    HumanPose rootPose, fullPose;
    HumanPoseJobRecords records;

    RetargetFixture()
    {
        BindSkeleton(humanSkeleton, humanNodes, humanIds, humanAxes);
        BindSkeleton(avatarSkeleton, avatarNodes, avatarIds, noAxes);
        BindPose(humanDefaultPose, humanDefault);
        BindPose(humanPoses[0], pose1);
        BindPose(humanPoses[1], pose2);
        BindPose(humanPoses[2], pose3);
        BindPose(avatarDefaultPose, avatarDefault);
        BindPose(avatarPose, avatarOut);
        human.m_Skeleton.Set(&humanSkeleton);
        human.m_SkeletonPose.Set(&humanDefaultPose);
        human.m_HumanBoneIndex[kHips] = 1;
        human.m_HumanBoneIndex[kSpine] = 2;
        avatar.m_AvatarSkeleton.Set(&avatarSkeleton);
        avatar.m_AvatarSkeletonPose.Set(&avatarDefaultPose);
        avatar.m_Human.Set(&human);
        avatar.m_HumanSkeletonIndexArray.m_Count = 3;
        avatar.m_HumanSkeletonIndexArray.m_Data.Set(humanToAvatar.data());
        avatar.m_HumanSkeletonReverseIndexArray.m_Count = 5;
        avatar.m_HumanSkeletonReverseIndexArray.m_Data.Set(avatarToHuman.data());
        avatarDefault[1].t = {0, 1, 0, 0};
        avatarDefault[1].q = RotationAbout(1, float(M_PI / 2)); // the armature turned a quarter about y
        avatarDefault[2].t = {9, 9, 9, 0};                     // the hips and spine are the human's
        avatarDefault[3].t = {9, 9, 9, 0};
        avatarDefault[4].t = {0.5f, 0, 0, 0};
        for (xform& x : avatarOut)
            x.t = {-7, -7, -7, 0};
        output.m_SkeletonPose = &avatarPose;
        output.m_HumanPose = &rootPose;
        output.m_SecondHumanPose = &fullPose;
        for (int i = 0; i < 3; ++i)
            scratch.m_HumanSkeletonPose[i] = &humanPoses[i];
        records = {&avatar, &input, &output, &memory, &scratch, &controller};
    }
    RetargetFixture(const RetargetFixture&) = delete;
};

TEST(HumanRetarget, TheHipsArePlacedRelativeToTheAvatarNodeAboveThem)
{
    RetargetFixture f;
    f.memory.m_AvatarX.t = {5, 0, 0, 0};
    // The human skeleton pose: the body at (5, 2, 3), the hips half a unit up and tilted 30° about
    // x, the spine two above them, turned a little.
    f.pose1[0].t = {5, 2, 3, 0};
    f.pose1[1].t = {0, 0.5f, 0, 0};
    f.pose1[1].q = RotationAbout(0, float(M_PI / 6));
    f.pose1[2].t = {0, 2, 0, 0};
    f.pose1[2].q = RotationAbout(2, 0.25f);
    HumanRetargetStep(f.records);

    EXPECT_EQ(f.avatarOut[0], f.memory.m_AvatarX) << "the root at the avatar's placement";
    // The armature keeps its default local value, within the rounding of its trip to global and back.
    ExpectNear3(f.avatarOut[1].t, f.avatarDefault[1].t, 1e-6f, "armature position");
    ExpectSameRotation(f.avatarOut[1].q, f.avatarDefault[1].q, 1e-6f, "armature rotation");
    ExpectNear3(f.avatarOut[1].s, f.avatarDefault[1].s, 1e-6f, "armature scale");
    // Hips in the world: (5, 2.5, 3) tilted 30° about x. The armature in the world: (5, 1, 0) turned
    // 90° about y. Relative to it the hips lie at the quarter turn back of (0, 1.5, 3): (-3, 1.5, 0),
    // with rotation (−90° about y) ⊗ (30° about x).
    ExpectNear3(f.avatarOut[2].t, {-3, 1.5f, 0, 0}, 2e-6f, "hips position");
    const float s15 = std::sin(float(M_PI / 12)), c15 = std::cos(float(M_PI / 12));
    ExpectSameRotation(f.avatarOut[2].q,
                       {kHalfSqrt2 * s15, -kHalfSqrt2 * c15, kHalfSqrt2 * s15, kHalfSqrt2 * c15}, 2e-6f,
                       "hips rotation");
    EXPECT_EQ(f.avatarOut[3], f.pose1[2]) << "the spine's local value, which no twist pair touches";
    EXPECT_EQ(f.avatarOut[4], f.avatarDefault[4]) << "an uncovered node keeps its default";
    EXPECT_EQ(f.pose1[1].t, (float4{0, 0.5f, 0, 0})) << "the IK pose itself is left as it was";
}

TEST(HumanRetarget, AHumanRootWithoutAnAvatarNodePlacesTheHipsRelativeToTheAvatarRoot)
{
    RetargetFixture f;
    f.humanToAvatar[0] = -1;
    f.avatarToHuman[1] = -1;
    f.memory.m_AvatarX.t = {1, 0, 0, 0};
    f.pose1[0].t = {1, 2, 0, 0};
    f.pose1[1].t = {0, 0.5f, 0, 0};
    HumanRetargetStep(f.records);
    EXPECT_EQ(f.avatarOut[1], f.avatarDefault[1]);
    ExpectNear3(f.avatarOut[2].t, {0, 2.5f, 0, 0}, 1e-6f, "the hips relative to the root");
}

TEST(HumanIKStep, TheFootGoalsAreStoredAndEveryWeightCleared)
{
    RetargetFixture f;
    f.fullPose.m_RootX.t = {1, 2, 3, 0};
    f.fullPose.m_GoalArray[kLeftFootGoal].m_X.t = {-1, 0, 0, 0};
    f.fullPose.m_GoalArray[kRightFootGoal].m_X.t = {1, 0, 0, 0};
    f.fullPose.m_LookAtWeight = {1, 1, 1, 1};
    for (uint32_t goal = 0; goal < HumanPose::kGoalCount; ++goal)
        f.fullPose.m_GoalArray[goal].m_WeightT = f.fullPose.m_GoalArray[goal].m_WeightR = 1;
    HumanApplyIKStep(f.records);
    EXPECT_EQ(f.pose1[0], f.fullPose.m_RootX) << "the human skeleton's root at the body's place";
    EXPECT_EQ(f.memory.m_LeftFootX.t, (float4{-1, 0, 0, 0}));
    EXPECT_EQ(f.memory.m_RightFootX.t, (float4{1, 0, 0, 0}));
    EXPECT_EQ(f.fullPose.m_LookAtWeight, float4{});
    for (uint32_t goal = 0; goal < HumanPose::kGoalCount; ++goal)
        EXPECT_EQ(f.fullPose.m_GoalArray[goal].m_WeightT + f.fullPose.m_GoalArray[goal].m_WeightR, 0.0f);
}

TEST(HumanPoseSteps, TheRootPosePlacesTheBodyAndTheFullPoseGivesGoalsAndMusclesWithTwoLayers)
{
    struct Case
    {
        const char* name;
        uint32_t layers;
        bool poseOverride;
        bool placedByFull, goalsAndMusclesFromFull;
    };
    const Case cases[] = {
        {"one layer: the root pose alone", 1, false, false, false},
        {"two layers: the full pose's goals and muscles", 2, false, false, true},
        {"pose override: the full pose for everything", 2, true, true, true},
    };
    for (const Case& c : cases)
    {
        RetargetFixture f;
        f.controller.m_LayerArray.m_Count = c.layers; // only counted
        f.input.m_PoseOverride = c.poseOverride;
        f.memory.m_AvatarX.t = {10, 0, 0, 0};
        f.rootPose.m_RootX.t = {1, 0, 0, 0};
        f.fullPose.m_RootX.t = {2, 0, 0, 0};
        f.rootPose.m_GoalArray[kLeftHandGoal].m_X.t = {0, 1, 0, 0};
        f.fullPose.m_GoalArray[kLeftHandGoal].m_X.t = {0, 2, 0, 0};
        f.rootPose.m_DoFArray[0] = 0.25f; // "Spine Front-Back"
        f.fullPose.m_DoFArray[0] = 0.5f;
        EvaluateHumanPose(f.records);
        const HumanPose& out = f.fullPose;
        EXPECT_NEAR(out.m_RootX.t.x, c.placedByFull ? 12.0f : 11.0f, 1e-6f) << c.name;
        EXPECT_EQ(f.pose1[0], out.m_RootX) << c.name << ": the human skeleton's root at the body";
        EXPECT_NEAR(out.m_GoalArray[kLeftHandGoal].m_X.t.y, c.goalsAndMusclesFromFull ? 2.0f : 1.0f, 1e-6f) << c.name;
        EXPECT_EQ(out.m_DoFArray[0], c.goalsAndMusclesFromFull ? 0.5f : 0.25f) << c.name;
        EXPECT_TRUE(IsFinite(f.pose1[1].t) && IsFinite(f.pose1[1].q)) << c.name << ": the hips";
    }
}

TEST(HumanPoseSteps, DegenerateStoredPosesAndScalesStillGiveAFinitePose)
{
    // What the avatar check lets through: a zero rotation and a zero scale in the human's default
    // pose, a human scale past any placement the floats can hold.
    struct Case
    {
        const char* name;
        bool zeroHips;
        float scale;
    };
    const Case cases[] = {{"zero hips rotation and scale", true, 1}, {"a human scale of 1e38", false, 1e38f}};
    for (const Case& c : cases)
    {
        RetargetFixture f;
        f.controller.m_LayerArray.m_Count = 1;
        if (c.zeroHips)
        {
            f.humanDefault[1].q = {0, 0, 0, 0};
            f.humanDefault[1].s = {0, 0, 0, 0};
        }
        f.human.m_Scale = c.scale;
        f.rootPose.m_RootX.t = {4, 1, 4, 0};
        f.fullPose.m_GoalArray[kLeftHandGoal].m_WeightT = 1;
        EvaluateHumanPose(f.records);
        HumanApplyIKStep(f.records);
        HumanRetargetStep(f.records);
        for (const std::vector<xform>* pose : {&f.pose1, &f.avatarOut})
            for (const xform& x : *pose)
                EXPECT_TRUE(IsFinite(x.t) && IsFinite(x.q) && IsFinite(x.s)) << c.name;
    }
}

TEST(HumanPoseSteps, WithoutAHumanOrAControllerNothingIsTouched)
{
    for (const char* missing : {"human", "human skeleton nodes", "controller"})
    {
        RetargetFixture f;
        const std::string what = missing;
        if (what == "human")
            f.avatar.m_Human.Set(nullptr);
        else if (what == "human skeleton nodes")
            f.humanSkeleton.m_Count = 0;
        else
            f.records.controller = nullptr;
        f.fullPose.m_LookAtWeight = {1, 1, 1, 1};
        f.fullPose.m_RootX.t = {4, 4, 4, 0};
        f.scratch.m_IKOnFeet = true;
        EvaluateHumanPose(f.records);
        HumanApplyIKStep(f.records);
        if (what != "controller")
            HumanRetargetStep(f.records);
        EXPECT_EQ(f.fullPose.m_LookAtWeight, (float4{1, 1, 1, 1})) << missing;
        EXPECT_EQ(f.fullPose.m_RootX.t, (float4{4, 4, 4, 0})) << missing;
        EXPECT_EQ(f.fullPose.m_GoalArray[kLeftFootGoal].m_WeightT, 0.0f) << missing;
        EXPECT_EQ(f.pose1[0], xform{}) << missing;
        EXPECT_EQ(f.avatarOut[2].t, (float4{-7, -7, -7, 0})) << missing;
    }
}

// The retargeting fixture's skeletons as an avatar asset, its nodes named by their paths below the
// Animator; the human has no masses (so no centre of its own: the hips are the body's frame) and
// no muscles play, so the hips land on the Animator and the spine sits two above them.
corvalt::animation::AvatarConstant* BuildArmatureAvatar(memory::ChainedAllocator& allocator)
{
    using namespace corvalt::animation;
    BlobTransferScope scope(&allocator, 0, "built");
    AvatarConstant* avatar = scope.Create<AvatarConstant>();
    const char* const paths[] = {"", "Armature", "Armature/Hips", "Armature/Hips/Spine", "Armature/Hips/Spine/Prop"};
    skeleton::Skeleton* body = scope.Create<skeleton::Skeleton>();
    body->m_Count = 5;
    body->m_Node.Set(scope.Create<skeleton::Node>(5));
    body->m_ID.Set(scope.Create<uint32_t>(5));
    avatar->m_SkeletonNameIDArray.Allocate(5);
    for (uint32_t i = 0; i < 5; ++i)
    {
        body->m_Node.Get()[i] = {int32_t(i) - 1, -1};
        body->m_ID.Get()[i] = avatar->m_SkeletonNameIDArray[i] = Animator::StringToHash(paths[i]);
    }
    avatar->m_AvatarSkeleton.Set(body);
    for (OffsetPtr<skeleton::SkeletonPose>* pose : {&avatar->m_AvatarSkeletonPose, &avatar->m_DefaultPose})
    {
        skeleton::SkeletonPose* made = scope.Create<skeleton::SkeletonPose>();
        made->m_X.Allocate(5);
        made->m_X[1].t = {0, 1, 0, 0};
        made->m_X[1].q = RotationAbout(1, float(M_PI / 2));
        made->m_X[2].t = made->m_X[3].t = {9, 9, 9, 0};
        made->m_X[4].t = {0.5f, 0, 0, 0};
        pose->Set(made);
    }
    human::Human* human = scope.Create<human::Human>();
    skeleton::Skeleton* humanSkeleton = scope.Create<skeleton::Skeleton>();
    humanSkeleton->m_Count = 3;
    humanSkeleton->m_Node.Set(scope.Create<skeleton::Node>(3));
    humanSkeleton->m_ID.Set(scope.Create<uint32_t>(3));
    humanSkeleton->m_AxesCount = 2;
    humanSkeleton->m_AxesArray.Set(scope.Create<skeleton::Axes>(2));
    skeleton::SkeletonPose* humanPose = scope.Create<skeleton::SkeletonPose>();
    humanPose->m_X.Allocate(3);
    for (uint32_t i = 0; i < 3; ++i)
    {
        humanSkeleton->m_Node.Get()[i] = {int32_t(i) - 1, int32_t(i) - 1};
        humanSkeleton->m_ID.Get()[i] = body->m_ID.Get()[i + 1];
        humanPose->m_X[i].t = {0, 2.0f * float(i != 0), 0, 0};
    }
    human->m_Skeleton.Set(humanSkeleton);
    human->m_SkeletonPose.Set(humanPose);
    human->m_HumanBoneIndex[kHips] = 1;
    human->m_HumanBoneIndex[kSpine] = 2;
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
        human->m_HumanBoneMass[bone] = 0;
    human->m_LeftHand.Set(scope.Create<Hand>());
    human->m_RightHand.Set(scope.Create<Hand>());
    avatar->m_Human.Set(human);
    avatar->m_HumanSkeletonIndexArray.Allocate(3);
    avatar->m_HumanSkeletonReverseIndexArray.Allocate(5);
    for (uint32_t i = 0; i < 5; ++i)
        avatar->m_HumanSkeletonReverseIndexArray[i] = i >= 1 && i <= 3 ? int32_t(i) - 1 : -1;
    for (uint32_t i = 0; i < 3; ++i)
        avatar->m_HumanSkeletonIndexArray[i] = int32_t(i) + 1;
    return avatar;
}

// A humanoid Animator on "Hero" at (5, 0, 0), turned 90° about z, over the armature avatar.
class HumanoidAnimatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        animator = &s.Make("Hero");
        GameObject& hero = animator->GetGameObject();
        armature = &s.scene.MakeActive("Armature", &hero);
        hips = &s.scene.MakeActive("Hips", armature);
        spine = &s.scene.MakeActive("Spine", hips);
        prop = &s.scene.MakeActive("Prop", spine);
        Of(prop).SetLocalPosition(Vector3f(0.25f, 0, 0));
        Transform& root = Of(&hero);
        root.SetPosition(Vector3f(5, 0, 0));
        root.SetRotation(Quaternionf(0, 0, kHalfSqrt2, kHalfSqrt2));
        avatar = s.sweeper.Keep(CreateObjectFromCode<Avatar>());
        avatar->SetName("Armature");
        avatar->SetConstant(BuildArmatureAvatar(avatar->GetBlobAllocator()), 0);
        animator->SetAvatar(avatar);
    }
    static Transform& Of(GameObject* gameObject) { return *gameObject->QueryComponent<Transform>(); }
    Vector3f NodePosition(uint16_t node)
    {
        Matrix4x4f world;
        EXPECT_TRUE(GetIAnimation()->GetBoneWorldMatrices(*animator, &node, 1, &world));
        return world.GetPosition();
    }
    static void ExpectNear(const Vector3f& actual, const Vector3f& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 2e-5f) << what;
        EXPECT_NEAR(actual.y, expected.y, 2e-5f) << what;
        EXPECT_NEAR(actual.z, expected.z, 2e-5f) << what;
    }

    animationtest::AnimatorUpdateScene s;
    Animator* animator = nullptr;
    Avatar* avatar = nullptr;
    GameObject *armature = nullptr, *hips = nullptr, *spine = nullptr, *prop = nullptr;
};

TEST_F(HumanoidAnimatorTest, WithAHierarchyTheRetargetedPoseMovesTheBonesTransforms)
{
    animator->Update(0.1f);
    ASSERT_TRUE(animator->IsHumanoid());
    EXPECT_TRUE(animator->GetRuntime().m_Memory->m_SkeletonPoseOutputReady) << "a humanoid has an output pose";
    // The armature keeps its default: one up, a quarter turn about y. The hips land on the Animator
    // unturned: relative to the armature one down and a quarter turn back.
    ExpectNear(Of(armature).GetLocalPosition(), Vector3f(0, 1, 0), "armature");
    ExpectNear(Of(hips).GetLocalPosition(), Vector3f(0, -1, 0), "hips");
    const Quaternionf hipsQ = Of(hips).GetLocalRotation();
    EXPECT_NEAR(std::fabs(hipsQ.y), kHalfSqrt2, 1e-5f);
    EXPECT_NEAR(hipsQ.y * hipsQ.w, -0.5f, 1e-5f) << "a quarter turn back about y";
    ExpectNear(Of(hips).GetPosition(), Vector3f(5, 0, 0), "hips in the world");
    ExpectNear(Of(spine).GetLocalPosition(), Vector3f(0, 2, 0), "the human's spine, not the avatar's");
    // The Animator's quarter turn about z carries the spine's two up to two along −x.
    ExpectNear(Of(spine).GetPosition(), Vector3f(3, 0, 0), "spine in the world");
    ExpectNear(Of(prop).GetLocalPosition(), Vector3f(0.25f, 0, 0), "the prop is no bone of the human");
    ExpectNear(Of(&animator->GetGameObject()).GetPosition(), Vector3f(5, 0, 0), "the Animator stays");
}

TEST_F(HumanoidAnimatorTest, WithoutAHierarchyTheSkeletonTakesTheRetargetedPose)
{
    animator->SetHasTransformHierarchy(false);
    animator->Update(0.1f);
    EXPECT_TRUE(animator->GetRuntime().m_Memory->m_SkeletonPoseOutputReady);
    ExpectNear(NodePosition(0), Vector3f(5, 0, 0), "root");
    ExpectNear(NodePosition(1), Vector3f(4, 0, 0), "armature: one up turned onto −x");
    ExpectNear(NodePosition(2), Vector3f(5, 0, 0), "hips on the Animator");
    ExpectNear(NodePosition(3), Vector3f(3, 0, 0), "spine");
    ExpectNear(NodePosition(4), Vector3f(3, 0.5f, 0), "the prop's default half unit, turned onto +y");
    ExpectNear(Of(spine).GetLocalPosition(), Vector3f(0, 0, 0), "no transform is moved");
}
} // namespace
