/*
 * Runs a screen with two chests, common and gold: it shows prices, tickets and countdowns, asks
 * the server for a draw and plays the result. A click notes recruitType and sends the request;
 * AnsNetWork gets the answer, starts the chest animation and the ShowAllItem coroutine, and
 * refreshes the labels through Init. recruitType links these steps: it picks the animation, the
 * price on the go-on button, the chest the result flies from and the draw that going on repeats.
 * Tickets, states and due times come from the record in UIGlobal::altar, which this code only
 * reads.
 */
#include "Game/UI/Shop/UIAltar.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Altar.tav.h"
#include "Game/Msg/Classes/AltarReward.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/Hero/UIHeroCardBase.tav.h"
#include "Game/UI/Items/UIItemInfoBase.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/Shop/UIAltarAnimation.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Game/UI/UIWindowAnimation2.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/TweenScale.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/vm/Exception.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
// Prices in gold, used both in the labels and in the test whether the player can pay.
constexpr uint32_t kCommonPrice = 88;
constexpr uint32_t kAdvancedPrice = 288;
// The tip in Init also spells out this 10 in its text, so the two have to change together.
constexpr uint32_t kGuaranteeAfter = 10;
// Only the second number of the label, as in (3/5); the free draws left come from the record.
constexpr uint32_t kFreeCommonDraws = 5;
// First argument of the draw request. recruitType uses the same 1 and 2.
constexpr uint32_t kCommonDraw = 1, kAdvancedDraw = 2;
constexpr uint32_t kFree = 1, kPaid = 2;
constexpr float kAltarLightDelay = 0.9f;
// Where the result flies out from: the common chest, the gold chest.
const ovrinengine::Vector3 kCommonChest{-314.75f, 34.4f, 0.0f};
const ovrinengine::Vector3 kGoldChest{0.0f, 34.4f, 0.0f};

Ref<msg::Altar> AltarRecord()
{
    return UIGlobal::altar;
}

uint32_t AltarGold()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return player.Get() != nullptr ? player->get_Gold() : 0;
}

// Opens a colour and does not close it; the caller has to put [-] behind the number, or the rest
// of the label stays coloured.
std::string Green(uint32_t value)
{
    return Utf8Of(UIConstValue::get_Greed()) + std::to_string(value);
}

// "01:05:09"; a time fallen due shows 00:00:00.
std::string AltarCountdown(int32_t seconds)
{
    const int32_t left = seconds > 0 ? seconds : 0;
    char text[32];
    // 3909 s gives 3909 / 3600 = 1 hour, 309 / 60 = 5 minutes and 3909 % 60 = 9 seconds. Days are
    // not split off: 90000 s shows 25:00:00.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", left / 3600, left % 3600 / 60, left % 60);
    return text;
}

// Seconds from the server clock to the server time; never below 0.
int32_t AltarSecondsTo(uint32_t due)
{
    // Both sides are widened before subtracting, so a time gone by gives a negative number and not
    // a huge unsigned one. Due at 100 with the clock at 130 gives -30, returned as 0.
    const int64_t left = int64_t(due) - int64_t(UITimer::second);
    return left > 0 ? int32_t(left) : 0;
}

std::string SilverTicketText(uint32_t tickets)
{
    return "银箱奖券" + Green(tickets) + "[-]张";
}

void AltarSend(uint32_t type, uint32_t pay)
{
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_ALTAR_REWARD(type, pay);
}

// A tween that has finished rests at its end, so it is set back first; playing forward alone would
// show no movement.
void AltarReplay(Ref<uikit::UITweener> tween)
{
    if (!Object::op_Implicit(tween))
        return;
    tween->ResetToBeginning();
    tween->PlayForward();
}

// The result flies out of the chest that was opened.
void AltarFlyFromChest(Ref<uikit::TweenPosition> tween, int32_t kind)
{
    if (!Object::op_Implicit(tween))
        return;
    // Set before the replay, because the reset puts the widget at from. A kind other than 1 and 2
    // keeps the start it had.
    if (kind == 1)
        tween->from = kCommonChest;
    else if (kind == 2)
        tween->from = kGoldChest;
    AltarReplay(tween.Get());
}

