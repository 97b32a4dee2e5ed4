#pragma once
// The runtime's clocks: the millisecond tick counter, and 100-nanosecond ticks of the calendar and
// of a clock that never jumps.

#include <cstdint>

namespace tavrec::os
{
class Time
{
public:
    // Milliseconds, truncated to 32 bits; only differences of two readings mean anything.
    static uint32_t TickCountMs();
    // Milliseconds of a clock that never jumps, for measuring time-outs.
    static uint64_t MonotonicMs();
    // 100-nanosecond ticks since 0001-01-01 UTC; 0 when the clock cannot be read.
    static int64_t GetUtcTicks();
    // 100-nanosecond ticks of the monotonic clock (a clock step does not move it); for intervals only.
    static int64_t GetMonotonicTicks();
    // Seconds from 0001-01-01 to the Unix epoch.
    static constexpr int64_t kUnixEpochSeconds = 62135596800LL;
    static constexpr int64_t kTicksPerSecond = 10000000;
};
}
