/*
 * Checks the vector helpers, the memory layout of the math records and the intersection of
 * rectangles. Products are compared with GLM, while normalising and intersecting use tables of
 * inputs with results worked out by hand, including short, parallel and disjoint ones.
 */
#include "tests/ObjectModel/MathTestSupport.h"

#include "Runtime/ObjectModel/Math/Rect.h"

using namespace mathtest;

TEST(MathVector, CrossAndDotMatchReference)
{
    RandomValues random(21);
    for (int i = 0; i < 20; ++i)
    {
        Vector3f a = random.NextVector(-10, 10), b = random.NextVector(-10, 10);
        // Must match exactly, as each component is one difference of two products. The dot product
        // below sums three products, whose rounding may depend on their order, so it gets a small
        // tolerance.
        EXPECT_EQ(Cross(a, b), FromGlm(glm::cross(ToGlm(a), ToGlm(b))));
        EXPECT_FLOAT_EQ(Dot(a, b), glm::dot(ToGlm(a), ToGlm(b)));
    }
    EXPECT_EQ(Cross(Vector3f::xAxis, Vector3f::yAxis), Vector3f::zAxis);
}

TEST(MathVector, NormalizeRobust)
{
    // The divisor is the largest component by size, and invScale is the inverse length after
    // dividing by it. For (0, -3, 4) the divisor is 4, the scaled vector (0, -0.75, 1) has length
    // 1.25, and invScale is 0.8. Scaling first is what lets 1e30 work, since its square overflows
    // a float. Inputs that are too short give the y axis with 0 and 1.
    struct Case
    {
        Vector3f input;
        Vector3f expected;
        float invScale;
        float divisor;
    } cases[] = {
        {{1e-6f, 0, 0}, {0, 1, 0}, 0, 1},
        {{0, 0, 0}, {0, 1, 0}, 0, 1},
        {{0, -3, 4}, {0, -0.6f, 0.8f}, 0.8f, 4},
        {{-2, 0, 0}, {-1, 0, 0}, 1, 2},
        {{3, -3, 0}, {0.70710677f, -0.70710677f, 0}, 0.70710677f, 3}, // a tie keeps x
        {{1e30f, 1e30f, 0}, {0.70710677f, 0.70710677f, 0}, 0.70710677f, 1e30f},
        {{5, 1e-6f, -1e-6f}, {1, 0, 0}, 1, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.input.x << " " << c.input.y << " " << c.input.z);
        float invScale = -1, divisor = -1, invLength = -1;
        ExpectNear(NormalizeRobust(c.input, invScale, divisor), c.expected, 1e-6f);
        EXPECT_FLOAT_EQ(invScale, c.invScale);
        EXPECT_FLOAT_EQ(divisor, c.divisor);
        NormalizeRobustWithInverseLength(c.input, invLength);
        // For (0, -3, 4) this is 0.8 / 4 = 0.2, one over the length 5. For inputs that are too
        // short it is 0.
        EXPECT_FLOAT_EQ(invLength, c.invScale / c.divisor);
    }
}

TEST(MathVector, OrthoNormalizeAxes)
{
    RandomValues random(22);
    for (int i = 0; i < 20; ++i)
    {
        Vector3f a = random.NextVector(-3, 3), b = random.NextVector(-3, 3);
        // Both arguments are changed in place, so the input is saved to check that a keeps its
        // direction; only b is bent to fit.
        Vector3f originalA = a;
        OrthoNormalizeAxes(a, b);
        EXPECT_NEAR(Magnitude(a), 1.0f, 1e-6f);
        EXPECT_NEAR(Magnitude(b), 1.0f, 1e-6f);
        EXPECT_NEAR(Dot(a, b), 0.0f, 1e-6f);
        ExpectNear(a, FromGlm(glm::normalize(ToGlm(originalA))), 1e-6f);
    }
    struct Case
    {
        Vector3f a, b;
        Vector3f expectedA;
    } degenerate[] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, // too short: a becomes x
        {{0, 2, 0}, {0, -5, 0}, {0, 1, 0}}, // parallel: b becomes a perpendicular
    };
    for (Case c : degenerate)
    {
        OrthoNormalizeAxes(c.a, c.b);
        ExpectNear(c.a, c.expectedA, 0.0f);
        EXPECT_NEAR(Magnitude(c.b), 1.0f, 1e-6f);
        EXPECT_NEAR(Dot(c.a, c.b), 0.0f, 1e-6f);
    }
}

TEST(MathVector, OrthoNormalVectorIsPerpendicular)
{
    // The last two vectors are not of unit length (about 0.97 and 0.79), and the result must still
    // be.
    for (Vector3f n : {Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0.3f, -0.2f, 0.9f),
                       Vector3f(-0.6f, 0.5f, 0.1f)})
    {
        Vector3f p = OrthoNormalVector(n);
        EXPECT_NEAR(Magnitude(p), 1.0f, 1e-6f);
        EXPECT_NEAR(Dot(p, n), 0.0f, 1e-6f);
    }
    // Fixes which of the many perpendiculars is chosen for the z axis.
    ExpectNear(OrthoNormalVector(Vector3f(0, 0, 1)), Vector3f(0, -1, 0), 0.0f);
}

TEST(MathVector, RecordsKeepTheirFieldOrder)
{
    // Code that reads the records through a float pointer relies on this layout; a change stops
    // the build.
    static_assert(sizeof(Vector3f) == 3 * sizeof(float));
    static_assert(offsetof(Quaternionf, w) == 3 * sizeof(float));
    static_assert(offsetof(Rectf, height) == 3 * sizeof(float));
    static_assert(sizeof(Matrix4x4f) == 16 * sizeof(float));
    static_assert(sizeof(Matrix3x3f) == 9 * sizeof(float));
    Quaternionf q(1, 2, 3, 4);
    EXPECT_EQ(q.GetPtr()[3], 4.0f);
}

TEST(MathVector, RectIntersect)
{
    struct Case
    {
        // Given as x, y, width, height. In the first case the right edge is min(10, 15) = 10, so
        // the width is 10 - 5 = 5. In the fourth the right edge is 1 but x is 5, and the width
        // becomes 0 instead of -4.
        Rectf a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        {{2, 3, 4, 5}, {0, 0, 10, 10}, {2, 3, 4, 5}},
        {{0, 0, 1, 1}, {5, 0, 1, 1}, {5, 0, 0, 1}},
        {{0, 0, 1, 1}, {0, 5, 1, 1}, {0, 5, 1, 0}},
    };
    // Copied because Intersect overwrites its left operand.
    for (Case c : cases)
    {
        c.a.Intersect(c.b);
        EXPECT_EQ(c.a, c.expected) << c.a.x << " " << c.a.y << " " << c.a.width << " " << c.a.height;
    }
}