// The row is filled only when the result is true, so callers may read it only then. A missing row
// is logged.
bool ResolveRowOf(uint32_t heroId, gamedata::TxtResolve& row)
{
    Ref<corlib::Dictionary<uint32_t, gamedata::TxtResolve>> rows = ConfigsData::cfg_resolve;
    if (rows.Get() != nullptr && rows->TryGetValue(heroId, &row))
        return true;
    LogMissingRowOnce("Resolve", heroId);
    return false;
}
}

void UIAltar::Awake()
{
    instance = this;
    RegisterHeroScreen(this);
}

void UIAltar::StartBody()
{
    UIBase::StartBody();
    WireHeroScreenButton(bt_commonRecruit, EventDelegate::Callback::New<&UIAltar::OnCommonRecruit>(this));
    WireHeroScreenButton(bt_advancedRecruit, EventDelegate::Callback::New<&UIAltar::OnAdvancedRecruit>(this));
    WireHeroScreenButton(bt_goOn, EventDelegate::Callback::New<&UIAltar::OnGoOnRecruit>(this));
    WireHeroScreenButton(bt_confirm, EventDelegate::Callback::New<&UIAltar::OnConfirm>(this));
    // The close button of the hero card popup belongs to another window, so each link on the way
    // to it may be missing and is tested.
    if (Ref<UIPopupManager> popups = UIPopupManager::instance; Object::op_Implicit(popups) && Object::op_Implicit(popups->go_heroCardEff))
        if (Ref<UIWindowAnimation2> window = popups->go_heroCardEff->GetComponent<UIWindowAnimation2>();
            Object::op_Implicit(window) && window->bt_close->Count() > 0)
            WireHeroScreenButton(window->bt_close->Get(0), EventDelegate::Callback::New<&UIAltar::SetNext>(this));
    // The delegate is kept because OnDestroy has to remove this same one.
    m_answers = pelloran::wexa::PacketProc::New<&UIAltar::AnsNetWork>(this);
    gamenet::NetworkMgr::AddDelegatePacketProc(m_answers);
    if (Object::op_Implicit(heroCard))
    {
        // Looked up once and kept for the replays. Where the widget or its tween is missing the
        // field stays null, and AltarReplay and AltarFlyFromChest pass over it.
        animHero = heroCard->GetComponent<uikit::TweenScale>();
        tw_animPosHero = heroCard->GetComponent<uikit::TweenPosition>();
    }
    if (Object::op_Implicit(itemInfo))
    {
        animItem = itemInfo->GetComponent<uikit::TweenScale>();
        tw_animPosItem = itemInfo->GetComponent<uikit::TweenPosition>();
    }
    UpdateSilver();
    UpdateGold();
}

void UIAltar::OnEnterBody()
{
    // The countdowns started by Init measure against UITimer, so it is checked first.
    UITimer::CheckTime();
    Init();
}

void UIAltar::OnExitBody()
{
}

void UIAltar::Update()
{
}

// Rewrites the tip and restarts the two countdowns. It runs on entering and again after each draw
// answer shown here, so it must stay repeatable. Without a record no timer starts.
void UIAltar::Init()
{
    RecordCall("UIAltar.Init");
    Ref<msg::Altar> altar = AltarRecord();
    if (altar.Get() == nullptr)
    {
        LogLine("UIAltar: no altar record yet");
        return;
    }
    const std::string orange = Utf8Of(UIConstValue::get_Orange());
    // At a count of 10 the tip says that the next gold chest holds a hero; otherwise it shows the
    // count, so with Num 3 it reads 已开启3次.
    if (altar->get_Num() == kGuaranteeAfter)
        SetLabelText(lb_tips, orange + "下次开启金箱必得英雄");
    else
    {
        std::string tip = orange + "开启金箱" + Utf8Of(UIConstValue::get_Red()) + "10[-]次(已开启n[-]次)必得英雄";
        const std::string count = Green(altar->get_Num());
        // Puts the count in place of the letter n. The search goes on behind the inserted text, so
        // an n within it would not be replaced in turn and the loop ends.
        for (size_t at = tip.find('n'); at != std::string::npos; at = tip.find('n', at + count.size()))
            tip.replace(at, 1, count);
        SetLabelText(lb_tips, tip);
    }
    // The screen's timers are its two countdowns.
    for (StringRef countdown : {u"ShowNormalTime"_managed, u"ShowAdvancedTime"_managed})
    {
        // Stopped before it is started, or each further Init would add another tick per second.
        // The timers go by method name, so renaming ShowNormalTime or ShowAdvancedTime means
        // changing these strings too.
        CancelInvoke(countdown);
        InvokeRepeating(countdown, 0.0f, 1.0f);
    }
}

