#include "Game/Battle/ZemmoManager.tav.h"

#include "Game/Battle/Rules/CALGRuneBase.tav.h"
#include "Game/Battle/Rules/MFuwen.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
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

namespace runedealer
{
// Hands one dealt rune to the battle screen, which drops an empty deck's id 0.
void Deal(ZemmoManager* battle, int32_t side, bool chosen)
{
    Ref<CALGRuneBase> decks = battle->mfuwen.Get() != nullptr ? Ref<CALGRuneBase>(battle->mfuwen->CALGRune) : Ref<CALGRuneBase>();
    if (decks.Get() == nullptr)
        return;
    const SRune dealt = decks->GetRunePlayOne(side, chosen);
    if (Ref<WarMainUI> screen = battle->mainui; screen.Get() != nullptr)
        screen->Getupdataui(dealt.ID, dealt.DIR);
}

bool HasRoom(ListOf<WarFuwenBase> bar, int32_t most)
{
    return bar.Get() == nullptr || bar->Count() < most;
}
}

void ZemmoManager::Initfuwen()
{
    runedealer::Deal(this, 1, true);
    runedealer::Deal(this, 2, true);
    UPdataFuwen = true;
}

void ZemmoManager::InitFuwen()
{
    Ref<WarMainUI> screen = mainui;
    const int32_t most = mfuwen.Get() != nullptr ? mfuwen->m_Nfuwen : 0;
    const bool left = screen.Get() != nullptr && runedealer::HasRoom(screen->m_ObjectFuwenLeft, most);
    const bool right = screen.Get() != nullptr && runedealer::HasRoom(screen->m_ObjectFuwenRight, most);
    if (!left && !right)
        return;
    if (left && right)
        runedealer::Deal(this, 0, false);
    else
        runedealer::Deal(this, left ? 1 : 2, true);
    UPdataFuwen = true;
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
