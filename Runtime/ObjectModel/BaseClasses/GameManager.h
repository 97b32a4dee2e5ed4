#pragma once
// GameManager, LevelGameManager, GlobalGameManager: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

class GameManager : public Object
{
    OVRIN_DECLARE_OBJECT_CLASS(GameManager, Object, 9)
public:
    using Super::Super;
};

class LevelGameManager : public GameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(LevelGameManager, GameManager, 3)
public:
    using Super::Super;
};

class GlobalGameManager : public GameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(GlobalGameManager, GameManager, 6)
public:
    using Super::Super;
};

void RegisterClassCallbacks_GameManager();
void RegisterClassCallbacks_LevelGameManager();
void RegisterClassCallbacks_GlobalGameManager();
