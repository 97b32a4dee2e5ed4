#pragma once
// The platform's time record: a rational time value/timescale seconds with a valid flag, compared
// exactly.

#include <cstdint>

struct CMTime
{
    int64_t value;
    int32_t timescale;
    uint32_t flags; // bit 0: valid
    int64_t epoch;
};

const uint32_t kCMTimeFlagsValid = 1;

// The zero time is valid.
CMTime CMTimeZero();
CMTime CMTimeMake(int64_t value, int32_t timescale);
// Seconds at the preferred timescale, rounded to the nearest value.
CMTime CMTimeMakeWithSeconds(double seconds, int32_t preferredTimescale);
double CMTimeGetSeconds(CMTime time);
bool CMTimeIsValid(CMTime time);
// -1, 0 or 1; an invalid time sorts before every valid one.
int CMTimeCompare(CMTime a, CMTime b);
