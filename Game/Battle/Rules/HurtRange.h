#pragma once
// The hurt a hit may record under the action rules, for a check of a battle's records that another
// party computed: the rules draw R from 90 to 109, so a hit's hurt lies between the two ends.

#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"

#include <cstdint>

namespace gamebattle
{
struct HurtRange
{
    int32_t least = 0;
    int32_t most = 0;
};

// The range of a physical or magic hit of the kind (5 block, 6 critical, 8 hit) from the
// attacker's skill on the target, with the buffs on the field now, the talents' flat terms and the
// target's absorbing shield; talents that fire on a hit's conditions are left out. False for a
// skill that heals or a kind that takes no life.
bool HurtRangeOf(tavrec::vm::Ref<ZemmoHero> attacker, tavrec::vm::Ref<ZemmoAtSkill> skill, tavrec::vm::Ref<ZemmoHero> target,
                 int32_t hurtType, HurtRange& range);
}
