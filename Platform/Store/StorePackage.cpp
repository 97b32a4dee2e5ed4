/*
 * Carries a game's calls for sign-in, login state and logout to a store package, and sends the
 * results back as named text messages. The free functions at the end forward to ZemmoSdkConector,
 * which talks to the installed package or, when there is none, to a built-in fake. Settings must
 * be given before the first initialisation, because the package is configured once and later calls
 * skip that step. The fake answers from threads of its own, so messages can reach the poster on a
 * thread other than the caller's.
 */
#include "Platform/Store/StorePackage.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace storepackage
{
namespace
{
constexpr const char* kReceiver = "Main Camera";
constexpr int kScreenOrientation = 30;
constexpr int kAssistantPosition = 6;

// Atomic because the fake's answer threads read it while another thread may be replacing it.
std::atomic<Poster> s_Poster{nullptr};

std::mutex& SettingsLock()
{
    static std::mutex lock;
    return lock;
}

// Callers must hold SettingsLock while they use the reference. The object is never destroyed, so
// it stays valid during program exit.
Settings& CurrentSettings()
{
    static Settings* settings = new Settings();
    return *settings;
}

void Post(const char* method, const std::string& message)
{
    // The pointer is loaded once, so clearing the poster between test and call does no harm.
    // Without a poster the message is dropped. The text lives only for the call, so a poster that
    // keeps it must copy it.
    if (Poster poster = s_Poster.load())
        poster(kReceiver, method, message.c_str());
}

// The fake package: records each call, acts out its script, answers from threads of its own.
class FakePackage final : public Package
{
public:
    void SetAppId(const std::string&) override { Record("SetAppId"); }
    void SetAppKey(const std::string&) override { Record("SetAppKey"); }
    void SetMerchantId(const std::string&) override { Record("SetMerchantId"); }
    void SetServerId(const std::string&) override { Record("SetServerId"); }
    void SetScreenOrientation(int value) override { Record("SetScreenOrientation " + std::to_string(value)); }
    void SubmitInit() override { Record("SubmitInit"); }
    void SetAssistantPosition(int value) override { Record("SetAssistantPosition " + std::to_string(value)); }
    void SetUrlScheme(const std::string&) override { Record("SetUrlScheme"); }
    void ShowLoginView() override
    {
        Record("ShowLoginView");
        fake::LoginAnswer answer;
        {
            // The script is copied in a scope of its own because Answer takes the same
            // non-recursive lock; holding it any longer would deadlock.
            std::lock_guard<std::mutex> guard(m_Lock);
            answer = m_Answer;
        }
        if (answer.kind == fake::LoginAnswer::Kind::None)
            return;
        Answer([answer] {
            if (answer.kind == fake::LoginAnswer::Kind::Success)
                ZemmoSdkConector::NloginSucceed(answer.memberId, answer.token);
            else
                Post("OnLoginInFail", "");
        });
    }
    bool IsLogined() override
    {
        Record("IsLogined");
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Logined;
    }
    // Only the answer is acted out: m_Logined keeps its value until SetLogined changes it.
    void Logout() override
    {
        Record("Logout");
        Answer([] { ZemmoSdkConector::Nlogoutsucceed(0, "ok"); });
    }

    void SetAnswer(const fake::LoginAnswer& answer)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Answer = answer;
    }
    void SetLogined(bool logined)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Logined = logined;
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Calls;
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Calls.clear();
    }
    // Returns at once when no answer is pending. It must not be called from within an answer, for
    // instance by the poster, as that answer still counts as running and the wait would never end.
    void Drain()
    {
        std::unique_lock<std::mutex> guard(m_Lock);
        m_Idle.wait(guard, [this] { return m_Running == 0; });
    }

private:
    void Record(std::string call)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Calls.push_back(std::move(call));
    }
    template <class F>
    void Answer(F answer)
    {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            // Counted on the calling thread before the new one starts, so a Drain right after the
            // call already waits for it.
            ++m_Running;
        }
        std::thread([this, answer] {
            // Runs without the lock, so the poster may call back into the fake. The count drops
            // only afterwards, which means the message has been posted once Drain returns.
            answer();
            std::lock_guard<std::mutex> guard(m_Lock);
            if (--m_Running == 0)
                m_Idle.notify_all();
        }).detach();
    }

    std::mutex m_Lock;
    std::condition_variable m_Idle;
    int m_Running = 0;
    fake::LoginAnswer m_Answer;
    bool m_Logined = false;
    std::vector<std::string> m_Calls;
};

