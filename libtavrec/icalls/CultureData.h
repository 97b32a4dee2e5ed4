#pragma once
// The runtime's built-in cultures: identity, names, date-time and number formats, compiled in as
// constant data and sorted for binary search (entries by LCID, the name index by lower-case name).

#include <cstdint>
#include <span>

namespace tavrec::icalls
{
struct CultureEntry
{
    int16_t lcid;
    int16_t parentLcid;   // 0x7F, the invariant culture, for neutral cultures
    int16_t specificLcid; // the default specific culture of a neutral one; its own LCID otherwise
    // name, ICU name, English name, display name, native name, Windows three-letter language name,
    // ISO 639-2 and ISO 639-1 names, territory
    const char* names[9];
    int32_t calendarData[5];
    int16_t dateTimeIndex;
    int16_t numberIndex;
    int32_t textInfo[5]; // ANSI, EBCDIC, Mac and OEM code pages, list separator
};

struct DateTimeFormatEntry
{
    // full date-time, long date, short date, long time, short time, year-month, month-day, AM, PM
    const char* patterns[9];
    const char* dayNames[7];
    const char* abbreviatedDayNames[7];
    const char* monthNames[13];
    const char* abbreviatedMonthNames[13];
    uint16_t weekRuleAndFirstDay; // low byte the calendar week rule, high byte the first day
    const char* dateSeparator;
    const char* timeSeparator;
    // Each list ends at its first null or its size.
    const char* shortDatePatterns[14];
    const char* longDatePatterns[8];
    const char* shortTimePatterns[11];
    const char* longTimePatterns[10];
};

struct NumberFormatEntry
{
    // currency decimal and group separators, percent decimal and group separators, number decimal
    // and group separators, currency, percent, NaN and per-mille symbols, negative and positive
    // infinity, negative and positive sign
    const char* strings[14];
    // currency negative and positive, percent negative and positive, number negative patterns;
    // currency, percent and number decimal digits
    uint8_t values[8];
    int32_t groupSizes[3][5]; // currency, percent, number; each ended by -1 when shorter
};

struct CultureNameIndex
{
    const char* lowerCaseName;
    uint16_t entry;
};

std::span<const CultureEntry> CultureEntries();
std::span<const CultureNameIndex> CultureNames();
std::span<const DateTimeFormatEntry> DateTimeFormats();
std::span<const NumberFormatEntry> NumberFormats();

// Binary searches; null when absent.
const CultureEntry* FindCultureByLcid(int32_t lcid);
const CultureEntry* FindCultureByName(const char* lowerCaseName);
}
