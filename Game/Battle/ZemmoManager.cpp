#include "Game/Battle/ZemmoManager.tav.h"

#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"

#include <cstdint>

namespace gamebattle
{
void ZemmoManager::OnJumpOver()
{
    ++jumpOvers;
}

void ZemmoManager::SetShake(float strength)
{
    ++shakes;
    shakeStrength = strength;
}

bool ServerClinet::GetInternet()
{
    return internet;
}

bool ServerClinet::GetServer()
{
    return server;
}

Ref<msg::CBoutData> ServerClinet::SetBoutdata()
{
    ++boutRecords;
    return boutdata;
}
}

namespace gamebattle
{
namespace
{
bool HasNoLivingHero(Ref<ZemmoTeam> team)
{
    bool living = false;
    if (team.Get() != nullptr)
        team->heroteam->ForEach([&living](int32_t, Ref<ZemmoHero> hero) {
            if (hero.Get() != nullptr && ovrinengine::Object::op_Implicit(hero) && hero->Cur_lift >= 1)
                living = true;
        });
    return !living;
}
}

bool ZemmoManager::OnWinfail()
{
    return HasNoLivingHero(ZemmoTeamLeft) || HasNoLivingHero(ZemmoTeamRight);
}
}
