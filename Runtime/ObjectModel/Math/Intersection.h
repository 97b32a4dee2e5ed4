#pragma once
// Overlap tests between boxes, spheres and sets of planes, and ray, segment, triangle and polygon tests. A true
// overlap result means the volumes may touch or intersect.

#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Plane.h"
#include "Runtime/ObjectModel/Math/Ray.h"

#include <cstdint>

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
