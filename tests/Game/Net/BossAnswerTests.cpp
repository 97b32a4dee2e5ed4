// The world boss, guide and achievement answers: the boss unit's life and the ranking merged on
// the boss screen, the fight's end in and out of a boss battle, the open guides, and the
// achievements added, replaced and stored whole.

#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Msg/Classes/Achievement.tav.h"
#include "Game/Msg/Classes/AchievementData.tav.h"
#include "Game/Msg/Classes/PlayerBoss.tav.h"
#include "Game/Net/Answers/Answers.h"
#include "Game/UI/BattleMode/UIBoss.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Main/UIMainMessage.tav.h"
#include "Game/UI/Task/UIAchievement.tav.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Net/AnswerFixture.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace answertest;
using gamebattle::WarType;
using gamebattle::ZemmoManager;
using gameui::UI;
using gameui::UIGlobal;

namespace
{
// The battle running while an answer comes: none, a boss battle with its boss unit, or a battle
// of another kind (no world-boss record).
enum class Battle
{
    None,
    Boss,
    Chapter,
};

// A start value that matches none of the lives the cases send (0, 0x1FFFFFFFF, 420), so a unit the
// answer failed to write shows up as 500.
constexpr int32_t kStartLife = 500;

// Static helpers build the peer's messages and turn the held state into strings or vectors, so a
// failed comparison prints the whole list in order. The readers do no null checks, so each needs
// the state it reads to be there first.
class BossAnswers : public Answers
{
protected:
    void TearDown() override
    {
        // The manager sits in a static: a battle left here would still be found by the next case
        // or test that runs with Battle::None, since Start sets nothing for that kind.
        ZemmoManager::_instance = nullptr;
        Answers::TearDown();
    }

    void Start(Battle kind)
    {
        if (kind == Battle::None)
            return;
        Ref<ZemmoManager> battle = New<ZemmoManager>();
        // Set to War so that the fight's end can be told apart: a skipped battle moves to Win, one
        // left alone stays at War.
        battle->warstate = ZemmoManager::War;
        battle->wartype = kind == Battle::Boss ? WarType::BossMode : WarType::ChapterMode;
        if (kind == Battle::Boss)
        {
            // The unit alone: the answer reads and writes only its life.
            Ref<gamebattle::ZemmoHero> unit = New<gamebattle::ZemmoHero>();
            unit->Cur_lift = kStartLife;
            Ref<gamebattle::InitbossData> record = New<gamebattle::InitbossData>();
            // Two fields share this name. The manager's holds the InitbossData record, and the
            // record's holds the unit itself. Unit() walks the same two steps back.
            record->BossZemmoHero = unit.Get();
            battle->BossZemmoHero = record.Get();
        }
        ZemmoManager::_instance = battle.Get();
    }
    // Usable only after Start(Battle::Boss). With no battle the instance is null, and a chapter
    // battle is given no record, so callers check the kind first.
    static Ref<gamebattle::ZemmoHero> Unit()
    {
        Ref<gamebattle::InitbossData> record = ZemmoManager::_instance->BossZemmoHero.Get();
        return record->BossZemmoHero.Get();
    }

    // Being open and existing are two things here: Open marks the screen as open, Make creates its
    // instance. The closed cases call Make alone, which shows that the answer goes by the open
    // mark and not by whether an instance exists.
    Ref<gameui::UIBoss> OpenBoss()
    {
        Open(UI::BOSS);
        return Make<gameui::UIBoss>();
    }

    static Msg::BossChange Change(uint64_t life, uint32_t player, uint32_t damage)
    {
        Msg::BossChange change;
        change.set_con(life);
        // The first mutable_change() creates the sub-message, which is what makes the answer carry
        // a player. An answer where it is never touched has no player at all.
        change.mutable_change()->set_playerid(player);
        change.mutable_change()->set_damage(damage);
        change.mutable_change()->set_name("p" + std::to_string(player));
        return change;
    }
    // "PlayerId:Damage" of the ranking, in order.
    static std::vector<std::string> Ranking(Ref<gameui::UIBoss> screen)
    {
        std::vector<std::string> entries;
        ListOf<msg::PlayerBoss> rank = screen->rank.Get();
        for (int32_t i = 0; i < rank->Count(); ++i)
        {
            Ref<msg::PlayerBoss> entry = rank->Get(i);
            entries.push_back(std::to_string(entry->get_PlayerId()) + ":" + std::to_string(entry->get_Damage()));
        }
        return entries;
    }

