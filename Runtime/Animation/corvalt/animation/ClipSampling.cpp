/*
 * Samples an animation clip at a given time into plain floats, either all curves at once or one by
 * one. A clip's curves are numbered through three parts in a fixed order: streamed cubic keys,
 * then a dense table of evenly spaced samples, then constants. The streamed part is stateful: it
 * plays keys forward into a cache in ClipMemory, so one memory must stay with one clip. The dense
 * and constant parts are computed afresh from the clip on each call. Curves with no data behind
 * them read 0.
 */
#include "Runtime/Animation/corvalt/animation/ClipSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace corvalt::animation
{
namespace
{
constexpr uint32_t kStreamedFrameHeaderWords = 2; // time, key count
constexpr uint32_t kStreamedKeyWords = 5;         // curve number, four coefficients

float StreamWordAsFloat(const uint32_t* words, uint32_t index)
{
    // Copying the bytes reads the word's bits as a float without breaking the aliasing rules, as a
    // pointer cast would.
    float value;
    std::memcpy(&value, words + index, sizeof value);
    return value;
}

// An entry holds its key's time, then the coefficients from cubic to constant. The polynomial runs
// on time since the key: {1, 0, 0, 2, 5} at time 1.5 gives 2 * 0.5 + 5 = 6.
float EvaluateCachedCubic(const float (&entry)[5], float time)
{
    const float dt = time - entry[0];
    return ((entry[1] * dt + entry[2]) * dt + entry[3]) * dt + entry[4];
}

// Whether the dense table holds every sample its frame and curve counts name.
bool DenseTableIsWhole(const DenseClip& clip)
{
    // A frame count below 1 fails before the cast to unsigned, and the 64-bit product cannot wrap
    // round to a small number that would pass.
    return clip.m_FrameCount >= 1 &&
           uint64_t(uint32_t(clip.m_FrameCount)) * clip.m_CurveCount <= clip.m_SampleArray.Size();
}

struct DenseFrames
{
    uint32_t first = 0;
    uint32_t second = 0;
    float fraction = 0;
};

// Needs at least one frame, which callers ensure through DenseTableIsWhole. With begin time 0 and
// rate 30, time 0.55 gives x = 16.5: frames 16 and 17, fraction 0.5. From the last frame on, both
// indices are the last frame.
DenseFrames SampleDenseClipFrames(const DenseClip& clip, float time)
{
    const float x = (time - clip.m_BeginTime) * clip.m_SampleRate;
    DenseFrames frames;
    // An infinite x minus its whole part would be NaN and spoil the blend, so it gets fraction 0.
    frames.fraction = std::isfinite(x) ? x - TruncateFloat(x) : 0.0f;
    // The frame index straight from x, not from its whole part, so that it need not wait for it: x
    // held to [-1, last] as a float (NaN to -1) cannot overflow it, and -1 stands for any time
    // before the first frame, whose next frame is the first too.
    const float last = float(clip.m_FrameCount - 1);
    // The argument order matters: std::min hands a NaN x through, and std::max then keeps its
    // first argument, -1.
    const int64_t frame = int64_t(std::max(-1.0f, std::min(x, last)));
    frames.first = uint32_t(std::max<int64_t>(frame, 0));
    frames.second = uint32_t(std::min(frame + 1, int64_t(last)));
    return frames;
}
} // namespace

uint32_t SampledCurveCount(const Clip& clip, const ClipMemory& memory)
{
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + memory.m_ConstantCurveCount;
}

// Brings the key cache to the given time, so that each entry holds its curve's latest key at or
// before it. Moving forward reads just the frames in between; moving back replays the stream from
// its start.
void SeekStreamedClip(const StreamedClip& clip, ClipMemory& memory, float time)
{
    if (time == memory.m_CachedTime)
        return;
    const uint32_t curveCount = std::min(clip.curveCount, memory.m_StreamedCurveCount);
    // Negated so that a NaN time, new or cached, also takes the rebuild.
    if (!(time >= memory.m_CachedTime))
    {
        memory.m_CachedTime = -std::numeric_limits<float>::infinity();
        memory.m_Cursor = 0;
        // Curves without a key yet read 0, the same for a rebuilt and a fresh memory.
        if (memory.m_KeyCache != nullptr)
            std::memset(memory.m_KeyCache, 0, sizeof(float[5]) * memory.m_StreamedCurveCount);
    }
    const uint32_t* words = clip.data.Begin();
    const uint32_t wordCount = clip.data.Size();
    // The memory keeps the cursor as four times the word index, that is in bytes.
    uint32_t cursor = memory.m_Cursor / 4;
    while (cursor + kStreamedFrameHeaderWords <= wordCount)
    {
        const float frameTime = StreamWordAsFloat(words, cursor);
        if (!(frameTime <= time))
            break;
        const uint32_t keyCount = words[cursor + 1];
        // Worked out in 64 bits because a large key count would wrap: 2^30 keys of five words
        // exceed 32 bits. A frame running past the data ends the loop with the cursor still on it.
        const uint64_t frameEnd =
            uint64_t(cursor) + kStreamedFrameHeaderWords + uint64_t(keyCount) * kStreamedKeyWords;
        if (frameEnd > wordCount)
            break;
        for (uint32_t k = 0; k < keyCount; ++k)
        {
            const uint32_t* key = words + cursor + kStreamedFrameHeaderWords + k * kStreamedKeyWords;
            const uint32_t curve = key[0];
            // Such a key is skipped, but its frame still counts as consumed.
            if (curve >= curveCount || memory.m_KeyCache == nullptr)
                continue;
            float(&entry)[5] = memory.m_KeyCache[curve];
            entry[0] = frameTime;
            for (uint32_t c = 0; c < 4; ++c)
                entry[1 + c] = StreamWordAsFloat(key, 1 + c);
        }
        cursor = uint32_t(frameEnd);
    }
    memory.m_Cursor = cursor * 4;
    memory.m_CachedTime = time;
}

void EvaluateStreamedClip(const StreamedClip& clip, float time, ClipMemory& memory, float* output)
{
    // The seek updates every cached curve, so reading further curves at the same time returns from
    // it at once.
    SeekStreamedClip(clip, memory, time);
    const uint32_t count = clip.curveCount;
    const uint32_t cached = memory.m_KeyCache != nullptr ? std::min(count, memory.m_StreamedCurveCount) : 0;
    // Four curves at a time: the same arithmetic lane by lane, which the compiler vectorises.
    uint32_t i = 0;
    for (; i + 4 <= cached; i += 4)
    {
        float lanes[4];
        for (uint32_t lane = 0; lane < 4; ++lane)
            lanes[lane] = EvaluateCachedCubic(memory.m_KeyCache[i + lane], time);
        std::memcpy(output + i, lanes, sizeof lanes);
    }
    for (; i < cached; ++i)
        output[i] = EvaluateCachedCubic(memory.m_KeyCache[i], time);
    for (; i < count; ++i)
        output[i] = 0;
}

float EvaluateStreamedCurve(const StreamedClip& clip, float time, ClipMemory& memory, uint32_t curve)
{
    SeekStreamedClip(clip, memory, time);
    if (memory.m_KeyCache == nullptr || curve >= memory.m_StreamedCurveCount)
        return 0;
    return EvaluateCachedCubic(memory.m_KeyCache[curve], time);
}

bool FindDenseClipRows(const DenseClip& clip, float time, DenseClipRows& rows)
{
    if (!DenseTableIsWhole(clip))
        return false;
    const DenseFrames frames = SampleDenseClipFrames(clip, time);
    const uint32_t count = clip.m_CurveCount;
    // Samples lie frame by frame: with 3 curves, frame 2 starts at index 6. The rows point into
    // the clip's own array and last no longer than it does.
    rows.first = clip.m_SampleArray.Begin() + size_t(frames.first) * count;
    rows.second = clip.m_SampleArray.Begin() + size_t(frames.second) * count;
    rows.fraction = frames.fraction;
    return true;
}

void EvaluateDenseClip(const DenseClip& clip, float time, float* output)
{
    const uint32_t count = clip.m_CurveCount;
    DenseClipRows rows;
    if (!FindDenseClipRows(clip, time, rows))
    {
        std::fill(output, output + count, 0.0f);
        return;
    }
    for (uint32_t c = 0; c < count; ++c)
        output[c] = DenseClipLerp(rows.first[c], rows.second[c], rows.fraction);
}

float EvaluateDenseCurve(const DenseClip& clip, float time, uint32_t column)
{
    if (!DenseTableIsWhole(clip) || column >= clip.m_CurveCount)
        return 0;
    const DenseFrames frames = SampleDenseClipFrames(clip, time);
    const float a = clip.m_SampleArray[size_t(frames.first) * clip.m_CurveCount + column];
    const float b = clip.m_SampleArray[size_t(frames.second) * clip.m_CurveCount + column];
    return DenseClipLerp(a, b, frames.fraction);
}

void EvaluateConstantClip(const ConstantClip& clip, uint32_t count, float* output)
{
    const uint32_t stored = std::min(count, clip.data.Size());
    // memcpy must not be given a null pointer even for zero bytes, so an empty array skips it.
    if (stored != 0)
        std::memcpy(output, clip.data.Begin(), sizeof(float) * stored);
    std::fill(output + stored, output + count, 0.0f);
}

float GetConstantClipValue(const ConstantClip& clip, uint32_t index)
{
    return index < clip.data.Size() ? clip.data[index] : 0.0f;
}

// The output needs room for SampledCurveCount floats. With 4 streamed, 3 dense and 2 constant
// curves, they fill indices 0 to 3, 4 to 6 and 7 to 8.
void EvaluateClip(const Clip& clip, float time, ClipMemory& memory, float* output)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    const uint32_t dense = clip.m_DenseClip.m_CurveCount;
    if (streamed != 0)
        EvaluateStreamedClip(clip.m_StreamedClip, time, memory, output);
    if (dense != 0)
        EvaluateDenseClip(clip.m_DenseClip, time, output + streamed);
    if (memory.m_ConstantCurveCount != 0)
        EvaluateConstantClip(clip.m_ConstantClip, memory.m_ConstantCurveCount, output + streamed + dense);
}

float EvaluateClipCurve(const Clip& clip, float time, ClipMemory& memory, uint32_t curve)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (curve < streamed)
        return EvaluateStreamedCurve(clip.m_StreamedClip, time, memory, curve);
    const uint32_t dense = clip.m_DenseClip.m_CurveCount;
    // The streamed case has returned by now, so the unsigned subtraction cannot wrap. With 4
    // streamed and 3 dense curves, curve 5 is dense column 1 and curve 8 is constant 1.
    if (curve - streamed < dense)
        return EvaluateDenseCurve(clip.m_DenseClip, time, curve - streamed);
    return GetConstantClipValue(clip.m_ConstantClip, curve - streamed - dense);
}
} // namespace corvalt::animation
