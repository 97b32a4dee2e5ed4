#pragma once
// DelayedCallManager: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class DelayedCallManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(DelayedCallManager, GlobalGameManager, 98)
public:
    using Super::Super;
};

void RegisterClassCallbacks_DelayedCallManager();
