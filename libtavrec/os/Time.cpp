#include "libtavrec/os/Time.h"

#include <ctime>

namespace tavrec::os
{
// Milliseconds of the monotonic clock: a step of the wall clock neither ends waits early nor makes
// differences negative.
uint32_t Time::TickCountMs()
{
    return static_cast<uint32_t>(MonotonicMs());
}

uint64_t Time::MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

int64_t Time::GetUtcTicks()
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return 0;
    return (static_cast<int64_t>(now.tv_sec) + kUnixEpochSeconds) * kTicksPerSecond + now.tv_nsec / 100;
}

int64_t Time::GetMonotonicTicks()
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0;
    return static_cast<int64_t>(now.tv_sec) * kTicksPerSecond + now.tv_nsec / 100;
}
}
