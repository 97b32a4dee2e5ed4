#pragma once
// A player's head icon on a row of the arena, the team rooms or the camp battle: a head the icon
// table does not hold (or a draw that throws) is logged as "HeroId:<head>,is error" and the sprite
// keeps what it shows.

#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>

namespace gameui
{
void SetPlayerHeadIconOrLog(uint32_t head, tavrec::vm::Ref<uikit::UISprite> sprite);
}
