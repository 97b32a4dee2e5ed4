#pragma once
// HaloManager: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class HaloManager : public LevelGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(HaloManager, LevelGameManager, 127)
public:
    using Super::Super;
};

void RegisterClassCallbacks_HaloManager();
