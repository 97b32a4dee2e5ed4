/*
 * Runs the PVP sign-up screen and its chat box. Both register with the UI manager on waking and
 * turn button presses into network messages. The sign-up button is a toggle whose state lives in
 * isApply, and the screen changes at once without waiting for an answer.
 */
#include "Game/UI/Arena/UIPVP.tav.h"

#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/UIManager.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UILabel.tav.h"

#include <cstdint>

namespace gameui
{
using ovrinengine::Object;

namespace
{
constexpr int32_t kPvpSignUpId = 160, kPvpCancelId = 161;
constexpr uint32_t kPvpChannel = 2;

void PvpSend(int32_t id)
{
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_MSGID(id);
}

void RegisterPvpScreen(Ref<UIBase> screen)
{
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(screen);
}
}

void UIPVP::Awake()
{
    instance = this;
    RegisterPvpScreen(this);
}

void UIPVP::StartBody()
{
    UIBase::StartBody();
    if (Object::op_Implicit(bt_apply))
        uikit::EventDelegate::Add(bt_apply->onClick, uikit::EventDelegate::Callback::New<&UIPVP::OnApply>(this));
}

void UIPVP::OnEnterBody()
{
}

void UIPVP::OnApply()
{
    // True means the next press signs up, not that the player is signed up. Label, go_state and
    // flag have to change together, or the button would offer one action and send the other.
    if (isApply)
    {
        SetLabelText(lb_apply, String::New("取消报名"));
        PvpSend(kPvpSignUpId);
        ShowPart(go_state, true);
        isApply = false;
        return;
    }
    SetLabelText(lb_apply, String::New("报名"));
    PvpSend(kPvpCancelId);
    ShowPart(go_state, false);
    isApply = true;
}

void UIPVP::OnExitBody()
{
    // Sent whether or not a sign-up is pending. The rest restores the state of the cancel branch
    // in OnApply, so the next visit starts with signing up.
    PvpSend(kPvpCancelId);
    ShowPart(go_state, false);
    SetLabelText(lb_apply, String::New("报名"));
    isApply = true;
}

void UIPVP::SetNull()
{
    go_state = nullptr;
}

void UIPVP::OnDestroy()
{
    UnRegisterSelf();
    if (Ref<UIPVP> shown = instance; shown.Get() == this)
        instance = nullptr;
    SetNull();
}

void UIPvpChat::Awake()
{
    instance = this;
    RegisterPvpScreen(this);
}

void UIPvpChat::StartBody()
{
    UIBase::StartBody();
}

void UIPvpChat::OnEnterBody()
{
}

void UIPvpChat::OnExitBody()
{
}

void UIPvpChat::OnSend()
{
    StringRef text = Object::op_Implicit(input_content) ? input_content->get_value() : StringRef();
    // A missing input box counts as empty text and brings up the tip. Only the length is tested,
    // so a single space is sent.
    if (text.Get() == nullptr || tavrec::vm::String::GetLength(text.Get()) == 0)
    {
        if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
            boxes->CommonTips(String::New("请输入内容，再点发送!"));
        return;
    }
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_CHAT(kPvpChannel, text);
}
}
