#pragma once
// The machine's game controllers through SDL2: every attached device SDL knows as a game
// controller, in the order SDL lists them, with the extended profile; none when none is attached.

#include "Platform/Input/GameControllerSource.h"

#include <memory>

// Null when SDL's controller support does not start.
std::unique_ptr<GameControllerSource> CreateSDLGameControllerSource();
