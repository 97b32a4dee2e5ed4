#pragma once
// The value rules the navigation components share: sizes stay at least 1e-5 (a NaN becomes that
// too), and points that are not finite never reach the crowd or the mesh.

#include <cmath>

#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/Rendering/Renderer.h"

constexpr float kNavMeshMinimumSize = 1e-5f;

inline float AtLeastNavMeshMinimumSize(float value)
{
    return value >= kNavMeshMinimumSize ? value : kNavMeshMinimumSize;
}

inline bool IsFiniteNavMeshPoint(const Vector3f& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The renderer bounds of the component's game object, in its local space. Bounds that are not
// finite (a mesh with NaN vertices), or so large that twice their top is not, count as none: the
// sizes taken from them must never reach the crowd or carving as infinities.
inline bool FindNavMeshRendererBounds(const Component& component, AABB& bounds)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr && GetGameObjectRendererBounds(*gameObject, bounds) &&
           IsFiniteNavMeshPoint(bounds.GetCenter()) && IsFiniteNavMeshPoint(bounds.GetExtent()) &&
           IsFiniteNavMeshPoint((bounds.GetCenter() + bounds.GetExtent()) * 2.0f);
}