FakePackage& Fake()
{
    // Never deleted, since detached answer threads may still use its lock.
    static FakePackage* package = new FakePackage();
    return *package;
}

std::atomic<Package*> s_Package{nullptr};

// An installed package is not owned here and must outlive its use.
Package& Current()
{
    Package* package = s_Package.load();
    return package != nullptr ? *package : Fake();
}

// Read and written only by the entry points, which scripts call on the main thread.
bool s_Configured = false;

// Steps of the configuration in the package's order; false when it had been done already.
bool Configure()
{
    if (s_Configured)
        return false;
    Settings settings;
    {
        // Copied under the lock, so the calls into the package below run without holding it.
        std::lock_guard<std::mutex> guard(SettingsLock());
        settings = CurrentSettings();
    }
    Package& package = Current();
    package.SetAppId(settings.appId);
    package.SetAppKey(settings.appKey);
    package.SetMerchantId(settings.merchantId);
    package.SetServerId(settings.serverId);
    package.SetScreenOrientation(kScreenOrientation);
    package.SubmitInit();
    package.SetAssistantPosition(kAssistantPosition);
    package.SetUrlScheme(settings.urlScheme);
    s_Configured = true;
    return true;
}
}

// Settings changed after the configuration reach the package only after ForgetConfigured and
// another initialisation.
void SetSettings(const Settings& settings)
{
    std::lock_guard<std::mutex> guard(SettingsLock());
    CurrentSettings() = settings;
}

void SetPoster(Poster poster)
{
    s_Poster.store(poster);
}

void SetPackage(Package* package)
{
    s_Package.store(package);
}

// Shares its flag with Initp: if SInit ran first, OnInitSDK neither shows the login view nor posts
// anything, and OnShowLogin is then the way to log in.
void ZemmoSdkConector::InitGame()
{
    if (!Configure())
        return;
    Current().ShowLoginView();
    Post("OnInitSuccess", "1");
}

void ZemmoSdkConector::Initp()
{
    if (Configure())
        Post("OnInitSuccess", "1");
}

void ZemmoSdkConector::CallBackSDK()
{
    // The observers, NloginSucceed and Nlogoutsucceed, are always in place.
    Post("OnInitSuccess", "1");
}

void ZemmoSdkConector::sdkInitFinished()
{
}

// Only reports the state, as "1" or "0"; it does not start a login.
void ZemmoSdkConector::NdoLogin()
{
    Post("OnIsLogined", Current().IsLogined() ? "1" : "0");
}

void ZemmoSdkConector::NpushLoginView()
{
    Current().ShowLoginView();
}

// Member "42" with token "abc" is posted as "42s:abc:3".
void ZemmoSdkConector::NloginSucceed(const std::string& memberId, const std::string& token)
{
    // The text carries the token: it goes to the game and nowhere else.
    Post("OnLoginSuccess", memberId + "s:" + token + ":3");
}

void ZemmoSdkConector::Nlogout()
{
    Current().Logout();
}

void ZemmoSdkConector::Nlogoutsucceed(int, const std::string&)
{
    // A logout that reports an error has still ended the session.
    Post("OnLogoutsucceed", "1");
}

void ZemmoSdkConector::NyourSelector()
{
    Post("OnCloseyourSelector", "NyourSelector");
}

void ZemmoSdkConector::NpushUserCenerView()
{
}

void SInit()
{
    ZemmoSdkConector::Initp();
}

void OnInitSDK()
{
    ZemmoSdkConector::InitGame();
}

void OnIsLogined()
{
    ZemmoSdkConector::NdoLogin();
}

void OnShowLogin()
{
    ZemmoSdkConector::NpushLoginView();
}

void OnLogout()
{
    ZemmoSdkConector::Nlogout();
}

void LcheckUpdate()
{
}

bool Configured()
{
    return s_Configured;
}

// Clears only the flag; the settings, the poster and the installed package stay.
void ForgetConfigured()
{
    s_Configured = false;
}

namespace fake
{
// This and the functions below always act on the built-in fake, even while another package is
// installed.
void SetLoginAnswer(const LoginAnswer& answer)
{
    Fake().SetAnswer(answer);
}

void SetLogined(bool logined)
{
    Fake().SetLogined(logined);
}

std::vector<std::string> Calls()
{
    return Fake().Calls();
}

void ClearCalls()
{
    Fake().ClearCalls();
}

void Drain()
{
    Fake().Drain();
}
}
}
