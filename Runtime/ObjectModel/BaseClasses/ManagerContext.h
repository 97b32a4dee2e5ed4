#pragma once
// The table of manager slots through which engine code reaches its manager singletons. Only the
// slot access so far; the loading of the global managers comes with its subsystem.

class GameManager;

// Slot numbers that code outside the manager loading uses.
enum ManagerSlot
{
    kTagManagerSlot = 2,
    kTimeManagerSlot = 7,
    kDelayedCallManagerSlot = 8,
    kManagerSlotCount = 22,
};

// The manager in the slot; null when empty. The slot is not validated: callers pass constants.
GameManager* GetGameManagerBySlot(int slot);
void SetGameManagerSlot(int slot, GameManager* manager);
