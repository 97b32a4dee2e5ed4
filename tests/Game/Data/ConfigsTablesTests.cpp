// The dungeon, reward, progression, world, task and activity tables: each table's fixture row read
// field by field, and each table's edge cases.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"

#include "tests/Game/Data/TableTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavrec::vm;
using namespace tabletest;
using gamedata::ConfigsData;
using Tables = ConfigsData::StaticFields;

namespace
{
// The UTF-8 bytes of U+FF0C, the full-width comma. None of the three bytes is an ASCII comma, so a
// cell can hold a list joined by it without being split into more cells. The Refine_Value points
// and the ItemsGuide chapter list below are written with it.
const std::string kFullWidthComma = "\xEF\xBC\x8C";

// Flattens a reward group to one string, so that a single comparison covers its id, its type and
// its lines in list order. Group 7 of type 2 with one line for item 12 gives "7 2 [(12 1 1 0 0 0 0
// 0 x )] ". The expected strings show Fields putting a space after each value, which is why a
// space stands before the closing parenthesis and after the bracket.
std::string RewardText(const Ref<ConfigsData::TxtFB_Reward>& g)
{
    std::string lines;
    for (int32_t i = 0; i < g->rewards->Count(); ++i)
    {
        // The expected fixture text goes from 4 to 6 between num and addType. When a field is
        // added to this list, the expected strings of all the reward tables in both dungeon tests
        // change with it.
        auto r = g->rewards->Get(i);
        lines += "(" + Fields(r->itemId, r->itemType, r->num, r->addType, r->addFactor, r->broadcast, r->showSlot, r->teamReward, Text(r->desc.Get())) + ")";
    }
    return Fields(g->id, g->type, "[" + lines + "]");
}

// A template because two row types with a team list are passed in: the CityMap row and a bare
// MonsterTeam. Each slot adds its id and then its type, so an unfilled slot still shows as "0 0 "
// and its position stays visible. No space follows the closing bracket; callers that need one wrap
// the result in Fields.
template <class Row>
std::string TeamSlots(const Row& r)
{
    std::string slots;
    for (int32_t i = 0; i < r->team->Count(); ++i)
        slots += Fields(r->team->Get(i)->id, r->team->Get(i)->type);
    return "[" + slots + "]";
}

// Writes a colour and then one parenthesis per property line: the line's num followed by its x and
// y pairs run together. "1 [(10 1 2 3 4 )(20 5 6 )] " is colour 1 with two lines, the first
// holding the points (1, 2) and (3, 4), the second just (5, 6).
std::string RefineText(const Ref<ConfigsData::TxtRefineProperty>& r)
{
    std::string values;
    for (int32_t i = 0; i < r->Property->Count(); ++i)
    {
        auto v = r->Property->Get(i);
        values += "(" + Fields(v->num);
        // The inner count varies from line to line, since blank point cells add no pair: a line
        // with five blank points prints as its num alone, "(30 )".
        for (int32_t k = 0; k < v->values->Count(); ++k)
            values += Fields(v->values->Get(k).x, v->values->Get(k).y);
        values += ")";
    }
    return Fields(r->color, "[" + values + "]");
}

// Shared by the four task tables, Task, MainTaskData, WeekTask and AchievementData, whose rows
// have one type. Rewards are run together as id and value, so three of them give six numbers in
// the bracket.
std::string TaskText(const Ref<ConfigsData::TxtTask>& r)
{
    std::string rewards;
    for (int32_t i = 0; i < r->rewards->Count(); ++i)
        rewards += Fields(r->rewards->Get(i)->id, r->rewards->Get(i)->value);
    return Fields(r->id, Text(r->name.Get()), Text(r->icon.Get()), r->type, r->lv, r->eventType, r->target, r->taskTime, "[" + rewards + "]",
                  r->nextTaskID, Text(r->desc.Get()));
}

std::string CheckInText(const Ref<ConfigsData::TxtCheckInRewards>& r)
{
    std::string days;
    for (int32_t i = 0; i < r->checkInfo->Count(); ++i)
    {
        auto d = r->checkInfo->Get(i);
        // The type is printed last although the fixture gives it 2 and the item fields 3, 4 and 5,
        // so a line reads "(1 3 4 5 2 )". Expected strings must keep this order, not the column
        // order.
        days += "(" + Fields(d->day, d->itemId, d->itemNum, d->itemColor, d->type) + ")";
    }
    return Fields(r->groupId, "[" + days + "]");
}

// Type comes before id here, the reverse of the other row texts: "1 42 t2 ..." is the row with id
// 42 in the group of type 1.
std::string WantedText(const Ref<ConfigsData::TxtWanted>& r)
{
    return Fields(r->type, r->id, Text(r->name.Get()), r->color, r->intensity, r->itemId, r->itemNum, r->rewardAdd);
}

// Ends each text with a bar instead of parting them with spaces, so an empty text can still be
// seen: t3, an empty text, t5 and t6 give "[t3||t5|t6|]".
template <class E>
std::string TextList(const Ref<tavrec::vm::corlib::List<E>>& list)
{
    std::string out;
    for (int32_t i = 0; i < list->Count(); ++i)
        out += Text(list->Get(i).Get()) + "|";
    return "[" + out + "]";
}

// A line of the given cell count: cell k holds k, or the replacement given for it.
std::string Line(size_t cells, std::vector<std::pair<size_t, std::string>> changes = {})
{
    // Numbering the cells by their own index makes a wrong column show up as a wrong number. It
    // also means that cell 0, the key in the tables that use this helper, is "0" unless replaced,
    // which is why several cases look up id 0.
    std::vector<std::string> row;
    for (size_t k = 0; k < cells; ++k)
        row.push_back(std::to_string(k));
    // The column must be below the cell count, because the vector index is not range checked. With
    // the same column given twice, the later text stays. Line(18, {{16, "120"}}) ends in
    // "15,120,17".
    for (auto& [column, text] : changes)
        row[column] = text;
    std::string line;
    // No comma follows the last cell, so Line(17) has exactly 17 cells. The cases that expect
    // IndexOutOfRangeException for a short row depend on that.
    for (size_t k = 0; k < row.size(); ++k)
        line += (k == 0 ? "" : ",") + row[k];
    return line;
}
}

