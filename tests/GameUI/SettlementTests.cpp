// The battle settlement: each result answer's panel (victory stars, rewards with the experience
// entry, defeat with or without rewards, the lost city attack, the boss's damage), the arena ranks'
// texts, the card game's empty reward list, the confirmation the battle screen waits for, and the
// way back to the city with the shortcuts' return screens.

#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Msg/Classes/AttackCityResult.tav.h"
#include "Game/Msg/Classes/BossFightResult.tav.h"
#include "Game/Msg/Classes/ChallengeResult.tav.h"
#include "Game/Msg/Classes/FinishDungeon.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/BattleMode/UIClosing.tav.h"
#include "Game/UI/Common/UIDropItem.tav.h"
#include "Game/UI/Items/UIItemCard.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Managed/ClassLibrary/Collections.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::ClosingType;
using gameui::UIClosing;
using gameui::UIGlobal;
using RewardList = tavrec::vm::corlib::List<Ref<msg::ItemList>>;

// Feeds results to a UIClosing screen assembled from bare objects and checks which parts it
// switches on, what its labels say and which static values it leaves for the city. Most tests send
// a serialized answer through AnsNetWork, where the id picks the kind of settlement: 46 for a
// dungeon, 93 for a city attack, 128 for the boss and 65 for the arena. Others call a single step
// directly, such as Pass, CountDown or TurnEvent. Leaving the screen shows up as a recorded call,
// so SetUp and TearDown both clear that record and the UI globals.
class SettlementTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        m_Log.emplace();
        BindKeepAcrossLoads();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        gameui::UIBackMainScene::backUI = 0;
        Ref<engine::GameObject> root = MakeObject("Closing");
        // The root is inactive while it is being filled, so the component's Awake waits until the
        // root is switched on at the end, when the fields are set. The frame after that runs
        // Start.
        root->SetActive(false);
        m_Screen = Add<UIClosing>(root.Get()).Get();
        Ref<UIClosing> s = m_Screen.Get();
        s->go_pass = Part(root, "Pass");
        s->go_fail = Part(root, "Fail");
        s->go_buttons = Part(root, "Buttons");
        s->go_failButtons = Part(root, "FailButtons");
        s->go_moreItem = Part(root, "More");
        s->ui_bossResult = Part(root, "Boss");
        s->go_passPassChallengeFB = Part(root, "Cards");
        s->go_stars = Part(root, "CardStars");
        s->go_win = Part(root, "Win");
        s->go_lose = Part(root, "Lose");
        s->itemGrid = Add<uikit::UIGrid>(MakeObject("Items", root.Get()).Get());
        s->failItemGrid = Add<uikit::UIGrid>(MakeObject("FailItems", root.Get()).Get());
        s->heroGrid = Add<uikit::UIGrid>(MakeObject("Heroes", root.Get()).Get());
        s->startGrid = Add<uikit::UIGrid>(MakeObject("Stars", root.Get()).Get());
        for (int i = 0; i < 3; ++i)
        {
            Ref<engine::GameObject> star = Part(s->startGrid->get_gameObject(), "Star");
            // The stars start hidden and tilted by 15 degrees, so a test can tell a star that was
            // set upright from one that was merely switched on.
            star->get_transform()->set_localRotation(engine::Quaternion::Euler(0.0f, 0.0f, 15.0f));
            s->stars->Add(star);
        }
        // The template hangs from the root and not from a grid, so Made counts only objects that a
        // fill has put into the grid.
        Ref<engine::GameObject> item = MakeObject("ItemTemplate", root.Get());
        item->SetActive(false);
        s->go_item = item;
        s->bt_again = Add<uikit::UIButton>(MakeObject("Again", root.Get()).Get());
        s->bt_backMain = Add<uikit::UIButton>(MakeObject("BackMain", root.Get()).Get());
        s->bt_heroAdvance = Add<uikit::UIButton>(MakeObject("HeroAdvance", root.Get()).Get());
        s->bt_inlay = Add<uikit::UIButton>(MakeObject("Inlay", root.Get()).Get());
        s->lb_boss_hurt = Label(root, "BossHurt");
        s->lb_rank = Label(root, "Rank");
        s->lb_rankDesc = Label(root, "RankDesc");
        s->lb_cardNum = Label(root, "CardNum");
        s->lb_countDown = Label(root, "CountDown");
        root->SetActive(true);
        Frame();
    }
    // The globals and recorded calls are static and would carry over into the next test. The log
    // switch is released before the base fixture ends, in the reverse order of SetUp.
    void TearDown() override
    {
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        gameui::UIBackMainScene::backUI = 0;
        m_Log.reset();
        ScriptFrameTest::TearDown();
    }
    // Made hidden, so that Shown is true only when the screen has switched the part on.
    Ref<engine::GameObject> Part(Ref<engine::GameObject> parent, const char* name)
    {
        Ref<engine::GameObject> part = MakeObject(name, parent.Get());
        part->SetActive(false);
        return part;
    }
    Ref<uikit::UILabel> Label(Ref<engine::GameObject> parent, const char* name)
    {
        return Add<uikit::UILabel>(MakeObject(name, parent.Get()).Get());
    }
    // Builds a list of id and count pairs. An empty initializer gives an empty list, never null,
    // which AnswerDungeon relies on when it asks for the count.
    static Ref<RewardList> Rewards(std::initializer_list<std::pair<uint32_t, uint32_t>> entries)
    {
        auto list = tavrec::vm::New<RewardList>();
        for (auto [id, num] : entries)
        {
            auto reward = tavrec::vm::New<msg::ItemList>();
            reward->set_Id(id);
            reward->set_Num(num);
            list->Add(reward);
        }
        return list;
    }
    template <class Message> void Answer(int32_t id, Ref<Message> answer)
    {
        m_Screen->AnsNetWork(id, tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(Message::SerializeToBytes(answer)));
    }
    // Result 1 is a victory and 2 a defeat; the score is the number of stars. With no rewards, the
    // items field is left as the new message has it, so the answer goes out without any entries.
    void AnswerDungeon(uint32_t result, uint32_t score, Ref<RewardList> items)
    {
        auto answer = tavrec::vm::New<msg::FinishDungeon>();
        answer->set_Result(result);
        answer->set_Score(score);
        if (items->Count() > 0)
            answer->set_Items(items);
        Answer(46, answer);
    }
    // Reads the part's own switch, so a hidden parent does not make a part count as hidden.
    static bool Shown(Ref<engine::GameObject> part) { return part->get_activeSelf(); }
    int StarsShown() const
    {
        int shown = 0;
        for (int i = 0; i < m_Screen->stars->Count(); ++i)
            shown += m_Screen->stars->Get(i)->get_activeSelf() ? 1 : 0;
        return shown;
    }
    // Counts the children of the grid. An object marked for destruction remains a child until the
    // frame ends, so run a frame before counting after a refill.
    int Made(Ref<uikit::UIGrid> grid) const { return grid->get_transform()->get_childCount(); }

    tavrec::gc::Root<UIClosing> m_Screen;
    std::optional<GameLogOn> m_Log;
};

