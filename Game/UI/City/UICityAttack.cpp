/*
 * Runs the city panel, which has two faces: InitAttackUI shows a city with its holder, yield and
 * attack button, while InitOccupy asks after a victory whether to take the city. Both store the
 * city in curCity, which the button handlers and the clock read later, and both switch off the
 * parts that belong to the other face. The holding clock is stopped on each opening and restarted
 * only for a city with a holder. OnAttack checks the player's own city and the tokens before it
 * starts the entering coroutine; the other buttons send their requests directly.
 */
#include "Game/UI/City/UICityAttack.tav.h"

#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/City/CityRecords.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
using ovrinengine::Color;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
constexpr uint32_t kHoldingCityTip = 12002;
constexpr uint32_t kTakeCity = 1, kLeaveCity = 2;
constexpr float kCityEnterDelay = 0.02f;
// Timers find the method by this name, so it has to change whenever UpdateOwnTime is renamed.
constexpr const char* kAttackOwnCountdown = "UpdateOwnTime";

Ref<networksendhandler::SendHandler> AttackSender()
{
    return gamenet::NetworkMgr::m_pSend;
}

void TintState(Ref<uikit::UISprite> sprite, bool white)
{
    if (Object::op_Implicit(sprite))
        sprite->set_color(white ? Color::get_white() : Color::get_black());
}

void WireAttackClick(Ref<uikit::UIButton> button, Ref<EventDelegate::Callback> callback)
{
    if (Object::op_Implicit(button))
        EventDelegate::Add(button->onClick, callback);
}
}

void UICityAttack::Start()
{
    WireAttackClick(bt_at_attack, EventDelegate::Callback::New<&UICityAttack::OnAttack>(this));
    WireAttackClick(bt_at_giveUp, EventDelegate::Callback::New<&UICityAttack::OnGiveUp>(this));
    // Both answers to the occupy question share one handler, which tells them apart by the pressed
    // button.
    WireAttackClick(bt_at_notOccupy, EventDelegate::Callback::New<&UICityAttack::OnOccupy>(this));
    WireAttackClick(bt_at_occupy, EventDelegate::Callback::New<&UICityAttack::OnOccupy>(this));
}

void UICityAttack::InitAttackUI(Ref<msg::City> city)
{
    // Timers would otherwise add up with each opening, and one left from a held city would write a
    // time over the empty label of a city without a holder.
    CancelInvoke(String::New(kAttackOwnCountdown));
    if (city.Get() == nullptr)
        city = New<msg::City>();
    curCity = city;
    Ref<gamedata::ConfigsData::TxtCity> row = CityRow(city->get_CityId());
    SetLabelText(lb_at_cityName, "[000000]" + Utf8Of(row->cityName));
    SetLabelText(lb_at_honor, "[00ff66]" + std::to_string(row->silver) + "[-]银币/20分钟");
    SetLabelText(lb_at_maxSilver,
                 "[00ff66]" + std::to_string(city->get_Produce()) + "/" + std::to_string(row->maxSilver) + "[-]银币");
    ShowPart(sp_state, true);
    ShowPart(go_labelGroup, true);
    Ref<msg::PlayerCity> holder = HolderOf(city);
    const int32_t held = GetOrder();
    // Red when the tokens do not suffice: with useNum 3, holding 2 gives a red "2/3" and holding 3
    // a green "3/3". GetOrder casts to int32_t, so a huge count can come out negative and is
    // treated as too few.
    const std::string tokens = "[ff9000]攻城令 " + std::string(held < 0 || int64_t(row->useNum) > held ? "[FF0000]" : "[00ff66]") +
                               std::to_string(held) + "/" + std::to_string(row->useNum);
    if (holder->get_Id() != 0)
    {
        InvokeRepeating(String::New(kAttackOwnCountdown), 0.0f, 1.0f);
        SetLabelText(lb_at_ownName, "[FF0000]领主[-][000000]" + Utf8Of(holder->get_Name()) + "[-][FF0000]阁下");
        // Stands only until the first tick: 3725 seconds appear as "3725" and then as "01:02:05".
        SetLabelText(lb_at_ownTime, std::to_string(uint32_t(UITimer::second - holder->get_Time())));
        TintState(sp_state, false);
        SetLabelText(lb_state, "有领主");
        SetLabelText(lb_fight, "[FF0000]" + std::to_string(holder->get_FightScore()));
    }
    else
    {
        SetLabelText(lb_at_ownName, "[FF0000]怪物");
        SetLabelText(lb_at_ownTime, "");
        ShowPart(lb_at_useNum, true);
        SetLabelText(lb_at_useNum, tokens);
        TintState(sp_state, false);
        SetLabelText(lb_state, "无领主");
        SetLabelText(lb_fight, "[FF0000]????");
    }
    // Has to follow the branch above: a city of the player's own also has a holder, so the tint
    // and state text set there are overwritten here. Giving up then takes the place of attacking,
    // and the token count is hidden.
    if (holder->get_Id() == CityPlayer()->get_PlayerId())
    {
        ShowPart(lb_at_useNum, false);
        ShowPart(bt_at_attack, false);
        ShowPart(bt_at_giveUp, true);
        TintState(sp_state, true);
        SetLabelText(lb_state, "[FFFF00]占领中");
    }
    else
    {
        ShowPart(bt_at_giveUp, false);
        ShowPart(bt_at_attack, true);
        ShowPart(lb_at_useNum, true);
        SetLabelText(lb_at_useNum, tokens);
    }
    // These may still be visible from InitOccupy. The panel itself is switched on last, when its
    // contents are ready.
    ShowPart(lb_at_occupy, false);
    ShowPart(bt_at_occupy, false);
    ShowPart(bt_at_notOccupy, false);
    ShowPart(ui_attack, true);
}

