/*
 * Drives the wanted screen and its monster cards. Entering the screen sends a data request; Init
 * fills the attempt counters from UIGlobal::wantedData and starts a repeating countdown for each
 * of three entries. A click on a kind stores it in UIGlobal::wantedType, then OnEnterType takes
 * the matching entry as curWanted, sorts its monsters by intensity and hands them to the
 * UIWantedMsg cards in order. The cards and the refresh button read that shared wantedType when
 * they send their own requests, and a card's go-to button also needs curWanted. The repeating
 * calls run by method name and are cancelled on exit.
 */
#include "Game/UI/BattleMode/UIWanted.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/ActivityMon.tav.h"
#include "Game/Msg/Classes/ActivityMonData.tav.h"
#include "Game/Msg/Classes/MonData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/BattleMode/WantedRows.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UICommonShop.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

// wantedType counts from 1 while the list counts from 0, so kind 3 reads index 2. Null stands for
// a table that is not there, a kind of 0 or past the end of the list, and a monster without a row,
// so callers need to test only the result.
Ref<ConfigsData::TxtWanted> WantedRow(uint32_t wantedType, uint32_t monster)
{
    Ref<corlib::List<Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtWanted>>>>> byDifficulty = ConfigsData::cfg_wanted;
    // The kind is widened to 64 bits before the comparison; narrowed to int32_t instead, a huge
    // unsigned value could turn negative and pass the upper check.
    if (byDifficulty.Get() == nullptr || wantedType < 1 || int64_t(wantedType) > byDifficulty->Count())
        return nullptr;
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtWanted>>> rows = byDifficulty->Get(int32_t(wantedType - 1));
    Ref<ConfigsData::TxtWanted> row;
    if (rows.Get() == nullptr || !rows->TryGetValue(monster, &row))
        return nullptr;
    return row;
}

namespace
{
constexpr int32_t kWantedDataRequest = 204;
constexpr int kWantedPurchase = int(UICommonShop::ShopType::WANTED);
// These strings must equal the method names, because InvokeRepeating and CancelInvoke look the
// method up by name. The order matters as well: Countdown(entry) stops its own repetition through
// kWantedCountdowns[entry], so UpdateSJTime has to pass 0, UpdateBWTime 1 and UpdateBSTime 2.
constexpr const char* kWantedCountdowns[] = {"UpdateSJTime", "UpdateBWTime", "UpdateBSTime"};

Ref<networksendhandler::SendHandler> WantedSender()
{
    return gamenet::NetworkMgr::m_pSend;
}

// Gives a null list while there is no wanted data, so the callers test the list before they count
// it.
ListOf<msg::ActivityMon> WantedEntries()
{
    Ref<msg::ActivityMonData> data = UIGlobal::wantedData;
    return data.Get() != nullptr ? data->get_Data() : ListOf<msg::ActivityMon>();
}

// The attempts a day the player's VIP level buys; 0 (logged) without player data or its row.
uint32_t WantedAttemptsOfVip()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    Ref<msg::VipInfo> vip = player.Get() != nullptr ? player->get_Vip() : nullptr;
    // Missing player or VIP data reads as level 0, and that level is still looked up, so the
    // result is then whatever the table's row 0 holds.
    const uint32_t level = vip.Get() != nullptr ? vip->get_Lv() : 0;
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtVip>>> rows = ConfigsData::cfg_vip;
    Ref<ConfigsData::TxtVip> row;
    if (rows.Get() != nullptr && rows->TryGetValue(level, &row) && row.Get() != nullptr)
        return row->buyWantedTime;
    gamelogin::Debuger::LogError(String::New(("UIWanted: the VIP table has no level " + std::to_string(level)).c_str()));
    return 0;
}

// The monster's intensity at the difficulty; a monster the table lacks is logged and counts as 0.
uint32_t WantedIntensityOf(uint32_t wantedType, Ref<msg::MonData> monster)
{
    if (monster.Get() != nullptr)
        if (Ref<ConfigsData::TxtWanted> row = WantedRow(wantedType, monster->get_Id()); row.Get() != nullptr)
            return row->intensity;
    gamelogin::Debuger::LogError(
        String::New(("UIWanted: no wanted row for monster " + std::to_string(monster.Get() != nullptr ? monster->get_Id() : 0)).c_str()));
    return 0;
}

