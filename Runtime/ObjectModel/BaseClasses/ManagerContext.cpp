#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"

namespace
{
GameManager* s_Managers[kManagerSlotCount] = {};
}

GameManager* GetGameManagerBySlot(int slot)
{
    return s_Managers[slot];
}

void SetGameManagerSlot(int slot, GameManager* manager)
{
    s_Managers[slot] = manager;
}
