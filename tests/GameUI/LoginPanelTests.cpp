// The login scene's auto-login panel on live objects: the gate's server list laid out by id,
// highest first, in two columns with the recent servers above, a server button's click choosing
// the server, the enter button going into it with the remembered account, and the player data
// hiding the panel; then the same against the gate and game-server double on loopback, from the
// remembered account to the game server's Msg.Login.

#include "Game/Login/Debuger.tav.h"
#include "Game/Login/DownLoad.tav.h"
#include "Game/Login/L_Gameupdatabase.tav.h"
#include "Game/Login/LoginManager.tav.h"
#include "Game/Msg/Classes/Server.tav.h"
#include "Game/Msg/Classes/ServerList.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/UIServerInfo.tav.h"
#include "Managed/ClassLibrary/IO.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Platform/System/PlayerPrefs.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/gc/Root.h"
#include "tests/Net/NetFixture.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <fstream>

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamelogin::L_AutoLoginbase;
using gamelogin::LoginManager;

constexpr const char* kRecentKeys[] = {"Server1", "Server2", "Server3", "Server4"};

std::string TextOf(tavrec::vm::StringRef text)
{
    return text.Get() != nullptr ? tavrec::vm::String::ToUtf8(text.Get()) : std::string("null");
}

class LoginPanelTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        m_LogWas = gamelogin::Debuger::EnableLog;
        gamelogin::Debuger::EnableLog = false;
        for (const char* key : kRecentKeys)
            PlayerPrefsDeleteKey(key);
        Ref<uikit::UIAtlas> atlas = MakeAtlas("Login", {"ui_fwqlb_xq", "ui_fwqlb_xqdk", "ui_jrdl_hb", "ui_jrdl_hbdk"});
        root = MakeObject("LoginRoot").Get();
        login = Add<LoginManager>(root.Get()).Get();
        // The panel as its prefab lays it out, made already (the scene's resources are not here).
        panel = MakeObject("AutoLogin", root.Get()).Get();
        base = Add<L_AutoLoginbase>(panel.Get()).Get();
        base->serverInfoPos = MakeObject("serverInfoPos", panel.Get()).Get();
        Ref<engine::GameObject> entry = MakeObject("serverInfo", panel.Get());
        Add<uikit::UIButton>(entry.Get());
        Ref<gameui::UIServerInfo> info = Add<gameui::UIServerInfo>(entry.Get());
        info->sp_stateLabel = MakeSprite(entry.Get(), atlas.Get(), "ui_jrdl_hb", 1).Get();
        info->sp_stateIcon = MakeSprite(entry.Get(), atlas.Get(), "ui_jrdl_hbdk", 2).Get();
        info->label = Add<uikit::UILabel>(MakeObject("Label", entry.Get()).Get()).Get();
        entry->SetActive(false);
        base->serverInfo = entry.Get();
        Ref<engine::GameObject> enter = MakeObject("bt_selectServer", panel.Get());
        base->bt_selectServer = Add<uikit::UIButton>(enter.Get()).Get();
        base->bt_selectServer->set_isEnabled(false);
        base->bt_account = Add<uikit::UIButton>(MakeObject("bt_account", panel.Get()).Get()).Get();
        base->lb_serverName = Add<uikit::UILabel>(MakeObject("lb_serverName", panel.Get()).Get()).Get();
        base->Playnange = Add<uikit::UILabel>(MakeObject("Playnange", panel.Get()).Get()).Get();
        base->go_serverListOb = MakeObject("serverListOb", panel.Get()).Get();
        base->sp_stateIcon = MakeSprite(panel.Get(), atlas.Get(), "ui_jrdl_hbdk", 3).Get();
        base->sp_stateLabel = MakeSprite(panel.Get(), atlas.Get(), "ui_jrdl_hb", 4).Get();
        login->autoLogin = panel.Get();
        panel->SetActive(false);
    }
    void TearDown() override
    {
        for (const char* key : kRecentKeys)
            PlayerPrefsDeleteKey(key);
        gamelogin::Debuger::EnableLog = m_LogWas;
        ScriptFrameTest::TearDown();
    }
    // The gate's list: servers "s<id>" at 127.0.0.1, port 9000 + id.
    void ServerList(std::initializer_list<uint32_t> ids)
    {
        auto list = tavrec::vm::New<msg::ServerList>();
        list->set_Servers(tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Server>>>());
        for (uint32_t id : ids)
        {
            auto server = tavrec::vm::New<msg::Server>();
            server->set__Id(id);
            server->set_Ip(Text("127.0.0.1"));
            server->set_Port(9000 + id);
            server->set_Name(Text(("s" + std::to_string(id)).c_str()));
            list->get_Servers()->Add(server);
        }
        login->AnsNetWork(7, tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(msg::ServerList::SerializeToBytes(list)));
    }
    static void Click(uikit::UIButton* button)
    {
        uikit::UIButton::current = button;
        uikit::EventDelegate::Execute(button->onClick);
        uikit::UIButton::current = nullptr;
    }
    static Ref<gameui::UIServerInfo> InfoOf(engine::GameObject* entry)
    {
        return entry->GetComponent<gameui::UIServerInfo>();
    }

    tavrec::gc::Root<engine::GameObject> root;
    tavrec::gc::Root<LoginManager> login;
    tavrec::gc::Root<engine::GameObject> panel;
    tavrec::gc::Root<L_AutoLoginbase> base;
    bool m_LogWas = true;
};

