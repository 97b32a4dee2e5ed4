/*
 * Runs the hub screen of timed event tabs: it works out which tabs are open, lays them out in a
 * column, picks a default page and shows that page with the time its window has left. The screen
 * needs both the player record and the activity record; until they are held the tabs are disabled,
 * a waiting box is up, and Update enters the screen again once both are there. SetButton must run
 * before Init, because it sets aType, the page type that Init reads. A click on another tab
 * changes aType and runs Init again.
 */
#include "Game/UI/Event/UIOpenServiceActivity.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Msg/Classes/ActivityInfo.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Event/UIOpenSerAddPay.tav.h"
#include "Game/UI/Event/UIOpenSerCornucopia.tav.h"
#include "Game/UI/Event/UIOpenSerCtsConsume.tav.h"
#include "Game/UI/Event/UIOpenSerDayPay.tav.h"
#include "Game/UI/Event/UIOpenSerFirstPay.tav.h"
#include "Game/UI/Event/UIOpenSerLoopPay.tav.h"
#include "Game/UI/Event/UIOpenSerLuckyRoller.tav.h"
#include "Game/UI/Event/UIOpenServiceConsumeRank.tav.h"
#include "Game/UI/Event/UIOpenServiceLimitedLvUp.tav.h"
#include "Game/UI/Event/UIOpenserCheckIn.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "Managed/UIKit/UIToggledOffset.tav.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;
using Type = UIOpenServiceActivity::ActivityType;
using Event = UIOpenServiceActivity::ActivityEvent;
namespace String = tavrec::vm::String;
namespace corlib = tavrec::vm::corlib;