// The dictionaries are static and shared with the other tests, so they are emptied first; the
// group count at the end would otherwise include rows left by an earlier test. The lambdas go
// through t at the time they are called, after the case array has been built.
TEST(ConfigsDataTables, FillEveryDungeonAndRewardFieldFromItsTablesColumns)
{
    ClearTables();
    Tables* t = ConfigsData::Statics();
    const FixtureCase cases[] = {
        {"FB_Chapter",
         [&] {
             // The position comes from one cell of two parts joined by "#": 120#-45 fills x and y,
             // and z stays 0.
             auto r = t->cfg_FB_Chapter->Get(910);
             return Fields(r->id_max_cat, Text(r->name.Get()), r->id_min_begin, r->section_num, Text(r->card.Get()), r->rewards10, r->demand10,
                           r->rewards20, r->demand20, r->rewards30, r->demand30, r->type, r->nextChaperId, r->openLv, r->group, Text(r->icon.Get()),
                           r->pos.x, r->pos.y, r->pos.z, Text(r->lvDesc.Get()));
         },
         "910 t1 2 3 t4 5 6 7 8 9 10 11 12 13 14 t15 120 -45 0 t17 "},
        {"FB_Section",
         [&] {
             // The expected text follows the field order written here, not the column order: power
             // shows 11 ahead of the two reward fields with 9 and 10, and SceneID shows 17 ahead
             // of the dialogue list.
             auto r = t->cfg_FB_Section->Get(911);
             return Fields(r->id, Text(r->name.Get()), Text(r->card.Get()), r->id_Chapter, r->challenge_num, r->war_num, ListText(r->MonsterTeam),
                           r->power, r->fixRewards, r->ranReward, r->limitValue, r->nextSection, r->sectionLv, Text(r->FB_Scene.Get()), r->SceneID,
                           ListText(r->DDialogue));
         },
         "911 t1 t2 3 4 5 [6 0 8] 11 9 10 12 13 14 t15 17 [3001 3002] "},
        {"FB_NormalReward", [&] { return RewardText(t->cfg_Reward->Get(501)) + RewardText(t->cfg_Reward->Get(502)); },
         "501 1 [(2001 3 4 6 7 8 9 10 t11 )(2002 13 14 16 17 18 19 20 t21 )] 502 2 [(2003 1 1 1 1 1 1 1 t1 )] "},
        {"FB_EliteReward", [&] { return RewardText(t->cfg_Reward->Get(511)); }, "511 1 [(2 3 4 6 7 8 9 10 t11 )] "},
        {"BoxRewards", [&] { return RewardText(t->cfg_Reward->Get(521)); }, "521 1 [(2 3 4 6 7 8 9 10 t11 )] "},
        {"GiftBagReward", [&] { return RewardText(t->cfg_Reward->Get(531)); }, "531 1 [(2 3 4 6 7 8 9 10 t11 )] "},
        {"ArenaReward", [&] { return RewardText(t->cfg_Reward->Get(541)); }, "541 1 [(2 3 4 6 7 8 9 10 t11 )] "},
        {"BossReward", [&] { return RewardText(t->cfg_Reward->Get(551)); }, "551 1 [(2 3 4 6 7 8 9 10 t11 )] "},
        {"HerosRoadRewards", [&] { return RewardText(t->cfg_herosroadReward->Get(561)); }, "561 1 [(2 3 4 6 7 8 9 10 t11 )] "},
        {"ChallengeFbReward", [&] { return RewardText(t->cfg_challengReward->Get(571)); }, "571 1 [(2 3 4 6 7 8 9 10 t11 )] "},
        {"CompoundReward", [&] { return RewardText(t->cfg_compoundReward->Get(581)); }, "581 1 [(2 3 4 6 7 8 9 10 t11 )] "},
    };
    ExpectFixtureRows(cases);
    // Six of the tables fill this one dictionary: two groups from FB_NormalReward and one each
    // from the elite, box, gift bag, arena and boss tables, 2 + 5 = 7. The hero road, challenge
    // and compound tables have dictionaries of their own and do not count here.
    EXPECT_EQ(t->cfg_Reward->Count(), 7);
}

