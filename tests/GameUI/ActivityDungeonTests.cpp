// The activity dungeons over a prefab-like set-up and the tests' own challenge rows: a dungeon
// that opens above the player's level, the level page with its open and closed levels, a level
// pressed without attempts or below its level; and the main city's activity list: its arrows and
// its signs.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Liveness.tav.h"
#include "Game/Msg/Classes/OnLinePrize.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Dungeon/UIActivityFB.tav.h"
#include "Game/UI/Main/UIActivityInfo.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::FBType;
using gameui::UIActivityFB;
using gameui::UIGlobal;
using Rows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtChallengeFB>>;

class ActivityDungeonTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // The table is static and shared with other tests, so the previous one is kept for
        // TearDown to put back.
        Ref<Rows> rowsWas = ConfigsData::cfg_ChallengeFb;
        m_RowsWas = rowsWas.Get();
        auto rows = tavrec::vm::New<Rows>();
        // Strength opens at 10, 15 and 20; magic at 20, 25 and 30.
        for (uint32_t kind : {1u, 2u})
            for (uint32_t level = 1; level <= 3; ++level)
            {
                auto row = tavrec::vm::New<ConfigsData::TxtChallengeFB>();
                // Kind 2, level 2 gives id 20002 and opening level 2 * 10 + 5 = 25. The tests
                // below rely on both numbers.
                row->id = kind * 10000 + level;
                row->opneLv = kind * 10 + (level - 1) * 5;
                rows->Set(row->id, row);
            }
        ConfigsData::cfg_ChallengeFb = rows;
        Ref<engine::GameObject> boxes = MakeObject("Boxes");
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();

        Ref<engine::GameObject> go = MakeObject("ActivityFB");
        m_Screen = Add<UIActivityFB>(go).Get();
        m_Screen->bt_exp = Button("Strength", go);
        m_Screen->bt_silver = Button("Magic", go);
        m_Screen->bt_eq = Button("Agility", go);
        m_Screen->bt_buy = Button("Buy", go);
        m_Screen->lb_time = Add<uikit::UILabel>(MakeObject("Attempts", go));
        Ref<engine::GameObject> page = MakeObject("Levels", go);
        m_Screen->ui_selectLv = page;
        m_Screen->lb_num = Add<uikit::UILabel>(MakeObject("PageAttempts", page));
        // Gives each level its button, picture and opening label, stored in the screen's
        // separately named fields.
        for (int level = 1; level <= 3; ++level)
        {
            const std::string n = std::to_string(level);
            Ref<uikit::UIButton> button = Button(("Level" + n).c_str(), page);
            Ref<uikit::UISprite> picture = Add<uikit::UISprite>(MakeObject(("Picture" + n).c_str(), page));
            Ref<uikit::UILabel> opens = Add<uikit::UILabel>(MakeObject(("Opens" + n).c_str(), page));
            if (level == 1)
                m_Screen->bt_Lv1 = button, m_Screen->sp_lv1 = picture, m_Screen->lb_Lv1_open = opens;
            else if (level == 2)
                m_Screen->bt_Lv2 = button, m_Screen->sp_lv2 = picture, m_Screen->lb_Lv2_open = opens;
            else
                m_Screen->bt_Lv3 = button, m_Screen->sp_lv3 = picture, m_Screen->lb_Lv3_open = opens;
        }
        // Hidden at first, so that a test finding the page active knows a click opened it.
        page->SetActive(false);
        // All the fields above have to be assigned before this frame, because the screen's Start
        // runs in it.
        Frame(); // Start
    }
    void TearDown() override
    {
        // The screen goes first, while the statics cleared below are still in place.
        if (engine::Object::op_Implicit(m_Screen.Get()))
            engine::Object::DestroyImmediate(m_Screen->get_gameObject());
        UIActivityFB::instance = nullptr;
        gameui::UIBoxManager::instance = nullptr;
        ConfigsData::cfg_ChallengeFb = m_RowsWas.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ScriptFrameTest::TearDown();
    }

    Ref<uikit::UIButton> Button(const char* name, engine::GameObject* parent) { return Add<uikit::UIButton>(MakeObject(name, parent)); }
    // Replaces the whole player record. The second number is the count of attempts left, which the
    // labels show out of 6.
    static void StorePlayer(uint32_t lv, uint32_t attempts)
    {
        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_Lv(lv);
        player->set_SoulFb(attempts);
        UIGlobal::playerdata = player;
    }
    // A label without text gives an empty string, so a failed comparison prints instead of reading
    // through null.
    static std::string LabelOf(Ref<uikit::UILabel> label)
    {
        tavrec::vm::StringRef text = label->get_text();
        return text.Get() != nullptr ? Utf8(text) : std::string();
    }
    // Goes through the button's own OnClick message instead of calling the screen's handler, so
    // the wiring between the two is tested as well.
    static void Click(Ref<uikit::UIButton> button) { button->get_gameObject()->SendMessage(u"OnClick"_managed); }

    // Both are garbage collector roots, so the screen and the set-aside table stay reachable for
    // the whole test.
    tavrec::gc::Root<UIActivityFB> m_Screen;
    tavrec::gc::Root<Rows> m_RowsWas;
};

