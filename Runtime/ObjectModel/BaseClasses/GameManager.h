#pragma once
// The manager bases. A GameManager is a singleton kept in one of the manager slots (see
// ManagerContext.h); GlobalGameManager subclasses are project-wide and live from start-up to
// shutdown, LevelGameManager subclasses belong to the loaded scene. A manager's name is always its
// class name, and none adds serialized fields of its own in the bases.

#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

class GameManager : public Object
{
    OVRIN_DECLARE_OBJECT_CLASS(GameManager, Object, 9)
public:
    using Super::Super;
    // Empties every slot that still holds this manager, so no slot ever dangles.
    ~GameManager() override;

    // Only the legacy multiplayer managers (slots 13 and 14) act on these two.
    virtual void NetworkOnApplicationQuit() {}
    virtual void NetworkUpdate() {}
};

class LevelGameManager : public GameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(LevelGameManager, GameManager, 3)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    // The class name; SetName is ignored.
    const char* GetName() const override { return Object::ClassIDToName(GetClassID()).c_str(); }
};

class GlobalGameManager : public GameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(GlobalGameManager, GameManager, 6)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    const char* GetName() const override { return Object::ClassIDToName(GetClassID()).c_str(); }
};

// The bases write nothing: a manager's data starts with its own fields.
template <class TransferFunction>
void LevelGameManager::Transfer(TransferFunction&)
{
}

template <class TransferFunction>
void GlobalGameManager::Transfer(TransferFunction&)
{
}

void RegisterClassCallbacks_GameManager();
void RegisterClassCallbacks_LevelGameManager();
void RegisterClassCallbacks_GlobalGameManager();