void UIAltar::UpdateSilver()
{
    RecordCall("UIAltar.UpdateSilver");
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    if (Object::op_Implicit(lb_silver) && player.Get() != nullptr)
        lb_silver->set_text(UIMethod::SetNum(player->get_Silver()));
}

void UIAltar::UpdateGold()
{
    RecordCall("UIAltar.UpdateGold");
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    if (Object::op_Implicit(lb_gold) && player.Get() != nullptr)
        lb_gold->set_text(UIMethod::SetNum(player->get_Gold()));
}

// Fills the common chest's labels. State 2 with free draws left shows the countdown and the price,
// and the timer keeps running. Otherwise three free draws left show 免费招募(3/5) with no price, and
// none left shows the price and whether a ticket or gold pays.
void UIAltar::ShowNormalTime()
{
    Ref<msg::Altar> altar = AltarRecord();
    if (altar.Get() == nullptr)
        return;
    normalTime = AltarSecondsTo(altar->get_NormalTime());
    const bool tickets = altar->get_SilverPrize() != 0;
    const std::string price = tickets ? SilverTicketText(altar->get_SilverPrize()) : std::to_string(kCommonPrice) + "金币";
    const std::string pay = tickets ? "使用奖券" : "使用金币";
    const uint32_t free = altar->get_FreeNum();
    if (altar->get_NormalState() == 2 && free != 0)
    {
        SetLabelText(lb_commonTime, AltarCountdown(normalTime));
        SetLabelText(lb_commonMoney, price);
        return;
    }
    if (altar->get_NormalState() == 2)
        SetLabelText(lb_commonMoney, price);
    else if (free != 0)
        SetLabelText(lb_commonMoney, std::string());
    else
        SetLabelText(lb_commonMoney, price);
    SetLabelText(lb_commonTime, free != 0 && altar->get_NormalState() != 2
                                    ? "免费招募(" + std::to_string(free) + "/" + std::to_string(kFreeCommonDraws) + ")"
                                    : pay);
    // Nothing is counting down in these cases, so the timer stops itself until the next Init
    // starts it again.
    CancelInvoke(u"ShowNormalTime"_managed);
}

// Fills the gold chest's labels. State 1 means a free draw: the labels are final and the timer
// stops. In other states it goes on each second, with tickets, if there are any, shown in place of
// the gold price.
void UIAltar::ShowAdvancedTime()
{
    Ref<msg::Altar> altar = AltarRecord();
    if (altar.Get() == nullptr)
        return;
    highTime = AltarSecondsTo(altar->get_HighTime());
    if (altar->get_HighState() == 1)
    {
        SetLabelText(lb_advancedTime, "免费招募");
        SetLabelText(lb_advancedMoney, std::string());
        CancelInvoke(u"ShowAdvancedTime"_managed);
        return;
    }
    SetLabelText(lb_advancedTime, AltarCountdown(highTime));
    SetLabelText(lb_advancedMoney, altar->get_GoldPrize() != 0 ? "金抽奖券" + Green(altar->get_GoldPrize()) + "[-]张"
                                                                : std::to_string(kAdvancedPrice) + "金币");
}

// A free draw needs state 1 and a free draw left. Otherwise the player pays, and needs 88 gold or
// one silver ticket: 87 gold without a ticket ends here with no request. The request says only
// that the draw is paid, not by which means.
void UIAltar::OnCommonRecruit()
{
    Ref<msg::Altar> altar = AltarRecord();
    if (altar.Get() == nullptr)
        return;
    if (altar->get_NormalState() == 1 && altar->get_FreeNum() != 0)
    {
        LogLine("免费招募");
        // Set before the request, because the answer is played by recruitType.
        recruitType = 1;
        AltarSend(kCommonDraw, kFree);
        return;
    }
    if (AltarGold() < kCommonPrice && altar->get_SilverPrize() == 0)
        return;
    LogLine("普通招募");
    recruitType = 1;
    AltarSend(kCommonDraw, kPaid);
}

