/*
 * Asks the player to confirm something and routes the answer by kind. An Init overload fills the
 * labels and stores the kind with its argument, and Start binds the two buttons. OnConfirm then
 * uses the stored type to send a request, start a refine or hand in the quiz, while OnExit sends
 * an answer only for a friend challenge.
 */
#include "Game/UI/Common/UIConfirmTips.tav.h"

#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/FriendPk.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Equipment/UIEqRefine.tav.h"
#include "Game/UI/Quiz/UIDailyQuiz.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIWindowAnimation2.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"

namespace gameui
{
using ovrinengine::Object;
using ovrinengine::Vector3;
using uikit::EventDelegate;

namespace
{
constexpr uint32_t kAccept = 1;
constexpr uint32_t kDecline = 2;
constexpr uint32_t kRefreshForGold = 1;

Ref<networksendhandler::SendHandler> Sender()
{
    // Read at each send and not cached, so a handler that has been replaced is picked up.
    return gamenet::NetworkMgr::m_pSend;
}

// Accepts or declines the pending friend challenge; logged when there is none.
void AnswerChallenge(uint32_t res)
{
    Ref<msg::FriendPk> challenge = UIGlobal::friendPK;
    if (challenge.Get() == nullptr)
    {
        gamelogin::Debuger::LogWarning(String::New("UIConfirmTips: no friend challenge to answer"));
        return;
    }
    Sender()->SEND_CG_REQ_REQ_ANS_FRIEND_PK(res, challenge->get_Id());
}

// Quitting the quiz reports the run so far and leaves its screen (each step looked up again, as
// the one before may close it).
void HandInQuiz()
{
    if (Ref<UIDailyQuiz> quiz = UIDailyQuiz::instance; Object::op_Implicit(quiz))
    {
        // Sent before anything closes, because the gold and the right answers are read from the
        // quiz object itself.
        Sender()->SEND_CG_REQ_REQ_ACTIVITY_ANSWER(quiz->usedGold, quiz->rightNum);
        if (Ref<UIWindowAnimation2> window = quiz->anim; Object::op_Implicit(window))
            window->OnClose();
    }
    else
        gamelogin::Debuger::LogWarning(String::New("UIConfirmTips: no daily quiz to hand in"));
    // Done even when no quiz instance was found, so a screen still registered under this name is
    // left in both cases.
    Ref<UIBase> screen;
    if (Ref<corlib::Dictionary<StringRef, Ref<UIBase>>> registry = UIManager::mUIScript;
        registry.Get() != nullptr && registry->TryGetValue(u"UIDailyQuiz"_managed, &screen) && Object::op_Implicit(screen))
        screen->ExitCurUI();
}
}

void UIConfirmTips::Init(ConfirmType kind, StringRef title, StringRef content, uint32_t argument)
{
    // Kind 0 has nothing to decline: the exit button is hidden and the confirm button is centred
    // at x = 0. Other kinds show both, with confirm at x = -85.
    const bool plain = kind == ConfirmType(0);
    if (Object::op_Implicit(bt_exit))
        bt_exit->get_gameObject()->SetActive(!plain);
    if (Object::op_Implicit(bt_confirm))
        bt_confirm->get_transform()->set_localPosition(plain ? Vector3{0.0f, -75.0f, 0.0f} : Vector3{-85.0f, -75.0f, 0.0f});
    SetLabelText(lb_title, title);
    SetLabelText(lb_content, content);
    type = kind;
    value = argument;
}

void UIConfirmTips::Init(ConfirmType kind, StringRef title, StringRef content, uint32_t argument, uint32_t argument2)
{
    // The shorter overload never touches value2, so after calling that one alone the field keeps
    // its earlier value.
    Init(kind, title, content, argument);
    value2 = argument2;
}

void UIConfirmTips::Init(ConfirmType kind, StringRef content)
{
    // One above the current depth, so the dialog is drawn over a window at that depth; curDepth
    // itself is left unchanged.
    if (Object::op_Implicit(panel))
        panel->set_depth(UIGlobal::curDepth + 1);
    Init(kind, u"提示"_managed, content, 0u);
}

void UIConfirmTips::Start()
{
    if (Object::op_Implicit(bt_confirm))
        EventDelegate::Add(bt_confirm->onClick, EventDelegate::Callback::New<&UIConfirmTips::OnConfirm>(this));
    if (Object::op_Implicit(bt_exit))
        EventDelegate::Add(bt_exit->onClick, EventDelegate::Callback::New<&UIConfirmTips::OnExit>(this));
}

void UIConfirmTips::OnConfirm()
{
    switch (type)
    {
    case ConfirmType::EQREFINE:
        if (Ref<UIEqRefine> refine = UIEqRefine::instance; refine.Get() != nullptr)
            refine->Refine();
        break;
    case ConfirmType::FRIENDPK:
        AnswerChallenge(kAccept);
        break;
    case ConfirmType::PaySHOP: Sender()->SEND_CG_REQ_REQ_ANS_BUY_ECSHOP_ITEM(value); break;
    // The wanted type is taken from UIGlobal at the click, not from the argument given to Init.
    case ConfirmType::WANTEDREFRESH: Sender()->SEND_CG_REQ_REQ_FRESH_ACTIVITY_MON(UIGlobal::wantedType, kRefreshForGold); break;
    case ConfirmType::DAILYQUIZ: HandInQuiz(); break;
    default: break;
    }
}

void UIConfirmTips::OnExit()
{
    // A declined challenge has to be answered as well; the other kinds send nothing on exit.
    if (type == ConfirmType::FRIENDPK)
        AnswerChallenge(kDecline);
}

void UIConfirmTips::SetNull()
{
    bt_confirm = nullptr;
    lb_title = nullptr;
    lb_content = nullptr;
    panel = nullptr;
    bt_exit = nullptr;
}

void UIConfirmTips::OnDestroy()
{
    SetNull();
}
}