// A case gives the table, its text, the exception expected ("" for none), a reading of the state
// afterwards and the text expected from it. The list at the end of some cases goes with a bad
// number that is read as 0 and does not throw. The reading also matters after an exception, since
// it shows which rows were stored before the throw.
TEST(ConfigsDataTables, ReadTheDungeonAndRewardTablesEdgeCases)
{
    Tables* t = ConfigsData::Statics();
    // Asks for the key first, so that a case expecting no group compares "none " instead of
    // failing inside the lookup. The trailing space matches the form RewardText gives.
    auto group = [&](uint32_t id) { return t->cfg_Reward->ContainsKey(id) ? RewardText(t->cfg_Reward->Get(id)) : "none "; };
    // Reads chapter 1, so the cases that use it replace cell 0 with "1"; Line would otherwise
    // store the chapter under 0.
    auto pos = [&] { auto p = t->cfg_FB_Chapter->Get(1)->pos; return Fields(p.x, p.y, p.z); };
    // The nine cells after the item id. Put behind "7,1,11" they make the 12 cells of a full
    // reward line, and behind ",,12" they make a continuation line, whose blank first two cells
    // add it to the open group. The case written out with 11 cells lacks the last one and throws.
    const std::string reward = ",1,1,0,0,0,0,0,0,x";
    // The cases count on starting from empty tables: the second expects 0 groups although the
    // first stores group 7. For a chapter position, one part ("120") or three ("1#2#3") leave it
    // at 0 0 0, while two parts are read one by one, so "-3#x" keeps -3 and gives 0 for y.
    const EdgeCase cases[] = {
        // A group opened again replaces the first and its lines; what follows goes to the new one.
        {"BoxRewards", "7,1,11" + reward + "\n,,12" + reward + "\n7,2,13" + reward + "\n,,14" + reward, "", [&] { return group(7); },
         "7 2 [(13 1 1 0 0 0 0 0 x )(14 1 1 0 0 0 0 0 x )] "},
        // A continuation before any group needs a group 0 stored: none ends the run.
        {"BoxRewards", ",,12" + reward, "KeyNotFoundException", [&] { return Fields(t->cfg_Reward->Count()); }, "0 "},
        {"BoxRewards", "0,1,11" + reward + "\n,,12" + reward, "", [&] { return group(0); }, "0 1 [(11 1 1 0 0 0 0 0 x )(12 1 1 0 0 0 0 0 x )] "},
        {"BoxRewards", "7,1,11,1,1,0,0,0,0,0,0", "IndexOutOfRangeException", [&] { return group(7); }, "none "},
        {"FB_Chapter", Line(18, {{16, "120#-45"}}) , "", [&] { return Fields(t->cfg_FB_Chapter->Count()); }, "1 "},
        {"FB_Chapter", Line(18, {{0, "1"}, {16, "120"}}), "", pos, "0 0 0 "},
        {"FB_Chapter", Line(18, {{0, "1"}, {16, "1#2#3"}}), "", pos, "0 0 0 "},
        {"FB_Chapter", Line(18, {{0, "1"}, {16, "-3#x"}}), "", pos, "-3 0 0 ", {"Uintx"}},
        {"FB_Chapter", Line(18, {{0, ""}}), "FormatException", [&] { return Fields(t->cfg_FB_Chapter->Count()); }, "0 "},
        {"FB_Section", Line(18, {{0, "2"}, {16, ""}}), "", [&] { return ListText(t->cfg_FB_Section->Get(2)->DDialogue); }, "[]"},
        {"FB_Section", Line(18, {{0, "2"}, {16, "0:x:5"}}), "", [&] { return ListText(t->cfg_FB_Section->Get(2)->DDialogue); }, "[5]", {"Uintx"}},
        {"FB_Section", Line(17), "IndexOutOfRangeException", [&] { return Fields(t->cfg_FB_Section->Count()); }, "0 "},
    };
    ExpectEdgeCases(cases);
    // The six tables of one dictionary share its ids: the table read later keeps the group.
    ClearTables();
    // Both tables are given group 7 with different types and items, so the result tells replacing
    // from merging: merged lines would show items 11 and 12, and the expected text holds 12 alone.
    Read("FB_NormalReward", "7,1,11" + reward);
    Read("ArenaReward", "7,2,12" + reward);
    EXPECT_EQ(group(7), "7 2 [(12 1 1 0 0 0 0 0 x )] ");
    EXPECT_EQ(t->cfg_Reward->Count(), 1);
}

TEST(ConfigsDataTables, FillEveryProgressionFieldFromItsTablesColumns)
{
    ClearTables();
    Tables* t = ConfigsData::Statics();
    // Most rows are reached through a reference. The Resolve row is read with a dot because that
    // dictionary holds the record itself, not a reference to it.
    const FixtureCase cases[] = {
        {"Vip",
         [&] {
             auto r = t->cfg_vip->Get(1);
             return Fields(r->vipLv, r->needGlod, r->buySilverTime, r->buyPowerTime, r->buyChallengeTime, r->buyWantedTime, r->buyArenaTime,
                           r->dailyBonus, r->oneRewares, Text(r->desc.Get()));
         },
         "1 1 2 3 4 5 6 7 8 t9 "},
        {"ConsumeTime", [&] { auto r = t->cfg_consumeTime->Get(2); return Fields(r->count, r->silver, r->power, r->challenge, r->wanted, r->arena); },
         "2 1 2 3 4 5 "},
        {"SignIn", [&] { auto r = t->cfg_signIn->Get(3); return Fields(r->time, r->rewardId); }, "3 1 "},
        {"LevelUpRewards", [&] { auto r = t->cfg_levelUpRewards->Get(4); return Fields(r->lv, r->rewardsId); }, "4 1 "},
        {"HeadIcon", [&] { auto r = t->cfg_headIcon->Get(5); return Fields(r->id, r->vip, Text(r->icon.Get())); }, "5 1 t2 "},
        {"HonorLv",
         [&] {
             // The key is the row's second cell, not its first, so the title behind it shows as
             // t2. The matching edge case puts an "x" in the first cell and still finds the row
             // under 3.
             auto r = t->cfg_honorLv->Get(6);
             return Fields(r->lv, Text(r->title.Get()), r->needHonor, r->con, r->attack, r->phydef, r->magdef, r->cri);
         },
         "6 t2 3 4.5 5.5 6.5 7.5 8.5 "},
        {"TeamSlotOpenLv", [&] { auto r = t->cfg_teamSlotLv->Get(7); return Fields(r->slot, r->lv); }, "7 1 "},
        {"OpenLv", [&] { auto r = t->cfg_openLv->Get(8); return Fields(r->action, r->lv, Text(r->desc.Get())); }, "8 1 t2 "},
        {"OpenRune", [&] { auto r = t->cfg_openRune->Get(9); return Fields(r->sectionId, r->runeId); }, "9 1 "},
        {"Refine_Open", [&] { auto r = t->cfg_openRefineProperty->Get(10); return Fields(r->color, ListText(r->silver)); }, "10 [1 2 3] "},
        {"Refine_Consume", [&] { auto r = t->cfg_refine->Get(11); return Fields(r->color, ListText(r->lockNum)); }, "11 [1 2 3] "},
        {"Refine_Value", [&] { return RefineText(t->cfg_refineProperty->Get(12)); }, "12 [(1 2 3 4 5 )] "},
        {"HeroSuit", [&] { auto r = t->cfg_heroSuit->Get(13); return Fields(r->id, r->lv, r->heroNum, r->con, r->attack, r->cri); }, "13 1 2 3 4 5 "},
        {"AwakeSuit", [&] { auto r = t->cfg_awakeSuit->Get(14); return Fields(r->id, r->lv, r->awakeNum, r->con, r->attack, r->ciradd); },
         "14 1 2 3 4 5 "},
        {"Resolve", [&] { auto r = t->cfg_resolve->Get(15); return Fields(r.heroId, r.itemId, r.value); }, "15 1 2 "},
        {"ArenaRankReward", [&] { auto r = t->cfg_arena_rankReward->Get(16); return Fields(r->no, r->rewardNo, Text(r->noDesc.Get())); }, "16 1 t2 "},
    };
    ExpectFixtureRows(cases);
}

