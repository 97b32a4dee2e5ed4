// A rune played on a hero through the battle rules: its damage by its row's formula and the two
// sides' power, defence and level; its targets and the hits and buffs its record lists (a chain as
// one record of the chained cells, every other buff one per target, the rounds and triggers packed);
// the buff formulas; the rune talents that scale its buffs or raise it to its kind's last level; the
// action id the record takes effect at; and the round system handing the record on.

#include "Game/Battle/FuwenManager.tav.h"
#include "Game/Battle/Rules/CALGSKILL.tav.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/Rules/MainWarManager.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::BuffData;
using gamebattle::CALGSKILL;
using gamebattle::CGiftbase;
using gamebattle::ClreRune;
using gamebattle::FuwenManager;
using gamebattle::MainWarManager;
using gamebattle::RuneCell;
using gamebattle::ServerClinet;
using gamebattle::ZemmoHero;
using gamebattle::ZemmoHeroState;
using gamebattle::ZemmoManager;
using gamebattle::ZemmoTeam;
using gamedata::ConfigsData;
using tavrec::vm::New;

// Area rules of the rune tables: 1 the hero alone, 2 its whole team (the hero first).
constexpr uint32_t kAlone = 1;
constexpr uint32_t kWholeTeam = 2;

struct RuneRow
{
    uint32_t id;
    uint32_t harms = 1;
    uint32_t pct = 50;
    uint32_t real = 7;
    uint32_t area = kWholeTeam;
    uint32_t buffs[3] = {0, 0, 0};
    uint32_t kind = 0;
    uint32_t level = 1;
};

struct BuffRowFields
{
    int id;
    int type = 7;
    int formula = 4;
    int harmNum = 12;
    int harmRatio = 30;
    int bout = 2;
    int triggers = 3;
    int shixue = 0;
    uint32_t area = kWholeTeam;
};

class RuneActionTest : public BattleTest
{
public:
    struct Hit
    {
        int team, cell, hurt;
        bool operator==(const Hit&) const = default;
    };

