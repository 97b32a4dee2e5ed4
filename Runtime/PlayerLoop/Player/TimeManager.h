#pragma once
// TimeManager: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class TimeManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager, 5)
public:
    using Super::Super;
};

void RegisterTimeManagerClass();
