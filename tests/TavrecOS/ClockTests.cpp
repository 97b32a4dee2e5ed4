/*
 * Checks the clocks and the time-zone lookup against independent sources: clock_gettime for the
 * clocks, the output of zdump for the zones. The clock tests bracket each reading between two
 * readings of the system clock, so they hold however long the calls take. The zone tests parse the
 * changes zdump prints and compare them, as 100 ns ticks, with what GetTimeZoneData returns under
 * a TimeZoneScope for the same zone. They need zdump and its zone data on the machine.
 */
#include "libtavrec/os/Time.h"
#include "libtavrec/os/TimeZone.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

using tavrec::os::Time;
using tavrec::os::TimeZone;
using tavrec::os::TimeZoneData;

namespace
{
// One tick is 100 ns: 1 s and 500000000 ns give 10000000 + 5000000 = 15000000.
int64_t MonotonicTicksNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 10000000 + now.tv_nsec / 100;
}

struct Transition
{
    int64_t utcSeconds;  // the instant of the change
    // Offsets are seconds east of UTC, as in zdump's gmtoff: 3600 for CET, 7200 for CEST.
    long offsetBefore;
    long offsetAfter;
    std::string nameAfter;
};

// Counts from 0, as tm_mon does, so "Mar" gives 2; an unknown name gives -1.
int MonthNumber(const std::string& name)
{
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (name == months[i])
            return i;
    return -1;
}

// The changes of a year as the system's zdump reports them: pairs of lines, the last second
// before and the first second after each change.
std::vector<Transition> ZdumpTransitions(const char* zone, int year)
{
    int status = 0;
    std::istringstream output(ovrintest::RunCommandOutput(
        "zdump -v -c " + std::to_string(year) + "," + std::to_string(year + 1) + " " + zone, &status));
    EXPECT_EQ(status, 0);
    std::vector<Transition> transitions;
    long previousOffset = 0;
    bool havePrevious = false;
    std::string line;
    while (std::getline(output, line))
    {
        const size_t gmtoff = line.find("gmtoff=");
        // A line without an offset describes no usable local time and must not disturb
        // previousOffset.
        if (gmtoff == std::string::npos)
            continue;
        // "<zone>  Sun Mar 31 01:00:00 2024 UT = Sun Mar 31 03:00:00 2024 CEST isdst=1 gmtoff=7200"
        std::istringstream fields(line);
        std::string name, weekday, month, clock, yearText, ut, equals, localWeekday, localMonth, localDay, localClock,
            localYear, abbreviation;
        int day = 0;
        fields >> name >> weekday >> month >> day >> clock >> yearText >> ut >> equals >> localWeekday >> localMonth >>
            localDay >> localClock >> localYear >> abbreviation;
        tm utc{};
        utc.tm_year = std::stoi(yearText) - 1900;
        utc.tm_mon = MonthNumber(month);
        utc.tm_mday = day;
        std::sscanf(clock.c_str(), "%d:%d:%d", &utc.tm_hour, &utc.tm_min, &utc.tm_sec);
        const long offset = std::stol(line.substr(gmtoff + 7));
        // The line for the last second before a change still carries the old offset, so only the
        // first second after it is recorded, and its UTC time is the instant of the change. The
        // first line has nothing to compare with and only sets previousOffset. A change of name
        // alone, with the same offset, is not recorded. timegm reads the fields as UTC, whatever
        // the process's zone.
        if (havePrevious && offset != previousOffset)
            transitions.push_back({int64_t(timegm(&utc)), previousOffset, offset, abbreviation});
        previousOffset = offset;
        havePrevious = true;
    }
    return transitions;
}

// Takes local seconds counted from 1970 and gives ticks counted from year one, so 0 becomes
// 621355968000000000.
int64_t WallTicks(int64_t localSeconds)
{
    return (localSeconds + Time::kUnixEpochSeconds) * Time::kTicksPerSecond;
}
}

TEST(Clocks, IntervalClocksFollowTheMonotonicClock)
{
    // A wall clock in their place would be years away from the monotonic reading.
    const int64_t before = MonotonicTicksNow();
    const int64_t ticks = Time::GetMonotonicTicks();
    const uint32_t milliseconds = Time::TickCountMs();
    const int64_t after = MonotonicTicksNow();
    EXPECT_GE(ticks, before);
    EXPECT_LE(ticks, after);
    // There are 10000 ticks in a millisecond. The subtraction is modulo 2^32, so it stays right
    // after the 32-bit counter wraps. The added 1 covers truncation: from 19999 to 20001 ticks the
    // millisecond goes from 1 to 2, though the difference divides to 0.
    EXPECT_LE(uint32_t(milliseconds - uint32_t(before / 10000)), uint32_t((after - before) / 10000 + 1));
}

