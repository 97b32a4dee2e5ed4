#include "Game/Battle/ZemmoTeam.tav.h"

#include "Game/Battle/ZemmoHero.tav.h"

namespace gamebattle
{
Ref<ZemmoHero> ZemmoTeam::Find(int32_t cell)
{
    Ref<ZemmoHero> hero;
    if (!heroteam->TryGetValue(cell, &hero) || !ovrinengine::Object::op_Implicit(hero))
        return {};
    return hero;
}
}
