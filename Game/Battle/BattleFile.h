#pragma once
// A battle file as the player's -battle option gives it (the fight tool's form):
//   {"seed": <uint>, "tables": "<folder of the CSV tables, relative to the file unless absolute>",
//    "player": {"heroes", "team", "formation"} (as PlayerJson.h reads them: the left side),
//    "monsters": [{"Cell", "Id", "Lv", "Kind"}...] (the first wave on the right, cells 1 to 6),
//    "waves": [[{"Cell", "Id", "Lv", "Kind"}...]...] (optional: the waves after it, two at most),
//    "runes": {"tables": "<folder of RuneSkill.csv and HeroBuff.csv>", "left": [rune ids]}
//             (optional: the player's runes, dealt to both bars; the fight tool reads more of it),
//    "map": <uint> (optional: the map table's row the battle level shows as its scenery; none without),
//    "boss": {"Id": <uint>, "Life": <uint>} (optional: a boss battle against that row of the boss
//            table, its life at the start; the boss map of the local data is its scenery)}
// It becomes a chapter (or boss) battle's input as the opening screens would leave it: the tables loaded,
// the player's heroes and team, a section of the waves made of the monsters, the scripts' generator
// seeded.

#include <nlohmann/json.hpp>

#include <string>

namespace gamebattle
{
// The battle the command line's -battle names, once per process: false when there is none or it was
// read already. A file that cannot be used is logged as an error and leaves the input empty, so
// the battle leaves for the previous screen instead of starting.
bool ReadCommandLineBattleFile();

// The file's JSON (an object with an unsigned "seed") and its tables' folder; false with the reason.
bool ParseBattleFile(const std::string& path, nlohmann::json& root, std::string& tables, std::string& error);
// The battle's tables from the folder, every one read before any is loaded; false with the reason
// (nothing loaded) when one is missing.
bool LoadBattleTables(const std::string& tables, std::string& error);

// Reads the file into the battle's input; false with the reason.
bool ReadBattleFile(const std::string& path, std::string& error);
}
