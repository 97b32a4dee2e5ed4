#pragma once
// NavMeshSettings: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class NavMeshSettings : public LevelGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(NavMeshSettings, LevelGameManager, 196)
public:
    using Super::Super;
};

void RegisterClassCallbacks_NavMeshSettings();
