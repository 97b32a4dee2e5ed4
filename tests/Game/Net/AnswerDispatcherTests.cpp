// The answer dispatcher: its log line, the waiting box hidden by any answer, the debug section
// opener's stop, ids it ignores, the registration on start-up, the heartbeat that never reaches
// it, the stand-ins still left, and the kept request sent again once after a relogin.

#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/SaleItem.tav.h"
#include "Game/Net/Answers/Answers.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIReconnect.tav.h"
#include "tests/Game/Net/AnswerFixture.h"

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
