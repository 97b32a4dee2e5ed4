/*
 * Runs the settings panel: volume sliders, binding a mail account, changing the password or the
 * server, and gift codes. Start registers a packet handler and hooks up the widgets; the click
 * handlers read the fields, check mail and passwords, and send a request. The answers come back
 * later through AnsNetWork, which takes over new credentials only when the result is 0. The
 * delegate kept in m_answers ties the two ends together: OnDestroy needs it to take the handler
 * off again.
 */
#include "Game/UI/Settings/UISetting.tav.h"

#include "Game/Data/LocalData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Login/LoginManager.tav.h"
#include "Game/Msg/Classes/ChangePassword.tav.h"
#include "Game/Msg/Classes/EmailRegister.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/PhoneBind.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Assets/PlayerPrefs.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"

#include <cstdint>

namespace gameui
{
using gamelogin::L_LoginMainUIbase;
using gamenet::NetworkMgr;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
// 3, 11 and 29 are ids of answers that AnsNetWork tells apart; 89 is an id the panel sends.
constexpr int32_t kSettingEmailRegister = 3;
constexpr int32_t kSettingPhoneBind = 11;
constexpr int32_t kSettingChangePassword = 29;
constexpr int32_t kSettingChangeServer = 89;
constexpr int32_t kSettingMailAccountType = 2;

void SettingSay(const char16_t* text, int32_t length)
{
    gamelogin::Debuger::Log(tavrec::vm::String::NewFromUtf16(text, length));
}
template <size_t N>
void SettingSay(const char16_t (&text)[N])
{
    // N counts the closing zero of the literal, which is not part of the text.
    SettingSay(text, int32_t(N - 1));
}

void ShowCommonTip(uint32_t tip)
{
    if (Ref<UIBoxManager> box = UIBoxManager::instance.Get(); Object::op_Implicit(box))
        box->CommonTips(tip);
}

// A missing field reads as empty text, so the checks treat it like a field left blank.
StringRef SettingText(Ref<uikit::UIInput> input)
{
    return Object::op_Implicit(input) ? input->get_value() : u""_managed;
}

void SettingClick(Ref<uikit::UIButton> button, Ref<EventDelegate::Callback> callback)
{
    if (Object::op_Implicit(button))
        EventDelegate::Add(button->onClick, callback);
}

// May be null; each caller tests it and then sends nothing.
Ref<networksendhandler::SendHandler> SettingSender()
{
    return NetworkMgr::m_pSend;
}

// The binding's password rules: a comma refuses silently, a wrong length with tip 10015.
bool SettingPasswordPasses(StringRef password)
{
    // Result 0 passes. Any result other than 0 and the comma falls to the length tip.
    switch (L_LoginMainUIbase::PasswordTip(password))
    {
    case 0:
        return true;
    case L_LoginMainUIbase::kTipComma:
        SettingSay(u"密码是否包含符号");
        return false;
    default:
        ShowCommonTip(L_LoginMainUIbase::kTipLength);
        SettingSay(u"密码位数不正确");
        return false;
    }
}
}

void UISetting::Start()
{
    m_answers = pelloran::wexa::PacketProc::New<&UISetting::AnsNetWork>(this);
    NetworkMgr::AddDelegatePacketProc(m_answers);
    SettingClick(bt_register, EventDelegate::Callback::New<&UISetting::OnRegister>(this));
    SettingClick(bt_changePw, EventDelegate::Callback::New<&UISetting::OnChangePassWord>(this));
    SettingClick(bt_changeServer, EventDelegate::Callback::New<&UISetting::OnChangeServer>(this));
    SettingClick(bt_getGift, EventDelegate::Callback::New<&UISetting::OnGift>(this));
    // Hooked up before the stored values are set below, so that setting them runs OnSetSound and
    // the volumes take effect, not just the sliders. One handler serves both.
    for (Ref<uikit::UISlider> slider : {Ref<uikit::UISlider>(sl_music), Ref<uikit::UISlider>(sl_sound)})
        if (Object::op_Implicit(slider))
            EventDelegate::Add(slider->onChange, EventDelegate::Callback::New<&UISetting::OnSetSound>(this));
    // With nothing stored yet, both volumes start at 1, the full length of the slider.
    if (Object::op_Implicit(sl_sound))
        sl_sound->set_value(ovrinengine::PlayerPrefs::GetFloat(u"Sound"_managed, 1.0f));
    if (Object::op_Implicit(sl_music))
        sl_music->set_value(ovrinengine::PlayerPrefs::GetFloat(u"Music"_managed, 1.0f));
}

// The handler comes off first, so that no answer reaches a destroyed panel. m_answers is null if
// Start has not run, and then there is nothing to remove.
void UISetting::OnDestroy()
{
    if (m_answers.Get() != nullptr)
        NetworkMgr::DelDelegatePacketProc(m_answers);
    m_answers = nullptr;
    SetNull();
}

void UISetting::SetNull()
{
    input_account = nullptr;
    input_password = nullptr;
    bt_register = nullptr;
    input_oldPw = nullptr;
    input_newPw = nullptr;
    input_newPwAg = nullptr;
    bt_changePw = nullptr;
    changePwOb = nullptr;
    input_phoneNum = nullptr;
    input_verificationCode = nullptr;
    bt_phoneBinding = nullptr;
    bt_send = nullptr;
    bt_changeServer = nullptr;
    sl_music = nullptr;
    sl_sound = nullptr;
    bt_getGift = nullptr;
    input_cdKey = nullptr;
}

