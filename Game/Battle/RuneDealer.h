#pragma once
// The battle's one way of dealing a rune card, shared by its opening deal, its refill and the
// rune share's refill bursts.

#include "Game/Battle/ZemmoManager.tav.h"

#include <cstdint>

namespace gamebattle::runedealer
{
// Draws one card from the battle's decks (side 0 lets the rune engine choose; chosen keeps to the
// side asked) and hands it to the battle screen, which drops an empty deck's id 0; the bars are
// marked to be merged again. Nothing without decks.
void Deal(ZemmoManager* battle, int32_t side, bool chosen);
}
