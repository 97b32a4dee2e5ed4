/*
 * Handles the two login panels: one picks a server and enters the game, the other takes an account
 * and password. A click on a server button copies its address and index into the first panel, and
 * LoginManager::TogoGame later reads them from there. The panels never hold each other; they
 * switch through LoginManager::instance, showing the other panel before hiding themselves. Typed
 * input must pass the mail and password checks before TogoGame is called, while an account already
 * held by the network manager goes in without them.
 */
#include "Game/Login/LoginManager.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Login/SdkConector.tav.h"
#include "Game/Msg/Classes/EmailData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIServerInfo.tav.h"
#include "Managed/ClassLibrary/Regex.tav.h"
#include "Managed/Engine/Assets/PlayerPrefs.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include "libtavrec/vm/String.h"

#include <string>

namespace gamelogin
{
bool Exists(Ref<ovrinengine::Object> object); // LoginManager.cpp

namespace
{
using Callback = uikit::EventDelegate::Callback;

// Word characters, optionally joined by one of - + . ' to more; "@"; a dotted domain. Anchored at
// the start only.
constexpr const char* kMailPattern = R"(^\w+([-+.']\w+)*@\w+([-.]\w+)*\.\w+([-.]\w+)*)";
constexpr int32_t kShortestMailName = 4;
constexpr int32_t kLongestMailName = 20;
constexpr int32_t kShortestPassword = 6;
constexpr int32_t kLongestPassword = 20;
constexpr uint32_t kLoginPlatform = 1;

void PanelSay(const char* text)
{
    Debuger::Log(String::New(text));
}

// A null string counts as length 0, so callers can test for missing and empty text at once.
int32_t LengthOf(StringRef text)
{
    return text.Get() != nullptr ? text->length : 0;
}

// A missing or destroyed input field reads as empty text, which the mail pattern then refuses
// because it needs at least one character before the "@".
StringRef ValueOf(Ref<uikit::UIInput> input)
{
    return Exists(input) ? input->get_value() : StringRef(String::New(""));
}

void ShowTip(uint32_t tip)
{
    // No tip box in the scene: the tip is skipped, the refusal stands.
    if (Ref<gameui::UIBoxManager> box = gameui::UIBoxManager::instance.Get(); box.Get() != nullptr)
        box->CommonTips(tip, StringRef());
}

void AddClick(Ref<uikit::UIButton> button, Ref<Callback> callback)
{
    if (Exists(button))
        uikit::EventDelegate::Add(button->onClick, callback);
}
}

void L_AutoLoginbase::Start()
{
    AddClick(bt_selectServer, Callback::New<&L_AutoLoginbase::OnLogin>(this));
    AddClick(bt_account, Callback::New<&L_AutoLoginbase::Onaccount>(this));
    if (Exists(Playnange))
        Playnange->set_text(ovrinengine::PlayerPrefs::GetString(String::New("Account"), String::New("")));
}

// LoginManager::InitServer calls this after it has rebuilt the buttons, since new entries carry no
// handler of this panel. All of them share SelectServer, which finds out for itself which one was
// pressed.
void L_AutoLoginbase::AddOnClickEvent()
{
    Ref<tavrec::vm::corlib::List<Ref<ovrinengine::GameObject>>> entries = serverList;
    for (int32_t i = 0; i < entries->Count(); ++i)
        if (Ref<ovrinengine::GameObject> entry = entries->Get(i); Exists(entry))
            AddClick(entry->GetComponent<uikit::UIButton>(), Callback::New<&L_AutoLoginbase::SelectServer>(this));
}

void L_AutoLoginbase::SelectServer()
{
    // UIButton::current is set only while a button's onClick handlers run, so a call from
    // elsewhere finds no button and changes nothing.
    Ref<uikit::UIButton> clicked = uikit::UIButton::current.Get();
    if (!Exists(clicked))
        return;
    Ref<gameui::UIServerInfo> info = clicked->GetComponent<gameui::UIServerInfo>();
    if (!Exists(info))
        return;
    ip = info->ip;
    // LoginManager gives a button port -1 when the server's port is above 65535. Cast directly, -1
    // would become 4294967295 in this unsigned field, so it is stored as 0.
    port = info->port < 0 ? 0u : uint32_t(info->port);
    if (Exists(lb_serverName))
        lb_serverName->set_text(info->mName);
    if (Exists(sp_stateIcon) && Exists(info->sp_stateIcon))
        sp_stateIcon->set_spriteName(info->sp_stateIcon->get_spriteName());
    if (Exists(sp_stateLabel) && Exists(info->sp_stateLabel))
        sp_stateLabel->set_spriteName(info->sp_stateLabel->get_spriteName());
    const std::string address = info->ip.Get() != nullptr ? String::ToUtf8(info->ip.Get()) : std::string();
    Debuger::Log(String::New(("id:" + address + "port:" + std::to_string(info->port)).c_str()));
    if (Exists(go_serverListOb))
        go_serverListOb->SetActive(false);
    // This is the server's position in the sorted list, not its own id. TogoGame stores it as a
    // recent server, and InitServer uses it to index the list again.
    curServer = info->serverId;
}

void L_AutoLoginbase::OnLogin()
{
    // Leftovers of the previous account, its heroes and mails, are cleared before the new login.
    // The flag is reset here, so this runs once per account change, and the login then goes on
    // below.
    if (gameui::UIGlobal::test_isChangeAccount)
    {
        gameui::UIGlobal::isChechGuide = true;
        if (Ref<LoginManager> login = LoginManager::instance.Get(); Exists(login))
            login->OnSaveAccout();
        if (gamebattle::CHeroData::heros.Get() != nullptr)
            gamebattle::CHeroData::heros->Clear();
        gameui::UIGlobal::test_isChangeAccount = false;
        if (Ref<msg::EmailData> mail = gameui::UIGlobal::emailData.Get(); mail.Get() != nullptr && mail->get_Emails().Get() != nullptr)
            mail->get_Emails()->Clear();
    }
    // With the SDK in use, login is handed over to it and the panel's own account path is skipped.
    // The login view is opened only once U_init is set; until then the click starts InitGameResult
    // instead.
    if (gamedata::LocalData::get_instance()->IS_SDK)
    {
        if (GameSDKConfig::U_init)
            SdkConector::NLpushLoginView();
        else
            SdkConector::InitGameResult();
        return;
    }
    Ref<gamenet::NetworkMgr> manager = gamenet::NetworkMgr::get_instance();
    Ref<LoginManager> login = LoginManager::instance.Get();
    if (!Exists(login))
        return;
    // Without a stored account the player is sent to the input panel; otherwise the stored account
    // and password go straight to TogoGame.
    if (manager.Get() == nullptr || LengthOf(manager->Account) == 0)
        login->CreatloginMainUI(true);
    else
        login->TogoGame(manager->Account, manager->PassWord, kLoginPlatform);
}

void L_AutoLoginbase::Onaccount()
{
    PanelSay("填写账号登陆");
    if (Ref<LoginManager> login = LoginManager::instance.Get(); Exists(login))
        login->CreatloginMainUI(true);
    // Making the other panel runs its scripts, which may destroy this one, so it is tested again
    // before its game object is touched.
    if (Exists(this))
        get_gameObject()->SetActive(false);
}

void L_AutoLoginbase::SetLoginView()
{
    SdkConector::NLpushLoginView();
}

void L_LoginMainUIbase::Start()
{
    AddClick(bt_login, Callback::New<&L_LoginMainUIbase::OnLogin>(this));
    AddClick(bt_Exc, Callback::New<&L_LoginMainUIbase::OnEnter>(this));
}

Ref<tavrec::vm::corlib::Regex> L_LoginMainUIbase::MailPatternBody()
{
    return New<tavrec::vm::corlib::Regex>(String::New(kMailPattern));
}

bool L_LoginMainUIbase::IsMailAddressBody(Ref<tavrec::vm::corlib::Regex> pattern, StringRef mailAddress)
{
    if (mailAddress.Get() == nullptr || pattern.Get() == nullptr || !pattern->IsMatch(mailAddress))
        return false;
    // The name runs to the first "@" (in UTF-16 units, as the input counts them).
    int32_t name = 0;
    while (name < mailAddress->length && mailAddress->chars[name] != u'@')
        ++name;
    return name >= kShortestMailName && name <= kLongestMailName;
}

// Returns the tip to show, or 0 when the password is acceptable. The comma is looked for first, so
// "a,b" gives kTipComma although it is also too short. A null password has length 0 and gives
// kTipLength.
uint32_t L_LoginMainUIbase::PasswordTipBody(StringRef password)
{
    const int32_t length = LengthOf(password);
    for (int32_t i = 0; i < length; ++i)
        if (password->chars[i] == u',')
            return kTipComma;
    if (length < kShortestPassword || length > kLongestPassword)
        return kTipLength;
    return 0;
}

bool L_LoginMainUIbase::isRightMail(StringRef mailAddress)
{
    // The pattern is built on first use and kept in r, so later checks reuse it and no call
    // depends on Start having run.
    if (r.Get() == nullptr)
        r = MailPattern();
    return IsMailAddress(r, mailAddress);
}

// The mail is judged first: when both inputs are wrong, only the mail tip is returned. As 0 means
// accepted, no tip constant may be 0.
uint32_t L_LoginMainUIbase::LoginTip(StringRef account, StringRef password)
{
    return isRightMail(account) ? PasswordTip(password) : kTipMail;
}

void L_LoginMainUIbase::OnLogin()
{
    StringRef account = ValueOf(input_account);
    StringRef password = ValueOf(input_password);
    const uint32_t tip = LoginTip(account, password);
    if (tip != 0)
    {
        ShowTip(tip);
        PanelSay(tip == kTipMail ? "请填写正解的邮箱格式" : tip == kTipComma ? "密码是否包含符号" : "密码位数不正确");
        return;
    }
    PanelSay("输入信息正确");
    if (Ref<LoginManager> login = LoginManager::instance.Get(); Exists(login))
        login->TogoGame(account, password, kLoginPlatform);
}

void L_LoginMainUIbase::OnEnter()
{
    if (Ref<LoginManager> login = LoginManager::instance.Get(); Exists(login))
        login->CreatAutoLogin(true);
    if (Exists(this))
        get_gameObject()->SetActive(false);
}
}