namespace
{
constexpr int32_t kActivityInfoRequest = 211;
// Counts the types that have a window. They come before FirsPay in the enum, so an index below
// this number is also a valid index into kTypeKeys, which has to keep the enum's order.
constexpr int kTimedTabs = 9;
// The key of each type's window (ActivityType order); the first top-up gift has none.
constexpr Event kTypeKeys[kTimedTabs] = {Event::DAYPAY,     Event::CONSUMERANK, Event::ADDPAY,
                                         Event::LIMITEDLVUP, Event::CORNUCOPIA,  Event::LOOPPAY,
                                         Event::CHECKIN,     Event::LUCKYROLLER, Event::CTSCONSUME};
// The order in which SetButton sets the tabs' open state.
constexpr Type kOpenOrder[kTimedTabs] = {Type::AddPay,     Type::CheckIn, Type::ConsumeRank,
                                         Type::Cornucopia, Type::CtsConsume, Type::DayPay,
                                         Type::LimitedLvUp, Type::LoopPay, Type::LuckyRoller};
// The order in which the default page is picked; the roulette is never the default.
constexpr Type kDefaultOrder[] = {Type::DayPay,     Type::ConsumeRank, Type::AddPay,     Type::LimitedLvUp,
                                  Type::Cornucopia, Type::LoopPay,     Type::CheckIn,    Type::CtsConsume};
constexpr int64_t kTicksPerMinute = 600000000;
// The two arrow limits overlap on purpose of layout: between 0.3 and 0.7 both arrows show.
constexpr float kUpArrowAbove = 0.3f;
constexpr float kDownArrowBelow = 0.7f;

// Maps a type to its tab button, so the loops over types need no second list of widgets. A value
// outside the enum gives null, and a widget field may itself be unset, so callers test the result
// before using it.
Ref<uikit::UIButton> Tab(Ref<UIOpenServiceActivity> hub, Type type)
{
    switch (type)
    {
    case Type::DayPay:
        return hub->tg_dayPay;
    case Type::ConsumeRank:
        return hub->tg_conRank;
    case Type::AddPay:
        return hub->tg_addPay;
    case Type::LimitedLvUp:
        return hub->tg_limitedLvUp;
    case Type::Cornucopia:
        return hub->tg_cornucopia;
    case Type::LoopPay:
        return hub->tg_loopPay;
    case Type::CheckIn:
        return hub->tg_checkIn;
    case Type::LuckyRoller:
        return hub->tg_luckyRoller;
    case Type::CtsConsume:
        return hub->tg_ctsConsume;
    case Type::FirsPay:
        return hub->tg_firstpay;
    }
    return nullptr;
}

// A tab that is unset or destroyed counts as disabled, so SetButton can't choose it as the default
// page.
bool TabEnabled(Ref<uikit::UIButton> tab)
{
    return Object::op_Implicit(tab) && tab->get_isEnabled();
}

// A negative key is turned away before the cast; as uint32_t, -1 would become 4294967295 and be
// looked up as a real key. Callers take a null row as "no window".
Ref<ConfigsData::TxtOpenActivities> WindowRow(int32_t key)
{
    return key < 0 ? nullptr : gamedata::TableRowOf(ConfigsData::cfg_OpenActivities.Get(), uint32_t(key));
}

// At least two digits, the sign before them ("00" format).
std::string TwoDigits(int64_t value)
{
    // The sign is written apart from the number because %02lld counts it as one of the two places:
    // -5 would come out as "-5", not "-05".
    char text[32];
    std::snprintf(text, sizeof text, "%s%02lld", value < 0 ? "-" : "", static_cast<long long>(std::llabs(value)));
    return text;
}

// "[00ff66]DD[-]天[00ff66]HH[-]时[00ff66]M[-]分" of the time left to the window's end; the three
// "∞" without an end.
StringRef TimeLeftText(Ref<ConfigsData::TxtOpenActivities> row)
{
    const std::string green = "[00ff66]";
    // A start time of 0 marks a window without limits, the same rule that CheckTimeBody uses. A
    // null row gets the same text, which is how Init shows the first top-up page.
    if (row.Get() == nullptr || row->startTime == 0)
        return String::New((green + "∞[-]天" + green + "∞[-]时" + green + "∞[-]分").c_str());
    tavrec::vm::corlib::DateTime end = UITimer::TimeChange(row->endTime);
    tavrec::vm::corlib::DateTime now = UITimer::ServerTime;
    // Whole minutes, hours and days of the span, each truncated toward zero.
    const int64_t minutes = (end.get_Ticks() - now.get_Ticks()) / kTicksPerMinute;
    // For 1565 minutes left, days are 1565 / 1440 = 1, hours are 1565 / 60 % 24 = 26 % 24 = 2 and
    // minutes are 1565 % 60 = 5, so the text reads 01, 02 and 5. Only days and hours are padded to
    // two digits.
    return String::New((green + TwoDigits(minutes / 1440) + "[-]天" + green + TwoDigits(minutes / 60 % 24) + "[-]时" +
                        green + std::to_string(minutes % 60) + "[-]分")
                           .c_str());
}

bool RecordsHeld()
{
    return UIGlobal::playerdata.Get() != nullptr && UIGlobal::activityInfo.Get() != nullptr;
}

void ShowWaiting(bool shown)
{
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
        boxes->ShowReconnect(shown);
}
}

void UIOpenServiceActivity::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIOpenServiceActivity::StartBody()
{
    UIBase::StartBody();
    // The tabs share one handler, which finds out from UIButton::current which of them was
    // clicked. The bound includes FirsPay, the tab without a window.
    for (int t = 0; t <= int(Type::FirsPay); ++t)
        if (Ref<uikit::UIButton> tab = Tab(this, Type(t)); Object::op_Implicit(tab))
            EventDelegate::Add(tab->onClick, EventDelegate::Callback::New<&UIOpenServiceActivity::OnChange>(this));
    if (Object::op_Implicit(proBar))
    {
        EventDelegate::Add(proBar->onChange, EventDelegate::Callback::New<&UIOpenServiceActivity::UpdatePBar>(this));
        proBar->set_enabled(true);
    }
}

void UIOpenServiceActivity::Update()
{
    // Polled each frame, but it does nothing unless OnEnterBody has left the screen waiting, and
    // then not until both records are held.
    if (!m_waiting || !RecordsHeld())
        return;
    // Dropped before OnEnter, so the build is started once and IsShown can answer for the new
    // page. OnEnterBody sets the flag again by itself if a record is missing.
    m_waiting = false;
    ShowWaiting(false);
    // SetButton enables and disables only the timed tabs, so this one has to be put back here,
    // before the screen is built.
    if (Ref<uikit::UIButton> tab = tg_firstpay; Object::op_Implicit(tab))
        tab->set_isEnabled(m_firstPayWas);
    OnEnter();
}

