/*
 * Checks the engine's quaternion, Euler angle, look rotation and from-to functions against GLM,
 * against each other and against values worked out by hand. Tests that need random inputs build
 * their own RandomValues with a fixed seed, so a failure repeats and one test's draws do not shift
 * another's. Rotations are mostly compared through ExpectSameRotation, which accepts either sign
 * of a quaternion, while tests about exact results compare single components or raw bytes. Poles,
 * parallel axes, opposite vectors and vectors too short to use get explicit cases, because random
 * draws would hardly ever hit them.
 */
#include "tests/ObjectModel/MathTestSupport.h"

#include "Runtime/ObjectModel/Math/MathUtility.h"

#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/quaternion.hpp>

using namespace mathtest;

namespace
{
// Radians, in x, y, z order. The negative entries exercise the wrapping into positive angles, and
// the last case, with x = 1.5, lies close to the pole at pi / 2 (about 1.5708).
const Vector3f kEulerCases[] = {
    {0, 0, 0}, {0.3f, 0, 0}, {0, 1.2f, 0}, {0, 0, -2.1f}, {0.4f, 1.1f, 2.5f}, {-1.2f, 3.0f, -0.7f}, {1.5f, -2.9f, 0.1f},
};
}

TEST(MathQuaternion, ProductAndVectorRotationMatchReference)
{
    RandomValues random(11);
    for (int i = 0; i < 30; ++i)
    {
        Quaternionf a = random.NextRotation(), b = random.NextRotation();
        Vector3f v = random.NextVector(-5, 5);
        ExpectSameRotation(a * b, FromGlm(ToGlm(a) * ToGlm(b)), 1e-6f);
        ExpectNear(RotateVectorByQuat(a, v), FromGlm(ToGlm(a) * ToGlm(v)), 1e-5f);
        // Fixes the order of composition: a * b turns by b first and then by a.
        ExpectNear(RotateVectorByQuat(a * b, v), RotateVectorByQuat(a, RotateVectorByQuat(b, v)), 1e-5f);
        ExpectSameRotation(a * Inverse(a), Quaternionf::identity, 1e-6f);
    }
}

TEST(MathQuaternion, MatrixConversionsMatchReference)
{
    RandomValues random(12);
    for (int i = 0; i < 30; ++i)
    {
        Quaternionf q = random.NextRotation();
        Matrix3x3f m3;
        QuaternionToMatrix3x3(q, m3);
        ExpectNear(m3, FromGlm(glm::mat3_cast(ToGlm(q))), 1e-6f);
        Matrix4x4f m4;
        QuaternionToMatrix4x4(q, m4);
        ExpectNear(m4, FromGlm(glm::mat4_cast(ToGlm(q))), 1e-6f);

        Quaternionf back;
        MatrixToQuaternion(m3, back);
        // A matrix holds no sign for its quaternion, since q and -q give the same one, so back may
        // be either.
        ExpectSameRotation(back, q, 1e-5f);
        EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);
    }
    // Negative traces take each of the three diagonal branches.
    for (Vector3f axis : {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)})
    {
        // A turn of 3 radians has a trace of 1 + 2 cos(3), about -0.98. Its w is cos(1.5), only
        // about 0.07, so the conversion has to start from the largest diagonal element, which is
        // the one of the turning axis.
        Quaternionf halfTurn = AxisAngleToQuaternion(axis, 3.0f);
        Matrix3x3f m;
        QuaternionToMatrix3x3(halfTurn, m);
        Quaternionf back;
        MatrixToQuaternion(m, back);
        ExpectSameRotation(back, halfTurn, 1e-5f);
    }
}

