#pragma once
// What the battle rules read of a hero in more than one place: a float term truncated towards
// zero (each term of a sum on its own), and the hero's talents, looked up once and kept.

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

// A hero without talents reads zero bonuses from them.
inline tavrec::vm::Ref<CGiftMessages> TalentsOf(ZemmoHero* hero)
{
    if (hero->GiftMessages.Get() == nullptr)
        hero->GiftMessages = ovrinengine::ComponentAs<CGiftMessages>(
            hero->get_gameObject()->GetComponent(ovrinengine::TypeObjectOf<CGiftMessages>()).Get());
    return hero->GiftMessages;
}
}
