// The player's own info panel and another player's profile: the camp names, the experience bar,
// one head row per owned hero with the current head switched on, a change-head answer redrawing
// the head alone, profile rows with the fallback icon for a hero the atlas or the table lacks, a
// second profile replacing the first's rows, and the duel button's cooldown (a first press always
// sends, even within 20 s of start-up).

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/ChangeHead.tav.h"
#include "Game/Msg/Classes/FriendPk.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/HeroInfo.tav.h"
#include "Game/Msg/Classes/LookUpInfo.tav.h"
#include "Game/Msg/Classes/Pinfo.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Main/UIPlayerInfoMessage.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/ClassLibrary/IO.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UIHeadMsg;
using gameui::UIOtherPlayerInfo;
using gameui::UIPlayerHeroInfo;
using gameui::UIPlayerInfoMessage;
// The shape of the config tables swapped below, keyed by id. The test tables and the roots that
// keep the replaced ones share it.
template <class Row>
using Table = tavrec::vm::corlib::Dictionary<uint32_t, Ref<Row>>;

// Each test runs on three small config tables and one known player, set in SetUp. It builds a
// panel with MakeOwnPanel or MakeProfile, presses a button or calls a method, and then reads the
// labels, Sent() and Tips().
class PlayerInfoTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // The tables in use are taken into roots before the statics are overwritten. They stay
        // reachable while the test's tables stand in for them, and TearDown can put them back.
        m_Heroes = ConfigsData::cfg_hero;
        m_Levels = ConfigsData::cfg_Exp;
        m_Heads = ConfigsData::cfg_headIcon;
        // Colours 3 and 4 become the frames ui_txk_k_lan and ui_txk_k_zi on a profile row. The
        // atlas below has no hero_unpacked, so hero 102 has a row whose icon can't be found.
        auto heroes = tavrec::vm::New<Table<ConfigsData::Hero>>();
        // id, colour, icon, head id
        for (auto [id, color, icon, type] : {std::tuple{101u, 3u, "hero_a", 11u}, {102u, 4u, "hero_unpacked", 12u}})
        {
            auto row = tavrec::vm::New<ConfigsData::Hero>();
            row->color = color;
            row->icon = Text(icon);
            row->type = type;
            heroes->Add(id, row);
        }
        ConfigsData::cfg_hero = heroes;
        // Level 10 takes 200 experience and the player has 50, which gives the bar its 0.25.
        auto levels = tavrec::vm::New<Table<ConfigsData::Exp>>();
        auto level = tavrec::vm::New<ConfigsData::Exp>();
        level->lv = 10;
        level->playerExp = 200;
        levels->Add(10, level);
        ConfigsData::cfg_Exp = levels;
        auto heads = tavrec::vm::New<Table<ConfigsData::TxtHeadIcon>>();
        // Heads 11 and 12 are the ones the hero rows point to through their type. Row 36 holds the
        // icon drawn when the player's head id is 0. The first entry spells out the pair type and
        // the braced ones after it take the same type.
        for (auto [id, icon] : {std::pair{11u, "head_a"}, {12u, "head_b"}, {36u, "head_default"}})
        {
            auto row = tavrec::vm::New<ConfigsData::TxtHeadIcon>();
            row->id = id;
            row->icon = Text(icon);
            heads->Add(id, row);
        }
        ConfigsData::cfg_headIcon = heads;

        Ref<engine::GameObject> managers = MakeObject("Managers");
        m_Atlas = MakeAtlas("Heroes", {"hero_a", "head_a", "head_b", "head_default"}).Get();
        Add<gameui::UIAtlasManager>(managers)->heroAtlas = m_Atlas.Get();
        Add<gameui::UIBoxManager>(managers);
        managers->SetActive(false); // the tips are read from the recorded calls

        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_Nickname(Text("Rook"));
        player->set_Faction(1);
        player->set_Accid(777);
        auto vip = tavrec::vm::New<msg::VipInfo>();
        vip->set_Lv(3);
        player->set_Vip(vip);
        player->set_Lv(10);
        player->set_Exp(50);
        player->set_HeadIcon(11);
        UIGlobal::playerdata = player;
        auto owned = tavrec::vm::New<msg::HeroData>();
        auto list = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Hero>>>();
        // Actor 101 is owned twice, so the own panel has to give three rows with heads 11, 12 and
        // 11. A row per distinct hero would give two.
        for (uint32_t actor : {101u, 102u, 101u})
        {
            auto hero = tavrec::vm::New<msg::Hero>();
            hero->set_ActorId(actor);
            list->Add(hero);
        }
        owned->set_Hero(list);
        UIGlobal::heroData = owned;
        // Sent() takes 0 for "nothing sent", so an id left by an earlier test must not be seen by
        // this one.
        gamenet::NetworkMgr::recMsgId = 0;
    }
    // The config tables and the three UI singletons are static and outlive the fixture, so they
    // are put back or emptied here before the base class tears down.
    void TearDown() override
    {
        ConfigsData::cfg_hero = m_Heroes.Get();
        ConfigsData::cfg_Exp = m_Levels.Get();
        ConfigsData::cfg_headIcon = m_Heads.Get();
        gameui::UIAtlasManager::instance = nullptr;
        gameui::UIBoxManager::instance = nullptr;
        UIPlayerInfoMessage::instance = nullptr;
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ScriptFrameTest::TearDown();
    }
    // This is the live player object, not a copy: a test that changes it changes what the next
    // fill or redraw of the panel reads.
    static Ref<msg::PlayerData> Me() { return UIGlobal::playerdata.Get(); }
    // The prefabs sit under an inactive holder; their copies under the grids are active.
    Ref<engine::GameObject> Prefabs()
    {
        Ref<engine::GameObject> holder = MakeObject("Prefabs");
        holder->SetActive(false);
        return holder;
    }
    // Builds the own panel with a head row as its prefab and runs one frame. The rows come later,
    // when a test presses bt_enter or calls OnEnter.
    Ref<UIPlayerInfoMessage> MakeOwnPanel()
    {
        Ref<engine::GameObject> head = MakeObject("HeadRow", Prefabs());
        Ref<UIHeadMsg> row = Add<UIHeadMsg>(head);
        row->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", head));
        row->tg = Add<uikit::UIToggle>(MakeObject("Toggle", head));
        Ref<engine::GameObject> go = MakeObject("PlayerInfo");
        Ref<UIPlayerInfoMessage> panel = Add<UIPlayerInfoMessage>(go);
        panel->go_head = head;
        panel->lb_info_left = Add<uikit::UILabel>(MakeObject("InfoLeft", go));
        panel->lb_name = Add<uikit::UILabel>(MakeObject("Name", go));
        panel->lb_vip = Add<uikit::UILabel>(MakeObject("Vip", go));
        panel->sp_curHead = Add<uikit::UISprite>(MakeObject("CurHead", go));
        panel->grid = Add<uikit::UIGrid>(MakeObject("Grid", go));
        panel->bt_enter = Add<uikit::UIButton>(MakeObject("Enter", go));
        panel->sl_exp = Add<uikit::UISlider>(MakeObject("Exp", go));
        // The fields are all set by now. Start runs in this frame, so a field set after it would
        // still be empty when Start looks.
        Frame(); // Start
        return panel;
    }
    // Builds the profile box the same way, with its panel at depth 0. It shows no player until a
    // test calls Init with a look-up answer.
    Ref<UIOtherPlayerInfo> MakeProfile()
    {
        Ref<engine::GameObject> hero = MakeObject("HeroRow", Prefabs());
        Ref<UIPlayerHeroInfo> row = Add<UIPlayerHeroInfo>(hero);
        row->sp_color = Add<uikit::UISprite>(MakeObject("Colour", hero));
        row->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", hero));
        row->lb_lv = Add<uikit::UILabel>(MakeObject("Lv", hero));
        Ref<engine::GameObject> go = MakeObject("OtherPlayer");
        Ref<UIOtherPlayerInfo> profile = Add<UIOtherPlayerInfo>(go);
        profile->go_hero = hero;
        profile->panel = MakePanel("Panel", 0, go);
        // The four labels differ just in field and object name, so pointers to members let one
        // statement make them all.
        for (auto [field, name] : {std::pair{&UIOtherPlayerInfo::lb_fight, "Fight"}, {&UIOtherPlayerInfo::lb_name, "Name"},
                                   {&UIOtherPlayerInfo::lb_lv, "Lv"}, {&UIOtherPlayerInfo::lb_vip, "Vip"}})
            (profile.Get()->*field) = Add<uikit::UILabel>(MakeObject(name, go));
        profile->grid = Add<uikit::UIGrid>(MakeObject("Grid", go));
        profile->bt_exit = Add<uikit::UIButton>(MakeObject("Exit", go));
        profile->bt_pk = Add<uikit::UIButton>(MakeObject("Pk", go));
        Frame(); // Start
        return profile;
    }
    // Makes a look-up answer in which the name, level 30, score 1234 and vip 5 are fixed; the
    // tests vary the player id, the camp and the heroes, given as pairs of hero id and level.
    static Ref<msg::LookUpInfo> LookUp(uint32_t id, uint32_t camp, std::vector<std::pair<uint32_t, uint32_t>> heroes)
    {
        auto found = tavrec::vm::New<msg::LookUpInfo>();
        found->set_Id(id);
        auto info = tavrec::vm::New<msg::Pinfo>();
        info->set_Name(Text("Aster"));
        info->set_Lv(30);
        info->set_Camp(camp);
        info->set_FightScore(1234);
        info->set_Vip(5);
        found->set_Info(info);
        auto list = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::HeroInfo>>>();
        for (auto [heroId, lv] : heroes)
        {
            auto hero = tavrec::vm::New<msg::HeroInfo>();
            hero->set_HeroId(heroId);
            hero->set_Lv(lv);
            list->Add(hero);
        }
        // The list is set even when it has no heroes, so a profile without heroes gets an empty
        // list and not a missing one.
        found->set_Heros(list);
        return found;
    }
    // The panels' lists hold the rows' game objects, so the script has to be fetched from the
    // object before its fields can be read.
    template <class Row>
    static Ref<Row> RowOf(Ref<tavrec::vm::corlib::List<Ref<engine::GameObject>>> rows, int32_t at)
    {
        return rows->Get(at)->template GetComponent<Row>();
    }
    // Returns the last message sent as text and forgets it: "28:12" for a change to head 12,
    // "157:5" for a duel with player 5, the bare id for another message, and "" if nothing was
    // sent since the last call.
    static std::string Sent()
    {
        const int id = gamenet::NetworkMgr::recMsgId;
        // Cleared before decoding, so that a second call without a new message gives "". The body
        // is still there to be read.
        gamenet::NetworkMgr::recMsgId = 0;
        if (id == 157)
            return "157:" + std::to_string(msg::FriendPk::Deserialize(tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(SentBody()))->get_Id());
        if (id == 28)
            return "28:" + std::to_string(msg::ChangeHead::Deserialize(tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(SentBody()))->get_Id());
        return id == 0 ? "" : std::to_string(id);
    }
    // Returns the common tips recorded since the last clearing, in order, with their text in
    // brackets.
    static std::vector<std::string> Tips()
    {
        std::vector<std::string> tips;
        for (const std::string& call : gameui::RecordedCalls())
            if (call.rfind("UIBoxManager.CommonTips", 0) == 0)
                tips.push_back(call);
        // This drops the other recorded calls too, so a test that wants those must read them
        // before it asks for the tips.
        gameui::ClearRecordedCalls();
        return tips;
    }

    // Roots keep these managed objects alive for as long as the fixture holds them, across the
    // frames a test runs.
    tavrec::gc::Root<uikit::UIAtlas> m_Atlas;
    tavrec::gc::Root<Table<ConfigsData::Hero>> m_Heroes;
    tavrec::gc::Root<Table<ConfigsData::Exp>> m_Levels;
    tavrec::gc::Root<Table<ConfigsData::TxtHeadIcon>> m_Heads;
};

