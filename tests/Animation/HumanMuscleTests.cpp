/*
 * Checks how humanoid muscle values reach bone rotations, from the name and assignment tables
 * through the folding of missing bones to the writing of a whole pose. A hand-written table of
 * muscle names per bone lane serves as the reference, and names are turned into indices by
 * searching the muscle name table. The folding and writing tests build a fixture whose human,
 * hands, skeleton and pose refer to one another. A test marks bones as missing or flags a hand
 * first, then runs the function and reads the result from the muscle array or the fixture's
 * transforms.
 */
#include "Runtime/Animation/corvalt/Human.h"
#include "Runtime/Animation/corvalt/Muscle.h"
#include "tests/Animation/PoseTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvalt;
using namespace corvalt::human;
using namespace corvalt::skeleton;

namespace
{
// The muscle names of each bone's x, y, z lanes, as the assignment table reads ("" for a lane at 0).
const char* const kExpectedBoneMuscles[kHumanBoneCount][3] = {
    {"", "", ""},
    {"Left Upper Leg Twist In-Out", "Left Upper Leg In-Out", "Left Upper Leg Front-Back"},
    {"Right Upper Leg Twist In-Out", "Right Upper Leg In-Out", "Right Upper Leg Front-Back"},
    {"Left Lower Leg Twist In-Out", "", "Left Lower Leg Stretch"},
    {"Right Lower Leg Twist In-Out", "", "Right Lower Leg Stretch"},
    {"", "Left Foot Twist In-Out", "Left Foot Up-Down"},
    {"", "Right Foot Twist In-Out", "Right Foot Up-Down"},
    {"Spine Twist Left-Right", "Spine Left-Right", "Spine Front-Back"},
    {"Chest Twist Left-Right", "Chest Left-Right", "Chest Front-Back"},
    {"Neck Turn Left-Right", "Neck Tilt Left-Right", "Neck Nod Down-Up"},
    {"Head Turn Left-Right", "Head Tilt Left-Right", "Head Nod Down-Up"},
    {"", "Left Shoulder Front-Back", "Left Shoulder Down-Up"},
    {"", "Right Shoulder Front-Back", "Right Shoulder Down-Up"},
    {"Left Arm Twist In-Out", "Left Arm Front-Back", "Left Arm Down-Up"},
    {"Right Arm Twist In-Out", "Right Arm Front-Back", "Right Arm Down-Up"},
    {"Left Forearm Twist In-Out", "", "Left Forearm Stretch"},
    {"Right Forearm Twist In-Out", "", "Right Forearm Stretch"},
    {"", "Left Hand In-Out", "Left Hand Down-Up"},
    {"", "Right Hand In-Out", "Right Hand Down-Up"},
    {"", "", "Left Toes Up-Down"},
    {"", "", "Right Toes Up-Down"},
    {"", "Left Eye In-Out", "Left Eye Down-Up"},
    {"", "Right Eye In-Out", "Right Eye Down-Up"},
    {"", "Jaw Left-Right", "Jaw Close"}};

// Returns the first index whose name matches letter for letter. The fold and pose tests use the
// result directly as an array index, so the names they list must exist in kBodyMuscleNames.
int MuscleNumber(const char* name)
{
    for (uint32_t i = 0; i < kBodyMuscleCount; ++i)
        if (std::string(kBodyMuscleNames[i]) == name)
            return int(i);
    return -1;
}

// A human skeleton: node 0 above the hips, one node per human bone (all with plain axes), then
// the left hand's 15 phalanges and the right hand's.
struct HumanFixture
{
    // With 24 human bones and 15 phalanges a hand this is 1 + 24 + 30 = 55 nodes.
    static constexpr uint32_t kNodeCount = 1 + kHumanBoneCount + 2 * kHandBoneCount;
    std::vector<Node> nodes;
    std::vector<uint32_t> ids;
    std::vector<Axes> axes;
    std::vector<xform> x;
    Skeleton skeleton;
    SkeletonPose pose;
    Hand leftHand, rightHand;
    Human human;

