/*
 * Checks the humanoid pose record and the spreading of twist down an arm. The record tests fill
 * HumanPose values by hand and compare fields exactly, which fixes what a fresh pose holds and
 * which parts HumanPoseCopy carries over. The twist test sets muscles in the local pose of an
 * ArmFixture, records the hand, unmaps bones where a case asks for it, runs HumanDistributeTwist
 * once and reads the muscles back. The hand has to be recorded before that call, since its earlier
 * rotation is what the result is held against.
 */
#include "Runtime/Animation/corvalt/Human.h"
#include "Runtime/Animation/corvalt/Muscle.h"
#include "Runtime/Animation/corvalt/XformMath.h"
#include "tests/Animation/PoseTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace corvalt;
using namespace corvalt::human;
using namespace corvalt::skeleton;

namespace
{
// Root, left upper arm, lower arm and hand in a chain, each with identity axes and limits of ±1
// radian, so a muscle value is its angle.
struct ArmFixture
{
    // The root has -1 twice, for no parent and no axes. Each later node names the node before it
    // and its own axes entry, so node n uses axes n - 1.
    std::vector<Node> nodes{{-1, -1}, {0, 0}, {1, 1}, {2, 2}};
    std::vector<uint32_t> ids{0, 1, 2, 3};
    std::vector<Axes> axes{3};
    std::vector<xform> localX{4}, globalX{4};
    Skeleton skeleton;
    SkeletonPose local, global;
    Human human;

    ArmFixture()
    {
        for (Axes& a : axes)
        {
            a.m_Limit.m_Min = {-1, -1, -1, 0};
            a.m_Limit.m_Max = {1, 1, 1, 0};
            a.m_Type = kAxesSwingTwist;
        }
        BindSkeleton(skeleton, nodes, ids, axes);
        // A pose is a view onto its vector: what is written through local appears in localX, which
        // the twist test reads directly.
        BindPose(local, localX);
        BindPose(global, globalX);
        human.m_Skeleton.Set(&skeleton);
        human.m_HumanBoneIndex[kLeftUpperArm] = 1;
        human.m_HumanBoneIndex[kLeftLowerArm] = 2;
        human.m_HumanBoneIndex[kLeftHand] = 3;
        // A factor of 1 lets a bone keep its whole twist, so nothing moves until a case lowers it.
        human.m_ArmTwist = human.m_ForeArmTwist = 1;
    }
    // The human points at this object's own skeleton and the poses at its vectors, so a copy would
    // still refer to the source.
    ArmFixture(const ArmFixture&) = delete;

    // Sets all three muscles of the node, so the swings are always 0.1 and -0.2 whatever the
    // twist. The nonzero swings make the test notice if moving twist disturbs them.
    void Twist(int32_t node, float value)
    {
        SkeletonSetDoF(&skeleton, &local, {value, 0.1f, -0.2f, 0}, node);
    }
    float TwistOf(int32_t node) { return SkeletonGetDoF(&skeleton, &local, node).x; }
    // Recomputes the chain from the current local pose into its own storage, so the result
    // reflects the latest local changes and the fixture's global pose is left alone.
    float4 GlobalQ(int32_t node)
    {
        std::vector<xform> scratch(4);
        SkeletonPose pose;
        BindPose(pose, scratch);
        SkeletonPoseComputeGlobal(&skeleton, &local, &pose);
        return scratch[size_t(node)].q;
    }
};

// q and -q are the same rotation, so a negative dot product flips a before the lanes are compared.
void ExpectSameRotation(const float4& a, const float4& b, const char* what)
{
    const float sign = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0 ? -1.0f : 1.0f;
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR((&a.x)[lane] * sign, (&b.x)[lane], 2e-6f) << what << " lane " << lane;
}
} // namespace

