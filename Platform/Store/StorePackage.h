#pragma once
// The bridge to the store's account package: the native entry points the game's store scripts call,
// the package's operations they drive, and the results posted to the game's "Main Camera" object.
// This machine has no package: a scriptable fake answers, posting its results from a thread of its
// own as a real package's notifications come. Posting goes through a hook the player installs (its
// native-to-script message queue); until then results are dropped.

#include <string>
#include <vector>

namespace storepackage
{
// What a package does when asked; the fake records the calls and acts out a script.
class Package
{
public:
    virtual ~Package() = default;
    virtual void SetAppId(const std::string& value) = 0;
    virtual void SetAppKey(const std::string& value) = 0;
    virtual void SetMerchantId(const std::string& value) = 0;
    virtual void SetServerId(const std::string& value) = 0;
    virtual void SetScreenOrientation(int value) = 0;
    virtual void SubmitInit() = 0;
    virtual void SetAssistantPosition(int value) = 0;
    virtual void SetUrlScheme(const std::string& value) = 0;
    virtual void ShowLoginView() = 0;
    virtual bool IsLogined() = 0;
    virtual void Logout() = 0;
};

// The identifiers the store gave the game and the scheme it returns through: settings of the
// deployment, none built in (the key is a secret).
struct Settings
{
    std::string appId, appKey, merchantId, serverId, urlScheme;
};
void SetSettings(const Settings& settings);

using Poster = void (*)(const char* objectName, const char* methodName, const char* message);
void SetPoster(Poster poster);

// The package in use (the fake by default); null puts the fake back.
void SetPackage(Package* package);

// The native side of the bridge: class methods only. Configuring the package (InitGame, Initp)
// and every result the game cares about posts a message to "Main Camera". The observers
// (NloginSucceed, Nlogoutsucceed) run on whichever thread the package notifies from.
class ZemmoSdkConector
{
public:
    // Configures the package, opens its login view and posts "OnInitSuccess"; nothing at all once
    // configured.
    static void InitGame();
    // The same without the login view.
    static void Initp();
    // Registers the observers and posts "OnInitSuccess"; no configuration.
    static void CallBackSDK();
    static void sdkInitFinished();
    // Posts "OnIsLogined" with the package's login status, "1" or "0".
    static void NdoLogin();
    static void NpushLoginView();
    // The login result: posts "OnLoginSuccess" with the member id, "s", the token and the store's
    // platform 3, colon-separated.
    static void NloginSucceed(const std::string& memberId, const std::string& token);
    static void Nlogout();
    // The logout result, whatever its code: posts "OnLogoutsucceed" with "1".
    static void Nlogoutsucceed(int errorCode, const std::string& errorMessage);
    static void NyourSelector();
    static void NpushUserCenerView();
};

// The native entry points the game's store scripts call.
void SInit();
void OnInitSDK();
void OnIsLogined();
void OnShowLogin();
void OnLogout();
void LcheckUpdate();

// The configured flag, for tests that start over (the process keeps it set otherwise).
bool Configured();
void ForgetConfigured();

// The fake's script: what its login view answers. Each answer comes from the fake's own thread.
namespace fake
{
struct LoginAnswer
{
    enum class Kind
    {
        None,    // the view stays open: nothing is posted
        Success, // the login notification with memberId and token
        Fail,    // "OnLoginInFail" with an empty text
    } kind = Kind::None;
    std::string memberId;
    std::string token;
};
void SetLoginAnswer(const LoginAnswer& answer);
void SetLogined(bool logined);
// The package calls in order ("SetAppId", "SubmitInit", "ShowLoginView", ...).
std::vector<std::string> Calls();
void ClearCalls();
// Waits until every answer the fake's threads were asked for has been posted.
void Drain();
}
}