// Works like OnCommonRecruit, but state 1 alone makes the draw free, and paying takes 288 gold or
// a gold ticket.
void UIAltar::OnAdvancedRecruit()
{
    Ref<msg::Altar> altar = AltarRecord();
    if (altar.Get() == nullptr)
        return;
    if (altar->get_HighState() == 1)
    {
        LogLine("免费招募");
        recruitType = 2;
        AltarSend(kAdvancedDraw, kFree);
        return;
    }
    if (AltarGold() < kAdvancedPrice && altar->get_GoldPrize() == 0)
        return;
    LogLine("高级招募");
    recruitType = 2;
    AltarSend(kAdvancedDraw, kPaid);
}

// Hides the former result, then repeats the last kind of draw with the same checks as a click on
// the chest. The result panel opens again only when an answer arrives.
void UIAltar::OnGoOnRecruit()
{
    ShowPart(go_light, false);
    ShowPart(heroCard, false);
    ShowPart(itemInfo, false);
    ShowPart(go_getHeroUI, false);
    if (recruitType == 1)
        OnCommonRecruit();
    else if (recruitType == 2)
        OnAdvancedRecruit();
}

void UIAltar::OnConfirm()
{
    // Lowers the flag that ShowAllItemSteps raises when a result is shown.
    UIGlobal::isAltarNow = false;
}

void UIAltar::SetNext()
{
    next = true;
}

void UIAltar::AnsNetWork(int32_t id, Ref<corlib::Stream> body)
{
    // 63 is the draw answer; the handler leaves other packets alone.
    if (id != 63)
        return;
    Ref<msg::AltarReward> answer = msg::AltarReward::Deserialize(body);
    ListOf<msg::ItemList> entries = answer->get_Items();
    LogLine("ID_AltarReward " + std::to_string(entries.Get() != nullptr ? entries->Count() : 0));
    // If the player has moved to another screen meanwhile, the result is not played.
    if (UIGlobal::currentUI != UI::ALTAR)
        return;
    if (Object::op_Implicit(anim))
        recruitType == 2 ? anim->PlayMode2() : recruitType == 1 ? anim->PlayMode1() : void();
    // The sequence reads the list's count without a null test, so a missing list goes in as an
    // empty one and is handled as a draw of no entry.
    StartCoroutine(ShowAllItem(entries.Get() != nullptr ? entries : New<corlib::List<Ref<msg::ItemList>>>()));
    Init();
}

Ref<corlib::IEnumerator> UIAltar::ShowAllItem(ListOf<msg::ItemList> list)
{
    return New<ShowAllItemSteps>(this, list);
}

void UIAltar::ShowAllItemSteps::CtorBody(Ref<UIAltar> altar, ListOf<msg::ItemList> list)
{
    m_Altar = altar;
    m_List = list;
}

