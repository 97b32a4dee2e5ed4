// The item source rows (a section row by its chapter, a system row by its opening level, where a
// click leads), the cloud layer's drift and the self-activating object.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Chapter.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/UI/Common/UIAwakeBySelf.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UICloud.tav.h"
#include "Game/UI/Common/UIGetItemGuide.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIWindowAnimation2.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIGlobal;

// Mirrors the type of the ConfigsData tables (uint32_t id to row), so a table built here can be
// assigned straight to the static it replaces.
template <class Row>
using Rows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<Row>>;

// Fixture that puts four small tables in place of the static ConfigsData ones, plus a player, a
// dungeon progress and a message box holder. A test builds a row with MakeRow, gives it a closing
// window with WrapInWindow, and then calls Init or InitSystem. The statics are shared by the whole
// process, so TearDown has to put every one of them back.
class SourceRowTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // The tables in place are taken before anything is assigned. The roots keep them alive
        // while the statics point at the test's own rows.
        m_Sections = ConfigsData::cfg_FB_Section;
        m_Chapters = ConfigsData::cfg_FB_Chapter;
        m_Systems = ConfigsData::cfg_itemSystemGuide;
        m_OpenLv = ConfigsData::cfg_openLv;
        auto sections = tavrec::vm::New<Rows<ConfigsData::FB_Section>>();
        for (auto [id, name] : {std::pair<uint32_t, const char*>{10001, "山道"}, {10002, "古寺"}, {20001, "孤城"}})
        {
            auto row = tavrec::vm::New<ConfigsData::FB_Section>();
            row->id = id;
            row->name = Text(name);
            // Integer division drops the section's own number: 10001 and 10002 give chapter 1,
            // 20001 gives 2.
            row->id_Chapter = id / 10000; // chapter 2 is not in the table
            sections->Add(id, row);
        }
        auto chapters = tavrec::vm::New<Rows<ConfigsData::FB_Chapter>>();
        auto chapter = tavrec::vm::New<ConfigsData::FB_Chapter>();
        chapter->group = 1;
        chapters->Add(1u, chapter);
        auto systems = tavrec::vm::New<Rows<ConfigsData::TxtItemSystemGuide>>();
        for (auto [id, name] : {std::pair<uint32_t, const char*>{1001, "竞技场"}, {1002, "通缉令"}, {1003, "悬赏"}, {1004, "活动副本"},
                                {1005, "英雄之路"}, {2001, "商店"}})
        {
            auto row = tavrec::vm::New<ConfigsData::TxtItemSystemGuide>();
            row->name = Text(name);
            systems->Add(id, row);
        }
        auto openLv = tavrec::vm::New<Rows<ConfigsData::TxtOpenLv>>();
        // Pairs of row key and opening level. The system cases depend on 4 giving 10 (the arena is
        // closed at 9) and 12 giving 25 (wanted is closed at 24). The levels 20 and 15 are both
        // met by the level 20 player of the remaining cases.
        for (auto [row, lv] : {std::pair<uint32_t, uint32_t>{4, 10}, {12, 25}, {9, 20}, {7, 15}})
        {
            auto open = tavrec::vm::New<ConfigsData::TxtOpenLv>();
            open->lv = lv;
            openLv->Add(row, open);
        }
        ConfigsData::cfg_FB_Section = sections;
        ConfigsData::cfg_FB_Chapter = chapters;
        ConfigsData::cfg_itemSystemGuide = systems;
        ConfigsData::cfg_openLv = openLv;

        auto player = tavrec::vm::New<msg::PlayerData>();
        // The level the section test runs at; the system test overwrites it for each case.
        player->set_Lv(20);
        UIGlobal::playerdata = player;
        auto dungeon = tavrec::vm::New<msg::DungeonData>();
        auto open = tavrec::vm::New<msg::Section>();
        // Only 10001 is in the progress. Section 10002 shares its chapter and is in the table, yet
        // counts as locked because it is absent here.
        open->set_SectionId(10001);
        auto progress = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Section>>>();
        progress->Add(open);
        dungeon->set_Sections(progress);
        // The player has chapter 1, where the open section leads.
        auto chapterOne = tavrec::vm::New<msg::Chapter>();
        chapterOne->set_ChapterId(1);
        auto owned = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Chapter>>>();
        owned->Add(chapterOne);
        dungeon->set_Chapters(owned);
        UIGlobal::dungeronData = dungeon;

        Ref<engine::GameObject> boxes = MakeObject("UIMessageBox");
        // Switched off before the component is added, so its Awake does not run; the static
        // instance is assigned directly below.
        boxes->SetActive(false);
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
    }
    void TearDown() override
    {
        // Everything static goes back before the base class tears the scene down, so no later test
        // finds these rows or a box manager whose object belonged to this one.
        ConfigsData::cfg_FB_Section = m_Sections.Get();
        ConfigsData::cfg_FB_Chapter = m_Chapters.Get();
        ConfigsData::cfg_itemSystemGuide = m_Systems.Get();
        ConfigsData::cfg_openLv = m_OpenLv.Get();
        gameui::UIBoxManager::instance = nullptr;
        UIGlobal::Reset();
        ScriptFrameTest::TearDown();
    }
    // A row inside a window that closes with its animation; the window counts its closes.
    Ref<gameui::UIGetItemGuide> MakeRow()
    {
        // Each call replaces m_Window and m_Sprite, so WrapInWindow, the sprite check and the
        // closing check refer to the row made last.
        m_Window = MakeObject("Window");
        Ref<engine::GameObject> go = MakeObject("Row", m_Window);
        Ref<gameui::UIGetItemGuide> row = Add<gameui::UIGetItemGuide>(go);
        row->lb_section = Add<uikit::UILabel>(MakeObject("Name", go));
        Ref<engine::GameObject> button = MakeObject("Get", go);
        row->bt_get = Add<uikit::UIButton>(button);
        // The sprite sits on the button's own object; its name is how a test sees whether the row
        // is drawn as open or locked.
        m_Sprite = Add<uikit::UISprite>(button);
        return row;
    }
    // The row's window: it opens and, asked to close, plays its animation back and switches off.
    void WrapInWindow()
    {
        // The window is off while the animation and its driver are added and is switched on only
        // when both are there, so they wake together. MakeRow has to come first, since it creates
        // m_Window.
        m_Window->SetActive(false);
        AddRiseAnimation(m_Window.Get(), "Open");
        Add<gameui::UIWindowAnimation2>(m_Window.Get());
        m_Window->SetActive(true);
    }
    bool WindowClosedAfterAWhile()
    {
        // All 20 frames are run whatever happens, so a result of false means the window stayed
        // open for the full wait and was not merely read too early.
        for (int frame = 0; frame < 20; ++frame)
            Frame();
        return !m_Window->get_activeSelf();
    }
    // The screens the navigation went to load: no prefab is there, so each try is logged.
    static std::vector<std::string> LoadsTried(const ovrintest::LogCapture& log)
    {
        // One entry is added per logged message, grouped in the order of the list below and not in
        // the order of loading. A screen missing from that list would go unnoticed. The closing
        // quote in the searched text keeps a longer prefab name from matching a shorter one.
        std::vector<std::string> prefabs;
        for (const char* prefab : {"UIPrefabs/Section", "UIPrefabs/Arena", "UIPrefabs/Wanted", "UIPrefabs/ActivityFB",
                                   "UIPrefabs/Hero'sArms"})
            for (size_t i = log.CountMessagesContaining("UIQuickEnter: no screen prefab \"" + std::string(prefab) + "\"");
                 i > 0; --i)
                prefabs.push_back(prefab);
        return prefabs;
    }

    tavrec::gc::Root<engine::GameObject> m_Window;
    tavrec::gc::Root<uikit::UISprite> m_Sprite;
    // The tables that stood in the statics before SetUp, held only for TearDown.
    tavrec::gc::Root<Rows<ConfigsData::FB_Section>> m_Sections;
    tavrec::gc::Root<Rows<ConfigsData::FB_Chapter>> m_Chapters;
    tavrec::gc::Root<Rows<ConfigsData::TxtItemSystemGuide>> m_Systems;
    tavrec::gc::Root<Rows<ConfigsData::TxtOpenLv>> m_OpenLv;
};

