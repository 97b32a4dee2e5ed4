#pragma once
// InputManager: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class InputManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager, 13)
public:
    using Super::Super;
};

void RegisterInputManagerClass();
