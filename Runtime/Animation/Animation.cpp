/*
 * Plays legacy animation clips on the hierarchy of a GameObject. An update advances the states,
 * starts queued clones whose turn has come, then samples: curves are blended by layer and weight,
 * written to their bound targets, topped with additive states, and the transforms are told.
 * Changes to clips, states or their order raise kRebind or kResort in m_DirtyBits, which the next
 * sample settles before it blends. States are built from m_Animations on first use. Event
 * receivers and script callbacks can run amid an update, so instance IDs and state serials are
 * checked before work goes on.
 */
#include "Runtime/Animation/Animation.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Binding/GenericBindingCache.h"
#include "Runtime/Animation/Legacy/ClipFrameRange.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/GlobalCallbacks.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/Renderer.h"

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(Animation)

namespace
{
// Clip references are edited as whole objects in the inspector.
constexpr uint32_t kMetaClipReference = 0x800;
constexpr int kTransformClassID = 4;
constexpr float kFadeThreshold = 0.001f;

double CurrentTime()
{
    return GetPolledTime().GetCurTime();
}

bool IsFiniteVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFiniteQuaternion(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A sum of rotations that cancelled out, or one holding NaN or infinity, has no usable direction
// and becomes the identity, so callers can write the result without a check of their own.
Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = std::sqrt(Dot(q, q));
    return length < 0.00001f || !std::isfinite(length) ? Quaternionf(0, 0, 0, 1) : q / length;
}

// Weights per layer group, higher layers first (the states are sorted so, and groups[k] is the
// group of state k: it grows by one wherever the layer changes along the state list): a group
// takes what the groups above it left, and the contributing weights are normalised to add up to 1.
// A group whose states do not contribute takes nothing, so callers may pass only the states that
// contribute, with the groups they have in the whole list.
void ComputeLayerBlendWeights(const int* groups, float* weights, int count)
{
    // Example: a state of weight 0.25 on the top layer and two of 0.5 and 1 below, groups 0, 1, 1.
    // The first group keeps 0.25 and leaves 0.75. The second sums to 1.5, so its scale is 0.75 /
    // 1.5 = 0.5 and its weights become 0.25 and 0.5. Together they make 1.
    float remaining = 1;
    float total = 0;
    for (int first = 0; first < count;)
    {
        int end = first;
        float sum = 0;
        for (; end < count && groups[end] == groups[first]; ++end)
            sum += weights[end];
        // A sum below 1 is not scaled up here, so a half-faded layer lets the layers beneath show
        // through. Only sums above 1 are scaled down.
        const float scale = remaining / std::max(1.0f, sum);
        remaining = std::max(0.0f, remaining * (1 - sum));
        for (int k = first; k < end; ++k)
        {
            weights[k] *= scale;
            total += weights[k];
        }
        first = end;
    }
    // The division gives a lone state of weight 0.25 the full weight 1. When next to nothing
    // contributes, the weights become 0 instead of the result of dividing by a tiny total.
    for (int k = 0; k < count; ++k)
        weights[k] = total > 0.0001f ? weights[k] / total : 0.0f;
}

// The group of each state of the list: one more wherever the layer changes.
template <class States>
void ComputeLayerGroups(const States& states, int count, int* groups)
{
    // Layers 2, 2, 0 give groups 0, 0, 1. The states must already be sorted by layer, or one layer
    // would be split into several groups.
    int group = 0;
    for (int k = 0; k < count; ++k)
    {
        if (k > 0 && states[k]->GetLayer() != states[k - 1]->GetLayer())
            ++group;
        groups[k] = group;
    }
}

// One bound curve's value from its contributing states and their weights.
struct BlendedValue
{
    Vector3f vector{0, 0, 0};
    // Starts at zero and not at the identity, because Add sums weighted quaternions into it. Write
    // normalises the sum.
    Quaternionf rotation{0, 0, 0, 0};
    float scalar = 0;
    bool any = false;

    void Add(const LegacyBoundCurve& bound, const void* curve, float time, float weight)
    {
        any = true;
        switch (bound.Kind())
        {
        case kBoundPosition:
        case kBoundScale:
            vector = vector + static_cast<const Vector3Curve*>(curve)->EvaluateClamped(time) * weight;
            break;
        case kBoundRotation:
        {
            const Quaternionf q = static_cast<const QuaternionCurve*>(curve)->EvaluateClamped(time);
            // q and -q are the same rotation. The one on the side of the sum so far is added,
            // since opposite signs would cancel instead of blend. For the first state the dot
            // product is 0 and q is added as it is.
            rotation = Dot(q, rotation) < 0 ? rotation - q * weight : rotation + q * weight;
            break;
        }
        default:
            scalar += static_cast<const AnimationCurve*>(curve)->EvaluateClamped(time) * weight;
            break;
        }
    }
};

// Writes a blended value; script fields written are told once per run of records on one target.
// Write and Finish answer whether code of others may have run (an activation, an after-load
// step): the caller then looks itself and its bound curves up again.
class BoundValueWriter
{
public:
    BoundValueWriter() = default;
    BoundValueWriter(const BoundValueWriter&) = delete;
    BoundValueWriter& operator=(const BoundValueWriter&) = delete;

