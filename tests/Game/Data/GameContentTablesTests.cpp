// The game's own tables (Game/Content/Tables): every one reads through its parser without a bad
// cell, its README's layout notes agree with the parsers, and every id one table names exists in
// the table it names.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"

#include "tests/Game/Data/TableTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace tavrec::vm;
using namespace tabletest;
using gamedata::ConfigsData;

namespace
{
std::string ContentFile(const std::string& name)
{
    std::ifstream file(std::string(OVRIN_GAME_TABLES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// One table's layout notes in the README: the cells a row needs (0: kept whole) and the columns
// read as strict numbers.
struct LayoutNote
{
    int cells = 0;
    std::set<int> strict;
};

// "0, 2, 6-11" as its columns; "-" as none.
std::set<int> ColumnList(const std::string& text)
{
    std::set<int> columns;
    std::istringstream split(text);
    for (std::string item; std::getline(split, item, ',');)
    {
        if (item.find_first_of("0123456789") == std::string::npos)
            continue;
        const size_t dash = item.find('-');
        const int first = std::stoi(item.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
        for (int column = first; column <= last; ++column)
            columns.insert(column);
    }
    return columns;
}

std::map<std::string, LayoutNote> LayoutNotes()
{
    std::map<std::string, LayoutNote> notes;
    std::istringstream readme(ContentFile("README"));
    for (std::string line; std::getline(readme, line);)
    {
        if (line.rfind("| ", 0) != 0)
            continue;
        std::vector<std::string> cells;
        std::istringstream split(line.substr(1));
        for (std::string cell; std::getline(split, cell, '|');)
            cells.push_back(cell.size() >= 2 ? cell.substr(1, cell.size() - 2) : cell);
        // A table's line: its cell count is a number (the heading's is not).
        if (cells.size() < 6 || cells[4].empty() || cells[4].find_first_not_of("0123456789") != std::string::npos)
            continue;
        notes[cells.at(0)] = LayoutNote{std::stoi(cells.at(4)), ColumnList(cells.at(5))};
    }
    return notes;
}

std::vector<std::string> TableFiles()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(OVRIN_GAME_TABLES))
        if (entry.path().extension() == ".csv")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The monster table's summary goes to the recorder, not to the hook's component (which needs a scene).
void ReadAllContentTables()
{
    HookRecorder hook;
    ClearTables();
    for (const std::string& name : TableFiles())
        Read(name.c_str(), ContentFile(name + ".csv"));
}
}

TEST(GameContentTables, ReadThroughTheirParsersWithoutABadCell)
{
    HookRecorder hook;
    for (const std::string& name : TableFiles())
    {
        ClearTables();
        EXPECT_EQ(Thrown([&] { Read(name.c_str(), ContentFile(name + ".csv")); }), "") << name;
    }
    // Only the monster and tips tables' summaries reach the hook: no cell was empty where a number
    // belongs by mistake, nor text where a number should be.
    for (const std::string& call : hook.Calls())
        EXPECT_TRUE(call.rfind("Monster:", 0) == 0 || call.rfind("Msgtip:", 0) == 0) << call;

    ReadAllContentTables();
    ConfigsData::StaticFields* t = ConfigsData::Statics();
    const std::pair<const char*, int32_t> counts[] = {
        {"cfg_hero", t->cfg_hero->Count()},           {"cfg_ItemData", t->cfg_ItemData->Count()},
        {"cfg_FB_Section", t->cfg_FB_Section->Count()}, {"cfg_Reward", t->cfg_Reward->Count()},
        {"cfg_shopData", t->cfg_shopData->Count()},   {"cfg_task", t->cfg_task->Count()},
        {"cfg_OpenActivities", t->cfg_OpenActivities->Count()}, {"cfg_LocalData", t->cfg_LocalData->Count()},
    };
    for (auto [table, count] : counts)
        EXPECT_GT(count, 0) << table;
    // Two playable heroes of every quality; the rest are the arena's computer opponents, each of
    // the pool's 24 in its four tiers (suffixes 01, 03, 05, 07, qualities 1 to 4). Only the
    // tutorial's advancing hero has the qualities between: 203602 advances into 203603 and that
    // into 203604 (a hero advances into the next id).
    std::map<uint32_t, int> qualities;
    std::map<uint32_t, int> tiers;
    for (auto entry : *t->cfg_hero)
    {
        if (entry.Key <= 110)
            qualities[entry.Value->quality]++;
        else
        {
            tiers[entry.Key % 100]++;
            EXPECT_EQ(entry.Value->quality, (entry.Key % 100 + 1) / 2) << entry.Key;
            if (entry.Key % 2 == 0)
                EXPECT_EQ(entry.Key / 100, 2036u) << entry.Key;
        }
    }
    EXPECT_EQ(qualities, (std::map<uint32_t, int>{{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}));
    EXPECT_EQ(tiers, (std::map<uint32_t, int>{{1, 24}, {2, 1}, {3, 24}, {4, 1}, {5, 24}, {7, 24}}));
}

TEST(GameContentTables, AgreeWithTheLayoutNotesOfTheirReadme)
{
    const std::map<std::string, LayoutNote> notes = LayoutNotes();
    std::vector<std::string> noted;
    for (const auto& note : notes)
        noted.push_back(note.first);
    EXPECT_EQ(noted, TableFiles());
    for (const auto& note : notes)
    {
        const std::string& name = note.first;
        const int cells = note.second.cells;
        if (cells == 0)
            continue;
        // The first row's cells.
        std::string first = ContentFile(name + ".csv");
        first = first.substr(0, first.find('\n'));
        // The first world leaves the notices empty: a row of the notes' form stands in.
        if (first.size() < 2 && name == "Notice")
            first = "1,2027-01-01,Title,Author,Text";
        std::vector<std::string> parts;
        std::istringstream split(first);
        for (std::string cell; std::getline(split, cell, ',');)
            parts.push_back(cell);
        if (!first.empty() && first.back() == ',')
            parts.push_back("");
        ASSERT_GE(parts.size(), static_cast<size_t>(cells)) << name;
        auto line = [&](int count, int replaced = -1) {
            std::string text;
            for (int k = 0; k < count; ++k)
                text += (k == 0 ? "" : ",") + (k == replaced ? std::string("x") : parts[static_cast<size_t>(k)]);
            return text;
        };
        HookRecorder hook;
        // The row cut to the cells noted reads; one cell fewer ends the run (a line of one
        // character is no row at all).
        ClearTables();
        EXPECT_EQ(Thrown([&] { Read(name.c_str(), line(cells)); }), "") << name;
        ClearTables();
        const std::string shorter = line(cells - 1);
        EXPECT_EQ(Thrown([&] { Read(name.c_str(), shorter); }), shorter.size() < 2 ? "" : "IndexOutOfRangeException") << name;
        // A number cell that is no number: a strict column ends the run, any other reads it as 0.
        for (int column = 0; column < cells; ++column)
        {
            const std::string& cell = parts[static_cast<size_t>(column)];
            const bool number = !cell.empty() && cell.find_first_not_of("0123456789.-") == std::string::npos;
            if (!number && !note.second.strict.contains(column))
                continue;
            ClearTables();
            const std::string thrown = Thrown([&] { Read(name.c_str(), line(cells, column)); });
            if (note.second.strict.contains(column))
                EXPECT_EQ(thrown, "FormatException") << name << " column " << column;
            else
                EXPECT_NE(thrown, "FormatException") << name << " column " << column;
        }
    }
}

TEST(GameContentTables, NameOnlyIdsThatExist)
{
    ReadAllContentTables();
    ConfigsData::StaticFields* t = ConfigsData::Statics();
    std::vector<std::string> missing;
    // `id` must be in `table` (zero, where allowed, means none).
    auto need = [&](const std::string& where, uint32_t id, auto&& table, bool zeroIsNone = true) {
        if (id == 0 && zeroIsNone)
            return;
        if (!table->ContainsKey(id))
            missing.push_back(where + " names " + std::to_string(id));
    };
    auto rewardItems = [&](const char* table, auto&& groups) {
        for (auto group : *groups)
            for (int32_t i = 0; i < group.Value->rewards->Count(); ++i)
                need(std::string(table) + " " + std::to_string(group.Key), group.Value->rewards->Get(i)->itemId, t->cfg_ItemData, false);
    };
    for (auto e : *t->cfg_hero)
    {
        const std::string h = "hero " + std::to_string(e.Key);
        need(h + " attack", e.Value->id_Pugong, t->cfg_HeroSkill, false);
        need(h + " skill", e.Value->id_Skill, t->cfg_HeroSkill, false);
        need(h + " talents", e.Value->Gift, t->cfg_Giftlist);
        need(h + " stype", e.Value->stype, t->cfg_properties, false);
        need(h + " quality", e.Value->quality, t->cfg_quality, false);
        for (int32_t i = 0; i < e.Value->advanced_items->Count(); ++i)
            need(h + " advancement", e.Value->advanced_items->Get(i)->itemId, t->cfg_ItemData);
    }
    for (auto e : *t->cfg_Giftlist)
        for (int32_t i = 0; i < e.Value->Giftteam->Count(); ++i)
            if (e.Value->Giftteam->Get(i)->Gift_id != 0 && !t->cfg_Gift->ContainsKey(e.Value->Giftteam->Get(i)->Gift_id))
                missing.push_back("talent list " + std::to_string(e.Key) + " names talent " + std::to_string(e.Value->Giftteam->Get(i)->Gift_id));
    for (auto e : *t->cfg_HeroSkill)
    {
        const std::string s = "skill " + std::to_string(e.Key);
        need(s + " effect", e.Value->eff_id, t->cfg_TxtEff);
        for (uint32_t buff : {e.Value->buff01, e.Value->buff02, e.Value->buff03})
            if (buff != 0 && !t->cfg_HeroBuff->ContainsKey(static_cast<int32_t>(buff)))
                missing.push_back(s + " names buff " + std::to_string(buff));
    }
    for (auto e : *t->cfg_Monster)
    {
        need("monster " + std::to_string(e.Key) + " attack", e.Value->pugong, t->cfg_HeroSkill);
        need("monster " + std::to_string(e.Key) + " skill", e.Value->skill, t->cfg_HeroSkill);
    }
    for (auto e : *t->cfg_MonsterTeam)
    {
        for (int32_t i = 0; i < e.Value->team->Count(); ++i)
            need("monster team " + std::to_string(e.Key), e.Value->team->Get(i)->id, t->cfg_Monster);
        // The leader is the team's 1-based position of a monster (0: none), as the screens read it.
        const uint32_t leader = e.Value->leader;
        if (leader > uint32_t(e.Value->team->Count()) || (leader != 0 && (e.Value->team->Get(int32_t(leader) - 1).Get() == nullptr || e.Value->team->Get(int32_t(leader) - 1)->id == 0)))
            missing.push_back("monster team " + std::to_string(e.Key) + " leader names position " + std::to_string(leader));
    }
    for (auto e : *t->cfg_FB_Chapter)
    {
        const std::string c = "chapter " + std::to_string(e.Key);
        if (e.Value->section_num > 0)
            need(c + " first section", e.Value->id_min_begin, t->cfg_FB_Section, false);
        for (uint32_t box : {e.Value->rewards10, e.Value->rewards20, e.Value->rewards30})
            need(c + " star chest", box, t->cfg_Reward);
        need(c + " next", e.Value->nextChaperId, t->cfg_FB_Chapter);
    }
    for (auto e : *t->cfg_FB_Section)
    {
        const std::string s = "section " + std::to_string(e.Key);
        need(s + " chapter", e.Value->id_Chapter, t->cfg_FB_Chapter, false);
        for (int32_t i = 0; i < e.Value->MonsterTeam->Count(); ++i)
            need(s + " team", e.Value->MonsterTeam->Get(i), t->cfg_MonsterTeam);
        need(s + " fixed reward", e.Value->fixRewards, t->cfg_Reward);
        need(s + " random reward", e.Value->ranReward, t->cfg_Reward);
        need(s + " scene", e.Value->SceneID, t->cfg_SceneMap, false);
        need(s + " next", e.Value->nextSection, t->cfg_FB_Section);
        for (int32_t i = 0; i < e.Value->DDialogue->Count(); ++i)
            need(s + " dialogue", e.Value->DDialogue->Get(i), t->cfg_dialogue);
    }
    rewardItems("reward group", t->cfg_Reward);
    rewardItems("hero road reward", t->cfg_herosroadReward);
    rewardItems("challenge reward", t->cfg_challengReward);
    rewardItems("compound reward", t->cfg_compoundReward);
    for (auto e : *t->cfg_ItemData)
    {
        const std::string i = "item " + std::to_string(e.Key);
        need(i + " evolves into", e.Value->evolveId, t->cfg_ItemData);
        for (int32_t k = 0; k < e.Value->evolveItem->Count(); ++k)
            need(i + " evolve cost", e.Value->evolveItem->Get(k)->itemId, t->cfg_ItemData);
    }
    for (auto e : *t->cfg_heroSummon)
        need("soul " + std::to_string(e.Value->itemId), e.Key, t->cfg_hero, false);
    for (auto e : *t->cfg_shopData)
        need("shop row " + std::to_string(e.Key), e.Value->itemId, t->cfg_ItemData, false);
    for (auto tasks : {t->cfg_task, t->cfg_achievement})
        for (auto e : *tasks)
        {
            for (int32_t k = 0; k < e.Value->rewards->Count(); ++k)
                need("task " + std::to_string(e.Key) + " reward", e.Value->rewards->Get(k)->id, t->cfg_ItemData, false);
            need("task " + std::to_string(e.Key) + " next", e.Value->nextTaskID, tasks);
            // A dungeon task's go button opens its section; a count of 0 would show it done at once.
            if (e.Value->eventType == 2 || e.Value->eventType == 3)
                need("task " + std::to_string(e.Key) + " target", e.Value->target, t->cfg_FB_Section);
            if (e.Value->taskTime == 0)
                missing.push_back("task " + std::to_string(e.Key) + " is done at a count of 0");
        }
    for (auto e : *t->cfg_resolve)
    {
        need("resolve hero", e.Value.heroId, t->cfg_hero, false);
        need("resolve " + std::to_string(e.Key) + " item", e.Value.itemId, t->cfg_ItemData, false);
    }
    for (auto e : *t->cfg_signIn)
        need("sign-in day " + std::to_string(e.Key), e.Value->rewardId, t->cfg_Reward, false);
    for (auto e : *t->cfg_levelUpRewards)
        need("level-up " + std::to_string(e.Key), e.Value->rewardsId, t->cfg_Reward, false);
    for (auto e : *t->cfg_vip)
        need("vip " + std::to_string(e.Key), e.Value->oneRewares, t->cfg_Reward);
    for (auto e : *t->cfg_arena_rankReward)
        need("arena rank " + std::to_string(e.Key), e.Value->rewardNo, t->cfg_Reward, false);
    for (auto e : *t->cfg_bossReward)
        need("boss reward " + std::to_string(e.Key), e.Value->rewardsId, t->cfg_Reward, false);
    for (auto ranks : {t->cfg_open_consumeRank, t->cfg_open_limitedLvUp})
        for (auto e : *ranks)
            need("opening reward " + std::to_string(e.Key), e.Value->rewardId, t->cfg_Reward, false);
    for (auto e : *t->cfg_herosRoad)
    {
        need("hero road " + std::to_string(e.Key) + " monster team", e.Value->monsterId, t->cfg_MonsterTeam, false);
        need("hero road " + std::to_string(e.Key) + " reward", e.Value->fixReward, t->cfg_herosroadReward);
        need("hero road " + std::to_string(e.Key) + " drop", e.Value->dropReward, t->cfg_herosroadReward);
        need("hero road " + std::to_string(e.Key) + " map", e.Value->mapID, t->cfg_SceneMap, false);
    }
    for (auto e : *t->cfg_ChallengeFb)
    {
        for (int32_t k = 0; k < e.Value->monster->Count(); ++k)
            need("challenge " + std::to_string(e.Key) + " team", e.Value->monster->Get(k), t->cfg_MonsterTeam);
        need("challenge " + std::to_string(e.Key) + " reward", e.Value->reward, t->cfg_challengReward, false);
        need("challenge " + std::to_string(e.Key) + " drop", e.Value->dropItem, t->cfg_ItemData);
        need("challenge " + std::to_string(e.Key) + " scene", e.Value->scene, t->cfg_SceneMap, false);
    }
    for (auto e : *t->cfg_bossData)
    {
        need("boss attack", e.Value->norAttack, t->cfg_HeroSkill, false);
        need("boss skill", e.Value->skill, t->cfg_HeroSkill, false);
    }
    for (auto e : *t->cfg_CityMap)
    {
        need("city map " + std::to_string(e.Key) + " city", e.Value->CityID, t->cfg_city, false);
        for (int32_t k = 0; k < e.Value->team->Count(); ++k)
            need("city map " + std::to_string(e.Key) + " slot", e.Value->team->Get(k)->id, t->cfg_Monster);
    }
    for (auto e : *t->cfg_openRune)
    {
        need("rune opening section", e.Key, t->cfg_FB_Section, false);
        need("rune opening " + std::to_string(e.Key), e.Value->runeId, t->cfg_runeSkill, false);
    }
    for (auto e : *t->cfg_itemGuide)
    {
        need("item guide", e.Key, t->cfg_ItemData, false);
        for (int32_t k = 0; k < e.Value->chapterId->Count(); ++k)
            need("item guide " + std::to_string(e.Key), e.Value->chapterId->Get(k), t->cfg_FB_Chapter, false);
    }
    for (auto e : *t->cfg_itemSystemGuide)
        for (int32_t k = 0; k < e.Value->itemId->Count(); ++k)
            need("system guide " + std::to_string(e.Key), e.Value->itemId->Get(k), t->cfg_ItemData, false);
    for (int32_t k = 0; k < t->cfg_dungeoHero->Count(); ++k)
        need("dungeon hero", t->cfg_dungeoHero->Get(k), t->cfg_hero, false);
    for (auto e : *t->cfg_dialogue)
        if (!t->cfg_hero->ContainsKey(e.Value->Car_ID) && !t->cfg_Monster->ContainsKey(e.Value->Car_ID))
            missing.push_back("dialogue " + std::to_string(e.Key) + " names speaker " + std::to_string(e.Value->Car_ID));
    for (const char* key : {"ArenaID", "BossMapID", "GuideMapID", "CityMap1ID", "CityMap7ID"})
        need(std::string("local ") + key, ConfigsData::uintParse(ConfigsData::Getcfg_LocalData(String::New(key))), t->cfg_SceneMap, false);
    // Prizes of the activities.
    std::vector<std::pair<std::string, uint32_t>> prizes;
    for (auto e : *t->cfg_checkInRewards)
        for (int32_t k = 0; k < e.Value->checkInfo->Count(); ++k)
            prizes.emplace_back("check-in", e.Value->checkInfo->Get(k)->itemId);
    for (auto rollers : {t->cfg_luckyRoller, t->cfg_open_goldRoller})
        for (auto e : *rollers)
            prizes.emplace_back("roller", e.Value->itemId);
    for (int32_t g = 0; g < t->cfg_wanted->Count(); ++g)
        for (auto e : *t->cfg_wanted->Get(g))
            prizes.emplace_back("wanted", e.Value->itemId);
    for (auto e : *t->cfg_livenessRewards)
        prizes.emplace_back("liveness", e.Value->itemId);
    for (auto e : *t->cfg_onlineRewards)
        for (int32_t k = 0; k < e.Value->items->Count(); ++k)
            if (e.Value->items->Get(k)->itemId != 0)
                prizes.emplace_back("online", e.Value->items->Get(k)->itemId);
    for (auto e : *t->cfg_monCheckInRewards)
        prizes.emplace_back("monthly check-in", e.Value->itemId);
    for (auto e : *t->cfg_monCheckInChange)
        prizes.emplace_back("monthly change", e.Value->itemId);
    for (auto e : *t->cfg_checkerboard)
        prizes.emplace_back("checkerboard", e.Value->itemId);
    for (auto e : *t->cfg_growUp)
        prizes.emplace_back("grow-up", e.Value->itemId);
    for (auto e : *t->cfg_open_ctsConsumeReward)
        prizes.emplace_back("consumption", e.Value->itemId);
    for (auto& [where, item] : prizes)
        need(where + " prize", item, t->cfg_ItemData, false);
    EXPECT_EQ(missing, std::vector<std::string>{});
}

// The opening activities' windows are server seconds, as the time test reads them (a day number
// would close every window): each activity the hub and the main city ask for has a row; none is
// open at the earliest fixed clock of the test worlds or later, so no run on the machine's clock
// sees one (the checkerboard's week, which a world's clock is in, aside); within the opening week
// all but the level race (from its second day) are.
TEST(GameContentTables, OpeningActivityWindowsAreServerSecondsInAPastWeek)
{
    ReadAllContentTables();
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenActivities>>> rows = ConfigsData::cfg_OpenActivities;
    // 2026-12-30 08:00, 2026-12-14 12:00 (UTC).
    constexpr uint32_t kWorldsEarliest = 1798617600, kOpeningDay = 1797249600, kFirstServerSecond = 1700000000;
    std::set<uint32_t> openFromTheWorlds, openOnTheFirstDay;
    for (uint32_t key = 1; key <= 10; ++key)
    {
        SCOPED_TRACE("activity " + std::to_string(key));
        Ref<ConfigsData::TxtOpenActivities> row;
        ASSERT_TRUE(rows->TryGetValue(key, &row) && row.Get() != nullptr);
        if (row->startTime == 0)
            continue;
        EXPECT_GE(row->startTime, kFirstServerSecond);
        EXPECT_LE(row->startTime, row->endTime);
        if (row->endTime >= kWorldsEarliest)
            openFromTheWorlds.insert(key);
        if (row->startTime <= kOpeningDay && kOpeningDay <= row->endTime)
            openOnTheFirstDay.insert(key);
    }
    EXPECT_EQ(openFromTheWorlds, std::set<uint32_t>{9});
    EXPECT_EQ(openOnTheFirstDay, (std::set<uint32_t>{1, 2, 3, 4, 5, 7, 8, 10}));
}

// The opening levels are keyed by the client's feature ids (each gate reads its feature's row), so
// a row under another feature's id opens the wrong screen at its level; each row names its feature.
TEST(GameContentTables, OpeningLevelsAreKeyedByTheFeaturesTheyName)
{
    using Action = gameui::UIConstValue::ActionEvent;
    const std::map<uint32_t, std::string> features = {
        {uint32_t(Action::EQEVOLUTION), "Equipment evolution"}, {2, "Equipment strengthening"},
        {uint32_t(Action::HEROAWAKE), "Hero awakening"},        {uint32_t(Action::ARENA), "Arena"},
        {uint32_t(Action::HEROADVANCED), "Hero advancement"},   {uint32_t(Action::BOSS), "World boss"},
        {uint32_t(Action::HEROSROAD), "Hero road"},             {uint32_t(Action::CITY), "City"},
        {uint32_t(Action::CHALLENGEFB), "Challenge"},           {uint32_t(Action::SHOP), "Shop"},
        {uint32_t(Action::WANTED), "Wanted"},                   {uint32_t(Action::DAILYQUIZ), "Daily quiz"},
        {14, "Check-in"},                                       {uint32_t(Action::CAMPFIGHT), "Camp battle"},
        {uint32_t(Action::TEAMPK), "Team PvP"},                 {uint32_t(Action::MONCHECKIN), "Monthly sign-in"},
        {25, "Sweep"}, // the pre-battle screen's sweep button
    };
    ReadAllContentTables();
    std::vector<std::string> wrong;
    for (auto e : *ConfigsData::Statics()->cfg_openLv)
    {
        const std::string row = std::to_string(e.Key) + " " + Text(e.Value->desc);
        const auto feature = features.find(e.Key);
        if (feature == features.end())
            wrong.push_back(row + ": no feature has this id");
        else if (feature->second != Text(e.Value->desc))
            wrong.push_back(row + ": the id is " + feature->second + "'s");
    }
    EXPECT_EQ(wrong, std::vector<std::string>{});
    // The hero road's gate has its row.
    EXPECT_TRUE(ConfigsData::Statics()->cfg_openLv->ContainsKey(uint32_t(Action::HEROSROAD)));
}

// The hero road's screen shows the ten floors of a group and its tiles read each group's first
// floor: every floor 1-100 has its row, in its group of ten.
TEST(GameContentTables, TheHeroRoadHasEveryFloorInItsGroupOfTen)
{
    ReadAllContentTables();
    std::vector<std::string> wrong;
    for (uint32_t floor = 1; floor <= 100; ++floor)
    {
        Ref<ConfigsData::TxtHerosRoad> row;
        if (!ConfigsData::Statics()->cfg_herosRoad->TryGetValue(floor, &row))
            wrong.push_back("no floor " + std::to_string(floor));
        else if (row->group != (floor + 9) / 10)
            wrong.push_back("floor " + std::to_string(floor) + " in group " + std::to_string(row->group));
    }
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

// The loading screens show tip 1001 + a random index below the table's size: the tips are
// numbered from 1001 without a gap, else a tip is never shown and a warning is logged instead.
TEST(GameContentTables, LoadingTipsAreNumberedFrom1001WithoutAGap)
{
    ReadAllContentTables();
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::Tips>>> tips = ConfigsData::cfg_loadingTips;
    ASSERT_GT(tips->Count(), 0);
    std::vector<std::string> wrong;
    for (uint32_t i = 0; i < uint32_t(tips->Count()); ++i)
    {
        Ref<ConfigsData::Tips> tip;
        if (!tips->TryGetValue(1001 + i, &tip) || tip.Get() == nullptr || Text(tip->china).empty())
            wrong.push_back("no tip " + std::to_string(1001 + i));
    }
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

// Silver, gold and the other coins live in the player's record, not in bag stacks; a price in them
// has a column of its own (an advancement's `advanced_money`, a compound's `composeMoney`), and the
// evolution view and the advancement count a material from the bag alone, so a coin named as a
// material could never be held.
TEST(GameContentTables, NameOnlyBagItemsAsMaterials)
{
    ReadAllContentTables();
    ConfigsData::StaticFields* t = ConfigsData::Statics();
    std::set<uint32_t> coins;
    std::istringstream rows(ContentFile("VirtualItem.csv"));
    for (std::string row; std::getline(rows, row);)
        if (row.size() >= 2)
            coins.insert(uint32_t(std::stoul(row.substr(0, row.find(',')))));
    ASSERT_TRUE(coins.contains(6001));
    std::vector<std::string> coinMaterials;
    auto check = [&](const std::string& where, uint32_t id) {
        if (coins.contains(id))
            coinMaterials.push_back(where + " needs coin " + std::to_string(id));
    };
    for (auto e : *t->cfg_ItemData)
        for (int32_t k = 0; k < e.Value->evolveItem->Count(); ++k)
            check("evolution of item " + std::to_string(e.Key), e.Value->evolveItem->Get(k)->itemId);
    for (auto e : *t->cfg_hero)
        for (int32_t k = 0; k < e.Value->advanced_items->Count(); ++k)
            check("advancement of hero " + std::to_string(e.Key), e.Value->advanced_items->Get(k)->itemId);
    EXPECT_EQ(coinMaterials, std::vector<std::string>{});
}

// A player's head is a sprite of the hero atlas named by its head row; a player who never chose one
// (head 0) shows head 36, so that row must be there too.
TEST(GameContentTables, EveryHeadNamesASpriteOfTheHeroAtlas)
{
    ReadAllContentTables();
    const std::string atlas = ContentFile("../Atlases/HeroIcon.json");
    ASSERT_FALSE(atlas.empty());
    std::vector<std::string> wrong;
    for (auto e : *ConfigsData::Statics()->cfg_headIcon)
    {
        const std::string icon = Text(e.Value->icon.Get());
        if (atlas.find("\"name\": \"" + icon + "\"") == std::string::npos)
            wrong.push_back("head " + std::to_string(e.Key) + " names " + icon);
    }
    EXPECT_EQ(wrong, std::vector<std::string>{});
    EXPECT_TRUE(ConfigsData::Statics()->cfg_headIcon->ContainsKey(36u));
}

// An item's icon is a sprite of one of the atlases the item widgets search (the main city's atlas
// manager lists the item and equipment atlases), else its cell in the bag, the rewards and the
// item information draws nothing.
TEST(GameContentTables, EveryItemIconNamesASpriteOfAnItemAtlas)
{
    ReadAllContentTables();
    const std::string atlases = ContentFile("../Atlases/ItemIcon.json") + ContentFile("../Atlases/EquipIcon.json");
    ASSERT_FALSE(atlases.empty());
    std::vector<std::string> wrong;
    for (auto e : *ConfigsData::Statics()->cfg_ItemData)
    {
        const std::string icon = Text(e.Value->Icon.Get());
        if (atlases.find("\"name\": \"" + icon + "\"") == std::string::npos)
            wrong.push_back("item " + std::to_string(e.Key) + " names " + icon);
    }
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

// A wanted kind holds at most `buyWantedTime` attempts of the player's VIP level: a level with none
// would show every kind's attempts over 0 and never count down to the next, and a higher level
// never holds fewer.
TEST(GameContentTables, EveryVipLevelHoldsWantedAttemptsAndAHigherOneNoFewer)
{
    ReadAllContentTables();
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtVip>>> rows = ConfigsData::cfg_vip;
    ASSERT_GT(rows->Count(), 0);
    std::vector<std::string> wrong;
    uint32_t before = 0;
    for (uint32_t lv = 0; lv < uint32_t(rows->Count()); ++lv)
    {
        Ref<ConfigsData::TxtVip> row;
        if (!rows->TryGetValue(lv, &row) || row.Get() == nullptr)
            wrong.push_back("no VIP " + std::to_string(lv));
        else if (row->buyWantedTime == 0 || row->buyWantedTime < before)
            wrong.push_back("VIP " + std::to_string(lv) + " holds " + std::to_string(row->buyWantedTime));
        else
            before = row->buyWantedTime;
    }
    EXPECT_EQ(wrong, std::vector<std::string>{});
}