TEST(MathQuaternion, EulerComposesYThenXThenZ)
{
    for (const Vector3f& e : kEulerCases)
    {
        Quaternionf q = QuaternionFromEuler(e);
        // GLM takes the angles in the order of the matrix product, y, x, z, and not in the
        // vector's order. Applied to a vector, that product turns about z first, then x, then y.
        glm::quat expected = glm::quat_cast(glm::eulerAngleYXZ(e.y, e.x, e.z));
        ExpectSameRotation(q, FromGlm(expected), 1e-5f);
        Quaternionf composed = AxisAngleToQuaternion(Vector3f::yAxis, e.y) *
                               AxisAngleToQuaternion(Vector3f::xAxis, e.x) * AxisAngleToQuaternion(Vector3f::zAxis, e.z);
        ExpectSameRotation(q, composed, 1e-6f);
    }
}

TEST(MathQuaternion, EulerRoundTripWrapsIntoPositiveAngles)
{
    for (const Vector3f& e : kEulerCases)
    {
        if (std::fabs(e.x) >= 1.5f)
            continue; // near the poles the angles are not unique
        // Starting from -1 makes an angle that the call leaves unwritten fail the range check
        // below.
        Vector3f angles(-1, -1, -1);
        ASSERT_TRUE(QuaternionToEuler(QuaternionFromEuler(e), angles));
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_GE(angles[i], 0.0f);
            EXPECT_LT(angles[i], kTwoPI);
            // A negative angle comes back one full turn higher: -0.7 is expected as about 5.583
            // and -1.2 as about 5.083, while 3.0 stays as it is.
            float expected = e[i] < 0 ? e[i] + kTwoPI : e[i];
            EXPECT_NEAR(angles[i], expected, 1e-4f) << i;
        }
    }
}

TEST(MathQuaternion, EulerAtThePoles)
{
    Vector3f angles;
    Matrix3x3f identity = Matrix3x3f::identity;
    EXPECT_TRUE(MatrixToEuler(identity, angles));
    EXPECT_EQ(angles, Vector3f::zero);

    struct Case
    {
        float xRadians;
        // Angles come back in the positive range, so -pi / 2 is expected as 3 pi / 2.
        float expectedX;
    } cases[] = {{-kPI / 2, kPI * 1.5f}, {kPI / 2, kPI / 2}};
    for (const Case& c : cases)
    {
        Quaternionf q = AxisAngleToQuaternion(Vector3f::xAxis, c.xRadians) * AxisAngleToQuaternion(Vector3f::zAxis, 0.4f);
        // False reports a pole, yet the angles are still written and usable. With x at pi / 2, a
        // turn of 0.4 about z equals one of -0.4 about y; with x at -pi / 2 it equals +0.4.
        // Setting z to 0 and putting that turn into y is therefore one valid answer among many.
        EXPECT_FALSE(QuaternionToEuler(q, angles));
        EXPECT_NEAR(angles.x, c.expectedX, 1e-6f);
        EXPECT_EQ(angles.z, 0.0f);
        // The whole turn about the shared axis moves into y, so the rotation is kept.
        ExpectSameRotation(QuaternionFromEuler(angles), q, 1e-3f);
    }
}

TEST(MathQuaternion, LookRotationMatchesReference)
{
    RandomValues random(13);
    for (int i = 0; i < 20; ++i)
    {
        Vector3f forward = Normalize(random.NextVector(-1, 1));
        Vector3f up(0, 1, 0);
        Quaternionf q;
        // The factor 3 shows that forward need not have unit length; GLM gets the unit vector.
        ASSERT_TRUE(LookRotationToQuaternion(forward * 3.0f, up, q));
        ExpectSameRotation(q, FromGlm(glm::quatLookAtLH(ToGlm(forward), ToGlm(up))), 1e-5f);
        ExpectNear(RotateVectorByQuat(q, Vector3f::zAxis), forward, 1e-5f);
        // Up only steers the roll. The turned y axis leans towards it but equals it only when
        // forward is horizontal.
        EXPECT_GT(Dot(RotateVectorByQuat(q, Vector3f::yAxis), up), 0.0f);
    }
}

