// The networked battle's coordinator: the other player's end records and rune placements, and the
// count of syncs sent without an answer.
#include "Game/Battle/ZemmoManager.tav.h"

#include "Game/Battle/HeroGameData.tav.h"
#include "Game/Battle/Rules/MainWarManager.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/FRuneData.tav.h"
#include "Game/Msg/Classes/WarEndData.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
namespace
{
using tavrec::vm::Ref;

// A record the coordinator cannot apply is logged once a battle and dropped.
void Missing(ServerClinet& link, const std::string& what)
{
    if (link.loggedMissing)
        return;
    link.loggedMissing = true;
    gamelogin::Debuger::LogError(tavrec::vm::String::New(("ServerClinet: " + what + ": the record is dropped").c_str()));
}

int32_t OwnSide(Ref<ZemmoManager> battle)
{
    Ref<HeroGameData> data = battle->GameData;
    return data.Get() != nullptr ? data->PlayerLR : 1;
}
}

bool ServerClinet::GetInternet()
{
    return internet;
}

bool ServerClinet::GetServer()
{
    return IS_Server;
}

Ref<msg::CBoutData> ServerClinet::SetBoutdata()
{
    ++boutRecords;
    hasARP = true;
    ++Num_degree;
    return boutdata;
}

bool ServerClinet::GetINTARP()
{
    if (Num_degree > 2 && hasARP)
        Is_ARP = true;
    return Is_ARP;
}

void ServerClinet::ReceiveServerEndEnddata(Ref<msg::WarEndData> warEndData)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle.Get() == nullptr)
        return Missing(*this, "an end record without a battle");
    if (Ref<WarMainUI> screen = battle->mainui; ovrinengine::Object::op_Implicit(screen))
        screen->hasInter(true);
    // Removing the popup ran its scripts: the battle is looked up again.
    battle = ZemmoManager::_instance;
    if (battle.Get() == nullptr || warEndData.Get() == nullptr || battle->Is_GameOver)
        return;
    const int32_t own = OwnSide(battle);
    const int32_t team = warEndData->get_Team();
    switch (warEndData->get_Finish())
    {
    case 0:
        if (team == 1)
        {
            Team_left = true;
            Is_ARP_left = false;
        }
        else if (team == 2)
        {
            Team_Right = true;
            Is_ARP_Right = false;
        }
        break;
    case 1: battle->warstate = own == 1 ? ZemmoManager::Win : ZemmoManager::Fail; break;
    case 2: battle->warstate = own == 1 ? ZemmoManager::Fail : ZemmoManager::Win; break;
    case 4:
        battle->ReplaceTeamLR();
        Replacetheteam = true;
        break;
    case 5:
        if (own == 1)
            battle->ReplaceTeamL(team);
        else if (own == 2)
            battle->ReplaceTeamR(team);
        break;
    case 6:
        if (own == 1)
            battle->ReplaceTeamR(team);
        else
            battle->ReplaceTeamL(team);
        break;
    case 7:
        Re_left = true;
        Is_ARP_left = false;
        break;
    case 8:
        Re_right = true;
        Is_ARP_Right = false;
        break;
    default: break;
    }
}

void ServerClinet::ReceiveServerInternetFrune(Ref<msg::FRuneData> frunedata)
{
    if (!IS_Server || frunedata.Get() == nullptr)
        return;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle.Get() == nullptr)
        return Missing(*this, "a rune placement without a battle");
    if (battle->Is_GameOver)
        return;
    // The placing player's own team is on its left: this client's left when both are the same side.
    const bool sameSide = frunedata->get_Lplayer() == frunedata->get_Team();
    const bool left = OwnSide(battle) == 1 ? sameSide : !sameSide;
    Ref<ZemmoTeam> side = left ? battle->ZemmoTeamLeft : battle->ZemmoTeamRight;
    Ref<ZemmoHero> hero = side.Get() != nullptr ? side->Find(frunedata->get_PosCell()) : Ref<ZemmoHero>();
    if (hero.Get() == nullptr)
        return Missing(*this, "a rune placement on the empty " + std::string(left ? "left" : "right") + " cell " +
                                  std::to_string(frunedata->get_PosCell()));
    if (mainwar.Get() == nullptr)
    {
        mainwar = tavrec::vm::New<MainWarManager>();
        mainwar->InitCringnode();
    }
    Ref<MainWarManager> rounds = mainwar;
    rounds->RuneRuning(frunedata->get_Id(), hero, frunedata->get_Lplayer());
}
}