TEST(ConfigsDataTables, ReadTheProgressionTablesEdgeCases)
{
    Tables* t = ConfigsData::Statics();
    // Builds a cell such as [1,2] with the full-width comma between the numbers, so that the pair
    // stays in one cell of the line.
    auto point = [](const char* x, const char* y) { return std::string("[") + x + kFullWidthComma + y + "]"; };
    // Tells a colour that was never stored ("none ") from one stored without points, which prints
    // its lines with their num alone.
    auto refine = [&](uint32_t color) { return t->cfg_refineProperty->ContainsKey(color) ? RefineText(t->cfg_refineProperty->Get(color)) : "none "; };
    // In Refine_Value, neighbouring lines of one colour collect in one row, but a colour that
    // comes back after another starts afresh: colours 1, 2, 1 with nums 10, 20, 30 leave colour 1
    // with 30 alone. A line needs seven cells even when its points are blank, so "1,10,,,,", with
    // six, throws. A point with an empty second number reads it as 0, while [7] without a
    // separator throws.
    const EdgeCase cases[] = {
        {"Vip", "1,1,2,3,4,5,6,7,8", "IndexOutOfRangeException", [&] { return Fields(t->cfg_vip->Count()); }, "0 "},
        {"Vip", "1,1,2,3,4,5,6,7,8,", "", [&] { return Text(t->cfg_vip->Get(1)->desc.Get()); }, ""},
        {"SignIn", "3,1\n3,2", "", [&] { return Fields(t->cfg_signIn->Count(), t->cfg_signIn->Get(3)->rewardId); }, "1 2 "},
        // The first cell is never looked at.
        {"HonorLv", "x,3,Knight,500,1.5,2,0,0,0.5", "", [&] { auto r = t->cfg_honorLv->Get(3); return Fields(Text(r->title.Get()), r->needHonor, r->con); },
         "Knight 500 1.5 "},
        {"Refine_Value", "1,10," + point("1", "2") + "," + point("3", "4") + ",,,\n1,20," + point("5", "6") + ",,,,", "", [&] { return refine(1); },
         "1 [(10 1 2 3 4 )(20 5 6 )] "},
        {"Refine_Value", "1,10,,,,,\n2,20,,,,,\n1,30,,,,,", "", [&] { return refine(1) + refine(2); }, "1 [(30 )] 2 [(20 )] "},
        {"Refine_Value", "1,10,,,,", "IndexOutOfRangeException", [&] { return refine(1); }, "none "},
        {"Refine_Value", "1,10," + point("7", "") + ",,,,", "", [&] { return refine(1); }, "1 [(10 7 0 )] ", {"Uint "}},
        {"Refine_Value", "1,10,[7],,,,", "IndexOutOfRangeException", [&] { return refine(1); }, "none "},
        // A key cell that is no number stores under 0.
        {"HeadIcon", "x,1,i", "", [&] { return Fields(t->cfg_headIcon->ContainsKey(0)); }, "1 ", {"Uintx"}},
    };
    ExpectEdgeCases(cases);
}

