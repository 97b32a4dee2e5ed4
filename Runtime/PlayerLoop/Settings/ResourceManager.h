#pragma once
// ResourceManager: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class ResourceManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(ResourceManager, GlobalGameManager, 147)
public:
    using Super::Super;
};

void RegisterResourceManagerClass();
