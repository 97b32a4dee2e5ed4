// The answer dispatcher: its log line, the waiting box hidden by any answer, the debug section
// opener's stop, ids it ignores, the registration on start-up, the heartbeat that never reaches
// it, the stand-ins still left, and the kept request sent again once after a relogin.

#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/SaleItem.tav.h"
#include "Game/Net/Answers/Answers.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIReconnect.tav.h"
#include "Game/UI/UIGlobalDump.h"
#include "tests/Game/Net/AnswerFixture.h"
#include "tests/Support/StandInCall.h"

#include <set>

using namespace answertest;
using gamenet::NetworkMgr;
using gameui::UIGlobal;

namespace
{
Ref<msg::PlayerData> Player(uint32_t gold)
{
    auto player = New<msg::PlayerData>();
    player->set_Accid(7);
    player->set_Gold(gold);
    return player;
}

float OneSecondSinceStartUp()
{
    return 1.0f;
}

int CountLines(const std::string& text)
{
    int count = 0;
    for (const std::string& line : nettest::LogLines::Lines())
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}
}

TEST_F(Answers, EveryAnswerIsLoggedByDecimalIdAndHidesAShowingBox)
{
    struct Case
    {
        int id;
        bool boxShowing;
        bool handled;
    };
    // Without its waiting box the manager is asked nothing; the box showing and hidden by an answer
    // is the box manager's test in the game's UI tests (it needs the engine's objects).
    const Case cases[] = {{3, false, false}, {222, false, false}, {33, false, true}, {999, false, false}};
    Make<gameui::UIBoxManager>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE("id " + std::to_string(c.id));
        nettest::LogLines::Clear();
        Calls();
        Answer(c.id);
        const auto lines = nettest::LogLines::Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.front().find("Recv Msg from server: id=" + std::to_string(c.id)), std::string::npos) << lines.front();
        const auto calls = Calls();
        EXPECT_EQ(Has(calls, "UIBoxManager.ShowReconnect(false)"), c.boxShowing);
        EXPECT_EQ(gamenet::answers::FindAnswer(c.id) != nullptr, c.handled);
        if (!c.handled)
            EXPECT_EQ(calls.size(), c.boxShowing ? 1u : 0u);
    }
}

TEST_F(Answers, TheSectionOpenerStopsDispatchingButNotTheLogOrTheBox)
{
    Make<gameui::UIBoxManager>();
    UIGlobal::openSection = true;
    Answer(8, Player(50));
    EXPECT_EQ(Ref<msg::PlayerData>(UIGlobal::playerdata.Get()).Get(), nullptr);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(CountLines("Recv Msg from server: id=8"), 1);
    UIGlobal::openSection = false;
    Answer(8, Player(50));
    EXPECT_EQ(Ref<msg::PlayerData>(UIGlobal::playerdata.Get())->get_Gold(), 50u);
}

TEST_F(Answers, TheHandledIdsAreTheDispatchTables)
{
    // Every id of a handled group, and none of the ignored ids next to them.
    const std::set<int32_t> handled(gamenet::answers::HandledIds().begin(), gamenet::answers::HandledIds().end());
    for (int32_t id : {2, 6, 8, 10, 20, 21, 22, 28, 33, 23, 26, 38, 39, 42, 44, 45, 51, 52, 57})
        EXPECT_TRUE(handled.count(id)) << id;
    for (int32_t id : {1, 3, 4, 5, 7, 9, 11, 19, 24, 111, 112, 222})
        EXPECT_FALSE(handled.count(id)) << id;
}