    bool Write(const LegacyBoundCurve& bound, const BlendedValue& value)
    {
        switch (bound.Kind())
        {
        case kBoundPosition:
            if (IsFiniteVector(value.vector))
                static_cast<Transform*>(bound.target)->SetLocalPositionWithoutNotify(value.vector);
            return false;
        case kBoundScale:
            if (IsFiniteVector(value.vector))
            {
                Transform* transform = static_cast<Transform*>(bound.target);
                transform->SetLocalScaleWithoutNotify(value.vector);
                transform->RecomputeScaleKind();
            }
            return false;
        case kBoundRotation:
            // Needs no finite check like the vectors above: a bad sum is written as the identity.
            static_cast<Transform*>(bound.target)->SetLocalRotationWithoutNotify(NormalizeOrIdentity(value.rotation));
            return false;
        case kBoundMaterialReference:
        case kBoundSpriteReference:
            return false;
        default:
            break;
        }
        if (!std::isfinite(value.scalar))
            return false;
        const bool fieldKind = bound.Kind() == kBoundFloatField || bound.Kind() == kBoundBoolField;
        // Told before the write, so that the target told is the one written before.
        const bool toldOther = fieldKind && m_Notified != nullptr && m_Notified != bound.target && Finish();
        bound.SetFloatValue(value.scalar);
        if (fieldKind)
        {
            m_Notified = bound.target;
            // The ID is kept beside the pointer so that Finish can tell whether the target is
            // still the object written to before calling it.
            m_NotifiedID = bound.targetID;
        }
        return toldOther || bound.Kind() == kBoundGameObjectActive;
    }
    // Tells the last target written; true when there was one.
    bool Finish()
    {
        Object* notified = m_Notified;
        m_Notified = nullptr;
        if (notified == nullptr || !IsStillAlive(notified, m_NotifiedID))
            return false;
        notified->AfterLoad(0);
        return true;
    }

private:
    Object* m_Notified = nullptr;
    int32_t m_NotifiedID = 0;
};

template <class Record>
uint32_t CachedKeyHash(Record& record, const std::string& attribute)
{
    // The hash is kept in the clip's record, with 0 standing for not computed yet. Code that
    // changes a record's path or attribute must set it back to 0, or the key would carry the hash
    // of the old binding.
    if (record.bindingHash == 0)
        record.bindingHash = LegacyBindingKey::ComputeHash(record.path, attribute);
    return record.bindingHash;
}

template <class Record>
LegacyBindingKey TransformKey(Record& record, const char* attribute)
{
    LegacyBindingKey key;
    key.path = record.path;
    key.classID = kTransformClassID;
    key.attribute = attribute;
    key.hash = CachedKeyHash(record, key.attribute);
    return key;
}

LegacyBindingKey FloatKey(FloatCurve& record)
{
    LegacyBindingKey key;
    key.path = record.path;
    key.classID = record.classID;
    key.attribute = record.attribute;
    key.script = record.script.instanceID;
    key.hash = CachedKeyHash(record, key.attribute);
    return key;
}

// Calls visit(key, curve, keyCount) for every curve record of the clip, in binding order.
template <class Visit>
void ForEachCurveKey(AnimationClip& clip, Visit visit)
{
    // The curve pointers lead into the clip's own records, and RebuildBindings stores them in the
    // states. If these lists are replaced or resized, the states' pointers are stale until the
    // next rebind.
    for (QuaternionCurveRecord& record : clip.m_RotationCurves)
        visit(TransformKey(record, "m_LocalRotation"), static_cast<const void*>(&record.curve), record.curve.GetKeyCount());
    for (Vector3CurveRecord& record : clip.m_PositionCurves)
        visit(TransformKey(record, "m_LocalPosition"), static_cast<const void*>(&record.curve), record.curve.GetKeyCount());
    for (Vector3CurveRecord& record : clip.m_ScaleCurves)
        visit(TransformKey(record, "m_LocalScale"), static_cast<const void*>(&record.curve), record.curve.GetKeyCount());
    for (FloatCurve& record : clip.m_FloatCurves)
        visit(FloatKey(record), static_cast<const void*>(&record.curve), record.curve.GetKeyCount());
}

bool IsTransformKind(LegacyBoundKind kind)
{
    return kind == kBoundPosition || kind == kBoundRotation || kind == kBoundScale;
}
}

Animation::Animation(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

Animation::~Animation()
{
    // The renderers hold this component as the user data of their callback, so they are detached
    // before anything it would use is torn down.
    ReleaseCachedRenderers();
    for (AnimationState* state : m_States)
        delete state;
    m_States.clear();
    m_ManagerNode.Unlink();
}

template <class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", kMetaClipReference);
    transfer.Transfer(m_Animations, "m_Animations", kMetaClipReference);
    TRANSFER(m_WrapMode);
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kMetaClipReference);
    TRANSFER(m_AnimatePhysics);
    transfer.Align();
    TRANSFER(m_CullingType);
    // Stored values 2 and 3 are read as kBasedOnRenderers, the same mapping SetCullingType makes,
    // so the rest of the class need not handle them.
    if constexpr (TransferFunction::IsReading())
        if (m_CullingType == 2 || m_CullingType == 3)
            m_CullingType = kBasedOnRenderers;
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Animation)

// Life cycle and the manager.

void Animation::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // The ID is read while the component surely exists. After the refresh below, even a call to
    // GetInstanceID could read freed memory.
    const int32_t selfID = GetInstanceID();
    ReleaseCachedRenderers();
    if (m_CullingType == kBasedOnRenderers && !m_States.empty())
        RefreshCachedRenderers();
    // A visible renderer updates the component at once: its event receivers may have destroyed it.
    if (!IsStillAlive(this, selfID))
        return;
    GameObject* gameObject = GetGameObjectPtr();
    // Automatic play needs one of the mode bits 0x1, 0x4 or 0x8. A call with mode 0, the one
    // BoundValueWriter::Finish makes on its targets, does not restart the default clip.
    if (m_PlayAutomatically && (mode & (0x1 | 0x4 | 0x8)) != 0 && gameObject != nullptr &&
        gameObject->IsActiveInHierarchy() && IsWorldPlaying())
        PlayDefaultAnimation(kStopAll);
}

void Animation::Deactivate(int mode)
{
    // Mode 1 leaves playback and bindings as they are. For other modes the bound curves are
    // dropped, and kRebind must go with that: without it SampleInternal would find an empty list
    // and return on each later sample.
    if (mode != 1)
    {
        Stop();
        if (!m_BoundCurves.empty())
        {
            FreeBoundCurves();
            m_DirtyBits |= kRebind;
        }
    }
    Super::Deactivate(mode);
}

// Puts the component on the list that suits its present state, or on none. Because it unlinks
// first, it can be called again after a change of visibility, states or activity to decide anew.
void Animation::AddToManager()
{
    m_ManagerNode.Unlink();
    AnimationManager* manager = GetAnimationManager();
    GameObject* gameObject = GetGameObjectPtr();
    if (manager == nullptr || gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // Outside play the component is listed whatever its enabled flag, visibility or states, and
    // always on the frame list.
    if (!IsWorldPlaying())
    {
        manager->FrameList().PushBack(m_ManagerNode);
        return;
    }
    // Without states there is nothing to advance, so the component stays off the lists.
    // BuildAnimationStates calls again once it has made some.
    if (!GetEnabled() || !(m_Visible || m_CullingType == kAlwaysAnimate) || m_States.empty())
        return;
    (m_AnimatePhysics ? manager->PhysicsList() : manager->FrameList()).PushBack(m_ManagerNode);
}

void Animation::RemoveFromManager()
{
    m_ManagerNode.Unlink();
}

// Overrides the mode of existing states too, queued clones included. States made later from a clip
// take theirs from ChooseWrapMode.
void Animation::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    for (AnimationState* state : m_States)
        state->SetWrapMode(mode);
}

void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    AnimationManager* manager = GetAnimationManager();
    // A node on no list is left alone: AddToManager reads the flag when it links the node later.
    if (manager != nullptr && m_ManagerNode.IsLinked())
        (animatePhysics ? manager->PhysicsList() : manager->FrameList()).PushBack(m_ManagerNode);
}

