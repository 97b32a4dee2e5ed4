/*
 * Checks Matrix4x4f and Matrix3x3f against GLM, converting with ToGlm and FromGlm, and against
 * values worked out by hand. Inputs are mostly random matrices from fixed seeds, joined by chosen
 * edge cases such as singular matrices and zero pivots. Results that must match to the last bit
 * use ExpectBitwiseEqual, while those reached by different arithmetic get a tolerance. The general
 * inverse is also compared with a scalar elimination written out here, which fixes its rounding
 * and its handling of infinities and NaN. Several operations are repeated with the output over an
 * input, which must give the same result.
 */
#include "tests/ObjectModel/MathTestSupport.h"

#include <glm/gtc/matrix_transform.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <utility>

using namespace mathtest;

namespace
{
Matrix4x4f TRS(const Vector3f& t, const Quaternionf& r, const Vector3f& s)
{
    Matrix4x4f m;
    m.SetTRS(t, r, s);
    return m;
}

Matrix4x4f Uniform(float scale)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(scale, scale, scale));
    return m;
}
}

TEST(MathMatrix, StorageIsColumnMajorWithTranslationInColumnThree)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    // An element's index is row + 4 * column, so 12 to 14 are rows 0 to 2 of column 3, and Get(0,
    // 3) reads the same float as m[12].
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[13], 2.0f);
    EXPECT_EQ(m[14], 3.0f);
    EXPECT_EQ(m.Get(0, 3), 1.0f);
    EXPECT_EQ(m[15], 1.0f);
    ExpectNear(m.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(2, 3, 4), 0.0f);
    ExpectNear(m.MultiplyVector3(Vector3f(1, 1, 1)), Vector3f(1, 1, 1), 0.0f);
}

TEST(MathMatrix, ProductMatchesReferenceExactlyAndAllowsAliasing)
{
    RandomValues random(1);
    for (int i = 0; i < 50; ++i)
    {
        Matrix4x4f a = random.NextMatrix(-10, 10), b = random.NextMatrix(-10, 10);
        // Rounding depends on the order in which the four products of an element are added, so
        // matching bits also fix that order.
        Matrix4x4f expected = FromGlm(ToGlm(a) * ToGlm(b));
        Matrix4x4f out;
        MultiplyMatrices4x4(a, b, out);
        ExpectBitwiseEqual(out, expected);

        // The output may be the left operand, the right operand or the object itself. Each case
        // works on a fresh copy, since a and b are still needed for the next one.
        Matrix4x4f intoA = a;
        MultiplyMatrices4x4(intoA, b, intoA);
        ExpectBitwiseEqual(intoA, expected);
        Matrix4x4f intoB = b;
        MultiplyMatrices4x4(a, intoB, intoB);
        ExpectBitwiseEqual(intoB, expected);
        Matrix4x4f inPlace = a;
        inPlace.MultiplyInPlace(b);
        ExpectBitwiseEqual(inPlace, expected);
    }
}

TEST(MathMatrix, AffineProductUsesTheTopThreeRows)
{
    RandomValues random(2);
    for (int i = 0; i < 20; ++i)
    {
        Matrix4x4f a = TRS(random.NextVector(-5, 5), random.NextRotation(), random.NextVector(0.5f, 2));
        Matrix4x4f b = TRS(random.NextVector(-5, 5), random.NextRotation(), random.NextVector(0.5f, 2));
        Matrix4x4f out;
        Matrix4x4f::MultiplyAffine(a, b, out);
        ExpectNear(out, FromGlm(ToGlm(a) * ToGlm(b)), 1e-5f);
        // Elements 3 and 15 belong to the bottom row, which must be exactly 0 and 1 here rather
        // than merely close.
        EXPECT_EQ(out[3], 0.0f);
        EXPECT_EQ(out[15], 1.0f);
    }
}