TEST_F(PlayerInfoTest, TheOwnPanelShowsThePlayerAndOneHeadRowPerOwnedHero)
{
    Ref<UIPlayerInfoMessage> panel = MakeOwnPanel();
    EXPECT_EQ(UIPlayerInfoMessage::instance.Get(), panel.Get());
    struct Case
    {
        uint32_t faction;
        const char* info;
    };
    // Faction 1 reads as 秩序, while 0 and 2 both read as 混沌. The three presses go to the same
    // panel, which is what makes the row count below worth checking: rows added on each press
    // would come to nine.
    for (const Case& c : {Case{1, "阵营: 秩序\nID: 777"}, Case{0, "阵营: 混沌\nID: 777"}, Case{2, "阵营: 混沌\nID: 777"}})
    {
        SCOPED_TRACE(c.faction);
        Me()->set_Faction(c.faction);
        panel->bt_enter->SendMessage(Text("OnClick"));
        EXPECT_EQ(Utf8(panel->lb_info_left->get_text()), c.info);
    }
    EXPECT_EQ(Utf8(panel->lb_name->get_text()), "Rook");
    EXPECT_EQ(Utf8(panel->lb_vip->get_text()), "Vip 3");
    EXPECT_FLOAT_EQ(panel->sl_exp->get_value(), 0.25f);
    EXPECT_EQ(Utf8(panel->sp_curHead->get_spriteName()), "head_a");
    ASSERT_EQ(panel->go_List->Count(), 3) << "refilled, not added to, on each press";
    // The owned actors 101, 102 and 101, each turned into a head id by its hero row's type.
    const uint32_t heads[] = {11, 12, 11};
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        Ref<UIHeadMsg> row = RowOf<UIHeadMsg>(panel->go_List.Get(), i);
        EXPECT_EQ(row->headId, heads[i]);
        EXPECT_EQ(Utf8(row->sp_icon->get_spriteName()), heads[i] == 11 ? "head_a" : "head_b");
        EXPECT_EQ(row->tg->get_value(), heads[i] == 11) << "the current head is switched on";
    }
    // No frame has run since the last press, so the request to lay the grid out is still standing.
    EXPECT_TRUE(panel->grid->repositionNow);

    // Row 1 carries head 12. Pressing it sends the request and leaves the drawn head alone,
    // because the player's data still says 11.
    RowOf<UIHeadMsg>(panel->go_List.Get(), 1)->SendMessage(Text("OnClick"));
    EXPECT_EQ(Sent(), "28:12");
    EXPECT_EQ(Utf8(panel->sp_curHead->get_spriteName()), "head_a") << "the row changes nothing until the answer";
}

