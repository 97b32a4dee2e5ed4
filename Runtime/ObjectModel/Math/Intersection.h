#pragma once
// Overlap tests between boxes, spheres and sets of planes, and ray, segment, triangle and polygon tests. A true
// overlap result means the volumes may touch or intersect.

#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Plane.h"
#include "Runtime/ObjectModel/Math/Ray.h"

#include <cstdint>
#include <limits>
#include <xmmintrin.h>

struct Sphere
{
    Vector3f center;
    float radius;
};

// Boxes that only share a face do not overlap here, and do in the inclusive form.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
// False when the box lies wholly behind one of the planes; true for count <= 0.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
bool IntersectAABBFrustum(const AABB& box, const Plane planes[kPlaneFrustumCount]);
// As IntersectAABBPlanes over the planes whose bit is set in mask (bit k selects plane k).
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask);
// Smallest depth by which point lies behind any plane; 0 when it is in front of or on all of them.
float DistanceBehindPlanes(const Vector3f& point, const Plane* planes, int count);
// DistanceBehindPlanes of many points against the same planes (at most kMaxPlanes), four planes at a
// time; each lane computes as GetDistanceToPoint does, so the answers are the same.
class PlaneSetDistances
{
public:
    static constexpr int kMaxPlanes = 12;
    PlaneSetDistances(const Plane* planes, int count);
    float DistanceBehind(const Vector3f& point) const;

private:
    int m_Groups = 0;
    __m128 m_Terms[kMaxPlanes / 4][4]; // per group: the normals' x, y and z, and the distances
};

// Inline: it runs once per light or object, against planes set up once.
inline float PlaneSetDistances::DistanceBehind(const Vector3f& point) const
{
    const __m128 x = _mm_set1_ps(point.x), y = _mm_set1_ps(point.y), z = _mm_set1_ps(point.z);
    const __m128 none = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    __m128 best = none;
    for (int g = 0; g < m_Groups; ++g)
    {
        const __m128* t = m_Terms[g];
        const __m128 e = _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(t[0], x), _mm_mul_ps(t[1], y)), _mm_mul_ps(t[2], z)), t[3]);
        // e where it is below 0, else -inf; NaN compares false and so counts as in front.
        const __m128 behind = _mm_cmplt_ps(e, _mm_setzero_ps());
        best = _mm_max_ps(best, _mm_or_ps(_mm_and_ps(behind, e), _mm_andnot_ps(behind, none)));
    }
    best = _mm_max_ps(best, _mm_movehl_ps(best, best));
    best = _mm_max_ss(best, _mm_shuffle_ps(best, best, 1));
    const float result = _mm_cvtss_f32(best);
    return result == -std::numeric_limits<float>::infinity() ? 0.0f : -result;
}

// IntersectAABBPlanes of many boxes against the same planes, four planes at a time: each lane
// computes the centre's distance and the box's projected radius as the scalar test does, so the
// answers are the same. More than kMaxPlanes planes take the scalar test.
class PlaneSetBoxTest
{
public:
    static constexpr int kMaxPlanes = 12;
    PlaneSetBoxTest(const Plane* planes, int count);
    bool Intersects(const AABB& box) const;

private:
    const Plane* m_Planes;
    int m_Count;
    int m_Groups = 0;
    __m128 m_Terms[kMaxPlanes / 4][7]; // per group: the normals' x, y, z, distances, |x|, |y|, |z|
};

// Inline: it runs once per box of a cull.
inline bool PlaneSetBoxTest::Intersects(const AABB& box) const
{
    if (m_Count > kMaxPlanes)
        return IntersectAABBPlanes(box, m_Planes, m_Count);
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    const __m128 cx = _mm_set1_ps(c.x), cy = _mm_set1_ps(c.y), cz = _mm_set1_ps(c.z);
    const __m128 ex = _mm_set1_ps(e.x), ey = _mm_set1_ps(e.y), ez = _mm_set1_ps(e.z);
    __m128 behind = _mm_setzero_ps();
    for (int g = 0; g < m_Groups; ++g)
    {
        const __m128* t = m_Terms[g];
        const __m128 distance =
            _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(t[0], cx), _mm_mul_ps(t[1], cy)), _mm_mul_ps(t[2], cz)), t[3]);
        const __m128 radius =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(t[4], ex), _mm_mul_ps(t[5], ey)), _mm_mul_ps(t[6], ez));
        // Behind when distance + radius < 0; NaN compares false and so counts as in front.
        behind = _mm_or_ps(behind, _mm_cmplt_ps(_mm_add_ps(distance, radius), _mm_setzero_ps()));
    }
    return _mm_movemask_ps(behind) == 0;
}

// t is written unless the ray is parallel to the plane; true only when the plane lies ahead (t > 0).
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t);
// Crossing point of the segment p0 to p1 with the plane; false when parallel or when the crossing is off the segment.
bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& point);
// Slab test; tEnter is negative when the origin is inside. Outputs are written only on a hit.
bool IntersectRayAABBDistances(const Ray& ray, const AABB& box, float& tEnter, float& tExit);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& tEnter);
bool IntersectRayAABB(const Ray& ray, const AABB& box);
// Two-sided test against the triangle a, b, c; t is written only on a hit.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);

// Keeps the part of a convex polygon in front of the plane. outPoints must hold count + 1 points. Each crossing
// point is also appended to newPoints at newCount, which advances, so the crossings of several clips accumulate.
// False (outCount 0) when fewer than 3 points are given or nothing is in front.
bool ClipPolygonByPlane(int count, const Vector3f* points, const Plane& plane, uint8_t& outCount, Vector3f* outPoints,
                        uint8_t& newCount, Vector3f* newPoints);
