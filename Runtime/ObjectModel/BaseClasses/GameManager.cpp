#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(GameManager)
OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(LevelGameManager)
OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(GlobalGameManager)
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(LevelGameManager)
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(GlobalGameManager)

GameManager::~GameManager()
{
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
    {
        if (GetGameManagerBySlot(slot) == this)
            SetGameManagerSlot(slot, nullptr);
    }
}

void RegisterClassCallbacks_GameManager()
{
    RegisterClassCallbacks(GameManager::kClassID, &GameManager::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterClassCallbacks_LevelGameManager()
{
    RegisterClassCallbacks(LevelGameManager::kClassID, &LevelGameManager::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterClassCallbacks_GlobalGameManager()
{
    RegisterClassCallbacks(GlobalGameManager::kClassID, &GlobalGameManager::RegisterClass, nullptr, nullptr, nullptr);
}
