/*
 * Checks the conversion between three muscle values and the local rotation of one skeleton node,
 * in both directions. The tests build a two-node fixture around one set of axes and call
 * SkeletonSetDoF, which writes the rotation into the fixture's transforms. They then compare that
 * rotation with one worked out from the limits, or feed it back through SkeletonGetDoF.
 */
#include "Runtime/Animation/corvalt/Muscle.h"
#include "Runtime/Animation/corvalt/XformMath.h"
#include "tests/Animation/PoseTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace corvalt;
using namespace corvalt::skeleton;

namespace
{
// One root without axes and one child with the given axes.
struct MuscleFixture
{
    // Node 1 hangs from node 0 and uses axes entry 0; the −1 values leave node 0 without parent or
    // axes.
    std::vector<Node> nodes{{-1, -1}, {0, 0}};
    std::vector<uint32_t> ids{0, 0};
    std::vector<Axes> axes{Axes{}};
    std::vector<xform> x{xform{}, xform{}};
    Skeleton skeleton;
    SkeletonPose pose;

    explicit MuscleFixture(const Axes& a)
    {
        axes[0] = a;
        BindSkeleton(skeleton, nodes, ids, axes);
        BindPose(pose, x);
    }
    // The skeleton and pose refer to this object's own vectors, so a copy would still work on the
    // original's data.
    MuscleFixture(const MuscleFixture&) = delete;
};

Axes MakeAxes(uint32_t type, float4 minimum, float4 maximum, float4 pre = {0, 0, 0, 1},
              float4 post = {0, 0, 0, 1}, float4 sign = {1, 1, 1, 1})
{
    Axes a;
    a.m_PreQ = pre;
    a.m_PostQ = post;
    a.m_Sgn = sign;
    a.m_Limit.m_Min = minimum;
    a.m_Limit.m_Max = maximum;
    a.m_Type = type;
    return a;
}

float4 Normalized(float4 q)
{
    return math::normalize(q);
}

// Lanes are compared one by one, so q and −q do not match here.
void ExpectNear4(const float4& actual, const float4& expected, float tolerance, const std::string& what)
{
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR((&actual.x)[lane], (&expected.x)[lane], tolerance) << what << " lane " << lane;
}

// The limits differ by axis and by side, so a swapped lane or a minimum taken for a maximum
// changes the result.
const float4 kMin{-0.5f, -0.7f, -0.9f, 0};
const float4 kMax{0.6f, 0.8f, 1.0f, 0};
const float4 kPre = Normalized({0.2f, -0.3f, 0.1f, 0.9f});
const float4 kPost = Normalized({-0.1f, 0.4f, 0.2f, 0.8f});
} // namespace

// Zero muscles make the middle rotation the identity, which leaves pre ⊗ conj(post) whatever the
// type.
TEST(MuscleSpace, ZeroMusclesGiveThePreAndPostRotations)
{
    for (uint32_t type : {0u, 1u, 2u, 3u, 7u})
    {
        MuscleFixture f(MakeAxes(type, kMin, kMax, kPre, kPost));
        f.x[1].t = {1, 2, 3, 4};
        SkeletonSetDoF(&f.skeleton, &f.pose, {0, 0, 0, 0}, 1);
        ExpectNear4(f.x[1].q, math::quatMul(kPre, math::quatConj(kPost)), 1e-6f,
                    "type " + std::to_string(type));
        EXPECT_EQ(f.x[1].t, (float4{1, 2, 3, 4})) << "only the rotation is written";
        EXPECT_EQ(f.x[1].s, (float4{1, 1, 1, 1}));
    }
}

// A quaternion holds half the angle: muscle 1 with a 0.6 maximum turns 0.6 radians, so x is
// sin(0.3) and w is cos(0.3).
TEST(MuscleSpace, SingleMusclesReachTheirLimits)
{
    struct Case
    {
        float muscle;
        float expectedHalfAngle;
    };
    // +0.5 of a 0.6 maximum is 0.3 radians; −0.5 of a −0.5 minimum is −0.25.
    for (const Case c : {Case{0.5f, 0.15f}, Case{-0.5f, -0.125f}, Case{1.0f, 0.3f}, Case{-1.0f, -0.25f}})
    {
        MuscleFixture f(MakeAxes(0, {-0.5f, -0.5f, -0.5f, 0}, {0.6f, 0.6f, 0.6f, 0}));
        SkeletonSetDoF(&f.skeleton, &f.pose, {c.muscle, 0, 0, 0}, 1);
        ExpectNear4(f.x[1].q, {std::sin(c.expectedHalfAngle), 0, 0, std::cos(c.expectedHalfAngle)}, 1e-6f,
                    "muscle " + std::to_string(c.muscle));
    }
}

TEST(MuscleSpace, SetThenGetRoundTrips)
{
    // Values beyond ±1 are not clamped to the limits: 1.6 × 0.6 gives 0.96 radians and must read
    // back as 1.6. Type 3 is left out because its two directions are not inverses.
    const float4 values[] = {
        {0.3f, -0.4f, 0.7f, 0}, {-1.0f, 1.0f, -0.2f, 0}, {1.6f, -1.8f, 2.2f, 0}, {0, 0.9f, 0, 0}};
    for (uint32_t type : {0u, 1u, 2u})
        for (const float4& sign : {float4{1, 1, 1, 1}, float4{-1, 1, -1, 1}})
            for (const float4& m : values)
            {
                MuscleFixture f(MakeAxes(type, kMin, kMax, kPre, kPost, sign));
                SkeletonSetDoF(&f.skeleton, &f.pose, m, 1);
                const std::string what = "type " + std::to_string(type) + " value " + std::to_string(m.x);
                ExpectNear4(SkeletonGetDoF(&f.skeleton, &f.pose, 1), {m.x, m.y, m.z, 0}, 2e-5f, what);
                // −q is the same rotation.
                f.x[1].q = {-f.x[1].q.x, -f.x[1].q.y, -f.x[1].q.z, -f.x[1].q.w};
                ExpectNear4(SkeletonGetDoF(&f.skeleton, &f.pose, 1), {m.x, m.y, m.z, 0}, 2e-5f,
                            what + " negated");
            }
}

