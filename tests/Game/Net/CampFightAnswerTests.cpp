// The camp battle and player fight answers: kill reports kept and shown, players joining the
// camp their number names (once), leaving the right camp before the left, and duel invitations
// dropped during a battle.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/FightData.tav.h"
#include "Game/Msg/Classes/CampFightInfo.tav.h"
#include "Game/Msg/Classes/FightPlayer.tav.h"
#include "Game/Msg/Classes/FriendPk.tav.h"
#include "Game/Net/Answers/Answers.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/BattleMode/UIVS.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Net/AnswerFixture.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace answertest;
using gameui::UI;
using gameui::UIGlobal;
using gamenet::NetworkMgr;

namespace
{
// Helpers that build a fighter to send and turn the stored state into plain strings, so that a
// test compares a whole list with one EXPECT_EQ. Record and Confirms read the global state anew at
// each call and so show what the latest Answer left there.
class CampFightAnswers : public Answers
{
protected:
    // Only the test of a repeated player passes a name; elsewhere the id is enough to tell entries
    // apart.
    static Msg::FightPlayer Player(uint32_t id, uint32_t camp, const std::string& name = "")
    {
        Msg::FightPlayer player;
        player.set_playerid(id);
        player.set_camp(camp);
        player.set_name(name);
        return player;
    }
    // The player ids of a camp list; "absent" for no list.
    static std::vector<std::string> Ids(ListOf<msg::FightPlayer> camp)
    {
        // A missing list gives {"absent"} and an emptied one gives {}, so a test can tell a camp
        // that was never created from one whose players have left. An id is written in digits and
        // cannot be mistaken for the word.
        if (camp.Get() == nullptr)
            return {"absent"};
        std::vector<std::string> ids;
        // The ids keep the list's order, so the expectations check the order of joining as well.
        for (int32_t i = 0; i < camp->Count(); ++i)
            ids.push_back(std::to_string(Ref<msg::FightPlayer>(camp->Get(i))->get_PlayerId()));
        return ids;
    }
    static Ref<msg::CampFightInfo> Record() { return UIGlobal::campFightInfo.Get(); }
    // Copies the boxes without emptying the list, so they add up over the answers of a test. Calls
    // differs: it hands over the recorded calls once and starts again from nothing.
    static std::vector<std::string> Confirms()
    {
        std::vector<std::string> shown;
        Ref<corlib::List<StringRef>> confirms = gameui::UIPopupManager::confirms;
        for (int32_t i = 0; i < confirms->Count(); ++i)
            shown.push_back(String::ToUtf8(StringRef(confirms->Get(i)).Get()));
        return shown;
    }
};

TEST_F(CampFightAnswers, TheIdsOfTheGroup)
{
    const std::set<int32_t> handled(gamenet::answers::HandledIds().begin(), gamenet::answers::HandledIds().end());
    for (int32_t id : {145, 152, 153, 154, 155, 157})
        EXPECT_TRUE(handled.count(id)) << id;
    // 146, 147 and 156 lie between handled numbers, so dispatch by a range instead of by single
    // ids would fail here.
    for (int32_t id : {142, 146, 147, 156})
        EXPECT_FALSE(handled.count(id)) << id;
}

TEST_F(CampFightAnswers, CampFightLogIsKeptAndShownOnTheOpenScreen)
{
    for (bool open : {false, true})
    {
        SCOPED_TRACE(open);
        // Starts each pass from fresh state; without it the second pass would count the reports of
        // the first. gtest still runs its own SetUp and TearDown around the whole test.
        SetUp();
        // The screen object exists in both passes and only Open differs, so the closed pass shows
        // that an existing screen is not refreshed until it is open.
        Make<gameui::UIVS>();
        if (open)
            Open(UI::VS);
        Msg::CampFightLog report;
        for (uint32_t id : {21u, 22u})
            report.add_players()->set_id(id);
        Answer(152, report);
        // A report without players is still a report: it raises the count to 2 and reaches the
        // open screen with an empty list.
        Answer(152, Msg::CampFightLog{});
        Ref<corlib::List<Ref<msg::CampFightLog>>> reports = UIGlobal::campFightLogs;
        EXPECT_EQ(reports->Count(), 2);
        EXPECT_EQ(Calls(), open ? (std::vector<std::string>{"UIVS.AddReport(21;22)", "UIVS.AddReport()"})
                                : std::vector<std::string>{});
        EXPECT_TRUE(nettest::LogLines::Contains("CampFightLog"));
        TearDown();
    }
}

TEST_F(CampFightAnswers, FightPlayerJoinsTheCampItsNumberNames)
{
    struct Case
    {
        uint32_t camp;
        std::vector<std::string> expectedBl, expectedLm;
    };
    // Camp 1 goes to Lm, while 0 and 2 both go to Bl: a number other than 1 is not dropped. The
    // other camp stays "absent", because a join creates only the list it needs.
    const Case cases[] = {
        {0, {"7"}, {"absent"}},
        {1, {"absent"}, {"7"}},
        {2, {"7"}, {"absent"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.camp);
        // Without a new start, the list made by one case would still be there in the next, and
        // "absent" could not hold.
        SetUp();
        Answer(154, Player(7, c.camp));
        EXPECT_EQ(Ids(Record()->get_Bl()), c.expectedBl);
        EXPECT_EQ(Ids(Record()->get_Lm()), c.expectedLm);
        TearDown();
    }
}

TEST_F(CampFightAnswers, FightPlayerTwiceIsListedOnceAndShownTwice)
{
    Make<gameui::UIVS>();
    Open(UI::VS);
    Answer(154, Player(7, 1, "first"));
    // Same id and camp, other name: the name tells afterwards which of the two messages the list
    // kept.
    Answer(154, Player(7, 1, "second"));
    EXPECT_EQ(Ids(Record()->get_Lm()), (std::vector<std::string>{"7"}));
    // The listed entry is not changed.
    Ref<msg::FightPlayer> listed = Record()->get_Lm()->Get(0);
    EXPECT_EQ(String::ToUtf8(listed->get_Name().Get()), "first");
    // Only the list refuses the repeated id. The screen is told of both answers.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UIVS.AddPlayer(7/1)", "UIVS.AddPlayer(7/1)"}));
}

TEST_F(CampFightAnswers, ExitCampFightRemovesFromTheRightCampFirst)
{
    struct Case
    {
        const char* name;
        uint32_t leaving;
        std::vector<std::string> expectedBl, expectedLm, expectedCalls;
        bool found;
    };
    // The lists start as Bl {5, 6} and Lm {5, 8}. Player 5 is in both, and one exit takes only the
    // Lm entry, which the 1 in DelPlayer(5/1) confirms. Player 6 is not in Lm, so the search goes
    // on to Bl and reports 6/0. Player 9 is in neither: no list changes and the screen hears
    // nothing.
    const Case cases[] = {
        {"listed in both camps", 5, {"5", "6"}, {"8"}, {"UIVS.DelPlayer(5/1)"}, true},
        {"listed only on the left", 6, {"5"}, {"5", "8"}, {"UIVS.DelPlayer(6/0)"}, true},
        {"listed nowhere", 9, {"5", "6"}, {"5", "8"}, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        // Player 5 can join twice because a repeated id is looked for within one camp, not across
        // both.
        for (auto [id, camp] : {std::pair{5u, 0u}, std::pair{6u, 0u}, std::pair{5u, 1u}, std::pair{8u, 1u}})
            Answer(154, Player(id, camp));
        Make<gameui::UIVS>();
        Open(UI::VS);
        // Drops what was recorded up to here, so the comparison below sees the exit alone.
        Calls();
        // Clears the lines of the joins, so that "find" can come only from the exit.
        nettest::LogLines::Clear();
        Msg::ExitCampFight exit;
        exit.set_id(c.leaving);
        Answer(155, exit);
        EXPECT_EQ(Ids(Record()->get_Bl()), c.expectedBl);
        EXPECT_EQ(Ids(Record()->get_Lm()), c.expectedLm);
        EXPECT_EQ(Calls(), c.expectedCalls);
        EXPECT_EQ(nettest::LogLines::Contains("find"), c.found);
        TearDown();
    }
}

TEST_F(CampFightAnswers, ExitCampFightBeforeAnyListChangesNothing)
{
    // No one has joined, so both lists are still null. The exit has to cope with that and must not
    // create an empty list, which would read {} instead of "absent".
    Msg::ExitCampFight exit;
    exit.set_id(5);
    Answer(155, exit);
    EXPECT_EQ(Ids(Record()->get_Bl()), (std::vector<std::string>{"absent"}));
    EXPECT_EQ(Ids(Record()->get_Lm()), (std::vector<std::string>{"absent"}));
}

TEST_F(CampFightAnswers, FriendPkIsStoredAndAskedUnlessInABattle)
{
    // The confirm boxes of earlier tests are not ours.
    Ref<corlib::List<StringRef>>(gameui::UIPopupManager::confirms.Get())->Clear();
    Msg::FriendPk first;
    first.set_id(31);
    first.set_name("甲");
    Answer(157, first);
    EXPECT_EQ(Ref<msg::FriendPk>(UIGlobal::friendPK.Get())->get_Id(), 31u);
    // The sender's name is put in front of the fixed text of the question, here 甲.
    EXPECT_EQ(Confirms(), (std::vector<std::string>{"2|切磋邀请|甲申请和你切磋，是否同意？"}));
    // During a battle the invitation is dropped: the previous one stays, nothing is shown.
    UIGlobal::currentUI = UI::FIGHTING;
    Msg::FriendPk second;
    second.set_id(32);
    second.set_name("乙");
    Answer(157, second);
    EXPECT_EQ(Ref<msg::FriendPk>(UIGlobal::friendPK.Get())->get_Id(), 31u);
    // Still the box of the first invitation, as Confirms does not empty the list; a second box
    // would make it 2.
    EXPECT_EQ(Confirms().size(), 1u);
    EXPECT_TRUE(nettest::LogLines::Contains("FriendPk"));
}

TEST_F(CampFightAnswers, ABodyThatDoesNotDecodeLeavesTheRecordAsItWas)
{
    // One listed player serves as the witness: a handler that cleared or replaced the record
    // before decoding would lose the 5.
    Answer(154, Player(5, 1));
    const uint8_t broken[] = {0x12, 0x7f, 0x08};
    // The length must match the array above, since std::copy writes through Data() without a
    // bounds check.
    auto cut = ArrayOf<uint8_t>::New(3);
    std::copy(std::begin(broken), std::end(broken), cut->Data());
    // State is not reset between the ids, so a change left by one failed answer would also show in
    // the rounds after it.
    for (int32_t id : {145, 152, 153, 154, 155, 157})
    {
        SCOPED_TRACE(id);
        // The decoding error has to reach the caller; a handler that swallowed it would fail here
        // even with the record unchanged.
        EXPECT_THROW(Answer(id, cut), TavrecExceptionWrapper);
        EXPECT_EQ(Ids(Record()->get_Lm()), (std::vector<std::string>{"5"}));
        EXPECT_EQ(Ref<corlib::List<Ref<msg::CampFightLog>>>(UIGlobal::campFightLogs.Get())->Count(), 0);
        // friendPK is an object with id 0 before any invitation, not null, so the id can be read
        // directly.
        EXPECT_EQ(Ref<msg::FriendPk>(UIGlobal::friendPK.Get())->get_Id(), 0u);
    }
}
}

namespace
{
TEST_F(CampFightAnswers, CampFightInfoCopiesThePresentFieldsWithTheirRefreshes)
{
    struct Case
    {
        const char* name;
        bool bl, lm, scores, mydata;
        std::vector<std::string> expectedBl, expectedLm;
        uint32_t expectedBlScore, expectedLmScore, expectedOwnId;
        std::vector<std::string> expectedCalls;
    };
    // The stored record holds players 1 and 2, scores 5 and 6 and own id 3; the new values are 11,
    // 12, 70, 80 and 13. What the answer leaves out keeps its old value, and a camp that is sent
    // replaces the old list: {"11"}, not {"1", "11"}. CreatLeft and CreatRight depend on their
    // camp being sent, while SelfInfo and CreatReport come even for an empty answer.
    const Case cases[] = {
        {"every field", true, true, true, true, {"11"}, {"12"}, 70, 80, 13,
         {"UIVS.CreatLeft", "UIVS.CreatRight", "UIVS.SelfInfo", "UIVS.CreatReport"}},
        {"only the own record", false, false, false, true, {"1"}, {"2"}, 5, 6, 13, {"UIVS.SelfInfo", "UIVS.CreatReport"}},
        {"nothing", false, false, false, false, {"1"}, {"2"}, 5, 6, 3, {"UIVS.SelfInfo", "UIVS.CreatReport"}},
        {"the left camp", true, false, false, false, {"11"}, {"2"}, 5, 6, 3,
         {"UIVS.CreatLeft", "UIVS.SelfInfo", "UIVS.CreatReport"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        Msg::CampFightInfo stored;
        *stored.add_bl() = Player(1, 0);
        *stored.add_lm() = Player(2, 1);
        stored.set_blscore(5);
        stored.set_lmscore(6);
        *stored.mutable_mydata() = Player(3, 0);
        // Sent before the screen is made and opened, so that storing the first record adds no
        // refresh to the comparison.
        Answer(153, stored);
        Make<gameui::UIVS>();
        Open(UI::VS);
        Calls();
        // Reset after the first answer, so that the 6 found at the end was set by the second.
        NetworkMgr::msgId = 0;
        Msg::CampFightInfo info;
        if (c.bl)
            *info.add_bl() = Player(11, 0);
        if (c.lm)
            *info.add_lm() = Player(12, 1);
        if (c.scores)
        {
            info.set_blscore(70);
            info.set_lmscore(80);
        }
        if (c.mydata)
            *info.mutable_mydata() = Player(13, 0);
        Answer(153, info);
        EXPECT_EQ(Ids(Record()->get_Bl()), c.expectedBl);
        EXPECT_EQ(Ids(Record()->get_Lm()), c.expectedLm);
        EXPECT_EQ(Record()->get_BlScore(), c.expectedBlScore);
        EXPECT_EQ(Record()->get_LmScore(), c.expectedLmScore);
        EXPECT_EQ(Ref<msg::FightPlayer>(Record()->get_Mydata())->get_PlayerId(), c.expectedOwnId);
        EXPECT_EQ(Calls(), c.expectedCalls);
        // The server time is asked for first, on every answer.
        EXPECT_EQ(int(NetworkMgr::msgId), 6);
        TearDown();
    }
}

TEST_F(CampFightAnswers, CampFightInfoWithTheScreenClosedOnlyStores)
{
    // Made but not opened: the record is kept for later and no refresh runs.
    Make<gameui::UIVS>();
    Msg::CampFightInfo info;
    *info.add_bl() = Player(11, 0);
    Answer(153, info);
    EXPECT_EQ(Ids(Record()->get_Bl()), (std::vector<std::string>{"11"}));
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(nettest::LogLines::Contains("CampFightInfo"));
}
}

namespace
{
TEST_F(CampFightAnswers, PkFightDataSetsTheBattleKindFromItsTypeAndEntersTheBattle)
{
    struct Case
    {
        uint32_t type;
        int32_t expectedWarType;
        std::vector<std::string> calls;
        int32_t backUI; // the screen to reopen after the battle
    };
    // 4 is no kind: the one before stays, and so does the screen to return to.
    const Case cases[] = {
        {1, 13, {"UIGlobal.OnLoade(MainGame)"}, 2},
        {2, 17, {"UIGlobal.OnLoade(MainGame)"}, 0},
        {3, 12, {"UIGlobal.OnLoade(MainGame)"}, 9},
        {4, 9, {"UIGlobal.OnLoade(MainGame)"}, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        SetUp();
        // 7 here and 9 for warType are values that types 1 to 3 do not produce in the same field,
        // so type 4 can be seen to leave both alone.
        gameui::UIBackMainScene::backUI = 7;
        UIGlobal::warType = 9;
        // One open screen to begin with; otherwise the final count of 0 would prove nothing.
        UIGlobal::openUI->Add(gameui::UI::VS);
        Msg::PkFightData fight;
        fight.set_slot(2);
        fight.set_type(c.type);
        Msg::FightData* opponent = fight.mutable_data();
        opponent->mutable_info()->set_name("Wren");
        opponent->mutable_info()->set_head(36);
        opponent->mutable_info()->set_score(4200);
        opponent->add_rune()->set_id(8);
        opponent->add_rune()->set_id(9);
        Msg::Hero* hero = opponent->add_hero();
        hero->set_cid(7);
        hero->set_actorid(101);
        hero->set_lv(20);
        // The cell names the hero by its cid, 7, and puts it in slot 5. The placed hero is
        // expected to carry that 5 as its formatSlot.
        Msg::FormatSlot* cell = opponent->mutable_team()->mutable_formation()->add_slot();
        cell->set_id(7);
        cell->set_slot(5);
        Answer(145, fight);
        EXPECT_EQ(int32_t(UIGlobal::warType), c.expectedWarType);
        // Type 4 loads the battle too: an unknown type affects only the kind and the screen to
        // return to.
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(gameui::UIBackMainScene::backUI, c.backUI);
        const gamebattle::FightData vs = UIGlobal::VSHero;
        EXPECT_EQ(String::ToUtf8(vs.Playername.Get()), "Wren");
        EXPECT_EQ(vs.PlayerAvatar, 36u);
        EXPECT_EQ(vs.PlayerFighting, 4200u);
        ASSERT_NE(vs.rune.Get(), nullptr);
        EXPECT_EQ(vs.rune->Count(), 2);
        ASSERT_NE(vs.hero.Get(), nullptr);
        // ASSERT rather than EXPECT, so an empty list ends the test before Get(0) is reached.
        ASSERT_EQ(vs.hero->Count(), 1) << "the opponent's placed hero";
        EXPECT_EQ(vs.hero->Get(0)->formatSlot, 5u);
        EXPECT_EQ(UIGlobal::VS_Slot, 2);
        EXPECT_EQ(UIGlobal::currentUI, gameui::UI::FIGHTING);
        EXPECT_EQ(UIGlobal::openUI->Count(), 0) << "the city's screens are left for the battle";
        EXPECT_TRUE(nettest::LogLines::Contains("PkFightData"));
        // The 2 is the slot that was sent; it is the same for all four types.
        EXPECT_TRUE(nettest::LogLines::Contains("ID_CampFightData:2"));
        TearDown();
    }
}

// Fight data without an opponent is refused with its reason: no battle kind, no battle.
TEST_F(CampFightAnswers, PkFightDataWithoutAnOpponentStartsNoBattle)
{
    UIGlobal::warType = 9;
    Msg::PkFightData fight;
    // Slot and type are valid and would give kind 13, so the absent opponent is the only ground
    // for refusal.
    fight.set_slot(1);
    fight.set_type(1);
    Answer(145, fight);
    EXPECT_EQ(int32_t(UIGlobal::warType), 9);
    // Slot 1 was sent, yet 0 remains: the refusal comes before anything of the message is stored.
    // Unlike a body that does not decode, it does not throw.
    EXPECT_EQ(UIGlobal::VS_Slot, 0);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(nettest::LogLines::Contains("the fight data has no opponent"));
}
}
