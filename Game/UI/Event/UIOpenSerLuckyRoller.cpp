/*
 * Runs a prize wheel paid with gold, plus a bonus for each ten spins. OnBegin sends the request
 * and AnsNetWork stores the drawn id and starts the wheel; UIRoller_GoldAnim passes the wheel's
 * events to the shared roller helpers, and PoupItem announces the prize. isBegin ties these
 * together: true means a new spin may start, false that one is under way, and the silver and gold
 * labels are refreshed only while it is true.
 */
#include "Game/UI/Event/UIOpenSerLuckyRoller.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/ActivityInfo.tav.h"
#include "Game/Msg/Classes/GoldRoulette.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Event/OpenServicePages.h"
#include "Game/UI/Event/RollerSpin.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/TweenRotation.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UITexture.tav.h"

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
constexpr int32_t kGoldRouletteRequest = 214;
constexpr int32_t kGoldRouletteBonusRequest = 215;
constexpr uint32_t kGoldRouletteBonusList = 49022;
constexpr uint32_t kGoldRouletteSpinsPerBonus = 10;

uint32_t GoldRouletteCycles()
{
    Ref<msg::ActivityInfo> info = UIGlobal::activityInfo;
    return info.Get() != nullptr ? info->get_CycleNum() : 0;
}

StringRef GoldRouletteDecimal(uint32_t value)
{
    return String::New(std::to_string(value).c_str());
}

void ShowGoldRouletteBubble(Ref<uikit::UILabel> bubble)
{
    // The result runs from 10 down to 1 and is never 0: 23 spins leave 7 to go, and 20 leave a
    // full 10.
    const uint32_t left = kGoldRouletteSpinsPerBonus - GoldRouletteCycles() % kGoldRouletteSpinsPerBonus;
    SetLabelText(
        bubble,
        String::New(ReplaceEvery("转啊，再转X次我就把这个东西送你。", 'X', std::to_string(left)).c_str()));
}

void SendGoldRoulette(int32_t id)
{
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_MSGID(id);
}
}

void UIOpenSerLuckyRoller::Awake()
{
    instance = this;
}

void UIOpenSerLuckyRoller::Start()
{
    if (Object::op_Implicit(bt_begin))
        EventDelegate::Add(bt_begin->onClick,
                           EventDelegate::Callback::New<&UIOpenSerLuckyRoller::OnBegin>(this));
    // The delegate is kept in m_answers because OnDestroy has to hand the same one back to
    // unregister it.
    m_answers = pelloran::wexa::PacketProc::New<&UIOpenSerLuckyRoller::AnsNetWork>(this);
    gamenet::NetworkMgr::AddDelegatePacketProc(m_answers);
    LoadPageHeroCard(te_hero, kRollerHeroCard);
    if (Object::op_Implicit(bt_get))
        EventDelegate::Add(bt_get->onClick, EventDelegate::Callback::New<&UIOpenSerLuckyRoller::OnGet>(this));
}

void UIOpenSerLuckyRoller::Init()
{
    if (Object::op_Implicit(te_hero) && !Object::op_Implicit(te_hero->get_mainTexture()))
        LoadPageHeroCard(te_hero, kRollerHeroCard);
    int32_t at = 0;
    for (uint32_t id : gamedata::TableKeysOf(ConfigsData::cfg_open_goldRoller.Get()))
    {
        Ref<ConfigsData::TxtLuckyRoller> row =
            gamedata::TableRowOf(ConfigsData::cfg_open_goldRoller.Get(), id);
        if (row.Get() == nullptr)
            continue;
        if (at >= items->Count())
            break;
        // The index moves on only for rows that exist, so a missing row leaves no gap on the
        // wheel. A destroyed cell still uses up its place.
        if (Ref<UIItemBase> prize = items->Get(at++); Object::op_Implicit(prize))
        {
            prize->itemId = row->itemId;
            prize->Init();
            // Written after the cell's Init, so that this count is the text that remains.
            SetLabelText(prize->lb_num, UIMethod::SetNum(row->itemNum));
        }
    }
    ShowGoldRouletteBubble(lb_dialogue);
    UpdateItem();
    UpdateSilver();
    UpdateGold();
}

void UIOpenSerLuckyRoller::OnExit()
{
    // Leaving the page makes it ready again: the next tap on the button starts a new spin, and the
    // balance labels may be refreshed.
    isBegin = true;
}

void UIOpenSerLuckyRoller::UpdateItem()
{
    RecordCall("UIOpenSerLuckyRoller.UpdateItem");
    Ref<UIItemBase> bonus = item;
    if (!Object::op_Implicit(bonus))
        return;
    ListOf<ConfigsData::TxtReward> rewards =
        UIMethod::GetReward(kGoldRouletteBonusList, UIMethod::RewardType::OTHER);
    if (rewards.Get() != nullptr && rewards->Count() > 0)
        if (Ref<ConfigsData::TxtReward> first = rewards->Get(0); first.Get() != nullptr)
        {
            bonus->itemId = first->itemId;
            bonus->itemNum = first->num;
            bonus->Init();
        }
    const uint32_t cycles = GoldRouletteCycles();
    // The bonus items waiting, one for each ten spins.
    StringRef count = u""_managed;
    // 23 spins show ×2, while fewer than ten leave the label empty.
    if (cycles >= kGoldRouletteSpinsPerBonus)
        count = corlib::Concat({u"×"_managed, GoldRouletteDecimal(cycles / kGoldRouletteSpinsPerBonus)});
    SetLabelText(bonus->lb_num, count);
}

