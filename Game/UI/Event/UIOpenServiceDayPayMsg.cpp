/*
 * Drives one reward row that is shared by four event lists: total top-up, daily top-up, looping
 * top-up and limited level-up. Init stores the row key and the kind, builds the reward cells and
 * ends in UpdateMsg, which can also be run alone to refresh the row. UpdateMsg compares the
 * player's progress with the row's threshold and sets the claim button and the claimed mark. A
 * click sends the claim and changes no widget itself; the row follows the activity record at its
 * next refresh.
 */
#include "Game/UI/Event/UIOpenServiceDayPayMsg.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/ActivityInfo.tav.h"
#include "Game/Msg/Classes/LoopPrize.tav.h"
#include "Game/Msg/Classes/LvTime.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/Items/UILevelUpItem.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;
namespace corlib = tavrec::vm::corlib;

namespace
{
constexpr uint32_t kRewardItemKind = 1;
// The looping rows count one claim more for each hundred yuan past the threshold.
constexpr float kLoopPayClaimStep = 100.0f;

using ServiceRows = corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenService>>;

// Picks the config table by kind. The same slot number can exist in several of these tables, so
// slot has no meaning without type.
Ref<ServiceRows> GoalTable(uint32_t kind)
{
    switch (kind)
    {
    case UIOpenServiceDayPayMsg::kAddPay:
        return ConfigsData::cfg_open_addPay;
    case UIOpenServiceDayPayMsg::kDayPay:
        return ConfigsData::cfg_open_DayPay;
    case UIOpenServiceDayPayMsg::kLoopPay:
        return ConfigsData::cfg_open_loopPay;
    case UIOpenServiceDayPayMsg::kLimitedLvUp:
        return ConfigsData::cfg_open_limitedLvUp;
    default:
        return nullptr;
    }
}

float TopUpTotal()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    Ref<msg::VipInfo> vip = player.Get() != nullptr ? player->get_Vip() : nullptr;
    return vip.Get() != nullptr ? vip->get_Rmb() : 0.0f;
}

// The amount held against a row's threshold, in that kind's own unit: yuan for the top-up kinds,
// levels for limited level-up. The default branch serves both the total and the looping kinds,
// which share the player's top-up total. A missing record counts as 0.
float Progress(uint32_t kind, Ref<msg::ActivityInfo> info)
{
    switch (kind)
    {
    case UIOpenServiceDayPayMsg::kDayPay:
        return info.Get() != nullptr ? info->get_DateRmb() : 0.0f;
    case UIOpenServiceDayPayMsg::kLimitedLvUp:
    {
        Ref<msg::PlayerData> player = UIGlobal::playerdata;
        return player.Get() != nullptr ? float(player->get_Lv()) : 0.0f;
    }
    default:
        return TopUpTotal();
    }
}

// Row n is claimed when bit (n - 1) mod 32 is set.
bool BitClaimed(uint32_t bits, uint32_t row)
{
    // Row 1 is bit 0 and row 32 is bit 31. The modulo keeps the shift below 32, since a larger
    // shift of a 32-bit value is undefined; row 33 therefore reads bit 0 again.
    return ((bits >> ((row - 1u) % 32u)) & 1u) != 0;
}

void ShowButton(Ref<uikit::UIButton> button, bool shown)
{
    if (Object::op_Implicit(button))
        button->get_gameObject()->SetActive(shown);
}

// Level rewards have a message of their own that takes only the slot. For the others the kind
// number itself is sent, so the values of those constants are part of the protocol and can't be
// renumbered on this side alone.
void SendRowClaim(uint32_t kind, uint32_t slot)
{
    Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend;
    if (send.Get() == nullptr)
        return;
    if (kind == UIOpenServiceDayPayMsg::kLimitedLvUp)
        send->SEND_CG_REQ_REQ_GET_TIME_LV_PRIZE(slot);
    else
        send->SEND_CG_REQ_REQ_GET_ACTIVITY_PRIZE(kind, slot);
}
}

void UIOpenServiceDayPayMsg::Start()
{
    if (Object::op_Implicit(bt_get))
        EventDelegate::Add(bt_get->onClick, EventDelegate::Callback::New<&UIOpenServiceDayPayMsg::OnGet>(this));
}

