// The hall of fame over a prefab-like set-up: the first entry's glory view and its one request,
// the tabs (the current one pressed again, the fight tab's request and titles), the rankings with
// the player's own line and the champion, the glory panels (the later of two holders, a holder of
// player 0, a kind nobody holds), and a glory answer while closed.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Glory.tav.h"
#include "Game/Msg/Classes/GloryDatas.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/RankData.tav.h"
#include "Game/Msg/Classes/RankDatas.tav.h"
#include "Game/UI/Common/UIReconnect.tav.h"
#include "Game/UI/Rank/UIHallofFame.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UIHallofFame;
using gameui::UIHOFGloryMsg;

using GloryRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtHOFGlory>>;

// One entry of a glory answer as Glories() sends it. evtId is the id of a row in cfg_HOFGlory,
// event is the kind of that row, and a playerId of 0 says that nobody holds the glory.
struct Holder
{
    uint32_t evtId, event, playerId;
    const char* name;
};

// Builds the screen in code and swaps the static glory table for three rows of its own. No
// connection is involved: the tests hand answers straight to the screen and read requests back
// from what NetworkMgr recorded last.
class HallOfFameTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        Ref<GloryRows> gloriesWas = ConfigsData::cfg_HOFGlory;
        // The former table stays rooted here, because the static field stops referring to it until
        // TearDown.
        m_GloriesWas = gloriesWas.Get();
        ConfigsData::cfg_HOFGlory = tavrec::vm::New<GloryRows>();
        // Kind 1 has two glories (the first in table order is shown while nobody holds it).
        for (auto [id, type, title] : {std::tuple{11u, 1u, "First blood"}, {12u, 1u, "Second blood"}, {21u, 2u, "Collector"}})
        {
            auto row = tavrec::vm::New<ConfigsData::TxtHOFGlory>();
            row->id = id;
            row->type = type;
            row->title = Text(title);
            row->desc = Text(("Earn " + std::to_string(id)).c_str());
            Ref<GloryRows> rows = ConfigsData::cfg_HOFGlory;
            rows->Set(id, row);
        }
        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_PlayerId(10001);
        UIGlobal::playerdata = player;

        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        // The row template hangs under an inactive parent, so it stays out of the active scene
        // while its own active flag is left alone.
        prefabs->SetActive(false);
        Ref<engine::GameObject> row = MakeObject("Row", prefabs);
        Ref<gameui::UIRankMsgBase> rank = Add<gameui::UIRankMsgBase>(row);
        rank->lb_no = Add<uikit::UILabel>(MakeObject("No", row));
        rank->lb_name = Add<uikit::UILabel>(MakeObject("Name", row));

        Ref<engine::GameObject> go = MakeObject("HallOfFame");
        m_Screen = Add<UIHallofFame>(go).Get();
        auto button = [&](const char* name) { return Add<uikit::UIButton>(MakeObject(name, go)); };
        auto label = [&](const char* name) { return Add<uikit::UILabel>(MakeObject(name, go)); };
        m_Screen->bt_glory = button("GloryTab");
        m_Screen->bt_allFight = button("FightTab");
        m_Screen->bt_heroNum = button("HeroTab");
        m_Screen->go_glory = MakeObject("GloryMark", go);
        m_Screen->go_allFight = MakeObject("FightMark", go);
        m_Screen->go_heroNum = MakeObject("HeroMark", go);
        m_Screen->ui_glory = MakeObject("GloryView", go);
        m_Screen->ui_rank = MakeObject("RankView", go);
        m_Screen->lb_rankTitle = label("Titles");
        m_Screen->lb_myRank = label("MyRank");
        m_Screen->lb_firstName = label("FirstName");
        m_Screen->lb_firstName->set_text(Text("prefab"));
        m_Screen->lb_firstTitle = label("FirstTitle");
        m_Screen->tx_hero = Add<uikit::UITexture>(MakeObject("Champion", go));
        m_Screen->panel = Add<uikit::UIPanel>(MakeObject("Panel", m_Screen->ui_rank));
        m_Screen->grid = Add<uikit::UIGrid>(MakeObject("Grid", m_Screen->panel->get_gameObject()));
        m_Screen->go_rankMsg = row;
        // The panels are added in the order of their kinds, so Panel(0) is kind 1 and Panel(1) is
        // kind 2.
        for (int kind : {1, 2})
        {
            Ref<engine::GameObject> panelGo = MakeObject(("Glory" + std::to_string(kind)).c_str(), m_Screen->ui_glory);
            Ref<UIHOFGloryMsg> glory = Add<UIHOFGloryMsg>(panelGo);
            glory->type = kind;
            glory->sp_color = Add<uikit::UISprite>(MakeObject("Held", panelGo));
            glory->lb_title = Add<uikit::UILabel>(MakeObject("Title", panelGo));
            glory->lb_name = Add<uikit::UILabel>(MakeObject("Name", panelGo));
            glory->lb_desc = Add<uikit::UILabel>(MakeObject("Desc", panelGo));
            m_Screen->gloryMsg->Add(glory);
        }
        Frame(); // Start
        // Marks the screen as open. The answer handler redraws only while this entry is there, so
        // a test that clears openUI plays a closed screen.
        UIGlobal::openUI->Add(gameui::UI::HOF);
    }
    void TearDown() override
    {
        // Its answer handler leaves the connection's list with it.
        if (engine::Object::op_Implicit(m_Screen.Get()))
            engine::Object::DestroyImmediate(m_Screen->get_gameObject());
        // The static fields outlive the fixture, so they are put back here; otherwise the next
        // test would find this one's screen and rows.
        UIHallofFame::instance = nullptr;
        ConfigsData::cfg_HOFGlory = m_GloriesWas.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ScriptFrameTest::TearDown();
    }

    // Delivers a glory answer the way the network does: the message is serialized to bytes and
    // read back by the screen's handler, so the decoding is tested along with the drawing. An
    // empty list is an answer in which nobody holds anything.
    void Glories(std::initializer_list<Holder> holders)
    {
        auto answer = tavrec::vm::New<msg::GloryDatas>();
        auto list = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Glory>>>();
        for (const Holder& h : holders)
        {
            auto glory = tavrec::vm::New<msg::Glory>();
            glory->set_EvtId(h.evtId);
            glory->set_Event(h.event);
            glory->set_PlayerId(h.playerId);
            glory->set_Name(Text(h.name));
            list->Add(glory);
        }
        answer->set_Shows(list);
        m_Screen->AnsNetWork(112, tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(msg::GloryDatas::SerializeToBytes(answer)));
    }
    // The dispatcher's part of a ranking answer: the list stored, then Init while open.
    void Ranking(std::initializer_list<std::pair<uint32_t, uint32_t>> slotsAndPlayers)
    {
        auto list = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::RankData>>>();
        for (auto [slot, playerId] : slotsAndPlayers)
        {
            auto rd = tavrec::vm::New<msg::RankData>();
            rd->set_Slot(slot);
            rd->set_PlayerId(playerId);
            // The name follows from the slot, so a test can tell which entry a row shows: slot 7
            // gives P7 wherever it stands in the list.
            rd->set_Name(Text(("P" + std::to_string(slot)).c_str()));
            list->Add(rd);
        }
        // Init draws from this field, so the list has to be in place before the call.
        m_Screen->curRankDatas = list;
        m_Screen->Init();
    }
    void Press(Ref<uikit::UIButton> button) const { button->SendMessage(Text("OnClick")); }
    // The request sent since the last call: "glory", "rank N" or "".
    static std::string Sent()
    {
        // Reading the id also clears it, which is what lets a test prove that a second press sent
        // nothing. Only the last id is kept: of two requests sent in a row, the later one is
        // reported.
        const int32_t id = gamenet::NetworkMgr::recMsgId;
        gamenet::NetworkMgr::recMsgId = 0;
        if (id == 112)
            return "glory";
        // The two ranking tabs share the id 113 and differ in the type in the body: 1 for the
        // fight tab, 2 for the hero tab.
        if (id == 113)
            return "rank " + std::to_string(msg::RankDatas::Deserialize(SentBody())->get_Type());
        return id == 0 ? "" : "id " + std::to_string(id);
    }
    static std::string LabelOf(Ref<uikit::UILabel> label) { return Utf8(label->get_text()); }
    // Reads the object's own flag, so a part inside a hidden view still counts as shown.
    static bool Shown(Ref<engine::GameObject> go) { return go->get_activeSelf(); }
    Ref<UIHOFGloryMsg> Panel(int32_t at) const { return m_Screen->gloryMsg->Get(at); }

    tavrec::gc::Root<UIHallofFame> m_Screen;