TEST(ConfigsDataTables, FillEveryWorldFieldFromItsTablesColumns)
{
    ClearTables();
    Tables* t = ConfigsData::Statics();
    // CityMap keeps its empty slots: the six pairs expected include two of "0 0", so a monster's
    // place in the list is still its slot number.
    const FixtureCase cases[] = {
        {"City",
         [&] {
             auto r = t->cfg_city->Get(17);
             return Fields(r->id, Text(r->cityName.Get()), r->type, r->ownTime, r->silver, r->maxSilver, r->useNum, Text(r->cityIcon.Get()));
         },
         "17 t1 2 4 5 6 7 t8 "},
        {"CityMap", [&] { auto r = t->cfg_CityMap->Get(7); return Fields(r->id, r->CityID, TeamSlots(r), r->leader, r->lv); },
         "7 3 [101 1 0 0 102 2 0 0 103 1 104 1 ] 5 2.5 "},
        {"SceneMap",
         [&] {
             // The last cell holds the effects, parted by "&", with the five parts of an effect
             // parted by ":". They are flattened in list order, which puts fx_a before fx_b.
             auto r = t->cfg_SceneMap->Get(18);
             std::string effects;
             for (int32_t i = 0; i < r->minEff->Count(); ++i)
             {
                 auto e = r->minEff->Get(i);
                 effects += "(" + Fields(e->maptype, Text(e->effname.Get()), e->X, e->Y, e->Z) + ")";
             }
             return Fields(r->ID, Text(r->name.Get()), Text(r->map_name.Get()), r->boshu, r->start_pos, Text(r->mainEffname.Get()), "[" + effects + "]");
         },
         "18 t1 t2 3 -4 t5 [(1 fx_a 0 1 2 )(2 fx_b 3 4 5 )] "},
        {"RuneAI",
         [&] {
             auto r = t->cfg_RuneAI->Get(19);
             // The mutex value is expected as -6, so this column has to be read as a signed
             // number.
             return Fields(r->ID, Text(r->name.Get()), r->AIpri1, r->AIpri2, r->AIpri3, r->AIpriority, r->AImutex);
         },
         "19 t1 2 3 4 5 -6 "},
        {"ChallengeFB",
         [&] {
             auto r = t->cfg_ChallengeFb->Get(20);
             return Fields(r->id, r->opneLv, r->num, ListText(r->monster), r->reward, r->dropItem, r->scene, Text(r->icon.Get()));
         },
         "20 4 5 [6 0 8] 9 10 11 t12 "},
        {"BossData",
         [&] {
             auto r = t->cfg_bossData->Get(21);
             // The fighting values sit in a separate property object. Its id is expected to stay 0
             // while con to pen take 7 to 17, so the boss's own id 21 is not copied into it.
             auto p = r->property;
             return Fields(r->id, Text(r->name.Get()), r->atACT, r->atType, Text(r->ACT.Get()), r->norAttack, r->skill) +
                    Fields(p->id, p->con, p->attack, p->phydef, p->magdef, p->hit, p->rat, p->cri, p->criadd, p->res, p->blo, p->pen);
         },
         "21 t1 2 3 t4 5 6 0 7 8 9 10 11 12 13 14 15 16 17 "},
        {"BossRewards", [&] { auto r = t->cfg_bossReward->Get(22); return Fields(r->id, r->rewardsId, Text(r->desc.Get())); }, "22 1 t2 "},
        {"HerosRoad",
         [&] {
             auto r = t->cfg_herosRoad->Get(23);
             return Fields(r->id, r->monsterId, r->fixReward, r->dropReward, Text(r->desc.Get()), r->group, Text(r->name.Get()),
                           Text(r->sectionName.Get()), r->mapID, r->lv);
         },
         "23 1 2 3 t4 5 t6 t7 8 9 "},
        {"DungeoHero", [&] { return ListText(t->cfg_dungeoHero); }, "[24 24 3]"},
        {"Dialogue",
         [&] {
             // The expected nulls for the two names say that the read leaves them unset; an empty
             // text would print as nothing instead of <null>.
             auto r = t->cfg_dialogue->Get(25);
             return Fields(r->ID, r->Car_ID, Text(r->Car_name.Get()), Text(r->Hero_name.Get()), r->Aspect, r->PlayTime, r->Wavenumber,
                           Text(r->Dialoguebase.Get()));
         },
         "25 1 <null> <null> 2 3 4 t5 "},
    };
    ExpectFixtureRows(cases);
}

TEST(ConfigsDataTables, ReadTheWorldTablesEdgeCases)
{
    Tables* t = ConfigsData::Statics();
    // Puts the number of effects before their names, so an entry added for an empty part between
    // two "&" signs would change the count even if its name were blank.
    auto scene = [&] {
        auto r = t->cfg_SceneMap->Get(1);
        std::string names;
        for (int32_t i = 0; i < r->minEff->Count(); ++i)
            names += Text(r->minEff->Get(i)->effname.Get()) + " ";
        return Fields(r->minEff->Count()) + names;
    };
    // The first CityMap line has its full ten cells and still throws: a slot that is not blank
    // must be written id:type, and "101" has no second part. A blank slot is accepted, but a type
    // that is no number throws. In SceneMap a doubled or trailing "&" adds no effect, while an
    // effect with four parts instead of five throws.
    const EdgeCase cases[] = {
        {"CityMap", "7,3,101,,,,,,5,2.5", "IndexOutOfRangeException", [&] { return Fields(t->cfg_CityMap->Count()); }, "0 "},
        {"CityMap", ",3,,,,,,,5,2.5", "FormatException", [&] { return Fields(t->cfg_CityMap->Count()); }, "0 "},
        {"CityMap", "7,3,101:x,,,,,,5,2.5", "FormatException", [&] { return Fields(t->cfg_CityMap->Count()); }, "0 "},
        {"SceneMap", "1,n,m,2,0,e,x,", "", scene, "0 "},
        {"SceneMap", "1,n,m,2,0,e,x,1:fx_a:0:1:2&&2:fx_b:3:4:5&", "", scene, "2 fx_a fx_b "},
        {"SceneMap", "1,n,m,2,0,e,x,1:fx_a:0:1", "IndexOutOfRangeException", [&] { return Fields(t->cfg_SceneMap->Count()); }, "0 "},
        {"SceneMap", "1,n,m,,0,e,x,", "FormatException", [&] { return Fields(t->cfg_SceneMap->Count()); }, "0 "},
        // The list is replaced by each read, never extended.
        {"DungeoHero", "a,b,5\na,b,6", "", [&] { return ListText(t->cfg_dungeoHero); }, "[5 6]"},
        {"ChallengeFB", Line(13, {{6, "0"}, {7, "0"}, {8, ""}}), "", [&] { return ListText(t->cfg_ChallengeFb->Get(0)->monster); }, "[0 0 0]"},
        {"BossData", Line(17), "IndexOutOfRangeException", [&] { return Fields(t->cfg_bossData->Count()); }, "0 "},
    };
    ExpectEdgeCases(cases);
    // Three reads of single and repeated ids check two rules at once: the 1 from the first read is
    // gone after the second, and the 2 given twice is kept twice, because this table is a plain
    // list and not a dictionary.
    Read("DungeoHero", "a,b,1");
    Read("DungeoHero", "a,b,2\na,b,2");
    EXPECT_EQ(ListText(t->cfg_dungeoHero), "[2 2]");
    // The cell readers on their own.
    EXPECT_EQ(ListText(ConfigsData::OnDialogue(String::New("12:0:15"))), "[12 15]");
    // A blank cell gives an empty list, not null, so callers can count it at once.
    EXPECT_EQ(ListText(ConfigsData::OnDialogue(String::New(""))), "[]");
    // The slot reader adds to the team it is handed, so one object is used for both calls and its
    // slots pile up in call order.
    Ref<ConfigsData::MonsterTeam> team = New<ConfigsData::MonsterTeam>();
    // Compares the pointers, not the contents: the call has to return the very team it was given.
    // "4:2" adds a slot with id 4 and type 2.
    EXPECT_EQ(ConfigsData::set_monster_team_slot(team, String::New("4:2")).Get(), team.Get());
    // A blank cell also adds a slot, left at 0 and 0. Without it the later slots of a row would
    // move up one place.
    EXPECT_EQ(ConfigsData::set_monster_team_slot(team, String::New("")).Get(), team.Get());
    EXPECT_EQ(TeamSlots(team), "[4 2 0 0 ]");
}

