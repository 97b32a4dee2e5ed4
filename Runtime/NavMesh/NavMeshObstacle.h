#pragma once
// NavMeshObstacle: the class record and the operations the navigation manager calls; the crowd
// cylinder comes with the obstacle's own behaviour.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class NavMeshObstacle : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(NavMeshObstacle, Behaviour, 208)
public:
    using Super::Super;

    // What the manager calls when the crowd changes; the obstacle has no crowd presence yet.
    void OnNavMeshChanged() {}
    void RemoveFromCrowd() {}
};

void RegisterClassCallbacks_NavMeshObstacle();
