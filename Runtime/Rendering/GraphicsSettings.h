#pragma once
// GraphicsSettings: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class GraphicsSettings : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager, 30)
public:
    using Super::Super;
};

void RegisterClassCallbacks_GraphicsSettings();
