#pragma once
// SceneSettings: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class SceneSettings : public LevelGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(SceneSettings, LevelGameManager, 29)
public:
    using Super::Super;
};

void RegisterClassCallbacks_SceneSettings();
