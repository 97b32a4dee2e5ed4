// The configuration tables: the lenient cell parses, the dispatch by table name, each table's
// columns through its fixture row, and what a bad cell or a short row does to the run.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableColumns.h"
#include "Game/Data/ToolCSV.tav.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include "tests/Game/Data/TableTestSupport.h"
#include "tests/Support/FreshProcess.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <locale>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

using namespace tavrec::vm;
using tabletest::Text;
using tabletest::Thrown;
using gamedata::ConfigsData;
using namespace tabletest;

// Every field of an item in declaration order.
std::string ItemFields(uint32_t id)
{
    // The item tables read in the tests below share cfg_ItemData, so the id alone picks the row,
    // whichever table it came from. The table has to be read before this is called.
    Ref<ConfigsData::ItemDateTxt> r = ConfigsData::Statics()->cfg_ItemData->Get(id);
    // Fields writes each value followed by a space, Text gives "<null>" for a null string and
    // ListText puts a list in brackets, so an unset field still takes its place in the line. The
    // expected rows match by position: a field added or moved here has to be added or moved in
    // each of them.
    return Fields(r->ID, Text(r->Name.Get()), Text(r->Icon.Get()), r->Ssstype, r->Sssstype, r->Type, r->Stype, r->Sstype, r->Value, r->Color,
                  r->Quality, r->Lv, r->Overlap, r->Con, r->Attack, r->Phydef, r->Magdef, r->Hit, r->Rat, r->Cri, r->Criadd, r->Res, r->Blo,
                  r->Pen, r->Strent, r->SalePrice, Text(r->desc.Get()), r->composeValue, r->compose, r->composeMoney, r->DropLv, r->ReferLv,
                  r->LinkType, ListText(r->Link), Text(r->function.Get()), r->evolveId, ListText(r->evolveItem), r->evolveLv,
                  r->hasDebrisIcon);
}

TEST(ConfigsDataTables, FillEveryItemFieldFromItsTablesColumns)
{
    // Cleared once, not per table: the cases have distinct ids and pile up in one item table, and
    // the soul's summon entry must outlive the loop for the checks after it.
    ClearTables();
    // What follows id and name in most rows: Icon "i2", zeros for Ssstype and Sssstype, then Type
    // 103 to Overlap 110. VirtualItem fills fewer of these fields, so it spells out its own
    // values.
    const std::string head = "i2 0 0 103 104 105 106 107 108 109 110 ";
    // Twelve zeros for Con through Strent, for the tables without fighting stats. Jewel and Equipt
    // give their own numbers there; Jewel still ends them with a 0, as it has no Strent.
    const std::string noStats = "0 0 0 0 0 0 0 0 0 0 0 0 ";
    struct Case
    {
        // The name picks both the fixture text and the branch of the dispatch. The expected
        // numbers show which cell went where: Jewel's "126 128 127" is composeValue, compose and
        // composeMoney, so the last two are crossed against the column order, and Debris crosses
        // them too with "113 115 114".
        const char* table;
        uint32_t id;
        std::string expected;
    } cases[] = {
        {"Jewel", 1001, "1001 gem " + head + "113 114 115 1.5 117 118 119 120 121 122 123 0 111 d12 126 128 127 0 0 2 [1001 0 1002] f24 0 [] 0 0 "},
        {"Baowu", 2001, "2001 treasure " + head + noStats + "111 d12 0 0 0 0 0 0 [] f13 0 [] 0 0 "},
        {"Material", 3001, "3001 ore " + head + noStats + "111 d12 0 0 0 0 0 0 [] f13 0 [] 0 115 "},
        {"Debris", 4001, "4001 shard " + head + noStats + "111 d12 113 115 114 0 0 3 [7] f16 0 [] 0 118 "},
        {"Consume", 5001, "5001 potion " + head + noStats + "111 d12 0 0 0 0 0 0 [] f13 0 [] 0 0 "},
        {"VirtualItem", 6001, "6001 gold i6 0 0 102 0 0 0 105 0 0 0 " + noStats + "0 d7 0 0 0 0 0 0 [] <null> 0 [] 0 0 "},
        {"HeroSoul", 7001, "7001 soul " + head + noStats + "111 d12 113 9 114 0 0 1 [9] f16 0 [] 0 118 "},
        {"Equipt", 8001, "8001 sword " + head + "113 114 115 1.5 117 118 119 120 121 122 123 2.5 111 d12 0 0 0 0 0 0 [] f26 127 [128:129 130:131 132:133] 134 0 "},
    };
    for (const Case& c : cases)
    {
        // One recorder per table, so that the check below sees the calls of this read alone. An
        // empty list means that no cell of the fixture row was handed over as bad text.
        HookRecorder hook;
        Read(c.table, Fixture(c.table));
        EXPECT_EQ(ItemFields(c.id), c.expected) << c.table;
        EXPECT_EQ(hook.Calls(), std::vector<std::string>{}) << c.table;
    }
    // The soul table also says which soul summons which hero.
    Ref<ConfigsData::TxtHeroSummon> summon = ConfigsData::Statics()->cfg_heroSummon->Get(9);
    // Hero 9 comes from the HeroSoul row of the loop, the same cell that gave the item its compose
    // value 9. Its itemId 7001 leads back to the soul, and type 105 and value 113 repeat the
    // item's Sstype and composeValue.
    EXPECT_EQ(Fields(summon->heroId, Text(summon->name.Get()), summon->type, summon->itemId, summon->value), "9 soul 105 7001 113 ");
    // Of the tables just read, HeroSoul alone may file a summon; a second entry would mean that
    // another item table did so too.
    EXPECT_EQ(ConfigsData::Statics()->cfg_heroSummon->Count(), 1);
}

