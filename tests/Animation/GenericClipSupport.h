#pragma once
// Generic clips for the binding tests: a muscle clip with a dense table of sampled curves (frame
// after frame, one per second) and constant curves, and no muscle index but the one asked for.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/corvalt/Clip.h"
#include "tools/ContentWriter/SampleClipCurves.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace animationtest
{
// The clip's bindings must already list the sampled curves first, as a clip stores them.
inline void FillGenericMuscleClip(AnimationClip& clip, int32_t frameCount, uint32_t sampledCurves,
                                  const std::vector<float>& samples, const std::vector<float>& constants,
                                  int32_t muscleIndex = -1)
{
    corvalt::memory::ChainedAllocator& blob = clip.GetBlobAllocator();
    corvalt::BlobTransferScope scope(&blob, clip.GetInstanceID(), "Clip");
    blob.Reserve(4096);
    corvalt::Clip* parts = nullptr;
    corvalt::ClipMuscleConstant* muscle =
        sampleclips::CreateGenericMuscleClip(scope, float(frameCount > 1 ? frameCount - 1 : 1), parts);
    muscle->m_IndexArray[3] = muscleIndex;
    parts->m_DenseClip.m_FrameCount = frameCount;
    parts->m_DenseClip.m_SampleRate = 1;
    parts->m_DenseClip.m_CurveCount = sampledCurves;
    const uint32_t sampleCount = std::max<uint32_t>(uint32_t(samples.size()), sampledCurves * uint32_t(frameCount));
    if (sampleCount != 0)
        parts->m_DenseClip.m_SampleArray.Allocate(sampleCount);
    for (uint32_t i = 0; i < samples.size(); ++i)
        parts->m_DenseClip.m_SampleArray[i] = samples[i];
    if (!constants.empty())
    {
        parts->m_ConstantClip.data.Allocate(uint32_t(constants.size()));
        for (uint32_t i = 0; i < constants.size(); ++i)
            parts->m_ConstantClip.data[i] = constants[i];
    }
    clip.m_AnimationType = AnimationClip::kGeneric;
    clip.SetMuscleClip(muscle, 4096);
}
} // namespace animationtest