TEST(HumanPoseRecord, FreshPoseIsIdentityAndZeros)
{
    const HumanPose pose;
    EXPECT_EQ(pose.m_RootX, xform{});
    EXPECT_EQ(pose.m_LookAtPosition, float4{});
    EXPECT_EQ(pose.m_LookAtWeight, float4{});
    for (uint32_t goal = 0; goal < HumanPose::kGoalCount; ++goal)
    {
        EXPECT_EQ(pose.m_GoalArray[goal].m_X, xform{});
        EXPECT_EQ(pose.m_GoalArray[goal].m_WeightT, 0.0f);
        EXPECT_EQ(pose.m_GoalArray[goal].m_WeightR, 0.0f);
    }
    for (uint32_t i = 0; i < HumanPose::kDoFCount; ++i)
        EXPECT_EQ(pose.m_DoFArray[i], 0.0f);
    for (const HandPose* hand : {&pose.m_LeftHandPose, &pose.m_RightHandPose})
    {
        EXPECT_EQ(hand->m_GrabX, xform{});
        for (uint32_t i = 0; i < HandPose::kDoFCount; ++i)
            EXPECT_EQ(hand->m_DoFArray[i], 0.0f);
        EXPECT_EQ(hand->m_Override + hand->m_CloseOpen + hand->m_InOut + hand->m_Grab, 0.0f);
    }
}

TEST(HumanPoseRecord, CopiesLeaveWhatTheyDoNotCover)
{
    // Nearly every part gets a value a fresh pose does not have, so both a missing copy and an
    // unwanted one show up.
    HumanPose source;
    source.m_RootX.t = {1, 2, 3, 0};
    source.m_LookAtPosition = {4, 5, 6, 0};
    source.m_LookAtWeight = {1, 1, 1, 1};
    for (uint32_t goal = 0; goal < HumanPose::kGoalCount; ++goal)
    {
        // The y of 1 keeps goal 0 different from the identity, as its x is 0.
        source.m_GoalArray[goal].m_X.t = {float(goal), 1, 0, 0};
        source.m_GoalArray[goal].m_WeightT = source.m_GoalArray[goal].m_WeightR = 1;
    }
    for (uint32_t i = 0; i < HumanPose::kDoFCount; ++i)
        source.m_DoFArray[i] = float(i) / 52.0f;
    for (uint32_t i = 0; i < HandPose::kDoFCount; ++i)
    {
        source.m_LeftHandPose.m_DoFArray[i] = 0.25f;
        source.m_RightHandPose.m_DoFArray[i] = -0.25f;
    }
    source.m_LeftHandPose.m_GrabX.t = {9, 9, 9, 0};
    source.m_RightHandPose.m_Grab = 1;

    for (bool musclesOnly : {true, false})
    {
        // A new destination for each pass, so nothing copied by the first can pass for a result of
        // the second.
        HumanPose destination;
        HumanPoseCopy(&destination, &source, musclesOnly);
        for (uint32_t i = 0; i < HumanPose::kDoFCount; ++i)
            EXPECT_EQ(destination.m_DoFArray[i], source.m_DoFArray[i]);
        EXPECT_EQ(destination.m_LeftHandPose.m_DoFArray[7], 0.25f);
        EXPECT_EQ(destination.m_RightHandPose.m_DoFArray[19], -0.25f);
        EXPECT_EQ(destination.m_RootX, musclesOnly ? xform{} : source.m_RootX)
            << "muscles only: " << musclesOnly;
        for (uint32_t goal = 0; goal < HumanPose::kGoalCount; ++goal)
        {
            EXPECT_EQ(destination.m_GoalArray[goal].m_X,
                      musclesOnly ? xform{} : source.m_GoalArray[goal].m_X);
            EXPECT_EQ(destination.m_GoalArray[goal].m_WeightT, 0.0f) << "goal weights are never copied";
            EXPECT_EQ(destination.m_GoalArray[goal].m_WeightR, 0.0f);
        }
        EXPECT_EQ(destination.m_LookAtPosition, float4{}) << "look-at is never copied";
        EXPECT_EQ(destination.m_LookAtWeight, float4{});
        EXPECT_EQ(destination.m_LeftHandPose.m_GrabX, xform{}) << "grab transforms are never copied";
        EXPECT_EQ(destination.m_RightHandPose.m_Grab, 0.0f);
    }
}

