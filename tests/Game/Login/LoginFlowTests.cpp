// The login flow without a scene: the e-mail and password rules (and Python's re on the same
// addresses), the server order and the entries' places, the recent servers' key sequences, going
// into a server, the saved account, the create-player answers, and the store bridge with its fake
// package: configuration order, the login text, failures, logout and a result after the scene.

#include "Game/Data/LocalData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Login/DownLoad.tav.h"
#include "Game/Login/LoginManager.tav.h"
#include "Game/Login/SdkConector.tav.h"
#include "Game/Msg/Classes/CreatePlayer.tav.h"
#include "Game/Msg/Classes/Server.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/Common/SoundBase.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Platform/Store/StorePackage.h"
#include "libtavrec/vm/InternalCalls.h"
#include "tests/Game/Net/AnswerFixture.h"
#include "tests/Support/TestSupport.h"
#include "tests/Tavrec/ManagedText.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

using namespace answertest;
using gamelogin::GameSDKConfig;
using gamelogin::L_AutoLoginbase;
using gamelogin::L_LoginMainUIbase;
using gamelogin::LoginManager;
using gamelogin::Receive;
using gamelogin::SdkConector;
using nettest::Preferences;
using ovrintest::U;

namespace
{
std::mutex s_Lock;
std::vector<std::string> s_Posted;

// Objects made by the tests have no native half: they are alive until set to null.
void RecordPost(const char* object, const char* method, const char* message)
{
    std::lock_guard<std::mutex> guard(s_Lock);
    s_Posted.push_back(std::string(object) + "." + method + "(" + message + ")");
}

std::vector<std::string> Posted()
{
    std::lock_guard<std::mutex> guard(s_Lock);
    auto posted = s_Posted;
    s_Posted.clear();
    return posted;
}

std::string PrefOf(const char* key)
{
    return Preferences::Has(key) ? Preferences::Get(key) : "-";
}

class LoginFlow : public Answers
{
protected:
    void SetUp() override
    {
        Answers::SetUp();
        Preferences::Clear();
        Posted();
        storepackage::SetPoster(&RecordPost);
        storepackage::ForgetConfigured();
        storepackage::fake::ClearCalls();
        storepackage::fake::SetLoginAnswer({});
        GameSDKConfig::U_init = false;
        GameSDKConfig::PTID = 0;
        gamedata::LocalData::get_instance()->IS_SDK = false;
        login = Make<LoginManager>().Get();
        base = New<L_AutoLoginbase>().Get();
        login->autoBase = base.Get();
        box = Make<gameui::UIBoxManager>().Get();
    }
    void TearDown() override
    {
        storepackage::fake::Drain();
        storepackage::SetPoster(nullptr);
        Answers::TearDown();
    }
    std::vector<std::string> Tips()
    {
        return Matching(Calls(), "UIBoxManager.CommonTips");
    }

