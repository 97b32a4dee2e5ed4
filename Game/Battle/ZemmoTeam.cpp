#include "Game/Battle/ZemmoTeam.tav.h"

#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"

namespace gamebattle
{
Ref<ZemmoHero> ZemmoTeam::Find(int32_t cell)
{
    Ref<ZemmoHero> hero;
    if (!heroteam->TryGetValue(cell, &hero) || !ovrinengine::Object::op_Implicit(hero))
        return {};
    return hero;
}

Ref<ZemmoTeam> ZemmoTeam::OfSideBody(int32_t team)
{
    Ref<ZemmoManager> manager = ZemmoManager::_instance;
    if (manager.Get() == nullptr)
        return {};
    return team == 1 ? Ref<ZemmoTeam>(manager->ZemmoTeamLeft) : Ref<ZemmoTeam>(manager->ZemmoTeamRight);
}
}