TEST(Clocks, UtcTicksCountFromYearOne)
{
    // The fine real-time clock: time() reads the coarse one, which may still show the last second
    // just after the fine clock has passed into the next.
    auto seconds = [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return int64_t(now.tv_sec);
    };
    const int64_t before = seconds();
    const int64_t ticks = Time::GetUtcTicks();
    const int64_t after = seconds();
    EXPECT_GE(ticks, (before + Time::kUnixEpochSeconds) * Time::kTicksPerSecond);
    // The later reading drops its fraction, so the ticks may lie up to one second beyond it, but
    // not at that second.
    EXPECT_LT(ticks, (after + 1 + Time::kUnixEpochSeconds) * Time::kTicksPerSecond);
    EXPECT_EQ(Time::kUnixEpochSeconds * Time::kTicksPerSecond, 621355968000000000LL);
}

TEST(TimeZoneData, AgreesWithZdump)
{
    // Lord Howe lies in the south and shifts by half an hour: its first change of 2024 goes from
    // 39600 to 37800 seconds, so the expected daylightDelta is negative, -1800 seconds in ticks.
    for (const char* zone : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe"})
    {
        for (int year : {1996, 2024, 2037})
        {
            SCOPED_TRACE(std::string(zone) + " " + std::to_string(year));
            const std::vector<Transition> transitions = ZdumpTransitions(zone, year);
            ASSERT_EQ(transitions.size(), 2u) << "zdump (tzdata) gave no two changes";
            const ovrintest::TimeZoneScope scope(zone);
            const TimeZoneData data = TimeZone::GetTimeZoneData(year);
            ASSERT_TRUE(data.hasData);
            // The first change is the "start" and the second the "end", whatever their direction.
            EXPECT_EQ(data.daylightStart, WallTicks(transitions[0].utcSeconds + transitions[0].offsetBefore));
            // Each change is given in the wall time that was ending. Berlin's second change of
            // 2024 comes at 01:00 UTC with 7200 seconds still in force, so the end is 03:00, not
            // 02:00.
            EXPECT_EQ(data.daylightEnd, WallTicks(transitions[1].utcSeconds + transitions[1].offsetBefore));
            EXPECT_EQ(data.utcOffset, int64_t(transitions[0].offsetBefore) * Time::kTicksPerSecond);
            EXPECT_EQ(data.daylightDelta,
                      int64_t(transitions[0].offsetAfter - transitions[0].offsetBefore) * Time::kTicksPerSecond);
            EXPECT_EQ(data.daylightName, transitions[0].nameAfter);
            EXPECT_EQ(data.standardName, transitions[1].nameAfter);
        }
    }
}

TEST(TimeZoneData, ZonesWithoutChangesAndYearsOutsideTheRange)
{
    {
        const ovrintest::TimeZoneScope scope("Asia/Tokyo");
        const TimeZoneData data = TimeZone::GetTimeZoneData(2024);
        EXPECT_TRUE(data.hasData);
        // Start and end both 0 stand for a year without changes; hasData is still true.
        EXPECT_EQ(data.daylightStart, 0);
        EXPECT_EQ(data.daylightEnd, 0);
        EXPECT_EQ(data.daylightDelta, 0);
        EXPECT_EQ(data.utcOffset, 9 * 3600 * Time::kTicksPerSecond);
        EXPECT_EQ(data.standardName, "JST");
        EXPECT_EQ(data.daylightName, "JST");
    }
    {
        const ovrintest::TimeZoneScope scope("Europe/Berlin");
        for (int year : {1969, 2038})
        {
            const TimeZoneData data = TimeZone::GetTimeZoneData(year);
            EXPECT_FALSE(data.hasData);
            EXPECT_EQ(data.daylightStart, 0);
            EXPECT_EQ(data.utcOffset, 0);
            // Either abbreviation is accepted, but both name fields must then carry the same one.
            EXPECT_TRUE(data.standardName == "CET" || data.standardName == "CEST") << data.standardName;
            EXPECT_EQ(data.standardName, data.daylightName);
        }
    }
}
