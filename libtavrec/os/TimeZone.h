#pragma once
// The local zone's daylight-saving rules for one year, found by probing the C library's local-time
// conversion (so the TZ setting and the system's zone data decide).

#include <cstdint>
#include <string>

namespace tavrec::os
{
struct TimeZoneData
{
    // Local wall-clock ticks since 0001-01-01 of the year's first and second change of offset
    // (daylight start and end, whatever their direction), the standard offset and the daylight
    // delta in 100-nanosecond ticks.
    int64_t daylightStart = 0;
    int64_t daylightEnd = 0;
    int64_t utcOffset = 0;
    int64_t daylightDelta = 0;
    std::string standardName;
    std::string daylightName;
    // False for a year outside 1970..2037: then only the names (the current abbreviation) are set.
    bool hasData = false;
};

class TimeZone
{
public:
    static TimeZoneData GetTimeZoneData(int32_t year);
};
}