// Ascending by intensity, each key read once; the order of equal ones is not promised.
void SortByIntensity(ListOf<msg::MonData> monsters, uint32_t wantedType)
{
    const int32_t count = monsters.Get() != nullptr ? monsters->Count() : 0;
    // The keys run parallel to the monsters and must be moved with them. Reading them up front
    // keeps the table lookup, and the log line for a monster without a row, out of the inner loop.
    // Such a monster has key 0 and so lands at the front.
    std::vector<uint32_t> keys;
    for (int32_t j = 0; j < count; ++j)
        keys.push_back(WantedIntensityOf(wantedType, Ref<msg::MonData>(monsters->Get(j))));
    // Insertion sort in place: larger keys shift one step right until the moving one fits. Keys
    // 30, 10, 20 become 10, 30, 20 after j = 1 and 10, 20, 30 after j = 2. A null or empty list
    // runs no step.
    for (int32_t j = 1; j < count; ++j)
    {
        Ref<msg::MonData> moving = monsters->Get(j);
        const uint32_t key = keys[size_t(j)];
        int32_t k = j - 1;
        for (; k >= 0 && keys[size_t(k)] > key; --k)
        {
            monsters->Set(k + 1, monsters->Get(k));
            keys[size_t(k) + 1] = keys[size_t(k)];
        }
        monsters->Set(k + 1, moving);
        keys[size_t(k) + 1] = key;
    }
}

// Pads to at least two digits but cuts nothing off: 7 gives 07 and 125 gives 125. Sixteen
// characters hold any int32_t with its sign and terminator.
std::string TwoDigits(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// The position of the clicked button in the list; -1 when it is not there.
int32_t ClickedIndex(Ref<corlib::List<Ref<uikit::UIButton>>> buttons)
{
    // Compares object identity with the button whose click is being handled, so the result has
    // meaning only inside a click handler such as OnSectionType or OnBuy.
    Ref<uikit::UIButton> clicked = uikit::UIButton::current;
    for (int32_t i = 0; buttons.Get() != nullptr && clicked.Get() != nullptr && i < buttons->Count(); ++i)
        if (buttons->Get(i).Get() == clicked.Get())
            return i;
    return -1;
}

void ShowButton(Ref<uikit::UIButton> button, bool shown)
{
    if (Object::op_Implicit(button))
        button->get_gameObject()->SetActive(shown);
}

void WireClick(Ref<uikit::UIButton> button, Ref<EventDelegate::Callback> callback)
{
    if (Object::op_Implicit(button))
        EventDelegate::Add(button->onClick, callback);
}

void OpenWantedPurchase()
{
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
        boxes->CommonBuy(kWantedPurchase);
}
}