TEST(ConfigsDataTables, FillEveryTaskAndTextFieldFromItsTablesColumns)
{
    ClearTables();
    Tables* t = ConfigsData::Statics();
    // What follows the id is the same for the four task tables, so their fixture rows can share
    // this text and differ in the id put in front. The three reward pairs take 9 to 14, and the
    // numbers skip 4.
    const std::string task = " t1 t2 3 5 6 7 8 [9 10 11 12 13 14 ] 15 t16 ";
    const FixtureCase cases[] = {
        {"Task", [&] { return TaskText(t->cfg_task->Get(26)); }, "26" + task},
        {"MainTaskData", [&] { return TaskText(t->cfg_task->Get(27)); }, "27" + task},
        {"WeekTask", [&] { return TaskText(t->cfg_task->Get(28)); }, "28" + task},
        {"AchievementData", [&] { return TaskText(t->cfg_achievement->Get(29)); }, "29" + task},
        {"GuideTask", [&] { auto r = t->cfg_guideTask->Get(30); return Fields(r->id, Text(r->taskName.Get()), r->openLv, r->nextId, Text(r->desc.Get())); },
         "30 t1 2 3 t4 "},
        {"GuideDialouge", [&] { auto r = t->cfg_guideDialouge->Get(31); return Fields(r->id, Text(r->desc.Get())); }, "31 t1 "},
        {"HOFGlory", [&] { auto r = t->cfg_HOFGlory->Get(32); return Fields(r->id, Text(r->title.Get()), r->type, r->value, Text(r->desc.Get())); },
         "32 t1 2 3 t4 "},
        {"Gift",
         [&] {
             // The key is negative, so this dictionary has to be keyed by a signed number, unlike
             // the lookups by unsigned id elsewhere in this test.
             auto r = t->cfg_Gift->Get(-33);
             return Fields(r->ID, Text(r->name.Get()), Text(r->describe.Get()), r->I_GiftType, ListText(r->Target), r->One_All, r->IS_percentage,
                           r->I_baifangshishu, r->propertyADD, r->I_ADDType, r->I_gailv, r->I_teshu, r->I_propertycorrcoef);
         },
         "-33 t1 t2 3 [3 0 5] 5 6 7 8 9 10 11 12 "},
        {"Giftlist",
         [&] {
             auto r = t->cfg_Giftlist->Get(34);
             // The five entries are run together as talent id and level, so 1 to 10 reads as the
             // pairs (1, 2) to (9, 10).
             std::string entries;
             for (int32_t i = 0; i < r->Giftteam->Count(); ++i)
                 entries += Fields(r->Giftteam->Get(i)->Gift_id, r->Giftteam->Get(i)->Juexing_LV);
             return Fields(r->ID, "[" + entries + "]");
         },
         "34 [1 2 3 4 5 6 7 8 9 10 ] "},
        {"ItemsGuide", [&] { auto r = t->cfg_itemGuide->Get(35); return Fields(r->itemId, ListText(r->chapterId)); }, "35 [5 12] "},
        {"ItemSystemGuide",
         [&] { auto r = t->cfg_itemSystemGuide->Get(4); return Fields(t->cfg_itemSystemGuide->Count(), r->systemId, Text(r->name.Get()), ListText(r->itemId)); },
         "1 4 Bag [100 101] "},
        {"LoadingTips", [&] { auto r = t->cfg_loadingTips->Get(36); return Fields(r->ID, Text(r->china.Get()), Text(r->english.Get())); }, "36 t1 <null> "},
        {"Notice",
         [&] { auto r = t->cfg_notice->Get(37); return Fields(r->id, Text(r->time.Get()), Text(r->title.Get()), Text(r->name.Get()), Text(r->desc.Get())); },
         "37 t1 t2 t3 t4 "},
        {"NoShowString", [&] { auto r = t->cfg_noShowString->Get(38); return Fields(r->id, Text(r->bef.Get()), Text(r->aft.Get())); }, "38 t1 t2 "},
    };
    ExpectFixtureRows(cases);
}

