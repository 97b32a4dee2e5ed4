#pragma once
// The sampled forms of a muscle clip written from plain lists, for tests, benchmarks and fuzz
// seeds: a key stream of frames (closed by the frame at +infinity that stops every seek), a dense
// table and constant values, in the current blob scope's allocator. Callers link the Animation area.

#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/corvalt/Clip.h"

#include <cstring>
#include <limits>
#include <vector>

namespace sampleclips
{
// The cubic c0·dt³ + c1·dt² + c2·dt + c3 of one curve from its frame's time on.
struct StreamedKey
{
    uint32_t curve = 0;
    float c0 = 0, c1 = 0, c2 = 0, c3 = 0;
};

struct StreamedFrame
{
    float time = 0;
    std::vector<StreamedKey> keys;
};

inline uint32_t FloatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// Frames in ascending time; the terminating frame is added. False when the scope is full.
inline bool WriteStreamedClip(corvalt::StreamedClip& clip, uint32_t curveCount,
                              const std::vector<StreamedFrame>& frames)
{
    std::vector<uint32_t> words;
    for (const StreamedFrame& frame : frames)
    {
        words.push_back(FloatWord(frame.time));
        words.push_back(uint32_t(frame.keys.size()));
        for (const StreamedKey& key : frame.keys)
            words.insert(words.end(), {key.curve, FloatWord(key.c0), FloatWord(key.c1), FloatWord(key.c2),
                                       FloatWord(key.c3)});
    }
    words.push_back(FloatWord(std::numeric_limits<float>::infinity()));
    words.push_back(0);
    if (!clip.data.Allocate(uint32_t(words.size())))
        return false;
    std::memcpy(clip.data.Begin(), words.data(), words.size() * sizeof(uint32_t));
    clip.curveCount = curveCount;
    return true;
}

// A looping generic muscle clip from 0 to stopTime, of no muscle curve, with its parts (left empty
// for the caller), in the scope's allocator.
inline corvalt::ClipMuscleConstant* CreateGenericMuscleClip(corvalt::BlobTransferScope& scope, float stopTime,
                                                           corvalt::Clip*& parts)
{
    auto* muscle = scope.Create<corvalt::ClipMuscleConstant>();
    parts = scope.Create<corvalt::Clip>();
    muscle->m_Clip.Set(parts);
    for (uint32_t i = 0; i < corvalt::ClipMuscleConstant::kIndexCount; ++i)
        muscle->m_IndexArray[i] = -1;
    muscle->m_StartTime = 0;
    muscle->m_StopTime = stopTime;
    muscle->m_LoopTime = true;
    return muscle;
}

// samples holds frameCount x curveCount values, frame-major.
inline bool WriteDenseClip(corvalt::DenseClip& clip, uint32_t curveCount, float sampleRate, float beginTime,
                           const std::vector<float>& samples)
{
    if (!clip.m_SampleArray.Allocate(uint32_t(samples.size())))
        return false;
    if (!samples.empty())
        std::memcpy(clip.m_SampleArray.Begin(), samples.data(), samples.size() * sizeof(float));
    clip.m_CurveCount = curveCount;
    clip.m_FrameCount = curveCount == 0 ? 0 : int32_t(samples.size() / curveCount);
    clip.m_SampleRate = sampleRate;
    clip.m_BeginTime = beginTime;
    return true;
}

inline bool WriteConstantClip(corvalt::ConstantClip& clip, const std::vector<float>& values)
{
    if (!clip.data.Allocate(uint32_t(values.size())))
        return false;
    if (!values.empty())
        std::memcpy(clip.data.Begin(), values.data(), values.size() * sizeof(float));
    return true;
}
} // namespace sampleclips
