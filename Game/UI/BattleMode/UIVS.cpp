#include "Game/UI/BattleMode/UIVS.tav.h"

#include "Game/Msg/Classes/CampFightLog.tav.h"
#include "Game/Msg/Classes/FightPlayer.tav.h"
#include "Game/Msg/Classes/LogPlayer.tav.h"
#include "Game/UI/StandInCalls.h"

#include <string>

namespace gameui
{
namespace
{
// "PlayerId/Camp".
std::string PlayerText(Ref<msg::FightPlayer> player)
{
    return player.Get() == nullptr ? "null" : ArgText(player->get_PlayerId()) + "/" + ArgText(player->get_Camp());
}
}

void UIVS::AddReport(Ref<msg::CampFightLog> report)
{
    std::string ids;
    ListOf<msg::LogPlayer> players = report.Get() != nullptr ? report->get_Players() : ListOf<msg::LogPlayer>();
    for (int32_t i = 0; players.Get() != nullptr && i < players->Count(); ++i)
    {
        Ref<msg::LogPlayer> player = players->Get(i);
        ids += (i > 0 ? ";" : "") + (player.Get() != nullptr ? ArgText(player->get_Id()) : std::string("null"));
    }
    RecordCall(CallText("UIVS.AddReport", {ids}));
}

void UIVS::AddPlayer(Ref<msg::FightPlayer> player)
{
    RecordCall(CallText("UIVS.AddPlayer", {PlayerText(player)}));
}

void UIVS::CreatLeft()
{
    RecordCall("UIVS.CreatLeft");
}

void UIVS::CreatRight()
{
    RecordCall("UIVS.CreatRight");
}

void UIVS::SelfInfo()
{
    RecordCall("UIVS.SelfInfo");
}

void UIVS::CreatReport()
{
    RecordCall("UIVS.CreatReport");
}

void UIVS::DelPlayer(Ref<msg::FightPlayer> player)
{
    RecordCall(CallText("UIVS.DelPlayer", {PlayerText(player)}));
}
}
