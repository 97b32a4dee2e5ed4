/*
 * Runs the box shown while the connection is lost, and fills the rows of a rank list. Enabling
 * UIReconnect starts two timers, one for the animation and a later one for titleGo; disabling it
 * cancels them and hides both parts. From the buttons the player either retries, which schedules
 * titleGo again after a shorter wait, or goes back to the login level. UIRankMsgBase works apart
 * from this and copies one RankData into its widgets.
 */
#include "Game/UI/Common/UIReconnect.tav.h"

#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/SharedValue.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
constexpr float kReconnectAnimationDelay = 1.0f;
constexpr float kReconnectButtonsDelay = 7.0f;
constexpr float kReconnectButtonsAfterRetry = 3.0f;

StringRef RankDecimalText(uint32_t value)
{
    return String::New(std::to_string(value).c_str());
}
}

void UIReconnect::Awake()
{
    instance = this;
}

void UIReconnect::Start()
{
    if (Object::op_Implicit(bt_reconnect))
        EventDelegate::Add(bt_reconnect->onClick, EventDelegate::Callback::New<&UIReconnect::OnReconnect>(this));
    if (Object::op_Implicit(bt_backLogin))
        EventDelegate::Add(bt_backLogin->onClick, EventDelegate::Callback::New<&UIReconnect::OnBackLogin>(this));
}

// Pending calls are dropped first so that a box enabled again does not keep timers from an earlier
// showing. The strings are method names looked up at run time, so they must follow any rename of
// ShowAnimation or ShowBox.
void UIReconnect::OnEnable()
{
    CancelInvoke();
    Invoke(u"ShowAnimation"_managed, kReconnectAnimationDelay);
    Invoke(u"ShowBox"_managed, kReconnectButtonsDelay);
}

void UIReconnect::OnDisable()
{
    CancelInvoke();
    ShowPart(titleGo, false);
    ShowPart(animationGo, false);
}

void UIReconnect::OnDestroy()
{
    if (instance.Get() == this)
        instance = nullptr;
    animationGo = nullptr;
    titleGo = nullptr;
    bt_reconnect = nullptr;
    bt_backLogin = nullptr;
}

void UIReconnect::ShowAnimation()
{
    ShowPart(animationGo, true);
}

void UIReconnect::ShowBox()
{
    ShowPart(titleGo, true);
}

void UIReconnect::OnReconnect()
{
    using gamenet::NetworkMgr;
    ShowPart(animationGo, true);
    // While online only the kept frame has to go out again; offline, the manager is marked for a
    // new login and told to reconnect.
    if (gamenet::LoadShared(NetworkMgr::_online.Get()))
    {
        if (Ref<pelloran::wexa::WexaSocket> sock = NetworkMgr::sock; sock.Get() != nullptr)
            sock->ResendKeptFrame();
    }
    else if (Ref<NetworkMgr> manager = NetworkMgr::get_instance(); manager.Get() != nullptr)
    {
        manager->relogin = true;
        manager->SetReconnect();
        UIGlobal::isSendAgin = true;
    }
    // A box without its object (destroyed meanwhile) has nothing to show later.
    if (Object::op_Implicit(this))
        Invoke(u"ShowBox"_managed, kReconnectButtonsAfterRetry);
}

void UIReconnect::OnBackLogin()
{
    if (Ref<gamenet::NetworkMgr> manager = gamenet::NetworkMgr::get_instance(); manager.Get() != nullptr)
        manager->ReconnectGateServer();
    // These UIGlobal values are static and outlive the level, so they are reset by hand before the
    // login level loads.
    UIGlobal::currentUI = UI::LOGIN;
    UIGlobal::openUI->Clear();
    UIGlobal::curDepth = 10;
    ShowPart(animationGo, false);
    UIBackMainScene::backUI = 0;
    // The tutorial step running in the city is left with it: kept as current, it would never be
    // offered again this session (a step is due only while it is not the current one).
    UIGlobal::curGuideId = 0;
    UIGlobal::isGuideDialouge = false;
    ovrinengine::Application::LoadLevel(u"Login"_managed);
    // Loading may have destroyed the box already.
    if (Object::op_Implicit(this))
        get_gameObject()->SetActive(false);
}

// Slots 1 to 3 have a sprite of their own; from 4 on even and odd rows alternate, so slot 4 gets
// the one ending in _02 and slot 5 the one ending in _01. Slot 0 counts as even.
StringRef UIRankMsgBase::RowBackgroundBody(uint32_t slot)
{
    switch (slot)
    {
    case 1: return u"ui_dc_pm_cpmb"_managed;
    case 2: return u"ui_dc_pm_zpmb"_managed;
    case 3: return u"ui_dc_pm_lpmb"_managed;
    default: return slot % 2 == 1 ? u"ui_dc_pm_typmb_01"_managed : u"ui_dc_pm_typmb_02"_managed;
    }
}

// A null record leaves the row unchanged, and a widget the row lacks is skipped.
void UIRankMsgBase::Init(Ref<msg::RankData> rd)
{
    if (rd.Get() == nullptr)
        return;
    if (Object::op_Implicit(sp_bg))
        sp_bg->set_spriteName(RowBackground(rd->get_Slot()));
    if (Object::op_Implicit(lb_no))
        lb_no->set_text(RankDecimalText(rd->get_Slot()));
    if (Object::op_Implicit(lb_name))
        lb_name->set_text(rd->get_Name().Get() != nullptr ? rd->get_Name() : StringRef(String::New("")));
    if (Object::op_Implicit(lb_lv))
        lb_lv->set_text(RankDecimalText(rd->get_Lv()));
    if (Object::op_Implicit(lb_other))
        lb_other->set_text(RankDecimalText(rd->get_Value()));
}

void UIRankMsgBase::OnDestroy()
{
    sp_bg = nullptr;
    lb_no = nullptr;
    lb_name = nullptr;
    lb_lv = nullptr;
    lb_other = nullptr;
}
}
