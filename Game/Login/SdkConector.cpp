/*
 * Passes login calls out to the store package and acts on the text results that come back.
 * DownLoad::InitSDK sets the platform and the IS_SDK flag that most outbound calls test, so it has
 * to run before them. On the way back, a login result is split into account, token and platform,
 * then handed to LoginManager or answered with a failure tip. A logout asks the server for a
 * change and replaces the hero data.
 */
#include "Game/Login/SdkConector.tav.h"

#include "Game/Data/LocalData.tav.h"
#include "Game/Login/DownLoad.tav.h"
#include "Game/Login/LoginManager.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Platform/Store/StorePackage.h"

#include "libtavrec/vm/String.h"

#include <charconv>
#include <string>
#include <string_view>

namespace gamelogin
{
namespace
{
// The outbound calls do nothing unless the store is in use with the package this build links.
void IfStoreInUse(void (*entryPoint)())
{
    if (gamedata::LocalData::get_instance()->IS_SDK && GameSDKConfig::platformSDk == CGameSdk::Zemmo)
        entryPoint();
}

StringRef LoginTextOf(std::string_view text)
{
    return String::FromUtf8Length(text.data(), text.size());
}
}

void SdkConector::Start()
{
}

void DownLoad::InitSDK()
{
    // The platform is set even when there is no LocalData yet, but is_SDK is copied only into an
    // existing instance. IfStoreInUse needs both values.
    GameSDKConfig::platformSDk = CGameSdk::Zemmo;
    if (Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance(); local.Get() != nullptr)
        local->IS_SDK = is_SDK;
}

void SdkConector::SDK_initBody()
{
    IfStoreInUse(&storepackage::SInit);
}

void SdkConector::InitGameResultBody()
{
    IfStoreInUse(&storepackage::OnInitSDK);
}

void SdkConector::NLdoLoginBody()
{
    IfStoreInUse(&storepackage::OnIsLogined);
}

void SdkConector::NLpushLoginViewBody()
{
    IfStoreInUse(&storepackage::OnShowLogin);
}

void SdkConector::NLlogoutBody()
{
    IfStoreInUse(&storepackage::OnLogout);
}

void SdkConector::NLcheckUpdateBody()
{
    // Tests IS_SDK alone, so unlike the calls through IfStoreInUse it does not depend on the
    // platform.
    if (gamedata::LocalData::get_instance()->IS_SDK)
        storepackage::LcheckUpdate();
}

void SdkConector::NLgameUpdateWithIsForceBody(bool)
{
}

void SdkConector::CallBackSDKBody()
{
    storepackage::ZemmoSdkConector::CallBackSDK();
}

bool Receive::ReadLoginBody(StringRef msg, StringRef& account, StringRef& token, uint32_t& platform)
{
    if (msg.Get() == nullptr)
        return false;
    // The views below point into this string, so it has to live until account and token are made.
    const std::string whole = String::ToUtf8(msg.Get());
    std::string_view text(whole);
    // Only the first line counts, and a carriage return left at its end is dropped so it cannot
    // spoil the platform number.
    text = text.substr(0, text.find('\n'));
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    const size_t first = text.find(':');
    if (first == std::string_view::npos)
        return false;
    // The first colon ends the account and the last one starts the platform, so a token may hold
    // colons when a platform follows: "17:ab:cd:5" gives account "17", token "ab:cd" and platform
    // 5. With a single colon, "17:abc" gives token "abc" and platform 0.
    const size_t last = text.rfind(':');
    const std::string_view name = text.substr(0, first);
    std::string_view secret = text.substr(first + 1);
    platform = 0;
    if (last != first)
    {
        secret = text.substr(first + 1, last - first - 1);
        const std::string_view number = text.substr(last + 1);
        uint32_t value = 0;
        auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        // The whole field must be a number that fits: "5x", an empty field or an overflow leaves
        // the platform at 0 and the login is still read.
        if (error == std::errc() && end == number.data() + number.size())
            platform = value;
    }
    // An empty account or "0000" becomes null while the result stays true; OnLoginSuccess takes
    // that as a failed login, not as malformed text.
    account = name.empty() || name == "0000" ? StringRef() : LoginTextOf(name);
    token = LoginTextOf(secret);
    return true;
}

void Receive::OnInitSuccess(StringRef text)
{
    int32_t value = 0;
    const std::string digits = text.Get() != nullptr ? String::ToUtf8(text.Get()) : std::string();
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Anything but a complete number equal to 1 stores false, including null, empty text and "1x",
    // so a later result can also turn the flag off.
    GameSDKConfig::U_init = error == std::errc() && end == digits.data() + digits.size() && value == 1;
}

void Receive::OnLoginSuccess(StringRef msg)
{
    // The player is already past the login scene: nothing to sign in.
    Ref<LoginManager> login = LoginManager::instance.Get();
    if (!ovrinengine::Object::op_Implicit(login))
        return;
    // The text carries the login token: it is never logged.
    StringRef account;
    StringRef token;
    uint32_t platform = 0;
    if (!ReadLogin(msg, account, token, platform))
    {
        ovrinengine::Debug::LogError(String::New("the store's login result is not an account and a token"));
        return;
    }
    // Stored before the account is checked, so a login without an account changes it too, and it
    // is already set when TogoGame runs.
    GameSDKConfig::PTID = platform;
    if (account.Get() == nullptr)
    {
        OnLoginInFail(StringRef());
        return;
    }
    login->TogoGame(account, token, platform);
}

void Receive::OnLoginInFail(StringRef)
{
    if (Ref<gameui::UIBoxManager> box = gameui::UIBoxManager::instance.Get(); box.Get() != nullptr)
        box->CommonTips(kTipLoginFailed, StringRef());
}

void Receive::OnLogoutsucceed(StringRef)
{
    // The request needs a sender, but the hero data is replaced either way, so the old player's
    // values do not stay in UIGlobal.
    if (Ref<networksendhandler::SendHandler> sender = gamenet::NetworkMgr::m_pSend; sender.Get() != nullptr)
        sender->SEND_CG_REQ_MSGID(kChangeServer);
    gameui::UIGlobal::heroData = New<msg::HeroData>().Get();
}

void Receive::OnIsLogined(StringRef)
{
}

void Receive::OnLoseLoginView(StringRef)
{
}

void Receive::OnLoseUserenterView(StringRef)
{
}

void Receive::OnCloseyourSelector(StringRef)
{
}
}
