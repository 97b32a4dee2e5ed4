// Inverse kinematics on a human skeleton of a trunk, a head with eyes and a left arm, every muscle
// frame the bone's own (identity axes, limits of ±1 radian): nothing moves without a weight; the
// eyes aim their +x axes at the target; the look-at clamp; the head's three passes and the neck's
// one; the two-bone solve with stretch, blend weights and a straight arm; and the rotation goal's
// twist carried by the forearm. Expectations are worked out here from the geometry.

#include "Runtime/Animation/corvalt/Muscle.h"
#include "Runtime/Animation/corvalt/human/HumanIK.h"
#include "tests/Animation/PoseTestSupport.h"
#include "tests/Animation/RotationTestMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace corvalt;
using namespace corvalt::human;
using namespace corvalt::skeleton;
using animationtest::AxisAngle;
using animationtest::Hamilton;
using animationtest::Rotate;
using animationtest::Unit;

namespace
{
constexpr float kPi = 3.14159265f;

float Length(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
float4 Minus(const float4& a, const float4& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0};
}
float AngleOf(const float4& a, const float4& b)
{
    const float c = (a.x * b.x + a.y * b.y + a.z * b.z) / (Length(a) * Length(b));
    return std::acos(std::fmax(-1.0f, std::fmin(1.0f, c)));
}
void ExpectNear3(const float4& actual, const float4& expected, float tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}
void ExpectSameRotation(const float4& actual, const float4& expected, float tolerance, const std::string& what)
{
    const float sign = animationtest::Dot(actual, expected) < 0 ? -1.0f : 1.0f;
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR((&actual.x)[lane] * sign, (&expected.x)[lane], tolerance) << what << " lane " << lane;
}

enum FixtureNode : int32_t
{
    kRootNode,
    kHipsNode,
    kSpineNode,
    kChestNode,
    kNeckNode,
    kHeadNode,
    kLeftEyeNode,
    kRightEyeNode,
    kUpperArmNode,
    kLowerArmNode,
    kHandNode,
    kNodeCount
};

struct IKFixture
{
    std::vector<skeleton::Node> nodes;
    std::vector<uint32_t> ids;
    std::vector<Axes> axes = std::vector<Axes>(kNodeCount - 1);
    std::vector<xform> defaultX = std::vector<xform>(kNodeCount), localX = std::vector<xform>(kNodeCount),
                       globalX = std::vector<xform>(kNodeCount);
    Skeleton skeleton;
    SkeletonPose defaultPose, local, global;
    Human human;
    HumanPose pose;

    // The arm runs straight out along −x from the shoulder at (−0.2, 1.4, 0): 0.3 and 0.25 long.
    explicit IKFixture(bool bentElbow = false)
    {
        const struct
        {
            int32_t parent;
            float4 t;
        } placements[kNodeCount] = {{-1, {0, 0, 0, 0}},          {0, {0, 1, 0, 0}},       {1, {0, 0.1f, 0, 0}},
                                    {2, {0, 0.2f, 0, 0}},         {3, {0, 0.2f, 0, 0}},    {4, {0, 0.1f, 0, 0}},
                                    {5, {-0.03f, 0.05f, 0.1f, 0}}, {5, {0.03f, 0.05f, 0.1f, 0}},
                                    {3, {-0.2f, 0.1f, 0, 0}},     {8, {-0.3f, 0, 0, 0}},   {9, {-0.25f, 0, 0, 0}}};
        for (int32_t n = 0; n < kNodeCount; ++n)
        {
            nodes.push_back({placements[n].parent, n - 1});
            defaultX[size_t(n)].t = placements[n].t;
        }
        for (Axes& a : axes)
        {
            a.m_Limit.m_Min = {-1, -1, -1, 0};
            a.m_Limit.m_Max = {1, 1, 1, 0};
            a.m_Type = kAxesSwingTwist;
        }
        if (bentElbow)
            defaultX[kLowerArmNode].q = AxisAngle(0, 0, 1, 0.6f);
        BindSkeleton(skeleton, nodes, ids, axes);
        BindPose(defaultPose, defaultX);
        BindPose(local, localX);
        BindPose(global, globalX);
        human.m_Skeleton.Set(&skeleton);
        human.m_SkeletonPose.Set(&defaultPose);
        const std::pair<HumanBone, FixtureNode> bones[] = {
            {kHips, kHipsNode},       {kSpine, kSpineNode},        {kChest, kChestNode},
            {kNeck, kNeckNode},       {kHead, kHeadNode},          {kLeftEye, kLeftEyeNode},
            {kRightEye, kRightEyeNode}, {kLeftUpperArm, kUpperArmNode}, {kLeftLowerArm, kLowerArmNode},
            {kLeftHand, kHandNode}};
        for (const auto& [bone, node] : bones)
            human.m_HumanBoneIndex[bone] = node;
        localX = defaultX;
        SkeletonPoseComputeGlobal(&skeleton, &local, &global);
    }
    IKFixture(const IKFixture&) = delete;

