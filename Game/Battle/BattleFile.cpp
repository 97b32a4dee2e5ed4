#include "Game/Battle/BattleFile.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/PlayerJson.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Game/Msg/Classes/Runes.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Platform/System/ReplaceFile.h"
#include "Runtime/ObjectModel/Utilities/CommandLine.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace gamebattle
{
using gamedata::ConfigsData;

namespace
{
// The tables a battle reads.
constexpr const char* kBattleFileTables[] = {"Hero", "HeroPto", "HeroSkill", "Gift", "Giftlist", "Equipt", "Monster"};
// Read when the folder has them: the buffs, the scenery maps, the skills' effect rows, the local
// data (the music's and the boss map's names) and the bosses.
constexpr const char* kOptionalBattleFileTables[] = {"HeroBuff", "SceneMap", "TxtEff", "LocalData", "BossData"};
// The section and the waves' teams (one id a wave) the monsters become.
constexpr uint32_t kBattleFileSection = 90001;
constexpr uint32_t kBattleFileTeam = 90001;

// A battle file is a few KB and the largest table beside it about 30 KB: 16 MB is far past either,
// and stops a device or an endless file from being read forever.
constexpr size_t kBattleInputLimit = 16u << 20;

// Missing, or Failed with error saying why (a folder, a file past the limit).
FileReadResult BattleFileText(const std::string& path, std::string& text, std::string& error)
{
    const FileReadResult read = ReadFileContents(path, text, kBattleInputLimit);
    if (read == FileReadResult::Failed)
        error = "cannot read " + path + " (" + std::strerror(errno) + ")";
    return read;
}

// A table the battle cannot do without: false with error when it is missing or unreadable.
bool RequiredBattleTable(const std::string& path, std::string& rows, std::string& error)
{
    const FileReadResult read = BattleFileText(path, rows, error);
    if (read == FileReadResult::Missing)
        error = "no table " + path;
    return read == FileReadResult::Read;
}

void BattleFileTable(const char* name, const std::string& rows)
{
    ConfigsData::ReadConfigText(tavrec::vm::String::New(name), tavrec::vm::String::New(rows.c_str()));
}

// A wave's monsters as its team row: "id,name,<id:kind> for cells 1 to 6,leader,level".
bool BattleFileWave(const nlohmann::json& monsters, uint32_t id, std::string& row, std::string& error)
{
    uint32_t cells[6][2] = {};
    uint32_t level = 1;
    for (const nlohmann::json& monster : monsters)
    {
        const uint32_t cell = playerjson::Number(monster, "Cell");
        if (!monster.is_object() || cell < 1 || cell > 6)
        {
            error = "a monster stands on cell " + std::to_string(cell) + " (a wave has cells 1 to 6)";
            return false;
        }
        if (cells[cell - 1][0] != 0)
        {
            error = "two monsters on cell " + std::to_string(cell);
            return false;
        }
        cells[cell - 1][0] = playerjson::Number(monster, "Id");
        cells[cell - 1][1] = playerjson::Number(monster, "Kind");
        // A wave fights at one level: the highest the file gives.
        level = std::max(level, playerjson::Number(monster, "Lv"));
    }
    row += std::to_string(id) + ",battle file";
    for (const auto& cell : cells)
        row += "," + std::to_string(cell[0]) + ":" + std::to_string(cell[1]);
    row += ",0," + std::to_string(level) + "\n";
    return true;
}

// The waves' team rows and the section row that fights them: "monsters" first, then each list of
// "waves" (a section has three waves at most).
bool BattleFileWaves(const nlohmann::json& root, std::string& teams, std::string& section, std::string& error)
{
    // The scenery: a row of the map table, none when left out.
    uint32_t map = 0;
    if (root.contains("map"))
    {
        if (!root["map"].is_number_unsigned() || root["map"].get<uint64_t>() > UINT32_MAX)
        {
            error = "\"map\" is not a map id (an unsigned number)";
            return false;
        }
        map = root["map"].get<uint32_t>();
    }
    std::vector<const nlohmann::json*> waves{&playerjson::Items(root, "monsters")};
    for (const nlohmann::json& wave : playerjson::Items(root, "waves"))
        waves.push_back(&wave);
    if (waves.size() > 3)
    {
        error = std::to_string(waves.size()) + " waves (a battle has three at most)";
        return false;
    }
    std::string ids;
    for (size_t i = 0; i < 3; ++i)
    {
        const uint32_t id = kBattleFileTeam + uint32_t(i);
        if (i < waves.size() && !waves[i]->is_array())
        {
            error = "wave " + std::to_string(i + 1) + " is not a list of monsters";
            return false;
        }
        if (i < waves.size() && !BattleFileWave(*waves[i], id, teams, error))
        {
            error = "wave " + std::to_string(i + 1) + ": " + error;
            return false;
        }
        ids += "," + std::to_string(i < waves.size() ? id : 0);
    }
    section = std::to_string(kBattleFileSection) + ",battle file,c,1,5," + std::to_string(waves.size()) + ids + ",0,0,0,0,0,1,s,," + std::to_string(map) + "\n";
    return true;
}

// The file's "boss" ({"Id": <row of the boss table>, "Life": <its life at the start>}): the battle
// becomes a boss battle against it. False with the reason when it is not such an object.
bool BattleFileBoss(const nlohmann::json& root, bool& boss, uint32_t& id, int64_t& life, std::string& error)
{
    boss = root.contains("boss");
    if (!boss)
        return true;
    const nlohmann::json& named = root["boss"];
    const auto unsignedField = [&named](const char* key) { return named.contains(key) && named[key].is_number_unsigned(); };
    if (!named.is_object() || !unsignedField("Id") || !unsignedField("Life") || named["Id"].get<uint64_t>() > UINT32_MAX ||
        named["Life"].get<uint64_t>() > uint64_t(INT64_MAX))
    {
        error = "\"boss\" needs its \"Id\" and \"Life\" (unsigned numbers)";
        return false;
    }
    id = named["Id"].get<uint32_t>();
    life = int64_t(named["Life"].get<uint64_t>());
    return true;
}

// The player's runes of the file's "runes" ({"tables": <folder of RuneSkill.csv and HeroBuff.csv,
// relative to the file>, "left": [rune ids]}): the rune tables loaded and the ids as the player's
// runes the battle deals from. A file without runes leaves the player's runes as they are.
bool BattleFileRunes(const nlohmann::json& root, const std::string& folder, std::string& error)
{
    if (!root.contains("runes"))
        return true;
    const nlohmann::json& runes = root["runes"];
    const nlohmann::json left = runes.is_object() && runes.contains("left") ? runes["left"] : nlohmann::json::array();
    const std::string named = runes.is_object() && runes.contains("tables") && runes["tables"].is_string() ? runes["tables"].get<std::string>() : "";
    if (!runes.is_object() || !left.is_array() || named.empty())
    {
        error = "\"runes\" needs its \"tables\" folder and a \"left\" list of rune ids";
        return false;
    }
    const std::string tables = named[0] == '/' ? named : folder + named;
    std::vector<std::pair<const char*, std::string>> loaded;
    for (const char* table : {"RuneSkill", "HeroBuff"})
        if (!RequiredBattleTable(tables + "/" + table + ".csv", loaded.emplace_back(table, "").second, error))
            return false;
    auto ids = New<tavrec::vm::corlib::List<Ref<msg::Rune>>>();
    for (const nlohmann::json& id : left)
    {
        if (!id.is_number_unsigned())
        {
            error = "a rune id of \"left\" is not an unsigned number: " + id.dump();
            return false;
        }
        auto rune = New<msg::Rune>();
        rune->set_Id(id.get<uint32_t>());
        ids->Add(rune);
    }
    for (const auto& [table, rows] : loaded)
        BattleFileTable(table, rows);
    auto owned = New<msg::Runes>();
    owned->set_Rune(ids);
    gameui::UIGlobal::runesData = owned;
    return true;
}
}

bool ParseBattleFile(const std::string& path, nlohmann::json& root, std::string& tables, std::string& error)
{
    std::string text;
    if (const FileReadResult read = BattleFileText(path, text, error); read != FileReadResult::Read)
    {
        if (read == FileReadResult::Missing)
            error = "cannot read " + path + " (no such file)";
        return false;
    }
    root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object() || !root.contains("seed") || !root["seed"].is_number_unsigned())
    {
        error = path + ": not a battle (a JSON object with an unsigned \"seed\")";
        return false;
    }
    // The tables' folder: relative to the battle file, unless absolute.
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string named = root.contains("tables") && root["tables"].is_string() ? root["tables"].get<std::string>() : "";
    tables = !named.empty() && named[0] == '/' ? named : folder + named;
    return true;
}

