#pragma once
// A half-line from origin along direction; the direction need not have unit length, and distances along the ray
// are measured in multiples of it.

#include "Runtime/ObjectModel/Math/Vector3.h"

struct Ray
{
    Ray() = default;
    constexpr Ray(const Vector3f& inOrigin, const Vector3f& inDirection) : origin(inOrigin), direction(inDirection) {}

    Vector3f GetPoint(float t) const { return origin + direction * t; }

    Vector3f origin;
    Vector3f direction;
};
