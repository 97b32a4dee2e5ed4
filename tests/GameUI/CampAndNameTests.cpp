// A new player's camp and name screen: the random camp and the toggles that change it, the name's
// length rule before anything is sent, the suggested name filling the field and opening the panel,
// and the create answers (created once, and only after the camp step; a taken name and any other
// refusal shown as tips).

#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Msg/Classes/CreatePlayer.tav.h"
#include "Game/Msg/Classes/GetRandName.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Guide/CUIGuide.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/ClassLibrary/IO.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamebattle::ZemmoManager;
using gameui::CUIGuide;
using gameui::UIGlobal;
using tavrec::vm::New;

// Wires a camp and name screen from bare objects and drives it from both ends: button clicks and
// toggle changes on one side, server answers handed straight to the screen on the other. Requests
// are read back through the static recMsgId, where 0 stands for none sent, so SetUp and TearDown
// both reset it along with the other statics. The name panel starts hidden, and a test that clicks
// one of its buttons first calls Suggested to open it.
class CampAndNameTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        UIGlobal::Reset();
        // Turns up again in the create request, which Sent renders as "9:4242:name:faction".
        UIGlobal::AccID = 4242;
        gamenet::NetworkMgr::recMsgId = 0;
        gamenet::NetworkMgr::sock = New<pelloran::wexa::WexaSocket>().Get();
        // The tips service the screen's tips go through.
        Add<gameui::UIBoxManager>(MakeObject("UIMessageBox").Get());
        m_Battle = ZemmoManager::Standalone();
        ZemmoManager::_instance = Ref<ZemmoManager>(m_Battle);
        Ref<engine::GameObject> go = MakeObject("Guide");
        // Kept inactive until the panels, toggles and buttons below are assigned, so that the
        // screen's start-up runs with its fields filled; the Frame at the end gives it its Start.
        go->SetActive(false);
        m_Screen = Add<CUIGuide>(go.Get());
        m_Screen->camp = MakeObject("Camp", go.Get());
        m_Screen->setName = MakeObject("SetName", go.Get());
        m_Screen->setName->SetActive(false);
        m_Screen->toggle_hundun = Add<uikit::UIToggle>(MakeObject("Hundun", m_Screen->camp.Get()).Get());
        m_Screen->toggle_lianmen = Add<uikit::UIToggle>(MakeObject("Lianmen", m_Screen->camp.Get()).Get());
        m_Screen->bt_selectcamp = Add<uikit::UIButton>(MakeObject("Confirm", m_Screen->camp.Get()).Get());
        m_Screen->input_name = Add<uikit::UIInput>(MakeObject("Name", m_Screen->setName.Get()).Get());
        m_Screen->bt_creatPlayer = Add<uikit::UIButton>(MakeObject("Create", m_Screen->setName.Get()).Get());
        m_Screen->bt_randomName = Add<uikit::UIButton>(MakeObject("Dice", m_Screen->setName.Get()).Get());
        go->SetActive(true);
        Frame(); // Start
    }
    void TearDown() override
    {
        ZemmoManager::_instance = nullptr;
        // The engine's own check for a live object: a manager already destroyed is still
        // referenced by the root, and its game object must not be asked for then.
        if (engine::Object::op_Implicit(Ref<ZemmoManager>(m_Battle)))
            engine::Object::DestroyImmediate(m_Battle->get_gameObject());
        UIGlobal::Reset();
        gamenet::NetworkMgr::recMsgId = 0;
        ScriptFrameTest::TearDown();
    }

    // "19:name" or "9:accid:name:faction" of the request sent since the last call; "" for none.
    static std::string Sent()
    {
        // Reading clears the id, so each call reports only what was sent since the one before. One
        // id is held, not a queue: two requests between calls can't be told apart from the last
        // alone.
        const int id = gamenet::NetworkMgr::recMsgId;
        gamenet::NetworkMgr::recMsgId = 0;
        if (id == 19)
            return "19:" + Utf8(msg::GetRandName::Deserialize(SentBody())->get_Name());
        if (id == 9)
        {
            Ref<msg::CreatePlayer> create = msg::CreatePlayer::Deserialize(SentBody());
            return "9:" + std::to_string(create->get_Accid()) + ":" + Utf8(create->get_Name()) + ":" + std::to_string(create->get_Faction());
        }
        return id == 0 ? "" : std::to_string(id);
    }
    // Bypasses the socket and the dispatcher: the serialized body goes to the screen as a stream,
    // under the message number it would arrive with.
    void Answer(int id, Ref<tavrec::vm::ArrayOf<uint8_t>> body) { m_Screen->AnsNetWork(id, New<tavrec::vm::corlib::MemoryStream>(body)); }
    // Number 9 serves the create request and its answer alike. Flag 1 means created, 2 a taken
    // name; the tests use 7 for any other refusal.
    void Created(uint32_t flag)
    {
        auto answer = New<msg::CreatePlayer>();
        answer->set_Flag(flag);
        Answer(9, msg::CreatePlayer::SerializeToBytes(answer));
    }
    void Suggested(const char* name)
    {
        auto answer = New<msg::GetRandName>();
        answer->set_Name(Text(name));
        Answer(19, msg::GetRandName::SerializeToBytes(answer));
    }
    // The body is an empty message, since these tests depend on its arrival and not on its
    // contents.
    void PlayerData() { Answer(8, msg::PlayerData::SerializeToBytes(New<msg::PlayerData>())); }
    // Goes through the button rather than calling the screen, so the wiring from button to handler
    // is tested too.
    void Click(Ref<uikit::UIButton> button) { button->SendMessage(Text("OnClick")); }

    tavrec::gc::Root<ZemmoManager> m_Battle;
    tavrec::gc::Root<CUIGuide> m_Screen;
};