TEST(MathMatrix, TransposeMatchesReferenceInPlaceAndCopied)
{
    RandomValues random(3);
    Matrix4x4f m = random.NextMatrix(-1, 1);
    Matrix4x4f expected = FromGlm(glm::transpose(ToGlm(m)));
    Matrix4x4f copy;
    Matrix4x4Transpose(m, copy);
    ExpectBitwiseEqual(copy, expected);
    // In place, each mirrored pair has to be exchanged; storing one element before reading its
    // partner would lose a value.
    Matrix4x4Transpose(m, m);
    ExpectBitwiseEqual(m, expected);
    // m already holds the transpose, so this turns it back, and it must agree with transposing
    // expected into a separate matrix.
    m.Transpose();
    Matrix4x4f back;
    Matrix4x4Transpose(expected, back);
    ExpectBitwiseEqual(m, back);
}

TEST(MathMatrix, TRSMatchesComposedReference)
{
    RandomValues random(4);
    for (int i = 0; i < 20; ++i)
    {
        // The scale range includes negative values, so mirrored axes are covered too.
        Vector3f t = random.NextVector(-10, 10), s = random.NextVector(-3, 3);
        Quaternionf r = random.NextRotation();
        // Vectors are columns, so the rightmost factor acts first: scale, then rotation, then
        // translation.
        glm::mat4 expected =
            glm::translate(glm::mat4(1.0f), ToGlm(t)) * glm::mat4_cast(ToGlm(r)) * glm::scale(glm::mat4(1.0f), ToGlm(s));
        ExpectNear(TRS(t, r, s), FromGlm(expected), 1e-5f);

        Matrix4x4f tr, inverse;
        tr.SetTR(t, r);
        inverse.SetTRInverse(t, r);
        ExpectNear(inverse * tr, Matrix4x4f::identity, 1e-5f);

        Matrix4x4f scaled = tr;
        // Scale must act as a factor on the right of tr. On the left it would stretch the
        // translation as well and no longer match TRS.
        scaled.Scale(s);
        ExpectNear(scaled, TRS(t, r, s), 1e-6f);
        Matrix4x4f translated = Matrix4x4f::identity;
        translated.Translate(t);
        ExpectNear(translated * tr, FromGlm(glm::translate(glm::mat4(1.0f), ToGlm(t)) * ToGlm(tr)), 1e-5f);
    }
}

TEST(MathMatrix, ConstructionFromRowsAxesAnd3x3)
{
    Vector3f a(1, 2, 3), b(4, 5, 6), c(7, 8, 9), p(10, 11, 12);
    Matrix4x4f rows;
    rows.SetRows3(a, b, c);
    // Get takes row, then column: Get(0, 1) is a.y = 2 and Get(2, 0) is c.x = 7.
    EXPECT_EQ(rows.Get(0, 1), 2.0f);
    EXPECT_EQ(rows.Get(2, 0), 7.0f);
    EXPECT_EQ(rows.GetPosition(), Vector3f::zero);
    EXPECT_EQ(rows.GetRow(3), Vector4f(0, 0, 0, 1));

    Matrix4x4f axes;
    // The same three vectors become columns here, where SetRows3 made them rows.
    axes.SetAxesAndPosition(p, a, b, c);
    EXPECT_EQ(axes.GetAxisX(), a);
    EXPECT_EQ(axes.GetAxisZ(), c);
    EXPECT_EQ(axes.GetPosition(), p);
    EXPECT_EQ(axes.GetRow(3), Vector4f(0, 0, 0, 1));

    // The 3x3 matrix keeps only the upper-left block. The position is dropped, and widening again
    // fills column 3 with 0, 0, 0, 1.
    Matrix3x3f block(axes);
    EXPECT_EQ(block.GetColumn(1), b);
    Matrix4x4f widened(block);
    EXPECT_EQ(widened.GetAxisY(), b);
    EXPECT_EQ(widened.GetColumn(3), Vector4f(0, 0, 0, 1));

    Matrix3x3f fromAxes;
    // Here the vectors land as rows: Get(1, 0) is b.x = 4 and Get(0, 2) is a.z = 3. That differs
    // from SetAxesAndPosition, so the two are not interchangeable.
    fromAxes.SetFromAxes(a, b, c);
    EXPECT_EQ(fromAxes.Get(1, 0), 4.0f);
    EXPECT_EQ(fromAxes.Get(0, 2), 3.0f);
}

