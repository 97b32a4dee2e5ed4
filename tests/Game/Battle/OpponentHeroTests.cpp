// Computer opponents: the teams of each strength band with their levels, cells, leader and slots,
// the rune set, the guest hero, a full growth step per level, a pool hero without a row, and 100
// seeds of the engine's generator under which the team's properties always hold.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/PVPHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"

#include <set>
#include <string>

namespace battletest
{
namespace
{
using gamebattle::HeroProperty;
using gamebattle::PVPHeroData;
using gamedata::ConfigsData;
using tavrec::vm::ListOf;
using tavrec::vm::New;

// Each number times 100 plus a grade is a row id, so 2004 in grade 3 is 200403.
constexpr uint32_t kPool[] = {2004, 2005, 2007, 2011, 2012, 2016, 2019, 2020, 2021, 2023, 2024, 2027,
                              2030, 2033, 2036, 2037, 2040, 2041, 2043, 2044, 2045, 2009, 2014, 2015};

// A hero row whose strength is 10 + its id's last two digits, growing 2 a level.
std::string Row(uint32_t id)
{
    // The text has no header, so a field is known by its position alone and adding or dropping one
    // shifts all that follow. The strength for 200403 is 10 + 3 = 13, for 200709 it is 19.
    std::string row = std::to_string(id) + ",n" + std::to_string(id) + ",1,card" + std::to_string(id) + ",icon,bg,1,3,4,1,2,5," +
                      std::to_string(10 + id % 100) + ",5,5,300,40,10,10,80,5,5,150,3,3,3,f,1,3001,5001,2,1,1,30,4,1,1,hit,about,0,0,0,0,0,0,0,0,301,0,dead";
    return row + "\n";
}

class OpponentHeroTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        std::string rows;
        // The 24 heroes in four grades make 96 rows; 200709, added after them, is outside those
        // grades and serves the direct GetHeroProperty call.
        for (uint32_t grade : {1u, 3u, 5u, 7u})
            for (uint32_t hero : kPool)
                rows += Row(hero * 100 + grade);
        rows += Row(200709);
        // The table is static and one test removes rows from it, so it is emptied and filled again
        // for every test.
        ConfigsData::cfg_hero->Clear();
        ConfigsData::ReadConfigText(tavrec::vm::String::New("Hero"), tavrec::vm::String::New(rows.c_str()));
        GetScriptRandomState() = ScriptRandomStateFromSeed(7);
    }

    // The team's properties: level, grade, size, distinct heroes and cells out of 1 to 5, one
    // leader, slots 1 to n in order.
    static void ExpectTeam(ListOf<HeroProperty> team, size_t size, uint32_t level, uint32_t grade)
    {
        // A wrong size leaves only this helper; the calling test goes on.
        ASSERT_EQ(size_t(team->Count()), size);
        std::set<uint32_t> ids, cells;
        int leaders = 0;
        for (int32_t i = 0; i < team->Count(); ++i)
        {
            Ref<HeroProperty> r = team->Get(i);
            Ref<msg::Hero> hero = r->hero.Get();
            EXPECT_EQ(hero->get_Lv(), level);
            EXPECT_EQ(hero->get_ActorId() % 100, grade);
            EXPECT_EQ(hero->get_Cid(), hero->get_ActorId());
            EXPECT_EQ(hero->get_FightCapability(), 10000u);
            EXPECT_EQ(hero->get_Fight(), 1u);
            EXPECT_GE(r->formatSlot, 1u);
            EXPECT_LE(r->formatSlot, 5u);
            EXPECT_EQ(r->slot, uint32_t(i + 1));
            ids.insert(hero->get_ActorId());
            cells.insert(r->formatSlot);
            leaders += int(r->leader);
            EXPECT_LE(r->leader, 1u);
        }
        // A set drops duplicates, so it is as large as the team only when nothing repeats. Five
        // distinct cells within 1 to 5 fill every cell; a team of four leaves one free.
        EXPECT_EQ(ids.size(), size) << "a hero twice";
        EXPECT_EQ(cells.size(), size) << "a cell twice";
        EXPECT_EQ(leaders, 1);
    }
};

TEST_F(OpponentHeroTest, TeamsByBand)
{
    struct Case
    {
        uint32_t band;
        size_t heroes;
        uint32_t level;
        uint32_t grade;
    };
    // The rows take both ends of each range: 2 to 10, 11 to 100 and 101 to 500. Bands 0, 1 and 501
    // fall outside them and get the smaller team of level 10. One maker serves every row, so a
    // team must not carry over heroes from the call before.
    const Case cases[] = {{400, 5, 20, 3}, {101, 5, 20, 3}, {500, 5, 20, 3}, {2, 5, 48, 7}, {10, 5, 48, 7}, {11, 5, 35, 5},
                          {100, 5, 35, 5}, {0, 4, 10, 1}, {1, 4, 10, 1}, {501, 4, 10, 1}};
    auto maker = New<PVPHeroData>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.band);
        ExpectTeam(maker->get_npc_hp_list(c.band), c.heroes, c.level, c.grade);
    }
}

TEST_F(OpponentHeroTest, RunesFromBandTwo)
{
    auto maker = New<PVPHeroData>();
    // Listed in slot order: 10020 belongs in slot 1 and 10130 in slot 6.
    const uint32_t ids[] = {10020, 10030, 10040, 10100, 10110, 10130};
    for (uint32_t band : {0u, 1u})
        EXPECT_EQ(maker->get_npc_rune(band)->Count(), 0) << band;
    // Band 501 gets the runes too, although its team is the same small kind as for bands 0 and 1.
    for (uint32_t band : {2u, 400u, 501u})
    {
        ListOf<msg::Rune> runes = maker->get_npc_rune(band);
        ASSERT_EQ(runes->Count(), 6) << band;
        for (int32_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(Ref<msg::Rune>(runes->Get(i))->get_Id(), ids[i]);
            EXPECT_EQ(Ref<msg::Rune>(runes->Get(i))->get_Slot(), uint32_t(i + 1));
        }
    }
}

