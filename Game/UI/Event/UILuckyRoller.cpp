/*
 * Runs the lucky roller screen, where a tap on the begin button either pays for a spin or is
 * passed on to stop a running one. isBegin holds that state: true while a tap may pay, false once
 * a spin has been requested. The answer to the request reaches AnsNetWork, which keeps the drawn
 * id in getId and starts the wheel; PoupItem later looks the prize up by that id. UIRollerAnim
 * forwards the wheel's steps to the Roller helpers together with the current UILuckyRoller
 * instance. The answer handler added in StartBody has to be taken off again in OnDestroy.
 */
#include "Game/UI/Event/UILuckyRoller.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Login/DownLoadManager.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Roulette.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Event/RollerSpin.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Time.tav.h"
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
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;
namespace corlib = tavrec::vm::corlib;

namespace
{
// Serves both to send the request and to recognise its answer in AnsNetWork.
constexpr int32_t kRouletteRequest = 187;
// The bubble's tips: ids 20001 to 20010 of the box-tip table.
constexpr int32_t kRollerFirstTip = 20001, kRollerTipsEnd = 20011;

Ref<msg::PlayerData> RollerPlayer()
{
    return UIGlobal::playerdata;
}

StringRef RollerTipText(int32_t id)
{
    // An id without a row gives an empty text, so the bubble is blanked rather than a null row
    // being read.
    Ref<ConfigsData::UIBoxTips> row = gamedata::TableRowOf(ConfigsData::cfg_boxTip.Get(), uint32_t(id));
    return row.Get() != nullptr ? StringRef(row->cncontent) : u""_managed;
}

StringRef RollerCount(uint32_t value)
{
    return String::New(std::to_string(value).c_str());
}
}

void UILuckyRoller::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UILuckyRoller::StartBody()
{
    UIBase::StartBody();
    if (Object::op_Implicit(bt_begin))
        EventDelegate::Add(bt_begin->onClick, EventDelegate::Callback::New<&UILuckyRoller::OnBegin>(this));
    // The delegate is kept in m_answers because OnDestroy needs the same one to remove it from the
    // network manager.
    m_answers = pelloran::wexa::PacketProc::New<&UILuckyRoller::AnsNetWork>(this);
    gamenet::NetworkMgr::AddDelegatePacketProc(m_answers);
    if (Ref<gamedata::DownLoadManager> downloads = gamedata::DownLoadManager::instance;
        Object::op_Implicit(downloads))
        downloads->SetHeroCard(te_hero, kRollerHeroCard);
    if (Object::op_Implicit(bt_tips))
        EventDelegate::Add(bt_tips->onClick, EventDelegate::Callback::New<&UILuckyRoller::SetTips>(this));
}

void UILuckyRoller::OnEnterBody()
{
    Init();
}

void UILuckyRoller::OnExitBody()
{
    // Leaving in mid-spin puts the button back to its paying state and lets UpdateSilver and
    // UpdateGold write again when Init next calls them.
    isBegin = true;
}

void UILuckyRoller::Init()
{
    if (Object::op_Implicit(go_dialogue))
        go_dialogue->SetActive(true);
    // StartBody has already asked for this picture, so it is requested again only while the
    // texture is still empty.
    if (Object::op_Implicit(te_hero) && !Object::op_Implicit(te_hero->get_mainTexture()))
        if (Ref<gamedata::DownLoadManager> downloads = gamedata::DownLoadManager::instance;
            Object::op_Implicit(downloads))
            downloads->SetHeroCard(te_hero, kRollerHeroCard);
    // Counts slots, not table keys: a key without a row takes no slot, so if only keys 1 and 3
    // have rows they land in slots 0 and 1. Rows beyond the last slot are left out.
    int32_t at = 0;
    for (uint32_t id : gamedata::TableKeysOf(ConfigsData::cfg_luckyRoller.Get()))
    {
        Ref<ConfigsData::TxtLuckyRoller> row = gamedata::TableRowOf(ConfigsData::cfg_luckyRoller.Get(), id);
        if (row.Get() == nullptr)
            continue;
        if (at >= items->Count())
            break;
        // The slot number advances even when the item there is gone, so the later prizes keep
        // their places.
        if (Ref<UIItemBase> item = items->Get(at++); Object::op_Implicit(item))
        {
            item->itemId = row->itemId;
            item->Init();
            SetLabelText(item->lb_num, UIMethod::SetNum(row->itemNum));
        }
    }
    SetLabelText(lb_tips, RollerTipText(ovrinengine::Random::Range(kRollerFirstTip, kRollerTipsEnd)));
    UpdateSilver();
    UpdateGold();
}

