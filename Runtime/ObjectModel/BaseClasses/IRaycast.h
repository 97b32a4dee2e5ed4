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

class IRaycast
{
public:
    virtual ~IRaycast() = default;
};

// The process-wide slot: null until the physics module's start-up sets it.
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* instance);

// The min-max box of every end point; an empty list gives the empty box (min +infinity, max
// -infinity).
void ComputeAABBOfPoints(MinMaxAABB& box, const DynamicArray<BatchedRaycast>& segments);
// Whether the segment's own box overlaps any of the count boxes; touching counts.
bool AABBOverlapsAnyInList(const BatchedRaycast& segment, const AABB* boxes, int count);
