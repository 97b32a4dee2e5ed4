/*
 * Shows the month's sign-in calendar and sends the sign-in request. The state is one 32-bit number
 * in the player data, read afresh through StoredMonSign: the top bit blocks another request today
 * and the lower bits mark the days. Init builds a UIMonCheckInMsg row for each reward record and
 * keeps it in msgList, and UpdateMsg refreshes those rows in place from the day and record they
 * remember. OnCheckIn does not alter the display itself, so a changed number shows only when
 * UpdateMsg or Init runs.
 */
#include "Game/UI/Event/UIMonCheckIn.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/ServerClock.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
namespace String = tavrec::vm::String;
using uikit::EventDelegate;
namespace corlib = tavrec::vm::corlib;

namespace
{
constexpr int32_t kMonSignPrizeRequest = 208;
// Bit 31 of MonSign: signed in today; bits 0 to 30 are the days.
constexpr uint32_t kMonSignedToday = 1u << 31;
constexpr uint32_t kMonSignDays = 31;

uint32_t StoredMonSign()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    // No player data reads as 0, meaning no day signed and today still open.
    return player.Get() != nullptr ? player->get_MonSign() : 0;
}

// Days 7, 14, 21 and 28 carry the prize of the month.
bool IsMonthlyPrizeDay(uint32_t day)
{
    // Zero needs its own test because 0 % 7 is also 0.
    return day != 0 && day % 7 == 0 && day <= 28;
}

void ShowMonSignedDays(Ref<uikit::UILabel> label)
{
    const uint32_t signedDays = UIMonCheckIn::SignedDays(StoredMonSign());
    SetLabelText(label, corlib::Concat({u"本月已签到 "_managed, UIConstValue::get_Greed().Get(),
                                        String::New(std::to_string(signedDays).c_str()), u" [-]次"_managed}));
}
}

void UIMonCheckIn::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIMonCheckIn::StartBody()
{
    UIBase::StartBody();
    if (Object::op_Implicit(bt_checkIn))
        EventDelegate::Add(bt_checkIn->onClick, EventDelegate::Callback::New<&UIMonCheckIn::OnCheckIn>(this));
}

void UIMonCheckIn::OnEnterBody()
{
    Init();
}

void UIMonCheckIn::OnExitBody()
{
    // The rows and the list are emptied together; otherwise msgList would keep references to
    // destroyed rows and UpdateMsg would walk over them.
    DestroyGridRows(go_msgList);
    msgList->Clear();
}

uint32_t UIMonCheckIn::SignedDaysBody(uint32_t monSign)
{
    uint32_t days = 0;
    // Counts the unbroken run of set bits from bit 0, not all the set bits: 0x80000007 gives 3,
    // and binary 1011 gives 2 because bit 2 is clear. The limit of 31 is tested first, so the
    // signed-today flag is never counted as a day.
    while (days < kMonSignDays && (monSign >> days & 1u) != 0)
        ++days;
    return days;
}

void UIMonCheckIn::Init()
{
    OnExit();
    ShowMonSignedDays(lb_time);
    for (uint32_t day : gamedata::TableKeysOf(ConfigsData::cfg_monCheckInRewards.Get()))
    {
        Ref<ConfigsData::TxtMonCheckIn> row =
            gamedata::TableRowOf(ConfigsData::cfg_monCheckInRewards.Get(), day);
        if (row.Get() == nullptr)
            continue;
        bool alive = true;
        // alive comes back false when building must stop; the method then returns at once without
        // touching the grid or the list again.
        if (Ref<UIMonCheckInMsg> msg = AddGridRow<UIMonCheckInMsg>(this, grid, go_msg, go_msgList, alive);
            msg.Get() != nullptr)
        {
            msg->Init(day, row);
            msgList->Add(msg);
        }
        if (!alive)
            return;
    }
    // Set once after the loop, so the grid is laid out with all its rows present.
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
}

void UIMonCheckIn::UpdateMsg()
{
    RecordCall("UIMonCheckIn.UpdateMsg");
    for (int32_t i = 0; i < msgList->Count(); ++i)
        if (Ref<UIMonCheckInMsg> day = msgList->Get(i); Object::op_Implicit(day))
            day->Init();
    ShowMonSignedDays(lb_time);
}

void UIMonCheckIn::OnCheckIn()
{
    // Tests the top bit alone, so days signed earlier in the month do not block today's request.
    if ((StoredMonSign() & kMonSignedToday) != 0)
    {
        if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
            boxes->CommonTips(u"今天已签到"_managed);
        return;
    }
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_MSGID(kMonSignPrizeRequest);
}

void UIMonCheckIn::OnDestroy()
{
    UnRegisterSelf();
    if (Ref<UIMonCheckIn> loaded = instance; loaded.Get() == this)
        instance = nullptr;
}

void UIMonCheckInMsg::Init(uint32_t day, Ref<ConfigsData::TxtMonCheckIn> mLocal)
{
    // Both values are remembered for the Init without arguments, which UpdateMsg uses to redraw
    // the row from the current sign-in number.
    localDay = day;
    local = mLocal;
    SetLabelText(lb_day, String::New(("第" + std::to_string(day) + "天").c_str()));
    // Without a record only the day title is written, and the other parts keep what they showed.
    if (mLocal.Get() == nullptr)
        return;
    if (Ref<UIItemBase> prize = item; Object::op_Implicit(prize))
    {
        prize->itemId = mLocal->itemId;
        prize->itemNum = mLocal->itemNum;
        if (IsMonthlyPrizeDay(day))
        {
            // On days 7, 14, 21 and 28 the item and its count come from a second table, keyed by
            // the server clock's month and not by the day. If that month has no row, the values
            // already taken from the day's record stand.
            const uint32_t month = uint32_t(ServerClockNow().month);
            if (Ref<ConfigsData::TxtMonCheckInChange> change =
                    gamedata::TableRowOf(ConfigsData::cfg_monCheckInChange.Get(), month);
                change.Get() != nullptr)
            {
                prize->itemId = change->itemId;
                prize->itemNum = change->itemNum;
            }
        }
        prize->Init();
        // The day's own frame, in place of the one the item's colour gave.
        if (Object::op_Implicit(prize) && Object::op_Implicit(prize->sp_color))
            prize->sp_color->set_spriteName(UIMethod::SetItemColorIcon(mLocal->itemColor));
    }
    // Day n is held in bit n - 1, so day 1 reads bit 0 and day 31 reads bit 30. The range test
    // comes first because day 0 would shift by a huge unsigned number, and day 32 would read the
    // signed-today flag.
    ShowPart(go_hasCheckIn, day >= 1 && day <= kMonSignDays && (StoredMonSign() >> (day - 1) & 1u) != 0);
    if (Ref<uikit::UILabel> vip = lb_vip; Object::op_Implicit(vip))
    {
        // A vip of 0 means the day has no bonus, and the label is hidden with its old text left in
        // place. With vip 2 and multiple 3 the label reads "V2 3倍", each half in its own colour.
        const bool bonus = mLocal->vip != 0;
        if (bonus)
            vip->set_text(
                corlib::Concat({UIConstValue::get_Yellow().Get(), u"V"_managed,
                                String::New(std::to_string(mLocal->vip).c_str()), u" [-]"_managed,
                                UIConstValue::get_Greed().Get(),
                                String::New(std::to_string(mLocal->multiple).c_str()), u"倍"_managed}));
        vip->get_gameObject()->SetActive(bonus);
    }
}

void UIMonCheckInMsg::Init()
{
    Init(localDay, local);
}
}
