#pragma once
// A plane as normal and distance: the signed distance of p is normal . p + distance, and "in front" means >= 0.

#include "Runtime/ObjectModel/Math/Vector3.h"

struct Plane
{
    Plane() = default;
    constexpr Plane(const Vector3f& inNormal, float inDistance) : normal(inNormal), distance(inDistance) {}
    // The plane with the given unit normal through point.
    static Plane FromNormalAndPoint(const Vector3f& inNormal, const Vector3f& point)
    {
        return Plane(inNormal, -Dot(inNormal, point));
    }

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
    bool IsInFront(const Vector3f& p) const { return GetDistanceToPoint(p) >= 0.0f; }
    // Scales normal and distance so that the normal has unit length.
    void Normalize()
    {
        float inverseLength = 1.0f / Magnitude(normal);
        normal *= inverseLength;
        distance *= inverseLength;
    }

    Vector3f normal;
    float distance;
};

// The six planes of a view frustum, in the order the culling code fills them.
enum FrustumPlane
{
    kPlaneFrustumLeft,
    kPlaneFrustumRight,
    kPlaneFrustumBottom,
    kPlaneFrustumTop,
    kPlaneFrustumNear,
    kPlaneFrustumFar,
    kPlaneFrustumCount,
};