void UIOpenServiceActivity::OnEnterBody()
{
    if (!RecordsHeld())
    {
        // Every tab disabled until the records come (Update builds then); the first top-up tab,
        // which the windows do not set, gets its own state back.
        if (!m_waiting)
            m_firstPayWas = TabEnabled(tg_firstpay);
        // The state of the first top-up tab is saved above only on the change into waiting. A
        // second entry during the wait would read the disabled state set just below and lose the
        // real one.
        m_waiting = true;
        for (int t = 0; t <= int(Type::FirsPay); ++t)
            if (Ref<uikit::UIButton> tab = Tab(this, Type(t)); Object::op_Implicit(tab))
                tab->set_isEnabled(false);
        ShowWaiting(true);
        Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend;
        // The request goes out at most once for this object, and only when the activity record is
        // the missing one. If there is no send handler yet, m_asked stays false and a later entry
        // can still ask.
        if (!m_asked && UIGlobal::activityInfo.Get() == nullptr && send.Get() != nullptr)
        {
            m_asked = true;
            send->SEND_CG_REQ_MSGID(kActivityInfoRequest);
        }
        return;
    }
    SetButton();
    // SetButton switches a toggle on, and callbacks of that may end this object, so it is tested
    // again before more members are used.
    if (!Object::op_Implicit(this))
        return;
    Init();
    if (!Object::op_Implicit(this))
        return;
    UpdateGold();
    UpdateSilver();
}

void UIOpenServiceActivity::OnExitBody()
{
    // Leaving during the wait has to clear the flag too; otherwise Update would build a screen
    // that has been left as soon as the records came. The waiting box is taken down with it.
    if (m_waiting)
    {
        m_waiting = false;
        ShowWaiting(false);
    }
    // These four pages have clean-up of their own on leaving; the limited level-up page, for one,
    // clears its rows and stops its countdown timer.
    if (Ref<UIOpenSerDayPay> page = ui_dayPay; Object::op_Implicit(page))
        page->OnExit();
    if (Ref<UIOpenServiceLimitedLvUp> page = ui_limLvUp; Object::op_Implicit(page))
        page->OnExit();
    if (Ref<UIOpenSerAddPay> page = ui_addPay; Object::op_Implicit(page))
        page->OnExit();
    if (Ref<UIOpenSerFirstPay> page = ui_firstPay; Object::op_Implicit(page))
        page->OnExit();
}

// Works in three steps whose order matters: enable the open tabs, place them in the column, then
// choose the default page from the enabled ones.
void UIOpenServiceActivity::SetButton()
{
    // Must come first, since the choice of the default page below reads the enabled state set
    // here. CheckTime is false for a type whose key has no row, so that tab is closed.
    for (Type type : kOpenOrder)
        if (Ref<uikit::UIButton> tab = Tab(this, type); Object::op_Implicit(tab))
            tab->set_isEnabled(CheckTime(int32_t(kTypeKeys[int(type)])));
    // Open tabs fill the column from the top, closed ones from the bottom, both in type order; the
    // first top-up tab comes right after the open ones.
    int32_t up = 0, down = kSlots - 1;
    // The index doubles as the type number, so buttonSort has to list its entries in ActivityType
    // order. With only types 0 and 2 open, type 0 gets slot 0, type 1 slot kSlots - 1, type 2 slot
    // 1 and type 3 slot kSlots - 2.
    for (int i = 0; buttonSort.Get() != nullptr && i < buttonSort->Count() && i < kSlots; ++i)
    {
        int32_t slot = up;
        // FirsPay is tested first because it has no entry in kTypeKeys; the short circuit keeps
        // the index inside the array.
        if (i == int(Type::FirsPay) || CheckTime(int32_t(kTypeKeys[i])))
            ++up;
        else
            slot = down--;
        Ref<uikit::UIToggledOffset> offset = buttonSort->Get(i);
        if (!Object::op_Implicit(offset))
            continue;
        // The slot number grows downwards while y grows upwards, hence the minus sign. The same y
        // goes into both toggle offsets and the present position, so selecting a tab moves it
        // sideways only and never back to an old row.
        const float y = -kSlotPitch * float(slot);
        offset->activateOffset = ovrinengine::Vector3{kSelectedOffset, y, 0.0f};
        offset->deactivateOffset = ovrinengine::Vector3{0.0f, y, 0.0f};
        offset->get_transform()->set_localPosition(ovrinengine::Vector3{0.0f, y, 0.0f});
    }
    // FirsPay is the fallback when none of the types in kDefaultOrder has an enabled tab, so aType
    // is set in every case.
    Type shown = Type::FirsPay;
    for (Type type : kDefaultOrder)
        if (TabEnabled(Tab(this, type)))
        {
            shown = type;
            break;
        }
    aType = shown;
    // Makes the toggle agree with aType, so the highlighted tab matches the page that Init fills
    // next.
    if (Ref<uikit::UIButton> tab = Tab(this, shown); Object::op_Implicit(tab))
        if (Ref<uikit::UIToggle> toggle = tab->GetComponent<uikit::UIToggle>(); Object::op_Implicit(toggle))
            toggle->set_value(true);
}

