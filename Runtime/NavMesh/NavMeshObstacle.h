#pragma once
// NavMeshObstacle: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class NavMeshObstacle : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(NavMeshObstacle, Behaviour, 208)
public:
    using Super::Super;
};

void RegisterClassCallbacks_NavMeshObstacle();
