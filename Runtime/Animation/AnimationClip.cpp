#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <vector>

OVRIN_IMPLEMENT_OBJECT_CLASS(AnimationClip)

namespace
{
// Written only at class initialisation and clean-up, on the main thread.
AnimationClip::ClipChangedCallback s_ClipChangedCallback = nullptr;

constexpr std::pair<float, float> kRangeNotComputed{INFINITY, -INFINITY};

// The muscle clip blob of a default constant: the constant, its Clip and the Clip's binding.
constexpr size_t kDefaultMuscleClipBytes =
    sizeof(corvalt::ClipMuscleConstant) + sizeof(corvalt::Clip) + sizeof(corvalt::ValueArrayConstant) + 32;

void WidenRange(std::pair<float, float>& range, std::pair<float, float> curveRange)
{
    range.first = std::min(range.first, curveRange.first);
    range.second = std::max(range.second, curveRange.second);
}

template <class Records>
void WidenRangeByCurves(std::pair<float, float>& range, const Records& records)
{
    for (const auto& record : records)
        WidenRange(range, record.curve.GetRange());
}
} // namespace

AnimationClip::AnimationClip(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_CachedRange(kRangeNotComputed)
{
}

AnimationClip::~AnimationClip()
{
    if (s_ClipChangedCallback != nullptr)
        s_ClipChangedCallback(nullptr, m_StateList);
    DropMuscleData();
    NotifyUsers(kMsgOnDidModifyMotion);
    m_Events.clear();
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    while (m_StateList.IsLinked())
        m_StateList.next->Unlink();
    m_BlobAllocator.Reset();
}

void AnimationClip::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    NotifyChanged();
}

void AnimationClip::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_AnimationType == kLegacy || m_AnimationType == kGeneric || m_AnimationType == kHumanoid)
        return;
    DropMuscleData();
    m_AnimationType = kLegacy;
}

void AnimationClip::DropMuscleData()
{
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_BlobAllocator.Reset();
    m_ClipBindingConstant.genericBindings.ClearAndRelease();
    m_ClipBindingConstant.pptrCurveMapping.ClearAndRelease();
}

void AnimationClip::NotifyChanged()
{
    // Users may destroy this clip while they handle the message.
    const int32_t instanceID = GetInstanceID();
    NotifyUsers(kMsgOnDidModifyMotion);
    if (!IsStillAlive(this, instanceID))
        return;
    m_CachedRange = kRangeNotComputed;
    if (s_ClipChangedCallback != nullptr)
        s_ClipChangedCallback(this, m_StateList);
}

void AnimationClip::ClipWasModified(bool dropMuscleData)
{
    if (dropMuscleData)
        DropMuscleData();
    NotifyChanged();
}

void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    ClipWasModified(true);
}

void AnimationClip::NotifyUsers(const MessageIdentifier& message)
{
    m_UserList.NotifyAll(message);
}

std::pair<float, float> AnimationClip::GetRange()
{
    if (m_CachedRange != kRangeNotComputed)
        return m_CachedRange;
    std::pair<float, float> range = kRangeNotComputed;
    WidenRangeByCurves(range, m_RotationCurves);
    WidenRangeByCurves(range, m_PositionCurves);
    WidenRangeByCurves(range, m_ScaleCurves);
    WidenRangeByCurves(range, m_FloatCurves);
    // An object reference holds for one sample after its last key.
    for (const PPtrCurve& record : m_PPtrCurves)
        if (!record.curve.Empty())
            WidenRange(range, {record.curve[0].time, record.curve.Back().time + 1.0f / m_SampleRate});
    if (!m_Events.empty())
        WidenRange(range, {m_Events.front().time, m_Events.back().time});
    if (range == kRangeNotComputed)
        range = {0.0f, 1.0f};
    m_CachedRange = range;
    return range;
}

float AnimationClip::GetLength()
{
    if (m_AnimationType != kLegacy && m_MuscleClip != nullptr)
        return m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime;
    return GetRange().second;
}