TEST(ConfigsDataTables, ReadTheTaskAndTextTablesEdgeCases)
{
    Tables* t = ConfigsData::Statics();
    // Reads task 0, the id taskLine writes, and shows the rewards alone, so that the other cells
    // of the line play no part in the comparison.
    auto rewards = [&] {
        auto r = t->cfg_task->Get(0);
        std::string out;
        for (int32_t i = 0; i < r->rewards->Count(); ++i)
            out += Fields(r->rewards->Get(i)->id, r->rewards->Get(i)->value);
        return "[" + out + "]";
    };
    // Cells 9 to 14 are the three reward pairs, id then value. The other cells keep their index
    // from Line, which gives a full row of 17 cells with valid numbers.
    auto taskLine = [](const char* c9, const char* c10, const char* c11, const char* c12, const char* c13, const char* c14) {
        return Line(17, {{0, "0"}, {9, c9}, {10, c10}, {11, c11}, {12, c12}, {13, c13}, {14, c14}});
    };
    // A zero is not treated alike in all three pairs: 500 with value 0 in the first pair gives no
    // reward, while 3 with value 0 in the third is kept. The ItemsGuide case drops the 0 from its
    // list and returns 5 ahead of 12, though the cell has 12 first. A blank target in Gift still
    // gives one entry, 0, and a Giftlist row of zeros keeps its five entries.
    const EdgeCase cases[] = {
        {"Task", taskLine("500", "0", "", "", "", ""), "", rewards, "[]"},
        {"Task", taskLine("", "", "0", "7", "", ""), "", rewards, "[]"},
        {"Task", taskLine("", "", "", "", "3", "0"), "", rewards, "[3 0 ]"},
        // The tests compare text: "00" and " 0" pass.
        {"Task", taskLine("", "", "00", "1", " 0", "2"), "", rewards, "[0 1 0 2 ]"},
        {"Task", Line(16), "IndexOutOfRangeException", [&] { return Fields(t->cfg_task->Count()); }, "0 "},
        {"Gift", Line(13, {{0, "-1"}, {4, ""}}), "", [&] { auto r = t->cfg_Gift->Get(-1); return Fields(ListText(r->Target), r->I_gailv); }, "[0] 10 "},
        {"ItemsGuide", "1,12" + kFullWidthComma + "0" + kFullWidthComma + "5", "", [&] { return ListText(t->cfg_itemGuide->Get(1)->chapterId); }, "[5 12]"},
        {"ItemSystemGuide", "Bag,4", "IndexOutOfRangeException", [&] { return Fields(t->cfg_itemSystemGuide->Count()); }, "0 "},
        {"ItemSystemGuide", "Bag,4,100\nBox,4,7", "", [&] { return ListText(t->cfg_itemSystemGuide->Get(4)->itemId); }, "[7]"},
        {"Giftlist", "9,0,0,0,0,0,0,0,0,0,0", "", [&] { return Fields(t->cfg_Giftlist->Get(9)->Giftteam->Count()); }, "5 "},
    };
    ExpectEdgeCases(cases);

    // Two task tables holding one id leave the later one's row.
    ClearTables();
    Read("Task", Line(17, {{0, "1001"}, {1, "first"}}));
    // Task and WeekTask fill one dictionary, so the order of these two reads decides which name is
    // left under 1001. AchievementData has its own dictionary and cannot collide with them.
    Read("WeekTask", Line(17, {{0, "1001"}, {1, "second"}}));
    EXPECT_EQ(Text(t->cfg_task->Get(1001)->name.Get()), "second");
    // A talent starts with its chance at 100 until its column sets it.
    EXPECT_EQ(New<ConfigsData::TxtGift>()->I_gailv, 100);
}

// These two tables are read by calling their initialisers directly with the whole text, header
// line included, instead of through Read with a table name.
TEST(ConfigsDataTables, ReadTheTablesNoNameDispatchesToAfterTheirHeader)
{
    ClearTables();
    Tables* t = ConfigsData::Statics();
    // These two dictionaries are emptied by hand before the first read and again at the end, so
    // the counts start from 0 and no row stays in the statics for a later test.
    t->cfg_Data->Clear();
    t->cfg_stype->Clear();
    // Three lines give two rows, which shows the header being skipped: parsed as data, the "ID" in
    // its first cell would be no number.
    ConfigsData::InitTxtData(String::New("ID,china,english\n1,yi,one\n2,er,two"));
    EXPECT_EQ(Fields(t->cfg_Data->Count(), Text(t->cfg_Data->Get(2)->english.Get())), "2 two ");
    ConfigsData::initStype(String::New("stype,con,attack,phydef,magdef\n3,1.5,2,3,4"));
    auto s = t->cfg_stype->Get(3);
    EXPECT_EQ(Fields(s->stype, s->con, s->attack, s->phydef, s->magdef), "3 1.5 2 3 4 ");
    // One header line is enough, whatever it says: "h" is passed over, and the exception comes
    // from the x in the con cell. The next check does the same with a blank id.
    EXPECT_EQ(Thrown([] { ConfigsData::initStype(String::New("h\n4,x,2,3,4")); }), "FormatException");
    EXPECT_EQ(Thrown([] { ConfigsData::InitTxtData(String::New("h\n,a,b")); }), "FormatException");
    t->cfg_Data->Clear();
    t->cfg_stype->Clear();
}

