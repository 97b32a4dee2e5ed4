#pragma once
// BuildSettings: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class BuildSettings : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager, 141)
public:
    using Super::Super;
};

void RegisterBuildSettingsClass();