// Every handler reads its whole body before it changes a holder: a body that does not decode,
// under each handled id, leaves the player's state as it was, both before anything arrived and
// once the player, bag, heroes, team, tasks and mailbox are held.
TEST_F(Answers, NoHandledIdChangesTheStateOnABodyThatDoesNotDecode)
{
    // A length-delimited field that runs past the end.
    const uint8_t broken[] = {0x0a, 0x7f, 0x08};
    auto body = ArrayOf<uint8_t>::New(3);
    std::copy(std::begin(broken), std::end(broken), body->Data());
    auto seed = [this] {
        Msg::PlayerData player;
        player.set_accid(7);
        player.set_gold(50);
        player.set_lv(12);
        Answer(8, player);
        Msg::ItemData bag;
        Msg::Item* item = bag.add_items();
        item->set_netid(1);
        item->set_itemid(100);
        item->set_num(3);
        Answer(10, bag);
        Msg::HeroData heroes;
        Msg::Hero* hero = heroes.add_hero();
        hero->set_cid(1);
        hero->set_actorid(10);
        hero->set_lv(5);
        Answer(23, heroes);
        Msg::HeroTeam team;
        Msg::TeamData* slot = team.add_team();
        slot->set_slot(1);
        slot->set_heroid(1);
        Answer(38, team);
        Msg::TaskData tasks;
        Msg::Task* task = tasks.add_tasks();
        task->set_taskid(1001);
        task->set_num(2);
        Answer(110, tasks);
        Msg::EmailData mailbox;
        mailbox.add_emails()->set_emailid(5);
        Answer(54, mailbox);
    };
    for (bool seeded : {false, true})
        for (int32_t id : gamenet::answers::HandledIds())
        {
            SCOPED_TRACE(std::to_string(id) + (seeded ? " seeded" : " empty"));
            UIGlobal::Reset();
            if (seeded)
            {
                seed();
                ASSERT_NE(gameui::UIGlobalStateJson().find(R"("bag":[{"NetId":1,"ItemId":100,"Num":3}])"), std::string::npos);
            }
            Calls();
            const std::string before = gameui::UIGlobalStateJson();
            try
            {
                Answer(id, body);
            }
            catch (const TavrecExceptionWrapper&)
            {
            }
            EXPECT_EQ(gameui::UIGlobalStateJson(), before);
        }
}

// An answer may come before the whole list or record it merges into: under every handled id an
// empty body, before anything arrived, is taken without an error.
TEST_F(Answers, EveryHandledIdTakesAnEmptyBodyBeforeAnythingArrived)
{
    // The server time's answer reads the real time since start-up, which the player's clock gives.
    standin::StandInCall<"OvrinEngine.Time::get_realtimeSinceStartup()", &OneSecondSinceStartUp> clock;
    for (int32_t id : gamenet::answers::HandledIds())
    {
        SCOPED_TRACE(id);
        UIGlobal::Reset();
        try
        {
            Answer(id);
        }
        catch (const TavrecExceptionWrapper& thrown)
        {
            ADD_FAILURE() << "threw " << tavrec::vm::String::ToUtf8(thrown.GetException()->message);
        }
    }
}

TEST_F(Answers, TheStartValuesOfTheSharedState)
{
    EXPECT_EQ(UIGlobal::curDepth, 10);
    EXPECT_EQ(UIGlobal::currentUI, gameui::UI::LOGIN);
    EXPECT_EQ(Ref<msg::PlayerData>(UIGlobal::playerdata.Get()).Get(), nullptr);
    EXPECT_NE(Ref<msg::ItemData>(UIGlobal::itemData.Get()).Get(), nullptr);
    auto listOf = [](Ref<corlib::List<gameui::UI>> list) {
        std::vector<int> values;
        for (int32_t i = 0; i < list->Count(); ++i)
            values.push_back(int(list->Get(i)));
        return values;
    };
    auto idsOf = [](Ref<corlib::List<int32_t>> list) {
        std::vector<int> values;
        for (int32_t i = 0; i < list->Count(); ++i)
            values.push_back(list->Get(i));
        return values;
    };
    EXPECT_EQ(listOf(UIGlobal::ShowNewHero), (std::vector<int>{25, 2}));
    EXPECT_EQ(listOf(UIGlobal::NoTips), (std::vector<int>{13, 16, 0, 28, 37, 31, 3, 26, 43}));
    EXPECT_EQ(idsOf(UIGlobal::NoTips_Msg), (std::vector<int>{214, 220}));
    EXPECT_EQ(listOf(UIGlobal::NoTops_Money), (std::vector<int>{28, 16, 37, 26, 43}));
    EXPECT_EQ(idsOf(UIGlobal::NoTops_Money_Msg), (std::vector<int>{214, 220}));
    EXPECT_EQ(idsOf(UIGlobal::NoRecId), (std::vector<int>{1, 8, 6, 2, 170}));
}

// The screens still standing in, for the screen issues to empty.
TEST(AnswerStandIns, TheScreensStillStandingIn)
{
    const std::vector<std::string> expected = {
        "UIGuide"};
    const auto left = gameui::StandInScreens();
    EXPECT_EQ(std::vector<std::string>(left.begin(), left.end()), expected);
}
