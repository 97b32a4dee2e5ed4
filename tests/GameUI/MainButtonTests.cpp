// The main city's feature buttons by the player's level and the opening-period activity: a
// feature without an opening level row counts as closed, is logged once, and the buttons after
// it are still set.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/Event/UIOpenServiceActivity.tav.h"
#include "Game/UI/Main/UISetMainButton.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <initializer_list>
#include <utility>

#include <optional>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UISetMainButton;
using OpenLvRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenLv>>;
using ActivityRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenActivities>>;

// Swaps the shared opening-level and activity tables, the player and the timer second for test
// values, and puts the old ones back in TearDown(). The buttons hang on an inactive object, so a
// test chooses between calling UpdateButton() directly and activating the object to let it start
// by itself.
class MainButtonTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        m_Log.emplace();
        // Kept in roots because the statics stop referring to the old tables once they are
        // replaced, and the collector could otherwise take them.
        m_OpenLvWas = ConfigsData::cfg_openLv.Get();
        m_ActivitiesWas = ConfigsData::cfg_OpenActivities.Get();
        m_PlayerWas = gameui::UIGlobal::playerdata.Get();
        m_SecondWas = gameui::UITimer::second;
        Ref<OpenLvRows> levels = tavrec::vm::New<OpenLvRows>();
        // Feature 22 has no row here, which is what the closed camp button and its log line depend
        // on.
        for (auto [action, lv] : std::initializer_list<std::pair<uint32_t, uint32_t>>{{8, 8}, {6, 6}, {13, 13}})
        {
            Ref<ConfigsData::TxtOpenLv> row = tavrec::vm::New<ConfigsData::TxtOpenLv>();
            row->action = action;
            row->lv = lv;
            levels->Add(action, row);
        }
        ConfigsData::cfg_openLv = levels;
        // Starts with no activity row, the state the first case of the table test needs.
        ConfigsData::cfg_OpenActivities = tavrec::vm::New<ActivityRows>();
        gameui::UIGlobal::playerdata = tavrec::vm::New<msg::PlayerData>();
        Ref<engine::GameObject> go = MakeObject("Buttons");
        go->SetActive(false);
        m_Buttons = Add<UISetMainButton>(go);
        m_Buttons->bt_city = MakeObject("City", go);
        m_Buttons->bt_boss = MakeObject("Boss", go);
        m_Buttons->bt_campFight = MakeObject("CampFight", go);
        m_Buttons->bt_checkerboard = MakeObject("Checkerboard", go);
        m_Buttons->bt_dailyQuiz = MakeObject("DailyQuiz", go);
        m_Buttons->grid = Add<uikit::UIGrid>(go);
    }
    void TearDown() override
    {
        ConfigsData::cfg_openLv = m_OpenLvWas.Get();
        ConfigsData::cfg_OpenActivities = m_ActivitiesWas.Get();
        gameui::UIGlobal::playerdata = m_PlayerWas.Get();
        gameui::UITimer::second = m_SecondWas;
        ScriptFrameTest::TearDown();
    }
    // Set() overwrites row 9, so a later case replaces the period of an earlier one.
    static void SetActivity(uint32_t start, uint32_t end)
    {
        Ref<ConfigsData::TxtOpenActivities> row = tavrec::vm::New<ConfigsData::TxtOpenActivities>();
        row->id = 9;
        row->startTime = start;
        row->endTime = end;
        Ref<ActivityRows> rows = ConfigsData::cfg_OpenActivities;
        rows->Set(9, row);
    }

    tavrec::gc::Root<UISetMainButton> m_Buttons;
    tavrec::gc::Root<OpenLvRows> m_OpenLvWas;
    tavrec::gc::Root<ActivityRows> m_ActivitiesWas;
    tavrec::gc::Root<msg::PlayerData> m_PlayerWas;
    uint32_t m_SecondWas = 0;
    std::optional<GameLogOn> m_Log; // on once the runtime is up
};

TEST_F(MainButtonTest, EachButtonFollowsItsOpeningLevelOrTheActivityPeriod)
{
    // The missing row is logged once per process, so another test that reached feature 22 first
    // would use up the line counted at the end.
    ExpectInAFreshProcess([&] {
        struct Case
        {
            const char* name;
            uint32_t lv;
            uint32_t answer;
            int activity; // -1: no row; else 0: start 0, 1: running, 2: over
            bool city, boss, checkerboard, dailyQuiz;
        };
        // Case order matters: the first one needs the activity table still empty, and a row set by
        // a later case stays. Level 7 is one short of 8, so the city is closed; at 8 it opens. The
        // quiz opens at 13 and hides again once answered, while the boss, open from 6, shows
        // throughout.
        const Case cases[] = {
            {"one level below the city's", 7, 0, -1, false, true, false, false},
            {"at the city's level", 8, 0, 0, true, true, true, false},
            {"the quiz open and not answered", 13, 0, 1, true, true, true, true},
            {"the quiz answered", 13, 1, 2, true, true, false, false},
        };
        ovrintest::LogCapture log;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Ref<msg::PlayerData> player = gameui::UIGlobal::playerdata;
            player->set_Lv(c.lv);
            player->set_Answer(c.answer);
            gameui::UITimer::second = 150;
            // The clock stands at 150. A row from 0 to 0 counts as open, 100 to 150 is still
            // running since the end second is included, and 100 to 149 is over.
            if (c.activity == 0)
                SetActivity(0, 0);
            else if (c.activity > 0)
                SetActivity(100, c.activity == 1 ? 150 : 149);
            // Cleared for each case, so the check after the update shows that this update set it.
            m_Buttons->grid->repositionNow = false;
            m_Buttons->UpdateButton();
            EXPECT_EQ(m_Buttons->bt_city->get_activeSelf(), c.city);
            EXPECT_EQ(m_Buttons->bt_boss->get_activeSelf(), c.boss);
            EXPECT_FALSE(m_Buttons->bt_campFight->get_activeSelf()) << "feature 22 has no row: closed";
            EXPECT_EQ(m_Buttons->bt_checkerboard->get_activeSelf(), c.checkerboard);
            EXPECT_EQ(m_Buttons->bt_dailyQuiz->get_activeSelf(), c.dailyQuiz);
            EXPECT_TRUE(m_Buttons->grid->repositionNow);
        }
        EXPECT_EQ(log.CountMessagesContaining("no opening level row for feature 22"), 1u) << "logged once";
    });
}

TEST_F(MainButtonTest, TheButtonsAreSetWhenTheComponentStarts)
{
    Ref<msg::PlayerData> player = gameui::UIGlobal::playerdata;
    player->set_Lv(8);
    // Activating lets Awake and then Start run, the latter in the frame below; UpdateButton() is
    // not called by hand here.
    m_Buttons->get_gameObject()->SetActive(true);
    Frame();
    EXPECT_EQ(UISetMainButton::instance.Get(), m_Buttons.Get());
    EXPECT_TRUE(m_Buttons->bt_city->get_activeSelf());
    EXPECT_FALSE(m_Buttons->bt_dailyQuiz->get_activeSelf());
    EXPECT_FALSE(UISetMainButton::CheckLv(7) && UISetMainButton::CheckLv(8)) << "no row for 7";
}
}
}
