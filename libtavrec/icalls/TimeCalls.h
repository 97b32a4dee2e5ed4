#pragma once
// How managed code learns the time: the calendar clock, a clock for intervals, and the local zone's
// daylight rules for a year.

#include <cstdint>

struct TavrecArray;

namespace tavrec::icalls::TimeCalls
{
// "System.DateTime::GetNow()": UTC ticks since 0001-01-01.
int64_t GetNow();
// "System.DateTime::GetTimeMonotonic()" and "System.Diagnostics.Stopwatch::GetTimestamp()": ticks
// of the monotonic clock, which a step of the system time does not move.
int64_t GetTimeMonotonic();
// "System.Environment::get_TickCount()": milliseconds of the monotonic clock, wrapping.
int32_t GetTickCount();
// Stores a new int64[4] (daylight start, end, offset, delta) and string[2] (standard and daylight
// names) through the two arguments; a year without data (outside 1970..2037) leaves the numbers 0
// and gives the current abbreviation as both names.
bool GetTimeZoneData(int32_t year, TavrecArray** data, TavrecArray** names);
}
