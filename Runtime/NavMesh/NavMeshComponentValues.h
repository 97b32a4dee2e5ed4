#pragma once
// The value rules the navigation components share: sizes stay at least 1e-5 (a NaN becomes that
// too), and points that are not finite never reach the crowd or the mesh.

#include <cmath>

#include "Runtime/ObjectModel/Math/Vector3.h"

constexpr float kNavMeshMinimumSize = 1e-5f;

inline float AtLeastNavMeshMinimumSize(float value)
{
    return value >= kNavMeshMinimumSize ? value : kNavMeshMinimumSize;
}

inline bool IsFiniteNavMeshPoint(const Vector3f& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