void Animation::SetCullingType(int type)
{
    if (type == 2 || type == 3)
        type = kBasedOnRenderers;
    // What the old mode set up is undone while m_CullingType still names it. The new mode is
    // stored before the steps below, since AddToManager reads it. With no states yet, the
    // renderers are left for BuildAnimationStates to collect.
    if (m_CullingType == kAlwaysAnimate)
        RemoveFromManager();
    else if (m_CullingType == kBasedOnRenderers)
        ReleaseCachedRenderers();
    m_CullingType = type;
    if (type == kAlwaysAnimate && !m_ManagerNode.IsLinked())
        AddToManager();
    else if (type == kBasedOnRenderers && !m_States.empty())
        RefreshCachedRenderers();
}

// Renderer culling.

void Animation::RefreshCachedRenderers()
{
    ReleaseCachedRenderers();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (root != nullptr)
    {
        // An explicit stack walks the hierarchy depth first, so deep hierarchies do not deepen the
        // call stack. Children are pushed last to first, which makes the first child come off
        // next. Renderers added to the hierarchy later are not followed until the next refresh.
        std::vector<Transform*> pending{root};
        while (!pending.empty())
        {
            Transform* transform = pending.back();
            pending.pop_back();
            if (GameObject* owner = transform->GetGameObjectPtr())
                if (Renderer* renderer = owner->QueryComponent<Renderer>())
                {
                    m_CachedRenderers.push_back(renderer);
                    renderer->AddEventCallback(&Animation::OnRendererEvent, this);
                }
            for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
                if (Transform* child = transform->GetChild(i))
                    pending.push_back(child);
        }
    }
    // Kept as the last step, because becoming visible can run an update at once, whose event
    // receivers may destroy this component.
    UpdateVisibility();
}

void Animation::ReleaseCachedRenderers()
{
    // Renderers that were destroyed have already left the list through kWillDestroyEvent, so the
    // pointers here can still be called.
    for (Renderer* renderer : m_CachedRenderers)
        renderer->RemoveEventCallback(&Animation::OnRendererEvent, this);
    m_CachedRenderers.clear();
}

void Animation::OnRendererEvent(void* userData, Object* sender, int eventCode)
{
    // One visible renderer is enough to be visible, so that event needs no search. One turning
    // invisible proves nothing about the others, so they are asked again.
    Animation& animation = *static_cast<Animation*>(userData);
    if (eventCode == Renderer::kBecameVisibleEvent)
        animation.SetVisible(true);
    else if (eventCode == Renderer::kBecameInvisibleEvent)
        animation.UpdateVisibility();
    else if (eventCode == kWillDestroyEvent)
    {
        auto& renderers = animation.m_CachedRenderers;
        // The dying renderer leaves the list before UpdateVisibility walks it, or it would be
        // queried while being destroyed. The last entry takes its place, as the order of the list
        // does not matter.
        const auto found = std::find(renderers.begin(), renderers.end(), sender);
        if (found != renderers.end())
        {
            *found = renderers.back();
            renderers.pop_back();
        }
        animation.UpdateVisibility();
    }
}

void Animation::UpdateVisibility()
{
    // With no cached renderers the answer is false, so an object without renderers does not
    // animate under kBasedOnRenderers.
    bool visible = false;
    for (const Renderer* renderer : m_CachedRenderers)
        visible = visible || renderer->IsVisibleInAnyCamera();
    SetVisible(visible);
}

void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    if (!IsWorldPlaying())
        return;
    // Read before AddToManager, which unlinks the node first. Only a step from unlinked to linked
    // triggers an update, which brings the pose up to the current time at once. A component
    // already listed gets its update from the list and is not advanced here.
    const bool wasLinked = m_ManagerNode.IsLinked();
    if (IsAddedToManager())
        AddToManager();
    if (m_ManagerNode.IsLinked() && !wasLinked)
        UpdateAnimation(CurrentTime());
}

// Clips and states.

bool Animation::WarnIfNotLegacy(AnimationClip& clip) const
{
    // True means the clip cannot be used, and callers then leave it out.
    if (clip.m_AnimationType == AnimationClip::kLegacy)
        return false;
    WarningStringObjectFormat(clip.GetInstanceID(),
                              "The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.",
                              clip.GetName(), GetName());
    return true;
}

AnimationState* Animation::NewState(const std::string& name, AnimationClip* clip, bool isClone)
{
    AnimationState* state = new AnimationState();
    m_States.push_back(state);
    // The per-curve lists hold indices into m_States and no longer cover the list once it grows.
    // No rebind is asked for here: callers with a new clip raise kRebind, while a queued clone
    // borrows the curve slots of its source.
    m_CurveStatesValid = false;
    state->Init(name, clip, CurrentTime(), clip != nullptr ? ChooseWrapMode(*clip) : m_WrapMode, isClone);
    return state;
}

void Animation::BuildAnimationStates()
{
    // Runs until there are states and does nothing afterwards, so lookups can call it freely. If
    // no clip resolves or is marked legacy, the list stays empty and the next lookup tries, and
    // warns, again.
    if (!m_States.empty() || m_Animations.empty())
        return;
    m_States.reserve(m_Animations.size());
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference.Resolve();
        if (clip == nullptr || WarnIfNotLegacy(*clip))
            continue;
        NewState(clip->GetName(), clip, false);
    }
    if (m_CullingType == kBasedOnRenderers)
        RefreshCachedRenderers();
    // The new states have no curve slots yet. The component may also have been kept off the
    // manager's lists for want of states, hence the second try below.
    m_DirtyBits |= kRebind;
    if (IsAddedToManager())
        AddToManager();
}

void Animation::DestroyStateAt(size_t index)
{
    AnimationState* state = m_States[index];
    // Queue entries hold plain pointers to their states, so those of this state go before it is
    // deleted.
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                                 [state](const QueuedAnimation& queued) { return queued.state == state; }),
                  m_Queue.end());
    m_States.erase(m_States.begin() + ptrdiff_t(index));
    // A clone sharing the state's curve slots keeps them only until the rebind this asks for.
    for (AnimationState* other : m_States)
        if (other->SharesCurves())
            other->FreeCurves();
    delete state;
    // m_ActiveStates may still hold the deleted pointer. A count of 0 makes CollectActiveStates
    // rebuild the list and masks even if a new state lands at the same address, and it also lets
    // SampleIntact notice the removal during a sample.
    m_ActiveStateCount = 0;
    m_CurveStatesValid = false;
    m_DirtyBits |= kRebind | kResort;
}

