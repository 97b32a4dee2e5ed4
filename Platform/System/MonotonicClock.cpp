#include "Platform/System/MonotonicClock.h"

#include <ctime>

namespace
{
uint64_t ReadMachineTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

MonotonicTickSource s_Source = nullptr;
}

uint64_t GetMonotonicTicks()
{
    return s_Source != nullptr ? s_Source() : ReadMachineTicks();
}

double GetMachTimeSeconds()
{
    if (s_Source != nullptr)
        return static_cast<double>(s_Source()) * 1e-9;
    static const uint64_t s_FirstReading = ReadMachineTicks();
    return static_cast<double>(ReadMachineTicks() - s_FirstReading) * 1e-9;
}

void SetMonotonicTickSource(MonotonicTickSource source)
{
    s_Source = source;
}

bool HasMonotonicTickSource()
{
    return s_Source != nullptr;
}