// Step 0 shows the result and asks for a pause of 0.9 s, step 1 switches the light on and ends. A
// draw with no entry or several ends within step 0 and gets no light.
bool UIAltar::ShowAllItemSteps::MoveNextBody()
{
    m_Current = nullptr;
    Ref<UIAltar> altar = m_Altar;
    if (!Object::op_Implicit(altar))
        return false;
    if (m_Step == 1)
    {
        m_Step = 2;
        ShowPart(altar->go_light, true);
        return false;
    }
    if (m_Step != 0)
        return false;
    m_Step = 1;
    // Both buttons stay hidden until the result is filled in, so the player cannot leave or draw
    // again halfway.
    ShowPart(altar->bt_confirm, false);
    ShowPart(altar->bt_goOn, false);
    ShowPart(altar->go_light, false);
    ShowPart(altar->go_getHeroUI, true);
    UIGlobal::isAltarNow = true;
    Ref<msg::Altar> record = AltarRecord();
    const uint32_t goldTickets = record.Get() != nullptr ? record->get_GoldPrize() : 0;
    const uint32_t silverTickets = record.Get() != nullptr ? record->get_SilverPrize() : 0;
    // Shows what another draw from the same chest costs: the tickets held, or else 288 or 88 gold.
    if (altar->recruitType == 2)
        SetLabelText(altar->lb_goOnMoney, goldTickets != 0 ? "金箱奖券" + Green(goldTickets) + "[-]张" : std::to_string(kAdvancedPrice) + "金币");
    else if (altar->recruitType == 1)
        SetLabelText(altar->lb_goOnMoney, silverTickets != 0 ? SilverTicketText(silverTickets) : std::to_string(kCommonPrice) + "金币");
    ListOf<msg::ItemList> list = m_List;
    const int32_t count = list->Count();
    // A draw of no entry or of several still lets the player leave: the entries there are go into
    // the entry widgets, and the close button shows.
    if (count != 1)
    {
        LogLine("UIAltar: a draw answer of " + std::to_string(count) + " entries");
        ShowPart(altar->heroCard, false);
        ShowPart(altar->itemInfo, false);
        // Runs over the widgets, not the entries: with three entries, widgets 0 to 2 are filled
        // and the rest hidden, and entries beyond the last widget are not shown. The go-on button
        // stays hidden in this branch.
        for (int32_t i = 0; i < altar->items->Count(); ++i)
        {
            Ref<Item_Altar> entry = altar->items->Get(i);
            if (!Object::op_Implicit(entry))
                continue;
            if (i >= count)
            {
                entry->get_gameObject()->SetActive(false);
                continue;
            }
            Ref<msg::ItemList> shown = list->Get(i);
            // Prob becomes the widget's type: 0 an item, 1 a hero, 2 a hero to be shown as what it
            // is converted into. All three fields must be set before Init, which reads them.
            entry->type = shown->get_Prob();
            entry->itemId = shown->get_Id();
            entry->itemNum = shown->get_Num();
            entry->Init();
            // An entry's scripts may close the altar.
            if (!Object::op_Implicit(altar))
                return false;
        }
        ShowPart(altar->bt_confirm, true);
        return false;
    }
    altar->ShowPopupMessage(list->Get(0));
    // Showing the result runs scripts of the card or item widget, and these may have closed the
    // altar.
    if (!Object::op_Implicit(altar))
        return false;
    ShowPart(altar->bt_confirm, true);
    ShowPart(altar->bt_goOn, true);
    m_Current = New<ovrinengine::WaitForSeconds>(kAltarLightDelay);
    return true;
}

ObjectRef UIAltar::ShowAllItemSteps::get_CurrentBody()
{
    return m_Current;
}

// A sequence cannot be started over.
void UIAltar::ShowAllItemSteps::ResetBody()
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateNotSupported("The result sequence cannot be started over."));
}

// Shows a single result. A Prob of 0 is an item, anything else a hero; the widget of the other
// kind is hidden. With Prob 2 the text names the number of souls the hero turned into, taken from
// the resolve row; with Prob 1 or without a row there is no such text.
void UIAltar::ShowPopupMessage(Ref<msg::ItemList> entry)
{
    if (entry.Get() == nullptr)
        return;
    if (entry->get_Prob() != 0)
    {
        LogLine("英雄prob:" + std::to_string(entry->get_Prob()) + "heroId" + std::to_string(entry->get_Id()));
        ShowPart(heroCard, true);
        ShowPart(itemInfo, false);
        ShowPart(go_ten, false);
        if (!Object::op_Implicit(heroCard))
            return;
        heroCard->Init(entry->get_Id());
        gamedata::TxtResolve row{};
        const bool owned = entry->get_Prob() == 2 && ResolveRowOf(entry->get_Id(), row);
        heroCard->SetDesc(tavrec::vm::String::New(owned ? ("此英雄已有，转成" + std::to_string(row.value) + "个英雄战魂!").c_str() : ""));
        AltarReplay(animHero.Get());
        AltarFlyFromChest(tw_animPosHero, recruitType);
        return;
    }
    LogLine("物品");
    ShowPart(heroCard, false);
    ShowPart(itemInfo, true);
    ShowPart(go_ten, false);
    if (!Object::op_Implicit(itemInfo))
        return;
    // Id and number are filled in before Init at the end draws the widget.
    itemInfo->itemId = entry->get_Id();
    itemInfo->itemNum = entry->get_Num();
    AltarReplay(animItem.Get());
    AltarFlyFromChest(tw_animPosItem, recruitType);
    itemInfo->Init();
}

void UIAltar::SetNull()
{
    bt_commonRecruit = nullptr;
    bt_advancedRecruit = nullptr;
    lb_tips = nullptr;
    lb_commonTime = nullptr;
    lb_advancedTime = nullptr;
    lb_commonMoney = nullptr;
    lb_advancedMoney = nullptr;
    go_getHeroUI = nullptr;
    heroCard = nullptr;
    itemInfo = nullptr;
    lb_goOnMoney = nullptr;
    bt_goOn = nullptr;
    bt_confirm = nullptr;
    animHero = nullptr;
    tw_animPosHero = nullptr;
    animItem = nullptr;
    tw_animPosItem = nullptr;
    anim = nullptr;
    go_light = nullptr;
    lb_silver = nullptr;
    lb_gold = nullptr;
    go_ten = nullptr;
    // Cleared only if it still points here, so that a newer altar keeps its entry.
    if (Ref<UIAltar> shown = instance; shown.Get() == this)
        instance = nullptr;
}

