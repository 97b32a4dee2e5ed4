#pragma once
// ScriptMapper: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class ScriptMapper : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager, 94)
public:
    using Super::Super;
};

void RegisterClassCallbacks_ScriptMapper();