corvalt::ClipMuscleConstant* AnimationClip::GetMuscleClip() const
{
    return m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

void AnimationClip::FireEvents(float fromTime, float toTime, Component& target)
{
    if (fromTime == toTime || m_Events.empty())
        return;
    const AnimationEventFireFunction fire = GetAnimationEventFireFunction();
    if (fire == nullptr)
        return;
    // The receivers may edit or destroy this clip and the target: the due events are copied
    // first, and the target is looked up again before each call.
    std::vector<AnimationEvent> due;
    if (fromTime < toTime)
    {
        if (fromTime == 0.0f && m_Events.front().time == 0.0f)
            due.push_back(m_Events.front());
        for (const AnimationEvent& event : m_Events)
            if (fromTime < event.time && event.time <= toTime)
                due.push_back(event);
    }
    else
    {
        for (const AnimationEvent& event : m_Events)
            if (event.time > fromTime)
                due.push_back(event);
        for (const AnimationEvent& event : m_Events)
            if (event.time < toTime)
                due.push_back(event);
    }
    const int32_t targetID = target.GetInstanceID();
    for (const AnimationEvent& event : due)
    {
        Component* receiver = StillAlive<Component>(targetID);
        if (receiver == nullptr)
            return;
        fire(event, nullptr, receiver);
    }
}

void AnimationClip::SetClipChangedCallback(ClipChangedCallback callback)
{
    s_ClipChangedCallback = callback;
}

AnimationClip::ClipChangedCallback AnimationClip::GetClipChangedCallback()
{
    return s_ClipChangedCallback;
}

void AnimationClip::CompressRotationCurves(AnimationList<CompressedAnimationCurve>& compressed) const
{
    compressed.resize(m_RotationCurves.size());
    bool reported = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& curve = m_RotationCurves[i].curve;
        if (!reported && curve.GetKeyCount() > 0 && curve.GetKey(0).time < -0.00001f)
        {
            reported = true;
            LogEngineMessageFormat(__FILE__, __LINE__, kLogModeNote, GetInstanceID(),
                                   "Animation Clip %s contains negative time keys. This may cause your animation to "
                                   "look wrong, as negative time keys are not supported in compressed animation clips!",
                                   GetName());
        }
        CompressQuaternionCurve(compressed[i], m_RotationCurves[i]);
    }
}

bool AnimationClip::DecompressRotationCurves(const AnimationList<CompressedAnimationCurve>& compressed)
{
    m_RotationCurves.resize(compressed.size());
    bool allExpanded = true;
    for (size_t i = 0; i < compressed.size(); ++i)
        allExpanded = DecompressQuaternionCurve(compressed[i], m_RotationCurves[i]) && allExpanded;
    return allExpanded;
}

template <class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    AnimationList<QuaternionCurveRecord> noRotations;
    AnimationList<CompressedAnimationCurve> compressed;
    if constexpr (TransferFunction::IsWriting())
    {
        if (m_Compressed)
            CompressRotationCurves(compressed);
        transfer.Transfer(m_Compressed ? noRotations : m_RotationCurves, "m_RotationCurves", kMetaHidden);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaHidden);
    }
    else if constexpr (TransferFunction::IsReading())
    {
        transfer.Transfer(m_Compressed ? noRotations : m_RotationCurves, "m_RotationCurves", kMetaHidden);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaHidden);
        if (m_Compressed && !DecompressRotationCurves(compressed))
            ErrorStringObjectFormat(GetInstanceID(),
                                    "Animation Clip '%s' holds a compressed rotation curve with a bit size above 32; "
                                    "it is read as an empty curve",
                                    GetName());
    }
    else
    {
        // Rotation curves hold no references, and the type tree is the same compressed or not.
        transfer.Transfer(noRotations, "m_RotationCurves", kMetaHidden);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaHidden);
    }
}

template <class TransferFunction>
void AnimationClip::TransferMuscleClip(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsWriting())
    {
        corvalt::BlobTransferScope scope(&m_BlobAllocator, GetInstanceID(), GetName());
        if (m_MuscleClip == nullptr)
        {
            // The stored size is only a hint for one block: it is believed as far as the blob
            // could take it (each stored byte at most a few in memory), never further.
            size_t reserved = m_MuscleClipSize;
            if constexpr (TransferFunction::IsReading())
                reserved = std::min(reserved, kDefaultMuscleClipBytes + 4 * transfer.GetCachedReader().GetBytesLeftInRange());
            else
                reserved = std::min(reserved, kDefaultMuscleClipBytes);
            m_BlobAllocator.Reserve(reserved);
            m_MuscleClip = scope.Create<corvalt::ClipMuscleConstant>();
        }
        if (m_MuscleClip != nullptr)
            transfer.Transfer(*m_MuscleClip, "m_MuscleClip");
        else
        {
            corvalt::ClipMuscleConstant standIn;
            transfer.Transfer(standIn, "m_MuscleClip");
        }
    }
    else if constexpr (TransferFunction::IsBuildingTypeTree())
    {
        corvalt::ClipMuscleConstant standIn;
        transfer.Transfer(standIn, "m_MuscleClip");
    }
}

template <class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    TRANSFER(m_AnimationType);
    transfer.Transfer(m_Compressed, "m_Compressed", kMetaNotEditable);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kMetaNotEditable);
    transfer.Align();
    TransferRotationCurves(transfer);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kMetaHidden);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kMetaHidden);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kMetaHidden);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kMetaHidden);
    TRANSFER(m_SampleRate);
    TRANSFER(m_WrapMode);
    TRANSFER(m_Bounds);
    TRANSFER(m_MuscleClipSize);
    TransferMuscleClip(transfer);
    TRANSFER(m_ClipBindingConstant);
    transfer.Transfer(m_Events, "m_Events", kMetaHidden);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(AnimationClip)

namespace
{
void InitializeAnimationClipClass()
{
    RegisterRenamedSerializedField("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterRenamedSerializedField("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}
} // namespace

void RegisterClassCallbacks_AnimationClip()
{
    RegisterClassCallbacks(AnimationClip::kClassID, &AnimationClip::RegisterClass, &InitializeAnimationClipClass,
                           nullptr, nullptr);
}
