#pragma once
// MonoManager: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class MonoManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(MonoManager, GlobalGameManager, 116)
public:
    using Super::Super;
};

void RegisterClassCallbacks_MonoManager();
