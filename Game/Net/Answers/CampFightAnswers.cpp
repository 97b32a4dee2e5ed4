// The camp battle and player fight answers: kill reports, players joining and leaving a camp, and
// friend duel invitations.

#include "Game/Net/Answers/Answers.h"

#include "Game/Msg/Classes/CampFightInfo.tav.h"
#include "Game/Msg/Classes/CampFightLog.tav.h"
#include "Game/Msg/Classes/ExitCampFight.tav.h"
#include "Game/Msg/Classes/FightPlayer.tav.h"
#include "Game/Msg/Classes/FriendPk.tav.h"
#include "Game/Msg/Classes/PkFightData.tav.h"
#include "Game/UI/BattleMode/UIVS.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace gamenet::answers
{
namespace
{
using gameui::UI;
using gameui::UIGlobal;

// FightPlayer::Camp of the right (Lm) camp; any other value is the left (Bl) camp.
constexpr uint32_t kLmCamp = 1;

Ref<gameui::UIVS> CampScreen()
{
    return OpenScreen<gameui::UIVS>(UI::VS);
}

// The camp battle record, started empty when there is none.
Ref<msg::CampFightInfo> CampRecord()
{
    return RecordOrNew<msg::CampFightInfo>(UIGlobal::campFightInfo);
}

int32_t IndexOfPlayer(ListOf<msg::FightPlayer> players, uint32_t id)
{
    for (int32_t i = 0; players.Get() != nullptr && i < players->Count(); ++i)
        if (Ref<msg::FightPlayer> player = players->Get(i); player.Get() != nullptr && player->get_PlayerId() == id)
            return i;
    return -1;
}

void OnPkFightData(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("PkFightData");
    Ref<msg::PkFightData> fight = msg::PkFightData::Deserialize(body);
    Log("ID_CampFightData:" + std::to_string(fight->get_Slot()));
    gameui::UIMethod::EnterVSFight(fight);
}

void OnCampFightLog(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("CampFightLog");
    Ref<msg::CampFightLog> report = msg::CampFightLog::Deserialize(body);
    RecordOrNew<corlib::List<Ref<msg::CampFightLog>>>(UIGlobal::campFightLogs)->Add(report);
    if (Ref<gameui::UIVS> screen = CampScreen(); screen.Get() != nullptr)
        screen->AddReport(report);
}

// Copies the fields present into the held record, each with its screen refresh; absent fields
// keep their stored values.
void OnCampFightInfo(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("CampFightInfo");
    Ref<msg::CampFightInfo> info = msg::CampFightInfo::Deserialize(body);
    gameui::UITimer::CheckTime();
    Ref<msg::CampFightInfo> record = CampRecord();
    // Each refresh may close the screen: look it up again before the next.
    if (info->hasBl)
    {
        record->set_Bl(info->get_Bl());
        if (Ref<gameui::UIVS> screen = CampScreen(); screen.Get() != nullptr)
            screen->CreatLeft();
    }
    if (info->hasBlScore)
        record->set_BlScore(info->get_BlScore());
    if (info->hasLm)
    {
        record->set_Lm(info->get_Lm());
        if (Ref<gameui::UIVS> screen = CampScreen(); screen.Get() != nullptr)
            screen->CreatRight();
    }
    if (info->hasWin)
        record->set_Win(info->get_Win());
    if (info->hasLmScore)
        record->set_LmScore(info->get_LmScore());
    if (info->hasMydata)
        record->set_Mydata(info->get_Mydata());
    if (Ref<gameui::UIVS> screen = CampScreen(); screen.Get() != nullptr)
        screen->SelfInfo();
    if (Ref<gameui::UIVS> screen = CampScreen(); screen.Get() != nullptr)
        screen->CreatReport();
}

void OnFightPlayer(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("FightPlayer");
    Ref<msg::FightPlayer> player = msg::FightPlayer::Deserialize(body);
    Ref<msg::CampFightInfo> record = CampRecord();
    ListOf<msg::FightPlayer> camp = player->get_Camp() == kLmCamp
        ? ListOrEmpty<msg::FightPlayer>(record, &msg::CampFightInfo::get_Lm, &msg::CampFightInfo::set_Lm)
        : ListOrEmpty<msg::FightPlayer>(record, &msg::CampFightInfo::get_Bl, &msg::CampFightInfo::set_Bl);
    if (IndexOfPlayer(camp, player->get_PlayerId()) < 0)
        camp->Add(player);
    if (Ref<gameui::UIVS> screen = CampScreen(); screen.Get() != nullptr)
        screen->AddPlayer(player);
}

// Takes the player out of the camp list when listed there; whether it was.
bool LeaveCamp(ListOf<msg::FightPlayer> camp, uint32_t id)
{
    const int32_t at = IndexOfPlayer(camp, id);
    if (at < 0)
        return false;
    Log("find");
    Ref<msg::FightPlayer> leaving = camp->Get(at);
    if (Ref<gameui::UIVS> screen = CampScreen(); screen.Get() != nullptr)
        screen->DelPlayer(leaving);
    // The screen may have edited the list: find the entry again.
    if (const int32_t now = camp->IndexOf(leaving); now >= 0)
        camp->RemoveAt(now);
    return true;
}

void OnExitCampFight(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("ExitCampFight");
    Ref<msg::ExitCampFight> exit = msg::ExitCampFight::Deserialize(body);
    Ref<msg::CampFightInfo> record = UIGlobal::campFightInfo;
    if (record.Get() == nullptr)
        return;
    if (!LeaveCamp(record->get_Lm(), exit->get_Id()))
        LeaveCamp(record->get_Bl(), exit->get_Id());
}

void OnFriendPk(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("FriendPk");
    Ref<msg::FriendPk> invitation = msg::FriendPk::Deserialize(body);
    // An invitation during a battle is dropped: the inviter gets no answer.
    if (UIGlobal::currentUI == UI::FIGHTING)
        return;
    UIGlobal::friendPK = invitation;
    StringRef name = invitation->get_Name();
    const std::string inviter = name.Get() != nullptr ? String::ToUtf8(name.Get()) : std::string();
    gameui::UIPopupManager::ConfirmTips(gameui::ConfirmType::FRIENDPK, String::New("切磋邀请"),
                                        String::New((inviter + "申请和你切磋，是否同意？").c_str()));
}

constexpr Answer kCampFightAnswers[] = {
    {145, OnPkFightData}, {152, OnCampFightLog}, {153, OnCampFightInfo}, {154, OnFightPlayer}, {155, OnExitCampFight}, {157, OnFriendPk},
};
}

std::span<const Answer> CampFightAnswers()
{
    return kCampFightAnswers;
}
}