TEST_F(LoginPanelTest, TheServerListIsLaidOutChosenAndEntered)
{
    PlayerPrefsSetInt("Server1", 1);
    PlayerPrefsSetInt("Server2", 3);
    PlayerPrefsSetInt("Server3", 9); // beyond the list: skipped
    login->Accaname = Text("remembered@mail.com");
    ServerList({3, 12, 7, 1, 5});
    EXPECT_TRUE(panel->get_activeSelf()) << "shown with the list";
    EXPECT_EQ(login->autoBase.Get(), base.Get()) << "the panel's own script, fetched once";
    EXPECT_EQ(login->Sever, 5);
    EXPECT_EQ(TextOf(base->Playnange->get_text()), "remembered@mail.com");
    EXPECT_TRUE(base->bt_selectServer->get_isEnabled());

    struct Entry
    {
        const char* name;
        float x, y;
        const char* label;
    };
    const Entry servers[] = {{"s12", -170, 110, "ui_fwqlb_xq"}, {"s7", 170, 110, "ui_jrdl_hb"}, {"s5", -170, 10, "ui_jrdl_hb"},
                             {"s3", 170, 10, "ui_jrdl_hb"}, {"s1", -170, -90, "ui_jrdl_hb"}};
    ASSERT_EQ(base->serverList->Count(), 5);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(servers[i].name);
        Ref<engine::GameObject> entry = base->serverList->Get(i);
        Ref<gameui::UIServerInfo> info = InfoOf(entry.Get());
        ASSERT_NE(info.Get(), nullptr);
        EXPECT_EQ(TextOf(info->mName), servers[i].name);
        EXPECT_EQ(info->serverId, i) << "the index in the sorted list";
        EXPECT_EQ(TextOf(info->sp_stateLabel->get_spriteName()), servers[i].label);
        EXPECT_EQ(entry->get_transform()->get_parent().Get(), base->serverInfoPos->get_transform().Get());
        EXPECT_EQ(entry->get_transform()->get_localPosition().x, servers[i].x);
        EXPECT_EQ(entry->get_transform()->get_localPosition().y, servers[i].y);
    }
    // The recent servers: indices 1 and 3 of this list, above it.
    ASSERT_EQ(base->lastTimeServerList->Count(), 2);
    const Entry recent[] = {{"s7", -170, 340, ""}, {"s3", 170, 340, ""}};
    for (int k = 0; k < 2; ++k)
    {
        Ref<engine::GameObject> entry = base->lastTimeServerList->Get(k);
        EXPECT_EQ(TextOf(InfoOf(entry.Get())->mName), recent[k].name);
        EXPECT_EQ(entry->get_transform()->get_localPosition().x, recent[k].x);
        EXPECT_EQ(entry->get_transform()->get_localPosition().y, recent[k].y);
    }

    // The panel's start joins its buttons; a server button chooses its server.
    Frame();
    Ref<uikit::UIButton> chosen = base->serverList->Get(2)->GetComponent<uikit::UIButton>();
    Click(chosen.Get());
    EXPECT_EQ(base->curServer, 2);
    EXPECT_EQ(TextOf(base->ip), "127.0.0.1");
    EXPECT_EQ(base->port, 9005u);
    EXPECT_EQ(TextOf(base->lb_serverName->get_text()), "s5");
    EXPECT_EQ(TextOf(base->sp_stateLabel->get_spriteName()), "ui_jrdl_hb");
    EXPECT_FALSE(base->go_serverListOb->get_activeSelf());

    // Entering with the remembered account: into the chosen server, remembered first.
    Ref<gamenet::NetworkMgr> manager = Add<gamenet::NetworkMgr>(MakeObject("Network").Get());
    manager->Account = Text("remembered@mail.com");
    manager->PassWord = Text("pw-123456");
    Click(base->bt_selectServer.Get());
    EXPECT_EQ(TextOf(manager->_uid), "remembered@mail.com");
    EXPECT_EQ(manager->_pf, 1u);
    EXPECT_NE(manager->epGame.Get(), nullptr);
    EXPECT_EQ(PlayerPrefsGetInt("Server1", -1), 2);
    EXPECT_EQ(PlayerPrefsGetInt("Server2", -1), 1);
    EXPECT_EQ(PlayerPrefsGetInt("Server3", -1), 3);
    EXPECT_EQ(PlayerPrefsGetInt("Server4", -1), 9);

    // The player data hides the panel; an empty list later leaves it as it is.
    login->AnsNetWork(8, tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(tavrec::vm::ArrayOf<uint8_t>::New(0)));
    EXPECT_FALSE(panel->get_activeSelf());
    ServerList({});
    EXPECT_EQ(base->serverList->Count(), 5);
    EXPECT_FALSE(panel->get_activeSelf());
}