    void Solve()
    {
        SkeletonPoseComputeGlobal(&skeleton, &local, &global);
        HumanApplyIK(&human, &pose, &local, &global);
        SkeletonPoseComputeGlobal(&skeleton, &local, &global);
    }
    const float4& At(FixtureNode node) const { return globalX[size_t(node)].t; }
    float ArmLength() const { return Length(Minus(At(kLowerArmNode), At(kUpperArmNode))) + Length(Minus(At(kHandNode), At(kLowerArmNode))); }
};

TEST(HumanIK, WithEveryWeightZeroThePoseIsLeftAsItWas)
{
    IKFixture f;
    f.pose.m_LookAtPosition = {1, 1, 1, 0};
    f.pose.m_GoalArray[kLeftHandGoal].m_X.t = {0, 0, 0, 0};
    f.pose.m_GoalArray[kLeftHandGoal].m_X.q = AxisAngle(1, 0, 0, 1);
    const std::vector<xform> before = f.localX;
    f.Solve();
    EXPECT_EQ(f.localX, before);
}

TEST(HumanIK, TheEyesAloneAimTheirXAxesAtTheTarget)
{
    IKFixture f;
    f.pose.m_LookAtPosition = {1, 2, 3, 0};
    f.pose.m_LookAtWeight = {0, 0, 0, 1};
    const std::vector<xform> before = f.localX;
    f.Solve();
    for (FixtureNode eye : {kLeftEyeNode, kRightEyeNode})
    {
        const float4 axis = Rotate(f.globalX[eye].q, {1, 0, 0, 0});
        EXPECT_NEAR(AngleOf(axis, Minus(f.pose.m_LookAtPosition, f.At(eye))), 0.0f, 2e-4f) << "eye " << eye;
    }
    for (int32_t n = 0; n < kNodeCount; ++n)
        if (n != kLeftEyeNode && n != kRightEyeNode)
            EXPECT_EQ(f.localX[size_t(n)], before[size_t(n)]) << "node " << n << " stays";
}

TEST(HumanIK, TheLookAtClampPullsTargetsBeyondItsLimitTowardsTheAim)
{
    const float4 origin{1, 1, 1, 0}, aim{0, 0, 1, 0};
    // A target off the aim by the angle, in the x–z plane, at the distance.
    auto targetAt = [&](float degrees, float distance)
    {
        const float a = degrees * kPi / 180;
        return float4{origin.x + distance * std::sin(a), origin.y, origin.z + distance * std::cos(a), 0};
    };
    struct Case
    {
        float clamp, degrees, distance;
        float expectedDegrees, expectedDistance; // negative distance: any
    };
    const Case cases[] = {
        {0, 179, 1, 179, 1},                      // no clamp
        {0.25f, 134, 1, 134, 1},                  // within 135°
        {0.5f, 89, 2, 89, 2},                     // within 90°
        {1, 120, 2, 40.893f, std::sqrt(7.0f)},    // along replaced by the distance, sideways kept
        {1, 180, 2, 0, 2},                        // straight behind comes straight in front
        {0.75f, 120, 2, 47.4f, -1},               // part of the way
    };
    for (const Case& c : cases)
    {
        const float4 clamped = HumanClampLookAtTarget(origin, aim, targetAt(c.degrees, c.distance), c.clamp);
        const float4 offset = Minus(clamped, origin);
        const std::string what = "clamp " + std::to_string(c.clamp) + " at " + std::to_string(c.degrees) + "°";
        EXPECT_NEAR(AngleOf(offset, aim) * 180 / kPi, c.expectedDegrees, 0.1f) << what;
        if (c.expectedDistance >= 0)
            EXPECT_NEAR(Length(offset), c.expectedDistance, 1e-4f) << what;
        EXPECT_NEAR(offset.y, 0.0f, 1e-6f) << what << ": the target stays in its plane";
    }
    // Just past the limit the pull starts from nothing: the clamp is continuous there.
    float previousPull = 1e9f;
    for (float beyond : {0.1f, 0.01f, 0.0001f})
    {
        const float4 past = Minus(HumanClampLookAtTarget(origin, aim, targetAt(90 + beyond, 2), 0.5f), origin);
        const float pull = 90 + beyond - AngleOf(past, aim) * 180 / kPi;
        EXPECT_LT(pull, previousPull) << beyond << "° past the limit";
        previousPull = pull;
    }
    EXPECT_LT(previousPull, 0.1f);
}

TEST(HumanIK, AHeadWeightTurnsTheNeckOnceAndTheHeadThreeTimesWithItsSquare)
{
    IKFixture f;
    f.human.m_HumanBoneIndex[kLeftEye] = -1; // the look origin is then the head itself
    f.pose.m_LookAtWeight = {0, 0, 0.8f, 0};
    const float4 start = f.At(kHeadNode);
    f.pose.m_LookAtPosition = {start.x + 1, start.y - 1, start.z + 0.5f, 0};
    const std::vector<xform> before = f.localX;
    f.Solve();
    for (FixtureNode n : {kHipsNode, kSpineNode, kChestNode})
        EXPECT_EQ(f.localX[n], before[n]) << "no body weight";

    // The head aims along −y of its frame. The neck turns first, by the weighted shortest arc with 0.4.
    const float4 down{0, -1, 0, 0};
    const float4 toTarget = Minus(f.pose.m_LookAtPosition, start);
    const float4 axis = Unit({down.y * toTarget.z - down.z * toTarget.y, down.z * toTarget.x - down.x * toTarget.z,
                              down.x * toTarget.y - down.y * toTarget.x, 0});
    const float arc = AngleOf(down, toTarget);
    const float neckTurn = 2 * std::atan(0.4f * std::tan(arc / 2));
    ExpectSameRotation(f.localX[kNeckNode].q, AxisAngle(axis.x, axis.y, axis.z, neckTurn), 1e-4f, "neck");

    // The head then sits where the neck carried it; each of its three passes closes its remaining
    // angle α by 2 atan(0.64 tan(α/2)).
    const float4 neckQ = AxisAngle(axis.x, axis.y, axis.z, neckTurn);
    const float4 headAt = animationtest::Compose(f.globalX[kNeckNode], xform{{0, 0.1f, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}}).t;
    float remaining = AngleOf(Rotate(neckQ, down), Minus(f.pose.m_LookAtPosition, headAt));
    for (int pass = 0; pass < 3; ++pass)
        remaining -= 2 * std::atan(0.64f * std::tan(remaining / 2));
    const float4 headAim = Rotate(f.globalX[kHeadNode].q, down);
    EXPECT_NEAR(AngleOf(headAim, Minus(f.pose.m_LookAtPosition, f.At(kHeadNode))), remaining, 2e-4f);
    EXPECT_GT(remaining, 0.001f) << "three passes of 0.64 do not reach the target";
}

TEST(HumanIK, AHandGoalIsReachedWithinTheArmsStretchAndPointedAtBeyondIt)
{
    struct Case
    {
        const char* name;
        float reach; // of the arm's length
        bool bent;
        bool lands;
        float4 direction = {-1, -0.8f, 0.5f, 0};
    };
    const Case cases[] = {
        {"0.6 of the length, straight arm", 0.6f, false, true},
        {"0.6 of the length, bent elbow", 0.6f, true, true},
        {"1.02 of the length: stretched to reach", 1.02f, true, true},
        {"1.2 of the length: stretched by 1.05 and short", 1.2f, false, false},
        // The straight arm and its goal on one line give the bend no plane of its own.
        {"0.6 of the length along the straight arm", 0.6f, false, true, {-1, 0, 0, 0}},
        {"1.2 of the length along the straight arm", 1.2f, false, false, {-1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        IKFixture f(c.bent);
        const float4 shoulder = f.At(kUpperArmNode);
        const float length = f.ArmLength();
        const float4 direction = Unit(c.direction);
        const float4 target = {shoulder.x + direction.x * length * c.reach,
                               shoulder.y + direction.y * length * c.reach,
                               shoulder.z + direction.z * length * c.reach, 0};
        f.pose.m_GoalArray[kLeftHandGoal].m_X.t = target;
        f.pose.m_GoalArray[kLeftHandGoal].m_WeightT = 1;
        f.human.m_ArmStretch = 0.05f;
        f.Solve();
        const float4 hand = f.At(kHandNode);
        for (const xform& x : f.localX)
            ASSERT_TRUE(IsFinite(x.t) && IsFinite(x.q)) << c.name;
        if (c.lands)
            EXPECT_NEAR(Length(Minus(hand, target)), 0.0f, 2e-4f) << c.name;
        else
        {
            EXPECT_NEAR(f.ArmLength(), length * 1.05f, 1e-5f) << c.name;
            EXPECT_NEAR(AngleOf(Minus(hand, shoulder), direction), 0.0f, 1e-3f) << c.name << ": straight at it";
            EXPECT_NEAR(Length(Minus(hand, shoulder)), length * 1.05f, 1e-4f) << c.name;
        }
        EXPECT_EQ(f.localX[kHeadNode], f.defaultX[kHeadNode]) << c.name << ": only the arm moves";
    }
}

TEST(HumanIK, AHalfWeightBlendsTheElbowHalfWayAndTheUpperArmMostOfTheWay)
{
    auto solve = [](IKFixture& f, float weight)
    {
        f.pose.m_GoalArray[kLeftHandGoal].m_X.t = {-0.5f, 1.1f, 0.2f, 0};
        f.pose.m_GoalArray[kLeftHandGoal].m_WeightT = weight;
        f.Solve();
    };
    IKFixture full(true), half(true);
    solve(full, 1);
    solve(half, 0.5f);
    // The elbow's solved rotation does not depend on the weight; the half weight takes half of it.
    const float4 start = half.defaultX[kLowerArmNode].q, solved = full.localX[kLowerArmNode].q;
    ExpectSameRotation(half.localX[kLowerArmNode].q,
                       Unit({(start.x + solved.x) / 2, (start.y + solved.y) / 2, (start.z + solved.z) / 2,
                             (start.w + solved.w) / 2}),
                       1e-4f, "elbow");
    // The upper arm (unturned at the start, under an unturned chest) turns by the shortest arc that
    // aims its hand, as the blended elbow leaves it, at the target, then goes back by (1 − 0.5)⁴.
    const float4 shoulder = half.At(kUpperArmNode);
    const float4 elbowToHand = Rotate(half.localX[kLowerArmNode].q, half.defaultX[kHandNode].t);
    const float4 hand = {shoulder.x - 0.3f + elbowToHand.x, shoulder.y + elbowToHand.y, shoulder.z + elbowToHand.z, 0};
    const float4 from = Unit(Minus(hand, shoulder)),
                 to = Unit(Minus(half.pose.m_GoalArray[kLeftHandGoal].m_X.t, shoulder));
    const float4 arc = Unit({from.y * to.z - from.z * to.y, from.z * to.x - from.x * to.z, from.x * to.y - from.y * to.x,
                             1 + from.x * to.x + from.y * to.y + from.z * to.z});
    const float back = 0.0625f;
    ExpectSameRotation(half.localX[kUpperArmNode].q,
                       Unit({arc.x * (1 - back), arc.y * (1 - back), arc.z * (1 - back), arc.w * (1 - back) + back}),
                       1e-4f, "upper arm");
    EXPECT_GT(Length(Minus(half.At(kHandNode), full.At(kHandNode))), 1e-3f) << "and the hand falls short";
}

TEST(HumanIK, ARotationGoalAboutTheHandsOwnAxisLandsOnTheForearmsTwist)
{
    for (float weight : {1.0f, 0.5f})
    {
        IKFixture f;
        // 60° about x: past the forearm's twist limit of one radian, which does not clamp it.
        f.pose.m_GoalArray[kLeftHandGoal].m_X.q = AxisAngle(1, 0, 0, kPi / 3);
        f.pose.m_GoalArray[kLeftHandGoal].m_WeightR = weight;
        f.Solve();
        const std::string what = "weight " + std::to_string(weight);
        EXPECT_NEAR(SkeletonGetDoF(&f.skeleton, &f.local, kLowerArmNode).x, weight * kPi / 3, 1e-4f) << what;
        ExpectSameRotation(f.localX[kHandNode].q, {0, 0, 0, 1}, 1e-4f, what + ": the hand's own rotation stays");
        ExpectSameRotation(f.globalX[kHandNode].q, AxisAngle(1, 0, 0, weight * kPi / 3), 1e-4f,
                           what + ": the hand's frame");
        ExpectNear3(f.At(kHandNode), {-0.75f, 1.4f, 0, 0}, 1e-5f, what + ": the hand stays in place");
    }
}
} // namespace