TEST(ConfigsDataTables, ReadTheItemTablesEdgeCases)
{
    ConfigsData::StaticFields* t = ConfigsData::Statics();
    // Put after an id, this completes columns 0 to 12, which the item tables other than
    // VirtualItem share. What a case appends therefore starts at column 13: for Consume that is
    // the function text, for Jewel the first stat.
    const std::string head13 = ",n,i,1,2,3,4,5,6,7,8,9,d";
    // The three evolve pairs of an Equipt row, columns 28 to 33, between evolveId in column 27 and
    // evolveLv in column 34.
    const std::string zeros = ",0,0,0,0,0,0";
    struct Case
    {
        // Read in order into the same tables, which lets the first case file id 5 as a Consume
        // item and then as a Jewel: the count stays 1 and the function text changes from "use" to
        // "f". The fields are a function because they must be looked up after the reads, not when
        // the array is built.
        std::vector<std::pair<const char*, std::string>> reads;
        const char* thrown;
        std::function<std::string()> fields;
        std::string expected;
    } cases[] = {
        // An id met again in another item table replaces the earlier item.
        {{{"Consume", "5" + head13 + ",use"}, {"Jewel", "5" + head13 + ",1,2,3,4,5,6,7,8,9,10,11,f,1,2,3,4"}}, "",
         [&] { return Fields(t->cfg_ItemData->Count(), Text(t->cfg_ItemData->Get(5)->function.Get())); }, "1 f "},
        // An empty link cell: link type 0 and no links.
        {{{"Material", "6" + head13 + ",f,,1"}}, "", [&] { auto r = t->cfg_ItemData->Get(6); return Fields(r->LinkType, ListText(r->Link)); }, "0 [] "},
        // Evolve pairs that are all zero still give three entries.
        {{{"Equipt", "8" + head13 + ",1,2,3,4,5,6,7,8,9,10,11,1.5,x,f,0" + zeros + ",0"}}, "",
         [&] { return ListText(t->cfg_ItemData->Get(8)->evolveItem); }, "[0:0 0:0 0:0]"},
        // Souls of hero 0 file under hero 0 and replace each other.
        {{{"HeroSoul", "71" + head13 + ",1,2,0,f,,1\n72" + head13 + ",1,2,0,f,,1"}}, "",
         [&] { return Fields(t->cfg_heroSummon->Count(), t->cfg_heroSummon->Get(0)->itemId, t->cfg_ItemData->Count()); }, "1 72 2 "},
        {{{"VirtualItem", "1,n,2,x,y,3,i,d"}}, "", [&] { return Fields(t->cfg_ItemData->Count()); }, "1 "},
        {{{"VirtualItem", "1,n,2,x,y,3,i"}}, "IndexOutOfRangeException", [&] { return Fields(t->cfg_ItemData->Count()); }, "0 "},
        // Only the treasure table reads its id strictly.
        {{{"Baowu", "x" + head13 + ",f"}}, "FormatException", [&] { return Fields(t->cfg_ItemData->Count()); }, "0 "},
        {{{"Consume", "x" + head13 + ",f"}}, "", [&] { return Fields(t->cfg_ItemData->ContainsKey(0)); }, "1 "},
        {{{"Jewel", "1" + head13 + ",1,2,3,4,5,6,7,8,9,10,11,f,1,2,3"}}, "IndexOutOfRangeException", [&] { return Fields(t->cfg_ItemData->Count()); }, "0 "},
    };
    for (const Case& c : cases)
    {
        // Several cases reuse small ids or expect a count of 0 or 1, so nothing may stay from the
        // case before.
        ClearTables();
        HookRecorder hook;
        std::string thrown;
        // Once a read has thrown, the remaining ones are skipped, so that the name of the first
        // exception is kept and not replaced by the empty string of a later read that succeeds.
        for (const auto& read : c.reads)
            if (thrown.empty())
                thrown = Thrown([&] { Read(read.first, read.second); });
        EXPECT_EQ(thrown, c.thrown) << c.reads.back().second;
        // Checked after a throw too: a row that ends the load must not have been stored. Jewel
        // needs column 28, so the last case, which stops at column 27, leaves the count at 0.
        EXPECT_EQ(c.fields(), c.expected) << c.reads.back().second;
    }
}

std::string VectorText(const ovrinengine::Vector3& v)
{
    // The inner call already ends in a space and the outer one adds another after the bracket,
    // which is why the expected text reads "(1.5 -2 0 ) " with a space on both sides of the
    // closing bracket.
    return Fields("(" + Fields(v.x, v.y, v.z) + ")");
}