// Type 3 takes radians when set but divides by the limits when read: 0.3 / 0.6 = 0.5, and −0.2 /
// 0.9 = −0.2222, where a negative value uses the size of its minimum.
TEST(MuscleSpace, EulerTypeReadsBackDividedByTheLimits)
{
    MuscleFixture f(MakeAxes(3, kMin, kMax));
    SkeletonSetDoF(&f.skeleton, &f.pose, {0.3f, 0.4f, -0.2f, 0}, 1);
    const float4 expectedQ = math::quatMul(
        {0, 0, std::sin(-0.1f), std::cos(-0.1f)},
        math::quatMul({0, std::sin(0.2f), 0, std::cos(0.2f)}, {std::sin(0.15f), 0, 0, std::cos(0.15f)}));
    ExpectNear4(f.x[1].q, expectedQ, 1e-6f, "raw radians, z ⊗ y ⊗ x");
    ExpectNear4(SkeletonGetDoF(&f.skeleton, &f.pose, 1), {0.5f, 0.5f, -0.2222222f, 0}, 1e-5f, "read back");
}

// At y = π/2 the x and z turns share one axis, so only their combination can be recovered; the
// reader returns z as exactly 0. Limits of ±1 make the readings plain radians.
TEST(MuscleSpace, EulerPolesGiveTheCommonAxisToX)
{
    MuscleFixture f(MakeAxes(3, {-1, -1, -1, 0}, {1, 1, 1, 0}));
    const float halfPi = 1.5707963f;
    SkeletonSetDoF(&f.skeleton, &f.pose, {0.4f, halfPi, 0, 0}, 1);
    const float4 m = SkeletonGetDoF(&f.skeleton, &f.pose, 1);
    EXPECT_NEAR(m.x, 0.4f, 1e-3f);
    EXPECT_NEAR(m.y, halfPi, 1e-5f);
    EXPECT_EQ(m.z, 0.0f);
}

// Half of 4 radians is 2, past π/2, where the half-angle tangent changes sign and would turn the
// node the other way.
TEST(MuscleSpace, LargeMusclesSaturateNearAHalfTurn)
{
    MuscleFixture f(MakeAxes(0, {-1, -1, -1, 0}, {1, 1, 1, 0}));
    SkeletonSetDoF(&f.skeleton, &f.pose, {4.0f, 0, 0, 0}, 1);
    const float4 q = f.x[1].q;
    EXPECT_GT(std::fabs(q.x), 0.99999f) << "a 4-radian angle stops at the half turn instead of wrapping";
    EXPECT_LT(std::fabs(q.w), 1e-4f);
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
}

TEST(MuscleSpace, NodesWithoutAxesTakeTheTripleDirectly)
{
    MuscleFixture f(MakeAxes(0, kMin, kMax));
    // Node 0 has no axes, so the triple becomes the vector part beside w = 1. The 9 in the fourth
    // lane must have no influence.
    SkeletonSetDoF(&f.skeleton, &f.pose, {0.1f, -0.2f, 0.3f, 9}, 0);
    ExpectNear4(f.x[0].q, Normalized({0.1f, -0.2f, 0.3f, 1}), 1e-6f, "normalize(m, 1)");
    ExpectNear4(SkeletonGetDoF(&f.skeleton, &f.pose, 0), {0.1f, -0.2f, 0.3f, 0}, 1e-6f, "read back");
}

TEST(MuscleSpace, TypesComposeSwingAndTwistInTheirOrder)
{
    // Two non-commuting parts: their order shows in the product.
    const float4 m{0.5f, 0.4f, -0.3f, 0};
    const Axes plain = MakeAxes(0, kMin, kMax);
    // Half-angle tangents: 0.5 × 0.6 = 0.3 radians gives tan(0.15). The negative z muscle scales
    // by 0.9, the size of its minimum, not by the maximum 1.0.
    const float hx = std::tan(0.5f * 0.6f * 0.5f), hy = std::tan(0.4f * 0.8f * 0.5f),
                hz = std::tan(-0.3f * 0.9f * 0.5f);
    const float4 swing = Normalized({0, hy, hz, 1});
    const float4 twist = Normalized({hx, 0, 0, 1});
    struct Case
    {
        uint32_t type;
        float4 expected;
    };
    // Type 0 normalizes all three tangents together instead of multiplying two parts, and 42 shows
    // that an unknown type is treated like 0.
    for (const Case c : {Case{1, math::quatMul(swing, twist)}, Case{2, math::quatMul(twist, swing)},
                         Case{0, Normalized({hx, hy, hz, 1})}, Case{42, Normalized({hx, hy, hz, 1})}})
    {
        Axes a = plain;
        a.m_Type = c.type;
        MuscleFixture f(a);
        SkeletonSetDoF(&f.skeleton, &f.pose, m, 1);
        ExpectNear4(f.x[1].q, c.expected, 1e-6f, "type " + std::to_string(c.type));
    }
}