// With a score of 2 the first star must be turned upright; with 3 it keeps its tilt.
TEST_F(SettlementTest, AVictoryShowsItsStarsAndTwoStarsAreLaidOutUpright)
{
    for (auto [score, upright] : {std::pair{2u, true}, std::pair{3u, false}})
    {
        SCOPED_TRACE(score);
        // Puts back the hidden, tilted start for the second score, since the first one has already
        // switched on two stars and turned the layout.
        for (int i = 0; i < m_Screen->stars->Count(); ++i)
        {
            m_Screen->stars->Get(i)->SetActive(false);
            m_Screen->stars->Get(i)->get_transform()->set_localRotation(engine::Quaternion::Euler(0.0f, 0.0f, 15.0f));
        }
        AnswerDungeon(1, score, Rewards({}));
        EXPECT_EQ(m_Screen->type, ClosingType::DUNGEON);
        EXPECT_TRUE(Shown(m_Screen->go_pass));
        EXPECT_TRUE(Shown(m_Screen->go_buttons));
        EXPECT_EQ(StarsShown(), int(score));
        // This is a quaternion component, not an angle: a tilt of 15 degrees gives sin(7.5°),
        // about 0.13, and an upright star gives exactly 0, so the comparison with zero is enough.
        const float z = m_Screen->stars->Get(0)->get_transform()->get_localRotation().z;
        EXPECT_EQ(z == 0.0f, upright);
    }
}