// Checks a row from both ends: what Init draws, then what a click does. `open` decides the sprite,
// the button's state and whether the window closes. A locked row answers with a tip, loads nothing
// and leaves the window up.
TEST_F(SourceRowTest, ASectionRowNamesItsChapterAndLeadsThereOnlyWhenOpen)
{
    struct Case
    {
        const char* name;
        uint32_t section;
        const char* label;
        bool open;
        std::vector<std::string> loads;
        std::vector<std::string> tips;
        size_t logged;
    };
    // The label takes the chapter's group and the section's name. Without the chapter row only the
    // name is left, and without the section row the label is empty; each of those two gaps is
    // logged once.
    const Case cases[] = {
        {"an open section", 10001, "第1章·山道", true, {"UIPrefabs/Section"}, {}, 0},
        {"a locked section", 10002, "第1章·古寺", false, {}, {"未解锁本关卡"}, 0},
        {"a section whose chapter is missing", 20001, "孤城", false, {}, {"未解锁本关卡"}, 1},
        {"a section the table lacks", 30001, "", false, {}, {"未解锁本关卡"}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ovrintest::LogCapture log;
        gameui::ClearRecordedCalls();
        // The tips are static and outlive a case, so they are emptied to keep one case's tip out
        // of the next comparison.
        UIGlobal::commonTips->Clear();
        Ref<gameui::UIGetItemGuide> row = MakeRow();
        WrapInWindow();
        row->Init(c.section);
        EXPECT_EQ(row->type, 0u);
        EXPECT_EQ(row->section_id, c.section);
        EXPECT_EQ(Utf8(row->lb_section->get_text()), c.label);
        EXPECT_EQ(Utf8(m_Sprite->get_spriteName()), c.open ? "ui_hqlj_wphq_ykq_zc" : "ui_hqlj_wphq_wkq");
        EXPECT_EQ(row->bt_get->get_isEnabled(), c.open);
        // Counted before the click, so only messages from Init are included.
        EXPECT_EQ(log.CountMessagesContaining("UIGetItemGuide: no "), c.logged);
        // The message goes to the row's object and not through the button, so the handler also
        // runs when the button is disabled. The locked cases need this to get their tip.
        row->get_gameObject()->SendMessage(Text("OnClick"));
        EXPECT_EQ(LoadsTried(log), c.loads);
        EXPECT_EQ(PendingTips(), c.tips);
        EXPECT_EQ(WindowClosedAfterAWhile(), c.open);
    }
}

// Two level checks are involved. InitSystem sets the button's state, while the click starts the
// navigation, which has its own gate and its own tip. A row below its level therefore still shows
// a tip but does not close its window.
TEST_F(SourceRowTest, ASystemRowOpensAtItsLevelAndAlwaysStartsItsNavigation)
{
    struct Case
    {
        const char* name;
        uint32_t system;
        uint32_t playerLv;
        const char* label;
        bool open;
        bool leads; // a system of the table: the row closes when open
        const char* loads; // the screen the navigation went to load (null: none)
        const char* tip;   // the navigation's own tip when its gate stops it (null: none)
    };
    // Levels are tried on both sides of the limit: 10 opens the arena and 9 does not, 25 opens
    // wanted and 24 does not. For 1003 the label reads 悬赏 but the tip names 通缉令, because the
    // navigation words the tip and not the row.
    const Case cases[] = {
        {"the arena at its level", 1001, 10, "竞技场", true, true, "UIPrefabs/Arena", nullptr},
        {"the arena below its level: the navigation's gate stops it", 1001, 9, "竞技场", false, true, nullptr,
         "竞技场功能10级开放"},
        {"wanted by 1002", 1002, 25, "通缉令", true, true, "UIPrefabs/Wanted", nullptr},
        {"wanted by 1003 alike", 1003, 25, "悬赏", true, true, "UIPrefabs/Wanted", nullptr},
        {"wanted above the player's level", 1003, 24, "悬赏", false, true, nullptr, "通缉令25级开放"},
        {"the activity dungeon", 1004, 20, "活动副本", true, true, "UIPrefabs/ActivityFB", nullptr},
        {"the hero road", 1005, 20, "英雄之路", true, true, "UIPrefabs/Hero'sArms", nullptr},
        {"a system outside the table: open, leads nowhere", 2001, 1, "商店", true, false, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ovrintest::LogCapture log;
        gameui::ClearRecordedCalls();
        UIGlobal::commonTips->Clear();
        Ref<msg::PlayerData> player = UIGlobal::playerdata;
        // The level is changed in place before InitSystem, which decides from it whether the
        // button is enabled.
        player->set_Lv(c.playerLv);
        Ref<gameui::UIGetItemGuide> row = MakeRow();
        WrapInWindow();
        row->InitSystem(c.system);
        EXPECT_EQ(row->type, 1u);
        EXPECT_EQ(row->systemId, c.system);
        EXPECT_EQ(Utf8(row->lb_section->get_text()), c.label);
        EXPECT_EQ(row->bt_get->get_isEnabled(), c.open);
        row->get_gameObject()->SendMessage(Text("OnClick"));
        Frame(); // the navigation's coroutine runs in the frame
        EXPECT_EQ(LoadsTried(log), c.loads != nullptr ? std::vector<std::string>{c.loads} : std::vector<std::string>{});
        EXPECT_EQ(PendingTips(), c.tip != nullptr ? std::vector<std::string>{c.tip} : std::vector<std::string>{});
        // System 2001 is open at level 1 but leads nowhere, so its window stays; both conditions
        // are needed for a close.
        EXPECT_EQ(WindowClosedAfterAWhile(), c.open && c.leads) << "closed only when the level is reached";
    }
}

TEST_F(SourceRowTest, CloudsFollowTheSceneAtHalfItsOffsetAndTheirTextureWraps)
{
    Ref<engine::GameObject> scene = MakeObject("Scene");
    scene->get_transform()->set_localPosition(engine::Vector3{200.0f, -100.0f, 0.0f});
    Ref<engine::GameObject> layer = MakeObject("Clouds");
    Ref<gameui::UICloud> cloud = Add<gameui::UICloud>(layer);
    cloud->go_main = scene;
    cloud->tx_cloud = Add<uikit::UITexture>(MakeObject("Texture", layer));
    EXPECT_EQ(cloud->mX, 0.0f);
    Frame();
    const engine::Vector3 at = layer->get_transform()->get_localPosition();
    EXPECT_FLOAT_EQ(at.x, 100.0f);
    // Half of -100 is -50, and the layer sits 153.7 above that: -50 + 153.7 = 103.7. The x axis
    // has no such shift.
    EXPECT_FLOAT_EQ(at.y, 103.7f);
    EXPECT_FLOAT_EQ(at.z, 0.0f);
    // One frame lasts 0.125 s and the drift is 0.0025 a second, so mX becomes 0.0003125.
    EXPECT_FLOAT_EQ(cloud->mX, 0.125f * 0.0025f);
    EXPECT_FLOAT_EQ(cloud->tx_cloud->get_uvRect().get_x(), cloud->mX);
    // Half a second past 0.999 wraps to 0, not 1.00025.
    cloud->mX = 0.999f;
    // The long step is for a single frame: 0.999 + 0.5 * 0.0025 = 1.00025 passes 1. The usual step
    // is put back right after it.
    GetTimeManager().SetFixedFrameStep(0.5f);
    Frame();
    GetTimeManager().SetFixedFrameStep(kFrame);
    EXPECT_EQ(cloud->mX, 0.0f);
    EXPECT_EQ(cloud->tx_cloud->get_uvRect().get_x(), 0.0f);
    // The drift moves the texture rectangle without changing its width.
    EXPECT_EQ(cloud->tx_cloud->get_uvRect().get_width(), 1.0f);
}

TEST_F(SourceRowTest, ASelfActivatingObjectIsActiveOnceItWakes)
{
    ovrintest::LogCapture log;
    Ref<engine::GameObject> parent = MakeObject("Parent");
    parent->SetActive(false);
    Ref<engine::GameObject> go = MakeObject("Self", parent);
    go->SetActive(false);
    Ref<gameui::UIAwakeBySelf> self = Add<gameui::UIAwakeBySelf>(go);
    // The component's own SetActive sets the object's flag while the parent is still off, so
    // activeSelf turns true but Awake has to wait for the parent.
    self->SetActive();
    EXPECT_TRUE(go->get_activeSelf());
    parent->SetActive(true); // Awake
    // The log has been captured since the start of the test, so a count of one also shows that
    // Awake did not run early or twice.
    EXPECT_EQ(log.CountMessagesContaining("Awake"), 1u);
    EXPECT_TRUE(go->get_activeInHierarchy());
}
}
}