TEST(HumanPoseRecord, GoalOrientationOffsets)
{
    // The comparison is exact, so the hand offsets have to be the rounded 0.707107f; a fully
    // precise 1/sqrt(2) is a different float and would fail.
    EXPECT_EQ(HumanGetGoalOrientationOffset(kLeftFootGoal), (float4{0.5f, -0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(HumanGetGoalOrientationOffset(kRightFootGoal), (float4{0.5f, -0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(HumanGetGoalOrientationOffset(kLeftHandGoal), (float4{0.707107f, 0, 0.707107f, 0}));
    EXPECT_EQ(HumanGetGoalOrientationOffset(kRightHandGoal), (float4{0, 0.707107f, 0, 0.707107f}));
}

TEST(HumanTwist, TwistMovesDownTheLimbAndTheEndKeepsItsRotation)
{
    struct Case
    {
        const char* name;
        float upperTwist, lowerTwist, armFactor, foreArmFactor;
        bool handExists, lowerExists;
        float expectedUpper, expectedLower, expectedHand;
    };
    // A factor is the share a bone keeps; the rest is added to the next bone down. In the first
    // case 0.6 * 0.3 = 0.18 stays and 0.42 goes to the lower arm, whose factor of 1 passes nothing
    // on. In the second 0.54 stays and 0.06 reaches the hand. Without a hand the lower arm still
    // drops to 0.3.
    const Case cases[] = {
        {"upper arm gives 70%", 0.6f, 0, 0.3f, 1, true, true, 0.18f, 0.42f, 0},
        {"lower arm gives 10% to the hand", 0, 0.6f, 1, 0.9f, true, true, 0, 0.54f, 0.06f},
        {"no hand: the rest goes nowhere", 0, 0.6f, 1, 0.5f, false, true, 0, 0.3f, 0},
        {"no lower arm: its pairs are skipped, the upper arm still scaled", 0.6f, 0.4f, 0.5f, 0.5f, true,
         false, 0.3f, 0.4f, 0},
    };
    for (const Case& c : cases)
    {
        ArmFixture f;
        f.human.m_ArmTwist = c.armFactor;
        f.human.m_ForeArmTwist = c.foreArmFactor;
        f.Twist(1, c.upperTwist);
        f.Twist(2, c.lowerTwist);
        f.Twist(3, 0);
        const xform handBefore = f.localX[3];
        const float4 handGlobalBefore = f.GlobalQ(3);
        // Only the human mapping loses the bone. Node 3 stays in the skeleton, so its local
        // transform can still be read to show that nothing wrote to it.
        if (!c.handExists)
            f.human.m_HumanBoneIndex[kLeftHand] = -1;
        if (!c.lowerExists)
            f.human.m_HumanBoneIndex[kLeftLowerArm] = -1;

        HumanDistributeTwist(&f.human, &f.local, &f.global);
        EXPECT_NEAR(f.TwistOf(1), c.expectedUpper, 1e-5f) << c.name;
        EXPECT_NEAR(f.TwistOf(2), c.expectedLower, 1e-5f) << c.name;
        if (c.handExists && c.lowerExists)
        {
            EXPECT_NEAR(f.TwistOf(3), c.expectedHand, 1e-5f) << c.name;
            // The hand's own muscle may change, but its global rotation may not: the twist it
            // gains makes up for what the bone above gave away.
            ExpectSameRotation(f.GlobalQ(3), handGlobalBefore, c.name);
        }
        else
            EXPECT_EQ(f.localX[3], handBefore) << c.name << ": the hand is untouched";
        // The swings stay.
        EXPECT_NEAR(SkeletonGetDoF(&f.skeleton, &f.local, 1).y, 0.1f, 1e-5f) << c.name;
        EXPECT_NEAR(SkeletonGetDoF(&f.skeleton, &f.local, 1).z, -0.2f, 1e-5f) << c.name;
    }
}