// Entry 1007 goes into the experience and makes no object. Two entries therefore give one object
// and no hint, and five entries give four objects with the hint shown.
TEST_F(SettlementTest, TheExperienceEntryIsNoRewardObjectAndFourEntriesHideTheMoreHint)
{
    struct Case
    {
        std::vector<std::pair<uint32_t, uint32_t>> rewards;
        int objects;
        bool more;
    };
    const Case cases[] = {
        {{{1007, 120}, {2001, 1}}, 1, false},
        {{{1007, 120}, {2001, 1}, {2002, 1}, {2003, 1}, {2004, 1}}, 4, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rewards.size());
        auto rewards = tavrec::vm::New<RewardList>();
        for (auto [id, num] : c.rewards)
            rewards->Add(Rewards({{id, num}})->Get(0));
        // Reset so that the second case's 120 cannot be left over from the first.
        m_Screen->exp = 0;
        m_Screen->Pass(rewards, 3);
        EXPECT_EQ(m_Screen->exp, 120u);
        EXPECT_EQ(m_Screen->itemGoList->Count(), c.objects);
        EXPECT_EQ(Shown(m_Screen->go_moreItem), c.more);
        Frame(); // the last fill's objects are gone
        EXPECT_EQ(Made(m_Screen->itemGrid), c.objects) << "the earlier fill's rewards were destroyed";
    }
}

// With a reward, the defeat lists it and shows the normal buttons. Without one, the shortcut
// buttons appear instead of the list. Both answers go to the same screen, so the second must also
// hide the grid that the first had opened.
TEST_F(SettlementTest, ADefeatListsItsRewardsOrOffersTheShortcuts)
{
    AnswerDungeon(2, 0, Rewards({{2001, 2}}));
    EXPECT_TRUE(Shown(m_Screen->go_fail));
    EXPECT_TRUE(Shown(m_Screen->go_buttons));
    EXPECT_FALSE(Shown(m_Screen->go_failButtons));
    EXPECT_TRUE(m_Screen->failItemGrid->get_gameObject()->get_activeSelf());
    EXPECT_EQ(m_Screen->itemGoList->Count(), 1);
    EXPECT_EQ(StarsShown(), 0);
    AnswerDungeon(2, 0, Rewards({}));
    EXPECT_TRUE(Shown(m_Screen->go_failButtons));
    EXPECT_FALSE(m_Screen->failItemGrid->get_gameObject()->get_activeSelf());
}

// A won attack carries no score yet shows all three stars, and its 350 silver becomes a single
// reward object. The result and the silver also go into the UI globals. Fighting again is disabled
// after the win.
TEST_F(SettlementTest, ACityAttackCountsItsSilverAndALostOneShowsTheShortcuts)
{
    auto won = tavrec::vm::New<msg::AttackCityResult>();
    won->set_Result(1);
    won->set_Silver(350);
    Answer(93, won);
    EXPECT_EQ(UIGlobal::attackCityResult, 1u);
    EXPECT_EQ(UIGlobal::citySilver, 350u);
    EXPECT_EQ(StarsShown(), 3);
    EXPECT_EQ(m_Screen->itemGoList->Count(), 1) << "the silver";
    EXPECT_FALSE(m_Screen->bt_again->get_isEnabled());
    auto lost = tavrec::vm::New<msg::AttackCityResult>();
    lost->set_Result(2);
    // Sent to the same screen as the win, so the stored result must change from 1 to 2 and the
    // defeat panel must open over what the win had set.
    Answer(93, lost);
    EXPECT_EQ(UIGlobal::attackCityResult, 2u);
    EXPECT_TRUE(Shown(m_Screen->go_fail));
    EXPECT_TRUE(Shown(m_Screen->go_failButtons));
}

// The tag [FF0000] in the label text is NGUI's colour code for red and stands after the words, so
// only the number is coloured. The number is written without separators.
TEST_F(SettlementTest, TheBossPanelShowsTheDamageInRed)
{
    auto answer = tavrec::vm::New<msg::BossFightResult>();
    answer->set_Damage(123456);
    Answer(128, answer);
    EXPECT_TRUE(Shown(m_Screen->ui_bossResult));
    EXPECT_EQ(Utf8(m_Screen->lb_boss_hurt->get_text()), "本次伤害总值 [FF0000]123456");
}