// Shown again, hidden and shown, or set up again, the auto-login panel stays the one it has: no
// second panel is loaded from the prefab beside it (none loads here, so a load would log its
// missing prefab, as it does for a manager without a panel).
TEST_F(LoginPanelTest, TheAutoLoginPanelShownAgainIsTheSameOne)
{
    const char* missing = "the login panel \"GameScene/UI/AutoLogin\" is missing";
    const int children = root->get_transform()->get_childCount();
    ovrintest::LogCapture log;
    for (bool show : {true, true, false, true})
    {
        login->CreatAutoLogin(show);
        EXPECT_EQ(panel->get_activeSelf(), show);
    }
    login->SetAuto();
    EXPECT_EQ(login->autoLogin.Get(), panel.Get());
    EXPECT_EQ(login->autoBase.Get(), base.Get());
    EXPECT_EQ(root->get_transform()->get_childCount(), children);
    EXPECT_FALSE(log.HasMessageContaining(missing));

    Ref<LoginManager> bare = Add<LoginManager>(MakeObject("BareLoginRoot").Get());
    bare->CreatAutoLogin(true);
    EXPECT_EQ(log.CountMessagesContaining(missing), 1u);
    EXPECT_EQ(bare->autoLogin.Get(), nullptr);
}

// Each list from the gate, and each call of the version check, replaces the buttons of the one
// before; a list that comes while the version check runs waits for it to end.
TEST_F(LoginPanelTest, ALaterListReplacesTheButtonsAndAListWaitsForTheVersionCheck)
{
    PlayerPrefsSetInt("Server1", 0);
    ServerList({3, 12});
    ServerList({5, 7, 9});
    login->InitServer();
    Frame(); // the replaced buttons go at the end of the frame
    ASSERT_EQ(base->serverList->Count(), 3);
    EXPECT_EQ(base->lastTimeServerList->Count(), 1);
    EXPECT_EQ(base->serverInfoPos->get_transform()->get_childCount(), 4) << "three servers and one recent server";
    const char* names[] = {"s9", "s7", "s5"};
    for (int i = 0; i < 3; ++i)
    {
        Ref<gameui::UIServerInfo> info = InfoOf(base->serverList->Get(i).Get());
        EXPECT_EQ(TextOf(info->label->get_text()), names[i]) << "the button shows its server's name";
    }

    // A version check under way: the list is kept, its buttons wait for the check's own call.
    Ref<engine::GameObject> manager = MakeObject("Manager");
    manager->SetActive(false); // its start-up fetches; here only its state counts
    Ref<gamelogin::DownLoad> check = Add<gamelogin::DownLoad>(manager.Get());
    gamelogin::DownLoad::current = check.Get();
    check->DownState = gamelogin::LoadState::DownResing;
    ServerList({1, 2});
    EXPECT_EQ(login->Sever, 2);
    EXPECT_EQ(base->serverList->Count(), 3) << "the buttons of the list before stay while the check runs";
    check->DownState = gamelogin::LoadState::Finish;
    login->InitServer();
    EXPECT_EQ(base->serverList->Count(), 2);
    // Once the check is done a list shows as it comes.
    ServerList({4, 6, 8, 10});
    EXPECT_EQ(base->serverList->Count(), 4);
    gamelogin::DownLoad::current = nullptr;
}

