// An animation clip read from arbitrary bytes (curve lists, packed rotation curves, the muscle
// clip's blob, bindings and events), checked, evaluated, its events fired, a frame range
// extracted and written again, then played by a legacy Animation component on a small hierarchy
// in every wrap mode with odd speeds and weights; its stored generic bindings, whatever class IDs
// and custom types they carry, are bound on that hierarchy and what binds is read and written. No input may crash, read outside its bytes,
// allocate what its counts claim without holding it, or write a non-finite value to a transform.
// Slow per input by nature (fifteen to twenty thousand a second before the plays were added): each
// input reads a whole clip, every curve list and the muscle clip's blob allocated as its counts
// give, evaluates every curve at four times, extracts a frame range into a second clip, writes the
// clip again and plays it. The muscle clip is also sampled forward, backward and by single curves,
// read as a human pose and as root motion, through the state-machine player's clip memories.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Binding/GenericBindingCache.h"
#include "Runtime/Animation/Legacy/ClipFrameRange.h"
#include "Runtime/Animation/corvalt/animation/ClipSampling.h"
#include "Runtime/Animation/corvalt/animation/MusclePoses.h"
#include "Runtime/Animation/corvalt/animation/RootMotion.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "fuzz/Support/FuzzInput.h"
#include "tests/Support/EngineTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
struct Player
{
    AnimationClip* clip;
    AnimationClip* extracted;
    Transform* target;
    Animation* animation;
    std::vector<Transform*> hierarchy;
};

Transform* AddChild(const char* name, Transform* parent)
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    gameObject->SetName(name);
    Transform* transform = CreateObjectFromCode<Transform>();
    gameObject->AddComponentInternal(*transform);
    if (parent != nullptr)
        transform->SetParent(parent);
    gameObject->Activate();
    return transform;
}

bool IsFinite(const Transform& transform)
{
    const Vector3f& p = transform.GetLocalPosition();
    const Quaternionf& q = transform.GetLocalRotation();
    const Vector3f& s = transform.GetLocalScale();
    for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z})
        if (!std::isfinite(v))
            return false;
    return true;
}

// Plays the clip in every wrap mode with speeds and weights a script could set.
void PlayClip(Player& player, AnimationClip& clip)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    Animation& animation = *player.animation;
    // Under its own name the clip itself is played, not a copy.
    const std::string name = clip.GetName();
    animation.AddClip(&clip, name);
    double time = 0;
    for (int mode : {0, 1, 2, 4, 8})
        for (float value : {1.0f, 0.0f, -2.0f, kInfinity, -kInfinity, kNaN})
        {
            animation.SetWrapMode(mode);
            AnimationState* state = animation.GetState(name);
            if (state == nullptr)
                return;
            animation.Play(name, 4);
            state->SetSpeed(value);
            animation.UpdateAnimation(time += 0.25);
            animation.Blend(*state, value, 0.1f);
            animation.UpdateAnimation(time += 0.5);
            animation.Sample();
            for (const Transform* transform : player.hierarchy)
                fuzzinput::Require(IsFinite(*transform));
            animation.Stop();
        }
    animation.RemoveClip(&clip);
}

// Each stored binding on each transform of the hierarchy: bound or left unbound, and a bound value
// written back as it was read (the hierarchy stays as it is).
void BindStoredBindings(const Player& player, const AnimationClip& clip)
{
    for (const GenericBinding& binding : clip.m_ClipBindingConstant.genericBindings)
        for (Transform* transform : player.hierarchy)
        {
            BoundCurve bound;
            const int code = binding.isPPtrCurve ? BindPPtrCurve(binding, *transform, bound)
                                                 : BindFloatCurve(binding, *transform, bound);
            fuzzinput::Require(code != -1 || bound.kind == kGenericUnbound);
            if (binding.isPPtrCurve)
                SetBoundPPtrValue(bound, GetBoundPPtrValue(bound));
            else
                SetBoundFloatValue(bound, GetBoundFloatValue(bound));
        }
}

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
        Transform* root = AddChild("root", nullptr);
        Transform* a = AddChild("a", root);
        Transform* b = AddChild("b", a);
        Animation* animation = CreateObjectFromCode<Animation>();
        root->GetGameObject().AddComponentInternal(*animation);
        return Player{CreateObjectFromCode<AnimationClip>(), CreateObjectFromCode<AnimationClip>(), transform,
                      animation, {root, a, b}};
    }();
    return player;
}

// Keeps a computed value so that the work producing it stays.
void KeepClipReadValue(float value)
{
    asm volatile("" : : "r"(value));
}

// The muscle clip through the state-machine player's sampling: every stream, table and index is
// read only inside the blob, whatever its counts and key times claim.
void SampleMuscleClip(const corvalt::ClipMuscleConstant& muscle, const corvalt::Clip& sampled)
{
    using namespace corvalt::animation;
    corvalt::memory::ChainedAllocator allocator;
    AnimationSetClip setClip;
    setClip.m_Clip = &muscle;
    setClip.m_BoundCurveCount = 3;
    AnimationSet set;
    set.m_ClipCount = 1;
    set.m_Clips = &setClip;
    for (bool constantSampling : {false, true})
    {
        ClipMemorySet* memories = CreateClipMemorySet(set, constantSampling, allocator);
        ClipMemory* memory = memories != nullptr ? memories->m_Clips[0] : nullptr;
        float* output = memories != nullptr && memories->m_Output != nullptr ? memories->m_Output->m_Values : nullptr;
        if (memory == nullptr || output == nullptr)
            continue;
        const uint32_t count = SampledCurveCount(sampled, *memory);
        const float start = muscle.m_StartTime, stop = muscle.m_StopTime;
        for (float time : {start, 0.5f * (start + stop), stop, -1.0f, stop + 10})
            EvaluateClip(sampled, time, *memory, output);
        // Single curves at times that go back and forth, and a few past the sampled ones.
        float sum = 0;
        for (uint32_t curve = 0; curve < std::min(count + 2, 64u); ++curve)
            sum += EvaluateClipCurve(sampled, curve % 2 == 0 ? start : stop, *memory, curve);
        KeepClipReadValue(sum);
        corvalt::HumanPose pose;
        GetHumanPose(muscle, output, count, pose);
        GetHumanPoseFromStartValues(muscle, pose);
        ClipLeafInput leaf;
        leaf.m_PreviousTime = 0.9f;
        leaf.m_Time = 1.1f;
        leaf.m_TargetIndex = 4;
        MotionOutput motion;
        EvaluateGenericRootMotion(muscle, leaf, motion, *memory);
        EvaluateHumanPreviousFrame(muscle, leaf, motion, *memory);
        EvaluateClip(sampled, leaf.m_Time, *memory, output);
        EvaluateHumanClip(muscle, leaf, output, count, motion, pose, *memory);
        DestroyClipMemorySet(memories, allocator);
    }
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
            SampleMuscleClip(*muscle, *sampled);
        }
    player.extracted->ClearCurves();
    ExtractClipFrameRange(clip, *player.extracted, range.first, 0.5f * (range.first + range.second), true);
    std::vector<uint8_t> written;
    WriteObjectToBuffer(clip, written, kTransferObjectCopy);
    for (Transform* transform : player.hierarchy)
        transform->SetLocalTRS(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    PlayClip(player, clip);
    BindStoredBindings(player, clip);
    return 0;
}
