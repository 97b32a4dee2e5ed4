#include "libtavrec/os/Time.h"

#include <sys/sysinfo.h>
#include <sys/time.h>

#include <ctime>
#include <mutex>

namespace tavrec::os
{
static constexpr int64_t kTicksPerSecond = 10000000; // 100-nanosecond units
static constexpr int64_t kFallbackBase = 3000000000LL;

// Seconds since boot at the first reading, in 100-nanosecond units.
static int64_t TickBase()
{
    static int64_t base = 0;
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       struct sysinfo info
                       {
                       };
                       base = sysinfo(&info) == 0 ? static_cast<int64_t>(info.uptime) * kTicksPerSecond
                                                  : kFallbackBase;
                   });
    return base;
}

uint32_t Time::TickCountMs()
{
    const int64_t base = TickBase();
    timeval now{};
    const int64_t ticks = gettimeofday(&now, nullptr) == 0
                              ? static_cast<int64_t>(now.tv_sec) * kTicksPerSecond + now.tv_usec * 10
                              : 0;
    return static_cast<uint32_t>((ticks - base) / 10000);
}

uint64_t Time::MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}
}