    tavrec::gc::Root<LoginManager> login;
    tavrec::gc::Root<L_AutoLoginbase> base;
    tavrec::gc::Root<gameui::UIBoxManager> box;
};

struct MailCase
{
    const char* address;
    bool passes;
};

// Addresses on which .NET's and Python's \w agree (ASCII letters, digits and "_").
const MailCase kMailCases[] = {
    {"abcd@mail.com", true},          // four before "@"
    {"abc@mail.com", false},          // three
    {"abcdefghijklmnopqrstu@mail.com", false}, // 21
    {"abcdefghijklmnopqrst@mail.com", true},   // 20
    {"abcd@mailcom", false},          // no dot in the domain
    {"ab.cd@mail.co.uk", true},       // joined name, dotted domain
    {"ab-c'd@mail-x.com", true},
    {"abcd.@mail.com", false},        // a joiner needs word characters after it
    {"abcd@mail.com trailing", true}, // anchored at the start only
    {"", false},
    {"abcd", false},
    {"a_b1@x.y", true},
};

TEST_F(LoginFlow, TheMailTestAndPythonsReAgreeOnTheAddressTable)
{
    auto panel = New<L_LoginMainUIbase>();
    std::string script = "import re\nr = re.compile(r\"^\\w+([-+.']\\w+)*@\\w+([-.]\\w+)*\\.\\w+([-.]\\w+)*\", re.ASCII)\n";
    for (const MailCase& c : kMailCases)
    {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(panel->isRightMail(String::New(c.address)), c.passes);
        script += std::string("a = \"\"\"") + c.address + "\"\"\"\nn = len(a.split('@')[0])\nprint(int(bool(r.match(a)) and 4 <= n <= 20))\n";
    }
    // Python's re on the same pattern and name-length rule, from a folder of this run's own (the
    // collector-stress run of this test may write its script at the same time).
    ovrintest::TemporaryFolder folder;
    const std::string path = folder.File("mail_rule.py");
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(script.c_str(), file);
    std::fclose(file);
    std::FILE* run = ::popen(("python3 " + path).c_str(), "r");
    ASSERT_NE(run, nullptr);
    std::string answers;
    for (int c = std::fgetc(run); c != EOF; c = std::fgetc(run))
        if (c == '0' || c == '1')
            answers += char(c);
    ASSERT_EQ(::pclose(run), 0);
    ASSERT_EQ(answers.size(), std::size(kMailCases));
    for (size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers[i] == '1', kMailCases[i].passes) << kMailCases[i].address;
}

TEST_F(LoginFlow, TheEmailPanelRefusesWithItsTipsInOrder)
{
    struct Row
    {
        const char* account;
        const char* password;
        uint32_t tip;
    };
    const Row rows[] = {
        {"abcd@mail.com", "123456", 0},         // six characters
        {"abcd@mail.com", "12345", 10015},      // five
        {"abcd@mail.com", "123456789012345678901", 10015}, // 21
        {"abcd@mail.com", "12345678901234567890", 0},      // 20
        {"abcd@mail.com", "1,", 10014},         // the comma before the length
        {"abcd@mail.com", "ab#c d12", 0},       // other signs pass
        {"abc@mail.com", "1,", 10013},          // the account first
        {"abcd@mail.com", "", 10015},
    };
    auto panel = New<L_LoginMainUIbase>();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.account) + " / " + row.password);
        EXPECT_EQ(panel->LoginTip(String::New(row.account), String::New(row.password)), row.tip);
    }
    // No inputs on the panel: the empty account is refused with its tip, nothing is sent.
    base->curServer = 0;
    panel->OnLogin();
    EXPECT_EQ(Tips(), std::vector<std::string>{"UIBoxManager.CommonTips(10013,null)"});
    EXPECT_FALSE(Preferences::Has("Server1"));
    // No tip box: skipped, the refusal stands.
    gameui::UIBoxManager::instance = nullptr;
    panel->OnLogin();
    EXPECT_TRUE(Tips().empty());
    EXPECT_FALSE(Preferences::Has("Server1"));
}

TEST_F(LoginFlow, ServersGoByIdHighestFirstAndFillTwoColumns)
{
    auto server = [](uint32_t id) {
        auto s = New<msg::Server>();
        s->set__Id(id);
        return s;
    };
    EXPECT_LT(LoginManager::ServerOrder(server(12), server(3)), 0) << "12 before 3";
    EXPECT_GT(LoginManager::ServerOrder(server(3), server(12)), 0);
    EXPECT_EQ(LoginManager::ServerOrder(server(5), server(5)), 0);
    const float expected[][2] = {{-170, 110}, {170, 110}, {-170, 10}, {170, 10}, {-170, -90}};
    for (int i = 0; i < 5; ++i)
    {
        const auto at = LoginManager::EntryPosition(i, 110.0f);
        EXPECT_EQ(at.x, expected[i][0]) << i;
        EXPECT_EQ(at.y, expected[i][1]) << i;
        EXPECT_EQ(at.z, 0.0f);
    }
    EXPECT_EQ(LoginManager::EntryPosition(0, 340.0f).x, -170.0f);
    EXPECT_EQ(LoginManager::EntryPosition(1, 340.0f).x, 170.0f);
    EXPECT_EQ(LoginManager::EntryPosition(1, 340.0f).y, 340.0f);
}