void UIOpenServiceDayPayMsg::Init(uint32_t id, uint32_t kind)
{
    slot = id;
    type = kind;
    Ref<ConfigsData::TxtOpenService> row = gamedata::TableRowOf(GoalTable(type), slot);
    // The looping row keeps the widgets it made the first time.
    const bool keepWidgets = type == kLoopPay && go_items.Get() != nullptr && go_items->Count() > 0;
    if (row.Get() != nullptr && !keepWidgets)
    {
        ListOf<ConfigsData::TxtReward> rewards = UIMethod::GetReward(row->rewardId, UIMethod::RewardType::OTHER);
        for (int32_t i = 0; rewards.Get() != nullptr && i < rewards->Count(); ++i)
        {
            Ref<ConfigsData::TxtReward> reward = rewards->Get(i);
            if (reward.Get() == nullptr)
                continue;
            bool alive = true;
            if (Ref<UILevelUpItem> cell = AddGridRow<UILevelUpItem>(this, grid, go_item,
                                                                     type == kLoopPay ? go_items.Get() : nullptr, alive);
                cell.Get() != nullptr)
            {
                cell->itemId = reward->itemId;
                cell->itemNum = reward->num;
                cell->recType = kRewardItemKind;
                // The qualified name calls the UIItemBase version directly, without virtual
                // dispatch, so an override in UILevelUpItem is not run.
                cell->UIItemBase::Init();
            }
            // Adding a cell can end this row. The flag is a local variable, so it can be read
            // without touching members, and the method must leave before it uses grid again.
            if (!alive)
                return;
        }
        if (Object::op_Implicit(grid))
            grid->repositionNow = true;
    }
    UpdateMsg();
}

void UIOpenServiceDayPayMsg::UpdateMsg()
{
    Ref<ConfigsData::TxtOpenService> row = gamedata::TableRowOf(GoalTable(type), slot);
    // An unknown slot or kind leaves the row's widgets as they are.
    if (row.Get() == nullptr)
        return;
    Ref<msg::ActivityInfo> info = UIGlobal::activityInfo;
    const float progress = Progress(type, info);
    SetLabelText(lb_payNum, corlib::Concat(row->parameter, type == kLimitedLvUp ? u"级"_managed : u"元"_managed));
    switch (type)
    {
    case kAddPay:
    case kDayPay:
    {
        // Both kinds keep their claims as a bit set, each in its own field of the record. Without
        // a record no bit is set, so the row counts as unclaimed.
        const uint32_t bits =
            info.Get() == nullptr ? 0 : type == kAddPay ? info->get_Addprize() : info->get_DatePrize();
        const bool claimed = BitClaimed(bits, slot);
        ShowPart(go_hasGet, claimed);
        // The button is hidden, not greyed, unless the row can be claimed now; reaching the
        // threshold exactly is enough.
        ShowButton(bt_get, !claimed && progress >= float(row->parameter));
        break;
    }
    case kLoopPay:
    {
        float due = 0.0f;
        ListOf<msg::LoopPrize> loops = info.Get() != nullptr ? info->get_LoopPrize() : nullptr;
        // The record holds the next sum due for each looping row, found by slot. With no entry for
        // this slot, due stays 0.
        for (int32_t i = 0; loops.Get() != nullptr && i < loops->Count(); ++i)
            if (Ref<msg::LoopPrize> loop = loops->Get(i); loop.Get() != nullptr && loop->get_Cn() == slot)
            {
                due = float(loop->get_NextRmb());
                break;
            }
        const bool reached = progress >= due;
        // A looping row can be claimed again and again, so it has no claimed mark; its button
        // stays visible and is only disabled between claims.
        if (Object::op_Implicit(bt_get))
            bt_get->set_isEnabled(reached);
        // Counts the claims that are open. With 350 paid and 100 due, (350 - 100) / 100 + 1 = 3.5
        // is cut to ×3; with exactly 100 paid it is ×1. The added 1 is the claim earned by
        // reaching the due sum itself.
        SetLabelText(lb_getNum, reached ? StringRef(corlib::Concat(u"×"_managed, int32_t((progress - due) / kLoopPayClaimStep + 1.0f)))
                                        : u""_managed);
        break;
    }
    case kLimitedLvUp:
    {
        ListOf<msg::LvTime> prizes = info.Get() != nullptr ? info->get_LvPrize() : nullptr;
        // For level rewards the record's state decides, not the progress: 1 shows the button,
        // above 1 shows the claimed mark, and 0 shows neither. If no entry has this slot, both
        // widgets keep their last state.
        for (int32_t i = 0; prizes.Get() != nullptr && i < prizes->Count(); ++i)
            if (Ref<msg::LvTime> prize = prizes->Get(i); prize.Get() != nullptr && prize->get_Id() == slot)
            {
                const uint32_t state = prize->get_State();
                ShowPart(go_hasGet, state > 1);
                ShowButton(bt_get, state == 1);
                break;
            }
        break;
    }
    default:
        break;
    }
    if (type == kAddPay)
        SetLabelText(lb_payDesc, u"累计充值"_managed);
}

void UIOpenServiceDayPayMsg::OnGet()
{
    if (type != kLimitedLvUp)
        gamelogin::Debuger::Log(corlib::Concat(type, u":"_managed, slot));
    SendRowClaim(type, slot);
}
}
