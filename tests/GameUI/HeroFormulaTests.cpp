// UIMethod's hero formulas over small rows of the test's own: the attributes at a level (expected
// values worked out here step by step from the formulas, in single precision), the table rating,
// the fight rating of a record, the formation's sums, a hero the tables lack, and every hero row of
// the content at levels 1, 50 and 100 against hero_formulas.py's independent computation.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace uikittest
{
namespace
{
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UIMethod;
using tavrec::vm::New;
using HeroRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>;
using KindRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Properties>>;
using HeroStore = tavrec::vm::corlib::Dictionary<uint32_t, Ref<HeroProperty>>;

// The rows below and the one added in the edge test are filled by position, so moving a field here
// silently shifts their values. The add fields are the growth per level.
struct HeroNumbers
{
    uint32_t id, stype;
    float str, dex, inte, addStr, addDex, addInt;
    float con, attack, phydef, magdef, addCon, addAttack, addPhydef, addMagdef;
    float hit, rat, cri, criadd, res, blo, pen;
};

// Strength, agility, intelligence and two heroes outside those kinds; fractions that single
// precision cannot hold exactly, so the order of the sums shows.
constexpr HeroNumbers kHeroes[] = {
    {1, 1, 10, 6, 4, 2, 0.7f, 0.3f, 120, 50, 8, 6, 11.1f, 4, 0.9f, 0.45f, 1000, 3, 7, 9, 2, 5, 11},
    {2, 2, 5, 14.2f, 3, 0.6f, 2.35f, 0.2f, 90.5f, 33.3f, 4, 9, 7.7f, 3.1f, 0.5f, 1.25f, 980, 12, 4, 1, 6, 8, 2},
    {3, 3, 4, 5, 17.9f, 0.25f, 0.35f, 3.3f, 70, 41, 2.2f, 12, 6.6f, 5.5f, 0.4f, 2.1f, 1010, 1, 2, 3, 4, 5, 6},
    {4, 0, 9, 9, 9, 1.1f, 1.1f, 1.1f, 100, 60, 10, 10, 10, 6, 1, 1, 1000, 0, 0, 0, 0, 0, 0},
    {5, 7, 9, 9, 9, 1.1f, 1.1f, 1.1f, 100, 60, 10, 10, 10, 6, 1, 1, 1000, 0, 0, 0, 0, 0, 0},
};

// What one point of a main attribute is worth: kind 1 converts strength, 2 agility and 3
// intelligence. One point of strength gives 18.5 life and 1.5 attack, for example.
struct KindNumbers
{
    uint32_t kind;
    float con, attack, phydef, magdef;
};
// Must stay sorted by kind from 1 without gaps, because Kind finds a row by position.
constexpr KindNumbers kKinds[] = {{1, 18.5f, 1.5f, 0.3f, 0.1f}, {2, 9.25f, 1.7f, 0.55f, 0.2f}, {3, 7.75f, 2.1f, 0.15f, 0.65f}};

const KindNumbers& Kind(uint32_t kind)
{
    // Valid for kinds 1 to 3 only. Heroes of kind 0 or 7 exist in the rows, so a hero's stype must
    // not be passed here unchecked.
    return kKinds[kind - 1];
}

// The formulas written out as they read, one value at a time.
struct Expected
{
    float str, dex, inte, con, attack, phydef, magdef, power;
};
// Computes the main attributes first, since life, attack and the defences are all built on them,
// and the rating last from the finished values.
Expected Work(const HeroNumbers& h, uint32_t lv)
{
    // Level 1 means zero steps of growth. The level is unsigned, so 0 would wrap to a huge number;
    // levels start at 1.
    const float g = float(double(lv - 1));
    Expected e{};
    e.str = h.str + g * h.addStr;
    e.dex = h.dex + g * h.addDex;
    e.inte = h.inte + g * h.addInt;
    const KindNumbers &k1 = Kind(1), &k2 = Kind(2), &k3 = Kind(3);
    // The grouping is part of the expected value. Single-precision addition rounds at each step,
    // so adding the same terms in another order can change the last bit, and the tests compare
    // exactly.
    e.con = ((h.con + g * h.addCon) + e.str * k1.con) + e.dex * k2.con + e.inte * k3.con;
    e.phydef = ((h.phydef + g * h.addPhydef) + e.str * k1.phydef) + e.dex * k2.phydef + e.inte * k3.phydef;
    e.magdef = ((h.magdef + g * h.addMagdef) + e.str * k1.magdef) + e.dex * k2.magdef + e.inte * k3.magdef;
    // Attack takes a share from the hero's own main attribute alone, unlike life and the defences,
    // which draw on all three. A kind outside 1 to 3 keeps base and growth.
    e.attack = h.attack + g * h.addAttack;
    if (h.stype == 1)
        e.attack += e.str * k1.attack;
    else if (h.stype == 2)
        e.attack += e.dex * k2.attack;
    else if (h.stype == 3)
        e.attack += e.inte * k3.attack;
    e.power = e.con + 10.0f * e.attack + 5.0f * e.phydef + 5.0f * e.magdef + 1.5f * h.hit + 15.0f * h.rat + 15.0f * h.cri +
              15.0f * h.res + 15.0f * h.blo;
    return e;
}

// Replaces four statics that the formulas read: the hero rows, the conversion rows, the stored
// hero records and the current formation. The old values wait in roots and return in TearDown, so
// a test may edit rows and remove them freely.
class HeroFormulaTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        m_HeroesWas = ConfigsData::cfg_hero.Get();
        m_KindsWas = ConfigsData::cfg_properties.Get();
        m_StoreWas = CHeroData::heros.Get();
        m_TeamWas = UIGlobal::heroTeam.Get();
        ConfigsData::cfg_hero = New<HeroRows>();
        ConfigsData::cfg_properties = New<KindRows>();
        CHeroData::heros = New<HeroStore>();
        // Null stands for no formation having been set, which is a different state from a
        // formation without slots.
        UIGlobal::heroTeam = nullptr;
        for (const HeroNumbers& h : kHeroes)
            AddRow(h);
        for (const KindNumbers& k : kKinds)
        {
            auto row = New<ConfigsData::Properties>();
            row->Stype = k.kind;
            row->con = k.con;
            row->attack = k.attack;
            row->phydef = k.phydef;
            row->Magdef = k.magdef;
            ConfigsData::cfg_properties->Set(k.kind, row);
        }
    }
    void TearDown() override
    {
        ConfigsData::cfg_hero = m_HeroesWas.Get();
        ConfigsData::cfg_properties = m_KindsWas.Get();
        CHeroData::heros = m_StoreWas.Get();
        UIGlobal::heroTeam = m_TeamWas.Get();
        ScriptFrameTest::TearDown();
    }

    // Stores the row under the hero's id and returns it. Tests can call it again for a further
    // hero after SetUp.
    static Ref<ConfigsData::Hero> AddRow(const HeroNumbers& h)
    {
        auto row = New<ConfigsData::Hero>();
        row->id = h.id;
        row->stype = h.stype;
        row->str = h.str, row->dex = h.dex, row->inte = h.inte;
        row->addStr = h.addStr, row->addDex = h.addDex, row->addInt = h.addInt;
        row->con = h.con, row->attack = h.attack, row->phydef = h.phydef, row->magdef = h.magdef;
        row->addCon = h.addCon, row->addAttack = h.addAttack, row->addPhydef = h.addPhydef, row->addMagdef = h.addMagdef;
        row->hit = h.hit, row->rat = h.rat, row->cri = h.cri, row->criadd = h.criadd;
        row->res = h.res, row->blo = h.blo, row->pen = h.pen;
        ConfigsData::cfg_hero->Set(h.id, row);
        return row;
    }

    // A stored record of the hero (Cid) with its leadership and reported capability.
    static void Store(uint32_t key, uint32_t cid, uint32_t needLeader, uint32_t capability)
    {
        // The store's key and the hero's Cid are separate arguments, so a record can lie under a
        // key that is not its hero's id. The formation test depends on that.
        auto hero = New<msg::Hero>();
        hero->set_Cid(cid);
        hero->set_FightCapability(capability);
        auto record = New<HeroProperty>();
        record->hero = hero;
        record->needLeader = needLeader;
        CHeroData::heros->Set(key, record);
    }

    // An id of 0 makes an empty slot, and an empty list makes a formation that exists but has no
    // slots. Each call replaces the whole formation.
    static void Formation(std::initializer_list<uint32_t> heroIds)
    {
        auto slots = New<tavrec::vm::corlib::List<Ref<msg::TeamData>>>();
        for (uint32_t id : heroIds)
        {
            auto slot = New<msg::TeamData>();
            slot->set_HeroId(id);
            slots->Add(slot);
        }
        auto team = New<msg::HeroTeam>();
        team->set_Team(slots);
        UIGlobal::heroTeam = team;
    }

private:
    tavrec::gc::Root<HeroRows> m_HeroesWas;
    tavrec::gc::Root<KindRows> m_KindsWas;
    tavrec::gc::Root<HeroStore> m_StoreWas;
    tavrec::gc::Root<msg::HeroTeam> m_TeamWas;
};

