/*
 * Shows one day of the check-in page and sends the player's check-in request. Init fills the day
 * label and reward icon from the reward table, while SetState derives the button, its caption and
 * the checked mark from the flags in the player's Sign value. Both read the day field, which must
 * be set first. A tap just sends the request, so the display changes when SetState is called
 * again.
 */
#include "Game/UI/Event/UICheckInMsg.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Event/UICheckItemMsg.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>
#include <set>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;

namespace
{
// The check-in page's reward group, and the flag of a check-in made today.
constexpr uint32_t kCheckInGroup = 1;
// Day n is read from flag n of the same Sign value, so a day numbered 8 would share this flag.
constexpr int32_t kCheckedToday = 8;
// For this reward type itemId is a key of the hero table, which Init checks before showing the
// icon.
constexpr uint32_t kCheckInHeroReward = 2;

// A day whose reward the tables lack: logged once a day (main thread only).
void LogMissingCheckInDay(int32_t day, const std::string& what)
{
    // Keyed by day alone, so a second kind of problem on the same day is not logged.
    static std::set<int32_t> s_Logged;
    if (s_Logged.insert(day).second)
        gamelogin::Debuger::LogError(tavrec::vm::String::New(("UICheckInMsg: " + what + " for day " + std::to_string(day) +
                                                               " of check-in group " + std::to_string(kCheckInGroup)).c_str()));
}

bool HasHeroRow(uint32_t id)
{
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>> heroes = ConfigsData::cfg_hero;
    Ref<ConfigsData::Hero> row;
    // A key stored with a null row counts as missing too.
    return heroes.Get() != nullptr && heroes->TryGetValue(id, &row) && row.Get() != nullptr;
}

// Days count from 1 and the list from 0, so day 7 reads index 6. Null covers a missing table,
// group or day, and Init treats them alike.
Ref<ConfigsData::TxtCheckInfo> CheckInReward(int32_t day)
{
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtCheckInRewards>>> groups = ConfigsData::cfg_checkInRewards;
    Ref<ConfigsData::TxtCheckInRewards> group;
    if (day < 1 || groups.Get() == nullptr || !groups->TryGetValue(kCheckInGroup, &group) || group.Get() == nullptr)
        return nullptr;
    Ref<corlib::List<Ref<ConfigsData::TxtCheckInfo>>> days = group->checkInfo;
    if (days.Get() == nullptr || day > days->Count())
        return nullptr;
    return days->Get(day - 1);
}

bool SignFlag(int32_t flag)
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    // Flags count from 1 to 32, and anything outside that reads as not set. Before the player
    // record arrives each flag is false, so days look unchecked.
    return flag >= 1 && flag <= 32 && player.Get() != nullptr && UIMethod::GetBinary(player->get_Sign(), flag) == 1;
}
}

void UICheckInMsg::Start()
{
    if (Object::op_Implicit(bt_checkIn))
        uikit::EventDelegate::Add(bt_checkIn->onClick, uikit::EventDelegate::Callback::New<&UICheckInMsg::OnCheckIn>(this));
}

void UICheckInMsg::Init()
{
    // The label is set before the lookup, so the day number shows even when its reward is missing.
    SetLabelText(lb_day, tavrec::vm::String::New(("第" + std::to_string(day) + "天").c_str()));
    Ref<ConfigsData::TxtCheckInfo> reward = CheckInReward(day);
    if (reward.Get() == nullptr)
    {
        LogMissingCheckInDay(day, "no reward");
        return;
    }
    // Stops before the icon is given a hero id that has no row; the icon then keeps what it had.
    if (reward->type == kCheckInHeroReward && !HasHeroRow(reward->itemId))
    {
        LogMissingCheckInDay(day, "no hero row " + std::to_string(reward->itemId));
        return;
    }
    if (Ref<UICheckItemMsg> icon = item; Object::op_Implicit(icon))
        icon->Init(reward->itemId, reward->type, reward->itemNum, reward->itemColor);
}

void UICheckInMsg::SetState(int32_t mDay)
{
    if (Object::op_Implicit(sp_state))
        sp_state->set_spriteName(u"ui_dljl_qddb"_managed);
    const bool checked = SignFlag(day);
    // With mDay 3 and flags 1 and 2 set, day 3 is open and day 4 waits. Once flags 3 and 8 are
    // set, day 3 is checked and day 4 stays closed, even if mDay is already 4.
    const bool open = !checked && !SignFlag(kCheckedToday) && day == mDay;
    if (Object::op_Implicit(bt_checkIn))
    {
        // A checked day hides the whole button, so its enabled state and caption are updated just
        // for unchecked days.
        bt_checkIn->get_gameObject()->SetActive(!checked);
        if (!checked)
            bt_checkIn->set_isEnabled(open);
    }
    if (!checked)
        SetLabelText(lb_checkIn, open ? StringRef(u"签  到"_managed) : StringRef(u"待签到"_managed));
    ShowPart(go_haschecked, checked);
}

void UICheckInMsg::OnCheckIn()
{
    // The request carries no day, so this row's day is not passed along. Without a send handler
    // the tap does nothing.
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_SIGN_PRIZE();
}

void UICheckInMsg::OnDestroy()
{
    item = nullptr;
    lb_day = nullptr;
    bt_checkIn = nullptr;
    go_haschecked = nullptr;
    sp_state = nullptr;
    lb_checkIn = nullptr;
}
}
