// The process-wide slots of the module interfaces. Written on the main thread at start-up and
// shut-down only, so they need no lock.
#include "Runtime/ObjectModel/BaseClasses/IAnimation.h"
#include "Runtime/ObjectModel/BaseClasses/IAnimationStateNetworkProvider.h"
#include "Runtime/ObjectModel/BaseClasses/IAudio.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics2D.h"
#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "Runtime/ObjectModel/BaseClasses/ITerrainManager.h"
#include "Runtime/ObjectModel/Math/Intersection.h"

#define OVRIN_DEFINE_MODULE_INTERFACE_SLOT(Interface)                                                       \
    namespace                                                                                                \
    {                                                                                                        \
    Interface* g_##Interface = nullptr;                                                                      \
    }                                                                                                        \
    Interface* Get##Interface() { return g_##Interface; }                                                   \
    void Set##Interface(Interface* instance) { g_##Interface = instance; }

OVRIN_DEFINE_MODULE_INTERFACE_SLOT(IPhysics)
OVRIN_DEFINE_MODULE_INTERFACE_SLOT(IRaycast)
OVRIN_DEFINE_MODULE_INTERFACE_SLOT(IPhysics2D)
OVRIN_DEFINE_MODULE_INTERFACE_SLOT(IAnimation)
OVRIN_DEFINE_MODULE_INTERFACE_SLOT(IAnimationStateNetworkProvider)
OVRIN_DEFINE_MODULE_INTERFACE_SLOT(IAudio)
OVRIN_DEFINE_MODULE_INTERFACE_SLOT(ITerrainManager)

void ComputeAABBOfPoints(MinMaxAABB& box, const DynamicArray<BatchedRaycast>& segments)
{
    box.Init();
    for (const BatchedRaycast& segment : segments)
    {
        box.Encapsulate(segment.from);
        box.Encapsulate(segment.to);
    }
}

bool AABBOverlapsAnyInList(const BatchedRaycast& segment, const AABB* boxes, int count)
{
    const Vector3f delta = segment.to - segment.from;
    const AABB own(segment.from + delta * 0.5f, Abs(delta) * 0.5f);
    for (int i = 0; i < count; ++i)
    {
        if (IntersectAABBAABBInclusive(own, boxes[i]))
            return true;
    }
    return false;
}
