#pragma once
// PhysicsManager: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class PhysicsManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(PhysicsManager, GlobalGameManager, 55)
public:
    using Super::Super;
};

void RegisterClassCallbacks_PhysicsManager();
