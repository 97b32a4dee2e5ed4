// The managed math types against numpy in float32 (MathReferenceTable.h, written by
// make_math_reference.py): the formulas computed in managed code give the same bits, NaN and
// infinities included; the engine's box distance agrees within rounding.

#include "Managed/Engine/Math/Bounds.h"
#include "Managed/Engine/Math/Matrix4x4.h"
#include "Managed/Engine/Math/Plane.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/ScriptBridge/MathReferenceTable.h"

#include <cmath>
#include <cstring>

namespace ovrintest
{
namespace
{
using ovrinengine::Vector3;

::testing::AssertionResult SameBits(const float* got, const float* expected, int count)
{
    // Comparing memory tells 0 from -0, which == would not. Two NaNs match whatever their
    // payloads, since the table fixes that a result is NaN but not which one. The first differing
    // component ends the comparison.
    for (int i = 0; i < count; ++i)
        if (std::memcmp(&got[i], &expected[i], sizeof(float)) != 0 && !(std::isnan(got[i]) && std::isnan(expected[i])))
            return ::testing::AssertionFailure() << "component " << i << ": " << got[i] << " is not " << expected[i];
    return ::testing::AssertionSuccess();
}
Vector3 V(const float (&v)[3])
{
    return {v[0], v[1], v[2]};
}

class MathReferenceTest : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so starting the bridge has to be repeatable within one
    // process.
    void SetUp() override { StartBridgeForTests(); }
};

TEST_F(MathReferenceTest, ManagedFormulasGiveNumpysBits)
{
    int row = 0;
    for (const auto& c : mathreference::kMultiplyPoint)
    {
        ovrinengine::Matrix4x4 m;
        // A raw copy: the table must list the elements in the managed type's storage order, column
        // after column.
        std::memcpy(&m, c.m, sizeof(m));
        const Vector3 got = m.MultiplyPoint(V(c.p));
        // Reads y and z through the address of x, which relies on the three floats lying next to
        // each other.
        EXPECT_TRUE(SameBits(&got.x, c.expected, 3)) << "MultiplyPoint row " << row++;
    }
    row = 0;
    for (const auto& c : mathreference::kRotate)
    {
        const Vector3 got = ovrinengine::Quaternion::op_Multiply(ovrinengine::Quaternion{c.q[0], c.q[1], c.q[2], c.q[3]}, V(c.p));
        EXPECT_TRUE(SameBits(&got.x, c.expected, 3)) << "rotation row " << row++;
    }
    row = 0;
    for (const auto& c : mathreference::kRaycast)
    {
        // The managed constructors are ordinary Ctor members, so the value is zeroed first and
        // then constructed.
        ovrinengine::Plane plane{};
        plane.Ctor(V(c.normal), c.distance);
        ovrinengine::Ray ray{};
        ray.Ctor(V(c.origin), V(c.direction));
        // A preset that Raycast has to overwrite. The distance is compared on a miss as well as on
        // a hit, so an untouched 99 would show.
        float enter = 99;
        EXPECT_EQ(plane.Raycast(ray, enter), c.hit) << "ray cast row " << row;
        EXPECT_TRUE(SameBits(&enter, &c.enter, 1)) << "ray cast row " << row++;
    }
}

TEST_F(MathReferenceTest, TheEnginesBoxDistanceAgreesWithinRounding)
{
    int row = 0;
    for (const auto& c : mathreference::kSqrDistance)
    {
        ovrinengine::Bounds box{};
        box.set_center(V(c.center));
        box.set_extents(V(c.extents));
        // The tolerance grows with the result: 1e-5 at distance 0, about 1e-3 at 99.
        EXPECT_NEAR(box.SqrDistance(V(c.point)), c.expected, 1e-5f * (1 + c.expected)) << "row " << row++;
    }
}
}
}
