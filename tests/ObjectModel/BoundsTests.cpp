/*
 * Checks the geometry routines for boxes, planes, rays, triangles and polygon clipping. Most tests
 * run a table of hand-worked cases, many against one shared cube around the origin. Others compare
 * a fast routine with a slower or more general one on seeded random input or a fixed grid of
 * boxes. Planes face the side that is kept, so a positive distance means in front, and several
 * cases sit exactly on a boundary to pin down whether touching counts.
 */
#include "tests/ObjectModel/MathTestSupport.h"

#include "Runtime/ObjectModel/Math/Intersection.h"
#include "Runtime/ObjectModel/Math/MathUtility.h"
#include "Runtime/ObjectModel/Math/Rect.h"

#include <algorithm>
#include <limits>
#include <vector>

using namespace mathtest;

namespace
{
// Given as centre and half-size, so it spans -0.5 to 0.5 on each axis and its edges are 1 long.
const AABB kUnitCube(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));

// The normal points to the kept side. With normal (1, 0, 0) through (-1, 0, 0), the origin has
// distance +1 and is in front.
Plane FacingPlane(const Vector3f& normal, const Vector3f& point)
{
    return Plane::FromNormalAndPoint(normal, point);
}
}

TEST(BoundsBox, ContainsIncludesTheFaces)
{
    struct Case
    {
        Vector3f point;
        bool inside;
    } cases[] = {
        {{0, 0, 0}, true}, {{0.5f, 0, 0}, true}, {{0.5f, -0.5f, 0.5f}, true}, {{0.5001f, 0, 0}, false},
        {{0, 0, -0.6f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kUnitCube.Contains(c.point), c.inside) << c.point.x << " " << c.point.y << " " << c.point.z;
}

TEST(BoundsBox, EncapsulateAndCorners)
{
    AABB box = kUnitCube;
    box.Encapsulate(Vector3f(2, 0, 0));
    // On x the range -0.5 to 0.5 grows to -0.5 to 2, so the centre moves to 1.5 / 2 = 0.75 and the
    // half-size becomes 2.5 / 2 = 1.25.
    EXPECT_EQ(box.m_Center, Vector3f(0.75f, 0, 0));
    EXPECT_EQ(box.m_Extent, Vector3f(1.25f, 0.5f, 0.5f));
    box.Encapsulate(Vector3f(0, 0, 0)); // already inside
    EXPECT_EQ(box.m_Extent, Vector3f(1.25f, 0.5f, 0.5f));

    Vector3f corners[8];
    kUnitCube.GetCorners(corners);
    // For AABB the corner index is a bit pattern: bit 0 picks high x, bit 1 high y, bit 2 high z.
    // Corner 6 is binary 110, so x is low while y and z are high.
    EXPECT_EQ(corners[0], Vector3f(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(corners[1], Vector3f(0.5f, -0.5f, -0.5f));
    EXPECT_EQ(corners[2], Vector3f(-0.5f, 0.5f, -0.5f));
    EXPECT_EQ(corners[6], Vector3f(-0.5f, 0.5f, 0.5f));
    EXPECT_EQ(corners[7], Vector3f(0.5f, 0.5f, 0.5f));

    MinMaxAABB minMax(Vector3f(0, 1, 2), Vector3f(3, 4, 5));
    minMax.GetCorners(corners);
    // MinMaxAABB walks around each z face instead, so indices 2 and 3, and likewise 6 and 7, are
    // swapped compared with AABB. Code that indexes corners can't switch between the two types
    // unchanged.
    Vector3f expected[8] = {{0, 1, 2}, {3, 1, 2}, {3, 4, 2}, {0, 4, 2}, {0, 1, 5}, {3, 1, 5}, {3, 4, 5}, {0, 4, 5}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], expected[i]) << i;
}

TEST(BoundsBox, UnionIgnoresEmptyBoxes)
{
    // A default-constructed box is the empty one and must act as the neutral element of a union,
    // whichever side it is passed on.
    MinMaxAABB empty, box(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), other(Vector3f(-1, 2, 0), Vector3f(0, 3, 0.5f));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(box.IsEmpty());
    MinMaxAABB u = MinMaxAABB::FromUnion(empty, box);
    EXPECT_EQ(u.m_Min, box.m_Min);
    EXPECT_EQ(u.m_Max, box.m_Max);
    u = MinMaxAABB::FromUnion(box, empty);
    EXPECT_EQ(u.m_Max, box.m_Max);
    EXPECT_TRUE(MinMaxAABB::FromUnion(empty, empty).IsEmpty());
    u = MinMaxAABB::FromUnion(box, other);
    // The union takes the smaller minimum and the larger maximum per axis: x runs from min(0, -1)
    // to max(1, 0), y from min(0, 2) to max(1, 3).
    EXPECT_EQ(u.m_Min, Vector3f(-1, 0, 0));
    EXPECT_EQ(u.m_Max, Vector3f(1, 3, 1));
}

TEST(BoundsBox, DistanceAndClosestPoint)
{
    struct Case
    {
        Vector3f point;
        // Sum over the axes of the squared overshoot past the faces. For (-1.5, 1.5, 0) the
        // overshoot is 1 on x and 1 on y, giving 2; a point inside gives 0 and is its own closest
        // point.
        float sqrDistance;
        Vector3f closest;
    } cases[] = {
        {{0.1f, 0.2f, -0.3f}, 0, {0.1f, 0.2f, -0.3f}},
        {{2.5f, 0, 0}, 4, {0.5f, 0, 0}},
        {{-1.5f, 1.5f, 0}, 2, {-0.5f, 0.5f, 0}},
        {{1.5f, -1.5f, 1.5f}, 3, {0.5f, -0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(SqrDistancePointAABB(c.point, kUnitCube), c.sqrDistance);
        Vector3f closest;
        // A squared distance can't be negative, so a leftover -1 would show that the output was
        // not written.
        float sqrDistance = -1;
        ClosestPointOnAABB(c.point, kUnitCube, closest, sqrDistance);
        EXPECT_FLOAT_EQ(sqrDistance, c.sqrDistance);
        EXPECT_EQ(closest, c.closest);
    }
}

TEST(BoundsBox, TransformByMatrixAndCorners)
{
    Matrix4x4f rotation;
    rotation.SetTR(Vector3f::zero, AxisAngleToQuaternion(Vector3f::zAxis, kPI / 4));
    AABB out;
    TransformAABB(kUnitCube, rotation, out);
    // After a 45 degree turn about z, the x and y half-sizes are 0.5 * cos 45 + 0.5 * sin 45 =
    // 0.7071; z lies along the axis and stays 0.5.
    ExpectNear(out.m_Extent, Vector3f(0.70710677f, 0.70710677f, 0.5f), 1e-6f);
    ExpectNear(out.m_Center, Vector3f::zero, 1e-6f);

    // For affine matrices the corner form gives the same box.
    RandomValues random(31);
    for (int i = 0; i < 20; ++i)
    {
        AABB box(random.NextVector(-5, 5), random.NextVector(0, 3));
        Matrix4x4f m;
        // Scales from -2 to 2 include mirroring. A half-size built from signed matrix entries
        // would shrink or turn negative here, so this catches a missing absolute value.
        m.SetTRS(random.NextVector(-5, 5), random.NextRotation(), random.NextVector(-2, 2));
        AABB fast, corners;
        TransformAABB(box, m, fast);
        TransformAABBCorners(box, m, corners);
        ExpectNear(fast.m_Center, corners.m_Center, 1e-4f);
        ExpectNear(fast.m_Extent, corners.m_Extent, 1e-4f);
    }
}

TEST(BoundsBox, PositionRotationTransformsAndTheirInverse)
{
    RandomValues random(32);
    for (int i = 0; i < 20; ++i)
    {
        AABB box(random.NextVector(-5, 5), random.NextVector(0, 3));
        Vector3f position = random.NextVector(-10, 10);
        Quaternionf rotation = random.NextRotation();
        Matrix4x4f m;
        m.SetTR(position, rotation);
        AABB byMatrix, byPair, back;
        TransformAABB(box, m, byMatrix);
        TransformAABBByPositionRotation(box, position, rotation, byPair);
        ExpectNear(byPair.m_Center, byMatrix.m_Center, 1e-5f);
        ExpectNear(byPair.m_Extent, byMatrix.m_Extent, 1e-5f);

        InverseTransformAABBByPositionRotation(byPair, position, rotation, back);
        // Only the centre comes back to the start. Each transform wraps the turned box in a new
        // axis-aligned one, so the half-size generally grows on the way there and again on the way
        // back; it is compared with the inverse-matrix result instead of box.m_Extent.
        ExpectNear(back.m_Center, box.m_Center, 1e-4f);
        Matrix4x4f inverse;
        inverse.SetTRInverse(position, rotation);
        AABB expected;
        TransformAABB(byPair, inverse, expected);
        ExpectNear(back.m_Extent, expected.m_Extent, 1e-4f);
    }
}

TEST(BoundsOverlap, BoxAgainstBox)
{
    struct Case
    {
        AABB other;
        bool overlap;
        // Result of the variant that counts touching as overlap. In the first row the centres are
        // 1 apart and the half-sizes add up to 0.5 + 0.5 = 1, so only this one is true.
        bool inclusive;
    } cases[] = {
        {AABB(Vector3f(1, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), false, true}, // shared face
        {AABB(Vector3f(0.9f, 0.2f, 0), Vector3f(0.5f, 0.5f, 0.5f)), true, true},
        {AABB(Vector3f(0, 0, 3), Vector3f(1, 1, 1)), false, false},
        {AABB(Vector3f(0, 0, 0), Vector3f(0.1f, 0.1f, 0.1f)), true, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBAABB(kUnitCube, c.other), c.overlap);
        // The answer must not depend on the order of the two boxes.
        EXPECT_EQ(IntersectAABBAABB(c.other, kUnitCube), c.overlap);
        EXPECT_EQ(IntersectAABBAABBInclusive(kUnitCube, c.other), c.inclusive);
    }
}

TEST(BoundsOverlap, BoxAgainstSphere)
{
    // The sphere's centre is 1.4 - 0.5 = 0.9 from the nearest face, less than the radius 1. At 1.5
    // in the next line the distance is exactly 1.
    EXPECT_TRUE(IntersectAABBSphere(kUnitCube, Sphere{Vector3f(1.4f, 0, 0), 1}));
    EXPECT_FALSE(IntersectAABBSphere(kUnitCube, Sphere{Vector3f(1.5f, 0, 0), 1})); // touching is not overlapping
    EXPECT_TRUE(IntersectAABBSphere(kUnitCube, Sphere{Vector3f(0, 0, 0), 0.1f}));
}

TEST(BoundsOverlap, BoxAgainstPlanes)
{
    // A frustum-like set of six planes facing into the box [-1, 1]^3.
    Plane planes[6] = {
        FacingPlane({1, 0, 0}, {-1, 0, 0}), FacingPlane({-1, 0, 0}, {1, 0, 0}), FacingPlane({0, 1, 0}, {0, -1, 0}),
        FacingPlane({0, -1, 0}, {0, 1, 0}), FacingPlane({0, 0, 1}, {0, 0, -1}), FacingPlane({0, 0, -1}, {0, 0, 1}),
    };
    struct Case
    {
        AABB box;
        // A box is rejected only if centre distance + projected radius is below 0 for some plane.
        // Against the plane at x = 1, a centre at 1.5 gives -0.5 + 0.5 = 0 and stays, while 1.6
        // gives -0.6 + 0.5 = -0.1 and goes.
        bool visible;
    } cases[] = {
        {kUnitCube, true},
        {AABB(Vector3f(1.5f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), true}, // touching from behind: dist + radius = 0
        {AABB(Vector3f(1.6f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), false},
        {AABB(Vector3f(0, -3, 0), Vector3f(0.5f, 0.5f, 0.5f)), false},
        {AABB(Vector3f(0, 0, 1.2f), Vector3f(0.5f, 0.5f, 0.5f)), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBFrustum(c.box, planes), c.visible);
        EXPECT_EQ(IntersectAABBPlanes(c.box, planes, 6), c.visible);
        // 0x3F sets the low six bits, one per plane, so the masked form must agree with the full
        // test.
        EXPECT_EQ(IntersectAABBPlanesMasked(c.box, planes, 0x3F), c.visible);
    }
    AABB farAway(Vector3f(10, 10, 10), Vector3f(0.1f, 0.1f, 0.1f));
    // With a zero count, a negative count or an empty mask there is no plane to reject anything,
    // so even a box that lies outside passes.
    EXPECT_TRUE(IntersectAABBPlanes(farAway, planes, 0));
    EXPECT_TRUE(IntersectAABBPlanes(farAway, planes, -1));
    EXPECT_TRUE(IntersectAABBPlanesMasked(farAway, planes, 0));
}

TEST(BoundsOverlap, PlaneSetBoxTestAnswersAsThePlanesOneByOne)
{
    // Fourteen planes around the origin (the axes and the cube's diagonals), each facing inwards two
    // units out; a small box three units out along a plane's normal lies behind that plane alone.
    std::vector<Plane> planes;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f})
        {
            Vector3f normal(0, 0, 0);
            normal[axis] = sign;
            // The plane goes through the point two units against its normal, which leaves the
            // origin at distance +2, in front.
            planes.push_back(FacingPlane(normal, normal * -2.0f));
        }
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three bits of the corner number choose the signs of x, y and z. Normalizing keeps
        // plane distances in plain units, so the offsets of 2 and 3 mean the same as for the axis
        // planes.
        const Vector3f normal = Normalize(Vector3f(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f,
                                                   corner & 4 ? 1.0f : -1.0f));
        planes.push_back(FacingPlane(normal, normal * -2.0f));
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // NaN and infinite boxes make comparisons fall differently depending on how a test is phrased,
    // for example "not below 0" against "at least 0". The set test must give the same answer as
    // the plain one for them too.
    std::vector<AABB> boxes = {kUnitCube, AABB(Vector3f(nan, 0, 0), Vector3f(0.1f, 0.1f, 0.1f)),
                               AABB(Vector3f(0, 0, 0), Vector3f(infinity, 0.1f, 0.1f)),
                               AABB(Vector3f(-infinity, 0, 0), Vector3f(0.1f, 0.1f, 0.1f))};
    // The centre is at distance -3 + 2 = -1 from its own plane, and the projected radius is at
    // most about 0.17, so the rejection is clear of rounding.
    for (const Plane& plane : planes)
        boxes.emplace_back(plane.normal * -3.0f, Vector3f(0.1f, 0.1f, 0.1f));
    // Touching planes 0 and 1 from behind (distance + radius = 0 exactly), then just past them.
    boxes.emplace_back(Vector3f(-2.5f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    boxes.emplace_back(Vector3f(2.5f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    boxes.emplace_back(Vector3f(-2.6f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    // Adds 81 boxes with x half-sizes from 0.05 to 0.45, spread over both sides of the planes for
    // a mix of hits and misses.
    for (int x = -4; x <= 4; ++x)
        for (int y = -4; y <= 4; ++y)
            boxes.emplace_back(Vector3f(0.7f * float(x), 0.6f * float(y), 0.3f * float(x - y)),
                               Vector3f(0.05f * float(x + 5), 0.3f, 0.1f));
    // Runs through all set sizes from a negative count to the full 14, so sets that don't fill a
    // whole group of lanes are covered as well.
    for (int count = -1; count <= int(planes.size()); ++count)
    {
        const PlaneSetBoxTest test(planes.data(), count);
        int rejected = 0;
        for (const AABB& box : boxes)
        {
            // The plain loop over the planes serves as the reference for the set test.
            const bool expected = IntersectAABBPlanes(box, planes.data(), count);
            EXPECT_EQ(test.Intersects(box), expected) << count << " planes, box at " << box.GetCenter().x << ", "
                                                      << box.GetCenter().y << ", " << box.GetCenter().z;
            rejected += expected ? 0 : 1;
        }
        // Each plane in the set rejects its own box at least: a lane left out would pass it.
        EXPECT_GE(rejected, std::max(count, 0)) << count << " planes";
    }
}

TEST(BoundsOverlap, MaskedPlanesTestOnlySelectedPlanes)
{
    // Plane k rejects a box placed behind it and nothing else.
    Plane planes[3] = {FacingPlane({1, 0, 0}, {0, 0, 0}), FacingPlane({0, 1, 0}, {0, 0, 0}),
                       FacingPlane({0, 0, 1}, {0, 0, 0})};
    // Only y is negative: its distance to plane 1 is -5 and the radius is 1, so -4 rejects it
    // there, while planes 0 and 2 see it in front.
    AABB behind1(Vector3f(5, -5, 5), Vector3f(1, 1, 1));
    AABB behind2(Vector3f(5, 5, -5), Vector3f(1, 1, 1));
    EXPECT_TRUE(IntersectAABBPlanesMasked(behind1, planes, 5)); // planes 0 and 2 only
    EXPECT_FALSE(IntersectAABBPlanesMasked(behind2, planes, 5));
    // The mask is a set of bits and not a count: 2 is binary 010 and selects plane 1 alone.
    EXPECT_FALSE(IntersectAABBPlanesMasked(behind1, planes, 2));
    EXPECT_FALSE(IntersectAABBPlanes(behind1, planes, 3));
}

TEST(BoundsOverlap, DistanceBehindPlanes)
{
    Plane planes[3] = {FacingPlane({1, 0, 0}, {0, 0, 0}), FacingPlane({0, 1, 0}, {0, 0, 0}),
                       FacingPlane({0, 0, 1}, {0, 0, 0})};
    EXPECT_EQ(DistanceBehindPlanes(Vector3f(1, 2, 3), planes, 3), 0.0f);
    // The point is 3 behind plane 0 and 1 behind plane 1. The expected answer is the smaller
    // depth, not the larger one.
    EXPECT_EQ(DistanceBehindPlanes(Vector3f(-3, -1, 2), planes, 3), 1.0f);
    EXPECT_EQ(DistanceBehindPlanes(Vector3f(0, 0, 0), planes, 3), 0.0f);
    // Without planes the point can't be behind any, so the distance is 0.
    EXPECT_EQ(DistanceBehindPlanes(Vector3f(-3, -1, 2), planes, 0), 0.0f);
}

TEST(BoundsRay, RayAgainstPlane)
{
    Plane ground = FacingPlane({0, 1, 0}, {0, 0, 0});
    struct Case
    {
        Ray ray;
        bool hit;
        // Whether t is stored at all, which is separate from hitting: a plane behind the ray still
        // stores its negative t, while a near-parallel ray leaves t alone.
        bool written;
        // Counted in multiples of the ray's direction, not in length units: from height 5 with
        // direction (0, -2, 0) the plane is reached at 5 / 2 = 2.5.
        float t;
    } cases[] = {
        {Ray({0, 5, 0}, {0, -2, 0}), true, true, 2.5f},
        {Ray({0, 5, 0}, {0, 1, 0}), false, true, -5}, // plane behind the ray
        {Ray({0, 5, 0}, {1, 1e-7f, 0}), false, false, 0}, // parallel
    };
    for (const Case& c : cases)
    {
        // A marker that none of the rows produce, so an untouched t can be recognized.
        float t = 123;
        EXPECT_EQ(IntersectRayPlane(c.ray, ground, t), c.hit);
        EXPECT_EQ(t, c.written ? c.t : 123);
    }
}

TEST(BoundsRay, SegmentAgainstPlane)
{
    Plane ground = FacingPlane({0, 1, 0}, {0, 1, 0});
    Vector3f point(9, 9, 9);
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(2, 4, 0), ground, point));
    // The segment climbs from y = 0 to 4 and meets y = 1 a quarter of the way along, at x = 2 / 4
    // = 0.5.
    ExpectNear(point, Vector3f(0.5f, 1, 0), 1e-6f);
    // Both ends are above the plane here. In the next line both are below it, on a segment that
    // also runs parallel to it.
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 2, 0), Vector3f(0, 3, 0), ground, point));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(5, 0, 0), ground, point));
}

TEST(BoundsRay, RayAgainstBox)
{
    struct Case
    {
        Ray ray;
        bool hit;
        // Both are multiples of the direction: from x = -5 the faces are 4.5 and 5.5 away, which
        // direction (2, 0, 0) turns into 2.25 and 2.75. Enter is negative when the ray starts
        // inside the box, so callers can't take it as a distance ahead.
        float enter, exit;
    } cases[] = {
        {Ray({-5, 0, 0}, {1, 0, 0}), true, 4.5f, 5.5f},
        {Ray({0, 0, 0}, {0, 0, 1}), true, -0.5f, 0.5f}, // from inside
        {Ray({0, 0, 5}, {0, 0, 1}), false, 0, 0},       // pointing away from a box behind it
        {Ray({-5, 0, 0}, {2, 0, 0}), true, 2.25f, 2.75f},
        {Ray({-5, 3, 0}, {1, 0, 0}), false, 0, 0},
        {Ray({-5, -5, 0}, {1, 1, 0}), true, 4.5f, 5.5f},
    };
    for (const Case& c : cases)
    {
        float enter = 77, exit = 77;
        EXPECT_EQ(IntersectRayAABBDistances(c.ray, kUnitCube, enter, exit), c.hit);
        EXPECT_EQ(IntersectRayAABB(c.ray, kUnitCube), c.hit);
        // On a miss the two distances are not checked, so callers should not rely on them.
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(enter, c.enter);
            EXPECT_FLOAT_EQ(exit, c.exit);
            float onlyEnter;
            EXPECT_TRUE(IntersectRayAABB(c.ray, kUnitCube, onlyEnter));
            EXPECT_FLOAT_EQ(onlyEnter, c.enter);
        }
    }
}

TEST(BoundsRay, RayAgainstTriangle)
{
    Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    struct Case
    {
        Ray ray;
        bool hit;
        float t;
    } cases[] = {
        {Ray({0.25f, 0.25f, 2}, {0, 0, -1}), true, 2},
        {Ray({0.25f, 0.25f, -2}, {0, 0, 1}), true, 2}, // from behind: both faces hit
        {Ray({0, 0.5f, 1}, {0, 0, -1}), true, 1},      // on the edge, u = 0
        {Ray({0.75f, 0.75f, 1}, {0, 0, -1}), false, 0},
        {Ray({0.25f, 0.25f, 1}, {0, 0, 1}), false, 0}, // triangle behind the origin
        {Ray({0.25f, 0.25f, 1}, {1, 0, 0}), false, 0}, // parallel
    };
    for (const Case& row : cases)
    {
        // Real hits have t >= 0, so -1 surviving a miss shows that t is written only on a hit.
        float t = -1;
        EXPECT_EQ(IntersectRayTriangle(row.ray, a, b, c, t), row.hit);
        EXPECT_EQ(IntersectRayTriangle(row.ray, a, b, c), row.hit);
        if (row.hit)
            EXPECT_FLOAT_EQ(t, row.t);
        else
            EXPECT_EQ(t, -1);
    }
    EXPECT_FLOAT_EQ(TriangleArea(a, b, c), 0.5f);
    // Half the cross product of two edges: 4 * 3 / 2 = 6.
    EXPECT_FLOAT_EQ(TriangleArea(Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 0, 3)), 6.0f);
}

TEST(BoundsClip, SquareHalfBehindAPlane)
{
    Vector3f square[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    Plane keepRight = FacingPlane({1, 0, 0}, {0, 0, 0});
    // Clipping a convex polygon by one plane adds at most one vertex, so four corners need room
    // for five. Crossings gather over several clips, two per cutting plane.
    Vector3f out[5], crossings[8];
    // outCount is purely an output and starts with junk to prove it is overwritten. newCount is
    // read as well, as the position to append at, so it must start at 0.
    uint8_t outCount = 99, newCount = 0;
    EXPECT_TRUE(ClipPolygonByPlane(4, square, keepRight, outCount, out, newCount, crossings));
    // Corners 1 and 2 survive and the two crossings join them, 2 + 2 = 4.
    ASSERT_EQ(outCount, 4);
    ASSERT_EQ(newCount, 2);
    for (int i = 0; i < outCount; ++i)
        EXPECT_GE(out[i].x, 0.0f);
    ExpectNear(crossings[0], Vector3f(0, -1, 0), 1e-6f); // entering on edge 0-1
    ExpectNear(crossings[1], Vector3f(0, 1, 0), 1e-6f);  // leaving on edge 2-3

    // A second clip appends its crossings after the first ones.
    Plane keepTop = FacingPlane({0, 1, 0}, {0, 0, 0});
    Vector3f quarter[6];
    uint8_t quarterCount = 0;
    // The input is the right half, x from 0 to 1 and y from -1 to 1. Cutting at y = 0 leaves a
    // unit square, and newCount goes on from 2 to 4.
    EXPECT_TRUE(ClipPolygonByPlane(outCount, out, keepTop, quarterCount, quarter, newCount, crossings));
    EXPECT_EQ(quarterCount, 4);
    EXPECT_EQ(newCount, 4);
}

TEST(BoundsClip, DegenerateAndFullyBehindPolygons)
{
    Vector3f triangle[3] = {{-3, 0, 0}, {-2, 0, 0}, {-2, 1, 0}};
    Plane keepRight = FacingPlane({1, 0, 0}, {0, 0, 0});
    Vector3f out[4], crossings[4];
    uint8_t outCount = 7, newCount = 0;
    // The triangle lies wholly at negative x, so nothing is left: the call returns false, sets the
    // output count to 0 and adds no crossings.
    EXPECT_FALSE(ClipPolygonByPlane(3, triangle, keepRight, outCount, out, newCount, crossings));
    EXPECT_EQ(outCount, 0);
    EXPECT_EQ(newCount, 0);
    // Set to junk again so that the next check proves the early rejection also clears the count.
    outCount = 7;
    // Two vertices don't make a polygon, so the call fails.
    EXPECT_FALSE(ClipPolygonByPlane(2, triangle, keepRight, outCount, out, newCount, crossings));
    EXPECT_EQ(outCount, 0);
    // Facing the other way, the plane keeps the whole triangle: all three vertices are passed on
    // and no crossing is added.
    EXPECT_TRUE(ClipPolygonByPlane(3, triangle, FacingPlane({-1, 0, 0}, {0, 0, 0}), outCount, out, newCount,
                                   crossings));
    EXPECT_EQ(outCount, 3);
    EXPECT_EQ(newCount, 0);
}