TEST_F(ActivityDungeonTest, ADungeonAboveThePlayersLevelSaysWhenItOpens)
{
    // One level below 20, where the first magic row opens.
    StorePlayer(19, 3);
    m_Screen->OnEnter();
    EXPECT_EQ(LabelOf(m_Screen->lb_time), "挑战次数3/6");
    Click(m_Screen->bt_silver);
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"魔法副本20开启"});
    // A refused dungeon leaves no trace besides the tip: the page stays hidden and no type is
    // chosen.
    EXPECT_FALSE(m_Screen->ui_selectLv->get_activeSelf());
    EXPECT_EQ(m_Screen->curType, FBType::NONE);

    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    // Changes the stored record in place; the label follows when UpdateTimeNum is called.
    player->set_SoulFb(0);
    m_Screen->UpdateTimeNum();
    EXPECT_EQ(LabelOf(m_Screen->lb_time), "挑战次数0/6");
}

TEST_F(ActivityDungeonTest, TheLevelPageShowsClosedLevelsBlackAndDisabledWithTheirOpeningLevel)
{
    // Level 25 equals the opening level of the second magic row, so this also checks that reaching
    // the level exactly is enough.
    StorePlayer(25, 3);
    Click(m_Screen->bt_silver);
    ASSERT_TRUE(m_Screen->ui_selectLv->get_activeSelf());
    EXPECT_EQ(m_Screen->curType, FBType::FB_SILVER);
    EXPECT_EQ(LabelOf(m_Screen->lb_num), "副本可挑战3/6次");
    struct Case
    {
        int level;
        const char* label;
        bool open;
    };
    for (const Case& c : {Case{1, "20级开启", true}, Case{2, "25级开启", true}, Case{3, "30级开启", false}})
    {
        SCOPED_TRACE(c.label);
        Ref<uikit::UISprite> picture = c.level == 1 ? m_Screen->sp_lv1 : c.level == 2 ? m_Screen->sp_lv2 : m_Screen->sp_lv3;
        Ref<uikit::UIButton> button = c.level == 1 ? m_Screen->bt_Lv1 : c.level == 2 ? m_Screen->bt_Lv2 : m_Screen->bt_Lv3;
        Ref<uikit::UILabel> opens = c.level == 1 ? m_Screen->lb_Lv1_open : c.level == 2 ? m_Screen->lb_Lv2_open : m_Screen->lb_Lv3_open;
        EXPECT_EQ(LabelOf(opens), c.label);
        EXPECT_EQ(button->get_isEnabled(), c.open);
        EXPECT_EQ(Utf8(picture->get_spriteName()), "ui_fbnd_mf");
        // Red alone tells the two tints apart: 1 for an open level, 0 for a black one.
        EXPECT_FLOAT_EQ(picture->get_color().r, c.open ? 1.0f : 0.0f);
    }
    // The strength page replaces the pictures and opens all three.
    Click(m_Screen->bt_exp);
    EXPECT_EQ(Utf8(m_Screen->sp_lv3->get_spriteName()), "ui_fbnd_ll");
    // Strength level 3 opens at 20, so the button that the magic page disabled has to be enabled
    // again when the page is refilled.
    EXPECT_TRUE(m_Screen->bt_Lv3->get_isEnabled());
}

TEST_F(ActivityDungeonTest, ALevelLeadsToItsBattleOrToThePurchaseOfAttempts)
{
    // Level 2 is open to this player, so the missing attempts are the only thing in its way.
    StorePlayer(25, 0);
    Click(m_Screen->bt_silver);
    // Drops whatever opening the page recorded, because the list is compared as a whole below.
    gameui::ClearRecordedCalls();
    Click(m_Screen->bt_Lv2);
    EXPECT_EQ(m_Screen->_id, 20002u);
    EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIBoxManager.CommonBuy(3)"}) << "no attempt left";

    // Past the buttons (a level opened above the player): the tip, no battle.
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    // With attempts left, only the level, 25 against 30, can refuse the press.
    player->set_SoulFb(2);
    // OnLv learns from UIButton::current which level was pressed. It is set by hand to reach the
    // handler without a click on the disabled button, and cleared afterwards because it is static.
    uikit::UIButton::current = m_Screen->bt_Lv3.Get();
    m_Screen->OnLv();
    uikit::UIButton::current = nullptr;
    EXPECT_EQ(m_Screen->_id, 20003u);
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"等级不够"});

    gameui::ClearRecordedCalls();
    Click(m_Screen->bt_Lv1);
    EXPECT_EQ(m_Screen->_id, 20001u);
    // No frame runs after the click, so the delayed opening has not happened yet.
    EXPECT_TRUE(gameui::RecordedCalls().empty()) << "the pre-battle screen opens 0.02 s later, not the purchase";
    // Still the single tip from the refused level above: an allowed level adds none.
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"等级不够"});
}