// The cases lie on both sides of the limits at 10 and 100. Rank 0 falls into the first range,
// although its text starts at 1, and the rank line still prints 0.
TEST_F(SettlementTest, ArenaRanksGiveTheirRangeAndCardCount)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "1-10名：[00ff66]+5[-]次"},     {10, "1-10名：[00ff66]+5[-]次"},   {11, "11-100名：[00ff66]+4[-]次"},
        {100, "11-100名：[00ff66]+4[-]次"}, {101, "100名外：[00ff66]+3[-]次"},
    };
    for (auto [rank, text] : cases)
    {
        m_Screen->SetAreanRank(rank);
        EXPECT_EQ(Utf8(m_Screen->lb_rankDesc->get_text()), text) << rank;
        EXPECT_EQ(Utf8(m_Screen->lb_rank->get_text()), "当前排名\n" + std::to_string(rank));
    }
}

// The card count is the number of reward entries and not of items: 1 of 2001 and 3 of 2002 give
// "2". The reward id follows the result, 50001 for result 1 and 50002 for result 2.
TEST_F(SettlementTest, AnArenaCardGameOpensWithItsRewardsAndAnEmptyOneGoesBack)
{
    auto answer = tavrec::vm::New<msg::ChallengeResult>();
    answer->set_Result(1);
    answer->set_Slot(42);
    answer->set_Items(Rewards({{2001, 1}, {2002, 3}}));
    Answer(65, answer);
    EXPECT_EQ(m_Screen->type, ClosingType::ARENA);
    EXPECT_TRUE(Shown(m_Screen->go_passPassChallengeFB));
    EXPECT_TRUE(Shown(m_Screen->go_win));
    EXPECT_EQ(m_Screen->arenaRewardId, 50001u);
    EXPECT_EQ(Utf8(m_Screen->lb_cardNum->get_text()), "2");
    EXPECT_FALSE(m_Screen->bt_backMain->get_isEnabled()) << "until the cards are turned";
    // An arena answer with rewards must keep the player on the screen; a recorded call here would
    // mean it had already left for the city.
    EXPECT_TRUE(gameui::RecordedCalls().empty());

    // Begun after the first answer, so the single warning counted below belongs to the empty one.
    ovrintest::LogCapture log;
    auto empty = tavrec::vm::New<msg::ChallengeResult>();
    empty->set_Result(2);
    Answer(65, empty);
    EXPECT_EQ(m_Screen->arenaRewardId, 50002u);
    EXPECT_EQ(log.CountMessagesContaining("Items was empty"), 1u);
    EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIGlobal.OnLoade(MainUI)"});
}

// Three cards stand against two rewards, so two may be turned, in any order; here the third card
// goes first and then the first. The second turn enables the leave button and clears the countdown
// text.
TEST_F(SettlementTest, TurningEveryAllowedCardFreesTheLeaveButtonAndStopsTheCountDown)
{
    for (int i = 0; i < 3; ++i)
    {
        Ref<engine::GameObject> card = MakeObject("Card");
        card->SetActive(false); // a face with no parts: only the turning is these tests' business
        m_Screen->itemCards->Add(Add<gameui::UIItemCard>(card.Get()));
    }
    m_Screen->PassArena(Rewards({{2001, 1}, {2002, 3}}), 1, 5);
    // One tick puts text in the label; without it the later check for an empty label would prove
    // nothing.
    m_Screen->CountDown();
    EXPECT_NE(Utf8(m_Screen->lb_countDown->get_text()), "");
    m_Screen->TurnEvent(m_Screen->itemCards->Get(2));
    EXPECT_EQ(m_Screen->turnNum, 1);
    EXPECT_FALSE(m_Screen->bt_backMain->get_isEnabled());
    m_Screen->TurnEvent(m_Screen->itemCards->Get(0));
    EXPECT_EQ(m_Screen->turnNum, 2);
    EXPECT_EQ(m_Screen->recCard->Count(), 2);
    EXPECT_TRUE(m_Screen->bt_backMain->get_isEnabled());
    EXPECT_EQ(Utf8(m_Screen->lb_countDown->get_text()), "");
    // With both turns used, neither a click on the remaining card nor the automatic turning may
    // raise the count above 2.
    m_Screen->TurnEvent(m_Screen->itemCards->Get(1));
    m_Screen->AutoTurn();
    EXPECT_EQ(m_Screen->turnNum, 2) << "no card beyond the rewards turns";
}

