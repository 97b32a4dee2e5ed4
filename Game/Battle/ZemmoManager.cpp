#include "Game/Battle/ZemmoManager.tav.h"

#include "Game/Battle/Rules/CALGRuneBase.tav.h"
#include "Game/Battle/Rules/MFuwen.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/RuneDealer.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoRuneField.tav.h"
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

namespace runedealer
{
void Deal(ZemmoManager* battle, int32_t side, bool chosen)
{
    Ref<CALGRuneBase> decks = battle->mfuwen.Get() != nullptr ? Ref<CALGRuneBase>(battle->mfuwen->CALGRune) : Ref<CALGRuneBase>();
    if (decks.Get() == nullptr)
        return;
    const SRune dealt = decks->GetRunePlayOne(side, chosen);
    if (Ref<WarMainUI> screen = battle->mainui; screen.Get() != nullptr)
        screen->Getupdataui(dealt.ID, dealt.DIR);
    battle->UPdataFuwen = true;
}
}

void ZemmoManager::InitfuwenBody()
{
    // A hand that holds no card (a negative size is logged once) is dealt nothing.
    if (ZemmoRuneField::HandLimit(this) <= 0)
        return;
    runedealer::Deal(this, 1, true);
    runedealer::Deal(this, 2, true);
}

void ZemmoManager::InitFuwen()
{
    // A hand counts the cards drawn for it that are not on its bar yet.
    const int32_t most = ZemmoRuneField::HandLimit(this);
    const bool left = ZemmoRuneField::HandCount(this, 1) < most;
    const bool right = ZemmoRuneField::HandCount(this, 2) < most;
    if (left && right)
        runedealer::Deal(this, 0, false);
    else if (left || right)
        runedealer::Deal(this, left ? 1 : 2, true);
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