void Animation::AddClip(AnimationClip* clip, const std::string& name, int32_t firstFrame, int32_t lastFrame,
                        bool addLoopFrame)
{
    if (clip == nullptr || WarnIfNotLegacy(*clip))
        return;
    // A part of the clip, an added loop frame or another name calls for a copy, because changing
    // the clip passed in would change it for its other users.
    const bool needCopy = addLoopFrame || firstFrame != kWholeClipFirstFrame || lastFrame != kWholeClipLastFrame;
    if (needCopy || name != clip->GetName())
    {
        AnimationClip* copy = CreateObjectFromCode<AnimationClip>(kMemAnimation);
        CopyObjectSerializedState(*clip, *copy);
        copy->SetName(name.c_str());
        if (needCopy)
        {
            copy->ClearCurves();
            const float rate = clip->m_SampleRate;
            // Frames become seconds: frames 30 to 60 at a rate of 30 give 1 to 2. A range given
            // backwards is swapped below.
            float t0 = float(firstFrame) / rate;
            float t1 = float(lastFrame) / rate;
            if (t0 > t1)
                std::swap(t0, t1);
            ExtractClipFrameRange(*clip, *copy, t0, t1, addLoopFrame);
        }
        clip = copy;
    }
    // A name stands for one clip in the list: the first held clip of that name is replaced in
    // place, and otherwise the clip is appended.
    bool replaced = false;
    for (PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* held = reference.Resolve();
        if (held != nullptr && name == held->GetName())
        {
            reference = PPtr<AnimationClip>(clip);
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_Animations.push_back(PPtr<AnimationClip>(clip));
    // States not built yet will be made from m_Animations on first use, the new clip among them.
    if (m_States.empty())
        return;
    m_DirtyBits |= kRebind;
    for (size_t i = 0; i < m_States.size(); ++i)
        if (m_States[i]->GetName() == name)
        {
            // The old state would go on playing the replaced clip, so it is destroyed and a fresh
            // one made. Its time, weight and place in the queue are lost.
            DestroyStateAt(i);
            break;
        }
    NewState(name, clip, false);
}

void Animation::RemoveClip(AnimationClip* clip)
{
    bool erased = false;
    // Walks backwards so that erasing does not shift entries still to be looked at. Each reference
    // to the clip goes, and a null clip removes the references that resolve to nothing.
    for (size_t i = m_Animations.size(); i-- > 0;)
        if (m_Animations[i].Resolve() == clip)
        {
            m_Animations.erase(m_Animations.begin() + ptrdiff_t(i));
            erased = true;
        }
    if (!erased)
        return;
    // Queued clones carry the clip of their source, so they are destroyed along with it.
    for (size_t i = m_States.size(); i-- > 0;)
        if (m_States[i]->GetClip() == clip)
            DestroyStateAt(i);
    m_DirtyBits |= kRebind;
}

AnimationState* Animation::GetState(const std::string& name)
{
    // Lookups build the states first, so a name can be found before anything has played. Clones
    // have a suffix in their name and are not found under the name of their source.
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

AnimationState* Animation::FindStateWithClip(AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

int Animation::GetStateCount()
{
    BuildAnimationStates();
    return int(m_States.size());
}

AnimationState* Animation::GetStateAtIndex(int index)
{
    BuildAnimationStates();
    return index >= 0 && size_t(index) < m_States.size() ? m_States[size_t(index)] : nullptr;
}

// A serial still tells states apart when a new one is allocated at the address of a deleted one,
// which a pointer comparison cannot.
AnimationState* Animation::FindStateBySerial(uint64_t serial) const
{
    for (AnimationState* state : m_States)
        if (state->GetSerial() == serial)
            return state;
    return nullptr;
}

bool Animation::HasState(const AnimationState* state) const
{
    // Compares addresses without reading the state passed in.
    return std::find(m_States.begin(), m_States.end(), state) != m_States.end();
}

// Playback.

void Animation::ReportNotFound(const std::string& name) const
{
    ErrorStringObjectFormat(GetInstanceID(),
                            "The animation state %s could not be played because it couldn't be found!\nPlease attach "
                            "an animation clip with the name '%s' or call this function only for existing animations.",
                            name.c_str(), name.c_str());
}

void Animation::ReportNotAttached(const AnimationState& state) const
{
    ErrorStringObjectFormat(GetInstanceID(),
                            "The animation state %s could not be played because it is not attached to the animation "
                            "component!\nYou have to provide an animation state that is attached to the same "
                            "animation component.",
                            state.GetName().c_str());
}

bool Animation::Play(const std::string& name, int mode)
{
    // Immediate play is a cross-fade of length 0: the target gets weight 1 at once and the states
    // it replaces are stopped. Queued play waits for the others on the same layer.
    if (mode == kPlayQueued)
        QueueCrossFadeByName(name, 0, kCompleteOthers, kStopSameLayer);
    else
        CrossFadeByName(name, 0, mode);
    return true;
}

bool Animation::PlayState(AnimationState& state, int mode)
{
    if (mode == kPlayQueued)
        QueueCrossFade(state, 0, kCompleteOthers, kStopSameLayer);
    else
        CrossFade(state, 0, mode, true);
    return true;
}

bool Animation::PlayDefaultAnimation(int mode)
{
    AnimationClip* clip = m_Animation.Resolve();
    if (clip == nullptr)
        return false;
    // The default is found by its clip and not by name, so it must also be in m_Animations.
    AnimationState* state = FindStateWithClip(clip);
    if (state == nullptr)
    {
        LogStringObject("Default clip could not be found in attached animations list.", GetInstanceID());
        return false;
    }
    return PlayState(*state, mode);
}

void Animation::CrossFadeByName(const std::string& name, float fadeLength, int playMode)
{
    if (AnimationState* state = GetState(name))
        CrossFade(*state, fadeLength, playMode, true);
    else
        ReportNotFound(name);
}

void Animation::CrossFade(AnimationState& target, float fadeLength, int playMode, bool clearQueue)
{
    // Without the kStopAll bit, states on other layers than the target's are neither faded nor
    // stopped.
    const bool allLayers = (playMode & kStopAll) != 0;
    bool found = false;
    for (AnimationState* state : m_States)
    {
        if (!allLayers && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            state->SetEnabled(true);
            // Fades of 0.001 seconds or less are treated as a cut, here and for the states being
            // replaced.
            if (fadeLength > kFadeThreshold)
                state->FadeTo(1, fadeLength, false);
            else
                state->SetWeightAndStopFlag(1, false);
            state->SetAutoFadeLength(fadeLength);
            found = true;
        }
        else if (fadeLength > kFadeThreshold)
            state->FadeTo(0, fadeLength, true);
        else
        {
            state->Stop();
            state->SetWeight(0);
        }
    }
    // A queued clone that loses its turn has no further use. It is stopped and marked
    // kRemovalPending, and the next UpdateAnimationStates destroys it. UpdateQueuedAnimations
    // passes false, since starting one entry must not throw away those waiting behind it.
    if (clearQueue)
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* queued = m_Queue[i].state;
            if (allLayers || queued->GetLayer() == target.GetLayer())
            {
                queued->Stop();
                queued->SetFlag(AnimationState::kAutoCleanup, true);
                queued->SetFlag(AnimationState::kRemovalPending, true);
                m_Queue.erase(m_Queue.begin() + ptrdiff_t(i));
            }
            else
                ++i;
        }
    if (!found)
        ReportNotAttached(target);
}

void Animation::BlendByName(const std::string& name, float targetWeight, float fadeLength)
{
    if (AnimationState* state = GetState(name))
        Blend(*state, targetWeight, fadeLength);
    else
        ReportNotFound(name);
}

void Animation::Blend(AnimationState& target, float targetWeight, float fadeLength)
{
    // Unlike CrossFade, this changes the target alone: the others keep their weights, and the
    // blend normalises the mix.
    if (!HasState(&target))
    {
        ReportNotAttached(target);
        return;
    }
    target.SetEnabled(true);
    target.FadeTo(targetWeight, fadeLength, false);
    target.SetAutoFadeLength(fadeLength);
}

AnimationState* Animation::QueueCrossFadeByName(const std::string& name, float fadeLength, int queueMode, int playMode)
{
    if (AnimationState* state = GetState(name))
        return QueueCrossFade(*state, fadeLength, queueMode, playMode);
    ReportNotFound(name);
    return nullptr;
}

AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode)
{
    // A clone is played instead of the state itself, so a state can be queued while it is still
    // playing, and more than once.
    AnimationState* clone = CreateQueuedClone(state);
    if (clone == nullptr)
    {
        ReportNotAttached(state);
        return nullptr;
    }
    clone->SetFlag(AnimationState::kAutoCleanup, true);
    if (queueMode != kCompleteOthers)
        CrossFade(*clone, fadeLength, playMode, true);
    else
        m_Queue.push_back(QueuedAnimation{playMode, 0, fadeLength, clone});
    return clone;
}

AnimationState* Animation::CreateQueuedClone(AnimationState& source)
{
    BuildAnimationStates();
    if (!HasState(&source))
        return nullptr;
    // m_States holds pointers, so the reference to the source stays valid when the list grows
    // here.
    AnimationState* clone = NewState(source.GetName() + " - Queued Clone", source.GetClip(), true);
    clone->SetWrapMode(source.GetWrapMode());
    clone->SetParentName(source.GetName());
    clone->SetLayer(source.GetLayer());
    // The clone plays the same clip as its source, so it can read the source's curve slots without
    // a rebind. Bits raised while it was set up are cleared for that reason. Just the new place in
    // the layer order must be settled, hence kResort.
    clone->ShareCurvesWith(source);
    clone->ClearDirtyBits();
    m_DirtyBits |= kResort;
    return clone;
}

void Animation::Stop()
{
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queue.clear();
}

void Animation::StopByName(const std::string& name)
{
    for (AnimationState* state : m_States)
        if (state->GetComparisonName() == name)
            state->Stop();
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                                 [&name](const QueuedAnimation& queued) { return queued.state->GetParentName() == name; }),
                  m_Queue.end());
}

