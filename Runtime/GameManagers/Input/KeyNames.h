#pragma once
// The fixed table of key names and the two lookups between names and key codes (0 to 569). Code 0
// names no key; mouse button b is code 323 + b; joystick slot j button b is 330 + 20 j + b. Names
// compare byte by byte, case included. Built once when the input manager class initialises;
// read-only afterwards.

#include <string>
#include <string_view>

const int kKeyCodeCount = 570;
const int kNoKey = 0;
const int kFirstMouseButtonKey = 323;
const int kFirstJoystickButtonKey = 330;
const int kJoystickButtonsPerSlot = 20;
const int kJoystickSlotCount = 12;

// Fills both maps; does nothing while they exist.
void BuildKeyNameTable();
// Frees both maps; until the next build lookups answer as for unknown keys.
void DestroyKeyNameTable();

// 0 for an unknown name, the empty name included.
int KeyNameToKeyCode(std::string_view name);
// Empty for a code without a name, 0 included.
std::string KeyCodeToKeyName(int code);
