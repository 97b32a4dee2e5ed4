// The reward lists at their kind's level: list 0, the kinds that keep the table's counts, growth by
// the player's level and by the current section, a hero road without its record, a list a table
// lacks, fresh copies on every call; the claim flags; and the tips of static labels.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/HeroLoad.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/UI/Event/UILableTips.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>
#include <tuple>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UIMethod;
using Kind = UIMethod::RewardType;
using Lists = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtFB_Reward>>;
using Floors = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtHerosRoad>>;
using Sections = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::FB_Section>>;

// List 7 in every kind's table: 100 growing by 20 a list level, 30 growing by 50 a player level,
// and a fixed 5 (addType 2).
constexpr uint32_t kList = 7;

// Swaps the four reward tables, the hero-road floor table, the section table and the three player
// records in UIGlobal for small fixture ones. All of these are statics shared by the whole test
// program, so what stood there before is kept in the members and put back in TearDown.
class RewardListTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        // The statics are about to point at the fixture's objects, so from here on these roots are
        // what still refers to the old ones and keeps them from being collected.
        m_Was[0] = ConfigsData::cfg_challengReward.Get();
        m_Was[1] = ConfigsData::cfg_compoundReward.Get();
        m_Was[2] = ConfigsData::cfg_herosroadReward.Get();
        m_Was[3] = ConfigsData::cfg_Reward.Get();
        m_FloorsWas = ConfigsData::cfg_herosRoad.Get();
        m_SectionsWas = ConfigsData::cfg_FB_Section.Get();
        m_PlayerWas = UIGlobal::playerdata.Get();
        m_RoadWas = UIGlobal::herosRoad.Get();
        m_SectionWas = UIGlobal::curSection.Get();
        // Each kind gets its own table from its own MakeLists call. The tables share no rows, so a
        // change made through one kind cannot show up under another.
        ConfigsData::cfg_challengReward = MakeLists().Get();
        ConfigsData::cfg_compoundReward = MakeLists().Get();
        ConfigsData::cfg_herosroadReward = MakeLists().Get();
        ConfigsData::cfg_Reward = MakeLists().Get();
        ConfigsData::cfg_herosRoad = New<Floors>();
        Ref<ConfigsData::TxtHerosRoad> floor = New<ConfigsData::TxtHerosRoad>();
        // Road floor 3 has list level 4, so on it the first reward grows by three steps: 100 + 20
        // * (4 - 1) = 160.
        floor->lv = 4;
        ConfigsData::cfg_herosRoad->Set(3, floor);
        ConfigsData::cfg_FB_Section = New<Sections>();
        Ref<ConfigsData::FB_Section> section = New<ConfigsData::FB_Section>();
        // Section 10101 has list level 6, which is five steps above level 1: 100 + 20 * 5 = 200.
        section->sectionLv = 6;
        ConfigsData::cfg_FB_Section->Set(10101, section);
        // The starting state grows nothing: level 1 adds no steps, and there is neither a road
        // record nor a current section. Tests that do not set a level themselves count on this.
        SetPlayerLevel(1);
        SetCurrent(0, 0);
    }
    void TearDown() override
    {
        // The statics go back before the base fixture is torn down, so the next test finds the
        // tables it would have found without this one.
        ConfigsData::cfg_challengReward = m_Was[0].Get();
        ConfigsData::cfg_compoundReward = m_Was[1].Get();
        ConfigsData::cfg_herosroadReward = m_Was[2].Get();
        ConfigsData::cfg_Reward = m_Was[3].Get();
        ConfigsData::cfg_herosRoad = m_FloorsWas.Get();
        ConfigsData::cfg_FB_Section = m_SectionsWas.Get();
        UIGlobal::playerdata = m_PlayerWas.Get();
        UIGlobal::herosRoad = m_RoadWas.Get();
        UIGlobal::curSection = m_SectionWas.Get();
        ScriptFrameTest::TearDown();
    }

    // Builds a table holding just list 7 with its three rewards. The item ids follow from the
    // counts (1100, 1030 and 1005), so a reward can be recognised by its id even after its count
    // has grown.
    static Ref<Lists> MakeLists()
    {
        Ref<Lists> lists = New<Lists>();
        Ref<ConfigsData::TxtFB_Reward> list = New<ConfigsData::TxtFB_Reward>();
        list->id = kList;
        // The columns are num, addType and addFactor. The last row has a factor of 9 on purpose:
        // its addType 2 must leave the count at 5 whatever the factor and the levels are.
        for (auto [num, addType, addFactor] : {std::tuple{100u, 3u, 20u}, {30u, 1u, 50u}, {5u, 2u, 9u}})
        {
            Ref<ConfigsData::TxtReward> reward = New<ConfigsData::TxtReward>();
            reward->itemId = 1000 + num;
            reward->itemType = 1;
            reward->num = num;
            reward->addType = addType;
            reward->addFactor = addFactor;
            reward->desc = Text("d");
            list->rewards->Add(reward);
        }
        lists->Set(kList, list);
        return lists;
    }
    // Puts a new record in place instead of changing the old one, so the player record saved by
    // SetUp is never written to.
    static void SetPlayerLevel(uint32_t lv)
    {
        Ref<msg::PlayerData> player = New<msg::PlayerData>();
        player->set_Lv(lv);
        UIGlobal::playerdata = player.Get();
    }
    // The player's hero-road floor and current section; 0 for no record.
    static void SetCurrent(uint32_t roadFloor, uint32_t sectionId)
    {
        // The reference stays null when the argument is 0, and that null is written to UIGlobal
        // too. In this way each call also clears whatever the previous case had set.
        Ref<msg::HeroLoad> road;
        if (roadFloor != 0)
        {
            road = New<msg::HeroLoad>();
            road->set_CurFloor(roadFloor);
        }
        UIGlobal::herosRoad = road.Get();
        Ref<msg::Section> section;
        if (sectionId != 0)
        {
            section = New<msg::Section>();
            section->set_SectionId(sectionId);
        }
        UIGlobal::curSection = section.Get();
    }
    // Reads the counts in list order. A null list gives an empty vector, so a missing result shows
    // up as a failed comparison and not as a crash.
    static std::vector<uint32_t> Counts(ListOf<ConfigsData::TxtReward> rewards)
    {
        std::vector<uint32_t> counts;
        for (int32_t i = 0; rewards.Get() != nullptr && i < rewards->Count(); ++i)
            counts.push_back(rewards->Get(i)->num);
        return counts;
    }