// Every field of a hero in declaration order.
std::string HeroFields(uint32_t id)
{
    Ref<ConfigsData::Hero> r = ConfigsData::Statics()->cfg_hero->Get(id);
    std::string items;
    // The list's own count drives the loop, so an entry too many or too few changes the text. The
    // fixture hero gives three entries, "41 42 43 44 45 46 ", each an itemId followed by its
    // itemNum.
    for (int32_t i = 0; i < r->advanced_items->Count(); ++i)
        items += Fields(r->advanced_items->Get(i)->itemId, r->advanced_items->Get(i)->itemNum);
    // Declaration order is not column order: AttackType, id_Skill and id_Pugong show 27, 29 and
    // 28, and sound_Dead shows t49 ahead of advanced_Lv with 39. No cell fills setting, so it
    // stays null.
    return Fields(r->id, Text(r->name.Get()), r->sex, r->type, r->quality, r->color, r->camp, r->stype, r->leader, r->str, r->dex, r->inte,
                  r->con, r->attack, r->phydef, r->magdef, r->hit, r->rat, r->cri, r->criadd, r->res, r->blo, r->pen, Text(r->feature.Get()),
                  Text(r->card.Get()), Text(r->icon.Get()), Text(r->bg.Get()), Text(r->setting.Get()), r->AttackType, r->id_Skill,
                  r->id_Pugong, r->addStr, r->addDex, r->addInt, r->addCon, r->addAttack, r->addPhydef, r->addMagdef,
                  Text(r->shouji_soundname.Get()), Text(r->about.Get()), Text(r->sound_Dead.Get()), r->advanced_Lv, r->advanced_money,
                  "[" + items + "]", r->Gift) +
           VectorText(r->pos) + VectorText(r->scale);
}

std::string TeamText(const Ref<ConfigsData::MonsterTeam>& r)
{
    std::string slots;
    // Empty slots are written as "0 0 " and not skipped, so the position of a monster in the team
    // is checked as well: the fixture has monsters in the first and third of six slots.
    for (int32_t i = 0; i < r->team->Count(); ++i)
        slots += Fields(r->team->Get(i)->id, r->team->Get(i)->type);
    return Fields(r->id, Text(r->name.Get()), "[" + slots + "]", r->leader, r->lv);
}

TEST(ConfigsDataTables, FillEveryFighterFieldFromItsTablesColumns)
{
    ClearTables();
    ConfigsData::StaticFields* t = ConfigsData::Statics();
    std::string monsterFloats;
    // The 32 values from con to tsboss5 lie in columns 9 to 40 in declaration order, so their
    // expected text can be counted up. Moving a field of that range breaks the match from that
    // place on.
    for (int column = 9; column <= 40; ++column)
        monsterFloats += std::to_string(column) + " ";
    const FixtureCase cases[] = {
        {"Hero", [] { return HeroFields(900); },
         "900 t1 2 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 t26 t3 t4 t5 <null> 27 29 28 30 31 32 33 34 35 36 t37 t38 t49 39 "
         "40 [41 42 43 44 45 46 ] 47 (1.5 -2 0 ) (0.8 0.8 0.8 ) ",
         {}},
        {"Monster",
         [&] {
             // Two pairs are read against the column order: attype and type show 3 and 2, skill
             // and pugong show 6 and 5.
             auto r = t->cfg_Monster->Get(901);
             return Fields(r->id, Text(r->name.Get()), r->attype, r->type, Text(r->card.Get()), Text(r->shoji_sounname.Get()), r->Aspect, r->con,
                           r->conlv, r->attack, r->attacklv, r->phydef, r->phydeflv, r->magdef, r->magdeflv, r->hit, r->hitlv, r->rat, r->ratlv,
                           r->cri, r->crilv, r->criadd, r->criaddlv, r->res, r->reslv, r->blo, r->blolv, r->pen, r->penlv, r->puminboss,
                           r->pumaxboss, r->jyboss, r->jyminboss, r->jymaxboss, r->tsboss1, r->tsboss2, r->tsboss3, r->tsboss4, r->tsboss5)
                    + Fields(r->skill, r->pugong, Text(r->icon.Get()), r->color, r->Gift, Text(r->sound_Dead.Get()), r->modesize);
         },
         "901 t1 3 2 t4 t7 8 " + monsterFloats + "6 5 t41 42 43 t44 45 ", {"Monster:1"}},
        {"MonsterTeam", [&] { return TeamText(t->cfg_MonsterTeam->Get(902)); }, "902 t1 [1001 1 0 0 1002 3 0 0 0 0 0 0 ] 8 9.5 ", {}},
        {"HeroPto", [&] { auto r = t->cfg_properties->Get(3); return Fields(r->Stype, r->con, r->attack, r->phydef, r->Magdef); }, "3 1.5 2.5 3.5 4.5 ", {}},
        {"Quality", [&] { auto r = t->cfg_quality->Get(4); return Fields(r->quality, r->LvAdd); }, "4 0.25 ", {}},
        {"HeroAwakeItem",
         [&] {
             auto r = t->cfg_HeroAwakeItem->Get(5);
             return Fields(r->lv, r->item1, r->item2, r->item3, r->item4, r->item5, r->item6, r->item7, r->item8, r->item9);
         },
         "5 1 2 3 4 5 6 7 8 9 ", {}},
    };
    ExpectFixtureRows(cases);
}