TEST(ConfigsDataTables, FillEveryActivityFieldFromItsTablesColumns)
{
    ClearTables();
    Tables* t = ConfigsData::Statics();
    const FixtureCase cases[] = {
        {"CheckInRewards", [&] { return CheckInText(t->cfg_checkInRewards->Get(1)) + CheckInText(t->cfg_checkInRewards->Get(2)); },
         "1 [(1 3 4 5 2 )(2 13 14 15 12 )] 2 [(1 3 4 5 2 )] "},
        {"LuckyRoller", [&] { auto r = t->cfg_luckyRoller->Get(39); return Fields(r->id, r->itemId, r->itemNum, r->minAngle, r->maxAngle); },
         "39 1 2 4.5 5.5 "},
        {"GoldRoller", [&] { auto r = t->cfg_open_goldRoller->Get(40); return Fields(r->id, r->itemId, r->itemNum, r->minAngle, r->maxAngle); },
         "40 1 2 4.5 5.5 "},
        {"Wanted",
         [&] {
             // The rows are held in a list of lists, one inner list per type, so type 1 is at
             // index 0 and type 2 at index 1. The expected text starts "2 2 ", two groups with two
             // rows in the first, and the 1 after it is already the type of row 42.
             auto groups = t->cfg_wanted;
             return Fields(groups->Count(), groups->Get(0)->Count()) + WantedText(groups->Get(0)->Get(42)) + WantedText(groups->Get(1)->Get(43));
         },
         "2 2 1 42 t2 3 4 6 7 8 2 43 t2 3 4 6 7 8 "},
        {"DailyQuiz", [&] { auto r = t->cfg_dailyQuiz->Get(44); return Fields(r->id, r->type, Text(r->title.Get()), TextList(r->answer)); },
         "44 1 t2 [t3||t5|t6|] "},
        {"DailyQuizReward", [&] { auto r = t->cfg_dailyQuizRewards->Get(45); return Fields(r->id, r->num); }, "45 1 "},
        {"Liveness",
         [&] {
             auto r = t->cfg_liveness->Get(46);
             return Fields(r->id, Text(r->title.Get()), r->eventType, Text(r->icon.Get()), r->num, r->livenessNum);
         },
         "46 t1 2 t3 4 5 "},
        {"LivenessReward", [&] { auto r = t->cfg_livenessRewards->Get(47); return Fields(r->score, r->itemId, r->itemNum); }, "47 1 2 "},
        {"OnlineReward", [&] { auto r = t->cfg_onlineRewards->Get(48); return Fields(r->id, ListText(r->items), r->time); }, "48 [1:2 3:4] 0 "},
        {"MonCheckInRewards",
         [&] { auto r = t->cfg_monCheckInRewards->Get(49); return Fields(r->day, r->vip, r->multiple, r->itemId, r->itemNum, r->itemColor); },
         "49 1 2 3 4 5 "},
        {"MonCheckInChange", [&] { auto r = t->cfg_monCheckInChange->Get(50); return Fields(r->mon, r->itemId, r->itemNum); }, "50 1 2 "},
        {"Checkerboard", [&] { auto r = t->cfg_checkerboard->Get(51); return Fields(r->slot, r->itemId, r->itemNum, r->itemColor); }, "51 1 2 3 "},
        {"CheckerboardAngle", [&] { auto r = t->cfg_checkerboardAngle->Get(52); return Fields(r->id, r->minAngle, r->maxAngle); }, "52 1 2 "},
        {"OpenActivities",
         [&] {
             auto r = t->cfg_OpenActivities->Get(53);
             return Fields(r->id, Text(r->activitiesNmae.Get()), r->startTime, Text(r->startDesc.Get()), r->endTime, Text(r->endDesc.Get()));
         },
         "53 t1 2 t3 4 t5 "},
        {"ConsumeRank", [&] { auto r = t->cfg_open_consumeRank->Get(54); return Fields(r->id, r->parameter, r->rewardId); }, "54 1 2 "},
        {"LimitedLvUp", [&] { auto r = t->cfg_open_limitedLvUp->Get(55); return Fields(r->id, r->parameter, r->rewardId); }, "55 1 2 "},
        {"Cornucopia", [&] { auto r = t->cfg_open_cornucopia->Get(56); return Fields(r->num, r->gold, ListText(r->magnification)); }, "56 1 [2 3 4] "},
        {"GrowUp", [&] { auto r = t->cfg_growUp->Get(57); return Fields(r->id, r->lv, r->itemId, r->itemNum); }, "57 1 2 3 "},
        {"CtsConsume", [&] { auto r = t->cfg_open_ctsConsume->Get(58); return Fields(r->day, r->num); }, "58 1 "},
        {"CtsConsumeReward", [&] { auto r = t->cfg_open_ctsConsumeReward->Get(59); return Fields(r->id, r->itemId, r->itemNum); }, "59 1 2 "},
    };
    ExpectFixtureRows(cases);
}

TEST(ConfigsDataTables, ReadTheActivityTablesEdgeCases)
{
    Tables* t = ConfigsData::Statics();
    // Starts with the number of groups and then prints groups 1 and 2 where they exist, so a group
    // missing after a failed read leaves just the count.
    auto checkIns = [&] {
        std::string out = Fields(t->cfg_checkInRewards->Count());
        for (uint32_t group : {1u, 2u})
            if (t->cfg_checkInRewards->ContainsKey(group))
                out += CheckInText(t->cfg_checkInRewards->Get(group));
        return out;
    };
    // Gives the number of groups and then the size of each: "2 2 1 " is two groups, with two rows
    // and one row.
    auto wanted = [&] {
        std::string out = Fields(t->cfg_wanted->Count());
        for (int32_t i = 0; i < t->cfg_wanted->Count(); ++i)
            out += Fields(t->cfg_wanted->Get(i)->Count());
        return out;
    };
    // A check-in group that comes back after another is started again, so groups 1, 2, 1 leave
    // group 1 with day 3 alone. Wanted types have to run 1, 2, 3 without a gap: the first row of
    // type 3 opens the second group, but its next row looks for a third group and throws, leaving
    // two groups of one row. Blank OnlineReward cells give items "0:0" and not an empty list.
    const EdgeCase cases[] = {
        {"CheckInRewards", "1,1,0,0,0,0\n1,2,0,0,0,0\n2,1,0,0,0,0", "", checkIns, "2 1 [(1 0 0 0 0 )(2 0 0 0 0 )] 2 [(1 0 0 0 0 )] "},
        {"CheckInRewards", "1,1,0,0,0,0\n2,1,0,0,0,0\n1,3,0,0,0,0", "", checkIns, "2 1 [(3 0 0 0 0 )] 2 [(1 0 0 0 0 )] "},
        {"Wanted", "1,1,n,0,0,x,0,0,0\n1,2,n,0,0,x,0,0,0\n2,1,n,0,0,x,0,0,0", "", wanted, "2 2 1 "},
        // A first group 0 continues a group that does not exist.
        {"Wanted", "0,1,n,0,0,x,0,0,0", "ArgumentOutOfRangeException", wanted, "0 "},
        {"Wanted", "1,1,n,0,0,x,0,0,0\n3,1,n,0,0,x,0,0,0\n3,2,n,0,0,x,0,0,0", "ArgumentOutOfRangeException", wanted, "2 1 1 "},
        {"DailyQuiz", "1,0,q,a,b,c", "IndexOutOfRangeException", [&] { return Fields(t->cfg_dailyQuiz->Count()); }, "0 "},
        {"OnlineReward", "1,,,,", "", [&] { return ListText(t->cfg_onlineRewards->Get(1)->items); }, "[0:0 0:0]"},
    };
    ExpectEdgeCases(cases);
    // A second read appends further groups.
    t->cfg_wanted->Clear();
    Read("Wanted", "1,1,n,0,0,x,0,0,0");
    Read("Wanted", "1,1,n,0,0,x,0,0,0");
    // Both reads carry type 1, yet two groups are expected: a new read opens a new group even when
    // its type is already there. That is why the list is cleared before the first of them.
    EXPECT_EQ(t->cfg_wanted->Count(), 2);
}
