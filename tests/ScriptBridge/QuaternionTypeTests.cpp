// The managed Quaternion: the product and rotated points in single precision, != by the dot product
// (q and -q unequal), the bound Slerp, Inverse, Euler conversions and look rotation at their edges
// (rotations against GLM, Z, then X, then Y), and its text.

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "Managed/Engine/Math/Quaternion.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <cmath>
#include <limits>
#include <string>

namespace ovrintest
{
namespace
{
using ovrinengine::Quaternion;
using ovrinengine::Vector3;

// NaN compares unequal even to itself, so the tests that feed it in look at the boolean result,
// the log count or std::isnan instead of comparing components with ==.
constexpr float kQuaternionNaN = std::numeric_limits<float>::quiet_NaN();

// Equals, GetHashCode and ToString are tested through the managed object, so the value is boxed
// with the class registered for Quaternion. BoxValue reads from the address of the by-value
// parameter, which is valid only during this call.
tavrec::vm::ManagedObject* BoxedQuaternion(Quaternion value)
{
    return static_cast<tavrec::vm::ManagedObject*>(
        tavrec::vm::Object::BoxValue(tavrec::vm::ManagedClassOf<Quaternion>(), &value));
}

// Compares component by component and keeps the sign, so q and -q are not near; use SameRotation
// where either sign will do. A NaN component makes its comparison false and so fails the check.
bool NearQuaternion(Quaternion a, Quaternion b)
{
    return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f && std::fabs(a.z - b.z) < 1e-6f &&
           std::fabs(a.w - b.w) < 1e-6f;
}

class QuaternionTypeTest : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so the bridge is started before a test body makes its
    // first managed call.
    void SetUp() override { StartBridgeForTests(); }
};

TEST_F(QuaternionTypeTest, ProductsAndRotatedPoints)
{
    // A 90 degree turn has a half angle of 45 degrees, whose sine and cosine are both sqrt(0.5).
    // Components are listed x, y, z, w.
    const float h = std::sqrt(0.5f);
    const Quaternion turnY{0, h, 0, h}, turnX{h, 0, 0, h};
    const Quaternion identity = Quaternion::get_identity();
    EXPECT_TRUE(NearQuaternion(Quaternion::op_Multiply(identity, turnY), turnY));
    // rhs first, then lhs: X then Y differs from Y then X.
    const Vector3 xThenY = Quaternion::op_Multiply(Quaternion::op_Multiply(turnY, turnX), Vector3{0, 1, 0});
    // The X turn takes (0, 1, 0) to (0, 0, 1), then the Y turn takes that to (1, 0, 0).
    EXPECT_NEAR(xThenY.x, 1, 1e-6f);
    EXPECT_NEAR(xThenY.z, 0, 1e-6f);
    const Vector3 yThenX = Quaternion::op_Multiply(Quaternion::op_Multiply(turnX, turnY), Vector3{0, 1, 0});
    // With the order swapped, the Y turn leaves (0, 1, 0) on its own axis and the X turn then
    // takes it to (0, 0, 1).
    EXPECT_NEAR(yThenX.z, 1, 1e-6f);
    const Vector3 turned = Quaternion::op_Multiply(turnY, Vector3{1, 0, 0});
    EXPECT_NEAR(turned.x, 0, 1e-6f);
    EXPECT_NEAR(turned.z, -1, 1e-6f);
    // Not normalised: a quaternion of length 2 scales through its matrix as it is.
    const Vector3 scaled = Quaternion::op_Multiply(Quaternion{0, 0, 0, 2}, Vector3{1, 2, 3});
    // With x, y and z at 0 the matrix terms such as 1 - 2(yy + zz) are 1 whatever w is, so the
    // point comes back exactly. Computing q * v * conjugate(q) instead would multiply it by 4.
    EXPECT_TRUE(scaled.x == 1 && scaled.y == 2 && scaled.z == 3);
    const Quaternion product = Quaternion::op_Multiply(Quaternion{0, 0, 0, 2}, Quaternion{0, 0, 0, 2});
    // 2 * 2 = 4: the product is not normalised either, which would give 1.
    EXPECT_EQ(product.w, 4.0f);
}

TEST_F(QuaternionTypeTest, InequalityByDotProductAndExactEquals)
{
    // Unit length, as 0.36 + 0.64 = 1, so the dot product is about 1 with itself and about -1 with
    // its negation.
    const Quaternion q{0, 0.6f, 0, 0.8f};
    const Quaternion negated{0, -0.6f, 0, -0.8f};
    EXPECT_FALSE(Quaternion::op_Inequality(q, q));
    EXPECT_TRUE(Quaternion::op_Inequality(q, negated));
    const Quaternion nan{kQuaternionNaN, 0, 0, 1};
    // The dot product is NaN, so the operator calls the value different from itself, while the
    // boxed Equals below takes the same NaN components as equal.
    EXPECT_TRUE(Quaternion::op_Inequality(nan, nan));
    EXPECT_TRUE(BoxedQuaternion(nan)->Equals(BoxedQuaternion(nan)));
    EXPECT_FALSE(BoxedQuaternion(q)->Equals(BoxedQuaternion(negated)));
    EXPECT_FALSE(BoxedQuaternion(q)->Equals(nullptr));
    // 0.0f and -0.0f compare equal but differ in their bits, so a hash over the raw bits would
    // separate them.
    EXPECT_EQ(BoxedQuaternion(Quaternion{0.0f, 0, 0, 1})->GetHashCode(),
              BoxedQuaternion(Quaternion{-0.0f, 0, 0, 1})->GetHashCode());
}

TEST_F(QuaternionTypeTest, BoundSlerpInverseAndEuler)
{
    const float h = std::sqrt(0.5f);
    const Quaternion from = Quaternion::get_identity(), to{0, h, 0, h};
    // Expected values are compared with their sign. The halfway row is 45 degrees about Y, whose
    // half angle is pi/8 = 0.3926991. The inverse row has squared length 4 + 1 + 4 = 9, so a
    // divided inverse would give -2/9 for x instead of -2.
    const struct
    {
        const char* name;
        Quaternion got, expected;
    } cases[] = {
        {"t below 0 gives from", Quaternion::Slerp(from, to, -3), from},
        {"t above 1 gives to", Quaternion::Slerp(from, to, 7), to},
        {"q to -q stays on q", Quaternion::Slerp(to, Quaternion{0, -h, 0, -h}, 0.5f), to},
        {"halfway", Quaternion::Slerp(from, to, 0.5f), Quaternion{0, std::sin(0.3926991f), 0, std::cos(0.3926991f)}},
        {"inverse is the conjugate, undivided", Quaternion::Inverse(Quaternion{2, 0, 1, 2}), Quaternion{-2, 0, -1, 2}},
        {"no angles are the identity", Quaternion::Euler(0, 0, 0), from},
        {"90 about Y", Quaternion::Euler(Vector3{0, 90, 0}), to},
        {"90 about X", Quaternion::Euler(90, 0, 0), Quaternion{h, 0, 0, h}},
        // Z first, then X, then Y: qY * qX * qZ.
        {"Z, X then Y",
         Quaternion::Euler(90, 90, 90),
         Quaternion::op_Multiply(Quaternion::op_Multiply(to, Quaternion{h, 0, 0, h}), Quaternion{0, 0, h, h})},
    };
    for (const auto& row : cases)
        EXPECT_TRUE(NearQuaternion(row.got, row.expected))
            << row.name << ": " << row.got.x << " " << row.got.y << " " << row.got.z << " " << row.got.w;
    // A NaN t ends at the far end, to. NearQuaternion rejects NaN components, so this also shows
    // that the NaN does not reach the result.
    const Quaternion nanT = Quaternion::Slerp(from, to, kQuaternionNaN);
    EXPECT_TRUE(NearQuaternion(nanT, to));
}
// The Z-X-Y composition as GLM builds it: Ry(y) * Rx(x) * Rz(z), angles in degrees.
glm::quat GlmEuler(float x, float y, float z)
{
    // GLM takes the angles in the order of its name, Y first, hence y, x, z here. The matrix
    // conversion may return either sign of the quaternion, so compare the result with
    // SameRotation.
    return glm::quat_cast(glm::eulerAngleYXZ(glm::radians(y), glm::radians(x), glm::radians(z)));
}

// q and -q are the same rotation.
bool SameRotation(Quaternion q, glm::quat expected, float tolerance)
{
    // A negative dot product means the two lie on opposite signs, so expected is flipped before
    // the components are compared.
    const float sign = q.x * expected.x + q.y * expected.y + q.z * expected.z + q.w * expected.w < 0 ? -1.0f : 1.0f;
    return std::fabs(q.x - sign * expected.x) < tolerance && std::fabs(q.y - sign * expected.y) < tolerance &&
           std::fabs(q.z - sign * expected.z) < tolerance && std::fabs(q.w - sign * expected.w) < tolerance;
}

TEST_F(QuaternionTypeTest, EulerAnglesAgainstGlmAndBack)
{
    const struct
    {
        float x, y, z;     // given
        // Negative angles wrap up by 360, so -10 reads as 350, and 370 reads as 10. The given x
        // stays strictly between -90 and 90; beyond that the same rotation reads back as a
        // different triple.
        float ex, ey, ez;  // read back, in [0, 360)
    } cases[] = {
        {10, 20, 30, 10, 20, 30},   {-10, 0, 0, 350, 0, 0},  {0, 90, 0, 0, 90, 0},    {45, -135, 270, 45, 225, 270},
        {0, 0, 0, 0, 0, 0},         {80, 370, 5, 80, 10, 5}, {-80, 190, -170, 280, 190, 190},
    };
    for (const auto& row : cases)
    {
        Quaternion q = Quaternion::Euler(row.x, row.y, row.z);
        EXPECT_TRUE(SameRotation(q, GlmEuler(row.x, row.y, row.z), 1e-6f)) << row.x << " " << row.y << " " << row.z;
        const Vector3 back = q.get_eulerAngles();
        EXPECT_NEAR(back.x, row.ex, 1e-3f) << row.x << " " << row.y << " " << row.z;
        EXPECT_NEAR(back.y, row.ey, 1e-3f) << row.x << " " << row.y << " " << row.z;
        EXPECT_NEAR(back.z, row.ez, 1e-3f) << row.x << " " << row.y << " " << row.z;
        // The angles read back must rebuild the same rotation. glm::quat takes w first, unlike
        // Quaternion, and the tolerance is wider because the value has gone through angles and
        // back.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(back), glm::quat(q.w, q.x, q.y, q.z), 1e-5f)) << row.x;
    }
    // Euler(0, 90, 0) turns forward onto x; Euler(90, 0, 0) turns it onto -y.
    const Vector3 ontoX = Quaternion::op_Multiply(Quaternion::Euler(0, 90, 0), Vector3{0, 0, 1});
    EXPECT_NEAR(ontoX.x, 1, 1e-6f);
    EXPECT_NEAR(ontoX.z, 0, 1e-6f);
    const Vector3 ontoMinusY = Quaternion::op_Multiply(Quaternion::Euler(90, 0, 0), Vector3{0, 0, 1});
    EXPECT_NEAR(ontoMinusY.y, -1, 1e-6f);
    // At the pole X and Z share an axis: Z reads 0 and Y carries the turn.
    Quaternion atPole = Quaternion::Euler(90, 30, 20);
    // With x at 90, a turn about Z acts as the opposite turn about Y, so Euler(90, 30, 20) equals
    // Euler(90, 10, 0), as 30 - 20 = 10. Y is checked only through the rebuilt rotation.
    const Vector3 pole = atPole.get_eulerAngles();
    EXPECT_NEAR(pole.x, 90, 1e-3f);
    EXPECT_EQ(pole.z, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Euler(pole), glm::quat(atPole.w, atPole.x, atPole.y, atPole.z), 1e-3f));
    // Normalised first: the zero quaternion and a long identity both read as no rotation.
    for (Quaternion q : {Quaternion{0, 0, 0, 0}, Quaternion{0, 0, 0, 2}})
    {
        const Vector3 none = q.get_eulerAngles();
        EXPECT_TRUE(none.x == 0 && none.y == 0 && none.z == 0) << q.w;
    }
    // NaN propagates by the float rules, without a crash.
    Quaternion withNaN{kQuaternionNaN, 0, 0, 1};
    const Vector3 nan = withNaN.get_eulerAngles();
    EXPECT_TRUE(std::isnan(nan.y));
}