TEST(ConfigsDataTables, ReadTheFighterTablesEdgeCases)
{
    ConfigsData::StaticFields* t = ConfigsData::Statics();
    // A hero row of 49 cells (at the origin, unscaled) with the given cells in place of its own.
    auto hero = [](std::vector<std::pair<int, const char*>> changes, size_t cells = 49) {
        // Each cell holds its own column number, so a case names just the cells it is about. The
        // exceptions are the id 7 and column 48, where "0" stands for no placement; its plain
        // number would be a single part, which throws as "5" does below.
        std::vector<std::string> row;
        for (size_t k = 0; k < cells; ++k)
            row.push_back(k == 0 ? "7" : k == 48 ? "0" : std::to_string(k));
        // The columns are not checked against the row's size: a change to column 49 needs a row of
        // 50 cells, as the death sound case passes.
        for (auto [column, text] : changes)
            row[column] = text;
        std::string line;
        // The comma is left out while the line is still empty, so the first cell must have text;
        // with an empty id the row would lose a column. The row builder of the skill tables starts
        // from its first cell instead and can take an empty one.
        for (const std::string& cell : row)
            line += (line.empty() ? "" : ",") + cell;
        return line;
    };
    // Column 48 is split at "#" into x, y and one scale for all three axes, with z left at 0:
    // "1.5#-2#0.8" gives (1.5 -2 0) and (0.8 0.8 0.8). "0" or an empty cell means the origin at
    // scale 1. Two or four parts still set x and y but leave the scale at 0, and a single other
    // number runs out of parts and throws.
    auto placement = [&] { auto r = t->cfg_hero->Get(7); return VectorText(r->pos) + VectorText(r->scale); };
    const EdgeCase cases[] = {
        {"Hero", hero({{48, "0"}}), "", placement, "(0 0 0 ) (1 1 1 ) "},
        {"Hero", hero({{48, ""}}), "", placement, "(0 0 0 ) (1 1 1 ) "},
        {"Hero", hero({{48, "1.5#-2#0.8"}}), "", placement, "(1.5 -2 0 ) (0.8 0.8 0.8 ) "},
        {"Hero", hero({{48, "1#2"}}), "", placement, "(1 2 0 ) (0 0 0 ) "},
        {"Hero", hero({{48, "1#2#3#4"}}), "", placement, "(1 2 0 ) (0 0 0 ) "},
        {"Hero", hero({{48, "5"}}), "IndexOutOfRangeException", [&] { return Fields(t->cfg_hero->Count()); }, "0 "},
        // Exactly 49 cells is complete, without a death sound; a 50th cell is one.
        {"Hero", hero({}), "", [&] { return Text(t->cfg_hero->Get(7)->sound_Dead.Get()); }, "<null>"},
        {"Hero", hero({{49, "die"}}, 50), "", [&] { return Text(t->cfg_hero->Get(7)->sound_Dead.Get()); }, "die"},
        {"Hero", hero({}, 48), "IndexOutOfRangeException", [&] { return Fields(t->cfg_hero->Count()); }, "0 "},
        // Strict columns end the load; lenient ones read 0.
        {"Hero", hero({{30, ""}}), "FormatException", [&] { return Fields(t->cfg_hero->Count()); }, "0 "},
        {"Hero", hero({{12, ""}}), "", [&] { return Fields(t->cfg_hero->Get(7)->str); }, "0 "},
        {"Hero", hero({{6, "x"}}), "FormatException", [&] { return Fields(t->cfg_hero->Count()); }, "0 "},
        // Two rows of one id leave the second.
        {"Hero", hero({{1, "first"}}) + "\r\n" + hero({{1, "second"}}) + "\r\n", "", [&] { return Fields(t->cfg_hero->Count(), Text(t->cfg_hero->Get(7)->name.Get())); }, "1 second "},
        {"MonsterTeam", "1,n,1001,,,,,,0,0", "IndexOutOfRangeException", [&] { return Fields(t->cfg_MonsterTeam->Count()); }, "0 "},
        {"MonsterTeam", "1,n,1001:x,,,,,,0,0", "FormatException", [&] { return Fields(t->cfg_MonsterTeam->Count()); }, "0 "},
        {"MonsterTeam", "1,n,,,,,,,,", "", [&] { return TeamText(t->cfg_MonsterTeam->Get(1)); }, "1 n [0 0 0 0 0 0 0 0 0 0 0 0 ] 0 0 "},
        {"Quality", "1,", "FormatException", [&] { return Fields(t->cfg_quality->Count()); }, "0 "},
        {"Monster", std::string(",n") + std::string(44, ','), "FormatException", [&] { return Fields(t->cfg_Monster->Count()); }, "0 "},
    };
    // Several cases expect a count of 0 after earlier ones have stored hero 7, and this test
    // clears nothing itself, so the helper has to start each case from empty tables.
    ExpectEdgeCases(cases);
}