void UIOpenServiceActivity::Init()
{
    // The starting key serves only a type outside the enum. The timed types replace it after the
    // switch, and FirsPay does not use it because unlimited is set.
    int32_t key = int32_t(Event::ADDPAY);
    bool unlimited = false;
    switch (aType)
    {
    case Type::DayPay:
        if (Ref<UIOpenSerDayPay> page = ui_dayPay; Object::op_Implicit(page))
            page->Init();
        break;
    case Type::ConsumeRank:
        if (Ref<UIOpenServiceConsumeRank> page = ui_conRank; Object::op_Implicit(page))
            page->Init();
        break;
    case Type::AddPay:
        if (Ref<UIOpenSerAddPay> page = ui_addPay; Object::op_Implicit(page))
            page->Init();
        break;
    case Type::LimitedLvUp:
        if (Ref<UIOpenServiceLimitedLvUp> page = ui_limLvUp; Object::op_Implicit(page))
            page->Init();
        break;
    case Type::Cornucopia:
        if (Ref<UIOpenSerCornucopia> page = ui_cornucopia; Object::op_Implicit(page))
            page->Init();
        break;
    case Type::LoopPay:
        if (Ref<UIOpenSerLoopPay> page = ui_loopPay; Object::op_Implicit(page))
            page->Init();
        break;
    case Type::CheckIn:
        if (Ref<UIOpenserCheckIn> page = ui_checkIn; Object::op_Implicit(page))
            page->Init();
        break;
    case Type::LuckyRoller:
        if (Ref<UIOpenSerLuckyRoller> page = ui_luckyRoller; Object::op_Implicit(page))
            page->Init();
        break;
    case Type::CtsConsume:
        if (Ref<UIOpenSerCtsConsume> page = ui_ctsConsume; Object::op_Implicit(page))
            page->Init();
        break;
    case Type::FirsPay:
        if (Ref<UIOpenSerFirstPay> page = ui_firstPay; Object::op_Implicit(page))
            page->Init();
        unlimited = true;
        break;
    }
    // The range check guards the array index; FirsPay is just past the end of kTypeKeys.
    if (int(aType) >= 0 && int(aType) < kTimedTabs)
        key = int32_t(kTypeKeys[int(aType)]);
    // A page's Init may run scripts that close the screen.
    if (!Object::op_Implicit(this))
        return;
    SetLabelText(lb_openTime, TimeLeftText(unlimited ? nullptr : WindowRow(key)));
    // The marks on the tabs are refreshed whichever page is shown, because a tab that is not
    // selected can have something to claim as well.
    UpdateDaySign();
    UpdateAddSign();
    UpdateCheckInSign();
    UpdateCtsConsumeSign();
    UpdateLoopSign();
    UpdateLvUpSign();
    UpdateRollerSign();
}