TEST(MathQuaternion, DegenerateLookRotationFails)
{
    // Neither identity nor zero, so a failing call that wrote either of them would be noticed.
    Quaternionf untouched(0.1f, 0.2f, 0.3f, 0.4f);
    Quaternionf q = untouched;
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 1, 0), Vector3f(0, 1, 0), q));
    EXPECT_EQ(q, untouched);
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 0, 0), Vector3f(0, 1, 0), q));
    EXPECT_EQ(q, untouched);

    Matrix3x3f m;
    // Cleared before each call, so the identity found afterwards must come from the failing call.
    // The matrix form resets its output on failure, whereas the quaternion form above leaves it
    // alone.
    m.SetZero();
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 1e-6f, 0), Vector3f(0, 1, 0), m));
    ExpectBitwiseEqual(m, Matrix3x3f::identity);
    m.SetZero();
    // Here forward is long enough but parallel to up, which leaves no direction for the x axis.
    // The call before it fails because forward is too short.
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 2, 0), Vector3f(0, 1, 0), m));
    ExpectBitwiseEqual(m, Matrix3x3f::identity);
}

TEST(MathQuaternion, FromToRotationTurnsFromIntoTo)
{
    RandomValues random(14);
    struct Case
    {
        Vector3f from, to;
    };
    // Equal, opposite (twice, along different axes) and perpendicular pairs come before the random
    // ones.
    std::vector<Case> cases = {{{1, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, 0, -1}},
                               {{0, 1, 0}, {1, 0, 0}}};
    for (int i = 0; i < 20; ++i)
        cases.push_back({Normalize(random.NextVector(-1, 1)), Normalize(random.NextVector(-1, 1))});
    for (const Case& c : cases)
    {
        float rowMajor[9];
        FromToRotation(c.from, c.to, rowMajor);
        Matrix3x3f m;
        m.SetFromToRotation(c.from, c.to);
        // Both forms must agree exactly, with the array read row by row: row 1, column 2 is at
        // index 5.
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                EXPECT_EQ(m.Get(r, col), rowMajor[r * 3 + col]);
        ExpectNear(m.MultiplyVector3(c.from), c.to, 1e-5f);
        ExpectNear(m * Matrix3x3f(m).Transpose(), Matrix3x3f::identity, 1e-5f);
        // Near opposite vectors the turning axis is poorly determined, so GLM is consulted only up
        // to an angle of about 172 degrees.
        if (Dot(c.from, c.to) > -0.99f)
            ExpectNear(m.MultiplyVector3(c.from), FromGlm(glm::rotation(ToGlm(c.from), ToGlm(c.to)) * ToGlm(c.from)),
                       1e-5f);
    }

    float same[9];
    FromToRotation(Vector3f(0, 1, 0), Vector3f(0, 1, 0), same);
    // Indices 0, 4 and 8 are the diagonal, so equal vectors must give the exact identity.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(same[i], i % 4 == 0 ? 1.0f : 0.0f);

    // Opposite vectors: a half turn about an axis perpendicular to x, which leaves that axis in place.
    Matrix3x3f halfTurn;
    halfTurn.SetFromToRotation(Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
    EXPECT_NEAR(halfTurn.Get(0, 0), -1.0f, 1e-6f);
    float trace = halfTurn.Get(0, 0) + halfTurn.Get(1, 1) + halfTurn.Get(2, 2);
    EXPECT_NEAR(trace, -1.0f, 1e-6f); // 1 + 2 cos(pi)
}

TEST(MathQuaternion, SlerpMatchesReference)
{
    RandomValues random(15);
    for (int i = 0; i < 20; ++i)
    {
        Quaternionf a = random.NextRotation(), b = random.NextRotation();
        for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f})
        {
            glm::quat expected = glm::slerp(ToGlm(a), ToGlm(b), t);
            ExpectSameRotation(QuaternionSlerp(a, b, t), FromGlm(expected), 2e-5f);
        }
    }
    // Close rotations take the normalised linear path.
    Quaternionf a = AxisAngleToQuaternion(Vector3f::yAxis, 0.1f), b = AxisAngleToQuaternion(Vector3f::yAxis, 0.2f);
    ExpectSameRotation(QuaternionSlerp(a, b, 0.5f), AxisAngleToQuaternion(Vector3f::yAxis, 0.15f), 1e-5f);
}

