#pragma once
// Turns a muscle clip's curves into one float per curve at a clip time, and a state's normalized
// time into a clip time. Curves are numbered streamed first, then dense, then constant. The
// streamed part keeps, per clip memory, the cubic in force for each curve and where in the key
// stream it stopped, so that playing forward decodes every key once.

#include "Runtime/Animation/StateMachine/ControllerRuntime.h"
#include "Runtime/Animation/corvalt/Clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace corvalt::animation
{
// Curves the clip's memory samples: S + D + C, the length EvaluateClip writes.
uint32_t SampledCurveCount(const Clip& clip, const ClipMemory& memory);

// Writes all S + D + C curve values at time into output (which holds that many floats).
void EvaluateClip(const Clip& clip, float time, ClipMemory& memory, float* output);
// One curve's value; a constant curve number is not limited by the memory's constant count.
// A curve beyond the clip's curves reads 0.
float EvaluateClipCurve(const Clip& clip, float time, ClipMemory& memory, uint32_t curve);

// Brings the key cache to time: applies the frames up to and including time, from the start of
// the stream when time is earlier than the cached one. The seek stays inside the stream, also
// one that lacks its terminating frame.
void SeekStreamedClip(const StreamedClip& clip, ClipMemory& memory, float time);
void EvaluateStreamedClip(const StreamedClip& clip, float time, ClipMemory& memory, float* output);
float EvaluateStreamedCurve(const StreamedClip& clip, float time, ClipMemory& memory, uint32_t curve);
// The two dense frames around a time and the share of the second.
struct DenseClipRows
{
    const float* first = nullptr;
    const float* second = nullptr;
    float fraction = 0;
};
// False for a table that lacks samples its counts name (every value of such a clip reads 0).
bool FindDenseClipRows(const DenseClip& clip, float time, DenseClipRows& rows);
// A dense value between its two frames' samples.
inline float DenseClipLerp(float first, float second, float fraction)
{
    return first + fraction * (second - first);
}
// Dense values between the two frames around time (linear; clamped to the first and last frame).
void EvaluateDenseClip(const DenseClip& clip, float time, float* output);
float EvaluateDenseCurve(const DenseClip& clip, float time, uint32_t column);
void EvaluateConstantClip(const ConstantClip& clip, uint32_t count, float* output);
float GetConstantClipValue(const ConstantClip& clip, uint32_t index);

// std::trunc without the library call the baseline instruction set needs for it: a float of
// magnitude 2^23 or more is whole already, NaN passes through, and the sign of a zero is kept.
inline float TruncateFloat(float x)
{
    return std::fabs(x) < 8388608.0f ? std::copysign(float(int32_t(x)), x) : x;
}

// Returns the clip time in seconds. Looping wraps normalizedTime + cycleOffset by its fractional
// part (a negative sum gives a negative fraction) and hands the whole cycles to outCycles;
// otherwise the time is clamped to the clip and the offset ignored (outCycles is left alone).
// outNormalized is the position within the cycle after reverse. Inline, as every sampled clip of
// every frame takes it.
inline float ComputeClipTime(float normalizedTime, float startTime, float stopTime, float cycleOffset,
                             bool loop, bool reverse, float& outNormalized, float& outCycles)
{
    float n;
    if (loop)
    {
        const float sum = normalizedTime + cycleOffset;
        const float whole = std::isfinite(sum) ? TruncateFloat(sum) : 0.0f;
        n = std::isfinite(sum) ? sum - whole : 0.0f;
        outCycles = whole;
    }
    else
        n = std::isnan(normalizedTime) ? 0.0f : std::clamp(normalizedTime, 0.0f, 1.0f);
    if (reverse)
        n = 1.0f - n;
    outNormalized = n;
    return startTime + n * (stopTime - startTime);
}
} // namespace corvalt::animation