void UISetting::OnSetSound()
{
    // The kit sets current while it runs a bar's handlers. It tells which slider moved; outside
    // such a call it is null and nothing happens.
    Ref<uikit::UIProgressBar> fired = uikit::UIProgressBar::current;
    if (fired.Get() == nullptr)
        return;
    if (Object::op_Implicit(sl_sound) && fired.Get() == static_cast<uikit::UIProgressBar*>(sl_sound.Get()))
        uikit::NGUITools::set_soundVolume(fired->get_value());
    else if (Object::op_Implicit(sl_music) && fired.Get() == static_cast<uikit::UIProgressBar*>(sl_music.Get()))
        gamedata::LocalData::get_instance()->set_BG_Music(fired->get_value());
}

// The pattern is made on first use and kept in r for later checks.
bool UISetting::isRightMail(StringRef mailAddress)
{
    if (r.Get() == nullptr)
        r = L_LoginMainUIbase::MailPattern();
    return L_LoginMainUIbase::IsMailAddress(r, mailAddress);
}

// Checks the mail address, then the password, and stops at the first failure, so the player sees
// one tip at a time. The request binds the pair to UIGlobal::AccID. Nothing is stored here; that
// waits for the answer in AnsNetWork.
void UISetting::OnRegister()
{
    StringRef account = SettingText(input_account);
    StringRef password = SettingText(input_password);
    if (!isRightMail(account))
    {
        ShowCommonTip(L_LoginMainUIbase::kTipMail);
        SettingSay(u"请填写正解的邮箱格式");
        return;
    }
    if (!SettingPasswordPasses(password))
        return;
    SettingSay(u"输入信息正确");
    if (Ref<networksendhandler::SendHandler> send = SettingSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_EMAIL_REGISTER(UIGlobal::AccID, account, password);
}

// The password rules come before the comparison of the two fields, so a password of wrong length
// gets the length tip even if the repetition differs too. The stored password changes only with
// the answer.
void UISetting::OnChangePassWord()
{
    StringRef password = SettingText(input_newPw);
    if (!SettingPasswordPasses(password))
        return;
    // A typing slip in either field would set a password the player does not know.
    if (!(password == SettingText(input_newPwAg)))
    {
        ShowCommonTip(u"两次输入的密码不一致"_managed);
        SettingSay(u"两次输入的密码不一致");
        return;
    }
    if (Ref<networksendhandler::SendHandler> send = SettingSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_CHANGE_PASSWORD(password);
}

// Makes a new account first, then sets the flag and sends the request, so both already go with the
// new account. Without a manager the account is left as it is, yet the request still goes out.
void UISetting::OnChangeServer()
{
    // A random name and password, not one guessable from the minute of the press.
    if (Ref<NetworkMgr> manager = NetworkMgr::get_instance(); manager.Get() != nullptr)
        manager->MakeFreshAccount();
    UIGlobal::test_isChangeAccount = true;
    if (Ref<networksendhandler::SendHandler> send = SettingSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_MSGID(kSettingChangeServer);
    // An empty record rather than null: code that reads heroData finds no heroes of the former
    // account.
    UIGlobal::heroData = tavrec::vm::New<msg::HeroData>();
    UIBackMainScene::backUI = 0;
}

void UISetting::OnGift()
{
    if (Ref<networksendhandler::SendHandler> send = SettingSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_REQ_GET_GIFTWORD_PRIZE(SettingText(input_cdKey));
}

// Gets the id and body of a packet and acts on three ids; others pass without effect. A refused
// password change ends silently, while a refused mail binding gives a tip for results 1 to 3.
void UISetting::AnsNetWork(int32_t id, Ref<tavrec::vm::corlib::Stream> body)
{
    if (id == kSettingChangePassword)
    {
        Ref<msg::ChangePassword> answer = msg::ChangePassword::Deserialize(body);
        if (answer->get_Result() != 0)
            return;
        if (Ref<NetworkMgr> manager = NetworkMgr::get_instance(); manager.Get() != nullptr)
        {
            // Taken from the answer, not from the input field, so what is saved is the password
            // the server reports. It is set before SaveAccount for that reason.
            manager->PassWord = answer->get_Pass();
            manager->SaveAccount();
        }
    }
    else if (id == kSettingEmailRegister)
    {
        Ref<msg::EmailRegister> answer = msg::EmailRegister::Deserialize(body);
        switch (answer->get_Result())
        {
        case 0:
        {
            ShowCommonTip(u"注册成功"_managed);
            // The tip may run handlers that destroy the panel.
            if (!Object::op_Implicit(this))
                return;
            if (Ref<NetworkMgr> manager = NetworkMgr::get_instance(); manager.Get() != nullptr)
            {
                // Name, password and type are all set before the save, so that the stored account
                // does not pair a mail name with the former type.
                manager->Account = SettingText(input_account);
                manager->PassWord = SettingText(input_password);
                manager->AccType = kSettingMailAccountType;
                manager->SaveAccount();
            }
            break;
        }
        case 1:
            ShowCommonTip(u"系统错误"_managed);
            break;
        case 2:
            ShowCommonTip(u"用户已绑定其他邮箱"_managed);
            break;
        case 3:
            ShowCommonTip(u"邮箱已被使用"_managed);
            break;
        // Other results leave the stored account alone and show no tip.
        default:
            break;
        }
    }
    else if (id == kSettingPhoneBind)
        msg::PhoneBind::Deserialize(body);
}
}
