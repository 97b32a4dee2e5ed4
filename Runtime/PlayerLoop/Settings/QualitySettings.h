#pragma once
// QualitySettings: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class QualitySettings : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager, 47)
public:
    using Super::Super;
};

void RegisterQualitySettingsClass();
