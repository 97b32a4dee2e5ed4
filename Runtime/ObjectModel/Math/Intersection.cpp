/*
 * Answers overlap and hit queries on boxes held as centre and extent, on planes where a negative
 * dot(normal, p) + distance means behind, and on rays, segments and triangles. The counted,
 * frustum and masked plane tests share one scalar box check. The two plane-set constructors repack
 * planes four to a register, once, for the header's inline queries to reuse. Polygon clipping
 * takes its crossing points from the segment test.
 */
#include "Runtime/ObjectModel/Math/Intersection.h"

#include <algorithm>

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        // Negated so that a NaN counts as no overlap. Centres 3 apart with extents 1 and 2 give 3
        // < 3, which fails.
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    }
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    }
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return SqrDistancePointAABB(sphere.center, box) < sphere.radius * sphere.radius;
}

namespace
{
// False when the box lies wholly behind the plane: its centre is further behind than its projected radius.
bool IsAABBInFrontOfOrOnPlane(const AABB& box, const Plane& plane)
{
    float dist = plane.GetDistanceToPoint(box.m_Center);
    // Furthest reach of the box along the normal: normal (0.6, 0.8, 0) and extent (1, 2, 5) give
    // 0.6 + 1.6 = 2.2, the depth the centre must exceed to be rejected.
    float radius = Dot(Abs(plane.normal), box.m_Extent);
    // A NaN compares false and keeps the box, unlike in the box-box tests.
    return !(dist + radius < 0.0f);
}
}

bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (!IsAABBInFrontOfOrOnPlane(box, planes[i]))
            return false;
    }
    return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane planes[kPlaneFrustumCount])
{
    return IntersectAABBPlanes(box, planes, kPlaneFrustumCount);
}

bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask)
{
    // The pointer advances for clear bits too, so plane k stays paired with bit k: mask 5 tests
    // planes 0 and 2. A zero mask tests nothing and gives true.
    const Plane* plane = planes;
    // Widened so that a mask with bit 31 set still ends the walk.
    for (uint64_t bit = 1; bit <= mask; bit <<= 1, ++plane)
    {
        if ((mask & bit) && !IsAABBInFrontOfOrOnPlane(box, *plane))
            return false;
    }
    return true;
}

float DistanceBehindPlanes(const Vector3f& point, const Plane* planes, int count)
{
    float best = -kInfinity;
    for (int i = 0; i < count; ++i)
    {
        float e = planes[i].GetDistanceToPoint(point);
        // Keeps the negative distance nearest 0: -3, 2 and -0.5 leave -0.5, returned as 0.5.
        if (e > best && e < 0.0f)
            best = e;
    }
    return best == -kInfinity ? 0.0f : -best;
}

namespace
{
// Group g of a plane set, one plane per lane, as terms of four lanes: each term's value of a plane
// (its normal's x, y, z, its distance, then the normal's absolute x, y, z); lanes past the last
// plane hold a plane every point lies in front of.
template <int Terms> void LoadPlaneGroup(const Plane* planes, int count, int g, __m128 (&out)[Terms])
{
    static_assert(Terms == 4 || Terms == 7);
    float terms[Terms][4];
    for (int lane = 0; lane < 4; ++lane)
    {
        const int i = g * 4 + lane;
        // A zero normal with distance 1 evaluates to 1 for a finite point and adds no radius for a
        // box, so a padded lane never reports behind.
        const Plane padding(Vector3f(0.0f, 0.0f, 0.0f), 1.0f);
        const Plane& plane = i < count ? planes[i] : padding;
        const Vector3f size = Abs(plane.normal);
        const float values[7] = {plane.normal.x, plane.normal.y, plane.normal.z, plane.distance,
                                 size.x,         size.y,         size.z};
        for (int k = 0; k < Terms; ++k)
            terms[k][lane] = values[k];
    }
    for (int k = 0; k < Terms; ++k)
        out[k] = _mm_loadu_ps(terms[k]);
}
}

PlaneSetDistances::PlaneSetDistances(const Plane* planes, int count)
{
    count = std::max(0, std::min(count, kMaxPlanes));
    m_Groups = (count + 3) / 4;
    for (int g = 0; g < m_Groups; ++g)
        LoadPlaneGroup(planes, count, g, m_Terms[g]);
}