TEST(ConfigsDataTables, FillEverySkillFieldFromItsTablesColumns)
{
    ClearTables();
    ConfigsData::StaticFields* t = ConfigsData::Statics();
    const FixtureCase cases[] = {
        {"HeroSkill",
         [&] {
             auto r = t->cfg_HeroSkill->Get(903);
             // consume_num is declared before consume_type but read from the later cell, hence "14
             // 13" in the expected row. eff_id shows 17 ahead of the texts t15 and t16 for the
             // same reason.
             return Fields(r->id, Text(r->name.Get()), Text(r->shuoming.Get()), r->type1, r->type2, r->target, r->pos, r->target_num,
                           r->target_term, r->harmratio, r->harm_num, r->AttackType, r->doublehit, r->consume_num, r->consume_type, r->eff_id,
                           Text(r->skill_Sound.Get()), Text(r->skill_end.Get()), r->buff01, r->buff02, r->buff03, r->initEff, r->isshake,
                           r->IS_useID);
         },
         "903 t1 t2 3 4 5 6 7 8 9 10 11 12 14 13 17 t15 t16 18 19 20 21 22 23 "},
        {"HeroBuff",
         [&] {
             // The buff table is keyed by a signed id; the negative one here would be lost if the
             // id went through the unsigned parse, which turns text such as "-1" into 0.
             auto r = t->cfg_HeroBuff->Get(-904);
             return Fields(r->id, Text(r->name.Get()), Text(r->shuoming.Get()), r->type, r->target, r->pos, r->target_num, r->target_term,
                           r->probability, r->balance, r->harmratio, r->harm_num, r->bout, Text(r->buffeff.Get()), r->addres, r->result,
                           r->redbout, r->sup, r->gongshi, r->shixue, r->chufacishu, r->lv);
         },
         "-904 t1 t2 3 4 5 6 7 8 9 10 11 12 t13 14 15 16 17 18 19 20 21 "},
        {"TxtEff",
         [&] {
             auto r = t->cfg_TxtEff->Get(905);
             return Fields(r->id, Text(r->name.Get()), r->movetype, r->shake, r->playtime, r->creattype, r->isaattack, r->nextid, r->isWeapon,
                           r->isRot, r->num, r->initEff);
         },
         "905 t1 2 3 4.5 5 6 7 8 9 10 11 "},
        {"RuneSkill",
         [&] {
             auto r = t->cfg_runeSkill->Get(906);
             return Fields(r->runeId, Text(r->name.Get()), r->openLv, r->type, r->lv, Text(r->desc.Get()), Text(r->icon.Get()), r->target,
                           r->skillPos, r->targetNum, r->specificHarms, r->PCTHarm, r->realHarm, r->skillConsume, r->consumeValue,
                           r->procedureEff, Text(r->resultEff.Get()), r->buff1, r->buff2, r->buff3, r->slot, r->opneSction);
         },
         "906 t1 2 3 4 t5 t6 7 8 9 10 11 12 13 14 15 t16 17 18 19 20 21 "},
    };
    ExpectFixtureRows(cases);
}

TEST(ConfigsDataTables, ReadTheSkillTablesEdgeCases)
{
    ConfigsData::StaticFields* t = ConfigsData::Statics();
    // A row of the given cell count, every cell "1" but those given.
    auto row = [](size_t cells, std::vector<std::pair<size_t, const char*>> changes) {
        // With "1" everywhere the id is 1 and each numeric cell parses, so only the changed cells
        // can cause a throw or a hook call. The changes must name columns below the given cell
        // count.
        std::vector<std::string> row(cells, "1");
        for (auto change : changes)
            row[change.first] = change.second;
        std::string line = row[0];
        for (size_t k = 1; k < row.size(); ++k)
            line += "," + row[k];
        return line;
    };
    // Columns that look alike differ in sign: "-5" is kept in HeroBuff's result, but RuneSkill's
    // procedureEff is unsigned, so it becomes 0 and is reported. Ids differ as well: an empty
    // HeroBuff id files the row under 0, where the second row replaces the first, while an empty
    // HeroSkill id ends the load.
    const EdgeCase cases[] = {
        {"HeroBuff", row(22, {{15, "-5"}}), "", [&] { return Fields(t->cfg_HeroBuff->Get(1)->result); }, "-5 ", {}},
        {"RuneSkill", row(22, {{15, "-5"}}), "", [&] { return Fields(t->cfg_runeSkill->Get(1)->procedureEff); }, "0 ", {"Uint-5"}},
        {"RuneSkill", row(22, {{14, "-20"}}), "", [&] { return Fields(t->cfg_runeSkill->Get(1)->consumeValue); }, "-20 ", {}},
        {"HeroSkill", row(24, {{13, "7"}, {14, "30"}}), "", [&] { auto r = t->cfg_HeroSkill->Get(1); return Fields(r->consume_type, r->consume_num); }, "7 30 ", {}},
        {"HeroBuff", row(22, {{0, ""}, {1, "first"}}) + "\n" + row(22, {{0, ""}, {1, "second"}}), "",
         [&] { return Fields(t->cfg_HeroBuff->Count(), Text(t->cfg_HeroBuff->Get(0)->name.Get())); }, "1 second ", {}},
        {"HeroSkill", row(24, {{0, ""}}), "FormatException", [&] { return Fields(t->cfg_HeroSkill->Count()); }, "0 ", {}},
        {"TxtEff", row(11, {}), "IndexOutOfRangeException", [&] { return Fields(t->cfg_TxtEff->Count()); }, "0 ", {}},
    };
    ExpectEdgeCases(cases);
}

