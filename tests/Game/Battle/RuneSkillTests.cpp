// A placed rune skill on the field: the hits it deals (a hurt of 0 only in tutorial battles, an index
// past the hits nothing), the life change every hit goes through (invulnerable heroes healed but not
// hurt, life exactly 0 felling the hero once, with its death talents, death buffs and death clip),
// its buffs laid last entry first, a rune of a fallen hero dealing its record's hits without the
// effect; the rune cell that receives it, holds it on its side's slot and plays its trigger; and the
// dealer that drops an empty deck's card.

#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/FuwenSkill.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/HeroGameData.tav.h"
#include "Game/Battle/Rules/CALGSKILL.tav.h"
#include "Game/Battle/Rules/CALGRuneBase.tav.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/Rules/MFuwen.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/BuffData.tav.h"
#include "Game/Msg/Classes/ClreRune.tav.h"
#include "Game/Msg/Classes/RuneCell.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::CALGSKILL;
using gamebattle::CBuffBase;
using gamebattle::CBuffManager;
using gamebattle::ClreRune;
using gamebattle::FuwenCell;
using gamebattle::FuwenSkill;
using gamebattle::RuneCell;
using gamebattle::ServerClinet;
using gamebattle::WarMainUI;
using gamebattle::WarType;
using gamebattle::ZemmoBuff;
using gamebattle::ZemmoHero;
using gamebattle::ZemmoManager;
using gamedata::ConfigsData;
using tavrec::vm::New;
using uikit::UISprite;

// Shared setup for the rune tests: every test gets a running battle with both sides opened and an
// empty rune table. The helpers build heroes, skills, buff records and cells with known values, so
// the expected numbers can be worked out from the test alone.
class RuneSkillTest : public BattleTest
{
protected:
    // The rune table is static and outlives a single test, so it is emptied before the battle
    // starts; a row left by an earlier test could otherwise be found under the same id.
    void SetUp() override
    {
        BattleTest::SetUp();
        ConfigsData::cfg_runeSkill->Clear();
        m_Battle = StartBattle();
        OpenSides(Ref<ZemmoManager>(m_Battle));
    }

    // Undoes the setup in reverse: the battle is let go and the rows of this test removed before
    // the base fixture takes down what it built.
    void TearDown() override
    {
        m_Battle = nullptr;
        ConfigsData::cfg_runeSkill->Clear();
        BattleTest::TearDown();
    }

    // Makes a fighter with maximum and current life equal, and keeps the float copy in step with
    // them. A test that wants a wounded hero lowers Cur_lift afterwards, which leaves the maximum
    // that caps healing as it was.
    Ref<ZemmoHero> Hero(int team, int cell, int life = 1000)
    {
        Ref<ZemmoHero> hero = MakeFighter(team, cell);
        hero->Mam_lift = life;
        hero->Cur_lift = life;
        hero->life = float(life);
        return hero;
    }

    // A rune skill of the owner, hitting the hero for the hurt when there is one.
    static Ref<FuwenSkill> Skill(Ref<ZemmoHero> owner, Ref<ZemmoHero> hero = nullptr, int hurt = 0)
    {
        auto skill = New<FuwenSkill>();
        skill->heroone = owner;
        // Without a hero the hit list stays empty, while a hurt of 0 or below is still entered.
        // The tests of such hurts need that, because the skill and not this helper has to decide
        // what they do.
        if (hero.Get() != nullptr)
        {
            auto hit = New<FuwenSkill::Hurtlist>();
            hit->hero = hero;
            hit->hurt = hurt;
            skill->listhurt->Add(hit);
        }
        return skill;
    }

    // A buff record of the kind, as a rune's buff rows give it.
    static Ref<ZemmoBuff> Record(int id, int type, int bout = 2)
    {
        // The bout and the trigger count are written on both the row and the record built from it,
        // so a test can count on them whatever the constructor takes over from the row.
        auto row = New<ConfigsData::HeroBuff>();
        row->id = id;
        row->type = type;
        row->bout = bout;
        row->result = 1;
        row->chufacishu = 3;
        row->lv = 1;
        auto record = New<ZemmoBuff>(row);
        record->bout = bout;
        record->i_chufacishu = 3;
        record->buffdata = 10;
        return record;
    }

    static Ref<UISprite> Sprite(Ref<engine::GameObject> on)
    {
        // AddComponent returns a general component reference, so the result is narrowed to the
        // sprite type before it is handed out.
        return engine::ComponentAs<uikit::UISprite>(on->AddComponent(engine::TypeObjectOf<uikit::UISprite>()).Get());
    }

