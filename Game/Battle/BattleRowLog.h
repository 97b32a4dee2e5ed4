#pragma once
// A battle operation stopped by a missing table row: logged once per battle (per battle manager),
// table and id, naming the operation.

#include <cstdint>

namespace gamebattle
{
void LogMissingBattleRow(const char* operation, const char* table, int64_t id);
}
