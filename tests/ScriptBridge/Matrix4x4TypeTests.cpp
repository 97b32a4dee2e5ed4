// The managed Matrix4x4: the storage order column after column and its indexers' refusals, the
// products and point transforms of managed code (against GLM), the bound inverse, transpose, TRS,
// identity test and projections at their edges, equality and text.

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Managed/Engine/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Tavrec/ThrownBy.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace ovrintest
{
namespace
{
using ovrinengine::Matrix4x4;
using ovrinengine::Quaternion;
using ovrinengine::Vector3;
using ovrinengine::Vector4;

// Exercises the managed matrix through its C++ methods and checks it against three references:
// hand-worked elements, GLM, and the engine's own Matrix4x4f. FromGlm and ToGlm carry matrices
// across by storage order, and Counting gives a matrix whose values reveal their index. ExpectNear
// compares element by element, with a tolerance of 0 where the result has to be exact. Temporary
// copies are made around const matrices so that instance methods can be called without touching
// the original.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Storage order is GLM's column-major order.
Matrix4x4 FromGlm(const glm::mat4& m)
{
    Matrix4x4 result;
    std::memcpy(&result, glm::value_ptr(m), sizeof(result));
    return result;
}
glm::mat4 ToGlm(const Matrix4x4& m)
{
    // Reads sixteen floats on from m00, so the elements must lie together in column order.
    return glm::make_mat4(&m.m00);
}
// Storage index i holds i + 1.
Matrix4x4 Counting()
{
    Matrix4x4 m;
    for (int32_t i = 0; i < 16; ++i)
        m.set_Item(i, float(i + 1));
    return m;
}
void ExpectNear(const Matrix4x4& actual, const Matrix4x4& expected, float tolerance, const char* name)
{
    // A tolerance of 0 asks for equal values but still takes 0 and -0 as the same; a NaN element
    // fails.
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(Matrix4x4(actual).get_Item(i), Matrix4x4(expected).get_Item(i), tolerance) << name << " element " << i;
}
// The parameter is a copy, and its address is used just for the boxing call.
tavrec::vm::ManagedObject* Boxed(Matrix4x4 value)
{
    return static_cast<tavrec::vm::ManagedObject*>(tavrec::vm::Object::BoxValue(tavrec::vm::ManagedClassOf<Matrix4x4>(), &value));
}

class Matrix4x4TypeTest : public ::testing::Test
{
protected:
    void SetUp() override { StartBridgeForTests(); }
};

// An element's index is row + column * 4, and the range check applies to that sum. For the pair of
// largest ints the product wraps to -4 and the sum is 2147483643, which is still refused.
TEST_F(Matrix4x4TypeTest, ElementsAreStoredColumnAfterColumn)
{
    Matrix4x4 m = Counting();
    EXPECT_EQ(m.m10, 2.0f);
    EXPECT_EQ(m.m01, 5.0f);
    // Row 1, column 3 is index 1 + 3 * 4 = 13, and Counting stores 14 there.
    EXPECT_EQ(m.m13, 14.0f);
    EXPECT_EQ(m.get_Item(1, 3), m.m13);
    EXPECT_EQ(m.get_Item(4, 0), m.m01); // row 4 of column 0 reaches the next column
    const Vector4 column = m.GetColumn(2), row = m.GetRow(1);
    // Column 2 covers indices 8 to 11, one run of storage. Row 1 steps by four through 1, 5, 9 and
    // 13, so its values are 2, 6, 10 and 14.
    EXPECT_TRUE(column.x == 9 && column.y == 10 && column.z == 11 && column.w == 12);
    EXPECT_TRUE(row.x == 2 && row.y == 6 && row.z == 10 && row.w == 14);

    std::string message;
    // The first index past the end, the one before the start, and the far negative end.
    for (int32_t bad : {16, -1, std::numeric_limits<int32_t>::min()})
    {
        EXPECT_EQ(ThrownBy([&] { m.get_Item(bad); }, &message), "IndexOutOfRangeException") << bad;
        EXPECT_EQ(message, "Invalid matrix index!");
        EXPECT_EQ(ThrownBy([&] { m.set_Item(bad, 1); }), "IndexOutOfRangeException") << bad;
    }
    // row + column * 4 wraps as managed arithmetic does, never an undefined overflow.
    EXPECT_EQ(ThrownBy([&] { m.get_Item(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()); }),
              "IndexOutOfRangeException");
    // Column 4 starts at index 16, so its first element is already refused.
    EXPECT_EQ(ThrownBy([&] { m.GetColumn(4); }), "IndexOutOfRangeException");
    // A row setter writes in order and stops at the first bad index: row 13 writes m31 (13 + 0),
    // then fails at 13 + 4.
    EXPECT_EQ(ThrownBy([&] { m.SetRow(13, Vector4{-1, -2, -3, -4}); }), "IndexOutOfRangeException");
    // The component written before the exception stays; the setter does not roll back.
    EXPECT_EQ(m.get_Item(13), -1.0f);
    m.SetColumn(3, Vector4{7, 8, 9, 10});
    EXPECT_TRUE(m.m03 == 7 && m.m13 == 8 && m.m23 == 9 && m.m33 == 10);
}

TEST_F(Matrix4x4TypeTest, ProductsAndPointTransformsAgainstGlm)
{
    // Rotation, translation and uneven scale together make a matrix that differs from its
    // transpose, so mixing up rows and columns would show.
    const glm::mat4 a = glm::translate(glm::rotate(glm::mat4(1), 0.7f, glm::vec3(1, 2, 3)), glm::vec3(4, -5, 6)) *
                        glm::scale(glm::mat4(1), glm::vec3(2, 3, 0.5f));
    glm::mat4 b = glm::transpose(a);
    // GLM indexes column first, so this is row 3 of column 0.
    b[0][3] = 0.25f; // a bottom row that is not (0, 0, 0, 1): MultiplyPoint divides by w
    const Matrix4x4 ma = FromGlm(a), mb = FromGlm(b);
    ExpectNear(Matrix4x4::op_Multiply(ma, mb), FromGlm(a * b), 1e-4f, "product");
    const Vector4 v4 = Matrix4x4::op_Multiply(mb, Vector4{1, -2, 3, 0.5f});
    const glm::vec4 g4 = b * glm::vec4(1, -2, 3, 0.5f);
    EXPECT_NEAR(v4.x, g4.x, 1e-4f);
    EXPECT_NEAR(v4.w, g4.w, 1e-4f);

    const Vector3 p{1.5f, -2, 3};
    // A point has w = 1. The perspective divide is done by hand below, as MultiplyPoint does it
    // itself.
    const glm::vec4 gp = b * glm::vec4(p.x, p.y, p.z, 1);
    const Vector3 point = Matrix4x4(mb).MultiplyPoint(p);
    EXPECT_NEAR(point.x, gp.x / gp.w, 1e-4f);
    EXPECT_NEAR(point.z, gp.z / gp.w, 1e-4f);
    const Vector3 affine = Matrix4x4(mb).MultiplyPoint3x4(p);
    // The 3x4 form leaves the bottom row out, so the reference is gp.y without the divide.
    EXPECT_NEAR(affine.y, gp.y, 1e-4f);
    // A direction has w = 0: the fourth column adds nothing, and there is no divide.
    const glm::vec4 gd = b * glm::vec4(p.x, p.y, p.z, 0);
    const Vector3 direction = Matrix4x4(mb).MultiplyVector(p);
    EXPECT_NEAR(direction.x, gd.x, 1e-4f);
    EXPECT_NEAR(direction.z, gd.z, 1e-4f);
    // w = 0 divides by zero by the float rules.
    Matrix4x4 flat = Matrix4x4::get_zero();
    flat.m00 = 1;
    EXPECT_TRUE(std::isinf(flat.MultiplyPoint(Vector3{1, 0, 0}).x));
}

TEST_F(Matrix4x4TypeTest, BoundInverseTransposeTrsAndIdentityTest)
{
    const Matrix4x4 zero = Matrix4x4::get_zero(), identity = Matrix4x4::get_identity();
    ExpectNear(Matrix4x4::Inverse(zero), zero, 0, "singular inverse");
    // Starts as the identity so that the zeros checked below must have been written by the failed
    // call.
    Matrix4x4 dest = identity;
    // Failure is reported by the return value, and the destination is still overwritten, with
    // zeros.
    EXPECT_FALSE(Matrix4x4::Invert(zero, dest));
    ExpectNear(dest, zero, 0, "singular Invert");
    EXPECT_TRUE(Matrix4x4::Invert(identity, dest));
    ExpectNear(dest, identity, 0, "identity Invert");
    // Powers of two have exact reciprocals, which allows a tolerance of 0.
    ExpectNear(Matrix4x4(Matrix4x4::Scale(Vector3{2, 4, 8})).get_inverse(), Matrix4x4::Scale(Vector3{0.5f, 0.25f, 0.125f}), 0,
               "scale inverse");
    const Quaternion q{0.1f, 0.7f, -0.2f, 0.67f};
    const Matrix4x4 trs = Matrix4x4::TRS(Vector3{1, -2, 3}, q, Vector3{2, 0.5f, 3});
    // GLM's quaternion constructor takes w first, while the managed one lists x, y, z, w.
    const glm::mat4 glmTrs = glm::translate(glm::mat4(1), glm::vec3(1, -2, 3)) *
                             glm::mat4_cast(glm::normalize(glm::quat(q.w, q.x, q.y, q.z))) * glm::scale(glm::mat4(1), glm::vec3(2, 0.5f, 3));
    // The rotation is not normalised: only a unit quaternion matches GLM's.
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    const Matrix4x4 unitTrs = Matrix4x4::TRS(Vector3{1, -2, 3}, Quaternion{q.x / length, q.y / length, q.z / length, q.w / length},
                                             Vector3{2, 0.5f, 3});
    ExpectNear(unitTrs, FromGlm(glmTrs), 1e-5f, "TRS");
    // The squared length of q is 0.01 + 0.49 + 0.04 + 0.4489 = 0.9889, far enough from 1 for the
    // unnormalised rotation to differ visibly.
    EXPECT_NE(Matrix4x4(trs).m00, Matrix4x4(unitTrs).m00);
    ExpectNear(Matrix4x4::op_Multiply(unitTrs, Matrix4x4(unitTrs).get_inverse()), identity, 1e-5f, "TRS inverse");
    // Transposing moves elements without arithmetic, so the match is exact.
    ExpectNear(Matrix4x4::Transpose(unitTrs), FromGlm(glm::transpose(ToGlm(unitTrs))), 0, "transpose");

    Matrix4x4 moved = Matrix4x4::TRS(Vector3{1, 2, 3}, Quaternion::get_identity(), Vector3{1, 1, 1});
    EXPECT_TRUE(moved.m03 == 1 && moved.m13 == 2 && moved.m23 == 3 && moved.m00 == 1 && moved.m33 == 1);
    // The same matrix moves a point but leaves a direction alone, because the translation sits in
    // the fourth column.
    const Vector3 origin = moved.MultiplyPoint(Vector3{0, 0, 0}), axis = moved.MultiplyVector(Vector3{1, 0, 0});
    EXPECT_TRUE(origin.x == 1 && origin.y == 2 && origin.z == 3);
    EXPECT_TRUE(axis.x == 1 && axis.y == 0 && axis.z == 0);
    // Starting from zero rather than the identity shows that SetTRS also writes the ones, such as
    // m33.
    Matrix4x4 set = zero;
    set.SetTRS(Vector3{1, 2, 3}, Quaternion::get_identity(), Vector3{1, 1, 1});
    EXPECT_TRUE(Matrix4x4::op_Equality(set, moved));

    const struct
    {
        float m00;
        bool isIdentity;
    } identities[] = {{1, true}, {1.000005f, true}, {1.00002f, false}, {kNaN, false}};
    // The tolerance lies between 5e-6 and 2e-5, and NaN falls outside it.
    for (const auto& row : identities)
    {
        Matrix4x4 m = identity;
        m.m00 = row.m00;
        EXPECT_EQ(m.get_isIdentity(), row.isIdentity) << row.m00;
    }
}

TEST_F(Matrix4x4TypeTest, ProjectionsFollowTheirFormulas)
{
    Matrix4x4 ortho = Matrix4x4::Ortho(-2, 2, -1, 1, 0.5f, 10);
    ExpectNear(ortho, FromGlm(glm::ortho(-2.0f, 2.0f, -1.0f, 1.0f, 0.5f, 10.0f)), 1e-6f, "ortho");
    // The field of view is given in degrees, while GLM wants radians.
    Matrix4x4 perspective = Matrix4x4::Perspective(60, 1.5f, 0.3f, 1000);
    ExpectNear(perspective, FromGlm(glm::perspective(glm::radians(60.0f), 1.5f, 0.3f, 1000.0f)), 1e-4f, "perspective");
    EXPECT_EQ(perspective.m33, 0.0f);
    // With this row, w becomes -z of the transformed point, so the later divide is by the depth in
    // front of the camera.
    EXPECT_EQ(perspective.m32, -1.0f);
    // Degenerate volumes divide by zero by the float rules.
    EXPECT_TRUE(std::isinf(Matrix4x4(Matrix4x4::Ortho(1, 1, -1, 1, 0, 1)).m00));
}

TEST_F(Matrix4x4TypeTest, EqualityHashAndText)
{
    const Matrix4x4 m = Counting();
    Matrix4x4 close = m;
    // m22 is 11, where floats are about 9.5e-7 apart, so the sum lands on the next float up. A
    // much smaller step would be rounded away and the exact comparison would pass.
    close.m22 += 1e-6f;
    EXPECT_TRUE(Matrix4x4::op_Equality(m, close));
    EXPECT_FALSE(Boxed(m)->Equals(Boxed(close)));
    Matrix4x4 withNaN = m;
    withNaN.m31 = kNaN;
    EXPECT_TRUE(Matrix4x4::op_Inequality(withNaN, withNaN));
    EXPECT_TRUE(Boxed(withNaN)->Equals(Boxed(withNaN)));
    EXPECT_FALSE(Boxed(m)->Equals(nullptr));
    // Two separate boxes with the same content must agree, or equal keys would be lost in a hash
    // table.
    EXPECT_EQ(Boxed(m)->GetHashCode(), Boxed(m)->GetHashCode());

    // The text goes row by row although storage goes by column, so 5, at index 4, comes second.
    // Tabs separate the elements, and the last row ends in a line break too.
    EXPECT_EQ(tavrec::vm::String::ToUtf8(Boxed(m)->ToString()),
              "1.00000\t5.00000\t9.00000\t13.00000\n2.00000\t6.00000\t10.00000\t14.00000\n"
              "3.00000\t7.00000\t11.00000\t15.00000\n4.00000\t8.00000\t12.00000\t16.00000\n");
    Matrix4x4 identity = Matrix4x4::get_identity();
    // The format string is applied to the elements one by one.
    EXPECT_EQ(tavrec::vm::String::ToUtf8(identity.ToString(tavrec::vm::String::New("F1"))),
              "1.0\t0.0\t0.0\t0.0\n0.0\t1.0\t0.0\t0.0\n0.0\t0.0\t1.0\t0.0\n0.0\t0.0\t0.0\t1.0\n");
    EXPECT_EQ(ThrownBy([&] { identity.ToString(tavrec::vm::String::New("Q")); }), "FormatException");
}
// Inverse, get_inverse and Invert answer the engine's general inverse bit for bit (its success too),
// whichever way the matrix reaches the binding: regular, row exchanges, singular, with a NaN.
TEST_F(Matrix4x4TypeTest, EveryManagedInverseGivesTheEnginesBits)
{
    const Quaternion q{0.1f, 0.7f, -0.2f, 0.67f};
    Matrix4x4 permuted = Matrix4x4::get_zero();
    permuted.m10 = permuted.m01 = permuted.m32 = permuted.m23 = 1; // a zero leading pivot
    Matrix4x4 flat = Matrix4x4::get_identity();
    flat.m33 = 0; // the last pivot is zero
    Matrix4x4 withNaN = Matrix4x4::TRS(Vector3{1, -2, 3}, q, Vector3{2, 0.5f, 3});
    withNaN.m21 = kNaN;
    const struct
    {
        const char* name;
        Matrix4x4 m;
    } cases[] = {
        {"TRS", Matrix4x4::TRS(Vector3{1, -2, 3}, q, Vector3{2, 0.5f, 3})},
        {"perspective", Matrix4x4::Perspective(60, 1.5f, 0.3f, 1000)},
        {"permutation", permuted},
        {"counting", Counting()},
        {"zero last pivot", flat},
        {"NaN", withNaN},
    };
    for (const auto& c : cases)
    {
        // Names the case in failure messages, which otherwise show just the element index.
        SCOPED_TRACE(c.name);
        Matrix4x4f engine, expected;
        // Hands the same sixteen floats to the engine's type; this needs both types to share size
        // and element order.
        std::memcpy(&engine, &c.m, sizeof(engine));
        // The engine's answer is the reference in failure too: its return value and whatever it
        // left in expected are compared.
        const bool inverted = engine.InvertGeneral(expected);
        Matrix4x4 dest = Matrix4x4::get_identity();
        EXPECT_EQ(Matrix4x4::Invert(c.m, dest), inverted);
        // dest was filled by the Invert call above, so that check has to come first.
        const Matrix4x4 answers[] = {Matrix4x4::Inverse(c.m), Matrix4x4(c.m).get_inverse(), dest};
        // Comparing as integers lets NaN elements match and tells the two zeros apart, neither of
        // which a float comparison does.
        for (const Matrix4x4& answer : answers)
            for (int32_t i = 0; i < 16; ++i)
                EXPECT_EQ(std::bit_cast<uint32_t>(Matrix4x4(answer).get_Item(i)), std::bit_cast<uint32_t>(expected[i])) << i;
    }
}

TEST_F(Matrix4x4TypeTest, BadFloatsFollowTheFloatRules)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Whatever the inversion of a NaN matrix decides, it answers zeros or NaN, never garbage.
    Matrix4x4 nan = Matrix4x4::get_identity();
    nan.m12 = kNaN;
    const Matrix4x4 inverted = Matrix4x4::Inverse(nan);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_TRUE(Matrix4x4(inverted).get_Item(i) == 0 || std::isnan(Matrix4x4(inverted).get_Item(i))) << i;
    EXPECT_FALSE(Matrix4x4(nan).get_isIdentity());
    // 3e38 is close to the largest float, so the product of two overflows to infinity.
    Matrix4x4 huge = Matrix4x4::Scale(Vector3{3e38f, 3e38f, 3e38f});
    EXPECT_TRUE(std::isinf(Matrix4x4::op_Multiply(huge, huge).m00));
    EXPECT_TRUE(std::isinf(Matrix4x4(Matrix4x4::TRS(Vector3{kInfinity, 0, 0}, Quaternion::get_identity(), Vector3{1, 1, 1})).m03));
    // A field of view of 0 has a tangent of 0, and dividing by it makes the horizontal scale
    // infinite.
    EXPECT_TRUE(std::isinf(Matrix4x4(Matrix4x4::Perspective(0, 1, 0.3f, 1000)).m00));
    EXPECT_TRUE(std::isnan(Matrix4x4(Matrix4x4::Perspective(kNaN, 1, 0.3f, 1000)).m11));
    EXPECT_TRUE(std::isinf(Matrix4x4(Matrix4x4::Perspective(60, 1, 1, 1)).m22)); // zNear = zFar

    // Huge finite angles stay a unit rotation; infinite ones give NaN.
    const Quaternion hugeTurn = Quaternion::Euler(3e38f, -3e38f, 1e30f);
    // The dot product of a quaternion with itself is its squared length, 1 for a rotation.
    EXPECT_NEAR(Quaternion::Dot(hugeTurn, hugeTurn), 1.0f, 1e-5f);
    // The sine and cosine of infinity are NaN, and no finite turn can stand in for them.
    EXPECT_TRUE(std::isnan(Quaternion::Euler(kInfinity, 0, 0).w));
    // The NaN is in x, yet it reaches w, since the blend weights depend on the dot product of both
    // quaternions.
    EXPECT_TRUE(std::isnan(Quaternion::Slerp(Quaternion{kNaN, 0, 0, 1}, Quaternion::get_identity(), 0.5f).w));
    Quaternion infinite{kInfinity, 0, 0, 1};
    const Vector3 angles = infinite.get_eulerAngles();
    // Which angle turns NaN is left open; the check asks for at least one.
    EXPECT_TRUE(std::isnan(angles.x) || std::isnan(angles.y) || std::isnan(angles.z)); // inf / inf
}
}
}