TEST(MathMatrix, GeneralInverseMatchesReference)
{
    RandomValues random(5);
    std::vector<Matrix4x4f> cases;
    for (int i = 0; i < 30; ++i)
        cases.push_back(random.NextMatrix(-4, 4));
    cases.push_back(TRS(Vector3f(1, 2, 3), random.NextRotation(), Vector3f(2, 0.5f, -1)));
    Matrix4x4f perspective;
    // A perspective matrix has a bottom row other than 0, 0, 0, 1, so only the general inverse
    // applies to it.
    cases.push_back(perspective.SetPerspective(60, 1.5f, 0.3f, 1000));
    // A zero leading pivot forces row exchanges.
    float permuted[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0};
    // This matrix exchanges axes 0 and 1, and axes 2 and 3, which makes it its own inverse.
    cases.push_back(Matrix4x4f(permuted));

    for (const Matrix4x4f& m : cases)
    {
        Matrix4x4f inverse;
        ASSERT_TRUE(m.InvertGeneral(inverse));
        // Inverting in double keeps the reference's own rounding error far below the tolerance.
        glm::dmat4 reference = glm::inverse(glm::dmat4(ToGlm(m)));
        double largest = 0;
        for (int i = 0; i < 16; ++i)
            largest = std::max(largest, std::fabs(glm::value_ptr(reference)[i]));
        // The tolerance grows with the largest element of the inverse: a largest element of 50
        // allows 0.005, and anything up to 1 allows 0.0001.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(inverse[i], glm::value_ptr(reference)[i], 1e-4 * std::max(1.0, largest)) << i;

        Matrix4x4f self = m;
        ASSERT_TRUE(self.InvertGeneral(self));
        ExpectBitwiseEqual(self, inverse);
    }
}

// The general inverse one float at a time, as its steps are written: the pivot search by pairwise
// swaps from the bottom, the identity half's columns skipped where the pivot row holds 0, and back
// substitution. The engine's form works on whole rows and must give the same bits.
bool InvertOneFloatAtATime(const Matrix4x4f& m, Matrix4x4f& out)
{
    // Each row holds m on the left and the identity on the right. The steps that reduce the left
    // half turn the right half into the inverse.
    float work[4][8];
    // Row exchanges swap these pointers, not the floats in work.
    float* rows[4];
    for (int row = 0; row < 4; ++row)
    {
        rows[row] = work[row];
        for (int column = 0; column < 4; ++column)
        {
            work[row][column] = m.Get(row, column);
            work[row][column + 4] = row == column ? 1.0f : 0.0f;
        }
    }
    for (int k = 0; k < 3; ++k)
    {
        // Comparing neighbours from the bottom carries the largest magnitude up to row k. Column
        // values 1, 3, 2, 3 become 3, 1, 3, 2, led by the lower 3. The comparison is strict, so
        // equal neighbours stay put and a NaN never causes a swap. The order left among the other
        // rows affects later rounding, so it counts too.
        for (int lower = 3; lower > k; --lower)
            if (std::fabs(rows[lower][k]) > std::fabs(rows[lower - 1][k]))
                std::swap(rows[lower], rows[lower - 1]);
        const float* pivot = rows[k];
        // A zero pivot of either sign means failure, with out cleared. A NaN pivot is not equal to
        // zero and goes on through the elimination.
        if (pivot[k] == 0.0f)
            return out.SetZero(), false;
        for (int row = k + 1; row < 4; ++row)
        {
            const float factor = rows[row][k] / pivot[k];
            // Column k itself is not updated, because no later step reads an entry below the
            // diagonal.
            for (int column = k + 1; column < 4; ++column)
                rows[row][column] -= factor * pivot[column];
            // Only the identity half skips zeros. The left half above subtracts even a zero
            // product, so an infinite factor there does give NaN, and the engine has to reproduce
            // both behaviours.
            for (int column = 4; column < 8; ++column)
                if (pivot[column] != 0.0f)
                    rows[row][column] -= factor * pivot[column];
        }
    }
    // The loop above stops at k = 2, so the last pivot needs its own check before it is divided
    // by.
    if (rows[3][3] == 0.0f)
        return out.SetZero(), false;
    // Working upwards, the rows below already hold finished rows of the inverse, so subtracting
    // their multiples clears this row's entries right of the diagonal.
    for (int row = 3; row >= 0; --row)
    {
        for (int below = 3; below > row; --below)
            for (int column = 4; column < 8; ++column)
                rows[row][column] -= rows[below][column] * rows[row][below];
        // Multiplying by a rounded reciprocal can differ in the last bit from dividing each
        // element, so this form is part of the expected result.
        const float reciprocal = 1.0f / rows[row][row];
        for (int column = 4; column < 8; ++column)
            rows[row][column] *= reciprocal;
    }
    // Reading through rows applies the exchanges. On success out is first written here, after m
    // has been fully read.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out.Get(row, column) = rows[row][column + 4];
    return true;
}

