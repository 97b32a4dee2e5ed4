// System.DateTime: ticks from 0001-01-01, the calendar constructor's range checks, whole-millisecond
// seconds and the invariant culture's text (the dates as Python's datetime gives them).

#include "Managed/ClassLibrary/DateTime.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavrec::vm;
using namespace tavrec::vm::corlib;

namespace
{
DateTime Date(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0,
              int32_t second = 0, int32_t millisecond = 0)
{
    // The constructor runs as an ordinary call on a zeroed value, so a range failure reaches the
    // caller as a managed exception.
    DateTime date{};
    date.Ctor(year, month, day, hour, minute, second, millisecond);
    return date;
}

std::string Text(DateTime date)
{
    return String::ToUtf8(date.ToStringBody());
}

// The class name of the managed exception the call raised, or "none".
template <class F> std::string Raised(F call)
{
    try
    {
        call();
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        // Only managed exceptions are turned into a name; any other C++ exception passes through
        // and fails the test.
        return wrapper.GetException()->klass->name;
    }
    return "none";
}
}

TEST(DateTime, TicksAndTexts)
{
    // 719162 days lie between 0001-01-01 and 1970-01-01, at 864000000000 ticks of 100 ns each.
    EXPECT_EQ(Date(1970, 1, 1).get_Ticks(), 621355968000000000LL);
    EXPECT_EQ(DateTime::get_MinValue().get_Ticks(), 0);
    EXPECT_EQ(Text(DateTime::get_MinValue()), "01/01/0001 00:00:00");
    EXPECT_EQ(Text(DateTime::get_MaxValue()), "12/31/9999 23:59:59");
    // The 999 milliseconds are cut from the text, not rounded up to second 10.
    EXPECT_EQ(Text(Date(2000, 2, 29, 13, 5, 9, 999)), "02/29/2000 13:05:09");
    EXPECT_EQ(Date(2000, 2, 29).get_Kind(), DateTimeKind::Unspecified);
    EXPECT_EQ(DateTime::get_Now().get_Kind(), DateTimeKind::Local);
}

TEST(DateTime, AddSecondsRoundsToMillisecondsAndKeepsTheKind)
{
    DateTime epoch = Date(1970, 1, 1);
    // Halves round away from zero: 0.0005 s is 0.5 ms, becomes 1 ms and so 10000 ticks, while 0.4
    // ms becomes 0. The same half below zero moves back a whole millisecond, which puts the text
    // into the last second of 1969.
    const struct
    {
        double seconds;
        const char* text;
        int64_t ticksFromEpoch;
    } cases[] = {
        {0, "01/01/1970 00:00:00", 0},
        {1700000000, "11/14/2023 22:13:20", 17000000000000000LL},
        {-2147483648.0, "12/13/1901 20:45:52", -21474836480000000LL},
        {0.0004, "01/01/1970 00:00:00", 0},
        {0.0005, "01/01/1970 00:00:00", 10000},
        {-0.0005, "12/31/1969 23:59:59", -10000},
    };
    for (const auto& c : cases)
    {
        // A copy is moved, so epoch stays the base for the difference below.
        DateTime moved = DateTime(epoch).AddSeconds(c.seconds);
        EXPECT_EQ(Text(moved), c.text) << c.seconds;
        EXPECT_EQ(moved.get_Ticks() - epoch.get_Ticks(), c.ticksFromEpoch) << c.seconds;
    }
    DateTime local{epoch.get_Ticks(), DateTimeKind::Local};
    EXPECT_EQ(local.AddSeconds(1).get_Kind(), DateTimeKind::Local);
}

TEST(DateTime, OutOfRangeRaisesArgumentOutOfRange)
{
    // Lambdas without captures convert to plain function pointers, so one list holds them all. The
    // 1e300 row is far beyond what 64-bit ticks can hold, and NaN compares false with both bounds,
    // so a check that only asks "too small or too large" would let it through.
    for (auto call :
         std::initializer_list<void (*)()>{
             [] { Date(2001, 2, 29); },
             [] { Date(0, 1, 1); },
             [] { Date(10000, 1, 1); },
             [] { Date(1970, 13, 1); },
             [] { Date(1970, 1, 1, 24); },
             [] { Date(1970, 1, 1, 0, 0, 0, 1000); },
             [] { DateTime::get_MinValue().AddSeconds(-1); },
             [] { DateTime::get_MaxValue().AddSeconds(1); },
             [] { DateTime::get_MinValue().AddSeconds(1e300); },
             [] { DateTime::get_MinValue().AddSeconds(__builtin_nan("")); },
             []
             {
                 // The int64_t argument picks the constructor from ticks; -1 is one tick below the
                 // minimum of 0.
                 DateTime date{};
                 date.Ctor(int64_t{-1});
             },
         })
        EXPECT_EQ(Raised(call), "ArgumentOutOfRangeException");
}