TEST(MathQuaternion, SlerpBetweenAQuaternionAndItsNegationIsConstant)
{
    Quaternionf q = Normalize(Quaternionf(0.2f, -0.4f, 0.1f, 0.8f));
    // Both ends are the same rotation, so even a t of 1.7, beyond the end, must not move the
    // result. The components are compared without allowing for sign: at t = 1 the answer is still
    // q and not -q.
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f, 1.7f})
    {
        Quaternionf r = QuaternionSlerp(q, -q, t);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(r[i], q[i], 1e-6f);
    }
}

TEST(MathQuaternion, AngleBetweenRotations)
{
    Quaternionf a = AxisAngleToQuaternion(Vector3f::zAxis, 0.3f), b = AxisAngleToQuaternion(Vector3f::zAxis, 1.0f);
    EXPECT_NEAR(QuaternionAngle(a, b), 0.7f, 1e-5f);
    // Negating b does not change its rotation, so the angle must stay 0.7 and not become 2 pi -
    // 0.7.
    EXPECT_NEAR(QuaternionAngle(a, -b), 0.7f, 1e-5f);
    EXPECT_EQ(QuaternionAngle(a, a * 1.0000001f), 0.0f); // |dot| above 1 is clamped
    RandomValues random(16);
    for (int i = 0; i < 10; ++i)
    {
        Quaternionf p = random.NextRotation(), q = random.NextRotation();
        // GLM's angle can reach 2 pi, while the engine's is the shorter way round. An angle of 5
        // radians is thus folded to about 1.283.
        float expected = glm::angle(glm::conjugate(ToGlm(p)) * ToGlm(q));
        EXPECT_NEAR(QuaternionAngle(p, q), std::min(expected, 2 * kPI - expected), 1e-3f);
    }
}

// A unit quaternion comes back bit for bit (a loaded transform whose rotation changes is repaired),
// and every other one as its division by its length.
TEST(MathQuaternion, NormalizeSafeKeepsUnitRotationsExactly)
{
    // Compares bytes because -0.0f == 0.0f holds, which would hide a lost sign in the second entry
    // below.
    const auto sameBits = [](const Quaternionf& a, const Quaternionf& b)
    { return std::memcmp(&a, &b, sizeof a) == 0; };
    const Quaternionf unit[] = {Quaternionf::identity, {-0.0f, 0.0f, -0.0f, -1.0f}, {0, 1, 0, 0}, {0.6f, 0, 0, 0.8f}};
    for (const Quaternionf& q : unit)
    {
        ASSERT_EQ(SqrMagnitude(q), 1.0f) << "each of these has a length of exactly 1 in single precision";
        EXPECT_TRUE(sameBits(NormalizeSafe(q), q));
    }
    RandomValues random(5);
    for (int i = 0; i < 50; ++i)
    {
        // Even rounds are clearly too long. Odd rounds are unit only up to rounding, so their
        // squared length may miss 1 by a little and the division may still change bits.
        const Quaternionf q = random.NextRotation() * (i % 2 == 0 ? 3.0f : 1.0f);
        const float length = std::sqrt(Dot(q, q));
        // An exact match needs a true division by the length; multiplying by its reciprocal can
        // round differently. When the length is exactly 1 the division leaves q unchanged, so one
        // expectation covers both outcomes.
        EXPECT_TRUE(sameBits(NormalizeSafe(q), q / length));
    }
    // A quaternion too short to normalise becomes the identity.
    EXPECT_TRUE(sameBits(NormalizeSafe(Quaternionf(1e-6f, 0, 0, 0)), Quaternionf::identity));
}