    HumanFixture() : ids(kNodeCount), x(kNodeCount)
    {
        nodes.push_back({-1, -1});
        for (uint32_t n = 1; n < kNodeCount; ++n)
        {
            // The nodes form one long chain, not a body-shaped tree; the tests compare local
            // rotations only. The axes index is read before the push below, so node n uses axes n
            // - 1: node 1 takes axes 0 and node 54 takes axes 53.
            nodes.push_back({int32_t(n) - 1, int32_t(axes.size())});
            Axes a;
            // The six bounds all differ in size, so swapped lanes or a flipped sign are not hidden
            // by equal limits.
            a.m_Limit.m_Min = {-0.5f, -0.6f, -0.7f, 0};
            a.m_Limit.m_Max = {0.8f, 0.9f, 1.0f, 0};
            a.m_Type = 0;
            axes.push_back(a);
        }
        BindSkeleton(skeleton, nodes, ids, axes);
        // The pose works on x itself, which is why tests can read written rotations straight from
        // x.
        BindPose(pose, x);
        human.m_Skeleton.Set(&skeleton);
        for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
            human.m_HumanBoneIndex[bone] = int32_t(1 + bone);
        for (uint32_t k = 0; k < kHandBoneCount; ++k)
        {
            // Left phalanx k sits at node 25 + k (25 to 39) and the right one 15 nodes further on
            // (40 to 54), following the bones at 1 to 24.
            leftHand.m_HandBoneIndex[k] = int32_t(1 + kHumanBoneCount + k);
            rightHand.m_HandBoneIndex[k] = int32_t(1 + kHumanBoneCount + kHandBoneCount + k);
        }
        // Both hands are attached here, but the m_HasLeftHand and m_HasRightHand flags stay false
        // until a test sets them.
        human.m_LeftHand.Set(&leftHand);
        human.m_RightHand.Set(&rightHand);
    }
    // The human points at this object's own skeleton and hands, so a copy would refer back to the
    // original.
    HumanFixture(const HumanFixture&) = delete;

    // What SkeletonSetDoF writes for the triple at a node, in a scratch pose.
    float4 Expected(const float4& m, int32_t node)
    {
        // A fresh pose keeps earlier writes to the fixture out of the result. As SkeletonSetDoF
        // itself is the reference, comparisons with it check which muscle reaches which lane and
        // node, not the rotation formula.
        std::vector<xform> scratch(kNodeCount);
        SkeletonPose scratchPose;
        BindPose(scratchPose, scratch);
        SkeletonSetDoF(&skeleton, &scratchPose, m, node);
        return scratch[size_t(node)].q;
    }
};
} // namespace

TEST(HumanMuscles, NameTablesKeepTheirOrder)
{
    EXPECT_STREQ(kFingerNames[0], "Thumb");
    EXPECT_STREQ(kFingerNames[4], "Little");
    EXPECT_STREQ(kPhalanxNames[2], "Distal");
    EXPECT_STREQ(kFingerMuscleNames[1], "Spread");
    EXPECT_STREQ(kHumanBoneNames[0], "Hips");
    EXPECT_STREQ(kHumanBoneNames[23], "Jaw");
    EXPECT_STREQ(kBodyMuscleNames[0], "Spine Front-Back");
    EXPECT_STREQ(kBodyMuscleNames[25], "Left Toes Up-Down");
    EXPECT_STREQ(kBodyMuscleNames[26], "Right Upper Leg Front-Back");
    EXPECT_STREQ(kBodyMuscleNames[33], "Right Toes Up-Down");
    EXPECT_STREQ(kBodyMuscleNames[34], "Left Shoulder Down-Up");
    EXPECT_STREQ(kBodyMuscleNames[43], "Right Shoulder Down-Up");
    EXPECT_STREQ(kBodyMuscleNames[51], "Right Hand In-Out");
    // The search stops at the first match, so a repeated name would return the smaller index at
    // its second place and fail.
    for (uint32_t i = 0; i < kBodyMuscleCount; ++i)
        EXPECT_EQ(MuscleNumber(kBodyMuscleNames[i]), int(i)) << "each name once: " << kBodyMuscleNames[i];
}

