/*
 * Samples the C library's local offset once a day through a year and narrows each change it meets
 * down to the minute. The first change fills the daylight start, name, offset and delta; the
 * second fills the end and the standard name and stops the search. A year without a change gets
 * one name and one offset.
 */
#include "libtavrec/os/TimeZone.h"

#include "libtavrec/os/Time.h"

#include <ctime>

namespace tavrec::os
{
namespace
{
constexpr int64_t kSecondsPerDay = 86400;

long OffsetAt(time_t t)
{
    tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

std::string AbbreviationAt(time_t t)
{
    tm local{};
    localtime_r(&t, &local);
    char name[64] = {};
    strftime(name, sizeof name, "%Z", &local);
    return name;
}

int64_t WallClockTicks(int64_t localSeconds)
{
    return (localSeconds + Time::kUnixEpochSeconds) * Time::kTicksPerSecond;
}
}

TimeZoneData TimeZone::GetTimeZoneData(int32_t year)
{
    TimeZoneData data;
    tm first{};
    first.tm_year = year - 1900;
    first.tm_mday = 1;
    first.tm_isdst = -1;
    time_t t = (year < 1970 || year > 2037) ? time_t(-1) : mktime(&first);
    if (t == time_t(-1))
    {
        data.standardName = data.daylightName = AbbreviationAt(time(nullptr));
        return data;
    }
    data.hasData = true;
    long offset = OffsetAt(t);
    bool changeFound = false;
    for (int day = 0; day < 365; ++day)
    {
        t += kSecondsPerDay;
        const long offsetNow = OffsetAt(t);
        if (offsetNow == offset)
            continue;
        // Back by hours to before the change, then forward by minutes onto it.
        time_t change = t;
        // With the sample at 23:00 UTC and the change at 01:00, 23 steps back reach 00:00 and 60
        // steps forward land on 01:00.
        while (OffsetAt(change) != offset)
            change -= 3600;
        while (OffsetAt(change) == offset)
            change += 60;
        // Uses the offset in force before the change, so 01:00 UTC at an offset of 3600 seconds is
        // recorded as 02:00 local.
        const int64_t localChange = int64_t(change) + offset;
        const std::string name = AbbreviationAt(t);
        if (changeFound)
        {
            data.standardName = name;
            data.daylightEnd = WallClockTicks(localChange);
            return data;
        }
        data.daylightName = name;
        data.daylightStart = WallClockTicks(localChange);
        data.utcOffset = int64_t(offset) * Time::kTicksPerSecond;
        data.daylightDelta = int64_t(offsetNow - offset) * Time::kTicksPerSecond;
        changeFound = true;
        offset = offsetNow;
    }
    if (!changeFound)
    {
        data.standardName = data.daylightName = AbbreviationAt(t);
        data.utcOffset = int64_t(offset) * Time::kTicksPerSecond;
    }
    return data;
}
}
