#pragma once
// The engine's ray-cast service (IRaycast) over the physics manager's main scene, for code that
// must not depend on physics (lens flares, particle collision). Any thread may call it; one lock
// serialises every query for its whole length, since the kit's broad phase shares scratch state
// between ray queries.

#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"

#include <mutex>

class PhysicsKitRaycast final : public IRaycast
{
public:
    // The closest hit along the caller's ray (not normalised here).
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, uint32_t layerMask,
                 RayHit& hit) override;
    // One box query over every segment gathers the candidate shapes (all of them, however many), then
    // each segment takes its closest non-trigger hit among the candidates its box overlaps.
    int BatchRaycast(const BatchedRaycast* segments, int count, BatchedRaycastHit* hits, uint32_t layerMask,
                     bool staticOnly) override;

private:
    std::mutex m_Lock;
};

// Makes the service and registers it as IRaycast; unregisters and deletes it.
void CreatePhysicsRaycast();
void DestroyPhysicsRaycast();