void Animation::Rewind()
{
    for (AnimationState* state : m_States)
        state->SetTime(0);
}

void Animation::RewindByName(const std::string& name)
{
    // With no states built there is no time to rewind, so they are not built for it.
    if (m_States.empty())
        return;
    if (AnimationState* state = GetState(name))
        state->SetTime(0);
}

bool Animation::IsPlaying()
{
    for (const AnimationState* state : m_States)
        if (state->GetEnabled())
            return true;
    return false;
}

bool Animation::IsPlayingByName(const std::string& name)
{
    if (const AnimationState* state = GetState(name); state != nullptr && state->GetEnabled())
        return true;
    // A playing clone counts under the name of its source: \"walk\" is reported as playing while
    // \"walk - Queued Clone\" runs.
    for (const AnimationState* state : m_States)
        if (state->HasFlag(AnimationState::kIsClone) && state->GetParentName() == name && state->GetEnabled())
            return true;
    return false;
}

void Animation::SyncLayer(int layer)
{
    // Keeps the layers sorted and free of duplicates, so a layer asked for twice is synchronised
    // once per update.
    const auto at = std::lower_bound(m_SyncedLayers.begin(), m_SyncedLayers.end(), layer);
    if (at == m_SyncedLayers.end() || *at != layer)
        m_SyncedLayers.insert(at, layer);
}

// The update.

void Animation::UpdateAnimation(double time)
{
    UpdateAnimationStates(time);
}

void Animation::ApplyLayerSync(int layer)
{
    // Brings the enabled states of a layer into step by averaging, by weight, their speed and time
    // as fractions of their length. Example: lengths 1 and 2, weights 1, speeds 1, both at time
    // 0.5. The mean speed is (1 + 0.5) / 2 = 0.75 and the mean position (0.5 + 0.25) / 2 = 0.375,
    // so the speeds become 0.75 and 1.5 and the times 0.375 and 0.75.
    float weightSum = 0;
    float speedSum = 0;
    float timeSum = 0;
    for (const AnimationState* state : m_States)
        if (state->GetEnabled() && state->GetLayer() == layer)
        {
            const float w = std::max(0.0f, state->GetWeight());
            const float length = state->GetLength();
            weightSum += w;
            speedSum += w * (state->GetSpeed() / length);
            timeSum += w * float(state->GetTime() / length);
        }
    // Written as a negation so that a NaN sum returns as well. States without noticeable weight
    // keep their own time and speed.
    if (!(weightSum > 0.0001f))
        return;
    for (AnimationState* state : m_States)
        if (state->GetEnabled() && state->GetLayer() == layer)
        {
            state->SetEffectiveSpeed(state->GetLength() * (speedSum / weightSum));
            state->SetTime(state->GetLength() * (timeSum / weightSum));
        }
}