TEST_F(CampAndNameTest, TheRandomCampMatchesItsToggleAndATouchedToggleReDerivesTheCampFromTheFirst)
{
    EXPECT_TRUE(m_Screen->camp->get_activeSelf());
    EXPECT_FALSE(m_Screen->IsRunend);
    bool seen[3] = {};
    for (int i = 0; i < 40; ++i)
    {
        m_Screen->RandomCamp();
        const uint32_t camp = m_Screen->selectCamp;
        // Fatal on purpose: camp indexes seen just below, and a value of 3 or more would write
        // past its end. Slot 0 stays unused.
        ASSERT_TRUE(camp == 1 || camp == 2);
        seen[camp] = true;
        EXPECT_EQ(m_Screen->toggle_hundun->get_value(), camp == 1) << "the first toggle stands for camp 1 here";
        EXPECT_EQ(m_Screen->toggle_lianmen->get_value(), camp == 2);
        EXPECT_EQ(m_Battle->lianmengVSbuluo, camp);
    }
    // With an even draw, 40 rounds miss one of the two camps about twice in 2^40 runs.
    EXPECT_TRUE(seen[1] && seen[2]);

    // A change of either toggle reads the first alone: on means camp 2.
    m_Screen->toggle_hundun->set_value(true);
    // The toggle was switched on just before, so this is a real change even if the last random
    // camp was 2 and had left it off.
    m_Screen->toggle_hundun->set_value(false);
    EXPECT_EQ(m_Screen->selectCamp, 1u);
    m_Screen->toggle_hundun->set_value(true);
    EXPECT_EQ(m_Screen->selectCamp, 2u);
    EXPECT_EQ(m_Battle->lianmengVSbuluo, 2u);
}