TEST(MathMatrix, GeneralInverseGivesTheBitsOfItsScalarSteps)
{
    // Ties in the pivot search, zeros of both signs, infinities (a factor of infinity times a
    // skipped 0 would be NaN), NaN, tiny and huge values, small integers (exact cancellations).
    const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, 0.5f, INFINITY, -INFINITY, NAN, 1e-38f, 3e38f, 1e-45f};
    RandomValues random(11);
    std::mt19937 pick(11);
    for (int i = 0; i < 20000; ++i)
    {
        Matrix4x4f m = random.NextMatrix(-10, 10);
        for (int e = 0; e < 16; ++e)
        {
            // A third of the matrices stay plain random, a third get special values in about one
            // entry in three, and the rest become integers from -2 to 2. The cast to int comes
            // before the subtraction because the generator's result is unsigned and 0 - 2 would
            // wrap.
            if (i % 3 == 1 && pick() % 3 == 0)
                m[e] = specials[pick() % std::size(specials)];
            else if (i % 3 == 2)
                m[e] = float(int(pick() % 5) - 2);
        }
        Matrix4x4f expected, actual;
        const bool expectedResult = InvertOneFloatAtATime(m, expected);
        ASSERT_EQ(m.InvertGeneral(actual), expectedResult) << i;
        // The elements are compared even when both calls return false, so the cleared output is
        // checked as well.
        for (int e = 0; e < 16; ++e)
        {
            // NaN never equals itself and needs a separate test. Comparing bits for the rest tells
            // 0 from -0, which float equality would not.
            if (std::isnan(expected[e]))
                EXPECT_TRUE(std::isnan(actual[e])) << i << " " << e; // a NaN's sign is not kept
            else
                EXPECT_EQ(std::bit_cast<uint32_t>(actual[e]), std::bit_cast<uint32_t>(expected[e])) << i << " " << e;
        }
        // EXPECT checks do not end the test, so this stops after the first matrix that differs
        // instead of reporting thousands.
        if (HasFailure())
            return;
    }
}

TEST(MathMatrix, AffineInverseMatchesReference)
{
    RandomValues random(6);
    for (int i = 0; i < 20; ++i)
    {
        Matrix4x4f m = TRS(random.NextVector(-10, 10), random.NextRotation(), random.NextVector(0.2f, 4));
        Matrix4x4f inverse;
        ASSERT_TRUE(m.InvertAffine(inverse));
        ExpectNear(inverse, FromGlm(glm::inverse(ToGlm(m))), 1e-4f);
        // The output is the input here, so everything needed from m must be read before it is
        // overwritten.
        ASSERT_TRUE(m.InvertAffine(m));
        ExpectBitwiseEqual(m, inverse);
    }
}