TEST_F(QuaternionTypeTest, LookRotationFallsBackForAParallelUpAndLogsAZeroForward)
{
    // Must exist before the first LookRotation call, as the counts below are running totals over
    // the whole test.
    LogCapture log;
    const struct
    {
        const char* name;
        Vector3 forward;
        // glm::quat and glm::angleAxis may differ in sign from the result, notably at 180 degrees
        // where w is about 0, so the rows go through SameRotation.
        glm::quat expected;
    } cases[] = {
        {"along z", Vector3{0, 0, 1}, glm::quat(1, 0, 0, 0)},
        {"along x", Vector3{1, 0, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))},
        {"long forward", Vector3{0, 0, -5}, glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0))},
        // Up along forward: the shortest arc from z, which turns about -x.
        {"along up", Vector3{0, 1, 0}, glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0))},
        {"along down", Vector3{0, -3, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0))},
    };
    for (const auto& row : cases)
    {
        const Quaternion q = Quaternion::LookRotation(row.forward);
        EXPECT_TRUE(SameRotation(q, row.expected, 1e-6f)) << row.name << ": " << q.x << " " << q.y << " " << q.z << " " << q.w;
        // A second check without GLM: the rotation must take z onto the normalised forward. It
        // cannot see roll about forward, which the comparison with expected covers.
        const Vector3 turned = Quaternion::op_Multiply(q, Vector3{0, 0, 1});
        const Vector3 unit = Vector3::Normalize(row.forward);
        EXPECT_NEAR(turned.x, unit.x, 1e-6f) << row.name;
        EXPECT_NEAR(turned.y, unit.y, 1e-6f) << row.name;
        EXPECT_NEAR(turned.z, unit.z, 1e-6f) << row.name;
    }
    // The rows with forward along up or down take the fallback without logging; only a forward
    // that is too short or NaN logs.
    EXPECT_EQ(log.CountMessagesContaining("Look rotation viewing vector is zero"), 0u);
    const Quaternion zero = Quaternion::LookRotation(Vector3{0, 0, 0});
    EXPECT_TRUE(zero.x == 0 && zero.y == 0 && zero.z == 0 && zero.w == 1);
    EXPECT_EQ(log.CountMessagesContaining("Look rotation viewing vector is zero"), 1u);
    // A NaN length is not above 1e-5 either: logged, the identity. An infinite one is above it.
    const Quaternion nan = Quaternion::LookRotation(Vector3{kQuaternionNaN, 0, 1});
    EXPECT_TRUE(nan.x == 0 && nan.w == 1);
    EXPECT_EQ(log.CountMessagesContaining("Look rotation viewing vector is zero"), 2u);
    // Only the log is checked here: the count stays at 2 and the returned rotation is ignored.
    Quaternion::LookRotation(Vector3{std::numeric_limits<float>::infinity(), 0, 0});
    EXPECT_EQ(log.CountMessagesContaining("Look rotation viewing vector is zero"), 2u);
}

TEST_F(QuaternionTypeTest, TextHasOneDecimalPerComponent)
{
    const struct
    {
        // 0.25 is exact in binary and prints as 0.3, so ties round away from zero. -0.04 rounds to
        // zero and prints without a minus sign, and -1.96 carries over to -2.0.
        Quaternion q;
        const char* text;
    } cases[] = {
        {Quaternion{0, 0, 0, 1}, "(0.0, 0.0, 0.0, 1.0)"},
        {Quaternion{0.25f, -0.04f, -1.96f, 1234.5f}, "(0.3, 0.0, -2.0, 1234.5)"},
        {Quaternion{kQuaternionNaN, std::numeric_limits<float>::infinity(), 0, 0}, "(NaN, Infinity, 0.0, 0.0)"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(tavrec::vm::String::ToUtf8(BoxedQuaternion(row.q)->ToString()), row.text);
}
}
}
