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

void ZemmoManager::OnAllgongjiliL()
{
    for (Ref<ZemmoTeam> team : {Ref<ZemmoTeam>(ZemmoTeamLeft), Ref<ZemmoTeam>(ZemmoTeamRight)})
        if (team.Get() != nullptr)
            team->GetAllATK();
    AllgongjiliL = ZemmoTeamLeft.Get() != nullptr ? ZemmoTeamLeft->allatk : 0;
    AllgongjiliR = ZemmoTeamRight.Get() != nullptr ? ZemmoTeamRight->allatk : 0;
}

void ZemmoManager::GetFuwenallLeft(uint32_t id)
{
    if (ZemmoTeamLeft.Get() != nullptr)
        ZemmoTeamLeft->GetFuwenall(int32_t(id));
}

void ZemmoManager::GetFuwenallRight(uint32_t id)
{
    if (ZemmoTeamRight.Get() != nullptr)
        ZemmoTeamRight->GetFuwenall(int32_t(id));
}

bool ServerClinet::GetInternet()
{
    return internet;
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
