#pragma once
// The player's side of a battle file, read as the player's -battle option reads it.

#include "Game/Battle/PlayerJson.h"

namespace battletool
{
using gamebattle::playerjson::Items;
using gamebattle::playerjson::Number;
using gamebattle::playerjson::ReadPlayer;
using gamebattle::playerjson::Refines;
using gamebattle::playerjson::Slot;
}