// Clears only the static instance. The tests destroy their own objects, and the one that fills
// UIGlobal resets it.
class ActivityListTest : public ScriptFrameTest
{
protected:
    void TearDown() override
    {
        gameui::UIActivityInfo::instance = nullptr;
        ScriptFrameTest::TearDown();
    }
};

TEST_F(ActivityListTest, TheArrowsHintAtMoreOfTheListAboveAndBelow)
{
    Ref<engine::GameObject> go = MakeObject("Activities");
    Ref<gameui::UIActivityInfo> list = Add<gameui::UIActivityInfo>(go);
    list->ui_main = MakeObject("Main", go);
    list->go_up = MakeObject("Up", go);
    list->go_down = MakeObject("Down", go);
    list->proBar = Add<uikit::UIProgressBar>(MakeObject("Scroll", go));
    Frame(); // Start
    // The bar has not been moved yet, so there is nothing above to hint at.
    EXPECT_FALSE(list->go_up->get_activeSelf());
    EXPECT_TRUE(list->go_down->get_activeSelf());
    struct Case
    {
        float at;
        bool up, down;
    };
    // The middle shows both arrows; 0.2 already counts as the top and 0.8 as the bottom.
    for (const Case& c : {Case{0.5f, true, true}, Case{0.2f, false, true}, Case{0.8f, true, false}})
    {
        SCOPED_TRACE(c.at);
        list->proBar->set_value(c.at);
        // The arrows are updated by the frame, not by setting the bar's value.
        Frame();
        EXPECT_EQ(list->go_up->get_activeSelf(), c.up);
        EXPECT_EQ(list->go_down->get_activeSelf(), c.down);
    }
    // A hidden list leaves its arrows.
    list->ui_main->SetActive(false);
    // At 0.1 a visible list would hide the up arrow. The last case left it shown, so finding it
    // still shown proves that the update was skipped.
    list->proBar->set_value(0.1f);
    Frame();
    EXPECT_TRUE(list->go_up->get_activeSelf());
    engine::Object::DestroyImmediate(go);
}

// Each sign shows exactly while its reward waits, at the start and at each call the dispatcher
// makes; the other signs are left as they are.
TEST_F(ActivityListTest, EachSignShowsWhileItsRewardWaits)
{
    // Leaves no online record, which the first check of the online sign depends on.
    UIGlobal::Reset();
    Ref<engine::GameObject> go = MakeObject("Activities");
    Ref<gameui::UIActivityInfo> list = Add<gameui::UIActivityInfo>(go);
    list->go_liveness_sign = MakeObject("Liveness", go);
    list->go_online_sing = MakeObject("Online", go);
    auto liveness = tavrec::vm::New<msg::Liveness>();
    liveness->set_Score(45);
    // Stored before the first frame, so that Start already finds the score.
    UIGlobal::LivenessData = liveness;
    Frame(); // Start
    EXPECT_TRUE(list->go_liveness_sign->get_activeSelf()) << "the second tier's reward not taken";
    EXPECT_FALSE(list->go_online_sing->get_activeSelf()) << "no online record";

    struct Case
    {
        const char* name;
        // prize is a bit set of the rewards taken, with the lowest bit for the first tier.
        uint32_t score, prize, onlineId, onlineState;
        bool liveness, online;
    };
    // Only the highest tier reached counts: at 45 with 0b10 the second tier is taken, and the sign
    // hides although the first tier's bit is clear. At 200 with 0b01111 four tiers are taken and
    // the fifth still waits. An online reward needs state 1, and id 11 hides the sign even then.
    const Case cases[] = {
        {"the tier's reward taken", 45, 0b10, 1, 0, false, false},
        {"below the first tier", 19, 0, 1, 0, false, false},
        {"an online reward ready", 19, 0, 3, 1, false, true},
        {"the last online reward", 19, 0, 11, 1, false, false},
        {"the top tier waiting", 200, 0b01111, 3, 1, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // UIGlobal holds this same liveness object, so changing it here is enough, while the
        // online record is replaced for each case.
        liveness->set_Score(c.score);
        liveness->set_Prize(c.prize);
        auto online = tavrec::vm::New<msg::OnLinePrize>();
        online->set_Id(c.onlineId);
        online->set_State(c.onlineState);
        UIGlobal::onlineData = online;
        // Read after the new record is stored but before either call. In the third case the sign
        // is still hidden while the record says ready, so SetLivenessSign would be caught if it
        // updated this sign too.
        const bool onlineWas = list->go_online_sing->get_activeSelf();
        list->SetLivenessSign();
        EXPECT_EQ(list->go_liveness_sign->get_activeSelf(), c.liveness);
        EXPECT_EQ(list->go_online_sing->get_activeSelf(), onlineWas) << "each call sets its own sign";
        list->SetOnlineSign();
        EXPECT_EQ(list->go_online_sing->get_activeSelf(), c.online);
    }
    engine::Object::DestroyImmediate(go);
    // This fixture's TearDown leaves UIGlobal alone, so the records must be dropped here.
    UIGlobal::Reset();
}
}
}
