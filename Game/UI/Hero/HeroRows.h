#pragma once
// The hero screens' lookups of a hero's table row. The server may send a hero the client's content
// does not know yet: such a hero is shown with the fallback pictures and empty numbers, and its id
// is logged once (not every frame).

#include "Game/Data/ConfigsData.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
// The row of the table id, or null with the miss logged the first time this id is missed.
tavrec::vm::Ref<gamedata::ConfigsData::Hero> HeroRowOrLog(uint32_t actorId);

// A value in the number format "0" the hero screens show values in: a whole number, halves
// rounded away from zero.
std::string WholeNumberText(float value);
}
