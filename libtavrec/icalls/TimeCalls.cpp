/*
 * Hands the clocks and the time-zone rules of the os layer to managed code, with no state kept
 * between calls. The clock calls pass a reading straight through; the zone call builds the managed
 * arrays itself and copies the os record into them. The table at the end ties each function to a
 * managed signature, and two signatures share the monotonic clock.
 */
#include "libtavrec/icalls/TimeCalls.h"

#include "libtavrec/icalls/ImplementedCalls.h"

#include "libtavrec/os/Time.h"
#include "libtavrec/os/TimeZone.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

namespace tavrec::icalls
{
using namespace tavrec::vm;

int64_t TimeCalls::GetNow()
{
    return os::Time::GetUtcTicks();
}

int64_t TimeCalls::GetTimeMonotonic()
{
    return os::Time::GetMonotonicTicks();
}

int32_t TimeCalls::GetTickCount()
{
    // The cast keeps the low 32 bits, so a count of 2147483648 ms, about 24.9 days, reads as
    // -2147483648. Callers get a correct interval by subtracting two readings with wraparound.
    return static_cast<int32_t>(os::Time::TickCountMs());
}

bool TimeCalls::GetTimeZoneData(int32_t year, TavrecArray** data, TavrecArray** names)
{
    if (data == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("data"));
    if (names == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("names"));
    *data = Array::AllocateOfElementClass(g_CoreClasses.int64Class, 4);
    *names = Array::AllocateOfElementClass(g_CoreClasses.stringClass, 2);
    const os::TimeZoneData zone = os::TimeZone::GetTimeZoneData(year);
    auto** nameSlots = static_cast<TavrecString**>(Array::GetElementAddress(*names, sizeof(TavrecString*), 0));
    nameSlots[0] = String::New(zone.standardName.c_str());
    nameSlots[1] = String::New(zone.daylightName.c_str());
    // The names are already stored by now, so a year without data still returns true with both
    // arrays set and only the four numbers left at zero.
    if (!zone.hasData)
        return true;
    auto* values = static_cast<int64_t*>(Array::GetElementAddress(*data, sizeof(int64_t), 0));
    values[0] = zone.daylightStart;
    values[1] = zone.daylightEnd;
    values[2] = zone.utcOffset;
    values[3] = zone.daylightDelta;
    return true;
}

// This file's class-library calls.
static const ImplementedCalls s_TimeCalls{
    {"System.DateTime::GetNow()", Call(&TimeCalls::GetNow)},
    {"System.DateTime::GetTimeMonotonic()", Call(&TimeCalls::GetTimeMonotonic)},
    {"System.Diagnostics.Stopwatch::GetTimestamp()", Call(&TimeCalls::GetTimeMonotonic)},
    {"System.Environment::get_TickCount()", Call(&TimeCalls::GetTickCount)},
    {"System.CurrentSystemTimeZone::GetTimeZoneData(System.Int32,System.Int64[]&,System.String[]&)", Call(&TimeCalls::GetTimeZoneData)},
};
}