    // A cell of the side with a living hero and both sprites.
    Ref<FuwenCell> Cell(int team, int id)
    {
        // The two sprites are separate objects, so a test can tell which one a placed rune has
        // drawn its icon on. The hero is bound through SendHero2, which leaves the cell in the
        // state none and not in Init.
        Ref<engine::GameObject> go = MakeObject("rune cell");
        Ref<FuwenCell> cell = engine::ComponentAs<FuwenCell>(go->AddComponent(engine::TypeObjectOf<FuwenCell>()).Get());
        cell->ID = id;
        cell->TeamID = team;
        cell->sprite = Sprite(MakeObject("cell sprite"));
        cell->sprite2 = Sprite(MakeObject("cell sprite 2"));
        cell->SendHero2(Hero(team, id));
        return cell;
    }

    // The fixture is a plain C++ object, so the managed battle is held through a collector root
    // for as long as a test runs.
    tavrec::gc::Root<ZemmoManager> m_Battle;
};

// Life alone cannot tell a hit of 0 from no hit, as both leave 1000; the count of hit clips
// separates them. A target made afresh for each case starts at 1000, so a hurt of 40 leaves 960.
TEST_F(RuneSkillTest, HitsDealTheirHurtByTheBattleKind)
{
    struct Case
    {
        const char* what;
        bool tutorial;
        int hurt;
        int index;
        int life;
        int hitClips;
    };
    // The skill built below has a single entry, so 0 is its one valid index; 1 is the first index
    // past the end and -1 lies before the start.
    const Case cases[] = {
        {"a hurt of 40 outside tutorials", false, 40, 0, 960, 1},
        {"a hurt of 0 deals nothing outside tutorials", false, 0, 0, 1000, 0},
        {"a hurt of 0 is a hit of 0 in a tutorial", true, 0, 0, 1000, 1},
        {"a negative hurt heals in a tutorial only", true, -30, 0, 1000, 0},
        {"a negative hurt deals nothing outside", false, -30, 0, 1000, 0},
        {"the end index does nothing", false, 40, 1, 1000, 0},
        {"the end index does nothing in a tutorial", true, 40, 1, 1000, 0},
        {"a negative index does nothing", true, 40, -1, 1000, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The battle is shared by all cases, so its kind is set again for each and must be in
        // place before OnAttack decides whether a hurt of 0 counts.
        m_Battle->wartype = c.tutorial ? WarType::Guide : WarType::Chapter;
        Ref<ZemmoHero> target = Hero(2, 1);
        Ref<FuwenSkill> skill = Skill(Hero(1, 1), target, c.hurt);
        skill->OnAttack(c.index);
        EXPECT_EQ(target->Cur_lift, c.life);
        EXPECT_EQ(target->hitClips, c.hitClips);
    }
}

// Attack works through the whole hit list in one call, but only when the skill's target is 1 or 2.
// The first hero then goes from 1000 to 970, while a target of 0 leaves both heroes untouched.
TEST_F(RuneSkillTest, AllHitsAtOnceOnlyForARuneOfEitherSide)
{
    struct Case
    {
        const char* what;
        uint32_t target;
        int first, second;
    };
    const Case cases[] = {
        {"a rune for the own team", 1, 970, 1000},
        {"a rune for the other team", 2, 970, 1000},
        {"a rune of no side deals nothing", 0, 1000, 1000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ZemmoHero> first = Hero(2, 1);
        Ref<ZemmoHero> second = Hero(2, 2);
        Ref<FuwenSkill> skill = Skill(Hero(1, 1), first, 30);
        // A second entry with a hurt of 0 stands behind the real one. Its hero must keep full life
        // and play no clip, which shows that the entry is skipped and not dealt as a hit of 0.
        auto none = New<FuwenSkill::Hurtlist>();
        none->hero = second;
        none->hurt = 0;
        skill->listhurt->Add(none);
        skill->target = c.target;
        skill->Attack();
        EXPECT_EQ(first->Cur_lift, c.first);
        EXPECT_EQ(second->Cur_lift, c.second) << "a hurt of 0 is no hit";
        EXPECT_EQ(second->hitClips, 0);
    }
}

// OnHurtHp takes a signed change, negative for damage and positive for healing. 500 with -120
// gives 380, while 950 with 120 would give 1070 and is held at the maximum of 1000.
TEST_F(RuneSkillTest, EveryLifeChangeGoesThroughOneRule)
{
    struct Case
    {
        const char* what;
        bool god;
        int life, change;
        int after, hitClips, deathClips;
    };
    // The last two rows mark the edge of falling: 120 - 120 lands on 0 and plays the death clip,
    // while 0 - 50 gives -50, which is kept without being raised to 0 and plays no second death
    // clip.
    const Case cases[] = {
        {"damage", false, 500, -120, 380, 1, 0},
        {"an invulnerable hero ignores damage", true, 500, -120, 500, 0, 0},
        {"an invulnerable hero is healed", true, 500, 120, 620, 0, 0},
        {"a heal stops at the maximum", false, 950, 120, 1000, 0, 0},
        {"a change of 0 still counts as a hit", false, 500, 0, 500, 1, 0},
        {"life exactly 0 fells the hero", false, 120, -120, 0, 1, 1},
        {"a fallen hero hit again does not fall twice", false, 0, -50, -50, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ZemmoHero> hero = Hero(1, 2);
        // Only the current life is changed here; the maximum stays at the helper's 1000, which is
        // the cap the healing row runs into.
        hero->Cur_lift = c.life;
        hero->Is_god = c.god;
        hero->OnHurtHp(c.change, nullptr, 1);
        EXPECT_EQ(hero->Cur_lift, c.after);
        EXPECT_EQ(hero->hitClips, c.hitClips);
        EXPECT_EQ(hero->deathClips, c.deathClips);
    }
}

// The owner has exactly 200 life and is hit for 200, so it lands on 0 and its death effects run.
// The caster is the only hero this test puts on the other side, so it takes both of them: 1000 -
// 30 - 25 = 945. The mate shows that the owner's own side is spared.
TEST_F(RuneSkillTest, AHitToExactlyNothingRunsTheDeathTalentsAndBuffs)
{
    Ref<ZemmoHero> owner = Hero(1, 1, 200);
    Ref<ZemmoHero> foe = Hero(2, 1);
    Ref<ZemmoHero> mate = Hero(1, 2);
    // A death talent that hurts the other side's team by 30 each.
    auto talent = New<ConfigsData::TxtGift>();
    talent->ID = 9901;
    talent->I_GiftType = 5;
    talent->propertyADD = 3;
    talent->I_baifangshishu = 30;
    talent->IS_percentage = 2;
    talent->I_gailv = 100;
    talent->Target->Add(2);
    talent->One_All = 2;
    // The talent row goes straight to the hero's own gift object, so no config table has to hold
    // it or be cleaned up afterwards.
    Ref<gamebattle::CGiftMessages>(owner->GiftMessages)->Init(talent);
    // A sacrifice buff that deals 25 to the holder's opposing team on its death.
    auto sacrifice = New<CBuffBase>();
    sacrifice->ID = 915;
    sacrifice->type = 15;
    sacrifice->bout = 2;
    sacrifice->result = 7;
    sacrifice->buffdata = 25;
    sacrifice->LV = 1;
    sacrifice->i_chufacishu = 1;
    // The buff carries a reference back to the manager that will hold it, and this is filled in
    // before the buff is added.
    sacrifice->cbuffmanager = owner->c_buffmanager;
    Ref<CBuffManager>(owner->c_buffmanager)->AddBuff(sacrifice);

    Ref<FuwenSkill> skill = Skill(foe, owner, 200);
    skill->OnAttack(0);
    EXPECT_EQ(owner->Cur_lift, 0);
    EXPECT_EQ(owner->deathClips, 1);
    EXPECT_EQ(foe->Cur_lift, 1000 - 30 - 25) << "death talent and death buff both reach the other side";
    EXPECT_EQ(mate->Cur_lift, 1000);
}

// The skill has buffs but no hits, so FindHeroS only has to lay the buffs and end. Each buff is
// then recorded twice: in the Spellcaster list of the acting hero and in the Carrier list of the
// hero it was laid on.
TEST_F(RuneSkillTest, BuffsAreLaidLastEntryFirstAndKeptByTheActingHero)
{
    Ref<ZemmoHero> acting = Hero(1, 1);
    Ref<ZemmoHero> first = Hero(2, 1);
    Ref<ZemmoHero> second = Hero(2, 2);
    // The battle's acting hero must be set before FindHeroS runs, since the Spellcaster list
    // checked below is that hero's.
    m_Battle->m_at_Zemmo = acting;
    Ref<FuwenSkill> skill = Skill(acting);
    // The entries go in as 71 and then 72. Laying from the back gives 72 and then 71, so the
    // distinct ids make the order readable afterwards.
    for (auto [hero, id] : {std::pair{first, 71}, std::pair{second, 72}})
    {
        auto entry = New<FuwenSkill::bufflist>();
        entry->hero = hero;
        entry->buff = Record(id, 7);
        skill->Buffhurt1->Add(entry);
    }
    skill->FindHeroS();
    EXPECT_TRUE(skill->Is_usbEnd);
    // The entries are used up as they are laid, so the same buffs cannot be laid again from this
    // list.
    EXPECT_EQ(skill->Buffhurt1->Count(), 0);
    Ref<CBuffManager> cast = acting->c_buffmanager;
    ASSERT_EQ(cast->Spellcaster->Count(), 2);
    EXPECT_EQ(Ref<CBuffBase>(cast->Spellcaster->Get(0))->ID, 72) << "the last entry first";
    EXPECT_EQ(Ref<CBuffBase>(cast->Spellcaster->Get(1))->ID, 71);
    // This field ends up with the buff laid last, which is the first entry because the list is
    // walked from its end.
    EXPECT_EQ(Ref<CBuffBase>(skill->c_buffbase01)->ID, 71);
    EXPECT_EQ(Ref<CBuffManager>(first->c_buffmanager)->Carrier->Count(), 1);
    EXPECT_EQ(Ref<CBuffManager>(second->c_buffmanager)->Carrier->Count(), 1);
}

// Runs the rules and the fighters side by side: the rules resolve the rune into a record of cells
// and hurts, a skill is built from that record, and both must agree on the life lost. The only
// difference between the cases is whether the owner still has life.
TEST_F(RuneSkillTest, AFallenHerosRuneDealsItsRecordsHitsWithoutTheEffect)
{
    // The rune's record as the rules resolved it, then the skill the battle builds from it.
    auto row = New<ConfigsData::TxtRuneSkill>();
    row->runeId = 801;
    row->specificHarms = 1;
    row->PCTHarm = 10;
    row->realHarm = 40;
    row->skillPos = 2;
    row->targetNum = 9;
    row->target = 2;
    ConfigsData::cfg_runeSkill->Set(801, row);
    // This is the sum from which the row's PCTHarm of 10 takes its share: 600 * 10 / 100 = 60. The
    // flat realHarm of 40 is added on top, so each hit is 100.
    m_Battle->AllgongjiliL = 600;
    struct Case
    {
        const char* what;
        int ownerLife;
        bool effect;
    };
    const Case cases[] = {
        {"a living owner starts the effect, whose arrivals deal the hits", 500, true},
        {"a fallen owner's rune deals the hits at once", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ZemmoHero> owner = Hero(1, 3);
        // The life is written directly and no hit is dealt, so an owner at 0 counts as fallen
        // without its death clip or death effects having run.
        owner->Cur_lift = c.ownerLife;
        Ref<ZemmoHero> centre = Hero(2, 4);
        // The reference is not kept, as the hero only has to stand on the field for the rules to
        // find. With the centre hero it accounts for the two hits asserted below, although
        // targetNum would allow nine.
        Hero(2, 8);
        auto rules = New<CALGSKILL>();
        rules->RunFewen(801, centre);
        Ref<ClreRune> record = rules->GetRune();
        ASSERT_EQ(record->skill->Count(), 2);
        Ref<FuwenSkill> skill = Skill(owner);
        for (int32_t i = 0; i < record->skill->Count(); ++i)
        {
            Ref<RuneCell> hit = record->skill->Get(i);
            auto entry = New<FuwenSkill::Hurtlist>();
            // The record names a side and a cell and no hero, so the fighter is looked up by both.
            // It has to be standing there before this loop runs.
            entry->hero = gamebattle::ZemmoTeam::OfSide(hit->Team)->Find(hit->pos_cell);
            entry->hurt = hit->hurt;
            skill->listhurt->Add(entry);
        }
        skill->CreatEff();
        skill->FindHeroS();
        EXPECT_TRUE(skill->Is_usbEnd);
        // For a living owner the lives are still whole at this point, because the hits wait for
        // the effect to arrive. A fallen owner's rune has no effect to wait for, so its hits have
        // already been dealt by the calls above.
        EXPECT_EQ(skill->effectStarted, c.effect);
        // The effect's arrivals, where there is one.
        if (skill->effectStarted)
            for (int32_t i = 0; i < skill->listhurt->Count(); ++i)
                skill->OnAttack(i);
        for (int32_t i = 0; i < record->skill->Count(); ++i)
        {
            Ref<RuneCell> hit = record->skill->Get(i);
            // Every struck hero must end at 1000 - 100 = 900. Hits dealt both by FindHeroS and by
            // the arrivals would leave 800, so this also proves that they are dealt once.
            EXPECT_EQ(hit->hurt, 600 * 10 / 100 + 40);
            EXPECT_EQ(Ref<ZemmoHero>(gamebattle::ZemmoTeam::OfSide(hit->Team)->Find(hit->pos_cell))->Cur_lift, 1000 - hit->hurt)
                << "the fighter agrees with the record at " << hit->pos_cell;
        }
    }
}

// The side of a rune picks its slot and sprite: P_fuwenskillOne and the first sprite for the own
// side, P_fuwenskillTwo and the second for the other. Offline the placing account decides; online
// it is whether the row's target equals the cell's side.
TEST_F(RuneSkillTest, ACellHoldsAPlacedRuneOnItsSidesSlotAndQueuesIt)
{
    auto row = New<ConfigsData::TxtRuneSkill>();
    row->runeId = 802;
    row->target = 2;
    row->icon = Managed("rune_802");
    ConfigsData::cfg_runeSkill->Set(802, row);
    struct Case
    {
        const char* what;
        bool online;
        int cellTeam;
        int account;
        bool own;
    };
    // The local player is side 1.
    const Case cases[] = {
        {"placed by the local player", false, 2, 1, true},
        {"placed by the opponent", false, 2, 2, false},
        {"online, the rune aims at the cell's side", true, 2, 2, true},
        {"online, the rune aims at the other side", true, 1, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share one battle, so its queue is emptied first; the count of 1 below then
        // stands for this case's rune alone.
        m_Battle->m_fuwenlist->Clear();
        m_Battle->Servercline = New<ServerClinet>();
        m_Battle->Servercline->internet = c.online;
        Ref<FuwenCell> cell = Cell(c.cellTeam, 5);
        auto skill = New<FuwenSkill>();
        // Only the id is set here. The target of 2 checked below must come from row 802, which
        // shows that GetFuwen looks the row up itself.
        skill->runeId = 802;
        cell->GetFuwen(skill, c.account);
        EXPECT_EQ(skill->fuwencell.Get(), cell.Get());
        EXPECT_EQ(skill->heroone.Get(), Ref<ZemmoHero>(cell->hero).Get());
        EXPECT_EQ(skill->target, 2u) << "bound to its row";
        EXPECT_EQ(cell->P_fuwenskillOne.Get(), c.own ? skill.Get() : nullptr);
        EXPECT_EQ(cell->P_fuwenskillTwo.Get(), c.own ? nullptr : skill.Get());
        Ref<UISprite> shown = c.own ? cell->sprite : cell->sprite2;
        EXPECT_EQ(tavrec::vm::String::ToUtf8(shown->get_spriteName()), "rune_802");
        EXPECT_FLOAT_EQ(shown->get_alpha(), 1.0f);
        ASSERT_EQ(m_Battle->m_fuwenlist->Count(), 1);
        EXPECT_EQ(m_Battle->m_fuwenlist->Get(0).Get(), skill.Get());
    }
}

// An arriving rune logs its cells on the left, struck ones by number and buffed ones marked "=" (left)
// or "+" (right); a networked one only when its computing side is 1.
TEST_F(RuneSkillTest, AnArrivingRuneLogsItsCellsOnTheLeft)
{
    // The fixture does not empty the buff table, so this test removes its row again at the end.
    auto buffRow = New<ConfigsData::HeroBuff>();
    buffRow->id = 21;
    buffRow->type = 1;
    buffRow->bout = 2;
    ConfigsData::cfg_HeroBuff->Set(21, buffRow);
    struct Case
    {
        const char* what;
        bool networked;
        int serverlr;
        int ownSide;
        std::vector<std::string> logged;
    };
    // The sender's side 2 is this client's left in each case.
    const Case cases[] = {
        {"a local battle's right player", false, 0, 2,
         {"3", "run.buffData[i].pos_cell=3", "run.buffData[i].pos_cell+4"}},
        {"networked, computed on side 1", true, 1, 2,
         {"3", "run.buffData[i].pos_cell=3", "run.buffData[i].pos_cell+4"}},
        {"networked, computed on side 2", true, 2, 1, {}},
    };
    Cell(1, 3);
    Cell(2, 4);
    m_Battle->M_Teamzhanghao = 2;
    // The battle may have no game data yet, and the loop below writes the player's side into it.
    if (m_Battle->GameData.Get() == nullptr)
        m_Battle->GameData = New<gamebattle::HeroGameData>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Battle->m_fuwenlist->Clear();
        m_Battle->Servercline = New<ServerClinet>();
        m_Battle->Servercline->internet = c.networked;
        m_Battle->GameData->PlayerLR = c.ownSide;
        auto rune = New<msg::ClreRune>();
        rune->set_Id(9);
        rune->set_Team(2);
        rune->set_PosCell(3);
        rune->set_Serverlr(c.serverlr);
        auto cells = New<tavrec::vm::corlib::List<Ref<msg::RuneCell>>>();
        auto buffs = New<tavrec::vm::corlib::List<Ref<msg::BuffData>>>();
        // Each pair puts a hit and a buff on the same cell. The hit on side 2 logs its bare number
        // 3 and the one on side 1 logs nothing, while both buffs are logged, as =3 for the left
        // and +4 for the right.
        for (auto [team, at] : {std::pair{2, 3}, std::pair{1, 4}})
        {
            auto hit = New<msg::RuneCell>();
            hit->set_Team(team);
            hit->set_PosCell(at);
            hit->set_Hurt(10);
            cells->Add(hit);
            auto buff = New<msg::BuffData>();
            buff->set_Team(team);
            buff->set_PosCell(at);
            buff->set_Id(21);
            buff->set_BuffNum(201);
            buffs->Add(buff);
        }
        rune->set_Skill(cells);
        rune->set_Buffdata(buffs);
        // The capture begins after the rune is built and ends with the case, so it holds only what
        // receiving this rune logs.
        ovrintest::LogCapture log;
        if (c.networked)
            m_Battle->ReceiveServerInternetRune(rune);
        else
            m_Battle->ReceiveServerRune(rune);
        EXPECT_EQ(log.CountMessagesContaining("refused"), 0u);
        // The rune is queued in all three cases; being computed on side 2 only keeps its cells out
        // of the log.
        ASSERT_EQ(m_Battle->m_fuwenlist->Count(), 1) << "the rune was played";
        std::vector<std::string> cellLines;
        // Keeps the lines that start with run.buffData, for which rfind at position 0 is a prefix
        // test, and the lines made up of digits alone. The check for an empty message is needed
        // because a search for a non-digit in an empty string also finds none. The order of the
        // log is kept and compared.
        for (const auto& entry : log.Entries())
            if (entry.message.rfind("run.buffData", 0) == 0 ||
                (!entry.message.empty() && entry.message.find_first_not_of("0123456789") == std::string::npos))
                cellLines.push_back(entry.message);
        EXPECT_EQ(cellLines, c.logged);
    }
    ConfigsData::cfg_HeroBuff->Remove(21);
}

// The own side's rune grows by 4 * 0.05 = 0.2 a frame. Five frames bring it to about 1, which is
// not yet past it, and the sixth reaches 1.2 and fires. The other side's rune has no grow and
// fires on its first frame, provided the fight is on.
TEST_F(RuneSkillTest, TheTriggerGrowsTheOwnSidesRuneForEachRuneAndBurstsTheOthersAtOnce)
{
    struct Case
    {
        const char* what;
        bool own;
        int warstate;
        int framesToFire; // -1: never fires
    };
    // Frames of 0.05 s: the grow of 4 x frame time passes 1 on the sixth frame.
    const Case cases[] = {
        {"the own side's rune grows a quarter of a second", true, ZemmoManager::War, 6},
        {"the other side's rune fires at once", false, ZemmoManager::War, 1},
        {"the other side's rune waits outside the fight", false, ZemmoManager::Win, -1},
    };
    // The frame of 0.05 s (1 to 10) on which the cell fires the skill it is triggered with; -1: none.
    auto framesToFire = [this](Ref<FuwenCell> cell, Ref<FuwenSkill> skill) {
        // Ten frames leave room beyond the sixth, so a rune that has not fired by then is reported
        // as never firing. The clock is moved before each trigger, since the grow is measured in
        // frame time.
        for (int frame = 1; frame <= 10; ++frame)
        {
            Frame(0.05f);
            cell->triggerRune(skill);
            if (skill->Is_usbEnd)
                return frame;
        }
        return -1;
    };
    // The battle clock starts on its first reading and counts from the next frame.
    gamebattle::GameTime::get_deltaTime();
    Frame(0.05f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Battle->warstate = c.warstate;
        // The cell is made once and used for both runes, so a grow left over from the first would
        // make the second fire too early.
        Ref<FuwenCell> cell = Cell(2, 4);
        // Two runes in turn on the same cell: each grows from the start.
        for (int rune = 0; rune < 2; ++rune)
        {
            SCOPED_TRACE(rune == 0 ? "first rune" : "second rune");
            Ref<ZemmoHero> target = Hero(2, 5);
            Ref<FuwenSkill> skill = Skill(Hero(1, 1), target, 60);
            (c.own ? cell->P_fuwenskillOne : cell->P_fuwenskillTwo) = skill;
            const int fired = framesToFire(cell, skill);
            EXPECT_EQ(fired, c.framesToFire);
            // A rune that never fires is still held by the cell, so the checks of a cleared cell
            // below do not apply to it.
            if (fired < 0)
                continue;
            EXPECT_TRUE(skill->effectStarted);
            EXPECT_EQ(cell->P_fuwenskillOne.Get(), nullptr);
            EXPECT_EQ(cell->P_fuwenskillTwo.Get(), nullptr);
            EXPECT_TRUE(cell->Is_wangchang);
            EXPECT_TRUE(cell->No_eff);
            // The grow time is back at 0 after firing, which is what lets the second rune need its
            // full number of frames again.
            EXPECT_FLOAT_EQ(cell->tri_time, 0.0f);
        }
    }

    // A skill the cell no longer holds ends at once.
    Ref<FuwenCell> cell = Cell(1, 2);
    Ref<FuwenSkill> stray = Skill(Hero(1, 1));
    cell->triggerRune(stray);
    EXPECT_TRUE(stray->Is_usbEnd);
    // The effect flag tells a skill that was dropped from one that was fired, since both end with
    // Is_usbEnd set.
    EXPECT_FALSE(stray->effectStarted);

    // A grow cut short, by the battle clearing the cell or by the cell losing its skill, leaves
    // nothing behind: the next rune on the cell grows from the start too.
    m_Battle->warstate = ZemmoManager::War;
    for (bool clearedWhole : {true, false})
    {
        SCOPED_TRACE(clearedWhole ? "the cell cleared" : "the cell's skill taken away");
        Ref<FuwenCell> grown = Cell(2, 6);
        Ref<ZemmoHero> target = Hero(2, 6);
        Ref<FuwenSkill> cut = Skill(Hero(1, 1), target, 60);
        grown->P_fuwenskillOne = cut;
        // Three frames bring the grow to 0.6, so it has begun but not fired, as the two assertions
        // after the loop confirm.
        for (int frame = 0; frame < 3; ++frame)
        {
            Frame(0.05f);
            grown->triggerRune(cut);
        }
        ASSERT_GT(grown->tri_time, 0.0f);
        ASSERT_FALSE(cut->Is_usbEnd);
        if (clearedWhole)
            grown->OnCleat();
        else
        {
            // The slot is emptied behind the skill's back and the same skill is triggered once
            // more, so the cell meets a skill it no longer holds in the middle of a grow.
            grown->P_fuwenskillOne = nullptr;
            grown->triggerRune(cut);
        }
        Ref<FuwenSkill> next = Skill(Hero(1, 1), target, 60);
        grown->P_fuwenskillOne = next;
        // With the 0.6 of the cut rune carried over, the next one would pass 1 on its third frame;
        // firing on the sixth proves a start from 0.
        EXPECT_EQ(framesToFire(grown, next), 6);
    }
}

// The helper has already bound a hero through SendHero2, so SendHero replaces it here. The link
// runs both ways, cell to hero and hero to cell. The two calls differ in the state they leave:
// Init after SendHero, none after SendHero2.
TEST_F(RuneSkillTest, SendHeroBindsTheHeroWithItsEntry)
{
    Ref<FuwenCell> cell = Cell(1, 6);
    Ref<ZemmoHero> hero = Hero(1, 6);
    cell->SendHero(hero);
    EXPECT_EQ(cell->hero.Get(), hero.Get());
    EXPECT_EQ(Ref<FuwenCell>(hero->m_fuwenCell).Get(), cell.Get());
    EXPECT_EQ(cell->fuwenstate, FuwenCell::FuwenState::Init);
    // Without an entry effect the hero stays where it stands until it is bound again.
    Frame(0.05f);
    EXPECT_EQ(cell->fuwenstate, FuwenCell::FuwenState::Init);
    cell->SendHero2(hero);
    EXPECT_EQ(cell->fuwenstate, FuwenCell::FuwenState::none);
}

// A bar has room while it holds fewer than four cards. With room on one side only, the card comes
// from that side's deck, and an empty deck gives no card instead of one from the other deck.
TEST_F(RuneSkillTest, TheDealerDropsAnEmptyDecksCard)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> left, right;
        int leftHeld, rightHeld;
        std::vector<std::pair<uint32_t, uint32_t>> queued;
        bool refreshed;
    };
    auto rows = [](uint32_t id, uint32_t target) {
        auto row = New<ConfigsData::TxtRuneSkill>();
        row->runeId = id;
        row->target = target;
        ConfigsData::cfg_runeSkill->Set(id, row);
    };
    rows(15, 1);
    rows(12, 2);
    // The last two rows both queue nothing but differ in the flag: it is set once a side with room
    // was dealt to, even from an empty deck, and stays off when no side has room.
    const Case cases[] = {
        {"both bars with room, both decks: one card", {15}, {12}, 0, 0, {}, true},
        {"only the left has room: from the left deck", {15}, {12}, 0, 4, {{15, 1}}, true},
        {"only the right has room, its deck empty: no card", {15}, {}, 4, 0, {}, true},
        {"no room: nothing", {15}, {12}, 4, 4, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Screen and decks are made anew for each case, so cards queued or held in one case do not
        // count in the next.
        m_Battle->mainui = MakeScreen();
        m_Battle->mfuwen = New<gamebattle::MFuwen>();
        auto left = New<tavrec::vm::corlib::List<uint32_t>>();
        for (uint32_t id : c.left)
            left->Add(id);
        auto right = New<tavrec::vm::corlib::List<uint32_t>>();
        for (uint32_t id : c.right)
            right->Add(id);
        m_Battle->mfuwen->CALGRune->InitLeftPlayOne(left);
        m_Battle->mfuwen->CALGRune->InitRightPlayOne(right);
        // Empty references are enough to fill a bar, since these cases depend only on how many
        // entries it holds.
        for (int i = 0; i < c.leftHeld; ++i)
            m_Battle->mainui->m_ObjectFuwenLeft->Add(nullptr);
        for (int i = 0; i < c.rightHeld; ++i)
            m_Battle->mainui->m_ObjectFuwenRight->Add(nullptr);
        // The flag would still be set from the case before, so it is cleared just before the deal
        // it is meant to report on.
        m_Battle->UPdataFuwen = false;
        m_Battle->InitFuwen();
        std::vector<std::pair<uint32_t, uint32_t>> queued;
        for (int32_t i = 0; i < m_Battle->mainui->listnewfuwen->Count(); ++i)
            queued.emplace_back(m_Battle->mainui->listnewfuwen->Get(i)->id, m_Battle->mainui->listnewfuwen->Get(i)->fanxing);
        // With room on both sides the card may be 15 or 12, so only the number of cards is checked
        // and the empty list in that row is not compared.
        if (c.leftHeld == 0 && c.rightHeld == 0)
            EXPECT_EQ(queued.size(), 1u) << "the coin picks one deck";
        else
            EXPECT_EQ(queued, c.queued);
        EXPECT_EQ(m_Battle->UPdataFuwen, c.refreshed);
    }

    // The opening deal: one card a side, an empty deck's left out.
    m_Battle->mainui = MakeScreen();
    m_Battle->mfuwen = New<gamebattle::MFuwen>();
    // Only the left deck is filled; the right one is never initialised and has to be treated like
    // an empty deck.
    auto only = New<tavrec::vm::corlib::List<uint32_t>>();
    only->Add(15u);
    m_Battle->mfuwen->CALGRune->InitLeftPlayOne(only);
    // This is Initfuwen, the opening deal, and not the InitFuwen used in the loop above; the names
    // differ only in the case of one letter. Here both sides are dealt to in one call, so a filled
    // right deck would have made it two cards.
    m_Battle->Initfuwen();
    ASSERT_EQ(m_Battle->mainui->listnewfuwen->Count(), 1);
    EXPECT_EQ(m_Battle->mainui->listnewfuwen->Get(0)->id, 15u);
    EXPECT_EQ(m_Battle->mainui->listnewfuwen->Get(0)->fanxing, 1u);
    EXPECT_TRUE(m_Battle->UPdataFuwen);
}
}
}
