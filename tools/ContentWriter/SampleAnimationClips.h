/*
 * Fills an animation clip with small, predictable data whose amount and kinds are set by a shape
 * struct. The fill writes the clip's settings and transform and float curves first, then object
 * references and events, announces the change, and last builds the muscle clip in the clip's own
 * blob allocator. The helper that builds the muscle data only makes the records; the fill hands
 * the result to the clip together with its size.
 */
#pragma once
// Animation clips for tests, benchmarks and the sample data: every curve kind (rotation,
// position, scale, float and object-reference curves), events and a muscle clip with all three
// sampled forms, plain or compressed. Callers link the Animation area.

#include "Runtime/Animation/AnimationClip.h"

#include <cmath>
#include <string>

// The defaults switch every kind on; a caller turns off what it does not want.
struct SampleClipShape
{
    // Only sets the clip's flag; the fill writes the same keys either way.
    bool compressed = false;
    // Curves of each transform kind and float curves.
    int curvesPerKind = 2;
    // Keys are spread evenly from 0 to 1 second; a single key sits at 0.
    int keysPerCurve = 4;
    bool events = true;
    bool objectReferenceCurves = true;
    bool muscleClip = true;
    // Referenced by the object-reference keys and the events.
    int32_t referencedInstanceID = 0;
};

// A turn about the Y axis by the angle in radians. The half angle makes it a unit quaternion: pi
// gives (0, 1, 0, 0) up to rounding.
inline Quaternionf SampleRotation(float angle)
{
    return Quaternionf(0, std::sin(angle * 0.5f), 0, std::cos(angle * 0.5f));
}

// A muscle clip whose three sampled forms, binding and deltas all hold something, in the scope's
// allocator; null when it is full.
inline corvalt::ClipMuscleConstant* BuildSampleMuscleClip(corvalt::BlobTransferScope& scope)
{
    // Created before everything else: the caller measures the blob from this address to the
    // allocator's position, so the other records have to come after it.
    corvalt::ClipMuscleConstant* constant = scope.Create<corvalt::ClipMuscleConstant>();
    corvalt::Clip* muscle = scope.Create<corvalt::Clip>();
    corvalt::ValueArrayConstant* values = scope.Create<corvalt::ValueArrayConstant>();
    if (constant == nullptr || muscle == nullptr || values == nullptr)
        return nullptr;
    constant->m_Clip.Set(muscle);
    constant->m_StartTime = 0;
    constant->m_StopTime = 1;
    constant->m_LoopTime = true;
    constant->m_IndexArray[0] = 0;
    muscle->m_StreamedClip.data.Allocate(4);
    for (uint32_t i = 0; i < 4; ++i)
        muscle->m_StreamedClip.data[i] = 0x1000 + i;
    muscle->m_StreamedClip.curveCount = 1;
    muscle->m_DenseClip.m_FrameCount = 3;
    muscle->m_DenseClip.m_CurveCount = 1;
    muscle->m_DenseClip.m_SampleRate = 30;
    // Frame count times curve count, here 3 x 1, with the values 0, 0.5 and 1.
    muscle->m_DenseClip.m_SampleArray.Allocate(3);
    for (uint32_t i = 0; i < 3; ++i)
        muscle->m_DenseClip.m_SampleArray[i] = float(i) * 0.5f;
    muscle->m_ConstantClip.data.Allocate(1);
    muscle->m_ConstantClip.data[0] = 1;
    muscle->m_Binding.Set(values);
    // One value for each sampled curve: one streamed, one dense and one constant, with the IDs
    // 1000 to 1002.
    values->m_ValueArray.Allocate(3);
    for (uint32_t i = 0; i < 3; ++i)
        values->m_ValueArray[i] = corvalt::ValueConstant{1000 + i, 0, 1, i};
    constant->m_ValueArrayDelta.Allocate(1);
    constant->m_ValueArrayDelta[0] = corvalt::ValueDelta{0, 1};
    return constant;
}