TEST(HumanMuscles, EachBoneLaneTakesItsMuscle)
{
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
        for (int lane = 0; lane < 3; ++lane)
        {
            const char* expected = kExpectedBoneMuscles[bone][lane];
            const int8_t muscle = kBoneMuscles[bone][lane];
            // An empty name stands for an unused lane, stored as -1. The cast makes a failure
            // print a number, since int8_t would be streamed as a character.
            EXPECT_EQ(int(muscle), *expected == 0 ? -1 : MuscleNumber(expected))
                << kHumanBoneNames[bone] << " lane " << lane;
        }
}

TEST(HumanMuscles, FreshHumanHasNoBonesAndNormalisedMasses)
{
    Human human;
    float sum = 0;
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        EXPECT_EQ(human.m_HumanBoneIndex[bone], -1);
        EXPECT_EQ(human.m_ColliderIndex[bone], -1);
        sum += human.m_HumanBoneMass[bone];
    }
    // Adding 24 rounded fractions need not give exactly 1, hence the tolerance.
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(human.m_HumanBoneMass[kHips], 12.0f / 82.5f);
    EXPECT_TRUE(human.m_Skeleton.IsNull());
    EXPECT_FALSE(human.m_HasLeftHand || human.m_HasRightHand);
    Hand hand;
    for (uint32_t k = 0; k < kHandBoneCount; ++k)
        EXPECT_EQ(hand.m_HandBoneIndex[k], -1);
}

TEST(HumanMuscles, MissingBonesFoldTheirMuscles)
{
    struct Case
    {
        const char* name;
        std::vector<HumanBone> missing;
        // (muscle, expected value after folding) for the muscles the case looks at.
        std::vector<std::pair<const char*, float>> expected;
    };
    // Every muscle starts at its number / 100.
    auto start = [](const char* name) { return float(MuscleNumber(name)) / 100.0f; };
    // A folded muscle is added to its neighbour and then reads 0. Chest and neck go over in full,
    // shoulders by a factor per lane: Left Shoulder Down-Up is muscle 34 and starts at 0.34, so
    // Left Arm Down-Up gains 0.15 * 0.34 = 0.051. The shoulder has no twist muscle, so the arm's
    // twist keeps its start value.
    const Case cases[] = {
        {"all present",
         {},
         {{"Chest Front-Back", start("Chest Front-Back")}, {"Neck Nod Down-Up", start("Neck Nod Down-Up")}}},
        {"no chest",
         {kChest},
         {{"Spine Front-Back", start("Spine Front-Back") + start("Chest Front-Back")},
          {"Spine Left-Right", start("Spine Left-Right") + start("Chest Left-Right")},
          {"Spine Twist Left-Right", start("Spine Twist Left-Right") + start("Chest Twist Left-Right")},
          {"Chest Front-Back", 0},
          {"Chest Left-Right", 0},
          {"Chest Twist Left-Right", 0}}},
        {"no neck",
         {kNeck},
         {{"Head Nod Down-Up", start("Head Nod Down-Up") + start("Neck Nod Down-Up")},
          {"Head Turn Left-Right", start("Head Turn Left-Right") + start("Neck Turn Left-Right")},
          {"Neck Tilt Left-Right", 0}}},
        {"no shoulders",
         {kLeftShoulder, kRightShoulder},
         {{"Left Arm Down-Up", start("Left Arm Down-Up") + 0.15f * start("Left Shoulder Down-Up")},
          {"Left Arm Front-Back",
           start("Left Arm Front-Back") + 0.28125f * start("Left Shoulder Front-Back")},
          {"Right Arm Down-Up", start("Right Arm Down-Up") + 0.15f * start("Right Shoulder Down-Up")},
          {"Right Arm Front-Back",
           start("Right Arm Front-Back") + 0.28125f * start("Right Shoulder Front-Back")},
          {"Left Shoulder Down-Up", 0},
          {"Right Shoulder Front-Back", 0},
          {"Left Arm Twist In-Out", start("Left Arm Twist In-Out")}}},
    };
    for (const Case& c : cases)
    {
        HumanFixture f;
        // A bone counts as missing through its index alone; its node stays in the skeleton.
        for (HumanBone bone : c.missing)
            f.human.m_HumanBoneIndex[bone] = -1;
        HumanPose pose;
        for (uint32_t i = 0; i < kBodyMuscleCount; ++i)
            pose.m_DoFArray[i] = float(i) / 100.0f;
        HumanFoldMissingMuscles(&f.human, &pose);
        for (const auto& [name, value] : c.expected)
            EXPECT_FLOAT_EQ(pose.m_DoFArray[uint32_t(MuscleNumber(name))], value) << c.name << ": " << name;
    }
}

