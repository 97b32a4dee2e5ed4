#pragma once
// PlayerSettings: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class PlayerSettings : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(PlayerSettings, GlobalGameManager, 129)
public:
    using Super::Super;
};

void RegisterPlayerSettingsClass();