TEST_F(HeroFormulaTest, EachAttributeOfEachKindAtEachLevelIsTheFormulasValueToTheBit)
{
    // Five heroes at six levels, eight values each. Levels 1 and 2 cover no growth and a single
    // step; the high ones let rounding differences show.
    for (const HeroNumbers& h : kHeroes)
        for (uint32_t lv : {1u, 2u, 7u, 50u, 99u, 100u})
        {
            SCOPED_TRACE("hero " + std::to_string(h.id) + " level " + std::to_string(lv));
            const Expected e = Work(h, lv);
            // Plain equality on floats is intended here and below: a tolerance would hide a change
            // in the order of the sums.
            EXPECT_EQ(UIMethod::Str(lv, h.id), e.str);
            EXPECT_EQ(UIMethod::Dex(lv, h.id), e.dex);
            EXPECT_EQ(UIMethod::Int(lv, h.id), e.inte);
            EXPECT_EQ(UIMethod::Con(lv, h.id), e.con);
            EXPECT_EQ(UIMethod::Attack(lv, h.id), e.attack);
            EXPECT_EQ(UIMethod::Phydef(lv, h.id), e.phydef);
            EXPECT_EQ(UIMethod::Magdef(lv, h.id), e.magdef);
            EXPECT_EQ(UIMethod::Power(lv, h.id), e.power);
        }
}