// The ticks are called by hand, so no time passes. Call n shows 11 - n: the first gives 10, the
// tenth gives 1, and the eleventh empties the label.
TEST_F(SettlementTest, TheCountDownShowsTenToOneAndIsClearedOnTheEleventhCall)
{
    std::vector<std::string> shown;
    for (int call = 0; call < 11; ++call)
    {
        m_Screen->CountDown();
        shown.push_back(Utf8(m_Screen->lb_countDown->get_text()));
    }
    EXPECT_EQ(shown.front(), "[00ff66]10[FFFFFF] 秒后自动选取");
    EXPECT_EQ(shown[9], "[00ff66]1[FFFFFF] 秒后自动选取");
    EXPECT_EQ(shown[10], "");
}

// The settlement answer must reach the battle screen through the battle manager's static instance
// and set its rendend flag.
TEST_F(SettlementTest, AnAnswerConfirmsTheResultTheBattleScreenReports)
{
    Ref<engine::GameObject> holder = MakeObject("Battle");
    // Inactive from the start, so the battle components' own start-up does not run; that is why
    // the manager's instance has to be set by hand below.
    holder->SetActive(false);
    Ref<gamebattle::ZemmoManager> battle = Add<gamebattle::ZemmoManager>(holder.Get());
    Ref<gamebattle::WarMainUI> screen = Add<gamebattle::WarMainUI>(holder.Get());
    battle->mainui = screen;
    gamebattle::ZemmoManager::_instance = battle;
    AnswerDungeon(1, 3, Rewards({}));
    EXPECT_TRUE(screen->rendend);
    // Cleared as soon as the flag is checked, since the static pointer would otherwise outlast the
    // objects of this test.
    gamebattle::ZemmoManager::_instance = nullptr;
    m_Screen->AnsNetWork(4, tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(tavrec::vm::ArrayOf<uint8_t>::New(0)));
    EXPECT_TRUE(gameui::RecordedCalls().empty()) << "other answers are not the settlement's";
}

// Section 30001 is dropped on the way out by any of the four routes, while 10101 is kept. The
// plain way leaves the return screen at 0; the hero, inlay and again buttons set it to 13, 15 and
// 8.
TEST_F(SettlementTest, TheWayBackForgetsANonDungeonSectionAndTheShortcutsPickTheirReturnScreen)
{
    struct Case
    {
        const char* button; // pressed; null: leave
        int backUI;
    };
    const Case cases[] = {{nullptr, 0}, {"HeroAdvance", 13}, {"Inlay", 15}, {"Again", 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button != nullptr ? c.button : "leave");
        gameui::ClearRecordedCalls();
        gameui::UIBackMainScene::backUI = 0;
        auto section = tavrec::vm::New<msg::Section>();
        section->set_SectionId(30001);
        UIGlobal::curSection = section;
        if (c.button == nullptr)
        {
            m_Screen->OnGoOn();
        }
        else
        {
            Ref<uikit::UIButton> pressed = std::string(c.button) == "HeroAdvance" ? m_Screen->bt_heroAdvance.Get()
                                           : std::string(c.button) == "Inlay"     ? m_Screen->bt_inlay.Get()
                                                                                  : m_Screen->bt_again.Get();
            // OnBack is called directly, so the button that a real click would have made current
            // is set here; the screen tells its shortcuts apart by it. It is cleared again so that
            // a later case does not see it.
            uikit::UIButton::current = pressed;
            m_Screen->OnBack();
            uikit::UIButton::current = nullptr;
        }
        EXPECT_EQ(UIGlobal::curSection.Get(), nullptr);
        EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIGlobal.OnLoade(MainUI)"});
        EXPECT_EQ(gameui::UIBackMainScene::backUI, c.backUI);
    }
    auto dungeon = tavrec::vm::New<msg::Section>();
    dungeon->set_SectionId(10101);
    UIGlobal::curSection = dungeon;
    m_Screen->OnGoOn();
    // Compares the object itself, so a new section with the same id would not do.
    EXPECT_EQ(UIGlobal::curSection.Get(), dungeon.Get()) << "a dungeon section is kept for the way back";
}
}
}