void UIOpenServiceActivity::OnChange()
{
    Ref<uikit::UIButton> clicked = uikit::UIButton::current;
    // A repeated click on the tab clicked last is dropped, so its page is not filled or requested
    // again.
    if (clicked.Get() == recButton.Get())
        return;
    recButton = clicked;
    // Finds the type by comparing widgets. If the button matches no tab, aType stays as it was and
    // Init fills the current page again.
    for (int t = 0; t <= int(Type::FirsPay); ++t)
        if (Ref<uikit::UIButton> tab = Tab(this, Type(t)); Object::op_Implicit(tab) && tab.Get() == clicked.Get())
            aType = Type(t);
    Init();
}

void UIOpenServiceActivity::UpdatePBar()
{
    if (!Object::op_Implicit(proBar))
        return;
    // At 0.1 only the down arrow shows, at 0.5 both do, and at 0.9 only the up arrow.
    const float value = proBar->get_value();
    ShowPart(go_up, value > kUpArrowAbove);
    ShowPart(go_down, value < kDownArrowBelow);
}

void UIOpenServiceActivity::UpdateGold()
{
    RecordCall("UIOpenServiceActivity.UpdateGold");
    if (Ref<msg::PlayerData> player = UIGlobal::playerdata; player.Get() != nullptr)
        SetLabelText(lb_gold, corlib::Concat(player->get_Gold()));
}

void UIOpenServiceActivity::UpdateSilver()
{
    RecordCall("UIOpenServiceActivity.UpdateSilver");
    if (Ref<msg::PlayerData> player = UIGlobal::playerdata; player.Get() != nullptr)
        SetLabelText(lb_silver, UIMethod::SetNum(player->get_Silver()));
}

void UIOpenServiceActivity::UpdateDaySign()
{
    RecordCall("UIOpenServiceActivity.UpdateDaySign");
    ShowPart(go_daySign, UIMethod::OpenSerActivity_daySign());
}

void UIOpenServiceActivity::UpdateAddSign()
{
    RecordCall("UIOpenServiceActivity.UpdateAddSign");
    ShowPart(go_addSign, UIMethod::OpenSerActivity_addSign());
}

void UIOpenServiceActivity::UpdateCheckInSign()
{
    RecordCall("UIOpenServiceActivity.UpdateCheckInSign");
    ShowPart(go_checkInSign, UIMethod::OpenSerActivity_checkInSign());
}

void UIOpenServiceActivity::UpdateCtsConsumeSign()
{
    RecordCall("UIOpenServiceActivity.UpdateCtsConsumeSign");
    ShowPart(go_ctsConsumeSign, UIMethod::OpenSerActivity_ctsConsumeSign());
}

void UIOpenServiceActivity::UpdateLoopSign()
{
    RecordCall("UIOpenServiceActivity.UpdateLoopSign");
    ShowPart(go_loopSign, UIMethod::OpenSerActivity_loopSign());
}

void UIOpenServiceActivity::UpdateLvUpSign()
{
    RecordCall("UIOpenServiceActivity.UpdateLvUpSign");
    ShowPart(go_lvUpSign, UIMethod::OpenSerActivity_lvUpSign());
}

void UIOpenServiceActivity::UpdateRollerSign()
{
    RecordCall("UIOpenServiceActivity.UpdateRollerSign");
    ShowPart(go_goldRollerSign, UIMethod::OpenSerGoldRollerSign());
}

bool UIOpenServiceActivity::IsShown(ActivityType type)
{
    // While the records are awaited no page counts as shown, even though aType still holds a
    // value.
    return !m_waiting && aType == type;
}

void UIOpenServiceActivity::SetNull() {}

void UIOpenServiceActivity::OnDestroy()
{
    UnRegisterSelf();
    // Cleared only if it still points here; if a newer screen has put itself there in Awake, its
    // pointer is kept.
    if (Ref<UIOpenServiceActivity> loaded = instance; loaded.Get() == this)
        instance = nullptr;
}

// Tells whether the window with this key is open now. Both ends are inclusive: with start 100 and
// end 200, second 200 is still open and 201 is closed. A start time of 0 is open at any time, and
// a negative or unknown key is closed.
bool UIOpenServiceActivity::CheckTimeBody(int32_t id)
{
    Ref<ConfigsData::TxtOpenActivities> row = WindowRow(id);
    if (row.Get() == nullptr)
        return false;
    const uint32_t now = UITimer::second;
    return row->startTime == 0 || (row->startTime <= now && now <= row->endTime);
}
}
