#pragma once
// What the two rune screens share: the rune table's row of an id, a description's line breaks, and
// a rune icon with its atlas's fallback.

#include "Game/Data/ConfigsData.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
// A rune of this target side lies on the left board; any other side, on the right.
inline constexpr uint32_t kRuneLeftSide = 1;
inline constexpr uint32_t kRuneBattleSlots = 6;

// The rune's row, or null with the miss logged the first time this id is missed.
tavrec::vm::Ref<gamedata::ConfigsData::TxtRuneSkill> RuneRowOrLog(uint32_t runeId);

// The row's description with each backslash-n pair (the table's line break) made a line break.
std::string RuneDescText(tavrec::vm::Ref<gamedata::ConfigsData::TxtRuneSkill> row);

// The sprite shows the named sprite of the atlas when the atlas has it, else the atlas's first
// sprite; a null atlas keeps the sprite's own. Nothing happens without a sprite.
void ShowRuneIcon(tavrec::vm::Ref<uikit::UISprite> sprite, tavrec::vm::Ref<uikit::UIAtlas> atlas, const std::string& name);
}
