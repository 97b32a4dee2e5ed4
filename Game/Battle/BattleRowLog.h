#pragma once
// Faults of the battle's data (a missing table row, a missing effect prefab): logged once per battle
// (per battle manager), so a bad row repeated every action gives one line.

#include <cstdint>
#include <string>

namespace gamebattle
{
// Logs text as an error the first time key is met in the current battle.
void LogOncePerBattle(const std::string& key, const std::string& text);
// A battle operation stopped by a missing table row, once per table and id, naming the operation.
void LogMissingBattleRow(const char* operation, const char* table, int64_t id);
}
