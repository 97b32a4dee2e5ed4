#pragma once
// The machine's monotonic clock, in nanosecond ticks, with one seam: tests install a tick source of
// their own so that time-based behaviour runs on a clock they move by hand.

#include <cstdint>

using MonotonicTickSource = uint64_t (*)();

// Ticks (nanoseconds) of the monotonic clock; wraps like any unsigned counter.
uint64_t GetMonotonicTicks();
// Seconds since the first reading of the machine's clock; with an installed source, its ticks as
// seconds.
double GetMachTimeSeconds();
// Null restores the machine's clock.
void SetMonotonicTickSource(MonotonicTickSource source);
// Whether a tick source replaces the machine's clock (nothing may then sleep on the clock).
bool HasMonotonicTickSource();
