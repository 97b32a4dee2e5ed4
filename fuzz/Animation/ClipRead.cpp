// An animation clip read from arbitrary bytes (curve lists, packed rotation curves, the muscle
// clip's blob, bindings and events), checked, evaluated, its events fired, a frame range
// extracted and written again. No input may crash, read outside its bytes or allocate what its
// counts claim without holding it.
// Slow per input by nature (fifteen to twenty thousand a second): each input reads a whole clip,
// every curve list and the muscle clip's blob allocated as its counts give, evaluates every curve
// at four times, extracts a frame range into a second clip and writes the clip again.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Legacy/ClipFrameRange.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "fuzz/Support/FuzzInput.h"
#include "tests/Support/EngineTestSupport.h"

#include <vector>

namespace
{
struct Player
{
    AnimationClip* clip;
    AnimationClip* extracted;
    Transform* target;
};

bool CountEvent(const AnimationEvent& event, AnimationState*, Component*)
{
    fuzzinput::Require(event.functionName.size() < (1u << 30));
    return true;
}

Player& StartOnce()
{
    static Player player = [] {
        SetPrintfHook(DiscardConsoleOutput);
        ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterAssetFilesTypes, &AddAnimationModule});
        SetAnimationEventFireFunction(&CountEvent);
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        Transform* transform = CreateObjectFromCode<Transform>();
        gameObject->AddComponentInternal(*transform);
        gameObject->Activate();
        return Player{CreateObjectFromCode<AnimationClip>(), CreateObjectFromCode<AnimationClip>(), transform};
    }();
    return player;
}

template <class Records>
void Evaluate(const Records& records, float time)
{
    for (const auto& record : records)
    {
        record.curve.Evaluate(time);
        record.curve.EvaluateClamped(time);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Player& player = StartOnce();
    AnimationClip& clip = *player.clip;
    // Each input starts from a clip without a muscle clip, as a fresh load does.
    clip.ClearCurves();
    ReadObjectFromBuffer(clip, data, size, kTransferObjectCopy);
    clip.CheckConsistency();
    clip.AfterLoad(0);
    const auto range = clip.GetRange();
    clip.GetLength();
    for (float time : {range.first, 0.5f * (range.first + range.second), range.second + 0.1f, -1.0f})
    {
        Evaluate(clip.m_RotationCurves, time);
        Evaluate(clip.m_PositionCurves, time);
        Evaluate(clip.m_ScaleCurves, time);
        Evaluate(clip.m_FloatCurves, time);
    }
    clip.FireEvents(0, 0.5f, *player.target);
    clip.FireEvents(0.9f, 0.1f, *player.target);
    if (const corvalt::ClipMuscleConstant* muscle = clip.GetMuscleClip())
        if (const corvalt::Clip* sampled = muscle->m_Clip.Get())
        {
            // Every stored element is inside the blob the read allocated.
            uint64_t sum = 0;
            for (const uint32_t* word = sampled->m_StreamedClip.data.Begin(); word != sampled->m_StreamedClip.data.End(); ++word)
                sum += *word;
            for (const float* value = sampled->m_DenseClip.m_SampleArray.Begin(); value != sampled->m_DenseClip.m_SampleArray.End(); ++value)
                sum += *value > 0 ? 1 : 0;
            fuzzinput::Require(sum != (uint64_t(1) << 63));
        }
    player.extracted->ClearCurves();
    ExtractClipFrameRange(clip, *player.extracted, range.first, 0.5f * (range.first + range.second), true);
    std::vector<uint8_t> written;
    WriteObjectToBuffer(clip, written, kTransferObjectCopy);
    return 0;
}
