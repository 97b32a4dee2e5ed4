#pragma once
// MasterServerInterface: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class MasterServerInterface : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(MasterServerInterface, GlobalGameManager, 155)
public:
    using Super::Super;
};

void AddClassCallbacks_MasterServerInterface();
