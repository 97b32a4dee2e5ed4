#pragma once
// LightmapSettings: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class LightmapSettings : public LevelGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager, 157)
public:
    using Super::Super;
};

void RegisterClassCallbacks_LightmapSettings();
