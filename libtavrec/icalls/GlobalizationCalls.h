#pragma once
// Cultures from the built-in table, and ordinal string comparison and search: no collation data is
// carried, and no region is ever constructed.

#include <cstdint>

struct TavrecArray;
struct TavrecObjectHeader;
struct TavrecString;

namespace tavrec::vm::corlib
{
struct CultureInfo;
}

namespace tavrec::icalls::GlobalizationCalls
{
using vm::corlib::CultureInfo;

// Fill the culture from its table entry; false when the table has none.
bool ConstructFromLcid(CultureInfo* culture, int32_t lcid);
bool ConstructFromName(CultureInfo* culture, TavrecString* lowerCaseName);
// From the process locale ("LC_ALL", "LANG"); a neutral culture gives its specific one. false, the
// culture untouched, when the locale names no culture of the table.
bool ConstructFromCurrentLocale(CultureInfo* culture);
void ConstructDateTimeFormat(CultureInfo* culture);
void ConstructNumberFormat(CultureInfo* culture);
// Every culture of the table, filled, in LCID order; the flags are ignored.
TavrecArray* GetCultures(bool neutral, bool specific, bool installed);
[[noreturn]] void ConstructFromSpecificName(CultureInfo* culture, TavrecString* name);
[[noreturn]] void IsLcidNeutral(int32_t lcid, bool* neutral);
bool ConstructRegionFromName(TavrecObjectHeader* region, TavrecString* name);

void ConstructCompareInfo(TavrecObjectHeader* compareInfo, TavrecString* locale);
void FreeCollator(TavrecObjectHeader* compareInfo);
// Ordinal: the difference of the first differing units; otherwise -1, 0 or 1, with the C library's
// lower-case mapping under IgnoreCase. A longer range with an equal prefix is greater.
int32_t Compare(TavrecObjectHeader* compareInfo, TavrecString* string1, int32_t offset1, int32_t length1,
                TavrecString* string2, int32_t offset2, int32_t length2, int32_t options);
// Ordinal search forward from start, or backward with the value ending at start; -1 when absent.
int32_t IndexOfString(TavrecObjectHeader* compareInfo, TavrecString* source, int32_t start, int32_t count,
                      TavrecString* value, int32_t options, bool forward);
int32_t IndexOfChar(TavrecObjectHeader* compareInfo, TavrecString* source, int32_t start, int32_t count, char16_t value,
                    int32_t options, bool forward);
// The sort key's "key" field := one byte per unit, the unit's low 8 bits.
void AssignSortKey(TavrecObjectHeader* compareInfo, TavrecObjectHeader* sortKey, TavrecString* source, int32_t options);
}