TEST_F(PlayerInfoTest, AChangeHeadAnswerRedrawsTheHeadAlone)
{
    Ref<UIPlayerInfoMessage> panel = MakeOwnPanel();
    panel->OnEnter();
    // Kept to compare by identity at the end: a refill would put a new object in this place, even
    // if it looked the same.
    Ref<engine::GameObject> firstRow = panel->go_List->Get(0);
    // The new name is a marker. Had SetHeadIcon refilled the panel, the label would read
    // "Renamed".
    Me()->set_Nickname(Text("Renamed"));
    // Head 12 has its own row. Head 0 has none and gets the icon of row 36.
    for (auto [head, sprite] : {std::pair{12u, "head_b"}, {0u, "head_default"}})
    {
        SCOPED_TRACE(head);
        Me()->set_HeadIcon(head);
        panel->SetHeadIcon();
        EXPECT_EQ(Utf8(panel->sp_curHead->get_spriteName()), sprite);
    }
    EXPECT_EQ(Utf8(panel->lb_name->get_text()), "Rook") << "not refilled";
    EXPECT_EQ(panel->go_List->Get(0).Get(), firstRow.Get());
}

TEST_F(PlayerInfoTest, AProfileShowsThePlayerAndItsHeroesWithFallbackIcons)
{
    Ref<UIOtherPlayerInfo> profile = MakeProfile();
    // Init puts the profile's panel ten above this depth, so 40 gives the 50 checked below.
    UIGlobal::curDepth = 40;
    // Hero 101 is in the atlas, 102's icon is not, 999 is in no table row.
    profile->Init(LookUp(5, 2, {{101, 7}, {102, 8}, {999, 3}}));
    EXPECT_EQ(profile->panel->get_depth(), 50);
    EXPECT_EQ(Utf8(profile->lb_fight->get_text()), "总战力：1234");
    EXPECT_EQ(Utf8(profile->lb_lv->get_text()), "等级：30\n");
    EXPECT_EQ(Utf8(profile->lb_vip->get_text()), "VIP：5\n阵营：混沌");
    EXPECT_EQ(Utf8(profile->lb_name->get_text()), "Aster");
    ASSERT_EQ(profile->heroList->Count(), 3);
    // The fallback name is not in the test's atlas either. The test checks which name and atlas
    // the sprite is given, not that a picture appears.
    const char* icons[] = {"hero_a", "item_hero_nvjing_09", "item_hero_nvjing_09"};
    // The frame follows the colour in the hero's row. Hero 102 has a row and so keeps its frame
    // beside the fallback icon, while 999 has no row and gets an empty name. The level comes from
    // the message, so 999 still shows Lv.3.
    const char* frames[] = {"ui_txk_k_lan", "ui_txk_k_zi", ""};
    const char* levels[] = {"Lv.7", "Lv.8", "Lv.3"};
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        Ref<UIPlayerHeroInfo> row = RowOf<UIPlayerHeroInfo>(profile->heroList.Get(), i);
        EXPECT_EQ(Utf8(row->sp_icon->get_spriteName()), icons[i]);
        EXPECT_EQ(row->sp_icon->get_atlas(), m_Atlas.Get());
        EXPECT_EQ(Utf8(row->sp_color->get_spriteName()), frames[i]);
        EXPECT_EQ(Utf8(row->lb_lv->get_text()), levels[i]);
    }

    // A second profile, camp 1 and no heroes: the first's rows go.
    profile->Init(LookUp(6, 1, {}));
    EXPECT_EQ(Utf8(profile->lb_vip->get_text()), "VIP：5\n阵营：秩序");
    EXPECT_EQ(profile->heroList->Count(), 0);
    Frame();
    EXPECT_EQ(profile->grid->get_transform()->get_childCount(), 0);

    profile->bt_exit->SendMessage(Text("OnClick"));
    // Two fills and an exit leave the shared depth at 40: the profile reads it to place itself and
    // does not move it.
    EXPECT_EQ(UIGlobal::curDepth, 40);
}