void Animation::UpdateAnimationStates(double time)
{
    const int32_t selfID = GetInstanceID();
    // Layers are brought into step before the times advance, so that their states move on from the
    // same fraction.
    for (int layer : std::vector<int32_t>(m_SyncedLayers))
        ApplyLayerSync(layer);
    bool needSample = false;
    std::vector<uint64_t> stopped;
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        const uint64_t serial = state->GetSerial();
        if (state->GetEnabled())
        {
            // Advancing may run event receivers, which can destroy this component or change
            // m_States. Until the two checks below have passed, neither members nor the state may
            // be read.
            const AdvanceResult result = state->AdvanceTime(time, *this);
            if (!IsStillAlive(this, selfID))
                return;
            if (result == AdvanceResult::kDestroyed || FindStateBySerial(serial) != state)
            {
                // A receiver removed this state (or others): carry on after where it stood.
                i = std::min(i, m_States.size());
                continue;
            }
            // A receiver may have added or removed other states: find this one again.
            i = size_t(std::find(m_States.begin(), m_States.end(), state) - m_States.begin());
            // Kept as a serial and not as a pointer, because later turns of this loop may delete
            // the state.
            if (result == AdvanceResult::kStopped && !state->HasFlag(AnimationState::kRemovalPending))
                stopped.push_back(serial);
        }
        if (state->IsActive())
            needSample = true;
        m_DirtyBits |= state->TakeDirtyBits();
        if (state->HasFlag(AnimationState::kRemovalPending))
        {
            // The index stays where it is, as the next state has moved into the gap.
            DestroyStateAt(i);
            continue;
        }
        ++i;
    }
    // Runs after the times have advanced, so what the playing states have left is current.
    UpdateQueuedAnimations(needSample);
    std::vector<AnimationState*> stoppedStates;
    for (uint64_t serial : stopped)
        if (AnimationState* state = FindStateBySerial(serial))
        {
            // A state that stopped in this update takes part in one more sample, so the pose it
            // ended on is still written.
            state->BeginStoppedPoseSample();
            stoppedStates.push_back(state);
            needSample = true;
        }
    if (needSample)
        SampleInternal();
    for (AnimationState* state : stoppedStates)
        state->EndStoppedPoseSample();
}

void Animation::UpdateQueuedAnimations(bool& needSample)
{
    // -1 means not computed. Real results start from 0 and so are not negative, which lets the
    // entries of the queue share them.
    float allLayersLeft = -1;
    float layerLeft = -1;
    int computedLayer = 0;
    const auto compute = [&](int layer) {
        allLayersLeft = 0;
        layerLeft = 0;
        computedLayer = layer;
        for (const AnimationState* state : m_States)
        {
            if (!state->GetEnabled())
                continue;
            // Only wrap modes 0 and 1 come to an end. The cast turns negative modes into large
            // numbers, so they count as endless like the rest. An endless state holds back the
            // entries waiting for it until it is disabled.
            const float left = uint32_t(state->GetWrapMode()) <= 1
                                   ? state->GetLength() - float(state->GetTime())
                                   : std::numeric_limits<float>::infinity();
            allLayersLeft = std::max(allLayersLeft, left);
            if (state->GetLayer() == layer)
                layerLeft = std::max(layerLeft, left);
        }
    };
    for (size_t i = 0; i < m_Queue.size();)
    {
        // A copy, because the entry is erased from the queue before it is used.
        const QueuedAnimation entry = m_Queue[i];
        const int layer = entry.state->GetLayer();
        const bool allLayers = (entry.playMode & kStopAll) != 0;
        if (allLayers ? allLayersLeft < 0 : (layer != computedLayer || layerLeft < 0))
            compute(layer);
        const float left = allLayers ? allLayersLeft : layerLeft;
        // The fade starts early enough to overlap the end: at time 1.8 of a length of 2, 0.2 is
        // left and an entry with a fade of 0.3 begins. With nothing enabled, 0 is left and the
        // entry starts at once.
        if (left <= entry.fadeLength)
        {
            m_Queue.erase(m_Queue.begin() + ptrdiff_t(i));
            CrossFade(*entry.state, entry.fadeLength, entry.playMode, false);
            needSample = true;
            // CrossFade has just changed which states run. Computing anew makes the next entry
            // wait for the clone started here, instead of starting in the same update.
            allLayersLeft = layerLeft = -1;
            continue;
        }
        ++i;
    }
}

// Writes the pose for the states' present times and weights without advancing them or the queue.
void Animation::Sample()
{
    bool needSample = false;
    for (AnimationState* state : m_States)
    {
        needSample = needSample || state->IsActive();
        m_DirtyBits |= state->TakeDirtyBits();
    }
    if (needSample)
        SampleInternal();
}

// Raises no kRebind of its own, so a caller that wants the curves back must do so.
void Animation::FreeBoundCurves()
{
    m_BoundCurves.clear();
    m_ActiveMasks.clear();
    m_AffectedTransforms.clear();
    m_ActiveStateCount = 0;
    m_CurveStatesValid = false;
}

void Animation::ValidateBoundCurves()
{
    // One dead target drops the whole set, since curve indices are shared by the states' slots and
    // the masks. SampleInternal rebinds right after this call.
    for (const LegacyBoundCurve& bound : m_BoundCurves)
        if (bound.Kind() != kBoundNone && !IsStillAlive(bound.target, bound.targetID))
        {
            FreeBoundCurves();
            m_DirtyBits |= kRebind;
            return;
        }
}

void Animation::RebuildBindings()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (root != nullptr)
    {
        // Works in two passes. The first gathers the keys of every state's clip, so that clips
        // animating the same property share one bound curve. The second puts each state's curve
        // into the slot with the index of that bound curve.
        LegacyBindingMap map;
        for (AnimationState* state : m_States)
            if (AnimationClip* clip = state->GetClip())
                ForEachCurveKey(*clip, [&map](const LegacyBindingKey& key, const void*, int) { map.Insert(key); });
        LegacyBinding::BindAll(map, *root, m_BoundCurves, m_AffectedTransforms, m_TransformChangeMask);
        for (AnimationState* state : m_States)
        {
            state->AllocateCurves(int(m_BoundCurves.size()));
            AnimationClip* clip = state->GetClip();
            if (clip == nullptr)
                continue;
            ForEachCurveKey(*clip, [&](const LegacyBindingKey& key, const void* curve, int keyCount) {
                // Curves with fewer than two keys get no slot and do not affect the blend. This
                // also means that a curve found in a slot has a first key, which
                // ApplyAdditiveStates relies on.
                if (keyCount < 2)
                    return;
                const int index = map.Find(key);
                if (index < 0)
                    return;
                const LegacyBoundCurve& bound = m_BoundCurves[size_t(index)];
                // A state may be limited to some transforms. The filter applies to transform
                // curves alone, where the target is known to be a Transform.
                if (IsTransformKind(bound.Kind()) && !state->ShouldMixTransform(*static_cast<Transform*>(bound.target)))
                    return;
                state->SetCurve(index, curve);
            });
        }
        m_ActiveMasks.assign(m_BoundCurves.size(), 0);
    }
    m_ActiveStateCount = 0;
    m_CurveStatesValid = false;
    m_DirtyBits &= ~uint32_t(kRebind);
}