// The list comes again unchanged once the tables are in: its buttons stay the same objects, so a
// press on one before the list came again still chooses its server (made again, the press and its
// release would fall on two buttons and choose nothing).
TEST_F(LoginPanelTest, TheSameListAgainKeepsItsButtonsAndAnotherReplacesThem)
{
    ServerList({3, 12});
    Frame();
    tavrec::gc::ScannedVector<engine::GameObject*> made;
    for (int i = 0; i < base->serverList->Count(); ++i)
        made.push_back(base->serverList->Get(i).Get());
    ServerList({3, 12});
    Frame();
    ASSERT_EQ(base->serverList->Count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(base->serverList->Get(i).Get(), made[size_t(i)]) << "button " << i << " made again";
    Click(base->serverList->Get(1)->GetComponent<uikit::UIButton>().Get());
    EXPECT_EQ(base->curServer, 1);
    EXPECT_EQ(base->port, 9003u);
    ServerList({3, 13});
    Frame();
    ASSERT_EQ(base->serverList->Count(), 2);
    EXPECT_NE(base->serverList->Get(0).Get(), made[0]) << "another list makes its own buttons";
}

TEST_F(LoginPanelTest, TheEmailPanelRefusesWithTipsEntersWithItsInputsAndGoesBack)
{
    // The e-mail panel as its prefab lays it out.
    Ref<engine::GameObject> mailPanel = MakeObject("LoginMainUI", root.Get());
    Ref<gamelogin::L_LoginMainUIbase> mail = Add<gamelogin::L_LoginMainUIbase>(mailPanel.Get());
    const auto input = [&](const char* name) {
        Ref<uikit::UIInput> field = Add<uikit::UIInput>(MakeObject(name, mailPanel.Get()).Get());
        field->label = Add<uikit::UILabel>(MakeObject("Label", field->get_gameObject().Get()).Get()).Get();
        return field;
    };
    mail->input_account = input("input_account").Get();
    mail->input_password = input("input_password").Get();
    mail->bt_login = Add<uikit::UIButton>(MakeObject("bt_login", mailPanel.Get()).Get()).Get();
    mail->bt_Exc = Add<uikit::UIButton>(MakeObject("bt_Exc", mailPanel.Get()).Get()).Get();
    mailPanel->SetActive(false);
    login->loginMainUI = mailPanel.Get();
    auto box = tavrec::vm::New<gameui::UIBoxManager>();
    gameui::UIBoxManager::instance = box.Get();
    ServerList({3, 12});
    Frame();

    // Switching account: the e-mail panel in place of the auto-login panel.
    Click(base->bt_account.Get());
    EXPECT_TRUE(mailPanel->get_activeSelf());
    EXPECT_FALSE(panel->get_activeSelf());
    Frame();

    struct Row
    {
        const char* account;
        const char* password;
        const char* tip; // the recorded tip, or null when it goes through
    };
    const Row rows[] = {
        {"abc@mail.com", "123456", "UIBoxManager.CommonTips(10013,null)"},
        {"abcd@mail.com", "12,3456", "UIBoxManager.CommonTips(10014,null)"},
        {"abcd@mail.com", "12345", "UIBoxManager.CommonTips(10015,null)"},
        {"abcd@mail.com", "pass word#1", nullptr},
    };
    Ref<gamenet::NetworkMgr> manager = Add<gamenet::NetworkMgr>(MakeObject("Network").Get());
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.account) + " / " + row.password);
        gameui::ClearRecordedCalls();
        PlayerPrefsDeleteKey("Server1");
        mail->input_account->set_value(Text(row.account));
        mail->input_password->set_value(Text(row.password));
        Click(mail->bt_login.Get());
        std::vector<std::string> tips;
        for (const std::string& call : gameui::RecordedCalls())
            if (call.rfind("UIBoxManager.CommonTips", 0) == 0)
                tips.push_back(call);
        if (row.tip != nullptr)
        {
            EXPECT_EQ(tips, std::vector<std::string>{row.tip});
            EXPECT_FALSE(PlayerPrefsHasKey("Server1")) << "nothing sent";
            EXPECT_EQ(TextOf(mail->input_password->get_value()), row.password) << "the inputs keep their values";
        }
        else
        {
            EXPECT_TRUE(tips.empty());
            EXPECT_EQ(TextOf(manager->Account), row.account);
            EXPECT_EQ(TextOf(manager->PassWord), row.password);
            EXPECT_EQ(PlayerPrefsGetInt("Server1", -1), 0);
        }
    }
    // Back: the auto-login panel again, the e-mail panel hidden.
    Click(mail->bt_Exc.Get());
    EXPECT_TRUE(panel->get_activeSelf());
    EXPECT_FALSE(mailPanel->get_activeSelf());
    gameui::UIBoxManager::instance = nullptr;
    manager->OnApplicationQuit();
}