void UIOpenSerLuckyRoller::UpdateSilver()
{
    // During a spin isBegin is false and the old balance stays, so a change in the player data
    // does not give the result away before the wheel stops.
    if (Ref<msg::PlayerData> player = UIGlobal::playerdata; isBegin && player.Get() != nullptr)
        SetLabelText(lb_silver, UIMethod::SetNum(player->get_Silver()));
}

void UIOpenSerLuckyRoller::UpdateGold()
{
    if (Ref<msg::PlayerData> player = UIGlobal::playerdata; isBegin && player.Get() != nullptr)
        SetLabelText(lb_gold, GoldRouletteDecimal(player->get_Gold()));
}

// The same button starts and stops the wheel: a tap with isBegin true pays for a new spin, and a
// tap during a spin goes to RollerStopTap.
void UIOpenSerLuckyRoller::OnBegin()
{
    if (isBegin)
    {
        Ref<msg::PlayerData> player = UIGlobal::playerdata;
        const uint32_t gold = player.Get() != nullptr ? player->get_Gold() : 0;
        // This check also keeps the unsigned gold - kSpinGold below from wrapping around. Missing
        // player data counts as no gold.
        if (gold < kSpinGold)
        {
            if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
                boxes->CommonTips(u"金币不足"_managed);
            return;
        }
        SendGoldRoulette(kGoldRouletteRequest);
        isBegin = false;
        // The price is taken off the label before the server answers. UpdateGold cannot overwrite
        // it meanwhile, since isBegin is already false.
        SetLabelText(lb_gold, UIMethod::SetNum(gold - kSpinGold));
        return;
    }
    RollerStopTap(Ref<UIOpenSerLuckyRoller>(this), Ref<UIRoller_GoldAnim>(rollerAnim),
                  ConfigsData::cfg_open_goldRoller.Get(), "UIOpenSerLuckyRoller");
}

void UIOpenSerLuckyRoller::SetBeginButton(bool isTrue)
{
    SetRollerButton(bt_begin, lb_needSilver, isTrue, isBegin);
}

void UIOpenSerLuckyRoller::AnsNetWork(int32_t id, Ref<corlib::Stream> body)
{
    // The handler is registered for the network manager's packets in general, so other message
    // numbers are passed over, the bonus request's among them.
    if (id != kGoldRouletteRequest)
        return;
    gamelogin::Debuger::Log(u"GoldRoulette"_managed);
    Ref<msg::GoldRoulette> draw = msg::GoldRoulette::Deserialize(body);
    // The id is stored before the wheel begins, as PoupItem looks the prize up by it later.
    getId = draw->get_Id();
    gamelogin::Debuger::Log(GoldRouletteDecimal(getId));
    // Repeated here because OnExit may have set it back to true while the answer was on its way.
    isBegin = false;
    if (Ref<UIRoller_GoldAnim> wheel = rollerAnim; Object::op_Implicit(wheel))
        wheel->Begin();
}

// Looks the prize up by the id from the last answer; without a table row nothing is announced, but
// the labels and the bubble are still refreshed. The balances change only if isBegin is true again
// by then.
void UIOpenSerLuckyRoller::PoupItem()
{
    if (Ref<ConfigsData::TxtLuckyRoller> row =
            gamedata::TableRowOf(ConfigsData::cfg_open_goldRoller.Get(), getId);
        row.Get() != nullptr)
        AnnounceRollerPrize(this, row);
    UpdateSilver();
    UpdateGold();
    ShowGoldRouletteBubble(lb_dialogue);
}

void UIOpenSerLuckyRoller::OnGet()
{
    const uint32_t cycles = GoldRouletteCycles();
    // The count of spins comes from the activity data, not from this page. With 7 spins the tip
    // names 3 more, and from 10 on the bonus is requested.
    if (cycles >= kGoldRouletteSpinsPerBonus)
    {
        SendGoldRoulette(kGoldRouletteBonusRequest);
        return;
    }
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
        boxes->CommonTips(String::New(
            ("再转" + std::to_string(kGoldRouletteSpinsPerBonus - cycles) + "次就可以领取奖励了！").c_str()));
}

void UIOpenSerLuckyRoller::SetNull()
{
    bt_begin = nullptr;
    lb_needSilver = nullptr;
    rollerAnim = nullptr;
    te_hero = nullptr;
    lb_silver = nullptr;
    lb_gold = nullptr;
    lb_dialogue = nullptr;
    item = nullptr;
    bt_get = nullptr;
}

void UIOpenSerLuckyRoller::OnDestroy()
{
    // Unregistering comes first, so that no answer reaches the page once its references are
    // dropped.
    if (m_answers.Get() != nullptr)
        gamenet::NetworkMgr::DelDelegatePacketProc(m_answers);
    m_answers = nullptr;
    if (Ref<UIOpenSerLuckyRoller> loaded = instance; loaded.Get() == this)
        instance = nullptr;
    SetNull();
}

void UIRoller_GoldAnim::Start() {}

void UIRoller_GoldAnim::Begin()
{
    RollerBegin(get_gameObject(), Ref<UIOpenSerLuckyRoller>(msg));
}

void UIRoller_GoldAnim::OnComplete()
{
    RollerAtSpeed(tw, Ref<UIOpenSerLuckyRoller>(msg));
}

// Passes z on to RollerEnd together with the wheel's object, its tween and the page.
void UIRoller_GoldAnim::End(float z)
{
    RollerEnd(get_gameObject(), tw, Ref<UIOpenSerLuckyRoller>(msg), z);
}

void UIRoller_GoldAnim::Halt()
{
    // Disabling the tween stops the wheel at the angle it has reached; OnCompleteEnd is not called
    // from here.
    if (Object::op_Implicit(tw))
        tw->set_enabled(false);
}

void UIRoller_GoldAnim::OnCompleteEnd()
{
    RollerAtRest(Ref<UIOpenSerLuckyRoller>(msg));
}
}
