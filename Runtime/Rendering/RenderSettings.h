#pragma once
// RenderSettings: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class RenderSettings : public LevelGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager, 104)
public:
    using Super::Super;
};

void RegisterClassCallbacks_RenderSettings();
