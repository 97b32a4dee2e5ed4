#include "Platform/System/DisplayLink.h"

#include "Platform/System/MonotonicClock.h"

#include <cerrno>
#include <ctime>

namespace
{
const double kTickSeconds = 1.0 / 60.0;
const int kTicksPerSecond = 60;

int s_FrameInterval = 2;
double s_NextFrameTime = -1.0;
}

void OvrinNotifyFramerateChange(int rate)
{
    const int interval = rate <= 0 ? 1 : kTicksPerSecond / rate;
    s_FrameInterval = interval < 1 ? 1 : interval;
}

int GetDisplayLinkFrameInterval()
{
    return s_FrameInterval;
}

void WaitForNextDisplayLinkFrame()
{
    const double now = GetMachTimeSeconds();
    if (s_NextFrameTime < 0.0 || now >= s_NextFrameTime)
    {
        s_NextFrameTime = now + s_FrameInterval * kTickSeconds;
        return;
    }
    double remaining = s_NextFrameTime - now;
    timespec interval{static_cast<time_t>(remaining), static_cast<long>((remaining - static_cast<double>(static_cast<time_t>(remaining))) * 1e9)};
    // The collector's signals cut sleeps short: sleep out the rest.
    while (nanosleep(&interval, &interval) != 0 && errno == EINTR)
    {
    }
    s_NextFrameTime += s_FrameInterval * kTickSeconds;
}
