// An override controller read from arbitrary bytes: its base reference and its entries. Whatever
// the references name (nothing, a real controller, itself, a clip), the controller answers its
// clip lists with the base's length, builds its bindings or none, and writes back what it read.

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Binding/AnimationSetBindings.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "fuzz/Support/FuzzInput.h"
#include "tests/Support/EngineTestSupport.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <cstdint>
#include <vector>

namespace
{
struct OverrideReadObjects
{
    AnimatorController* base = nullptr;
    AnimationClip* clips[2] = {};
    AnimatorOverrideController* over = nullptr;
};

// The references of the input may name these by their instance IDs (small numbers).
OverrideReadObjects& StartOverrideReadOnce()
{
    static OverrideReadObjects objects = []
    {
        // Most inputs are refused with a logged error: printed, they were the run's time and
        // hundreds of megabytes of log.
        SetPrintfHook(fuzzinput::Quiet);
        ovrintest::StartEngineAreas(
            {&RegisterObjectModelTypes, &RegisterAssetFilesTypes, &AddAnimationModule});
        OverrideReadObjects made;
        made.base = CreateObjectFromCode<AnimatorController>();
        made.base->SetControllerConstant(BuildSampleController(made.base->GetBlobAllocator()), 0);
        for (AnimationClip*& clip : made.clips)
            clip = CreateObjectFromCode<AnimationClip>();
        made.base->SetAnimationClips({made.clips[0], made.clips[1], PPtr<AnimationClip>()});
        made.over = CreateObjectFromCode<AnimatorOverrideController>();
        return made;
    }();
    return objects;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OverrideReadObjects& objects = StartOverrideReadOnce();
    AnimatorOverrideController& over = *objects.over;
    ReadObjectFromBuffer(over, data, size, kTransferObjectCopy);
    over.AfterLoad(0);
    const size_t baseLength = over.GetBaseClips().size();
    fuzzinput::Require(over.GetAnimationClips().size() == baseLength);
    fuzzinput::Require(over.GetWatchedClips().size() == baseLength);
    if (const auto* bindings = over.GetAnimationSetBindings())
        fuzzinput::Require(bindings->m_AnimationSet->m_ClipCount == baseLength);
    std::vector<uint8_t> written;
    WriteObjectToBuffer(over, written, kTransferObjectCopy);
    return 0;
}
