#pragma once
// NavMeshLayers: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class NavMeshLayers : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(NavMeshLayers, GlobalGameManager, 126)
public:
    using Super::Super;
};

void RegisterClassCallbacks_NavMeshLayers();