    struct Laid
    {
        int team, cell, id, packed, value;
        std::string chain;
        bool operator==(const Laid&) const = default;
    };

protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        ConfigsData::cfg_runeSkill->Clear();
        ConfigsData::cfg_HeroBuff->Clear();
        m_Battle = StartBattle();
        OpenSides(Ref<ZemmoManager>(m_Battle));
        m_Battle->AllgongjiliL = 1200;
        m_Battle->AllgongjiliR = 3000;
        Side(1)->defense = 700;
        Side(1)->leve = 4.0f;
        Side(2)->defense = 400;
        Side(2)->leve = 2.5f;
        m_Rules = New<CALGSKILL>();
    }

    void TearDown() override
    {
        m_Rules = nullptr;
        m_Battle = nullptr;
        FuwenManager::_inst = nullptr;
        ConfigsData::cfg_runeSkill->Clear();
        ConfigsData::cfg_HeroBuff->Clear();
        BattleTest::TearDown();
    }

    static Ref<ZemmoTeam> Side(int team) { return ZemmoTeam::OfSide(team); }

    Ref<ZemmoHero> Hero(int team, int cell, int life = 1000)
    {
        Ref<ZemmoHero> hero = MakeFighter(team, cell);
        hero->Mam_lift = life;
        hero->Cur_lift = life;
        hero->attack = 250.7f;
        return hero;
    }

    static void Rune(const RuneRow& fields)
    {
        auto row = New<ConfigsData::TxtRuneSkill>();
        row->runeId = fields.id;
        row->specificHarms = fields.harms;
        row->PCTHarm = fields.pct;
        row->realHarm = fields.real;
        row->skillPos = fields.area;
        row->targetNum = 9;
        row->target = 2;
        row->buff1 = fields.buffs[0];
        row->buff2 = fields.buffs[1];
        row->buff3 = fields.buffs[2];
        row->type = fields.kind;
        row->lv = fields.level;
        ConfigsData::cfg_runeSkill->Set(fields.id, row);
    }

    static void Buff(const BuffRowFields& fields)
    {
        auto row = New<ConfigsData::HeroBuff>();
        row->id = fields.id;
        row->type = fields.type;
        row->gongshi = fields.formula;
        row->harm_num = fields.harmNum;
        row->harmratio = fields.harmRatio;
        row->bout = fields.bout;
        row->chufacishu = fields.triggers;
        row->shixue = fields.shixue;
        row->pos = int32_t(fields.area);
        row->target_num = 9;
        row->target = 2;
        ConfigsData::cfg_HeroBuff->Set(fields.id, row);
    }

    // A rune talent of the hero for the rune id.
    static void Talent(Ref<ZemmoHero> hero, uint32_t rune, int type, int amount, int percentage)
    {
        auto gift = New<CGiftbase>();
        gift->Target->Add(int32_t(rune));
        gift->One_All = type;
        gift->I_baifangshishu = amount;
        gift->IS_percentage = percentage;
        Ref<gamebattle::CGiftMessages>(hero->GiftMessages)->GiftRune->Add(gift);
    }

    std::vector<Hit> Hits() const
    {
        std::vector<Hit> hits;
        for (int32_t i = 0; i < m_Rules->runeData->skill->Count(); ++i)
        {
            Ref<RuneCell> cell = m_Rules->runeData->skill->Get(i);
            hits.push_back({cell->Team, cell->pos_cell, cell->hurt});
        }
        return hits;
    }

    std::vector<Laid> Buffs() const
    {
        std::vector<Laid> laid;
        for (int32_t i = 0; i < m_Rules->runeData->buffData->Count(); ++i)
        {
            Ref<BuffData> buff = m_Rules->runeData->buffData->Get(i);
            laid.push_back({buff->Team, buff->pos_cell, buff->ID, buff->Buff_num, buff->buffdata,
                            buff->stru_data.Get() != nullptr ? tavrec::vm::String::ToUtf8(buff->stru_data) : ""});
        }
        return laid;
    }

    tavrec::gc::Root<ZemmoManager> m_Battle;
    tavrec::gc::Root<CALGSKILL> m_Rules;
};

std::ostream& operator<<(std::ostream& out, const RuneActionTest::Hit& hit)
{
    return out << hit.team << ":" << hit.cell << " hurt " << hit.hurt;
}

std::ostream& operator<<(std::ostream& out, const RuneActionTest::Laid& laid)
{
    return out << laid.id << "@" << laid.team << ":" << laid.cell << " x" << laid.packed << " = " << laid.value << " " << laid.chain;
}