TEST_F(PlayerInfoTest, ADuelRequestWaitsTwentySecondsAfterTheLastButNotBeforeTheFirst)
{
    Ref<UIOtherPlayerInfo> profile = MakeProfile();
    profile->Init(LookUp(5, 1, {}));
    struct Press
    {
        float at;
        bool sent;
    };
    // 3 s after start-up: no request yet, so no cooldown.
    const Press presses[] = {{3.0f, true}, {8.0f, false}, {23.0f, false}, {24.0f, true}, {30.0f, false}, {44.5f, true}};
    // The press at 3 s is sent. At 8 s and 23 s the button refuses; 23 s is exactly 20 s later, so
    // the wait must be exceeded and not just reached. At 24 s, 21 s have passed and it sends
    // again. A refused press does not restart the wait, or 24 s would fail too. From 24 s, 6 s is
    // too short and 20.5 s is enough.
    for (const Press& press : presses)
    {
        SCOPED_TRACE(press.at);
        // The time is passed in, so the cooldown can be tested without waiting for it.
        profile->RequestPK(press.at);
        EXPECT_EQ(Sent(), press.sent ? "157:5" : "");
        EXPECT_EQ(Tips(), press.sent ? std::vector<std::string>{}
                                     : std::vector<std::string>{"UIBoxManager.CommonTips(请在20秒后再次发起切磋)"});
    }

    // The button on a fresh profile sends at once, whatever the real time.
    Ref<UIOtherPlayerInfo> fresh = MakeProfile();
    fresh->Init(LookUp(9, 1, {}));
    fresh->bt_pk->SendMessage(Text("OnClick"));
    EXPECT_EQ(Sent(), "157:9");
    // The second press follows at once, well within the 20 s that the first one started.
    fresh->bt_pk->SendMessage(Text("OnClick"));
    EXPECT_EQ(Sent(), "");
}

