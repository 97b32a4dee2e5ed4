#pragma once
// Physics2DSettings: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class Physics2DSettings : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(Physics2DSettings, GlobalGameManager, 19)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Physics2DSettings();