private:
    tavrec::gc::Root<GloryRows> m_GloriesWas;
};

TEST_F(HallOfFameTest, TheFirstEntryShowsTheGloryBoardAndAsksForItOnce)
{
    gamenet::NetworkMgr::recMsgId = 0;
    m_Screen->OnEnter();
    EXPECT_EQ(Sent(), "glory");
    Ref<tavrec::vm::ArrayOf<uint8_t>> body = SentBody();
    EXPECT_EQ(body->Length(), 0) << "an empty body";
    EXPECT_TRUE(Shown(m_Screen->go_glory));
    EXPECT_FALSE(Shown(m_Screen->go_allFight));
    EXPECT_TRUE(Shown(m_Screen->ui_glory));
    EXPECT_FALSE(Shown(m_Screen->ui_rank));
    // Entering showed this tab without a press, so the first press still counts as a change and
    // repeats the request.
    Press(m_Screen->bt_glory);
    EXPECT_EQ(Sent(), "glory") << "the first press of a tab takes effect";
    Press(m_Screen->bt_glory);
    EXPECT_EQ(Sent(), "") << "the current tab pressed again sends nothing";
}

TEST_F(HallOfFameTest, TheFightTabAsksForItsRankingAndShowsThePlayersPlace)
{
    m_Screen->OnEnter();
    Press(m_Screen->bt_allFight);
    // The glory request from entering is not seen here, because the press has overwritten its id.
    EXPECT_EQ(Sent(), "rank 1");
    EXPECT_EQ(LabelOf(m_Screen->lb_rankTitle), "排名  玩家名称      玩家等级  总战力");
    EXPECT_TRUE(Shown(m_Screen->ui_rank));
    EXPECT_FALSE(Shown(m_Screen->ui_glory));
    // The player stands third in the list but has slot 7, so the expected place 7 shows that it is
    // taken from the slot and not from the position.
    Ranking({{1, 7}, {2, 8}, {7, 10001}});
    ASSERT_EQ(m_Screen->go_msg->Count(), 3);
    EXPECT_EQ(LabelOf(m_Screen->lb_myRank), "我的总战力0    我的排名 7");
    EXPECT_EQ(LabelOf(m_Screen->lb_firstTitle), "战神无双");
    EXPECT_EQ(LabelOf(m_Screen->lb_firstName), "P1");
    Ref<engine::GameObject> third = m_Screen->go_msg->Get(2);
    EXPECT_EQ(LabelOf(third->GetComponent<gameui::UIRankMsgBase>()->lb_name), "P7");

    // The hero tab: its titles; a ranking without the player nor a first place.
    Press(m_Screen->bt_heroNum);
    EXPECT_EQ(Sent(), "rank 2");
    EXPECT_EQ(LabelOf(m_Screen->lb_rankTitle), "排名  玩家名称      玩家等级  英雄个数");
    // Neither slot 1 nor player 10001 is in this list. The place then reads 未上榜, not ranked, and
    // the champion's name stays, while the champion's title still changes because it goes with the
    // tab.
    Ranking({{2, 8}, {3, 9}});
    EXPECT_EQ(LabelOf(m_Screen->lb_myRank), "我的英雄数量0    我的排名 未上榜");
    EXPECT_EQ(LabelOf(m_Screen->lb_firstTitle), "英雄之家");
    EXPECT_EQ(LabelOf(m_Screen->lb_firstName), "P1") << "no first place leaves the champion as it was";
    EXPECT_EQ(m_Screen->go_msg->Count(), 2);

    // Leaving destroys the rows; entering again shows the last tab and asks for it again.
    m_Screen->OnExit();
    EXPECT_EQ(m_Screen->go_msg->Count(), 0);
    m_Screen->OnEnter();
    // The current tab outlives OnExit, so entering does not fall back to the glory board.
    EXPECT_EQ(Sent(), "rank 2");
    EXPECT_TRUE(Shown(m_Screen->go_heroNum));
}