TEST_F(RuneActionTest, RuneDamageFollowsItsFormulaAndTheTwoSides)
{
    struct Case
    {
        const char* what;
        int heroTeam;
        uint32_t harms, pct, real;
        int hurt;
    };
    // Left power 1200, right 3000; defence left 700, right 400; level left 4, right 2.5.
    const Case cases[] = {
        {"kind 1 on the right: the left's power", 2, 1, 50, 7, 1200 * 50 / 100 + 7},
        {"kind 1 on the left: the right's power", 1, 1, 50, 7, 3000 * 50 / 100 + 7},
        {"kind 2 on the right: left power over right defence, the left's level", 2, 2, 80, 10, 80 * (1200 - 400) / 100 + 40},
        {"kind 2 on the left: right power over left defence, the right's level", 1, 2, 80, 10, 80 * (3000 - 700) / 100 + 25},
        {"kind 1 of nothing still hurts 1", 2, 1, 0, 0, 1},
        {"kind 2 below the defence: only the level's part", 2, 2, 80, 0, 1},
        {"no formula: no hit recorded", 2, 0, 80, 10, 0},
        {"an unknown formula: no hit recorded", 2, 3, 80, 10, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Battle->AllgongjiliL = c.harms == 2 && c.real == 0 ? 300 : 1200;
        // The sides exchanged: the hero's own side's power against the other side's defence.
        m_Rules->F_hero = Hero(c.heroTeam, 5);
        m_Rules->OnAllpower(1);
        EXPECT_EQ(m_Rules->Fuallhand, c.heroTeam == 2 ? 3000 : m_Battle->AllgongjiliL);
        EXPECT_EQ(m_Rules->defense, c.heroTeam == 2 ? 700 : 400);
        Ref<ZemmoHero> hero = Hero(c.heroTeam, 5);
        Rune({.id = 501, .harms = c.harms, .pct = c.pct, .real = c.real, .area = kAlone});
        m_Rules->RunFewen(501, hero);
        const std::vector<Hit> expected = c.hurt >= 1 ? std::vector<Hit>{{c.heroTeam, 5, c.hurt}} : std::vector<Hit>{};
        EXPECT_EQ(Hits(), expected);
        EXPECT_EQ(m_Rules->runeData->ID, 501);
        EXPECT_EQ(m_Rules->runeData->Team, c.heroTeam);
        EXPECT_EQ(m_Rules->runeData->pos_cell, 5);
        EXPECT_EQ(m_Rules->bout, 0);
    }
}

TEST_F(RuneActionTest, ARuneRecordsAHitPerTargetAndItsBuffsOnTheirCells)
{
    Ref<ZemmoHero> centre = Hero(2, 5);
    Hero(2, 1);
    Hero(2, 9);
    Hero(1, 5);
    Buff({.id = 61, .type = 37, .formula = 4, .harmNum = 12, .bout = 2, .triggers = 3});
    Buff({.id = 62, .type = 7, .formula = 5, .harmRatio = 30, .bout = 0, .triggers = 0});
    Rune({.id = 502, .buffs = {61, 0, 62}});
    m_Rules->RunFewen(502, centre);
    const int hurt = 1200 * 50 / 100 + 7;
    EXPECT_EQ(Hits(), (std::vector<Hit>{{2, 5, hurt}, {2, 1, hurt}, {2, 9, hurt}})) << "the team of the hero, the hero first";
    EXPECT_EQ(m_Rules->F_listhurt->Count(), 3);
    EXPECT_EQ(Buffs(), (std::vector<Laid>{
                           {2, 5, 61, 203, 12, "5F1F9F"},
                           {2, 5, 62, 101, 30, ""},
                           {2, 1, 62, 101, 30, ""},
                           {2, 9, 62, 101, 30, ""},
                       }))
        << "a chain is one record on the hero; rounds and triggers below 1 pack as 1 round and 1 trigger";
    EXPECT_EQ(m_Rules->Buffhurt2->Count(), 0);
    EXPECT_EQ(m_Rules->Buffhurt3->Count(), 0);

    // A new rune replaces the record.
    Ref<ClreRune> first = m_Rules->runeData;
    Rune({.id = 503, .harms = 0, .area = kAlone});
    m_Rules->RunFewen(503, centre);
    EXPECT_NE(m_Rules->runeData.Get(), first.Get());
    EXPECT_TRUE(Hits().empty());
    EXPECT_EQ(first->skill->Count(), 3);
}

TEST_F(RuneActionTest, BuffValuesFollowTheirFormula)
{
    struct Case
    {
        const char* what;
        int heroTeam;
        int formula, harmNum, harmRatio, shixue, life;
        int value;
    };
    // The hero's maximum life is 1000 and its base attack 250.7; left power 1200, right 3000.
    const Case cases[] = {
        {"1: the hero's side's power, left", 1, 1, 5, 10, 0, 1000, 5 + 120},
        {"1: the hero's side's power, right", 2, 1, 5, 10, 0, 1000, 5 + 300},
        {"2: of the base attack, truncated first", 2, 2, 5, 10, 0, 1000, 25 + 5},
        {"3: per life lost", 2, 3, 4, 0, 100, 650, 3 * 4},
        {"3: nothing lost gives the rounds", 2, 3, 4, 0, 100, 1000, 2},
        {"3: no step gives the rounds", 2, 3, 4, 0, 0, 650, 2},
        {"4: the flat amount", 2, 4, 9, 10, 0, 1000, 9},
        {"5: the ratio", 2, 5, 9, 10, 0, 1000, 10},
        {"6: the left's power and the life lost", 2, 6, 5, 10, 100, 650, 5 + 120 + 3 * 5},
        {"6: without life lost", 2, 6, 5, 10, 100, 1000, 125},
        {"an unknown formula gives the rounds", 2, 9, 5, 10, 0, 1000, 2},
        {"a value of 0 gives the rounds", 2, 4, 0, 10, 0, 1000, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ZemmoHero> hero = Hero(c.heroTeam, 3);
        hero->Cur_lift = c.life;
        Buff({.id = 63, .formula = c.formula, .harmNum = c.harmNum, .harmRatio = c.harmRatio, .bout = 2, .shixue = c.shixue,
              .area = kAlone});
        EXPECT_EQ(m_Rules->Buffdata(ConfigsData::Getcfg_herobuff(63), hero), c.value);
    }
}

TEST_F(RuneActionTest, RuneTalentsScaleTheBuffsOrRaiseTheRune)
{
    struct Case
    {
        const char* what;
        int type, amount, percentage;
        int packed, value;
    };
    // The buff: 2 rounds, 3 triggers, value 12.
    const Case cases[] = {
        {"type 3 flat 2: two more rounds and triggers, 2 more of value", 3, 2, 2, 405, 14},
        {"type 3 at 50 percent: half the value", 3, 50, 1, 203, 6},
        {"type 3 of no kind: the value as it is", 3, 50, 0, 203, 12},
        {"no talent", 0, 0, 0, 203, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ZemmoHero> hero = Hero(2, 4);
        if (c.type != 0)
            Talent(hero, 504, c.type, c.amount, c.percentage);
        Buff({.id = 64, .harmNum = 12, .area = kAlone});
        Rune({.id = 504, .area = kAlone, .buffs = {64, 0, 0}});
        m_Rules->RunFewen(504, hero);
        EXPECT_EQ(Buffs(), (std::vector<Laid>{{2, 4, 64, c.packed, c.value, ""}}));
    }

    // Type 4 plays the last level of the rune's kind on the board's table; a kind of one level stays.
    Ref<engine::GameObject> board = MakeObject("rune board");
    FuwenManager::_inst = engine::ComponentAs<FuwenManager>(board->AddComponent(engine::TypeObjectOf<FuwenManager>()).Get());
    Rune({.id = 511, .pct = 10, .real = 0, .area = kAlone, .kind = 5, .level = 1});
    Rune({.id = 513, .pct = 30, .real = 0, .area = kAlone, .kind = 5, .level = 3});
    Rune({.id = 512, .pct = 20, .real = 0, .area = kAlone, .kind = 5, .level = 2});
    Rune({.id = 521, .pct = 10, .real = 0, .area = kAlone, .kind = 6, .level = 1});
    Ref<ZemmoHero> raised = Hero(2, 6);
    Talent(raised, 511, 4, 0, 0);
    Talent(raised, 521, 4, 0, 0);
    m_Rules->RunFewen(511, raised);
    EXPECT_EQ(Hits(), (std::vector<Hit>{{2, 6, 1200 * 30 / 100}}));
    EXPECT_EQ(m_Rules->runeData->ID, 511) << "the record keeps the rune played";
    m_Rules->RunFewen(521, raised);
    EXPECT_EQ(Hits(), (std::vector<Hit>{{2, 6, 1200 * 10 / 100}}));
}

TEST_F(RuneActionTest, TheRecordTakesEffectAfterTheActionUnderWay)
{
    struct Case
    {
        const char* what;
        ZemmoHeroState state;
        int warId;
    };
    const Case cases[] = {
        {"standing: the next action", ZemmoHeroState::stand, 8},
        {"reserved for its attack", ZemmoHeroState::attack_reserve, 7},
        {"attacking", ZemmoHeroState::attack_runing, 7},
        {"ending its attack", ZemmoHeroState::attack_end, 7},
        {"fallen", ZemmoHeroState::dead, 8},
    };
    Rune({.id = 505, .area = kAlone});
    m_Rules->warAlg->ID_war = 7;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ZemmoHero> hero = Hero(2, 2);
        hero->herostate = c.state;
        m_Rules->RunFewen(505, hero);
        EXPECT_EQ(Ref<ClreRune>(m_Rules->GetRune())->ID_war, c.warId);
    }
    // Without a hero the record is left as it is.
    m_Rules->RunFewen(505, nullptr);
    EXPECT_EQ(m_Rules->F_hero.Get(), nullptr);
    EXPECT_EQ(Ref<ClreRune>(m_Rules->GetRune())->ID_war, 0);
}

TEST_F(RuneActionTest, TheRoundSystemHandsTheRecordOnWithWhoPlacedIt)
{
    struct Case
    {
        const char* what;
        gamebattle::WarType type;
        bool online;
        int applied, sent;
    };
    const Case cases[] = {
        {"a story battle applies it here", gamebattle::WarType::Chapter, false, 1, 0},
        {"a networked battle sends it", gamebattle::WarType::VS_TeamPVPSeq, true, 0, 1},
        {"a versus battle applies and sends it", gamebattle::WarType::VSPVP, false, 1, 1},
    };
    Rune({.id = 506, .area = kAlone});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Battle->wartype = c.type;
        m_Battle->Servercline = New<ServerClinet>();
        m_Battle->Servercline->internet = c.online;
        auto bouts = New<MainWarManager>();
        bouts->RuneRuning(506, Hero(2, 7), 2);
        EXPECT_EQ(bouts->rune->ID, 506);
        EXPECT_EQ(bouts->rune->account, 2);
        EXPECT_EQ(bouts->rune->ID_war, 1);
        EXPECT_EQ(bouts->rune->skill->Count(), 1);
        EXPECT_EQ(bouts->runesApplied, c.applied);
        EXPECT_EQ(bouts->runesSent, c.sent);
    }
}

TEST_F(RuneActionTest, MissingRowsAreSaidAndTheRuneGoesOn)
{
    Ref<ZemmoHero> hero = Hero(2, 5);
    ovrintest::LogCapture log;
    m_Rules->RunFewen(599, hero);
    EXPECT_EQ(m_Rules->runeData->ID, 599);
    EXPECT_TRUE(Hits().empty());
    EXPECT_TRUE(Buffs().empty());
    EXPECT_TRUE(log.HasMessageContaining("no rune-skill row 599"));

    // A buff without its row is left out; the rune's other buff and hit stay.
    Buff({.id = 65, .area = kAlone});
    Rune({.id = 507, .area = kAlone, .buffs = {66, 65, 0}});
    m_Rules->RunFewen(507, hero);
    EXPECT_EQ(Hits().size(), 1u);
    EXPECT_EQ(Buffs(), (std::vector<Laid>{{2, 5, 65, 203, 12, ""}}));
    EXPECT_TRUE(log.HasMessageContaining("no hero-buff row 66"));
}

TEST_F(RuneActionTest, TheSidesTotalsCountTheLivingHeroes)
{
    Ref<ZemmoHero> a = Hero(1, 1);
    Ref<ZemmoHero> b = Hero(1, 4);
    Ref<ZemmoHero> fallen = Hero(1, 7);
    a->lv = 3.0f;
    b->lv = 6.0f;
    fallen->Cur_lift = 0;
    a->phydef = 10.0f;
    a->magdef = 20.0f;
    b->phydef = 30.0f;
    b->magdef = 40.0f;
    m_Battle->OnAllgongjiliL();
    EXPECT_EQ(Side(1)->num_hero, 2);
    EXPECT_EQ(Side(1)->get_Defense(), a->get_getPhydef() + a->get_getMagdef() + b->get_getPhydef() + b->get_getMagdef());
    EXPECT_FLOAT_EQ(Side(1)->get_Leve(), 4.5f);
    EXPECT_EQ(m_Battle->AllgongjiliL, a->get_getAttacak() + b->get_getAttacak());
    EXPECT_EQ(Side(2)->num_hero, 0);
    EXPECT_FLOAT_EQ(Side(2)->get_Leve(), 0.0f);
    EXPECT_EQ(m_Battle->AllgongjiliR, 0);
}
}
}