TEST(ConfigsDataCells, ParseLenientlyAndHandBadTextToTheHook)
{
    struct Case
    {
        const char* text;
        uint32_t asUint;
        int32_t asInt;
        float asFloat;
        // A bad integer is reported as "Uint" by the signed parse too, so "a1" gives that entry
        // twice and then "Floata1". One entry can come from either parse: "-1" is refused by the
        // unsigned one, "4294967295" by the signed one.
        std::vector<std::string> hooked; // uint, int, float in that order
    } cases[] = {
        {"", 0, 0, 0, {}},
        {"12", 12, 12, 12, {}},
        {" 12 ", 12, 12, 12, {}},
        {"-1", 0, -1, -1, {"Uint-1"}},
        {"-0", 0, 0, -0.0f, {}},
        {"+7", 7, 7, 7, {}},
        {"4294967295", 4294967295u, 0, 4294967295.0f, {"Uint4294967295"}},
        {"4294967296", 0, 0, 4294967296.0f, {"Uint4294967296", "Uint4294967296"}},
        {"-2147483648", 0, INT32_MIN, -2147483648.0f, {"Uint-2147483648"}},
        {"2147483648", 2147483648u, 0, 2147483648.0f, {"Uint2147483648"}},
        {"a1", 0, 0, 0, {"Uinta1", "Uinta1", "Floata1"}},
        {"1a", 0, 0, 0, {"Uint1a", "Uint1a", "Float1a"}},
        {"1.5", 0, 0, 1.5f, {"Uint1.5", "Uint1.5"}},
        {"-2.5e3", 0, 0, -2500, {"Uint-2.5e3", "Uint-2.5e3"}},
        {".5", 0, 0, 0.5f, {"Uint.5", "Uint.5"}},
        {"1,5", 0, 0, 0, {"Uint1,5", "Uint1,5", "Float1,5"}},
        {"0x10", 0, 0, 0, {"Uint0x10", "Uint0x10", "Float0x10"}},
        {"inf", 0, 0, 0, {"Uintinf", "Uintinf", "Floatinf"}},
        {"1e39", 0, 0, 0, {"Uint1e39", "Uint1e39", "Float1e39"}},
        {" ", 0, 0, 0, {"Uint ", "Uint ", "Float "}},
        {"\xef\xbc\x91", 0, 0, 0, {"Uint\xef\xbc\x91", "Uint\xef\xbc\x91", "Float\xef\xbc\x91"}},
    };
    for (const Case& c : cases)
    {
        // A new recorder for each text, with the three parses called in the order in which the
        // expected calls are listed.
        HookRecorder hook;
        StringRef text = String::New(c.text);
        EXPECT_EQ(ConfigsData::uintParse(text), c.asUint) << c.text;
        EXPECT_EQ(ConfigsData::intParse(text), c.asInt) << c.text;
        // The comparison holds for 0 and -0 alike, so the "-0" row does not pin the sign of the
        // zero.
        EXPECT_EQ(ConfigsData::floatParse(text), c.asFloat) << c.text;
        EXPECT_EQ(hook.Calls(), c.hooked) << c.text;
    }
    // A null text is reported, unlike an empty one, which gives 0 in silence. "NaN" and
    // "-Infinity" are accepted in these spellings, whereas "inf" was refused above, so the null's
    // "Uint" is the single call recorded.
    HookRecorder hook;
    EXPECT_EQ(ConfigsData::uintParse(nullptr), 0u);
    // NaN is unequal to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(ConfigsData::floatParse(String::New("NaN"))));
    EXPECT_EQ(ConfigsData::floatParse(String::New("-Infinity")), -INFINITY);
    EXPECT_EQ(hook.Calls(), std::vector<std::string>{"Uint"});
}

// The parse is the class library's invariant one: a process whose culture writes a decimal comma
// reads the tables' decimal points alike.
TEST(ConfigsDataCells, ParseFloatsAlikeUnderADecimalCommaCulture)
{
    struct CommaPoint : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };
    // The locale takes ownership of the facet, so there is no delete. A locale built from a facet
    // has no name, and making it global does not reliably change the C library's locale, which is
    // why that one is set separately below.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    std::string previousC = std::setlocale(LC_NUMERIC, nullptr);
    // Takes the first of these that the machine has installed. If none is, the C locale stays as
    // it was and the test still runs under the C++ facet with its decimal comma.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name) != nullptr)
            break;
    HookRecorder hook;
    EXPECT_EQ(ConfigsData::floatParse(String::New("1.25")), 1.25f);
    EXPECT_EQ(ConfigsData::floatParse(String::New("-3.5E-1")), -0.35f);
    // The comma must not be taken for a decimal point even now; a parse that followed the culture
    // would give 1.25 here and stop at 1 for the first text.
    EXPECT_EQ(ConfigsData::floatParse(String::New("1,25")), 0.0f);
    // Both locales belong to the whole process, so they are put back for the tests that run after
    // this one. The checks above are EXPECTs, which do not return early, so a failed one still
    // gets here.
    std::setlocale(LC_NUMERIC, previousC.c_str());
    std::locale::global(previous);
}