PlaneSetBoxTest::PlaneSetBoxTest(const Plane* planes, int count) : m_Planes(planes), m_Count(count)
{
    // m_Groups stays 0 here; Intersects then reads the caller's array through m_Planes, so that
    // array must outlive this object.
    if (count > kMaxPlanes)
        return;
    m_Groups = (std::max(count, 0) + 3) / 4;
    for (int g = 0; g < m_Groups; ++g)
        LoadPlaneGroup(planes, count, g, m_Terms[g]);
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t)
{
    float along = Dot(ray.direction, plane.normal);
    if (std::fabs(along) < 1e-6f)
        return false;
    // Solves dot(normal, origin + direction * t) + distance = 0: from height 5 straight down to
    // the plane y = 2 (distance -2), (-5 + 2) / -1 = 3.
    t = (-Dot(ray.origin, plane.normal) - plane.distance) / along;
    return t > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& point)
{
    Vector3f segment = p1 - p0;
    float along = Dot(plane.normal, segment);
    if (std::fabs(along) < 1e-6f)
        return false;
    // A fraction of the segment, not a length; the end points, 0 and 1, count as crossings.
    float t = (-Dot(plane.normal, p0) - plane.distance) / along;
    if (t < 0.0f || t > 1.0f)
        return false;
    point = p0 + segment * t;
    return true;
}

bool IntersectRayAABBDistances(const Ray& ray, const AABB& box, float& tEnter, float& tExit)
{
    float enter = -kInfinity, exit = kInfinity;
    for (int i = 0; i < 3; ++i)
    {
        float toCenter = box.m_Center[i] - ray.origin[i];
        // A zero component gives an infinite inverse: an origin strictly between the two faces
        // then gets the span -inf to +inf, which leaves the interval as it was.
        float inverse = 1.0f / ray.direction[i];
        float t1 = (toCenter + box.m_Extent[i]) * inverse;
        float t2 = (toCenter - box.m_Extent[i]) * inverse;
        exit = std::min(exit, std::max(t1, t2));
        enter = std::max(enter, std::min(t1, t2));
        if (exit < enter || exit < 0.0f)
            return false;
    }
    tEnter = enter;
    tExit = exit;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& tEnter)
{
    float tExit;
    return IntersectRayAABBDistances(ray, box, tEnter, tExit);
}

bool IntersectRayAABB(const Ray& ray, const AABB& box)
{
    float tEnter;
    return IntersectRayAABB(ray, box, tEnter);
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t)
{
    Vector3f e1 = b - a, e2 = c - a;
    Vector3f p = Cross(ray.direction, e2);
    float det = Dot(e1, p);
    if (std::fabs(det) < 1e-6f)
        return false;
    Vector3f s = ray.origin - a;
    // u and v are the weights of b and c at the hit. Dividing by the signed det before the range
    // checks lets triangles facing either way pass.
    float u = Dot(s, p) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    Vector3f q = Cross(s, e1);
    float v = Dot(ray.direction, q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    float hit = Dot(e2, q) / det;
    if (hit < 0.0f)
        return false;
    t = hit;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return Magnitude(Cross(b - a, c - a)) * 0.5f;
}

// Each edge emits its crossing, if it has one, then its end point when that is in front or on the
// plane. A triangle with only its last point behind yields its second point, two crossings and its
// first point: 4 in all. outPoints must not overlap points, because the closing edge reads
// points[0] after output has begun.
bool ClipPolygonByPlane(int count, const Vector3f* points, const Plane& plane, uint8_t& outCount, Vector3f* outPoints,
                        uint8_t& newCount, Vector3f* newPoints)
{
    outCount = 0;
    if (count < 3)
        return false;
    int appended = 0;
    auto appendCrossing = [&](const Vector3f& from, const Vector3f& to)
    {
        Vector3f crossing;
        if (!IntersectSegmentPlane(from, to, plane, crossing))
            return;
        outPoints[appended++] = crossing;
        newPoints[newCount++] = crossing;
    };
    bool behind = plane.GetDistanceToPoint(points[0]) < 0.0f;
    for (int j = 0; j < count; ++j)
    {
        int k = (j + 1) % count;
        bool nextBehind = plane.GetDistanceToPoint(points[k]) < 0.0f;
        if (!behind && !nextBehind)
            outPoints[appended++] = points[k];
        else if (!behind && nextBehind)
            appendCrossing(points[j], points[k]);
        else if (behind && !nextBehind)
        {
            appendCrossing(points[j], points[k]);
            outPoints[appended++] = points[k];
        }
        behind = nextBehind;
    }
    outCount = static_cast<uint8_t>(appended);
    return outCount != 0;
}