TEST_F(HallOfFameTest, EachGloryPanelShowsTheLastHolderOfItsKindOrHowItIsEarned)
{
    m_Screen->OnEnter();
    // Kind 1 comes twice. Birch is later in the list, so the panel takes that name and, through
    // evtId 12, the title of row 12.
    Glories({{11, 1, 10002, "Ash"}, {12, 1, 10003, "Birch"}, {21, 2, 0, "Nobody"}});
    EXPECT_EQ(LabelOf(Panel(0)->lb_name), "Birch") << "the later holder of a kind wins";
    EXPECT_EQ(LabelOf(Panel(0)->lb_title), "Second blood");
    EXPECT_TRUE(Shown(Panel(0)->sp_color->get_gameObject()));
    EXPECT_FALSE(Shown(Panel(0)->lb_desc->get_gameObject()));
    // PlayerId 0 holds nothing: the table's way to earn it.
    EXPECT_FALSE(Shown(Panel(1)->sp_color->get_gameObject()));
    EXPECT_TRUE(Shown(Panel(1)->lb_desc->get_gameObject()));
    EXPECT_EQ(LabelOf(Panel(1)->lb_desc), "Earn 21");
    EXPECT_EQ(LabelOf(Panel(1)->lb_title), "Collector");
    EXPECT_EQ(Ref<msg::Glory>(Panel(1)->glory).Get(), nullptr);

    // While closed an answer is kept, not drawn; the next redraw shows it.
    UIGlobal::openUI->Clear();
    gameui::ClearRecordedCalls();
    Glories({});
    // A redraw would have recorded a call to Init, so an empty record shows that nothing was
    // drawn.
    EXPECT_TRUE(gameui::RecordedCalls().empty());
    EXPECT_EQ(m_Screen->glorys->Count(), 0);
    EXPECT_EQ(LabelOf(Panel(0)->lb_name), "Birch");
    // Init draws although openUI is still empty: the check for an open screen lies with the answer
    // handler.
    m_Screen->Init();
    EXPECT_EQ(LabelOf(Panel(0)->lb_desc), "Earn 11") << "nobody holds kind 1: its first glory's way";
    EXPECT_EQ(LabelOf(Panel(0)->lb_title), "First blood");
}

// Init may be called while the screen has no parts and no ranking. It is tried once with the type
// a new object starts with and once with the fight tab. The expected record is exactly the two
// calls to Init, so neither attempt got as far as another recorded call.
TEST_F(HallOfFameTest, TheDispatchersCallOnAScreenWithoutItsPartsDoesNothingElse)
{
    Ref<UIHallofFame> bare = tavrec::vm::New<UIHallofFame>();
    bare->curRankDatas = nullptr;
    bare->Init();
    bare->curType = UIHallofFame::UIType::ALLFIGHT;
    bare->Init();
    EXPECT_EQ(gameui::RecordedCalls(), (std::vector<std::string>{"UIHallofFame.Init", "UIHallofFame.Init"}));
}
}
}