void UIAltar::OnDestroy()
{
    // Without a name this stops all timers of the screen, both countdowns included.
    CancelInvoke();
    if (m_answers.Get() != nullptr)
        gamenet::NetworkMgr::DelDelegatePacketProc(m_answers);
    m_answers = nullptr;
    UnregisterHeroScreen(this);
    // Last, since it drops the references to the widgets.
    SetNull();
}

// Draws one entry of a draw. Type 2 is first turned into its conversion: if the hero's row names
// item 5 and value 20, the entry shows item 5 with number 20. This overwrites itemId and itemNum,
// so both must be set anew before each Init, as ShowAllItemSteps does.
void Item_Altar::InitBody()
{
    if (type == 2)
    {
        gamedata::TxtResolve row{};
        if (ResolveRowOf(itemId, row))
        {
            itemId = row.itemId;
            itemNum = row.value;
        }
    }
    if (type == 0 || type == 2)
    {
        // The base draws from itemId and itemNum, so the exchange above has to come first.
        UIItemBase::InitBody();
        Ref<ConfigsData::ItemDateTxt> item = ConfigsData::GetItemData(itemId);
        if (Object::op_Implicit(lb_name) && item.Get() != nullptr)
            SetLabelText(lb_name, Utf8Of(UIMethod::ItemStringColor(item->Color)) + Utf8Of(item->Name) + "[-]");
    }
    else if (type == 1)
    {
        Ref<ConfigsData::Hero> row = HeroRowOrLog(itemId);
        // Without a hero row the frame takes colour 0.
        if (Object::op_Implicit(sp_color))
            sp_color->set_spriteName(UIMethod::SetItemColorIcon(row.Get() != nullptr ? row->color : 0));
        if (Object::op_Implicit(lb_name))
            lb_name->set_text(UIMethod::SetHeroNameAndColor(itemId));
        SetLabelText(lb_num, "1");
        if (Object::op_Implicit(sp_icon))
        {
            Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
            Ref<uikit::UIAtlas> atlas = Object::op_Implicit(atlases) ? Ref<uikit::UIAtlas>(atlases->heroAtlas.Get()) : Ref<uikit::UIAtlas>();
            sp_icon->set_atlas(atlas);
            // Used when the hero has no row, no icon name or an icon missing from the atlas. Index
            // 4 needs at least five sprites; with fewer the sprite name stays as it was.
            constexpr int32_t kFallbackSprite = 4;
            if (row.Get() != nullptr && row->icon.Get() != nullptr && UIMethod::SearchAtlas(atlas, row->icon))
                sp_icon->set_spriteName(row->icon);
            else if (Object::op_Implicit(atlas) && atlas->get_spriteList().Get() != nullptr && atlas->get_spriteList()->Count() > kFallbackSprite)
                sp_icon->set_spriteName(atlas->get_spriteList()->Get(kFallbackSprite)->name);
        }
        if (Object::op_Implicit(sp_lv))
            sp_lv->get_gameObject()->SetActive(false);
        ShowPart(go_debris, false);
    }
    // An earlier draw may have hidden this widget for want of an entry, so it is switched on
    // again, and before its tween is replayed.
    get_gameObject()->SetActive(true);
    AltarReplay(tw.Get());
}

void Item_Altar::Start()
{
}

// Only writes a log line for each owned hero whose ActorId equals itemId; it changes nothing.
void Item_Altar::HasHero()
{
    Ref<msg::HeroData> data = UIGlobal::heroData;
    ListOf<msg::Hero> owned = data.Get() != nullptr ? data->get_Hero() : nullptr;
    for (int32_t i = 0; owned.Get() != nullptr && i < owned->Count(); ++i)
        if (Ref<msg::Hero> hero = owned->Get(i); hero.Get() != nullptr && hero->get_ActorId() == itemId)
            LogLine("分解");
}

void Item_Altar::OnDestroy()
{
    tw = nullptr;
}
}
