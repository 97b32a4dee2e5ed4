#pragma once
// AnimationClip: one animation for both players. The legacy Animation component samples its
// keyframe curves (rotations, positions, scales, float properties, object references); the
// Animator evaluates its muscle clip, a blob in the clip's own chained allocator. A clip knows its
// time range, fires its events between two times and tells its players when it changes.
//
// Whoever edits curves or events calls ClipWasModified afterwards. In memory rotation curves are
// always expanded; "m_Compressed" packs them only in files.

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/Clips/AnimationCurveRecords.h"
#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/Clips/CompressedAnimationCurve.h"
#include "Runtime/Animation/Legacy/AnimationEvent.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Animation/StateMachine/AnimationAllocators.h"
#include "Runtime/ObjectModel/Math/AABB.h"

#include <utility>

class Component;

// One node of the intrusive list of the legacy states that play a clip. Each state owns its node;
// the clip owns only the head, which is linked to itself when empty.
struct ClipStateListNode
{
    ClipStateListNode* previous = this;
    ClipStateListNode* next = this;

    ClipStateListNode() = default;
    ClipStateListNode(const ClipStateListNode&) = delete;
    ClipStateListNode& operator=(const ClipStateListNode&) = delete;
    ~ClipStateListNode() { Unlink(); }

    bool IsLinked() const { return next != this; }
    // Links node just before this one (at the end, when this is a head).
    void InsertBefore(ClipStateListNode& node)
    {
        node.Unlink();
        node.previous = previous;
        node.next = this;
        previous->next = &node;
        previous = &node;
    }
    void Unlink()
    {
        previous->next = next;
        next->previous = previous;
        previous = next = this;
    }
};

// The properties a muscle clip's curves animate, and the objects its reference curves name.
struct AnimationClipBindingConstant
{
    DynamicArray<GenericBinding> genericBindings{kMemDynamicArray};
    DynamicArray<PPtr<Object>> pptrCurveMapping{kMemDynamicArray};

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(genericBindings);
        TRANSFER(pptrCurveMapping);
    }
};

class AnimationClip : public Motion
{
    OVRIN_DECLARE_OBJECT_CLASS(AnimationClip, Motion, 74)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    enum AnimationType
    {
        kLegacy = 1,
        kGeneric = 2,
        kHumanoid = 3,
    };
    // Called with (clip, its state list) when a clip changed, with (null, state list) when it is
    // destroyed; the legacy animation states install it.
    using ClipChangedCallback = void (*)(AnimationClip* clip, ClipStateListNode& states);
    static constexpr size_t kBlobBlockSize = 4096;

    AnimationClip(MemoryLabel label, ObjectCreationMode mode);
    ~AnimationClip() override;

    void AfterLoad(int mode) override;
    // An animation type other than 1, 2 or 3 becomes 1 and drops the muscle data.
    void CheckConsistency() override;

    // After any change of curves or events; dropMuscleData also frees the muscle clip and its bindings.
    void ClipWasModified(bool dropMuscleData = false);
    // Empties the five curve lists, dropping the muscle data.
    void ClearCurves();
    // (first, last) time of every curve and event; (0, 1) for an empty clip. Cached until the next change.
    std::pair<float, float> GetRange();
    float GetLength();
    bool HasEvents() const { return !m_Events.empty(); }
    // Fires the events due between the two clip times (wrapped when fromTime > toTime) at the
    // target's game object.
    void FireEvents(float fromTime, float toTime, Component& target);
    // Sends the message to every user, last first.
    void NotifyUsers(const MessageIdentifier& message);
    // Null when there is none or "m_MuscleClipSize" is 0.
    corvalt::ClipMuscleConstant* GetMuscleClip() const;
    bool IsAnimatorMotion() const { return m_AnimationType == kGeneric || m_AnimationType == kHumanoid; }
    static void SetClipChangedCallback(ClipChangedCallback callback);
    static ClipChangedCallback GetClipChangedCallback();

    void CompressRotationCurves(AnimationList<CompressedAnimationCurve>& compressed) const;
    // False when a record could not be expanded (it becomes an empty curve).
    bool DecompressRotationCurves(const AnimationList<CompressedAnimationCurve>& compressed);

    ClipStateListNode& GetStateList() { return m_StateList; }
    corvalt::memory::ChainedAllocator& GetBlobAllocator() { return m_BlobAllocator; }
    // The muscle clip the passes keep (created by the first read or write when absent).
    corvalt::ClipMuscleConstant* GetMuscleClipConstant() const { return m_MuscleClip; }
    // Keeps constant, built in this clip's blob allocator, as the muscle clip of size bytes.
    void SetMuscleClip(corvalt::ClipMuscleConstant* constant, uint32_t size)
    {
        m_MuscleClip = constant;
        m_MuscleClipSize = size;
    }

    // The stored fields, in memory; the writers and importers fill them and call ClipWasModified.
    float m_SampleRate = 60;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    AnimationList<QuaternionCurveRecord> m_RotationCurves;
    AnimationList<Vector3CurveRecord> m_PositionCurves;
    AnimationList<Vector3CurveRecord> m_ScaleCurves;
    AnimationList<FloatCurve> m_FloatCurves;
    AnimationList<PPtrCurve> m_PPtrCurves;
    AnimationList<AnimationEvent> m_Events;
    int32_t m_AnimationType = kLegacy;
    uint32_t m_MuscleClipSize = 0;
    AnimationClipBindingConstant m_ClipBindingConstant;
    AABB m_Bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};

private:
    void DropMuscleData();
    void NotifyChanged();
    template <class TransferFunction>
    void TransferRotationCurves(TransferFunction& transfer);
    template <class TransferFunction>
    void TransferMuscleClip(TransferFunction& transfer);

    corvalt::memory::ChainedAllocator m_BlobAllocator{kBlobBlockSize};
    ClipStateListNode m_StateList;
    corvalt::ClipMuscleConstant* m_MuscleClip = nullptr;
    std::pair<float, float> m_CachedRange;
};

void RegisterClassCallbacks_AnimationClip();
