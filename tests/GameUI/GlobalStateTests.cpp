// The screens' shared state before any server data: the records only a whole answer brings are
// null, every collection and record made at start exists and is empty, the counters and flags hold
// their start values; and the two loading switches name their level.

#include "Game/Battle/HeroGameData.tav.h"
#include "Game/Msg/Classes/ArenaData.tav.h"
#include "Game/Msg/Classes/City.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIState.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::UI;
using gameui::UIGlobal;

// Pins the start values of the state that the screens share, the ids on the network exceptions
// lists, and the defaults of a new battle input. The state is static and outlives a test, so the
// fixture resets it and clears the recorded calls both before and after each one. The check of the
// untouched start state also runs in a process of its own, while the other two tests run in place.
class GlobalStateTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
    }
    void TearDown() override
    {
        // The shared state is put back before the base fixture is taken down, the reverse of the
        // order in SetUp.
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ScriptFrameTest::TearDown();
    }
};

TEST_F(GlobalStateTest, BeforeAnyServerDataTheWholeAnswersAreNullAndTheRestIsEmpty)
{
    ExpectInAFreshProcess([&] {
        // The table is filled in full before the first check, and each entry carries its name, so
        // one run reports every record that is wrongly set and not just the first.
        const std::pair<const char*, bool> nulls[] = {
            {"playerdata", UIGlobal::playerdata.Get() == nullptr},   {"heroTeam", UIGlobal::heroTeam.Get() == nullptr},
            {"dungeronData", UIGlobal::dungeronData.Get() == nullptr}, {"herosRoad", UIGlobal::herosRoad.Get() == nullptr},
            {"curSection", UIGlobal::curSection.Get() == nullptr},   {"achievementData", UIGlobal::achievementData.Get() == nullptr},
            {"LoadMap", UIGlobal::LoadMap.Get() == nullptr},         {"CheckerboardData", UIGlobal::CheckerboardData.Get() == nullptr},
        };
        for (auto [name, isNull] : nulls)
            EXPECT_TRUE(isNull) << name;
        // Count() is called through each reference, so the list has to exist as well as be empty;
        // a null one would break here, while the table is being built.
        const std::pair<const char*, int> emptyLists[] = {
            {"openUI", UIGlobal::openUI->Count()},         {"UIGuideId", UIGlobal::UIGuideId->Count()},
            {"equipData", UIGlobal::equipData->Count()},   {"gemData", UIGlobal::gemData->Count()},
            {"colourfulGemDate", UIGlobal::colourfulGemDate->Count()}, {"debrisData", UIGlobal::debrisData->Count()},
            {"adamWarData", UIGlobal::adamWarData->Count()}, {"stuffData", UIGlobal::stuffData->Count()},
            {"consumeData", UIGlobal::consumeData->Count()}, {"treasureData", UIGlobal::treasureData->Count()},
            {"broadcastList", UIGlobal::broadcastList->Count()}, {"commonTips", UIGlobal::commonTips->Count()},
            {"worldData", UIGlobal::worldData->Count()},   {"roomData", UIGlobal::roomData->Count()},
            {"pvpData", UIGlobal::pvpData->Count()},       {"privateData", UIGlobal::privateData->Count()},
            {"systemData", UIGlobal::systemData->Count()}, {"campFightLogs", UIGlobal::campFightLogs->Count()},
            {"enemyData", UIGlobal::enemyData->Count()},   {"OneselfData", UIGlobal::OneselfData->Count()},
        };
        for (auto [name, count] : emptyLists)
            EXPECT_EQ(count, 0) << name;
        // These records differ from the ones in the first table: they are made at start, so
        // screens can read them before an answer has come.
        EXPECT_NE(UIGlobal::heroData.Get(), nullptr);
        EXPECT_NE(UIGlobal::itemData.Get(), nullptr);
        EXPECT_NE(UIGlobal::arenaData.Get(), nullptr);
        EXPECT_NE(UIGlobal::curCity.Get(), nullptr);
        // The current city is a real record with id 0, so having no city yet shows in the id and
        // not in a null reference.
        EXPECT_EQ(UIGlobal::curCity->get_CityId(), 0u);

        EXPECT_EQ(UIGlobal::curDepth, 10);
        EXPECT_EQ(UIGlobal::currentUI, UI::LOGIN);
        // These three flags start on, unlike the ones in the table below, so a reset that merely
        // cleared everything would fail here.
        EXPECT_TRUE(UIGlobal::isChechGuide);
        EXPECT_TRUE(UIGlobal::isNormalChapter);
        EXPECT_TRUE(UIGlobal::recDungeonNormal);
        const std::pair<const char*, bool> offFlags[] = {
            {"isReconnect", UIGlobal::isReconnect}, {"isSendAgin", UIGlobal::isSendAgin}, {"backGuide", UIGlobal::backGuide},
            {"isLvUpNow", UIGlobal::isLvUpNow},     {"isAltarNow", UIGlobal::isAltarNow}, {"hasAI", UIGlobal::hasAI},
            {"openHardFB", UIGlobal::openHardFB},   {"isEnterCampFight", UIGlobal::isEnterCampFight},
        };
        for (auto [name, on] : offFlags)
            EXPECT_FALSE(on) << name;
        // Six counters share one check. If one of them started at 3 the sum would be 3 and the
        // test would fail, though the message would not say which counter it was.
        EXPECT_EQ(UIGlobal::curGuideId + UIGlobal::herosRoadFloor + UIGlobal::cityMonterId + UIGlobal::attackCityResult +
                      UIGlobal::citySilver + UIGlobal::currentLeadership,
                  0u);
        EXPECT_EQ(UIGlobal::warType, 0);
        EXPECT_TRUE(gameui::UIState::bossRevive);
        EXPECT_TRUE(gameui::UIState::eqRefineUseGold);
        EXPECT_FALSE(gameui::UIState::chat_hasPM);
    });
}

TEST_F(GlobalStateTest, AHeartbeatNeitherAwaitsAnAnswerNorIsKeptForSendingAgain)
{
    // Id 1 has to be on both lists, as each covers only one half of what the test's name promises.
    EXPECT_TRUE(UIGlobal::NoReturnId->Contains(1));
    EXPECT_TRUE(UIGlobal::NoRecId->Contains(1));
    // The sizes are pinned too, so adding or dropping any other id fails here until the number is
    // changed with it, even though 1 is the only id checked by value.
    EXPECT_EQ(UIGlobal::NoReturnId->Count(), 21);
    EXPECT_EQ(UIGlobal::NoRecId->Count(), 5);
}

TEST_F(GlobalStateTest, ABattlesInputStartsAsAFunctionalTestOnTheLeft)
{
    // Nothing is assigned after New, so the values below are the ones the object gives itself.
    auto input = tavrec::vm::New<gamebattle::HeroGameData>();
    EXPECT_EQ(input->playerdata.Get(), nullptr);
    // Both lists are there and empty, while the player record above is null until somebody
    // supplies it.
    EXPECT_EQ(input->enemyData->Count(), 0);
    EXPECT_EQ(input->OneselfData->Count(), 0);
    EXPECT_EQ(int(input->wartype), 7);
    EXPECT_EQ(input->Chapter_num, 10001u);
    EXPECT_EQ(input->PlayerLR, 1);
    EXPECT_EQ(int(input->war), 1);
    EXPECT_FALSE(input->IS_Guide_ChapterMode);
}
}
}