void UIWanted::Awake()
{
    // UIWantedMsg::OnGoTo reaches the screen's curWanted through this static instance; OnDestroy
    // clears it again.
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIWanted::StartBody()
{
    UIBase::StartBody();
    // The buttons of one list share a single handler, which finds the clicked one by its position.
    // The order in bt_wanteds and bt_buyTime therefore decides the kind: index 0 is kind 1, index
    // 2 is kind 3.
    for (int32_t i = 0; bt_wanteds.Get() != nullptr && i < bt_wanteds->Count(); ++i)
        WireClick(bt_wanteds->Get(i), EventDelegate::Callback::New<&UIWanted::OnSectionType>(this));
    WireClick(bt_refresh, EventDelegate::Callback::New<&UIWanted::OnRefresh>(this));
    for (int32_t i = 0; bt_buyTime.Get() != nullptr && i < bt_buyTime->Count(); ++i)
        WireClick(bt_buyTime->Get(i), EventDelegate::Callback::New<&UIWanted::OnBuy>(this));
}

void UIWanted::OnEnterBody()
{
    if (Ref<networksendhandler::SendHandler> send = WantedSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_MSGID(kWantedDataRequest);
}

void UIWanted::OnExitBody()
{
    // The repetitions go on until they are cancelled by name, so the three entry countdowns and
    // the refresh countdown are all stopped when the screen is left.
    for (const char* countdown : kWantedCountdowns)
        CancelInvoke(String::New(countdown));
    CancelInvoke(String::New("UpdateTime"));
}

void UIWanted::Init()
{
    RecordCall("UIWanted.Init");
    ListOf<msg::ActivityMon> entries = WantedEntries();
    const uint32_t max = WantedAttemptsOfVip();
    // Labels and entries are paired by position, not by the entry's type. A label without an entry
    // keeps its text. With 2 attempts left of 5 the label reads 2/5 in the first colour, with none
    // left 0/5 in red.
    for (int32_t i = 0; lb_wanteds.Get() != nullptr && i < lb_wanteds->Count(); ++i)
    {
        if (entries.Get() == nullptr || i >= entries->Count() || entries->Get(i).Get() == nullptr)
            continue;
        const uint32_t num = entries->Get(i)->get_Num();
        const std::string colour = Utf8Of(num != 0 ? UIConstValue::get_Greed() : UIConstValue::get_Red());
        SetLabelText(lb_wanteds->Get(i), colour + std::to_string(num) + "/" + std::to_string(max));
    }
    for (const char* countdown : kWantedCountdowns)
    {
        // Cancelling first keeps a repeated Init from stacking a second repetition of the same
        // method. Starting again also revives a countdown that had stopped itself.
        CancelInvoke(String::New(countdown));
        InvokeRepeating(String::New(countdown), 0.0f, 1.0f);
    }
}

void UIWanted::UpdateSJTime()
{
    Countdown(0);
}

void UIWanted::UpdateBWTime()
{
    Countdown(1);
}

void UIWanted::UpdateBSTime()
{
    Countdown(2);
}

// One tick of an entry's countdown, run each second from a zero delay. The end is worked out anew
// from the entry and UITimer::second, so a late or skipped tick causes no drift. A missing label
// does not end the repetition; a missing entry does.
void UIWanted::Countdown(int32_t entry)
{
    ListOf<msg::ActivityMon> entries = WantedEntries();
    Ref<uikit::UILabel> label = lb_times.Get() != nullptr && entry < lb_times->Count() ? lb_times->Get(entry) : nullptr;
    Ref<msg::ActivityMon> mon = entries.Get() != nullptr && entry < entries->Count() ? entries->Get(entry) : nullptr;
    // A full attempt count or the end of the hour: the label hidden, the countdown stopped.
    const bool missing = mon.Get() != nullptr && mon->get_Num() < WantedAttemptsOfVip();
    // The sum is unsigned, and the cast turns a moment already past into a negative number: with
    // PerTime + 3600 at 5000 and the clock at 5010, remain is -10 and the countdown ends.
    const int32_t remain = missing ? int32_t(mon->get_PerTime() + 3600u - UITimer::second) : 0;
    if (remain < 1)
    {
        if (Object::op_Implicit(label))
            label->get_gameObject()->SetActive(false);
        CancelInvoke(String::New(kWantedCountdowns[entry]));
        return;
    }
    // A remainder of 3100 gives 0 hours, 51 minutes and 40 seconds, shown as 00:51:40; a full 3600
    // gives 01:00:00.
    const int32_t hours = remain / 3600, minutes = (remain - hours * 3600) / 60, seconds = remain % 60;
    if (!Object::op_Implicit(label))
        return;
    label->set_text(String::New((TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds)).c_str()));
    // The label may still be hidden from an earlier countdown that ended, so a running one
    // switches it on again.
    if (!label->get_gameObject()->get_activeSelf())
        label->get_gameObject()->SetActive(true);
}

// Ticks the time until the next free refresh and keeps freeRefresh in step, which OnRefresh uses
// to choose between sending at once and asking first. Without a curWanted the wait counts as over:
// the label is emptied, the refresh is free and the repetition stops.
void UIWanted::UpdateTime()
{
    const int32_t remain = curWanted.Get() != nullptr ? int32_t(curWanted->get_Time() - UITimer::second) : 0;
    if (remain >= 1)
    {
        freeRefresh = false;
        // Minutes are not reduced modulo 60: 3700 s read 00:61:40.
        SetLabelText(lb_refreshTime, "00:" + TwoDigits(remain / 60) + ":" + TwoDigits(remain % 60));
        return;
    }
    SetLabelText(lb_refreshTime, std::string());
    freeRefresh = true;
    CancelInvoke(String::New("UpdateTime"));
}

// Shows the kind in UIGlobal::wantedType, so that value has to be set before the call. With no
// entry list it returns before anything on the screen changes.
void UIWanted::OnEnterType()
{
    RecordCall("UIWanted.OnEnterType");
    ListOf<msg::ActivityMon> lists = WantedEntries();
    if (lists.Get() == nullptr)
        return;
    LogLine(std::to_string(lists->Count()));
    const uint32_t type = UIGlobal::wantedType;
    for (int32_t i = 0; i < lists->Count(); ++i)
    {
        Ref<msg::ActivityMon> list = lists->Get(i);
        if (list.Get() == nullptr || list->get_Type() != type)
            continue;
        // UpdateTime and the cards' OnGoTo read this entry later. When no entry has the wanted
        // type, the one chosen by an earlier call stays and is shown; if there was none, the
        // method ends below.
        curWanted = list;
        ListOf<msg::MonData> monsters = list->get_Mondata();
        LogLine(std::to_string(monsters.Get() != nullptr ? monsters->Count() : 0));
        LogLine("Find Mon");
        // The order is written into the entry's own list, before the rows are filled, because the
        // loop below fetches the list again and gives row i the monster at i.
        SortByIntensity(monsters, type);
        break;
    }
    Ref<msg::ActivityMon> shown = curWanted;
    if (shown.Get() == nullptr)
        return;
    ListOf<msg::MonData> monsters = shown->get_Mondata();
    const int32_t monsterCount = monsters.Get() != nullptr ? monsters->Count() : 0;
    const int32_t rowCount = msgs.Get() != nullptr ? msgs->Count() : 0;
    LogLine(std::to_string(rowCount) + ":" + std::to_string(monsterCount));
    // Rows without a monster keep what they showed. A row's fill may change the list, so each
    // step reads it again.
    for (int32_t i = 0; i < rowCount && msgs.Get() != nullptr && i < msgs->Count(); ++i)
    {
        ListOf<msg::MonData> now = shown->get_Mondata();
        Ref<UIWantedMsg> row = msgs->Get(i);
        if (now.Get() != nullptr && i < now->Count() && Object::op_Implicit(row))
            row->Init(now->Get(i));
    }
    // The colour code stays open: the rest of the label is green.
    SetLabelText(lb_num, "当前可通缉次数 " + Utf8Of(UIConstValue::get_Greed()) + std::to_string(shown->get_Num()) + "/" +
                             std::to_string(WantedAttemptsOfVip()) + " 次");
    // One countdown at a time, however often the kind is shown again.
    CancelInvoke(String::New("UpdateTime"));
    InvokeRepeating(String::New("UpdateTime"), 0.0f, 1.0f);
    ShowPart(ui_main, true);
}

void UIWanted::SetNull()
{
    lb_num = nullptr;
}

void UIWanted::OnSectionType()
{
    // A click that matches none of the first three buttons leaves the stored kind alone, and the
    // screen is then drawn again for that kind.
    if (const int32_t kind = ClickedIndex(bt_wanteds); kind >= 0 && kind < 3)
        UIGlobal::wantedType = uint32_t(kind + 1);
    OnEnterType();
}

void UIWanted::OnBuy()
{
    const int32_t kind = ClickedIndex(bt_buyTime);
    // Unlike OnSectionType, an unmatched button falls back to kind 1 here, so a kind is stored
    // before the purchase box opens.
    UIGlobal::wantedType = kind >= 0 && kind < 3 ? uint32_t(kind + 1) : 1u;
    OpenWantedPurchase();
}

void UIWanted::OnRefresh()
{
    // The flag is as fresh as the last UpdateTime tick. A free refresh goes out directly with Way
    // 0 and without a question.
    if (freeRefresh)
    {
        if (Ref<networksendhandler::SendHandler> send = WantedSender(); send.Get() != nullptr)
            send->SEND_CG_REQ_REQ_FRESH_ACTIVITY_MON(UIGlobal::wantedType, 0);
        return;
    }
    // Confirming sends the same request with Way 1; the client checks no balance.
    UIPopupManager::ConfirmTips(ConfirmType::WANTEDREFRESH, String::New("消耗金币刷新"), String::New("是否使用20金币立即刷新"));
}

void UIWanted::OnDestroy()
{
    UnRegisterSelf();
    // The static is cleared only while it still points to this screen; a newer screen that has set
    // itself in Awake keeps its place.
    if (Ref<UIWanted> loaded = instance; loaded.Get() == this)
        instance = nullptr;
    SetNull();
}

void UIWantedMsg::Start()
{
    WireClick(bt_get, EventDelegate::Callback::New<&UIWantedMsg::OnGet>(this));
    WireClick(bt_goTo, EventDelegate::Callback::New<&UIWantedMsg::OnGoTo>(this));
}

// Fills one card for a monster under the current UIGlobal::wantedType. The monster is stored
// before the row is looked up, so OnGet and OnGoTo refer to it even when the card's looks stay as
// they were.
void UIWantedMsg::Init(Ref<msg::MonData> mission)
{
    mData = mission;
    const uint32_t type = UIGlobal::wantedType;
    Ref<ConfigsData::TxtWanted> row = mission.Get() != nullptr ? WantedRow(type, mission->get_Id()) : nullptr;
    if (row.Get() == nullptr)
    {
        // The card keeps what it showed.
        gamelogin::Debuger::LogError(String::New(
            ("UIWantedMsg: no wanted row for monster " + std::to_string(mission.Get() != nullptr ? mission->get_Id() : 0)).c_str()));
        return;
    }
    if (Object::op_Implicit(sp_icon))
    {
        if (Ref<UIAtlasManager> atlases = UIAtlasManager::instance; Object::op_Implicit(atlases))
            sp_icon->set_atlas(atlases->heroAtlas);
        Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::Monster>>> monsters = ConfigsData::cfg_Monster;
        Ref<ConfigsData::Monster> monster;
        // Two tables are involved: the wanted row supplies the id, and the monster table supplies
        // the icon's name for that id. A missing monster row is logged and leaves the old icon
        // name, while the rest of the card is still filled.
        if (monsters.Get() != nullptr && monsters->TryGetValue(row->id, &monster) && monster.Get() != nullptr)
            sp_icon->set_spriteName(monster->icon);
        else
            gamelogin::Debuger::LogError(String::New(("UIWantedMsg: no monster row " + std::to_string(row->id)).c_str()));
    }
    if (Object::op_Implicit(sp_color))
        sp_color->set_spriteName(UIMethod::SetHeroColorIcon(row->color));
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    const uint32_t level = player.Get() != nullptr ? player->get_Lv() : 1;
    // The reward grows by rewardAdd for each player level above the first: itemNum 10, rewardAdd 2
    // and level 5 give 10 + 4 * 2 = 18. Without player data level 1 applies, which leaves the
    // plain itemNum.
    SetLabelText(lb_itemNum, "×" + std::to_string(row->itemNum + (level - 1) * row->rewardAdd));
    if (Object::op_Implicit(sp_itemIcon))
    {
        sp_itemIcon->itemId = row->itemId;
        sp_itemIcon->Init();
    }
    // The state's button or mark; an unknown state leaves the four as they were.
    if (const uint32_t state = mission->get_State(); state <= 3)
    {
        // Each line tests another state, so exactly one of the four elements is switched on and
        // the other three are switched off, whatever the card showed before.
        ShowButton(bt_goTo, state == 0);
        ShowButton(bt_get, state == 1);
        ShowPart(go_kill, state == 2);
        ShowPart(go_fail, state == 3);
    }
    const char* prefix = type == 1 ? "ui_hdjm_tjlms_bs_" : type == 2 ? "ui_hdjm_tjlms_bw_" : type == 3 ? "ui_hdjm_tjlms_sj_" : "";
    struct Difficulty
    {
        const char* suffix;
        // A function pointer, so the colour is fetched when a card is filled and not when the
        // static table is first built.
        StringRef (*colour)();
        const char* name;
    };
    static const Difficulty kDifficulties[] = {{"jd", &UIConstValue::get_Greed, "简单"},
                                               {"yb", &UIConstValue::get_Blue, "普通"},
                                               {"xc", &UIConstValue::get_Purple, "困难"},
                                               {"kn", &UIConstValue::get_Orange, "地狱"}};
    std::string background = prefix;
    if (row->color >= 2 && row->color <= 5)
    {
        // Colours 2 to 5 map to indexes 0 to 3, which the range check above guarantees. Kind 2
        // with colour 4 takes index 2 and gives the background ui_hdjm_tjlms_bw_xc. Outside the
        // range the label keeps its text and the background name is the bare prefix.
        const Difficulty& difficulty = kDifficulties[row->color - 2];
        SetLabelText(lb_lv, Utf8Of(difficulty.colour()) + difficulty.name);
        background += difficulty.suffix;
    }
    if (Object::op_Implicit(sp_bg))
        sp_bg->set_spriteName(String::New(background.c_str()));
}

void UIWantedMsg::OnGet()
{
    // The kind sent is the one in UIGlobal::wantedType at the time of the click, not one
    // remembered when the card was filled.
    Ref<msg::MonData> mission = mData;
    if (Ref<networksendhandler::SendHandler> send = WantedSender(); send.Get() != nullptr && mission.Get() != nullptr)
        send->SEND_CG_REQ_REQ_GET_ACTIVITY_MON_PRIZE(UIGlobal::wantedType, mission->get_Id());
}

void UIWantedMsg::OnGoTo()
{
    // The attempts left belong to the screen's curWanted, not to the card's monster, so without a
    // live screen or a chosen entry the click does nothing.
    Ref<UIWanted> screen = UIWanted::instance;
    Ref<msg::ActivityMon> shown = Object::op_Implicit(screen) ? Ref<msg::ActivityMon>(screen->curWanted) : nullptr;
    Ref<msg::MonData> mission = mData;
    if (shown.Get() == nullptr || mission.Get() == nullptr)
        return;
    // With no attempt left the purchase box opens instead.
    if (shown->get_Num() == 0)
        return OpenWantedPurchase();
    if (Ref<networksendhandler::SendHandler> send = WantedSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_REQ_START_ACTIVITY_MON(UIGlobal::wantedType, mission->get_Id());
}
}