// A look-up answer reaches the popup manager, which shows its profile box above the screens and
// fills it; a manager without a profile box records the answer instead.
TEST_F(PlayerInfoTest, ALookUpAnswerOpensTheProfileAboveTheScreens)
{
    using gameui::UIPopupManager;
    Ref<UIOtherPlayerInfo> profile = MakeProfile();
    // Hidden first, so that finding it active afterwards shows that the manager opened it.
    profile->get_gameObject()->SetActive(false);
    Ref<UIPopupManager> manager = Add<UIPopupManager>(MakeObject("PopupManager"));
    ASSERT_EQ(Ref<UIPopupManager>(UIPopupManager::instance.Get()).Get(), manager.Get());
    manager->panel = MakePanel("BoxPanel", 0, MakeObject("UIPopupPanel"));
    manager->msg_playerInfo = profile;
    // The manager's box panel goes two above this depth and the profile's own panel ten above, so
    // the profile at 50 draws over the box panel at 42.
    UIGlobal::curDepth = 40;
    gameui::ClearRecordedCalls();
    UIPopupManager::PlayerInfo(LookUp(5, 1, {{101, 7}}));
    EXPECT_TRUE(profile->get_gameObject()->get_activeSelf());
    EXPECT_EQ(manager->panel->get_depth(), 42);
    EXPECT_EQ(profile->panel->get_depth(), 50);
    EXPECT_EQ(Utf8(profile->lb_name->get_text()), "Aster");
    EXPECT_EQ(Utf8(profile->lb_vip->get_text()), "VIP：5\n阵营：秩序");
    EXPECT_EQ(profile->heroList->Count(), 1);
    EXPECT_TRUE(gameui::RecordedCalls().empty());
    profile->bt_pk->SendMessage(Text("OnClick"));
    EXPECT_EQ(Sent(), "157:5") << "the duel asks for the player shown";

    // With no box to fill, the answer leaves just a recorded call carrying the player's id, 6.
    manager->msg_playerInfo = nullptr;
    UIPopupManager::PlayerInfo(LookUp(6, 1, {}));
    EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIPopupManager.PlayerInfo(6)"});
    // TearDown empties the other singletons by hand but not the popup manager's, so the manager is
    // destroyed here, at once and not at the end of a frame.
    engine::Object::DestroyImmediate(manager->get_gameObject());
}