bool LoadBattleTables(const std::string& tables, std::string& error)
{
    std::vector<std::pair<const char*, std::string>> loaded;
    for (const char* table : kBattleFileTables)
        if (!RequiredBattleTable(tables + "/" + table + ".csv", loaded.emplace_back(table, "").second, error))
            return false;
    for (const char* table : kOptionalBattleFileTables)
    {
        std::string rows;
        const FileReadResult read = BattleFileText(tables + "/" + table + ".csv", rows, error);
        if (read == FileReadResult::Failed)
            return false;
        if (read == FileReadResult::Read)
            loaded.emplace_back(table, std::move(rows));
    }
    for (const auto& [table, rows] : loaded)
        BattleFileTable(table, rows);
    return true;
}

bool ReadBattleFile(const std::string& path, std::string& error)
{
    nlohmann::json root;
    std::string tables;
    if (!ParseBattleFile(path, root, tables, error))
        return false;
    std::string teams, section;
    bool boss = false;
    uint32_t bossId = 0;
    int64_t bossLife = 0;
    if (!BattleFileWaves(root, teams, section, error) || !BattleFileBoss(root, boss, bossId, bossLife, error))
    {
        error = path + ": " + error;
        return false;
    }
    const nlohmann::json player = root.contains("player") ? root["player"] : nlohmann::json::object();
    ListOf<msg::Hero> heroes;
    Ref<msg::HeroTeam> team = playerjson::ReadPlayer(player.dump(), heroes, error);
    if (team.Get() == nullptr)
    {
        error = path + ": the player: " + error;
        return false;
    }
    if (!LoadBattleTables(tables, error))
    {
        error = path + ": " + error;
        return false;
    }

    const size_t slash = path.find_last_of('/');
    if (!BattleFileRunes(root, slash == std::string::npos ? std::string() : path.substr(0, slash + 1), error))
    {
        error = path + ": " + error;
        return false;
    }

    BattleFileTable("MonsterTeam", teams);
    BattleFileTable("FB_Section", section);
    using gameui::UIGlobal;
    UIGlobal::warType = int32_t(boss ? WarType::BossMode : WarType::Chapter);
    UIGlobal::bossId = bossId;
    UIGlobal::bossCon = bossLife;
    if (UIGlobal::playerdata.Get() == nullptr)
        UIGlobal::playerdata = New<msg::PlayerData>();
    UIGlobal::curSection = New<msg::Section>();
    UIGlobal::curSection->set_SectionId(kBattleFileSection);
    UIGlobal::heroTeam = team;
    CHeroData::InitHeroProperty(heroes, CHeroData::heros);
    CHeroData::InitSlotProperty(team, CHeroData::slotProperty);
    CHeroData::InitSlotGift(team, CHeroData::heros, CHeroData::slotGiftProperty);
    GetScriptRandomState() = ScriptRandomStateFromSeed(root["seed"].get<uint32_t>());
    // The level was started whole, as the screens' level loading starts it.
    gamedata::LocalData::get_instance()->LoadRun = true;
    return true;
}

bool ReadCommandLineBattleFile()
{
    static bool s_Read = false;
    const std::string path = GetFirstCommandLineValue("battle");
    if (s_Read || path.empty())
        return false;
    s_Read = true;
    std::string error;
    if (!ReadBattleFile(path, error))
    {
        gamelogin::Debuger::LogError(tavrec::vm::String::New(("-battle: " + error).c_str()));
        return false;
    }
    gamelogin::Debuger::Log(tavrec::vm::String::New(("-battle: " + path).c_str()));
    return true;
}
}
