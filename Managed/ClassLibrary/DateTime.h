/*
 * Holds a date as a count of 100-nanosecond ticks from 0001-01-01 plus a kind, and converts
 * between that count and calendar fields. Construction range-checks its arguments, turns a date
 * into days with DaysFromCivil and scales them to ticks; ToStringBody runs the same path backwards
 * through CivilFromDays. The two calendar helpers count days from 1970-01-01, so callers shift by
 * kDaysToUnixEpoch on the way in and out. The factory members brace-initialise the fields
 * directly, so they must supply ticks already in range.
 */
#pragma once
// System.DateTime (DateTime.tav). The bodies are inline: the generated header includes this file
// last.

#include "Managed/ClassLibrary/DateTime.tav.h"
#include "libtavrec/vm/String.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace tavrec::vm::corlib
{
constexpr int64_t kTicksPerMillisecond = 10000;
constexpr int64_t kTicksPerSecond = 1000 * kTicksPerMillisecond;
constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;
// 9999-12-31 23:59:59.9999999.
constexpr int64_t kMaxDateTimeTicks = 3652059 * kTicksPerDay - 1;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kDaysToUnixEpoch = 719162;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (the civil-calendar algorithms
// of era and day of era).
inline int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // The year is counted from March, which puts the leap day at its very end; January and
    // February therefore belong to the previous year.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // Month lengths from March follow (153 * m + 2) / 5. For 1970-01-01 the shifted year is 1969,
    // era 4, yearOfEra 369, dayOfYear 306 and dayOfEra 135080; 4 * 146097 + 135080 - 719468 gives
    // 0.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

inline void CivilFromDays(int64_t days, int64_t& year, int64_t& month, int64_t& day)
{
    days += 719468;
    // Division truncates toward zero, so negative days are moved down first to get the floor;
    // dayOfEra then stays within 0 to 146096.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // The corrections remove the leap days before dividing by 365. Day 0 gives dayOfEra 135080,
    // and (135080 - 92 + 3 - 0) / 365 is 369.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = yearOfEra + era * 400 + (month <= 2);
}

inline void DateTime::CtorBody(int64_t value)
{
    CtorBody(value, DateTimeKind::Unspecified);
}

inline void DateTime::CtorBody(int64_t value, DateTimeKind dateKind)
{
    if (value < 0 || value > kMaxDateTimeTicks)
        ThrowArgumentOutOfRange();
    ticks = value;
    kind = dateKind;
}

inline void DateTime::CtorBody(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                               int32_t second, int32_t millisecond)
{
    static const int32_t kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month tests must come before the table lookup: short-circuiting keeps month - 1 inside
    // the array.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > kDaysInMonth[month - 1] + (month == 2 && leap ? 1 : 0) || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999)
        ThrowArgumentOutOfRange();
    const int64_t days = DaysFromCivil(year, month, day) + kDaysToUnixEpoch;
    ticks = days * kTicksPerDay + ((hour * 60 + minute) * 60 + second) * kTicksPerSecond +
            millisecond * kTicksPerMillisecond;
    kind = DateTimeKind::Unspecified;
}

inline DateTime DateTime::get_MinValue()
{
    return DateTime{0, DateTimeKind::Unspecified};
}

inline DateTime DateTime::get_MaxValue()
{
    return DateTime{kMaxDateTimeTicks, DateTimeKind::Unspecified};
}

inline DateTime DateTime::get_Now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    const time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    // Adding the zone's offset from UTC makes the ticks count local wall-clock time, which is what
    // the Local kind states.
    const int64_t localSeconds = static_cast<int64_t>(seconds) + local.tm_gmtoff;
    return DateTime{(kDaysToUnixEpoch * 86400 + localSeconds) * kTicksPerSecond + now.tv_nsec / 100,
                    DateTimeKind::Local};
}

inline int64_t DateTime::get_Ticks()
{
    return ticks;
}

inline DateTimeKind DateTime::get_Kind()
{
    return kind;
}

inline DateTime DateTime::AddSeconds(double value)
{
    // As the class library rounds: to whole milliseconds, half away from zero.
    const double milliseconds = value * 1000.0 + (value >= 0 ? 0.5 : -0.5);
    const double limit = static_cast<double>(kMaxDateTimeTicks / kTicksPerMillisecond);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // It must precede the cast, since converting an out-of-range double to int64_t is undefined.
    // -0.0625 seconds becomes -62.5 - 0.5 = -63 milliseconds.
    if (!(milliseconds > -limit && milliseconds < limit))
        ThrowArgumentOutOfRange();
    const int64_t moved = ticks + static_cast<int64_t>(milliseconds) * kTicksPerMillisecond;
    if (moved < 0 || moved > kMaxDateTimeTicks)
        ThrowArgumentOutOfRange();
    return DateTime{moved, kind};
}

inline TavrecString* DateTime::ToStringBody()
{
    int64_t year = 0, month = 0, day = 0;
    CivilFromDays(ticks / kTicksPerDay - kDaysToUnixEpoch, year, month, day);
    const int64_t secondOfDay = ticks % kTicksPerDay / kTicksPerSecond;
    char text[48]; // room for any int the compiler cannot rule out
    std::snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d:%02d", static_cast<int>(month),
                  static_cast<int>(day), static_cast<int>(year), static_cast<int>(secondOfDay / 3600),
                  static_cast<int>(secondOfDay / 60 % 60), static_cast<int>(secondOfDay % 60));
    return String::New(text);
}
}