void Animation::SortStates()
{
    // Higher layers come first, as ComputeLayerGroups and ComputeLayerBlendWeights need. The name
    // settles ties within a layer.
    std::sort(m_States.begin(), m_States.end(), [](const AnimationState* a, const AnimationState* b) {
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        return a->GetName() > b->GetName();
    });
    // Active masks and curve lists refer to states by position, so both are out of date after a
    // sort.
    m_ActiveStateCount = 0;
    m_CurveStatesValid = false;
    m_DirtyBits &= ~uint32_t(kResort);
}

void Animation::SampleInternal()
{
    // Comes first because it may raise kRebind, which the next step then settles in the same
    // sample.
    ValidateBoundCurves();
    if ((m_DirtyBits & kRebind) != 0)
        RebuildBindings();
    if ((m_DirtyBits & kResort) != 0)
        SortStates();
    if (m_BoundCurves.empty())
        return;
    bool intact = true;
    // A false answer means that the states may not fit the fixed list, so the slower path over the
    // whole list is taken.
    if (!CollectActiveStates())
        intact = BlendAllStates();
    else if (m_ActiveStateCount != 0)
        intact = BlendActiveStates();
    // Code of others that ran amid the writes changed what the sample walks, or destroyed it.
    if (!intact)
        return;
    // Additive states build on the pose just blended, so they come after it. The writes gave no
    // notice, which is why the transforms are told once at the end.
    ApplyAdditiveStates();
    SendTransformChanged();
}

bool Animation::SampleIntact(const Animation* self, int32_t selfID, size_t boundCount, int activeCount)
{
    // Static, and asks for the instance first, because self may already be deleted. The active
    // count is compared since a rebind, a sort or the removal of a state sets it to 0.
    return IsStillAlive(self, selfID) && self->m_BoundCurves.size() == boundCount &&
           (self->m_DirtyBits & kRebind) == 0 && self->m_ActiveStateCount == activeCount;
}

bool Animation::CollectActiveStates()
{
    int count = 0;
    bool changed = false;
    size_t i = 0;
    for (; i < m_States.size() && count < kMaxActiveStates; ++i)
    {
        AnimationState* state = m_States[i];
        if (!state->IsActive() || state->GetBlendMode() != kBlendModeBlend)
            continue;
        // The list is compared while it is filled. When the same states are active in the same
        // order as last time, the masks below need no rebuild.
        changed = changed || m_ActiveStates[count] != state;
        m_ActiveStates[count++] = state;
    }
    if (count == kMaxActiveStates && i < m_States.size())
        return false;
    if (!changed && count == m_ActiveStateCount)
        return true;
    m_ActiveStateCount = count;
    m_ActiveMasks.assign(m_BoundCurves.size(), 0);
    // Bit k of a curve's mask says that active state k has a curve for it. The mask has 32 bits,
    // so kMaxActiveStates must not exceed 32.
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
        for (int k = 0; k < count; ++k)
            if (m_ActiveStates[k]->GetCurve(int(b)) != nullptr)
                m_ActiveMasks[b] |= 1u << k;
    return true;
}

bool Animation::BlendActiveStates()
{
    const int32_t selfID = GetInstanceID();
    const size_t boundCount = m_BoundCurves.size();
    const int count = m_ActiveStateCount;
    int groups[kMaxActiveStates];
    float weights[kMaxActiveStates];
    ComputeLayerGroups(m_ActiveStates, count, groups);
    // The complement differs from the first mask, so the first curve does not use weights that
    // were not computed. The element exists because SampleInternal returns early when no curves
    // are bound.
    uint32_t weightsMask = ~m_ActiveMasks[0];
    BoundValueWriter writer;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        const uint32_t mask = m_ActiveMasks[b];
        const LegacyBoundCurve& bound = m_BoundCurves[b];
        if (mask == 0 || bound.Kind() == kBoundNone)
            continue;
        // Neighbouring curves are often driven by the same states, and the weights are then
        // reused.
        if (mask != weightsMask)
        {
            // States without this curve count as 0, and the rest is normalised: if states weigh
            // 0.7 and 0.3 and only the second has the curve, it blends with weight 1.
            for (int k = 0; k < count; ++k)
                weights[k] = (mask & (1u << k)) != 0 ? m_ActiveStates[k]->GetWeight() : 0.0f;
            ComputeLayerBlendWeights(groups, weights, count);
            weightsMask = mask;
        }
        BlendedValue value;
        for (int k = 0; k < count; ++k)
            if ((mask & (1u << k)) != 0)
                value.Add(bound, m_ActiveStates[k]->GetCurve(int(b)), m_ActiveStates[k]->GetWrappedTime(), weights[k]);
        if (writer.Write(bound, value) && !SampleIntact(this, selfID, boundCount, count))
            return false;
    }
    // The last script target has not been told yet. Telling it runs code of others as well, so the
    // same check follows.
    return !writer.Finish() || SampleIntact(this, selfID, boundCount, count);
}

void Animation::BuildCurveStateLists()
{
    // The states of curve b stand in m_CurveStates from m_CurveStateStarts[b] up to
    // m_CurveStateStarts[b + 1]. If curve 0 has states 0 and 2 and curve 1 has state 2, the starts
    // are 0, 2, 3 and the list is 0, 2, 2. The extra last start closes the final range.
    m_CurveStateStarts.assign(m_BoundCurves.size() + 1, 0);
    m_CurveStates.clear();
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        m_CurveStateStarts[b] = uint32_t(m_CurveStates.size());
        // Ascending order keeps the states of one layer next to each other, as the weight
        // computation expects.
        for (size_t k = 0; k < m_States.size(); ++k)
            if (m_States[k]->GetCurve(int(b)) != nullptr)
                m_CurveStates.push_back(uint32_t(k));
    }
    m_CurveStateStarts[m_BoundCurves.size()] = uint32_t(m_CurveStates.size());
    m_CurveStatesValid = true;
}