TEST(HumanMuscles, SetMusclesDrivesEveryBoneAndFlaggedHand)
{
    HumanFixture f;
    f.human.m_HumanBoneIndex[kJaw] = -1;
    // Phalanges are stored finger by finger, three each, so this is entry 1 * 3 + 2 = 5.
    f.leftHand.m_HandBoneIndex[1 * kPhalanxCount + 2] = -1; // the index finger lacks its distal phalanx
    f.human.m_HasLeftHand = true;
    HumanPose pose;
    // Every muscle gets its own value, falling from 0.9 at muscle 0 through about 0 at 36 to
    // -0.375 at 51, so a mixed-up index shows and both signs occur.
    for (uint32_t i = 0; i < kBodyMuscleCount; ++i)
        pose.m_DoFArray[i] = 0.9f - float(i) / 40.0f;
    for (uint32_t k = 0; k < HandPose::kDoFCount; ++k)
    {
        pose.m_LeftHandPose.m_DoFArray[k] = float(k) / 25.0f - 0.3f;
        pose.m_RightHandPose.m_DoFArray[k] = 0.5f;
    }
    // The squares of this marker sum to 0.3, not 1, so no unit rotation can be mistaken for it.
    const float4 untouched{0.1f, 0.2f, 0.3f, 0.4f};
    for (xform& x : f.x)
        x.q = untouched;
    HumanSetMuscles(&f.human, &pose, &f.pose);

    EXPECT_EQ(f.x[1 + kHips].q, untouched) << "the hips take no muscles";
    EXPECT_EQ(f.x[1 + kJaw].q, untouched) << "a missing bone is skipped";
    // The hips and the jaw, first and last in the bone order, are left out because they must keep
    // the marker.
    for (uint32_t bone = 1; bone < kJaw; ++bone)
    {
        float lanes[3];
        for (int lane = 0; lane < 3; ++lane)
        {
            const char* name = kExpectedBoneMuscles[bone][lane];
            // A lane without a muscle is expected to be written as 0, not left as it was.
            lanes[lane] = *name == 0 ? 0.0f : pose.m_DoFArray[uint32_t(MuscleNumber(name))];
        }
        const int32_t node = int32_t(1 + bone);
        // The comparison is exact, so a muscle value must arrive without any scaling or rounding
        // on the way.
        EXPECT_EQ(f.x[size_t(node)].q, f.Expected({lanes[0], lanes[1], lanes[2], 0}, node))
            << kHumanBoneNames[bone];
    }
    for (uint32_t finger = 0; finger < kFingerCount; ++finger)
        for (uint32_t p = 0; p < kPhalanxCount; ++p)
        {
            const int32_t node = int32_t(1 + kHumanBoneCount + finger * kPhalanxCount + p);
            const float* m = &pose.m_LeftHandPose.m_DoFArray[finger * kFingerMuscleCount];
            // The first phalanx takes two muscles, m[1] (Spread) on y and m[0] on z. The other two
            // bend about z only, with m[2] for p = 1 and m[3] for p = 2.
            const float4 triple = p == 0 ? float4{0, m[1], m[0], 0} : float4{0, 0, m[1 + p], 0};
            const std::string what = std::string(kFingerNames[finger]) + " " + kPhalanxNames[p];
            if (finger == 1 && p == 2)
                EXPECT_EQ(f.x[size_t(node)].q, untouched) << what;
            else
                EXPECT_EQ(f.x[size_t(node)].q, f.Expected(triple, node)) << what;
            // The right hand's values were set to 0.5, so writing them despite the clear flag
            // would replace the marker. Its matching phalanx lies 15 nodes on, for example 45 for
            // node 30.
            EXPECT_EQ(f.x[size_t(node) + kHandBoneCount].q, untouched) << "the right hand is not flagged";
        }
}
