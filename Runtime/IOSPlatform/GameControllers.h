#pragma once
// Game controllers, polled once per frame after the touch snapshot and reported as joystick axes
// and buttons of the input manager: controller i is joystick i + 1. The controllers come from a
// source: SDL2's game controllers in the player (none when none is attached), a fake in tests.

#include "Platform/Input/GameControllerSource.h"

// Null: no controller framework, polling does nothing.
void SetGameControllerSource(GameControllerSource* source);
void UpdateGameControllers();
// The pause flags back to off (tests).
void ResetGameControllerPauseFlags();