    static Msg::Achievement Achievement(uint32_t id, uint32_t num, uint32_t state)
    {
        Msg::Achievement achievement;
        achievement.set_achid(id);
        achievement.set_type(1);
        achievement.set_num(num);
        achievement.set_state(state);
        return achievement;
    }
    // "AchId/Num/State" of the held achievements, in order.
    static std::vector<std::string> Held()
    {
        std::vector<std::string> entries;
        // Null until a 138 or 139 answer has come, so call this only after one. The list inside is
        // read unchecked as well: an answer without entries has to leave an empty list, not a null
        // one.
        Ref<msg::AchievementData> held = UIGlobal::achievementData.Get();
        ListOf<msg::Achievement> aches = held->get_Aches();
        for (int32_t i = 0; i < aches->Count(); ++i)
        {
            Ref<msg::Achievement> entry = aches->Get(i);
            entries.push_back(std::to_string(entry->get_AchId()) + "/" + std::to_string(entry->get_Num()) + "/" +
                              std::to_string(entry->get_State()));
        }
        return entries;
    }
    static std::vector<uint32_t> OpenGuides()
    {
        std::vector<uint32_t> ids;
        Ref<corlib::List<uint32_t>> guides = UIGlobal::UIGuideId;
        for (int32_t i = 0; i < guides->Count(); ++i)
            ids.push_back(guides->Get(i));
        return ids;
    }
};

TEST_F(BossAnswers, TheIdsOfTheGroupAndTheOnesLeftToTheBossScreen)
{
    // The dispatcher's own id list is checked, not the effect of an answer: an id missing here has
    // no handler in this group, whatever the tests below say.
    const std::set<int32_t> handled(gamenet::answers::HandledIds().begin(), gamenet::answers::HandledIds().end());
    for (int32_t id : {129, 133, 136, 137, 138, 139, 140})
        EXPECT_TRUE(handled.count(id)) << id;
    for (int32_t id : {130, 131, 132, 134, 135})
        EXPECT_FALSE(handled.count(id)) << id;
}

TEST_F(BossAnswers, BossChangeSetsTheUnitsLifeAndMergesTheRankingOnTheOpenScreen)
{
    // One row per combination of battle and screen. The battle decides whether the unit's life is
    // written; the open screen decides whether InitFight is called and the ranking merged. Neither
    // depends on the other.
    struct Case
    {
        const char* name;
        Battle battle;
        bool screenOpen;
        uint64_t life;
        int32_t expectedLife; // of the boss unit, in a boss battle
        std::vector<std::string> expectedCalls;
    };
    // The unit's life is a signed 32-bit number while the answer carries 64 bits. 0x1FFFFFFFF is
    // 8589934591; its low 32 bits are 0xFFFFFFFF, which reads as -1 in the unit, yet the screen
    // gets the full 8589934591. In rows without a boss battle the expected life of 0 is not
    // compared.
    const Case cases[] = {
        {"life 0 in the boss battle", Battle::Boss, true, 0, 0, {"UIBoss.InitFight(7,0)"}},
        {"the low 32 bits, signed", Battle::Boss, true, 0x1FFFFFFFFull, -1, {"UIBoss.InitFight(7,8589934591)"}},
        {"screen closed: only the life", Battle::Boss, false, 420, 420, {}},
        {"no battle manager: the screen still", Battle::None, true, 420, 0, {"UIBoss.InitFight(7,420)"}},
        {"a battle of another kind", Battle::Chapter, true, 420, 0, {"UIBoss.InitFight(7,420)"}},
        {"nothing open, no battle", Battle::None, false, 420, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once before the body and runs TearDown once after
        // it. Running the pair again for each case gives it fresh globals, so both must bear being
        // called repeatedly.
        SetUp();
        // Has to come after SetUp to last into the answer; it is the 7 that comes back as
        // InitFight's first argument.
        UIGlobal::bossId = 7;
        Start(c.battle);
        // The closed screen is created too, so that its ranking can be read afterwards and shown
        // to be still empty.
        Ref<gameui::UIBoss> screen = c.screenOpen ? OpenBoss() : Make<gameui::UIBoss>();
        Answer(129, Change(c.life, 11, 900));
        EXPECT_EQ(Calls(), c.expectedCalls);
        EXPECT_TRUE(nettest::LogLines::Contains("-==================" + std::to_string(c.life)));
        const std::string lifeLine = "llllllllllllll===" + std::to_string(c.life);
        // This second line is written only where the boss unit was found, so comparing with the
        // battle kind also checks that it is absent in the other cases.
        EXPECT_EQ(nettest::LogLines::Contains(lifeLine), c.battle == Battle::Boss);
        if (c.battle == Battle::Boss)
            EXPECT_EQ(Unit()->Cur_lift, c.expectedLife);
        // A closed screen's ranking is not touched.
        EXPECT_EQ(Ranking(screen), c.screenOpen ? std::vector<std::string>{"11:900"} : std::vector<std::string>{});
        TearDown();
    }
}

TEST_F(BossAnswers, BossChangeAppendsANewPlayerAndUpdatesAListedOneInPlace)
{
    Ref<gameui::UIBoss> screen = OpenBoss();
    Answer(129, Change(900, 11, 100));
    Answer(129, Change(800, 12, 150));
    // Player 11 comes a second time: 11:100 becomes 11:250 at its old place, and the list stays at
    // two entries.
    Answer(129, Change(700, 11, 250));
    EXPECT_EQ(Ranking(screen), (std::vector<std::string>{"11:250", "12:150"}));
    // The entry keeps what the first answer brought beside the damage.
    Ref<msg::PlayerBoss> first = screen->rank->Get(0);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(first->get_Name().Get()), "p11");
}

TEST_F(BossAnswers, BossChangeWithoutAPlayerOnlyShowsTheLife)
{
    Ref<gameui::UIBoss> screen = OpenBoss();
    Msg::BossChange change;
    change.set_con(300);
    // The message carries a life but no player. No entry such as "0:0" may be added for the absent
    // one, while InitFight is still called; its first argument is 0 because this test sets no boss
    // id.
    Answer(129, change);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UIBoss.InitFight(0,300)"}));
    EXPECT_TRUE(Ranking(screen).empty());
}

TEST_F(BossAnswers, BossFinishSkipsOnlyABossBattleThenOpensTheResultBox)
{
    struct Case
    {
        const char* name;
        Battle battle;
        bool expectedSkipped;
    };
    // The skip depends on the kind of battle, not on one being there: the chapter row has a
    // running battle and must still come out untouched. The result box is expected in each row.
    const Case cases[] = {
        {"no battle scene", Battle::None, false},
        {"the boss battle", Battle::Boss, true},
        {"a chapter battle", Battle::Chapter, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        Start(c.battle);
        Make<gameui::UIBoxManager>();
        Msg::BossFinish finish;
        finish.set_damage(1200);
        finish.set_slot(3);
        for (auto [id, num] : {std::pair{5001u, 2u}, std::pair{5002u, 1u}})
        {
            Msg::ItemList* item = finish.add_items();
            item->set_id(id);
            item->set_num(num);
        }
        Answer(133, finish);
        // The text reads damage, slot, then the rewards as id/num joined by semicolons, in the
        // order they were added to the message.
        EXPECT_EQ(Calls(), (std::vector<std::string>{"UIBoxManager.BossFinish(1200,3,5001/2;5002/1)"}));
        // Without a battle the instance is null and there is no state to read.
        if (c.battle != Battle::None)
        {
            // Skipped: won, the result panel asked for.
            EXPECT_EQ(ZemmoManager::_instance->Is_GameOver, c.expectedSkipped);
            EXPECT_EQ(ZemmoManager::_instance->warstate, c.expectedSkipped ? ZemmoManager::Win : ZemmoManager::War);
        }
        EXPECT_TRUE(nettest::LogLines::Contains("BossFinish"));
        TearDown();
    }
}

TEST_F(BossAnswers, BossFinishWithoutRewardsGivesTheBoxAnEmptyList)
{
    Make<gameui::UIBoxManager>();
    Msg::BossFinish finish;
    finish.set_damage(5);
    Answer(133, finish);
    // The slot was never set and reads as 0; nothing after the last comma stands for a reward list
    // with no entries.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UIBoxManager.BossFinish(5,0,)"}));
}

TEST_F(BossAnswers, GuideReplacesTheOpenGuides)
{
    // The list exists before the first guide answer, otherwise this read would fail on null.
    EXPECT_TRUE(OpenGuides().empty());
    Msg::Guide guides;
    for (uint32_t id : {3001u, 3008u, 3010u})
        guides.add_guides(id);
    Answer(136, guides);
    EXPECT_EQ(OpenGuides(), (std::vector<uint32_t>{3001, 3008, 3010}));
    // An answer without ids leaves an empty list, not a missing one.
    Answer(136, Msg::Guide{});
    // The three ids of the earlier answer are gone, so the new list takes the place of the old one
    // and is not added to it.
    EXPECT_TRUE(OpenGuides().empty());
    EXPECT_TRUE(nettest::LogLines::Contains("Guide"));
}

TEST_F(BossAnswers, FinishGuideRemovesOneIdAndSetsTheBackGuideOnlyWhenListed)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> open;
        uint32_t finished;
        std::vector<uint32_t> expectedOpen;
        bool expectedBackGuide;
    };
    // The flag needs both conditions: the id is 3008 and it was in the list. Removal takes one
    // occurrence, so {3005, 3005} with 3005 finished leaves {3005}.
    const Case cases[] = {
        {"3008 listed", {3001, 3008}, 3008, {3001}, true},
        {"3008 not listed", {3001}, 3008, {3001}, false},
        {"another listed id", {3001, 3002}, 3001, {3002}, false},
        {"one occurrence of a repeated id", {3005, 3005}, 3005, {3005}, false},
        {"an empty list", {}, 3008, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The first case raises backGuide and the second expects it false, so the fresh start per
        // case is needed here.
        SetUp();
        Msg::Guide guides;
        for (uint32_t id : c.open)
            guides.add_guides(id);
        // The open list is filled through answer 136, so that 137 works on the list as that answer
        // really leaves it.
        Answer(136, guides);
        Msg::FinishGuide finish;
        finish.set_id(c.finished);
        Answer(137, finish);
        EXPECT_EQ(OpenGuides(), c.expectedOpen);
        EXPECT_EQ(UIGlobal::backGuide, c.expectedBackGuide);
        EXPECT_TRUE(nettest::LogLines::Contains("FinishGuide"));
        // The id is logged whether or not it was listed.
        EXPECT_TRUE(nettest::LogLines::Contains("GuideId" + std::to_string(c.finished)));
        TearDown();
    }
}

TEST_F(BossAnswers, AchievementReplacesAListedEntryInPlaceAndAppendsAnUnlistedOne)
{
    Msg::AchievementData all;
    for (uint32_t id : {1u, 2u, 3u})
        *all.add_aches() = Achievement(id, 0, 0);
    Answer(139, all);
    // Entry 2 lies in the middle, so a version that removed it and appended the new one would give
    // 1, 3, 2 and fail.
    Answer(138, Achievement(2, 5, 1));
    EXPECT_EQ(Held(), (std::vector<std::string>{"1/0/0", "2/5/1", "3/0/0"}));
    Answer(138, Achievement(9, 1, 0));
    EXPECT_EQ(Held(), (std::vector<std::string>{"1/0/0", "2/5/1", "3/0/0", "9/1/0"}));
}

TEST_F(BossAnswers, AchievementBeforeTheWholeListStartsOne)
{
    // Makes sure there is no holder yet; with one present, the next answer would only show the
    // plain append.
    EXPECT_EQ(Ref<msg::AchievementData>(UIGlobal::achievementData.Get()).Get(), nullptr);
    Answer(138, Achievement(4, 2, 0));
    EXPECT_EQ(Held(), (std::vector<std::string>{"4/2/0"}));
}

TEST_F(BossAnswers, AchievementAnswersCallTheOpenScreens)
{
    struct Case
    {
        const char* name;
        std::vector<UI> open;
        std::vector<std::string> expectedOne;  // after one achievement
        std::vector<std::string> expectedAll;  // after the whole list
    };
    // A single achievement tells the achievement screen first and the main screen second, even in
    // the row that opens MAIN before ACHIEVEMENT. The whole list tells the main screen alone.
    const Case cases[] = {
        {"none open", {}, {}, {}},
        {"the achievement screen", {UI::ACHIEVEMENT}, {"UIAchievement.UpdateAchievement(6/3/1)"}, {}},
        {"the main screen", {UI::MAIN}, {"UIMainMessage.SetAchievementSign"}, {"UIMainMessage.SetAchievementSign"}},
        {"both",
         {UI::MAIN, UI::ACHIEVEMENT},
         {"UIAchievement.UpdateAchievement(6/3/1)", "UIMainMessage.SetAchievementSign"},
         {"UIMainMessage.SetAchievementSign"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        // Both instances exist in each case; only the open marks differ, so a call to a closed
        // screen would be recorded and fail the row.
        Make<gameui::UIAchievement>();
        Make<gameui::UIMainMessage>();
        for (UI screen : c.open)
            Open(screen);
        Answer(138, Achievement(6, 3, 1));
        // Reading the calls also empties the record, so the check after answer 139 sees that
        // answer's calls alone.
        EXPECT_EQ(Calls(), c.expectedOne);
        Answer(139, Msg::AchievementData{});
        EXPECT_EQ(Calls(), c.expectedAll);
        TearDown();
    }
}

TEST_F(BossAnswers, AchievementDataIsStoredWholeWithAnEmptyListWhenItHasNone)
{
    // Gives the holder an entry first, so that the empty answer after it has something to replace.
    Answer(138, Achievement(1, 1, 1));
    Answer(139, Msg::AchievementData{});
    EXPECT_TRUE(Held().empty());
    Msg::AchievementData all;
    *all.add_aches() = Achievement(8, 2, 1);
    Answer(139, all);
    EXPECT_EQ(Held(), (std::vector<std::string>{"8/2/1"}));
}

TEST_F(BossAnswers, FinishAchievementChangesNothing)
{
    // Held() needs a holder to read, so an empty one is stored before the answer under test.
    Answer(139, Msg::AchievementData{});
    Msg::FinishAchievement finish;
    finish.set_id(3);
    finish.set_res(1);
    Answer(140, finish);
    EXPECT_TRUE(Held().empty());
    EXPECT_TRUE(Calls().empty());
    // The log line shows that the answer did reach its handler, so the unchanged state above is
    // not just an answer that went nowhere.
    EXPECT_TRUE(nettest::LogLines::Contains("FinishAchievement"));
}

TEST_F(BossAnswers, ABodyThatDoesNotDecodeLeavesTheHoldersAsTheyWere)
{
    // A length-delimited field that runs past the end.
    const uint8_t broken[] = {0x0a, 0x7f, 0x08};
    // One buffer serves all seven ids, because decoding fails on the wire format before any
    // message's own fields matter.
    auto cut = ArrayOf<uint8_t>::New(3);
    std::copy(std::begin(broken), std::end(broken), cut->Data());
    Msg::Guide guides;
    guides.add_guides(3008);
    // Known contents go in first, so a handler that cleared or replaced its holder before decoding
    // would be noticed. 3008 is also the id that raises backGuide when finished.
    Answer(136, guides);
    Answer(139, Msg::AchievementData{});
    for (int32_t id : {129, 133, 136, 137, 138, 139, 140})
    {
        SCOPED_TRACE(id);
        // The decoding error must reach the caller as a managed exception. The holders are
        // compared after each id, so the one that broke them is named by the trace.
        EXPECT_THROW(Answer(id, cut), TavrecExceptionWrapper);
        EXPECT_EQ(OpenGuides(), (std::vector<uint32_t>{3008}));
        EXPECT_TRUE(Held().empty());
        EXPECT_FALSE(UIGlobal::backGuide);
    }
}
}
