// The managed Quaternion: the product and rotated points in single precision, != by the dot product
// (q and -q unequal), and the bound Slerp, Inverse and Euler conversion at their edges.

#include "Managed/Engine/Quaternion.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"

#include <cmath>
#include <limits>

namespace ovrintest
{
namespace
{
using ovrinengine::Quaternion;
using ovrinengine::Vector3;

constexpr float kQuaternionNaN = std::numeric_limits<float>::quiet_NaN();

tavrec::vm::ManagedObject* BoxedQuaternion(Quaternion value)
{
    return static_cast<tavrec::vm::ManagedObject*>(
        tavrec::vm::Object::BoxValue(tavrec::vm::ManagedClassOf<Quaternion>(), &value));
}

bool NearQuaternion(Quaternion a, Quaternion b)
{
    return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f && std::fabs(a.z - b.z) < 1e-6f &&
           std::fabs(a.w - b.w) < 1e-6f;
}

class QuaternionTypeTest : public ::testing::Test
{
protected:
    void SetUp() override { StartBridgeForTests(); }
};

TEST_F(QuaternionTypeTest, ProductsAndRotatedPoints)
{
    const float h = std::sqrt(0.5f);
    const Quaternion turnY{0, h, 0, h}, turnX{h, 0, 0, h};
    const Quaternion identity = Quaternion::get_identity();
    EXPECT_TRUE(NearQuaternion(Quaternion::op_Multiply(identity, turnY), turnY));
    // rhs first, then lhs: X then Y differs from Y then X.
    const Vector3 xThenY = Quaternion::op_Multiply(Quaternion::op_Multiply(turnY, turnX), Vector3{0, 1, 0});
    EXPECT_NEAR(xThenY.x, 1, 1e-6f);
    EXPECT_NEAR(xThenY.z, 0, 1e-6f);
    const Vector3 yThenX = Quaternion::op_Multiply(Quaternion::op_Multiply(turnX, turnY), Vector3{0, 1, 0});
    EXPECT_NEAR(yThenX.z, 1, 1e-6f);
    const Vector3 turned = Quaternion::op_Multiply(turnY, Vector3{1, 0, 0});
    EXPECT_NEAR(turned.x, 0, 1e-6f);
    EXPECT_NEAR(turned.z, -1, 1e-6f);
    // Not normalised: a quaternion of length 2 scales through its matrix as it is.
    const Vector3 scaled = Quaternion::op_Multiply(Quaternion{0, 0, 0, 2}, Vector3{1, 2, 3});
    EXPECT_TRUE(scaled.x == 1 && scaled.y == 2 && scaled.z == 3);
    const Quaternion product = Quaternion::op_Multiply(Quaternion{0, 0, 0, 2}, Quaternion{0, 0, 0, 2});
    EXPECT_EQ(product.w, 4.0f);
}

TEST_F(QuaternionTypeTest, InequalityByDotProductAndExactEquals)
{
    const Quaternion q{0, 0.6f, 0, 0.8f};
    const Quaternion negated{0, -0.6f, 0, -0.8f};
    EXPECT_FALSE(Quaternion::op_Inequality(q, q));
    EXPECT_TRUE(Quaternion::op_Inequality(q, negated));
    const Quaternion nan{kQuaternionNaN, 0, 0, 1};
    EXPECT_TRUE(Quaternion::op_Inequality(nan, nan));
    EXPECT_TRUE(BoxedQuaternion(nan)->Equals(BoxedQuaternion(nan)));
    EXPECT_FALSE(BoxedQuaternion(q)->Equals(BoxedQuaternion(negated)));
    EXPECT_FALSE(BoxedQuaternion(q)->Equals(nullptr));
    EXPECT_EQ(BoxedQuaternion(Quaternion{0.0f, 0, 0, 1})->GetHashCode(),
              BoxedQuaternion(Quaternion{-0.0f, 0, 0, 1})->GetHashCode());
}

TEST_F(QuaternionTypeTest, BoundSlerpInverseAndEuler)
{
    const float h = std::sqrt(0.5f);
    const Quaternion from = Quaternion::get_identity(), to{0, h, 0, h};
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
    const Quaternion nanT = Quaternion::Slerp(from, to, kQuaternionNaN);
    EXPECT_TRUE(NearQuaternion(nanT, to));
}
}
}