bool Animation::BlendAllStates()
{
    const int32_t selfID = GetInstanceID();
    const size_t boundCount = m_BoundCurves.size();
    const int activeCount = m_ActiveStateCount;
    const size_t count = m_States.size();
    if (!m_CurveStatesValid)
        BuildCurveStateLists();
    // Per state: its group in the whole list and the weight it blends with (0 when it does not).
    std::vector<int> stateGroups(count);
    std::vector<float> stateWeights(count);
    ComputeLayerGroups(m_States, int(count), stateGroups.data());
    for (size_t k = 0; k < count; ++k)
    {
        const AnimationState* state = m_States[k];
        stateWeights[k] = state->IsActive() && state->GetBlendMode() == kBlendModeBlend ? state->GetWeight() : 0.0f;
    }
    // Per bound curve only the states with a curve for it: the others take no weight.
    std::vector<int> groups(count);
    std::vector<float> weights(count);
    BoundValueWriter writer;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        const LegacyBoundCurve& bound = m_BoundCurves[b];
        if (bound.Kind() == kBoundNone)
            continue;
        const uint32_t* listed = m_CurveStates.data() + m_CurveStateStarts[b];
        const int listedCount = int(m_CurveStateStarts[b + 1] - m_CurveStateStarts[b]);
        for (int i = 0; i < listedCount; ++i)
        {
            // The group comes from the whole state list, so leaving out states without this curve
            // does not merge or split layers.
            groups[size_t(i)] = stateGroups[listed[i]];
            weights[size_t(i)] = stateWeights[listed[i]];
        }
        ComputeLayerBlendWeights(groups.data(), weights.data(), listedCount);
        BlendedValue value;
        for (int i = 0; i < listedCount; ++i)
            if (weights[size_t(i)] > 0.0001f)
            {
                const AnimationState* state = m_States[listed[i]];
                value.Add(bound, state->GetCurve(int(b)), state->GetWrappedTime(), weights[size_t(i)]);
            }
        // A curve to which no state contributed is not written, so its target keeps its value.
        // This path walks m_States by index, hence the added checks on its size and on the curve
        // lists. The active count alone may have been 0 already and would not show a removal.
        if (value.any && writer.Write(bound, value) &&
            (!SampleIntact(this, selfID, boundCount, activeCount) || m_States.size() != count || !m_CurveStatesValid))
            return false;
    }
    return !writer.Finish() || SampleIntact(this, selfID, boundCount, activeCount);
}

void Animation::ApplyAdditiveStates()
{
    std::vector<AnimationState*> additive;
    for (AnimationState* state : m_States)
        if (state->GetBlendMode() == kBlendModeAdditive && state->IsActive())
            additive.push_back(state);
    if (additive.empty())
        return;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        const LegacyBoundCurve& bound = m_BoundCurves[b];
        // Additive blending is applied to transform curves only; float and other curves are
        // skipped.
        if (!IsTransformKind(bound.Kind()))
            continue;
        Transform& transform = *static_cast<Transform*>(bound.target);
        bool any = false;
        if (bound.Kind() == kBoundRotation)
        {
            Quaternionf q = transform.GetLocalRotation();
            for (AnimationState* state : additive)
                if (const auto* curve = static_cast<const QuaternionCurve*>(state->GetCurve(int(b))))
                {
                    const float w = std::clamp(state->GetWeight(), 0.0f, 1.0f);
                    // The first key is the reference pose, and what is added is the rotation from
                    // there to the current value.
                    const Quaternionf r = curve->GetKey(0).value;
                    Quaternionf d = Conjugate(r) * curve->EvaluateClamped(state->GetWrappedTime());
                    // Picks the sign that turns the short way round before the rotation is scaled.
                    if (d.w < 0)
                        d = -d;
                    // Moves from the identity towards d by the weight and normalises: 0 adds
                    // nothing and 1 adds d in full. For d = (0.8, 0, 0, 0.6) and a weight of 0.5
                    // the sum is (0.4, 0, 0, 0.8) before normalising.
                    q = q * NormalizeOrIdentity(Quaternionf(w * d.x, w * d.y, w * d.z, 1 + w * (d.w - 1)));
                    any = true;
                }
            if (any && IsFiniteQuaternion(q))
                transform.SetLocalRotationWithoutNotify(NormalizeOrIdentity(q));
            continue;
        }
        Vector3f v = bound.Kind() == kBoundPosition ? transform.GetLocalPosition() : transform.GetLocalScale();
        for (AnimationState* state : additive)
            if (const auto* curve = static_cast<const Vector3Curve*>(state->GetCurve(int(b))))
            {
                const float w = std::clamp(state->GetWeight(), 0.0f, 1.0f);
                // Adds the weighted distance from the first key: a coordinate that began at 2 and
                // is now 5 adds 1.5 at weight 0.5.
                v = v + (curve->EvaluateClamped(state->GetWrappedTime()) - curve->GetKey(0).value) * w;
                any = true;
            }
        if (!any || !IsFiniteVector(v))
            continue;
        if (bound.Kind() == kBoundPosition)
            transform.SetLocalPositionWithoutNotify(v);
        else
        {
            transform.SetLocalScaleWithoutNotify(v);
            transform.RecomputeScaleKind();
        }
    }
}

void Animation::SendTransformChanged()
{
    // The mask found while binding says which parts of the transforms may change. Bit 0x10 is
    // added when the component animates with physics.
    const uint32_t mask = m_TransformChangeMask | (m_AnimatePhysics ? 0x10u : 0u);
    for (Transform* transform : m_AffectedTransforms)
        transform->SendTransformChanged(mask);
}

// Clip changes and class registration.

void Animation::OnClipChanged(AnimationClip* clip, ClipStateListNode& states)
{
    // The list is a ring that ends at its head, states. The next node is read first because the
    // current one may be unlinked below.
    for (ClipStateListNode* node = states.next; node != &states;)
    {
        ClipStateListNode* next = node->next;
        AnimationState::FromListNode(node)->ClipChanged(clip);
        // A null clip means that the states no longer have one, so their nodes leave the list.
        if (clip == nullptr)
            node->Unlink();
        node = next;
    }
}

namespace
{
void InitializeAnimationClass()
{
    AnimationClip::SetClipChangedCallback(&Animation::OnClipChanged);
    AnimationManager::Create();
    RegisterRenamedSerializedField("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterRenamedSerializedField("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
    // Scripts' field tables are keyed by their classes: dropped when the animation module's list
    // is raised, as classes may go then. Once, however often the class starts.
    GlobalCallbackList& animationModule = GetGlobalCallbacks()[kGlobalCallbacksAnimationModule];
    animationModule.Unregister(&ClearScriptPropertyTables);
    animationModule.Register(&ClearScriptPropertyTables);
}

void CleanupAnimationClass()
{
    // Taken back before the manager and the tables go, so that clip changes during the rest of the
    // cleanup do not reach the states.
    AnimationClip::SetClipChangedCallback(nullptr);
    AnimationManager::Destroy();
    LegacyBinding::ClearTypeTreeCache();
    GetGlobalCallbacks()[kGlobalCallbacksAnimationModule].Unregister(&ClearScriptPropertyTables);
    ClearClassPropertyTables();
}
}

void RegisterClassCallbacks_Animation()
{
    RegisterClassCallbacks(Animation::kClassID, &Animation::RegisterClass, &InitializeAnimationClass, nullptr,
                           &CleanupAnimationClass);
}
