// The light and shadow volume geometry: clip-cube corners and slices, the circumsphere against an
// Eigen solve of its linear system (and the box sphere for four points in one plane), the slice's
// bounding sphere, the focused caster hull and the clamped projected bounds.

#include "Runtime/Rendering/ShadowVolumeGeometry.h"

#include <Eigen/Dense>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
Matrix4x4f FromGlm(const glm::mat4& m)
{
    Matrix4x4f out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[c * 4 + r] = m[c][r];
    return out;
}

void CameraSlice(Vector3f corners[8])
{
    const glm::mat4 clip = glm::perspective(glm::radians(50.0f), 1.3f, 0.5f, 40.0f) *
                           glm::lookAt(glm::vec3(1, 2, -3), glm::vec3(0, 0, 10), glm::vec3(0, 1, 0));
    FrustumCornersFromMatrix(FromGlm(glm::inverse(clip)), corners);
}

TEST(ShadowVolumeGeometry, CornersComeFromTheClipCubeAndSlicesOfZeroToOneGiveThemBack)
{
    Vector3f corners[8];
    CameraSlice(corners);
    const glm::mat4 clip = glm::perspective(glm::radians(50.0f), 1.3f, 0.5f, 40.0f) *
                           glm::lookAt(glm::vec3(1, 2, -3), glm::vec3(0, 0, 10), glm::vec3(0, 1, 0));
    const int signs[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                             {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (int i = 0; i < 8; ++i)
    {
        const glm::vec4 back = clip * glm::vec4(corners[i].x, corners[i].y, corners[i].z, 1.0f);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(back[axis] / back.w, float(signs[i][axis]), 1e-3f) << i;
    }
    Vector3f same[8];
    FrustumSliceCorners(corners, 0.0f, 1.0f, same);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(SqrMagnitude(same[i] - corners[i]), 0.0f) << i;

    // A matrix that gives w = 0 puts every corner at the origin.
    Matrix4x4f flat = Matrix4x4f::identity;
    flat[15] = 0.0f;
    flat[11] = 0.0f;
    Vector3f origin[8];
    FrustumCornersFromMatrix(flat, origin);
    EXPECT_EQ(SqrMagnitude(origin[0]), 0.0f);
}

TEST(ShadowVolumeGeometry, TheCircumsphereSolvesItsLinearSystemAndFlatPointsGetTheirBoxSphere)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> spread(-20.0f, 20.0f);
    for (int round = 0; round < 50; ++round)
    {
        Vector3f points[4];
        Eigen::Matrix4d system;
        Eigen::Vector4d squares;
        for (int i = 0; i < 4; ++i)
        {
            points[i] = Vector3f(spread(random), spread(random), spread(random));
            system.row(i) << 2.0 * points[i].x, 2.0 * points[i].y, 2.0 * points[i].z, 1.0;
            squares(i) = double(SqrMagnitude(points[i]));
        }
        if (std::fabs(system.determinant()) < 1.0)
            continue;
        const Eigen::Vector4d solved = system.fullPivLu().solve(squares);
        const Eigen::Vector3d centre = solved.head<3>();
        const double radius = std::sqrt(centre.squaredNorm() + solved(3));
        Vector3f ours;
        float ourRadius = 0.0f;
        CircumsphereOfFourPoints(points, ours, ourRadius);
        const double scale = std::max(1.0, radius);
        EXPECT_NEAR(ours.x, centre.x(), 1e-3 * scale);
        EXPECT_NEAR(ours.y, centre.y(), 1e-3 * scale);
        EXPECT_NEAR(ours.z, centre.z(), 1e-3 * scale);
        EXPECT_NEAR(ourRadius, radius, 1e-3 * scale);
    }
    // A slice of zero depth: four corners in one plane have no circumsphere; the box's stands in.
    const Vector3f flat[4] = {{0, 0, 5}, {2, 0, 5}, {2, 1, 5}, {0, 1, 5}};
    Vector3f centre;
    float radius = 0.0f;
    CircumsphereOfFourPoints(flat, centre, radius);
    EXPECT_TRUE(std::isfinite(radius));
    EXPECT_EQ(centre, Vector3f(1.0f, 0.5f, 5.0f));
    EXPECT_NEAR(radius, std::sqrt(5.0f) / 2.0f, 1e-6f);
}

TEST(ShadowVolumeGeometry, TheSliceSphereHoldsEveryCornerItIsBuiltFrom)
{
    Vector3f corners[8], slice[8];
    CameraSlice(corners);
    for (float far : {0.05f, 0.3f, 1.0f})
    {
        FrustumSliceCorners(corners, 0.0f, far, slice);
        Vector3f centre;
        float radius = 0.0f;
        FrustumSliceBoundingSphere(slice, centre, radius);
        for (int i : {0, 3, 5, 7})
            EXPECT_LE(Magnitude(slice[i] - centre), radius * 1.0001f + 1e-4f) << far << " " << i;
    }
}

TEST(ShadowVolumeGeometry, TheFocusedHullKeepsTheSliceInTheBoxAndReachesTowardTheLight)
{
    // A unit cube slice in the middle of a box, the light coming down -y.
    Vector3f cube[8];
    const int signs[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                             {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (int i = 0; i < 8; ++i)
        cube[i] = Vector3f(float(signs[i][0]), float(signs[i][1]), float(signs[i][2]));
    const Vector3f boxMin(-5, -5, -5), boxMax(5, 5, 5);
    std::vector<Vector3f> hull;
    ComputeFocusedShadowHull(cube, Vector3f(0, -1, 0), boxMin, boxMax, hull);
    ASSERT_FALSE(hull.empty());
    float highest = -1e9f;
    for (const Vector3f& p : hull)
    {
        EXPECT_GE(p.x, -5.0001f);
        EXPECT_LE(p.x, 5.0001f);
        EXPECT_GE(p.y, -5.0001f);
        EXPECT_LE(p.y, 5.0001f);
        highest = std::max(highest, p.y);
    }
    EXPECT_NEAR(highest, 5.0f, 1e-4f) << "points move toward the light to the box's top";

    // A slice wholly outside the box: no hull.
    for (Vector3f& corner : cube)
        corner += Vector3f(20, 0, 0);
    hull.clear();
    ComputeFocusedShadowHull(cube, Vector3f(0, -1, 0), boxMin, boxMax, hull);
    EXPECT_TRUE(hull.empty());
}

TEST(ShadowVolumeGeometry, ProjectedBoundsNeverLeaveMinusOneToOneInXAndY)
{
    const glm::mat4 clip = glm::perspective(glm::radians(60.0f), 1.0f, 0.3f, 100.0f);
    const Vector3f quad[4] = {{-50, -50, -5}, {50, -50, -5}, {50, 50, -5}, {-50, 50, -5}};
    const uint8_t counts[1] = {4};
    Vector3f low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
    ProjectedBoundsOfClippedPolygons(quad, counts, 1, Plane(Vector3f(0, 0, -1), -0.3f), FromGlm(clip), low,
                                     high);
    EXPECT_EQ(low.x, -1.0f);
    EXPECT_EQ(low.y, -1.0f);
    EXPECT_EQ(high.x, 1.0f);
    EXPECT_EQ(high.y, 1.0f);
    EXPECT_GT(low.z, -1.0f);
}

// The projector stands in for the clipping only where nothing is clipped: there its bounds are the
// clipping's, to the bit, for rotated cameras, cubes and five-point pyramids alike; a volume that
// reaches behind the plane is left to the clipping.
TEST(ShadowVolumeGeometry, TheInFrontProjectorGivesTheClippingsBoundsBitForBit)
{
    const glm::mat4 clip = glm::perspective(glm::radians(55.0f), 1.4f, 0.3f, 200.0f) *
                           glm::lookAt(glm::vec3(3, 2, 9), glm::vec3(-4, 1, -20), glm::vec3(0.1f, 1, 0));
    const Matrix4x4f matrix = FromGlm(clip);
    const glm::vec3 eye(3, 2, 9), forward = glm::normalize(glm::vec3(-4, 1, -20) - eye);
    const Vector3f n(forward.x, forward.y, forward.z);
    const Plane plane(n, -(n.x * eye.x + n.y * eye.y + n.z * eye.z) - 0.3f);
    const InFrontProjector projector(plane, matrix);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> spread(-40.0f, 40.0f), size(0.1f, 6.0f);
    int inFront = 0, behind = 0;
    // The four-cube query takes each box in the lane i % 4, beside the three boxes before it.
    InFrontProjector::Cubes cubes{};
    for (int i = 0; i < 400; ++i)
    {
        const Vector3f centre(spread(random), spread(random), spread(random) - 20.0f);
        const float extent = size(random);
        const int lane = i % 4;
        cubes.x[lane] = centre.x;
        cubes.y[lane] = centre.y;
        cubes.z[lane] = centre.z;
        cubes.extent[lane] = extent;
        // The cube's corners and the same cube as the six faces the clipping takes.
        Vector3f corners[8];
        for (int c = 0; c < 8; ++c)
            corners[c] = centre + Vector3f(c & 1 ? extent : -extent, c & 2 ? extent : -extent,
                                           c & 4 ? extent : -extent);
        const uint8_t faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
        Vector3f faceVertices[24];
        const uint8_t counts[6] = {4, 4, 4, 4, 4, 4};
        for (int f = 0; f < 6; ++f)
            for (int k = 0; k < 4; ++k)
                faceVertices[f * 4 + k] = corners[faces[f][k]];
        const float inf = std::numeric_limits<float>::infinity();
        Vector3f clippedLow(inf, inf, inf), clippedHigh(-inf, -inf, -inf);
        ProjectedBoundsOfClippedPolygons(faceVertices, counts, 6, plane, matrix, clippedLow, clippedHigh);
        bool allInFront = true;
        for (const Vector3f& corner : corners)
            allInFront = allInFront && plane.GetDistanceToPoint(corner) >= 0.0f;
        for (int query = 0; query < 2; ++query)
        {
            SCOPED_TRACE(testing::Message() << "box " << i << (query == 0 ? " as a cube" : " as points"));
            Vector3f low(inf, inf, inf), high(-inf, -inf, -inf);
            bool answered;
            if (query == 0)
            {
                Vector3f lows[4], highs[4];
                std::fill(lows, lows + 4, low);
                std::fill(highs, highs + 4, high);
                answered = (projector.ProjectCubes(cubes, lows, highs) & (1 << lane)) != 0;
                low = lows[lane];
                high = highs[lane];
            }
            else
                answered = projector.GrowByPoints(corners, 8, low, high);
            ASSERT_EQ(answered, allInFront);
            if (!answered)
            {
                EXPECT_EQ(low.x, inf) << "the box is left as it was";
                continue;
            }
            EXPECT_EQ(low.x, clippedLow.x);
            EXPECT_EQ(low.y, clippedLow.y);
            EXPECT_EQ(high.x, clippedHigh.x);
            EXPECT_EQ(high.y, clippedHigh.y);
        }
        (allInFront ? inFront : behind) += 1;
        // Five points (as a spot light's pyramid has): a group of four and one repeated to fill the
        // second; the clipping takes each point as a degenerate triangle.
        Vector3f low(inf, inf, inf), high(-inf, -inf, -inf), pyramidLow = low, pyramidHigh = high;
        if (projector.GrowByPoints(corners + 3, 5, low, high))
        {
            for (int c = 3; c < 8; ++c)
            {
                const uint8_t one[1] = {3};
                const Vector3f triangle[3] = {corners[c], corners[c], corners[c]};
                ProjectedBoundsOfClippedPolygons(triangle, one, 1, plane, matrix, pyramidLow, pyramidHigh);
            }
            EXPECT_EQ(low.x, pyramidLow.x);
            EXPECT_EQ(low.y, pyramidLow.y);
            EXPECT_EQ(high.x, pyramidHigh.x);
            EXPECT_EQ(high.y, pyramidHigh.y);
        }
    }
    EXPECT_GT(inFront, 100);
    EXPECT_GT(behind, 10) << "some boxes reach behind the camera";
}
}