TEST_F(LoginFlow, TheRecentServersShiftAndDropRepeats)
{
    struct Row
    {
        const char* name;
        std::vector<int> entered;
        // "Server1" to "Server4" after, "-" for a key that is not there.
        std::vector<std::string> keys;
    };
    const Row rows[] = {
        {"one server from no keys", {3}, {"3", "0", "-", "-"}},
        {"the same server twice", {5, 5}, {"5", "-", "0", "-"}},
        {"four different", {1, 2, 3, 4}, {"4", "3", "2", "1"}},
        {"back to an older one", {1, 2, 3, 4, 2}, {"2", "4", "3", "-"}},
        {"index 0 after others", {2, 0}, {"0", "2", "-", "-"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Preferences::Clear();
        for (int server : row.entered)
            LoginManager::RememberServer(server);
        EXPECT_EQ((std::vector<std::string>{PrefOf("Server1"), PrefOf("Server2"), PrefOf("Server3"), PrefOf("Server4")}), row.keys);
    }
}

TEST_F(LoginFlow, GoingIntoAServerFillsTheConnectionAndRemembersIt)
{
    base->curServer = 2;
    base->ip = String::New("127.0.0.1");
    base->port = 9101;
    base->lb_serverName = New<uikit::UILabel>().Get();
    login->TogoGame(String::New("abcd@mail.com"), String::New("secret-1"), 1);
    EXPECT_EQ(U(manager->Account.Get()), "abcd@mail.com");
    EXPECT_EQ(U(manager->_uid.Get()), "abcd@mail.com");
    EXPECT_EQ(U(manager->PassWord.Get()), "secret-1");
    EXPECT_EQ(U(manager->_tokenKey.Get()), "secret-1");
    EXPECT_EQ(manager->_pf, 1u);
    EXPECT_EQ(manager->AccType, 2);
    EXPECT_NE(manager->epGame.Get(), nullptr) << "pointed at the chosen server";
    EXPECT_EQ(PrefOf("Server1"), "2");
    EXPECT_EQ(gamedata::LocalData::get_instance()->ServerID, 2);
    EXPECT_EQ(GameSDKConfig::zoneId, 2);
    // Saving keeps the password out of the preferences.
    login->OnSaveAccout();
    EXPECT_EQ(PrefOf("Account"), "abcd@mail.com");
    EXPECT_EQ(PrefOf("AccType"), "2");
    EXPECT_FALSE(Preferences::Has("PassWord"));
    EXPECT_EQ(U(gamelogin::Keychain::Load(String::New("PassWord")).Get()), "secret-1");
    for (const std::string& line : nettest::LogLines::Lines())
        EXPECT_EQ(line.find("secret-1"), std::string::npos) << line;
    // No server list yet: nothing to go into, nothing changed.
    login->autoBase = nullptr;
    login->TogoGame(String::New("other@mail.com"), String::New("secret-2"), 1);
    EXPECT_EQ(U(manager->Account.Get()), "abcd@mail.com");
}

TEST_F(LoginFlow, EnteringUsesTheStoreTheRememberedAccountOrTheEmailPanel)
{
    // The store in use: the remembered account is not looked at.
    gamedata::LocalData::get_instance()->IS_SDK = true;
    manager->Account = String::New("remembered@mail.com");
    manager->PassWord = String::New("pw-123456");
    base->OnLogin();
    storepackage::fake::Drain();
    EXPECT_EQ(storepackage::fake::Calls(),
              (std::vector<std::string>{"SetAppId", "SetAppKey", "SetMerchantId", "SetServerId", "SetScreenOrientation 30", "SubmitInit",
                                        "SetAssistantPosition 6", "SetUrlScheme", "ShowLoginView"}));
    EXPECT_EQ(Posted(), std::vector<std::string>{"Main Camera.OnInitSuccess(1)"});
    EXPECT_FALSE(Preferences::Has("Server1")) << "no connection from the remembered account";
    // Initialised: the view opens again, nothing configured twice.
    GameSDKConfig::U_init = true;
    storepackage::fake::ClearCalls();
    base->OnLogin();
    EXPECT_EQ(storepackage::fake::Calls(), std::vector<std::string>{"ShowLoginView"});
    // The configured package is not configured again by InitGameResult.
    storepackage::fake::ClearCalls();
    SdkConector::InitGameResult();
    EXPECT_TRUE(storepackage::fake::Calls().empty());

    // No store, a remembered account: straight into the chosen server as platform 1.
    gamedata::LocalData::get_instance()->IS_SDK = false;
    base->curServer = 1;
    base->OnLogin();
    EXPECT_EQ(PrefOf("Server1"), "1");
    EXPECT_EQ(manager->_pf, 1u);
    EXPECT_EQ(U(manager->PassWord.Get()), "pw-123456");
    // No account: the e-mail panel is asked for (none loads here), nothing is sent.
    manager->Account = String::New("");
    Preferences::Clear();
    nettest::LogLines::Clear();
    base->OnLogin();
    EXPECT_TRUE(nettest::LogLines::Contains("GameScene/UI/LoginMainUI"));
    EXPECT_FALSE(Preferences::Has("Server1"));
}

TEST_F(LoginFlow, TheAnswerHandlerGoesWithTheManagerAndTheStartMarksTheLoginScene)
{
    auto handlers = [] { return gamenet::NetworkMgr::sock->_packetProcs->Count(); };
    const int32_t before = handlers();
    login->Start();
    EXPECT_EQ(handlers(), before + 1);
    EXPECT_TRUE(gameui::UIGlobal::isEnterFromLogin);
    EXPECT_EQ(gameui::SoundBase::mInst.Get(), nullptr) << "no login track here: the music is left alone";
    login->OnDestroy();
    EXPECT_EQ(handlers(), before);
    EXPECT_EQ(LoginManager::instance.Get(), nullptr);
}

TEST_F(LoginFlow, CreatePlayerAnswersLogByFlagAndAnAccountWithoutAPlayerGoesToTheStory)
{
    for (uint32_t flag : {2u, 3u, 1u})
    {
        SCOPED_TRACE(flag);
        nettest::LogLines::Clear();
        auto answer = New<msg::CreatePlayer>();
        answer->set_Flag(flag);
        login->AnsNetWork(9, New<corlib::MemoryStream>(Encode(answer)));
        EXPECT_TRUE(nettest::LogLines::Contains(flag == 1 ? "create player!!" : flag == 2 ? "name is used!!" : "system error!!"));
        if (flag == 1)
            EXPECT_EQ(Matching(Calls(), "UIGlobal.OnLoade2"), std::vector<std::string>{"UIGlobal.OnLoade2(GuideGame)"})
                << "the camp choice of the story level";
        else
            EXPECT_TRUE(Matching(Calls(), "UIGlobal.OnLoade2").empty()) << "the scene stays";
    }
}

TEST_F(LoginFlow, TheStoresLoginTextGoesIntoTheServer)
{
    struct Row
    {
        const char* text;
        bool read;
        const char* account; // null for none
        const char* token;
        uint32_t platform;
    };
    const Row rows[] = {
        {"12345s:tok:3", true, "12345s", "tok", 3},
        {"12345s:to:k:3", true, "12345s", "to:k", 3}, // a colon in the token
        {"12345s:tok", true, "12345s", "tok", 0},     // no platform
        {"12345s:tok:x", true, "12345s", "tok", 0},   // not a number
        {"12345s:tok:3\nnext:line:4", true, "12345s", "tok", 3},
        {"0000:tok:3", true, nullptr, "tok", 3},
        {":tok:3", true, nullptr, "tok", 3},
        {"12345s", false, nullptr, "", 0},           // fewer than two cells
        {"", false, nullptr, "", 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        StringRef account;
        StringRef token;
        uint32_t platform = 99;
        ASSERT_EQ(Receive::ReadLogin(String::New(row.text), account, token, platform), row.read);
        if (!row.read)
            continue;
        EXPECT_EQ(account.Get() == nullptr, row.account == nullptr);
        if (row.account != nullptr && account.Get() != nullptr)
            EXPECT_EQ(U(account.Get()), row.account);
        EXPECT_EQ(U(token.Get()), row.token);
        EXPECT_EQ(platform, row.platform);
    }

    // From the fake's thread through the posted message to the game server's address.
    auto receive = New<Receive>();
    base->curServer = 4;
    storepackage::ZemmoSdkConector::NloginSucceed("12345", "tk9q:en");
    storepackage::fake::Drain();
    const auto posted = Posted();
    ASSERT_EQ(posted, std::vector<std::string>{"Main Camera.OnLoginSuccess(12345s:tk9q:en:3)"});
    receive->OnLoginSuccess(String::New("12345s:tk9q:en:3"));
    EXPECT_EQ(U(manager->Account.Get()), "12345s");
    EXPECT_EQ(U(manager->_tokenKey.Get()), "tk9q:en");
    EXPECT_EQ(manager->_pf, 3u);
    EXPECT_EQ(GameSDKConfig::PTID, 3u);
    EXPECT_EQ(PrefOf("Server1"), "4");

    // An empty account, a failure: tip 10007 and nothing sent.
    Preferences::Clear();
    receive->OnLoginSuccess(String::New(":tk9q:3"));
    receive->OnLoginInFail(String::New(""));
    EXPECT_EQ(Tips(), (std::vector<std::string>{"UIBoxManager.CommonTips(10007,null)", "UIBoxManager.CommonTips(10007,null)"}));
    receive->OnLoginSuccess(String::New("12345s"));
    EXPECT_FALSE(Preferences::Has("Server1"));
    // After the login scene: ignored.
    LoginManager::instance = nullptr;
    receive->OnLoginSuccess(String::New("777s:tk9q:3"));
    EXPECT_EQ(U(manager->Account.Get()), "12345s");
    EXPECT_FALSE(Preferences::Has("Server1"));
    // No line of the run carries the token.
    for (const std::string& line : nettest::LogLines::Lines())
        EXPECT_EQ(line.find("tk9q"), std::string::npos) << line;
}

TEST_F(LoginFlow, InitialisationAndLogoutResults)
{
    auto receive = New<Receive>();
    const std::pair<const char*, bool> inits[] = {{"1", true}, {"2", false}, {"x", false}, {"", false}, {"1 ", false}};
    for (const auto& [text, set] : inits)
    {
        GameSDKConfig::U_init = !set;
        receive->OnInitSuccess(String::New(text));
        EXPECT_EQ(GameSDKConfig::U_init, set) << text;
    }
    gamedata::LocalData::get_instance()->IS_SDK = true;
    SdkConector::NLlogout();
    storepackage::fake::Drain();
    EXPECT_EQ(Posted(), std::vector<std::string>{"Main Camera.OnLogoutsucceed(1)"});
    gameui::UIGlobal::heroData = nullptr;
    receive->OnLogoutsucceed(String::New("1"));
    EXPECT_EQ(int(gamenet::NetworkMgr::msgId), 89);
    EXPECT_NE(gameui::UIGlobal::heroData.Get(), nullptr);
    // The fake's login view as scripted: a success, a failure, the login status; each from its thread.
    storepackage::fake::SetLoginAnswer({storepackage::fake::LoginAnswer::Kind::Success, "777", "tk9q"});
    SdkConector::NLpushLoginView();
    storepackage::fake::Drain();
    storepackage::fake::SetLoginAnswer({storepackage::fake::LoginAnswer::Kind::Fail, "", ""});
    SdkConector::NLpushLoginView();
    storepackage::fake::Drain();
    storepackage::fake::SetLogined(true);
    SdkConector::NLdoLogin();
    EXPECT_EQ(Posted(), (std::vector<std::string>{"Main Camera.OnLoginSuccess(777s:tk9q:3)", "Main Camera.OnLoginInFail()",
                                                  "Main Camera.OnIsLogined(1)"}));
    storepackage::fake::SetLogined(false);
    storepackage::fake::SetLoginAnswer({});
    SdkConector::CallBackSDK();
    EXPECT_EQ(Posted(), std::vector<std::string>{"Main Camera.OnInitSuccess(1)"});
    // The version check decides once whether the store is in use.
    auto download = New<gamelogin::DownLoad>();
    for (bool inUse : {true, false})
    {
        download->is_SDK = inUse;
        GameSDKConfig::platformSDk = gamelogin::CGameSdk::Other;
        download->InitSDK();
        EXPECT_EQ(GameSDKConfig::platformSDk, gamelogin::CGameSdk::Zemmo);
        EXPECT_EQ(gamedata::LocalData::get_instance()->IS_SDK, inUse);
    }
    // The store not in use: every outbound call returns at once.
    gamedata::LocalData::get_instance()->IS_SDK = false;
    storepackage::fake::ClearCalls();
    SdkConector::SDK_init();
    SdkConector::NLpushLoginView();
    SdkConector::NLdoLogin();
    SdkConector::NLlogout();
    storepackage::fake::Drain();
    EXPECT_TRUE(storepackage::fake::Calls().empty());
    EXPECT_TRUE(Posted().empty());
}
}