TEST_F(HeroFormulaTest, TheEdgesOfTheLevelFormulas)
{
    const HeroNumbers& strength = kHeroes[0];
    const KindNumbers &k1 = Kind(1), &k2 = Kind(2), &k3 = Kind(3);
    // Level 1: the row's own main attributes and no growth.
    EXPECT_EQ(UIMethod::Str(1, 1), strength.str);
    EXPECT_EQ(UIMethod::Dex(1, 1), strength.dex);
    EXPECT_EQ(UIMethod::Int(1, 1), strength.inte);
    EXPECT_EQ(UIMethod::Con(1, 1), strength.con + strength.str * k1.con + strength.dex * k2.con + strength.inte * k3.con);
    // A kind outside 1 to 3 gets attack without any main attribute, but life and the defences
    // with all three.
    for (uint32_t id : {4u, 5u})
    {
        SCOPED_TRACE(id);
        // Base 60 and 29 steps of 6 give 234, with nothing added for the hero's 9 points in each
        // main attribute.
        EXPECT_EQ(UIMethod::Attack(30, id), 60.0f + 29.0f * 6.0f);
        // Base and growth alone are 390, so anything above that comes from the main attributes.
        EXPECT_GT(UIMethod::Con(30, id), 100.0f + 29.0f * 10.0f);
        EXPECT_EQ(UIMethod::Con(30, id), UIMethod::Con(30, 4)) << "the kind changes only attack";
    }
    // The worked example: a strength hero at level 5.
    AddRow({9, 1, 10, 0, 0, 2, 0, 0, 0, 50, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // 10 + 4 * 2 = 18, as level 5 is four steps above level 1.
    EXPECT_EQ(UIMethod::Str(5, 9), 18.0f);
    // 50 + 4 * 4 = 66 from base and growth, and 18 strength at 1.5 adds 27, which makes 93.
    EXPECT_EQ(UIMethod::Attack(5, 9), 93.0f);
    // Critical damage and penetration do not enter the rating.
    const float power = UIMethod::Power(40, 2);
    Ref<ConfigsData::Hero> row;
    // The reference points at the stored row and not at a copy, so the edits below reach the
    // formulas. The rise after changing hit confirms it.
    ASSERT_TRUE(ConfigsData::cfg_hero->TryGetValue(2, &row));
    row->criadd = 5000;
    row->pen = 7000;
    EXPECT_EQ(UIMethod::Power(40, 2), power);
    // Two points at 1.5 each raise the rating by 3. This also shows that the unchanged rating
    // above was not a stale result.
    row->hit += 2;
    EXPECT_EQ(UIMethod::Power(40, 2), power + 3.0f) << "hit weighs 1.5";
}

TEST_F(HeroFormulaTest, AMissingRowGivesZeroAndIsLoggedOncePerHero)
{
    GameLogOn logging;
    ovrintest::LogCapture log;
    // Six calls through two different methods ask for the same absent hero, and together they may
    // log one line.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(UIMethod::Con(10, 4242), 0.0f);
        EXPECT_EQ(UIMethod::Power(10, 4242), 0.0f);
    }
    EXPECT_EQ(log.CountMessagesContaining("cfg_hero has no row 4242"), 1u);
    // A missing conversion row leaves every value empty, and is not logged here.
    ConfigsData::cfg_properties->Remove(2);
    // Hero 1 is a strength hero and the removed row converts agility, yet his attack is still 0:
    // the formulas want all three conversion rows before they give anything.
    EXPECT_EQ(UIMethod::Attack(10, 1), 0.0f);
    EXPECT_EQ(UIMethod::Power(10, 1), 0.0f);
    EXPECT_EQ(log.CountMessagesContaining("no row"), 1u) << "a conversion row is the content check's to report";
}

TEST_F(HeroFormulaTest, TheFightRatingOfARecord)
{
    // The expected field is a figure worked by hand. A 0 there means that only the step-by-step
    // sum in the loop is compared, not that the rating is 0.
    struct Case
    {
        const char* name;
        float con, attack, phydef, magdef, hit, rat, cri, criadd, res, blo, pen;
        float expected;
    };
    // With everything at zero the hit term is 15 * (0 - 1000) = -15000, and a fifth of it is
    // -3000. In the ratings case hit 1001 counts as one point, so five terms of 15 and two of 8
    // make 91, or 18.2.
    const Case cases[] = {
        {"all zero", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -3000.0f},
        {"hit at 1000 counts nothing", 0, 0, 0, 0, 1000, 0, 0, 0, 0, 0, 0, 0.0f},
        {"life twice", 250, 0, 0, 0, 1000, 0, 0, 0, 0, 0, 0, 100.0f},
        {"attack 10, defences 5", 0, 3, 4, 5, 1000, 0, 0, 0, 0, 0, 0, (30.0f + 20.0f + 25.0f) / 5.0f},
        {"ratings 15, block and penetration 8", 0, 0, 0, 0, 1001, 1, 1, 1, 1, 1, 1, (15.0f * 5 + 16.0f) / 5.0f},
        {"bonuses held by the record count", 1234.5f, 321.25f, 77.7f, 66.6f, 1105, 12, 9, 33, 4, 7, 21, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto hp = New<HeroProperty>();
        hp->con = c.con, hp->attack = c.attack, hp->phydef = c.phydef, hp->magdef = c.magdef, hp->hit = c.hit;
        hp->rat = c.rat, hp->cri = c.cri, hp->criadd = c.criadd, hp->res = c.res, hp->blo = c.blo, hp->pen = c.pen;
        // Built up one addition at a time in the order of the formula, so that the exact
        // comparison below sees the same rounding. Unlike the table rating, this one counts life
        // twice and includes critical damage and penetration.
        float s = c.con + c.con;
        s += 10.0f * c.attack;
        s += 5.0f * c.phydef;
        s += 5.0f * c.magdef;
        s += 15.0f * (c.hit - 1000.0f);
        s += 15.0f * c.rat;
        s += 15.0f * c.cri;
        s += 15.0f * c.criadd;
        s += 15.0f * c.res;
        s += 8.0f * c.blo;
        s += 8.0f * c.pen;
        EXPECT_EQ(UIMethod::HeroFight(hp), s / 5.0f);
        // The hand-worked figures are compared with a small tolerance, because they are not summed
        // in the formula's order.
        if (c.expected != 0)
            EXPECT_FLOAT_EQ(UIMethod::HeroFight(hp), c.expected);
    }
}

TEST_F(HeroFormulaTest, TheFormationsLeadershipAndCapability)
{
    // The formation flag separates a null formation from an empty one, as the slot list is empty
    // in both.
    struct Case
    {
        const char* name;
        bool formation;
        std::initializer_list<uint32_t> slots;
        uint32_t leadership;
        int32_t capability;
    };
    // Heroes 11 (leader 3, capability 1000), 12 (5, 2500) and 13 (7, 40), the last stored under
    // another key.
    const Case cases[] = {
        {"no formation yet", false, {}, 0, 0},
        {"an empty formation", true, {}, 0, 0},
        {"only empty slots", true, {0, 0, 0}, 0, 0},
        {"two heroes", true, {11, 0, 12}, 8, 3500},
        {"a hero in two slots counts twice", true, {12, 12}, 10, 5000},
        {"a hero the store lacks adds nothing", true, {11, 99}, 3, 1000},
        {"leadership finds a record by its hero", true, {13}, 7, 0},
    };
    Store(11, 11, 3, 1000);
    Store(12, 12, 5, 2500);
    // Leadership looks for the record whose hero has Cid 13 and finds 7. Capability looks under
    // key 13, where nothing is stored, and so adds 0.
    Store(300, 13, 7, 40);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each case, or the formation of the case before would remain for one that
        // wants none.
        UIGlobal::heroTeam = nullptr;
        if (c.formation)
            Formation(c.slots);
        EXPECT_EQ(UIMethod::CurrentLeadership(), c.leadership);
        EXPECT_EQ(UIMethod::AllFightCapability(), c.capability);
    }
    // The sum is signed and wraps.
    Store(14, 14, 0, 0x7FFFFFFFu);
    Formation({14, 11});
    // The expected sum is formed in unsigned arithmetic, where overflow is defined, and then
    // converted: 2147483647 + 1000 comes out as -2147482649.
    EXPECT_EQ(UIMethod::AllFightCapability(), int32_t(0x7FFFFFFFu + 1000u));
}

// Reads in binary mode so that line ends arrive unchanged. A file that cannot be opened gives an
// empty string and no error, which leaves its table without rows.
std::string HeroFormulaFileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_F(HeroFormulaTest, EveryContentHeroAtLevelsOneFiftyAndAHundredMatchesTheIndependentComputation)
{
    // The fixture's small rows must go first, or they would be counted among the content's heroes
    // and mixed with its conversion rows.
    ConfigsData::cfg_hero->Clear();
    ConfigsData::cfg_properties->Clear();
    const std::string tables = OVRIN_CONTENT_TABLES;
    for (const char* table : {"Hero", "HeroPto"})
        ConfigsData::ReadConfigText(Text(table), Text(HeroFormulaFileText(tables + "/" + table + ".csv").c_str()));
    std::vector<std::string> theirs;
    // The three numbers at the end are the levels, and the factor 3 in the count below has to
    // agree with them.
    const std::string command = "python3 " + std::string(OVRIN_GAMEUI_TESTS) + "/hero_formulas.py " + tables + " 1 50 100";
    // If the process cannot be started the list stays empty, and the count against the loaded
    // heroes fails.
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char line[512];
        // Each output line is cut at its newline, as the comparison below is on whole lines
        // without one.
        while (std::fgets(line, sizeof line, pipe) != nullptr)
            theirs.emplace_back(std::string(line, std::strcspn(line, "\n")));
        pclose(pipe);
    }
    // Checked before the loop, because a script that stopped early would otherwise leave the
    // remaining heroes unchecked.
    ASSERT_EQ(theirs.size(), size_t(ConfigsData::cfg_hero->Count()) * 3) << "one line a hero and level";
    for (const std::string& expected : theirs)
    {
        uint32_t id = 0, lv = 0;
        // Only id and level are parsed. The values stay as text and are compared as the script
        // printed them.
        ASSERT_EQ(std::sscanf(expected.c_str(), "%u %u", &id, &lv), 2) << expected;
        std::string ours = std::to_string(id) + " " + std::to_string(lv);
        // The order of the values is part of the format: it must match the columns the script
        // prints, with the rating last.
        for (float value : {UIMethod::Str(lv, id), UIMethod::Dex(lv, id), UIMethod::Int(lv, id), UIMethod::Con(lv, id),
                            UIMethod::Attack(lv, id), UIMethod::Phydef(lv, id), UIMethod::Magdef(lv, id), UIMethod::Power(lv, id)})
        {
            char text[32];
            // Nine significant digits are enough to tell any two single-precision values apart, so
            // equal text means equal floats. Widening to double changes nothing in the value.
            std::snprintf(text, sizeof text, " %.9g", double(value));
            ours += text;
        }
        // Comparing the full line makes a failure show the hero, the level and all eight values of
        // both sides together.
        EXPECT_EQ(ours, expected);
    }
}
}
}
