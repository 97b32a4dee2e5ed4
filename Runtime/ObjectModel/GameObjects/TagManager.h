#pragma once
// TagManager: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class TagManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(TagManager, GlobalGameManager, 78)
public:
    using Super::Super;
};

void RegisterClassCallbacks_TagManager();