TEST(MathMatrix, SingularMatricesGiveFalseAndZero)
{
    Matrix4x4f zeroColumn = TRS(Vector3f(1, 2, 3), Quaternionf::identity, Vector3f(1, 1, 1));
    // Elements 4 to 7 are the whole of column 1.
    zeroColumn[4] = zeroColumn[5] = zeroColumn[6] = zeroColumn[7] = 0;
    Matrix4x4f zero;
    zero.SetZero();
    Matrix4x4f flat = Matrix4x4f::identity;
    flat[15] = 0; // the last pivot is zero

    // The two inverses fail on different grounds. The general one rejects only a zero pivot. The
    // affine one accepts flat, whose only change is in the bottom row, but rejects very small
    // scales: 1e-4 (determinant 1e-12) passes and 5e-5 (determinant 1.25e-13) does not.
    struct Case
    {
        const char* name;
        Matrix4x4f m;
        bool general;
        bool affine;
    } cases[] = {
        {"zero column", zeroColumn, false, false},
        {"zero bottom-right", flat, false, true},
        {"uniform scale 1e-4", Uniform(1e-4f), true, true},
        {"uniform scale 5e-5", Uniform(5e-5f), true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both outputs start as identity, so a zero matrix afterwards proves that the failing call
        // wrote it.
        Matrix4x4f general = Matrix4x4f::identity, affine = Matrix4x4f::identity;
        EXPECT_EQ(c.m.InvertGeneral(general), c.general);
        EXPECT_EQ(c.m.InvertAffine(affine), c.affine);
        if (!c.general)
            ExpectBitwiseEqual(general, zero);
        if (!c.affine)
            ExpectBitwiseEqual(affine, zero);
    }
}

TEST(MathMatrix, DeterminantIsComputedInDouble)
{
    RandomValues random(7);
    for (int i = 0; i < 20; ++i)
    {
        Matrix4x4f m = random.NextMatrix(-3, 3);
        double expected = glm::determinant(glm::dmat4(ToGlm(m)));
        EXPECT_NEAR(m.GetDeterminant(), expected, 1e-9 * std::max(1.0, std::fabs(expected)));
    }
    // 1e-12 is below single precision's useful range for a sum of products; double keeps it exact.
    double scale = 1e-4f;
    // scale is the float 1e-4f widened to double, the value the matrix stores. The double literal
    // 1e-4 differs by a few parts in 10^8, too much for this comparison.
    EXPECT_DOUBLE_EQ(Uniform(1e-4f).GetDeterminant(), scale * scale * scale);
}

TEST(MathMatrix, ScaleKind)
{
    // The turn moves the scale off the diagonal, so it has to be found from the lengths of the
    // axes. Lengths carry no sign, which is why -2, 2, 2 counts as uniform 2.
    Quaternionf turn = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7f);
    struct Case
    {
        Vector3f scale;
        float tolerance;
        MatrixScaleKind kind;
        float uniformScale;
    } cases[] = {
        {{1, 1, 1}, 1e-5f, kNoScaleKind, 1},
        {{2, 2, 2}, 1e-5f, kUniformScaleKind, 2},
        {{1, 1, 1.000001f}, 1e-5f, kNoScaleKind, 1},
        {{1, 2, 3}, 1e-5f, kNonUniformScaleKind, 1},
        {{-2, 2, 2}, 1e-5f, kUniformScaleKind, 2},
        {{0, 0, 0}, 1e-5f, kNonUniformScaleKind, 1},
    };
    for (const Case& c : cases)
    {
        // Starting from -7 shows that the scale is written for every kind: 1 for no scale and for
        // non-uniform scale, including the all-zero case.
        float uniform = -7;
        EXPECT_EQ(TRS(Vector3f(5, 6, 7), turn, c.scale).GetScaleKind(uniform, c.tolerance), c.kind)
            << c.scale.x << " " << c.scale.y << " " << c.scale.z;
        EXPECT_NEAR(uniform, c.uniformScale, 1e-5f);
    }
}