TEST_F(OpponentHeroTest, TheGuestHeroAndAFullGrowthStepPerLevel)
{
    auto maker = New<PVPHeroData>();
    // The last argument comes back as both the cell and the slot; within a team the slot is the
    // position in the list instead.
    Ref<HeroProperty> guest = maker->GetHeroProperty(200709, 45, 1, 2);
    ASSERT_NE(guest.Get(), nullptr);
    EXPECT_EQ(guest->leader, 1u);
    EXPECT_EQ(guest->formatSlot, 2u);
    EXPECT_EQ(guest->slot, 2u);
    EXPECT_EQ(Ref<msg::Hero>(guest->hero.Get())->get_Lv(), 45u);
    // 45 steps of 2 on 19 (no coefficient terms, no talents); the others as the row has them.
    EXPECT_FLOAT_EQ(guest->str, 19.0f + 45 * 2);
    // This is 300 + 1350 = 1650, and the attack 40 + 180 = 220; hit has no growth and stays at 80.
    EXPECT_FLOAT_EQ(guest->con, 300.0f + 45 * 30);
    EXPECT_FLOAT_EQ(guest->attack, 40.0f + 45 * 4);
    EXPECT_FLOAT_EQ(guest->hit, 80.0f);
    EXPECT_EQ(guest->stype + guest->AttackType + guest->needLeader + guest->sex + guest->camp, 0u);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(guest->skillDesc.Get()), "");
    EXPECT_EQ(tavrec::vm::String::ToUtf8(guest->cardName.Get()), "card200709");
    EXPECT_EQ(guest->GiftID, 301u);
    EXPECT_EQ(guest->color, 4u);
    // A band-400 opponent of level 20 has 20 steps where an owned hero of level 20 has 19.
    ListOf<HeroProperty> team = maker->get_npc_hp_list(400);
    Ref<HeroProperty> first = team->Get(0);
    const uint32_t id = Ref<msg::Hero>(first->hero.Get())->get_ActorId();
    // For a grade 3 hero this is 13 + 40 = 53; 19 steps would give 51.
    EXPECT_FLOAT_EQ(first->str, float(10 + id % 100) + 20 * 2);
    ovrintest::LogCapture log;
    EXPECT_EQ(maker->GetHeroProperty(999999, 1, 0, 1).Get(), nullptr);
    EXPECT_TRUE(log.HasMessageContaining("cfg_hero has no row 999999"));
}

TEST_F(OpponentHeroTest, APoolHeroWithoutARowGivesNoTeam)
{
    // Band 400 draws grade 3 rows, so a team that picks hero 2004 or 2005 can't be completed.
    ConfigsData::cfg_hero->Remove(200403);
    ConfigsData::cfg_hero->Remove(200503);
    ovrintest::LogCapture log;
    auto maker = New<PVPHeroData>();
    int empty = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed)
    {
        GetScriptRandomState() = ScriptRandomStateFromSeed(seed);
        ListOf<HeroProperty> team = maker->get_npc_hp_list(400);
        // One missing row empties the whole list: the result is five heroes or none.
        if (team->Count() == 0)
            ++empty;
        else
            EXPECT_EQ(team->Count(), 5) << "never a part of a team";
    }
    EXPECT_GT(empty, 0);
    // The text is a prefix of the message for 200403, so at least one of the 20 seeds must have
    // drawn hero 2004, not just 2005.
    EXPECT_TRUE(log.HasMessageContaining("cfg_hero has no row 2004"));
}

TEST_F(OpponentHeroTest, AHundredSeedsKeepTheTeamsProperties)
{
    auto maker = New<PVPHeroData>();
    std::set<uint32_t> leaders, firsts;
    for (uint32_t seed = 1; seed <= 100; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GetScriptRandomState() = ScriptRandomStateFromSeed(seed);
        ListOf<HeroProperty> team = maker->get_npc_hp_list(400);
        ExpectTeam(team, 5, 20, 3);
        // Drawn from the state the first team left behind. Even seeds use band 0 and odd ones 501,
        // both outside the ranges of the larger teams.
        ExpectTeam(maker->get_npc_hp_list(seed % 2 == 0 ? 0 : 501), 4, 10, 1);
        // Collects the list positions, 0 to 4, at which a leader was seen, for the spread check
        // after the loop.
        for (int32_t i = 0; i < team->Count(); ++i)
            if (Ref<HeroProperty>(team->Get(i))->leader == 1)
                leaders.insert(uint32_t(i));
        firsts.insert(Ref<msg::Hero>(Ref<HeroProperty>(team->Get(0))->hero.Get())->get_ActorId());
    }
    // The draws reach every leader position and many heroes.
    EXPECT_EQ(leaders.size(), 5u);
    EXPECT_GT(firsts.size(), 10u);
    // A generator seeded alike draws the same team.
    GetScriptRandomState() = ScriptRandomStateFromSeed(42);
    ListOf<HeroProperty> one = maker->get_npc_hp_list(400);
    // The first call moved the generator on, so it is seeded again; without this the second team
    // would come from later draws.
    GetScriptRandomState() = ScriptRandomStateFromSeed(42);
    ListOf<HeroProperty> two = maker->get_npc_hp_list(400);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Ref<msg::Hero>(Ref<HeroProperty>(one->Get(i))->hero.Get())->get_ActorId(),
                  Ref<msg::Hero>(Ref<HeroProperty>(two->Get(i))->hero.Get())->get_ActorId());
}
}
}
