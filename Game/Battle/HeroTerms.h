#pragma once
// What the battle reads of a hero in more than one place: a float term truncated towards zero (each
// term of a sum on its own), whether it still fights, and its talents, looked up once and kept.

#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"

#include <cstdint>

namespace gamebattle
{
inline int32_t Trunc(float value)
{
    return int32_t(value);
}

// A fighter whose object still exists and whose life is at least 1. The reference's own null test
// answers as op_Implicit does (a destroyed object counts as null) but inline: the battle's searches
// ask it of every hero many times a turn.
inline bool LivingHero(const tavrec::vm::Ref<ZemmoHero>& hero)
{
    return hero != nullptr && hero->Cur_lift >= 1;
}

// A hero without talents reads zero bonuses from them.
inline tavrec::vm::Ref<CGiftMessages> TalentsOf(ZemmoHero* hero)
{
    if (hero->GiftMessages.Get() == nullptr)
        hero->GiftMessages = ovrinengine::ComponentAs<CGiftMessages>(
            hero->get_gameObject()->GetComponent(ovrinengine::TypeObjectOf<CGiftMessages>()).Get());
    return hero->GiftMessages;
}
}