// Fills clip (its curves, events and muscle clip replaced) and announces the change.
inline void FillSampleAnimationClip(AnimationClip& clip, const SampleClipShape& shape)
{
    clip.m_Compressed = shape.compressed;
    clip.m_SampleRate = 30;
    clip.m_WrapMode = 2;
    clip.m_Bounds = AABB(Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f));
    clip.m_RotationCurves.resize(size_t(shape.curvesPerKind));
    clip.m_PositionCurves.resize(size_t(shape.curvesPerKind));
    clip.m_ScaleCurves.resize(size_t(shape.curvesPerKind));
    clip.m_FloatCurves.resize(size_t(shape.curvesPerKind));
    // Four keys give a step of 1/3 and, once rounded, the times 0, 0.33, 0.67 and 1. With one key
    // the divisor is 1 rather than 0.
    const float step = 1.0f / float(shape.keysPerCurve > 1 ? shape.keysPerCurve - 1 : 1);
    for (int c = 0; c < shape.curvesPerKind; ++c)
    {
        const std::string path = "Root/Bone" + std::to_string(c);
        QuaternionCurveRecord& rotation = clip.m_RotationCurves[size_t(c)];
        Vector3CurveRecord& position = clip.m_PositionCurves[size_t(c)];
        Vector3CurveRecord& scale = clip.m_ScaleCurves[size_t(c)];
        FloatCurve& property = clip.m_FloatCurves[size_t(c)];
        // resize keeps the elements a reused clip already had, so each record is replaced;
        // otherwise the new keys would be appended to the old ones.
        rotation = QuaternionCurveRecord();
        position = Vector3CurveRecord();
        scale = Vector3CurveRecord();
        property = FloatCurve();
        rotation.path = position.path = scale.path = property.path = path;
        property.attribute = "m_Color.a";
        property.classID = 23;
        for (int k = 0; k < shape.keysPerCurve; ++k)
        {
            // Times on whole hundredths, so that compression keeps them.
            const float time = std::round(float(k) * step * 100.0f) / 100.0f;
            // The curve's number is added to the angle, so that each bone turns differently and
            // mixed-up curves show.
            QuaternionCurve::Keyframe rotationKey(time, SampleRotation(time + float(c)));
            rotation.curve.m_Curve.PushBack(rotationKey);
            position.curve.m_Curve.PushBack(Vector3Curve::Keyframe(time, Vector3f(time, float(c), 0)));
            scale.curve.m_Curve.PushBack(Vector3Curve::Keyframe(time, Vector3f(1, 1, 1)));
            Keyframe key(time, float(k) * 0.5f);
            key.inSlope = key.outSlope = 0.25f;
            property.curve.m_Curve.PushBack(key);
        }
        rotation.curve.SetPostInfinity(2);
        // The keys were pushed straight into the key arrays, so the curves are told to drop what
        // they cached.
        rotation.curve.InvalidateCache();
        position.curve.InvalidateCache();
        scale.curve.InvalidateCache();
        property.curve.InvalidateCache();
    }
    // Cleared even when the shape leaves this kind out, so that a reused clip keeps no earlier
    // references.
    clip.m_PPtrCurves.clear();
    if (shape.objectReferenceCurves)
    {
        PPtrCurve references;
        references.path = "Root";
        references.attribute = "m_Sprite";
        references.classID = 212;
        references.curve.PushBack(PPtrKeyframe{0, PPtr<Object>(shape.referencedInstanceID)});
        references.curve.PushBack(PPtrKeyframe{1, PPtr<Object>(0)});
        clip.m_PPtrCurves.push_back(references);
    }
    clip.m_Events.clear();
    if (shape.events)
    {
        AnimationEvent footstep;
        footstep.time = 0.25f;
        footstep.functionName = "OnFootstep";
        footstep.data = "left";
        footstep.intParameter = 3;
        // Starts as a copy, so the second event also carries the integer parameter 3.
        AnimationEvent hit = footstep;
        hit.time = 0.75f;
        hit.functionName = "OnHit";
        hit.data = "";
        hit.floatParameter = 1.5f;
        hit.objectReferenceParameter = PPtr<Object>(shape.referencedInstanceID);
        clip.m_Events.push_back(footstep);
        clip.m_Events.push_back(hit);
    }
    clip.ClipWasModified(true);
    if (shape.muscleClip)
    {
        clip.m_AnimationType = AnimationClip::kGeneric;
        corvalt::memory::ChainedAllocator& allocator = clip.GetBlobAllocator();
        corvalt::BlobTransferScope scope(&allocator, clip.GetInstanceID(), clip.GetName());
        // The size below is a difference of two pointers, which means something only while the
        // whole muscle clip lies in one block, so room is made before the first record.
        allocator.Reserve(4096);
        corvalt::ClipMuscleConstant* constant = BuildSampleMuscleClip(scope);
        // The curves and events written above stay; the clip just gets no new muscle clip and no
        // binding.
        if (constant == nullptr)
            return;
        // A block of the stored size must also hold the slack of the last allocation's alignment.
        const size_t used = size_t(allocator.GetCurrentPosition() - reinterpret_cast<const uint8_t*>(constant));
        clip.SetMuscleClip(constant, uint32_t(used + 15));
        GenericBinding binding;
        binding.path = 1234;
        binding.attribute = 5678;
        binding.classID = 4;
        clip.m_ClipBindingConstant.genericBindings.PushBack(binding);
        clip.m_ClipBindingConstant.pptrCurveMapping.PushBack(PPtr<Object>(shape.referencedInstanceID));
    }
}
