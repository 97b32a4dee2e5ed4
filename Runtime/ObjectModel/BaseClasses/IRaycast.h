#pragma once
// Ray queries against the 3D physics world for code that must not depend on the physics layer
// (lens flares, particle collision); the operations come with that layer. Also the box helpers of
// its batched query.
// The module owns the object and clears the slot before deleting it; callers fetch the pointer
// each time and do nothing when it is null.

#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <cstdint>

// One segment of a batched query.
struct BatchedRaycast
{
    int32_t userIndex; // not read by the query
    Vector3f from;
    Vector3f to;
};

// What one segment of a batched query hit: the collider, and the body it belongs to (the rigidbody the
// collider is attached to, else the collider itself).
struct BatchedRaycastHit
{
    int32_t requestIndex;
    Vector3f point;
    Vector3f normal;
    int32_t colliderInstanceID;
    int32_t hitID;
};

// What a single ray hit.
struct RayHit
{
    Vector3f point;
    Vector3f normal;
    int32_t colliderInstanceID;
};

class IRaycast
{
public:
    virtual ~IRaycast() = default;

    // Casts from origin along the unit direction up to maxDistance against the colliders on the masked layers;
    // true, with the nearest hit, when something was hit. Main thread.
    virtual bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, uint32_t layerMask,
                         RayHit& hit)
    {
        (void)origin, (void)direction, (void)maxDistance, (void)layerMask, (void)hit;
        return false;
    }

    // Casts each segment (world space) against the colliders on the masked layers and writes at most one hit
    // per segment into hits, which has room for count; answers how many were written. A segment shorter than
    // 1e-6 hits nothing. usesCache tells that the caller keeps the hits per cell (the segments then reach
    // past the particles). Job threads may call it at once.
    virtual int BatchRaycast(const BatchedRaycast* segments, int count, BatchedRaycastHit* hits, uint32_t layerMask,
                             bool usesCache)
    {
        (void)segments, (void)count, (void)hits, (void)layerMask, (void)usesCache;
        return 0;
    }
};

// The process-wide slot: null until the physics module's start-up sets it.
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* instance);

// The min-max box of every end point; an empty list gives the empty box (min +infinity, max
// -infinity).
void ComputeAABBOfPoints(MinMaxAABB& box, const DynamicArray<BatchedRaycast>& segments);
// Whether the segment's own box overlaps any of the count boxes; touching counts.
bool AABBOverlapsAnyInList(const BatchedRaycast& segment, const AABB* boxes, int count);
