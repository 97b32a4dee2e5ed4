#pragma once
// The process-wide millisecond tick counter.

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
};
}
