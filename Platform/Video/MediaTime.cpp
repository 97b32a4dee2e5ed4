/*
 * Builds, converts and compares rational times; input that makes no usable time gives a record
 * without the valid flag, which CMTimeIsValid tests for the others.
 */
#include "Platform/Video/MediaTime.h"

#include <cmath>

CMTime CMTimeZero()
{
    return CMTime{0, 1, kCMTimeFlagsValid, 0};
}

CMTime CMTimeMake(int64_t value, int32_t timescale)
{
    return CMTime{value, timescale, timescale > 0 ? kCMTimeFlagsValid : 0u, 0};
}

CMTime CMTimeMakeWithSeconds(double seconds, int32_t preferredTimescale)
{
    if (!std::isfinite(seconds) || preferredTimescale <= 0)
        return CMTime{0, 0, 0, 0};
    // Rounding matters: 0.29 s at timescale 100 gives 29, where truncating the product would give
    // 28.
    return CMTimeMake(static_cast<int64_t>(std::llround(seconds * preferredTimescale)), preferredTimescale);
}

double CMTimeGetSeconds(CMTime time)
{
    return CMTimeIsValid(time) ? static_cast<double>(time.value) / static_cast<double>(time.timescale) : 0.0;
}

bool CMTimeIsValid(CMTime time)
{
    return (time.flags & kCMTimeFlagsValid) != 0 && time.timescale > 0;
}

int CMTimeCompare(CMTime a, CMTime b)
{
    const bool va = CMTimeIsValid(a), vb = CMTimeIsValid(b);
    if (!va || !vb)
        return va == vb ? 0 : (va ? 1 : -1);
    // a.value / a.timescale against b.value / b.timescale, exactly.
    const __int128 left = static_cast<__int128>(a.value) * b.timescale;
    // Valid timescales are positive, so cross-multiplying keeps the order: 1/2 against 2/4
    // compares 4 with 4.
    const __int128 right = static_cast<__int128>(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}