TEST(ConfigsDataTables, FillEveryFieldFromTheFixtureRow)
{
    ClearTables();
    ConfigsData::StaticFields* t = ConfigsData::Statics();
    const FixtureCase cases[] = {
        {"ShopData",
         [&] {
             auto r = t->cfg_shopData->Get(1);
             // The expected values jump from 6 to 8 because one cell between itemValue and needLv
             // is left out; an edge case below puts an "x" there and still loads the row.
             return Fields(r->no, r->shopType, r->itemId, r->moneyType, r->moneyValue, r->itemValue, r->needLv, r->needVip);
         },
         "1 2 3 4 5 6 8 9 "},
        {"ShopFresh", [&] { auto r = t->cfg_shopFresh->Get(3); return Fields(r->times, r->silverShop, r->goldShop); }, "3 30 300 "},
        {"ExpLv", [&] { auto r = t->cfg_Exp->Get(10); return Fields(r->lv, r->playerExp, r->heroExp, r->maxPower); }, "10 100 200 300 "},
        {"Leader", [&] { auto r = t->cfg_playerLeader->Get(5); return Fields(r->lv, r->leader); }, "5 55 "},
        {"Formation", [&] { auto r = t->cfg_Formation->Get(2); return Fields(r->num, r->minLv); }, "2 12 "},
        {"EquiptStreng",
         [&] {
             auto r = t->cfg_IntesifyMoney->Get(7);
             return Fields(r->lv, r->color1, r->color2, r->color3, r->color4, r->color5);
         },
         "7 1 2 3 4 5 "},
        {"Msgtip",
         [&] {
             auto r = t->cfg_boxTip->Get(40);
             // The brackets make the spaces around the message visible: the cell's text is kept
             // untrimmed. The title and the two other texts stay null, as no column fills them.
             return Fields(r->id, "[" + Text(r->cncontent.Get()) + "]", Text(r->cntitle.Get()), Text(r->entitle.Get()), Text(r->encontent.Get()));
         },
         "40 [ Not enough gold ] <null> <null> <null> ", {"Msgtip:1"}},
    };
    ExpectFixtureRows(cases);
}

TEST(ConfigsDataTables, ReadTheirEdgeCases)
{
    ConfigsData::StaticFields* t = ConfigsData::Statics();
    const EdgeCase cases[] = {
        // Column 6 of the shop's goods is not read.
        {"ShopData", "1,2,3,4,5,6,x,8,9", "", [&] { return Fields(t->cfg_shopData->Count(), t->cfg_shopData->Get(1)->needLv); }, "1 8 ", {}},
        // Later rows of a key replace earlier ones; blank and CR LF lines give no rows.
        {"ExpLv", "10,1,1,1\r\n\r\n\n10,2,3,4\r\n", "", [&] { auto r = t->cfg_Exp->Get(10); return Fields(t->cfg_Exp->Count(), r->playerExp, r->maxPower); }, "1 2 4 ", {}},
        // An empty lenient cell is 0 without a hook call; a letter-led one is 0 with one.
        {"EquiptStreng", "7,1,2,,x4,5", "", [&] { auto r = t->cfg_IntesifyMoney->Get(7); return Fields(r->color3, r->color4, r->color5); }, "0 0 5 ", {"Uintx4"}},
        // A strict id that is empty or no number ends the run; rows before it stay.
        {"Msgtip", "1,a\n,b\n3,c", "FormatException", [&] { return Fields(t->cfg_boxTip->Count(), Text(t->cfg_boxTip->Get(1)->cncontent.Get())); }, "1 a ", {}},
        {"Msgtip", "1,a\nx2,b", "FormatException", [&] { return Fields(t->cfg_boxTip->Count()); }, "1 ", {}},
        // A row shorter than the columns read ends the run before it is stored.
        {"Leader", "1,10\n22\n3,30", "IndexOutOfRangeException", [&] { return Fields(t->cfg_playerLeader->Count(), t->cfg_playerLeader->ContainsKey(22)); }, "1 0 ", {}},
        {"ShopData", "1,2,3,4,5,6,7,8", "IndexOutOfRangeException", [&] { return Fields(t->cfg_shopData->Count()); }, "0 ", {}},
        // Cells after the last column read are ignored.
        {"Formation", "2,12,extra,,", "", [&] { return Fields(t->cfg_Formation->Get(2)->minLv); }, "12 ", {}},
        // Names that read nothing, and unknown or differently cased ones.
        {"Wing", "1,2", "", [&] { return Fields(t->cfg_Formation->Count(), t->cfg_playerLeader->Count()); }, "0 0 ", {}},
        {"leader", "1,2", "", [&] { return Fields(t->cfg_playerLeader->Count()); }, "0 ", {}},
        {"NoSuchTable", "1,2", "", [&] { return Fields(t->cfg_playerLeader->Count()); }, "0 ", {}},
    };
    ExpectEdgeCases(cases);
    // A null table name reads nothing, as an unknown one does; the empty string means that nothing
    // was thrown.
    EXPECT_EQ(Thrown([] { ConfigsData::ReadConfigText(nullptr, String::New("1,2")); }), "");
}