// A redraw in the frame the rows were drawn in (a second press of the own panel's button, a second
// look-up answer) lays the new rows out from the grid's top, with no gap where fewer come.
TEST_F(PlayerInfoTest, ARedrawInOneFrameLaysTheNewRowsOutFromTheTop)
{
    Ref<UIPlayerInfoMessage> panel = MakeOwnPanel();
    Ref<UIOtherPlayerInfo> profile = MakeProfile();
    // Vertical cells 40 high put the rows at 0, -40 and -80, so a row left over from an earlier
    // fill would show as an offset.
    for (Ref<uikit::UIGrid> grid : {panel->grid, profile->grid})
    {
        grid->arrangement = uikit::UIGrid::Arrangement::Vertical;
        grid->cellHeight = 40.0f;
    }
    // Two fills with no frame between them. The first three rows must have left the grid by the
    // time the second three are laid out, or there would be six children.
    panel->OnEnter();
    panel->OnEnter();
    EXPECT_EQ(panel->grid->get_transform()->get_childCount(), 3);
    panel->grid->Reposition();
    EXPECT_EQ(RowHeights(panel->go_List.Get()), (std::vector<float>{0.0f, -40.0f, -80.0f}));

    // Three rows, then two in the same frame. If the old three still counted, the new ones would
    // lie at -120 and -160 and not at 0 and -40.
    profile->Init(LookUp(5, 1, {{101, 7}, {102, 8}, {101, 9}}));
    profile->Init(LookUp(6, 1, {{102, 3}, {101, 4}}));
    EXPECT_EQ(profile->grid->get_transform()->get_childCount(), 2);
    profile->grid->Reposition();
    EXPECT_EQ(RowHeights(profile->heroList.Get()), (std::vector<float>{0.0f, -40.0f}));
    Frame();
    EXPECT_EQ(profile->heroList->Count(), 2);
}
}
}