TEST_F(CampAndNameTest, ANameOfUpToSevenCharactersIsSentAndALongerOrBlankOneIsRefusedHere)
{
    struct Case
    {
        const char* name;
        bool sent;
    };
    // Length counts characters, not bytes: the first name is 7 characters but 21 bytes in UTF-8.
    // The blank cases include the no-break, em and ideographic spaces. A leading space is no
    // reason to refuse, and the last name is sent with it, 5 characters in all. Its literal is
    // split because "A" is a hex digit and would otherwise be read into the \xa0 escape.
    const Case cases[] = {
        {"七个字的名字啊", true}, {"Seventy", true}, {"Eighteen", false}, {"", false}, {"   ", false}, {"　", false},
        {"\xc2\xa0", false}, {" \r\n", false}, {"\xe2\x80\x83\t", false}, {"\xc2\xa0" "Aren", true},
    };
    Suggested("Aren"); // the name panel shows
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UIGlobal::commonTips->Clear();
        m_Screen->input_name->set_value(Text(c.name));
        Click(m_Screen->bt_creatPlayer);
        if (c.sent)
        {
            // No create answer arrives in this loop, so the screen goes on accepting clicks from
            // one case to the next.
            EXPECT_EQ(Sent(), "9:4242:" + std::string(c.name) + ":" + std::to_string(m_Screen->selectCamp));
            EXPECT_TRUE(PendingTips().empty());
        }
        else
        {
            EXPECT_EQ(Sent(), "");
            EXPECT_EQ(PendingTips(), (std::vector<std::string>{"名字不能超过7个字或14个字符"}));
        }
    }
}

TEST_F(CampAndNameTest, ASuggestedNameFillsTheFieldAndOpensThePanelAndEveryAskCarriesTheName1)
{
    m_Screen->SetPlayHero();
    EXPECT_EQ(Sent(), "19:1");
    Suggested("Aren");
    EXPECT_TRUE(m_Screen->setName->get_activeSelf());
    EXPECT_EQ(Utf8(m_Screen->input_name->get_value()), "Aren");
    Click(m_Screen->bt_randomName);
    EXPECT_EQ(Sent(), "19:1");
    Suggested("Vos");
    EXPECT_EQ(Utf8(m_Screen->input_name->get_value()), "Vos") << "also while the panel shows";
}

TEST_F(CampAndNameTest, ThePlayerIsCreatedOnceAndOnlyAfterTheCampStepAndRefusalsAreShown)
{
    PlayerData();
    EXPECT_EQ(UIGlobal::LoadMap.Get(), nullptr) << "no player made here: the story level stays";
    Created(1);
    EXPECT_EQ(Sent(), "") << "before the camp was confirmed nothing happens";
    EXPECT_FALSE(m_Screen->created);

    Click(m_Screen->bt_selectcamp);
    EXPECT_TRUE(m_Screen->IsRunend);
    // The click marks the camp step done at once, but the panel's destruction is checked only
    // after a frame has passed.
    Frame();
    EXPECT_FALSE(engine::Object::op_Implicit(m_Screen->camp)) << "the camp panel is gone";

    Suggested("Aren"); // the name panel shows
    UIGlobal::commonTips->Clear();
    Created(2);
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"名字已被使用"}));
    Created(7);
    // The tips were not cleared in between, so the list holds both refusals in order.
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"名字已被使用", "创建角色失败，请重试"})) << "any other refusal is shown too";
    EXPECT_TRUE(m_Screen->setName->get_activeSelf()) << "the panel stays for another try";
    EXPECT_FALSE(m_Screen->created);

    Created(1);
    EXPECT_TRUE(m_Screen->created);
    // A successful creation is followed by a name request of its own; reading it here also clears
    // the id for the repeated answer below.
    EXPECT_EQ(Sent(), "19:1");
    Created(1);
    EXPECT_EQ(Sent(), "") << "a repeated answer creates nothing more";
    PlayerData();
    EXPECT_EQ(Utf8(UIGlobal::LoadMap), "MainUI") << "the new player's data leads to the main city";
    // Cleared so that a second load request would show.
    UIGlobal::LoadMap = nullptr;
    PlayerData();
    EXPECT_EQ(UIGlobal::LoadMap.Get(), nullptr) << "once";
    Suggested("Aren");
    // Drops any id left so far. With a valid name in the field, the length rule can't be what
    // stops the click below; only the finished creation can.
    Sent();
    Click(m_Screen->bt_creatPlayer);
    EXPECT_EQ(Sent(), "") << "nor does another click";
}
}
}
