#pragma once
// The kit's springs and momentum on plain numbers, stepped per millisecond so a long frame moves
// as far as the same time in short frames would.

#include <cmath>

namespace uikit
{
// A frame longer than a second is taken as one second: a stall does not fling a list away.
inline float ClampedFrameTime(float deltaTime)
{
    return deltaTime < 0.0f ? 0.0f : (deltaTime > 1.0f ? 1.0f : deltaTime);
}

// The fraction of the way to its target a spring of the strength covers in the time: each
// millisecond moves strength / 1000 of what is left.
inline float SpringFraction(float strength, float deltaTime)
{
    const float milliseconds = std::round(ClampedFrameTime(deltaTime) * 1000.0f);
    const float keep = 1.0f - strength * 0.001f;
    if (keep <= 0.0f)
        return 1.0f;
    return 1.0f - std::pow(keep, milliseconds);
}

// Momentum that loses strength / 1000 of itself each millisecond: the distance it carries over the
// time (in the units of the velocity per 60th of a second, what a drag adds), and the velocity left.
inline float DampenedDistance(float& velocity, float strength, float deltaTime)
{
    const float milliseconds = std::round(ClampedFrameTime(deltaTime) * 1000.0f);
    const float keep = 1.0f - strength * 0.001f;
    if (keep <= 0.0f || milliseconds <= 0.0f)
    {
        if (keep <= 0.0f)
            velocity = 0.0f;
        return 0.0f;
    }
    const float left = std::pow(keep, milliseconds);
    // The sum over the milliseconds of the decaying velocity, each millisecond 60/1000 of a step.
    const float distance = velocity * ((left - 1.0f) / std::log(keep)) * 0.06f;
    velocity *= left;
    return distance;
}

// The offset that brings a rectangle (min, max on one axis) into a region: content larger than
// the region must cover it; smaller content rests against the region's leading edge (its left, or
// its top when leadingIsMax).
inline float ConstrainAxis(float contentMin, float contentMax, float regionMin, float regionMax, bool leadingIsMax)
{
    const float content = contentMax - contentMin;
    const float region = regionMax - regionMin;
    if (content <= region)
        return leadingIsMax ? regionMax - contentMax : regionMin - contentMin;
    if (contentMin > regionMin)
        return regionMin - contentMin;
    if (contentMax < regionMax)
        return regionMax - contentMax;
    return 0.0f;
}
}