// As the class starts them, before any table is read: other tests of the process fill them, so
// the test runs again alone in a fresh process and checks them there.
TEST(ConfigsDataTables, StartEmptyWhereNoTableFillsThem)
{
    ovrintest::ExpectInAFreshProcess([] {
        ConfigsData::StaticFields* t = ConfigsData::Statics();
        // The tables start as empty objects, so Count can be called on them at once, while
        // warDatalianmeng starts as null.
        EXPECT_TRUE(t->cfg_Data->Count() == 0 && t->cfg_stype->Count() == 0 && t->cfg_MonsterPower->Count() == 0 &&
                    !t->init_ok && t->warDatalianmeng == nullptr)
            << "a table's field is filled at start";
    });
}

// The file name comes with the content: one that would leave the folder, or hold a control
// character, writes nothing; a plain one writes its first length bytes once.
TEST(ConfigsDataFiles, CreateModelFileOnlyForPlainNames)
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("models-" + std::to_string(getpid()));
    // The files go into a subfolder, so that one written through "../" would land in the outer
    // folder, where the count below still finds it.
    std::filesystem::create_directories(folder / "inner");
    Ref<ConfigsData> data = New<ConfigsData>();
    Ref<ArrayOf<uint8_t>> bytes = ArrayOf<uint8_t>::New(4);
    for (int32_t i = 0; i < 4; ++i)
        bytes->Set(i, static_cast<uint8_t>('a' + i));
    StringRef inner = String::New((folder / "inner").string().c_str());
    for (const char* name : {"../escaped.bin", "..", "a/b.bin", "a\\b.bin", "tab\t.bin", "", "\x7f"})
    {
        data->CreateModelFile(inner, String::New(name), bytes, 4);
        // The recursive walk counts the subfolder itself, so 1 means that no file or folder was
        // added at either level.
        EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(folder), {}), 1) << name;
    }
    data->CreateModelFile(inner, nullptr, bytes, 4);
    data->CreateModelFile(inner, String::New("model.bin"), bytes, 3);
    // The second write of the same name must leave the file alone: replacing it would give "abcd"
    // and appending "abcabcd", but the check below expects the "abc" of the first.
    data->CreateModelFile(inner, String::New("model.bin"), bytes, 4);
    std::ifstream file(folder / "inner" / "model.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "abc");
    // A length of 5 with an array of 4 bytes throws, and it must do so before the file is created,
    // or an empty or partial one would remain.
    EXPECT_EQ(Thrown([&] { data->CreateModelFile(inner, String::New("long.bin"), bytes, 5); }), "IndexOutOfRangeException");
    EXPECT_FALSE(std::filesystem::exists(folder / "inner" / "long.bin"));
    std::filesystem::remove_all(folder);
}

// The row reader splits a table's text where it lies; on random texts of digits, commas, carriage
// returns and line feeds it finds the rows ToolCSV::ReadTXT returns, and stops at the same short row.
TEST(ConfigsDataTables, SplitRowsAsTheTextReaderDoes)
{
    ConfigsData::StaticFields* t = ConfigsData::Statics();
    // A fixed seed gives the same 300 texts on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Comma and line feed are listed twice to be drawn twice as often as the other characters,
    // which makes empty cells, blank lines and short rows common in texts of at most 39
    // characters.
    const char units[] = {'1', '2', '0', ',', ',', '\r', '\n', '\n'};
    for (int round = 0; round < 300; ++round)
    {
        std::string text;
        for (int k = static_cast<int>(random() % 40); k > 0; --k)
            text += units[random() % sizeof units];
        // What ReadTXT's rows give: each row's first two cells until a row of fewer than two.
        std::map<uint32_t, uint32_t> expected;
        bool shortRow = false;
        // Runs of digits can exceed the unsigned range, and such cells go to the hook in both
        // readings. What it records is not compared.
        HookRecorder hook;
        Ref<tavrec::vm::corlib::List<Ref<ArrayOf<StringRef>>>> rows = gamedata::ToolCSV::ReadTXT(String::New(text.c_str()));
        for (int32_t i = 0; i < rows->Count() && !shortRow; ++i)
        {
            if (rows->Get(i)->Length() < 2)
                shortRow = true;
            else
                expected[ConfigsData::uintParse(rows->Get(i)->Get(0))] = ConfigsData::uintParse(rows->Get(i)->Get(1));
        }
        // Each round reads into the same table, so the rows of the round before have to go first.
        t->cfg_playerLeader->Clear();
        EXPECT_EQ(Thrown([&] { Read("Leader", text); }), shortRow ? "IndexOutOfRangeException" : "") << text;
        std::map<uint32_t, uint32_t> got;
        for (auto entry : *t->cfg_playerLeader)
            got[entry.Key] = entry.Value->leader;
        // Compared after a throw as well: the rows ahead of the short one must have been stored
        // and none behind it.
        EXPECT_EQ(got, expected) << text;
    }
}