void UILuckyRoller::UpdateSilver()
{
    RecordCall("UILuckyRoller.UpdateSilver");
    // While isBegin is false the label is left alone, which keeps the reduced amount written by
    // OnBegin on show.
    if (Ref<msg::PlayerData> player = RollerPlayer(); isBegin && player.Get() != nullptr)
        SetLabelText(lb_silver, UIMethod::SetNum(player->get_Silver()));
}

void UILuckyRoller::UpdateGold()
{
    RecordCall("UILuckyRoller.UpdateGold");
    if (Ref<msg::PlayerData> player = RollerPlayer(); isBegin && player.Get() != nullptr)
        SetLabelText(lb_gold, RollerCount(player->get_Gold()));
}

void UILuckyRoller::SetTips()
{
    int32_t id = ovrinengine::Random::Range(kRollerFirstTip, kRollerTipsEnd);
    // Draws again until the id differs from the last one recorded here, so two taps in a row never
    // give the same tip. The loop can end only because the range holds more than one id.
    while (id == recId)
        id = ovrinengine::Random::Range(kRollerFirstTip, kRollerTipsEnd);
    recId = id;
    SetLabelText(lb_tips, RollerTipText(id));
    if (Object::op_Implicit(go_dialogue))
        go_dialogue->SetActive(true);
}

void UILuckyRoller::OnBegin()
{
    Ref<msg::PlayerData> player = RollerPlayer();
    if (isBegin)
    {
        // Missing player data counts as 0 silver.
        const uint32_t silver = player.Get() != nullptr ? player->get_Silver() : 0;
        if (silver < kRollerCost)
        {
            if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
                boxes->CommonTips(u"银币不足"_managed);
            return;
        }
        if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
            send->SEND_CG_REQ_MSGID(kRouletteRequest);
        // Lowered before the answer arrives, so a second tap takes the stop branch and does not
        // send or pay again.
        isBegin = false;
        // Only the label drops; the player data is not changed here. The test above ensures silver
        // is at least kRollerCost, so the unsigned subtraction cannot wrap.
        SetLabelText(lb_silver, UIMethod::SetNum(silver - kRollerCost));
        return;
    }
    RollerStopTap(Ref<UILuckyRoller>(this), Ref<UIRollerAnim>(rollerAnim), ConfigsData::cfg_luckyRoller.Get(),
                  "UILuckyRoller");
}

void UILuckyRoller::SetBeginButton(bool isTrue)
{
    SetRollerButton(bt_begin, lb_needSilver, isTrue, isBegin);
}

void UILuckyRoller::AnsNetWork(int32_t id, Ref<corlib::Stream> body)
{
    // Other messages pass through this handler too, so the body is decoded only after the number
    // has matched.
    if (id != kRouletteRequest)
        return;
    gamelogin::Debuger::Log(u"Roulette"_managed);
    Ref<msg::Roulette> draw = msg::Roulette::Deserialize(body);
    // Stored before the wheel starts, because PoupItem finds the prize row through it.
    getId = draw->get_Id();
    gamelogin::Debuger::Log(RollerCount(getId));
    isBegin = false;
    if (Ref<UIRollerAnim> wheel = rollerAnim; Object::op_Implicit(wheel))
        wheel->Begin();
}

void UILuckyRoller::PoupItem()
{
    if (Ref<ConfigsData::TxtLuckyRoller> row =
            gamedata::TableRowOf(ConfigsData::cfg_luckyRoller.Get(), getId);
        row.Get() != nullptr)
        AnnounceRollerPrize(this, row);
    // Both calls write nothing unless isBegin is true again by this point.
    UpdateSilver();
    UpdateGold();
}

void UILuckyRoller::OnDestroy()
{
    if (m_answers.Get() != nullptr)
        gamenet::NetworkMgr::DelDelegatePacketProc(m_answers);
    m_answers = nullptr;
    UnRegisterSelf();
    // Another screen's Awake may have taken over instance in the meantime; only its current holder
    // may clear it.
    if (Ref<UILuckyRoller> loaded = instance; loaded.Get() == this)
        instance = nullptr;
}

void UIRollerAnim::Start() {}

void UIRollerAnim::Begin()
{
    // instance is read at each call, so after the screen's OnDestroy has cleared it the helper
    // receives null and not the old screen.
    RollerBegin(get_gameObject(), UILuckyRoller::instance.Get());
}

void UIRollerAnim::OnComplete()
{
    RollerAtSpeed(tw, UILuckyRoller::instance.Get());
}

void UIRollerAnim::End(float z)
{
    RollerEnd(get_gameObject(), tw, UILuckyRoller::instance.Get(), z);
}

void UIRollerAnim::Halt()
{
    if (Object::op_Implicit(tw))
        tw->set_enabled(false);
}

void UIRollerAnim::OnCompleteEnd()
{
    RollerAtRest(UILuckyRoller::instance.Get());
}
}
