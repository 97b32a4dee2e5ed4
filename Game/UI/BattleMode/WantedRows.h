#pragma once
// The wanted table's row of a monster at a difficulty (wantedType 1 to 3): the wanted screen, its
// cards and the network client's battle start read the same row.

#include "Game/Data/ConfigsData.tav.h"

namespace gameui
{
// Null when the difficulty or the monster has no row.
tavrec::vm::Ref<gamedata::ConfigsData::TxtWanted> WantedRow(uint32_t wantedType, uint32_t monster);
}