TEST_F(LoginPanelTest, TheRememberedAccountSignsInOnTheChosenServerOfTheDouble)
{
    const std::string log = ::testing::TempDir() + "/login-double-" + std::to_string(::getpid()) + ".jsonl";
    std::remove(log.c_str());
    nettest::ServerDouble server(std::string("--world ") + OVRIN_GAME_WORLDS + "/sample.json --log " + log);
    ASSERT_TRUE(server.Started());
    // Two servers, 3 first as the gate lists them; the first listed is the one on the GAME port.
    server.Command(R"({"cmd": "world", "op": "set", "path": "servers", "value": [{"_Id": 12, "Name": "Loopback 12"}, {"_Id": 3, "Name": "Loopback 3"}]})");
    // The world's second account is remembered; the last servers entered were 3 (index 1), then 12.
    PlayerPrefsSetString("Account", "second-player");
    PlayerPrefsSetInt("Server1", 1);
    PlayerPrefsSetInt("Server2", 0);
    // The connection manager's developer keys read the keyboard, which these tests do not bind.
    if (tavrec::vm::InternalCalls::FindByName("OvrinEngine.Input::GetKeyDownInt(System.Int32)") == nullptr)
        tavrec::vm::InternalCalls::Add("OvrinEngine.Input::GetKeyDownInt(System.Int32)", reinterpret_cast<const void*>(+[](int32_t) { return false; }));
    Ref<engine::GameObject> network = MakeObject("Network");
    Ref<gamenet::NetworkMgr> manager = Add<gamenet::NetworkMgr>(network.Get());
    manager->GateIP = Text("127.0.0.1");
    manager->GatePort = server.GatePort();
    ASSERT_TRUE(nettest::PumpUntil([] { Frame(); }, [this] { return login->Sever == 2; })) << "no server list from the gate";
    EXPECT_TRUE(panel->get_activeSelf());
    ASSERT_EQ(base->serverList->Count(), 2);
    EXPECT_EQ(TextOf(InfoOf(base->serverList->Get(0).Get())->mName), "Loopback 12") << "12 before 3";
    EXPECT_EQ(TextOf(InfoOf(base->serverList->Get(1).Get())->mName), "Loopback 3");
    ASSERT_EQ(base->lastTimeServerList->Count(), 2);
    EXPECT_EQ(TextOf(InfoOf(base->lastTimeServerList->Get(0).Get())->mName), "Loopback 3") << "the last entered first";
    EXPECT_EQ(TextOf(InfoOf(base->lastTimeServerList->Get(1).Get())->mName), "Loopback 12");
    EXPECT_EQ(TextOf(base->Playnange->get_text()), "second-player");

    Click(base->serverList->Get(0)->GetComponent<uikit::UIButton>().Get());
    EXPECT_EQ(base->port, uint32_t(server.GamePort()));
    Click(base->bt_selectServer.Get());
    // The next frames leave the gate for the chosen game server, whose log shows Msg.Login with the
    // world's account (the double writes secrets by their length only).
    const auto signedIn = [&log] {
        std::ifstream lines(log);
        for (std::string line; std::getline(lines, line);)
            if (line.find("\"server\": \"GAME\"") != std::string::npos && line.find("\"name\": \"ID_Login\"") != std::string::npos &&
                line.find("\"Uid\": \"second-player\"") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(nettest::PumpUntil([] { Frame(); }, signedIn)) << "no Msg.Login of second-player in " << log;
    EXPECT_EQ(PlayerPrefsGetInt("Server1", -1), 0);
    EXPECT_EQ(PlayerPrefsGetInt("Server2", -1), 1);

    manager->OnApplicationQuit();
    if (!HasFailure())
        std::remove(log.c_str());
    for (const char* key : {"Account", "AccType"})
        PlayerPrefsDeleteKey(key);
}

// The update panel shows the progress as the float's own text and a percent sign, the same under a
// decimal-comma process locale.
TEST_F(ScriptFrameTest, TheUpdatePanelShowsItsPercentageInTheInvariantForm)
{
    const ovrintest::DecimalCommaLocale comma;
    ASSERT_TRUE(comma.Active()) << "localedef (package locales) made no locale";
    Ref<engine::GameObject> panel = MakeObject("GameUpdata");
    Ref<gamelogin::L_Gameupdatabase> script = Add<gamelogin::L_Gameupdatabase>(panel.Get());
    script->progress = Add<uikit::UISlider>(MakeObject("progress", panel.Get()).Get()).Get();
    script->lable = Add<uikit::UILabel>(MakeObject("lable", panel.Get()).Get()).Get();
    const struct
    {
        float progress;
        const char* shown;
    } rows[] = {
        {0.0f, "0%"}, {0.125f, "12.5%"}, {0.5f, "50%"},
        {1.0f / 3.0f, "33.33334%"}, // the single-precision product
        {1.0f, "100%"},
    };
    for (const auto& row : rows)
    {
        script->GetProgress(row.progress);
        EXPECT_EQ(TextOf(script->lable->get_text()), row.shown) << row.progress;
        EXPECT_FLOAT_EQ(script->progress->get_value(), row.progress);
    }
}
}
}