private:
    tavrec::gc::Root<Lists> m_Was[4];
    tavrec::gc::Root<Floors> m_FloorsWas;
    tavrec::gc::Root<Sections> m_SectionsWas;
    tavrec::gc::Root<msg::PlayerData> m_PlayerWas;
    tavrec::gc::Root<msg::HeroLoad> m_RoadWas;
    tavrec::gc::Root<msg::Section> m_SectionWas;
};

// A count grows by addFactor for each level above 1. Player level 11 turns 30 into 30 + 50 * 10 =
// 530, and the hero-road case gives 100 + 20 * 3 = 160 and 30 + 50 * 1 = 80. The first two cases
// have the level-6 section set and still expect 100, because the current section counts for the
// general kind and not for dungeon or compounding rewards.
TEST_F(RewardListTest, EachKindGrowsItsCountsByItsOwnLevel)
{
    struct Case
    {
        const char* name;
        Kind kind;
        uint32_t playerLv, roadFloor, sectionId;
        std::vector<uint32_t> counts;
    } cases[] = {
        {"attribute dungeon at level 1", Kind::CHALLENG, 1, 0, 10101, {100, 30, 5}},
        {"compounding at level 1", Kind::COMPOUND, 1, 0, 10101, {100, 30, 5}},
        {"general without a current section", Kind::OTHER, 1, 0, 0, {100, 30, 5}},
        {"general in a level-6 section", Kind::OTHER, 1, 0, 10101, {200, 30, 5}},
        {"player level 11", Kind::COMPOUND, 11, 0, 0, {100, 530, 5}},
        {"hero road on a level-4 floor", Kind::HEROSROAD, 2, 3, 0, {160, 80, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both the level and the records are set for every case, so no case inherits them from the
        // one before.
        SetPlayerLevel(c.playerLv);
        SetCurrent(c.roadFloor, c.sectionId);
        ovrintest::LogCapture log;
        EXPECT_EQ(Counts(UIMethod::GetReward(kList, c.kind)), c.counts);
        EXPECT_EQ(log.CountMessagesContaining("!!!!!!!!!!Err:"), 0u);
    }
}

// When the floor or section cannot be found, the list level falls back to 1 and the table's own
// counts come out. The player level is still 1 from SetUp, so the second reward stays at 30 as
// well.
TEST_F(RewardListTest, ALevelThatCannotBeWorkedOutIsLoggedOnceAndTakenAsOne)
{
    struct Case
    {
        const char* name;
        Kind kind;
        uint32_t roadFloor, sectionId;
    } cases[] = {
        {"no hero-road record", Kind::HEROSROAD, 0, 0},
        {"a floor the table lacks", Kind::HEROSROAD, 99, 0},
        {"a section the table lacks", Kind::OTHER, 0, 99999},
    };
    GameLogOn logOn;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetCurrent(c.roadFloor, c.sectionId);
        // The capture lives for one case, so the single error line is counted for each case
        // separately.
        ovrintest::LogCapture log;
        EXPECT_EQ(Counts(UIMethod::GetReward(kList, c.kind)), (std::vector<uint32_t>{100, 30, 5}));
        EXPECT_EQ(log.CountMessagesContaining("!!!!!!!!!!Err:"), 1u);
    }
}

// GetReward returns a real, empty list in both situations, never null: the tests call Count on the
// result directly, as a screen may do.
TEST_F(RewardListTest, ListZeroAndAListATableLacksGiveEmptyListsTheMissLoggedOnce)
{
    for (Kind kind : {Kind::CHALLENG, Kind::COMPOUND, Kind::HEROSROAD, Kind::OTHER})
    {
        SCOPED_TRACE(int(kind));
        EXPECT_EQ(UIMethod::GetReward(0, kind)->Count(), 0);
    }
    GameLogOn logOn;
    // The second call for the same id must stay silent. The second kind asks for the same id 4321
    // and still logs its own line, so a miss is remembered for each kind and not by the id alone.
    for (Kind kind : {Kind::CHALLENG, Kind::COMPOUND})
    {
        SCOPED_TRACE(int(kind));
        ovrintest::LogCapture log;
        EXPECT_EQ(UIMethod::GetReward(4321, kind)->Count(), 0);
        EXPECT_EQ(UIMethod::GetReward(4321, kind)->Count(), 0);
        EXPECT_EQ(log.CountMessagesContaining("no reward list 4321"), 1u);
    }
    // Made after the loop so that it sees only the general kind's miss. That kind words its
    // message differently, and here at least one line is asked for, not exactly one.
    ovrintest::LogCapture log;
    EXPECT_EQ(UIMethod::GetReward(4322, Kind::OTHER)->Count(), 0);
    EXPECT_GE(log.CountMessagesContaining("找不到TxtFB_Reward ID=4322"), 1u);
}

// Callers get counts that have been grown for the current levels, so handing out the table's own
// rows would let one call's numbers leak into the table and into the next call.
TEST_F(RewardListTest, EveryCallGivesFreshCopies)
{
    ListOf<ConfigsData::TxtReward> first = UIMethod::GetReward(kList, Kind::COMPOUND);
    ListOf<ConfigsData::TxtReward> second = UIMethod::GetReward(kList, Kind::COMPOUND);
    ASSERT_EQ(first->Count(), 3);
    // The lists must be different objects, and the write below shows that the rows inside them are
    // different too.
    EXPECT_NE(first.Get(), second.Get());
    first->Get(0)->num = 1;
    EXPECT_EQ(second->Get(0)->num, 100u);
    // The table's row must keep its 100 after the write to the first copy. Otherwise later growth
    // would start from the changed number.
    Ref<Lists> table = ConfigsData::cfg_compoundReward;
    EXPECT_EQ(table->Get(kList)->rewards->Get(0)->num, 100u);
    EXPECT_EQ(Utf8(second->Get(0)->desc), "d");
    // The copy carries the other fields along with the count: the first reward's id is 1000 + 100.
    EXPECT_EQ(second->Get(0)->itemId, 1100u);
}

// Flag n is bit n - 1, so 0b101 has flags 1 and 3 set and flag 2 clear, and flag 32 is the top
// bit. Numbers outside 1 to 32 wrap round within the 32 bits: flag 0 reads the top bit like flag
// 32, and flag 33 reads the lowest bit like flag 1.
TEST_F(RewardListTest, AClaimFlagIsItsBitCountingFromOne)
{
    struct Case
    {
        uint32_t value;
        int32_t num;
        uint32_t set;
    } cases[] = {
        {0b101, 1, 1}, {0b101, 2, 0}, {0b101, 3, 1}, {0x80000000u, 32, 1}, {0x80000000u, 0, 1}, {0x7fffffffu, 32, 0},
        {0x7fffffffu, 0, 0}, {1, 33, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIMethod::GetBinary(c.value, c.num), c.set) << c.value << " flag " << c.num;
}

// Replaces the tip table with one that holds a single row, 10202, and puts the old table back
// afterwards.
class TipTextTest : public ScriptFrameTest
{
protected:
    using TipRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::UIBoxTips>>;
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        m_TipsWas = ConfigsData::cfg_boxTip.Get();
        ConfigsData::cfg_boxTip = New<TipRows>();
        Ref<ConfigsData::UIBoxTips> tip = New<ConfigsData::UIBoxTips>();
        tip->id = 10202;
        // The two languages have different texts, so the test can tell which column was shown. It
        // expects this one.
        tip->cncontent = Text("已达上限");
        tip->encontent = Text("At the cap");
        ConfigsData::cfg_boxTip->Set(10202, tip);
    }
    void TearDown() override
    {
        ConfigsData::cfg_boxTip = m_TipsWas.Get();
        ScriptFrameTest::TearDown();
    }

private:
    tavrec::gc::Root<TipRows> m_TipsWas;
};

// The missing id comes twice, on two separate labels, and still gives one log line. The memory of
// a reported miss is therefore not kept in the component.
TEST_F(TipTextTest, ALabelShowsItsTipAndAnIdTheTableLacksShowsNothingLoggedOnce)
{
    GameLogOn logOn;
    ovrintest::LogCapture log;
    struct Case
    {
        int32_t id;
        const char* text;
    } cases[] = {{10202, "已达上限"}, {777001, ""}, {777001, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        Ref<engine::GameObject> go = MakeObject("Static");
        Ref<uikit::UILabel> label = Add<uikit::UILabel>(go);
        // The label starts with a text of its own, so the empty string expected for a missing tip
        // proves that Start cleared it and did not just leave it alone.
        label->set_text(Text("prefab"));
        Ref<gameui::UILableTips> tips = Add<gameui::UILableTips>(go);
        tips->tipsId = c.id;
        // Start is called by hand, without running a frame. The id has to be set before it, since
        // Start is where the text is looked up.
        tips->Start();
        EXPECT_EQ(Utf8(label->get_text()), c.text);
    }
    EXPECT_EQ(log.CountMessagesContaining("Can't Find The TipsId:777001"), 1u);
}
}
}