TEST(MathMatrix, IdentityAndApproximateEqualityAreStrict)
{
    Matrix4x4f m = Matrix4x4f::identity;
    EXPECT_TRUE(m.IsIdentity());
    m[13] = 0.5e-5f;
    EXPECT_TRUE(m.IsIdentity(1e-5f));
    // A difference equal to the tolerance already fails: 0.5e-5 passes against 1e-5, while 1e-5
    // needs a tolerance such as 2e-5.
    m[13] = 1e-5f;
    EXPECT_FALSE(m.IsIdentity(1e-5f));
    EXPECT_FALSE(m.ApproximatelyEqual(Matrix4x4f::identity, 1e-5f));
    EXPECT_TRUE(m.ApproximatelyEqual(Matrix4x4f::identity, 2e-5f));
}

TEST(MathMatrix, ProjectionsMatchReference)
{
    Matrix4x4f m;
    ExpectNear(m.SetPerspective(60, 16.0f / 9.0f, 0.3f, 1000),
               FromGlm(glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 1000.0f)), 1e-5f);
    // With these two elements the resulting w is -z, so points in front of the camera have
    // negative z.
    EXPECT_EQ(m[15], 0.0f);
    EXPECT_EQ(m[11], -1.0f);
    // The first argument is the cotangent of half the view angle: 2 means a half angle of
    // atan(0.5), which is doubled for GLM.
    ExpectNear(m.SetPerspectiveCotan(2, 1, 100), FromGlm(glm::perspective(2 * std::atan(0.5f), 1.0f, 1.0f, 100.0f)),
               1e-5f);
    // The vertical bounds come upper first, then lower.
    ExpectNear(m.SetFrustum(-1, 2, 3, -0.5f, 0.5f, 50), FromGlm(glm::frustum(-1.0f, 2.0f, -0.5f, 3.0f, 0.5f, 50.0f)),
               1e-5f);
    // Unlike SetFrustum, this takes the lower vertical bound before the upper one.
    ExpectNear(m.SetOrtho(-4, 4, -3, 3, 0.1f, 20), FromGlm(glm::ortho(-4.0f, 4.0f, -3.0f, 3.0f, 0.1f, 20.0f)), 1e-6f);
}

TEST(MathMatrix, Matrix3x3InverseAndNormalMatrix)
{
    RandomValues random(8);
    for (int i = 0; i < 10; ++i)
    {
        Matrix3x3f m(TRS(Vector3f::zero, random.NextRotation(), random.NextVector(0.5f, 3)));
        Matrix3x3f inverse = m;
        ASSERT_TRUE(inverse.Invert());
        ExpectNear(inverse, FromGlm(glm::inverse(ToGlm(m))), 1e-4f);
        // The inverse transpose keeps normals perpendicular to a surface under unequal scale; a
        // plain scale of 2 along x becomes 0.5.
        Matrix3x3f normal = m;
        ASSERT_TRUE(normal.InvertTranspose());
        ExpectNear(normal, FromGlm(glm::transpose(glm::inverse(ToGlm(m)))), 1e-4f);
        ExpectNear(m * inverse, Matrix3x3f::identity, 1e-5f);
        Matrix3x3f assigned = m;
        ExpectNear(assigned.MultiplyAssign(inverse), Matrix3x3f::identity, 1e-5f);
    }
    Matrix3x3f singular;
    // The zero scale on y makes the matrix singular. Invert works in place, so on failure it must
    // replace the matrix with zeros rather than leave it as it was.
    singular.SetScale(Vector3f(1, 0, 1));
    EXPECT_FALSE(singular.Invert());
    Matrix3x3f zero;
    ExpectBitwiseEqual(singular, zero.SetZero());
}
