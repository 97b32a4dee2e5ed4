#pragma once
// The server clock's time of day, day of the week (0 Sunday) and date, read from UITimer::ServerTime,
// which already carries the server's zone.

#include "Game/UI/UITimer.tav.h"
#include "Managed/ClassLibrary/DateTime.h"

#include <cstdint>

namespace gameui
{
struct ServerClockParts
{
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t dayOfWeek;
    int32_t year;
    // 1 to 12.
    int32_t month;
    int32_t day;
};

inline ServerClockParts ServerClockNow()
{
    using namespace tavrec::vm::corlib;
    DateTime now = UITimer::ServerTime;
    const int64_t seconds = now.get_Ticks() / kTicksPerSecond;
    const int64_t days = seconds / 86400;
    const int32_t ofDay = int32_t(seconds % 86400);
    int64_t year = 0, month = 0, day = 0;
    CivilFromDays(days - kDaysToUnixEpoch, year, month, day);
    // 0001-01-01 was a Monday.
    return {ofDay / 3600, ofDay / 60 % 60, ofDay % 60, int32_t((days + 1) % 7), int32_t(year), int32_t(month), int32_t(day)};
}
}