void UICityAttack::InitOccupy(Ref<msg::City> city)
{
    if (city.Get() == nullptr)
        city = New<msg::City>();
    curCity = city;
    // The label group with the city's details is hidden in this face, so the clock has nothing to
    // update.
    CancelInvoke(String::New(kAttackOwnCountdown));
    ShowPart(sp_state, false);
    ShowPart(go_labelGroup, false);
    SetLabelText(lb_at_cityName, "[000000]" + Utf8Of(CityRow(city->get_CityId())->cityName));
    ShowPart(lb_at_useNum, false);
    ShowPart(bt_at_attack, false);
    ShowPart(bt_at_giveUp, false);
    ShowPart(bt_at_occupy, true);
    ShowPart(bt_at_notOccupy, true);
    ShowPart(lb_at_occupy, true);
    // The silver won is read from UIGlobal, so citySilver must be set before this method is
    // called.
    SetLabelText(lb_at_occupy, "您战胜了前任占领者，\n抢获" + std::to_string(UIGlobal::citySilver) + "银币，\n是否成为新的占领者");
    ShowPart(ui_attack, true);
}

// Finds how many attack tokens the player has: the number in the first entry whose item id is
// orderItemId, or 0 when there is no item list or no such entry.
int32_t UICityAttack::GetOrder()
{
    ListOf<msg::Item> stuff = UIGlobal::stuffData;
    for (int32_t i = 0; stuff.Get() != nullptr && i < stuff->Count(); ++i)
        if (Ref<msg::Item> item = stuff->Get(i); item.Get() != nullptr && item->get_ItemId() == orderItemId)
            return int32_t(item->get_Num());
    return 0;
}

void UICityAttack::UpdateOwnTime()
{
    SetLabelText(lb_at_ownTime, CityClockText(SecondsHeld(curCity), true));
}

void UICityAttack::OnAttack()
{
    LogLine("OnAttack");
    // A player who holds a city already gets a tip instead of an attack; this comes before the
    // token check, so that tip wins when both apply.
    if (OwnCity()->get_Id() != 0)
    {
        if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
            boxes->CommonTips(kHoldingCityTip);
        return;
    }
    Ref<msg::City> city = curCity;
    if (city.Get() == nullptr)
        return;
    const int32_t held = GetOrder();
    // The same rule that colours the count in InitAttackUI: a red count is refused here.
    if (held < 0 || int64_t(held) < int64_t(CityRow(city->get_CityId())->useNum))
    {
        ShowCommonTip(String::New("攻城命不足！"));
        return;
    }
    // The coroutine belongs to this component, so it ends if the panel's object is destroyed.
    StartCoroutine(UIQuickEnter::EnterCityReady(city, kCityEnterDelay));
}

void UICityAttack::OnGiveUp()
{
    // Sends the city's Id, not the CityId that selects the table row.
    if (Ref<msg::City> city = curCity; city.Get() != nullptr)
        if (Ref<networksendhandler::SendHandler> send = AttackSender(); send.Get() != nullptr)
            send->SEND_CG_REQ_GIVEUPCITY(city->get_Id());
}

void UICityAttack::OnOccupy()
{
    Ref<uikit::UIButton> pressed = uikit::UIButton::current;
    // UIButton::current names the button whose click is being handled. Whatever is not the occupy
    // button, including no button at all, counts as leaving the city.
    const bool take = pressed.Get() != nullptr && pressed.Get() == Ref<uikit::UIButton>(bt_at_occupy).Get();
    if (Ref<networksendhandler::SendHandler> send = AttackSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_ENTERCITY(take ? kTakeCity : kLeaveCity);
}

void UICityAttack::SetNull()
{
    ui_attack = go_labelGroup = nullptr;
    lb_at_cityName = lb_at_ownName = lb_at_honor = lb_at_maxSilver = lb_at_ownTime = lb_at_useNum = nullptr;
    sp_state = nullptr;
    lb_state = lb_fight = lb_at_occupy = nullptr;
    bt_at_attack = bt_at_giveUp = bt_at_occupy = bt_at_notOccupy = nullptr;
    curCity = nullptr;
}

void UICityAttack::OnDestroy()
{
    SetNull();
}
}
