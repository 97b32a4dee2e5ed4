/*
 * Turns five stored vectors and the parent's rectangle into a local position and a cached
 * rectangle, and carries changes down the tree. The setters pass through SetVector to
 * UpdateAfterChange, which runs Recalculate, visits the children if the rectangle changed, and
 * sends its own size message last. In the other direction, OnTransformChanged turns a local
 * position set from outside back into an anchored position. Nearly every step can run message
 * handlers that destroy the transform, so the methods take the instance ID first and ask
 * IsStillAlive before they touch members again.
 */
#include "Runtime/UICanvas/RectTransform.h"

#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "Runtime/Particles/Sprites/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(RectTransform)

namespace
{
// The five vectors' nodes are marked for the animation binder.
constexpr uint32_t kMetaRectVector = 0x200000;
// Position changed, made by a rect-transform update; and the bits that tell an outside move of the
// local position from the others.
constexpr uint32_t kRectTransformMoved = kPositionChanged | kLoadedChanged;
// A move counts as coming from outside when, of these three bits, kPositionChanged alone is set.
// Recalculate's own notice also carries kLoadedChanged, so it fails that test.
constexpr uint32_t kOutsideMoveBits = kPositionChanged | kLoadedChanged | kSiblingOrderChanged;
// The deactivation of a single component destroyed on an active game object.
constexpr int kDeactivateDestroyingComponent = 2;

// Exact, with NaN never equal.
bool SameRect(const Rectf& a, const Rectf& b)
{
    // A rectangle holding a NaN differs even from itself, so Recalculate reports kRectChanged for
    // it on every run.
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

void OnRectTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<RectTransform*>(receiver)->OnTransformChanged(int(data.data));
}

void InitializeRectTransformClass()
{
    // Transfer below only knows m_AnchoredPosition; this ties data stored under m_Position to the
    // same field.
    RegisterRenamedSerializedField("RectTransform", "m_Position", "m_AnchoredPosition");
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(RectTransform::kClassID, kMsgOnTransformChanged, &OnRectTransformChanged,
                                  kMessageParameterInteger);
}
}

RectTransformScriptHooks& GetRectTransformScriptHooks()
{
    static RectTransformScriptHooks s_Hooks;
    return s_Hooks;
}

RectTransform* AsRectTransform(Object* object)
{
    return ObjectCast<RectTransform>(object);
}

RectTransform::RectTransform(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    // Re-parenting and outside moves reach OnTransformChanged only as messages, so the flag is
    // raised from construction on.
    SetHasTransformChangedListeners(true);
}

void RectTransform::Reset()
{
    Super::Reset();
    // Equal anchors make the anchor span zero, so the size is the size delta alone: 100 x 100
    // under a parent of any size. The cached rectangle keeps its old value until the next
    // Recalculate.
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
}

void RectTransform::PostReset()
{
    Super::PostReset();
    GameObject* gameObject = GetGameObjectPtr();
    auto* renderer = gameObject != nullptr
                         ? static_cast<SpriteRenderer*>(gameObject->FindComponentOfClassID(SpriteRenderer::kClassID))
                         : nullptr;
    if (renderer == nullptr)
        return;
    const Sprite* sprite = renderer->GetSprite();
    if (sprite == nullptr)
    {
        // A sprite renderer without a sprite gets a 1 x 1 rectangle in place of the default 100 x
        // 100.
        SetSizeDelta(Vector2f(1.0f, 1.0f));
        return;
    }
    // Everything is read before the first set, whose handlers may destroy the sprite.
    const float pixelsToUnits = sprite->m_PixelsToUnits;
    // Pixels become units: a 64 x 32 sprite at 100 pixels per unit gives 0.64 x 0.32.
    const Vector2f size(sprite->m_Rect.width / pixelsToUnits, sprite->m_Rect.height / pixelsToUnits);
    const AABB bounds = sprite->ComputeBounds();
    const Vector3f min = bounds.GetCenter() - bounds.GetExtent();
    const int32_t instanceID = GetInstanceID();
    SetSizeDelta(size);
    // A zero side would be divided by below, and the size setter's handlers may have destroyed
    // this transform.
    if (size.x == 0.0f || size.y == 0.0f || !IsStillAlive(this, instanceID))
        return;
    // The pivot is the fraction of the size that lies before the sprite's origin: bounds starting
    // at x = -0.16 with a width of 0.64 give 0.25.
    SetPivot(Vector2f(-min.x / size.x, -min.y / size.y));
}

void RectTransform::AfterLoad(int mode)
{
    const int32_t instanceID = GetInstanceID();
    Super::AfterLoad(mode);
    // The cached rectangle is not serialized, so it is derived from the loaded vectors here.
    if (IsStillAlive(this, instanceID))
        UpdateAfterChange();
    if (IsStillAlive(this, instanceID))
        CallReapplyDrivenProperties();
}

void RectTransform::SupportedMessagesChanged(uint32_t mask)
{
    Super::SupportedMessagesChanged(mask);
    // Raised again after the base call, so the flag holds whatever the base class made of the
    // mask.
    SetHasTransformChangedListeners(true);
}

void RectTransform::Deactivate(int mode)
{
    const int32_t instanceID = GetInstanceID();
    Super::Deactivate(mode);
    if (mode == kDeactivateDestroyingComponent && IsStillAlive(this, instanceID))
    {
        MessageData data = MakeEmptyMessageData();
        BroadcastMessageToHierarchy(kMsgOnRectTransformRemoved, data);
    }
    // Checked a second time because the broadcast's handlers may have destroyed this transform.
    if (IsStillAlive(this, instanceID))
        CallReapplyDrivenProperties();
}

const Rectf& RectTransform::GetRect()
{
    // Four zeros stand for "not computed yet", so a rectangle that really comes out all zero is
    // recomputed at every call. Recalculate's answer is dropped: this path neither visits the
    // children nor sends the size message.
    if (m_CachedRect.x == 0.0f && m_CachedRect.y == 0.0f && m_CachedRect.width == 0.0f && m_CachedRect.height == 0.0f)
        Recalculate();
    return m_CachedRect;
}

void RectTransform::SetVector(Vector2f& stored, const Vector2f& value)
{
    // The tolerance grows with the value: at 1000 it is 0.001, so 1000.0005 is not stored. A NaN
    // fails the comparison and is therefore stored.
    if (CompareApproximately(stored, value))
        return;
    stored = value;
    // Handlers run inside this call; a caller that goes on using the transform has to check that
    // it is still alive.
    UpdateAfterChange();
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    SetVector(m_AnchorMin, value);
}
void RectTransform::SetAnchorMax(const Vector2f& value)
{
    SetVector(m_AnchorMax, value);
}
void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    SetVector(m_AnchoredPosition, value);
}
void RectTransform::SetSizeDelta(const Vector2f& value)
{
    SetVector(m_SizeDelta, value);
}
void RectTransform::SetPivot(const Vector2f& value)
{
    SetVector(m_Pivot, value);
}

Rectf RectTransform::ComputeRectInParentSpace()
{
    Rectf parent(0.0f, 0.0f, 0.0f, 0.0f);
    if (RectTransform* parentRect = AsRectTransform(GetParent()))
        parent = parentRect->GetRect();
    // Worked in x: a parent from -100 with width 200 and anchors 0.25 and 0.75 gives low -50 and
    // high 50. With anchored position 10, size delta 20 and pivot 0.5 the rectangle starts at -50
    // + 10 - 10 = -50 and is 100 + 20 = 120 wide.
    const float lowX = parent.x + parent.width * m_AnchorMin.x;
    const float highX = parent.x + parent.width * m_AnchorMax.x;
    const float lowY = parent.y + parent.height * m_AnchorMin.y;
    const float highY = parent.y + parent.height * m_AnchorMax.y;
    return Rectf(lowX + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x,
                 lowY + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y, highX - lowX + m_SizeDelta.x,
                 highY - lowY + m_SizeDelta.y);
}

uint32_t RectTransform::Recalculate()
{
    const int32_t instanceID = GetInstanceID();
    // The parent's first rectangle may be computed and announced here.
    const Rectf rect = ComputeRectInParentSpace();
    if (!IsStillAlive(this, instanceID))
        return 0;
    const Vector3f current = GetLocalPosition();
    // The local position is the pivot's place in the rectangle: -50 + 120 x 0.5 = 10 in the
    // example above, which makes the cached x -50 - 10 = -60. The depth z is kept, as the vectors
    // say nothing about it.
    const Vector3f local(rect.x + rect.width * m_Pivot.x, rect.y + rect.height * m_Pivot.y, current.z);
    uint32_t result = 0;
    if (!(local.x == current.x && local.y == current.y && local.z == current.z))
    {
        // Stored silently, since a notice at this point would show handlers the new position
        // beside the old rectangle.
        StoreLocalPositionWithoutNotify(local);
        AddPendingChanges(kPositionChanged);
        result |= kLocalPositionMoved;
    }
    // Stored before the notice, so that its handlers read the new rectangle.
    const Rectf cached(rect.x - local.x, rect.y - local.y, rect.width, rect.height);
    if (!SameRect(cached, m_CachedRect))
    {
        m_CachedRect = cached;
        result |= kRectChanged;
    }
    // The last step on purpose: handlers may destroy this transform, and after it only the local
    // result is used.
    if ((result & kLocalPositionMoved) != 0)
        SendTransformChanged(kRectTransformMoved);
    return result;
}

void RectTransform::UpdateAfterChange()
{
    const int32_t instanceID = GetInstanceID();
    // A move without a change of rectangle ends here. Children are placed from the cached
    // rectangle, which is relative to the pivot, so the move leaves their values as they are.
    if ((Recalculate() & kRectChanged) == 0 || !IsStillAlive(this, instanceID))
        return;
    UpdateChildRects();
    if (IsStillAlive(this, instanceID))
        SendDimensionsChange();
}

void RectTransform::UpdateChildRects()
{
    const int32_t instanceID = GetInstanceID();
    // Every step may run handlers that destroy or move any transform: each child is looked up again.
    InstanceIDList children;
    GetChildIDs(children);
    for (const int32_t childID : children)
    {
        if (!IsStillAlive(this, instanceID))
            return;
        RectTransform* child = AsRectTransform(FindLiveChild(childID));
        // A child whose rectangle stayed the same ends the walk for its whole subtree, even if its
        // local position moved. An example is a child with equal anchors, whose size does not
        // depend on the parent's.
        if (child == nullptr || (child->Recalculate() & kRectChanged) == 0 || !IsStillAlive(child, childID))
            continue;
        child->UpdateChildRects();
        if (IsStillAlive(child, childID))
            child->SendDimensionsChange();
    }
}

void RectTransform::SendDimensionsChange()
{
    NoteForeignCode();
    MessageData data = MakeEmptyMessageData();
    SendMessageToGameObject(kMsgOnRectTransformDimensionsChange, data);
}

void RectTransform::OnTransformChanged(int mask)
{
    if ((mask & kParentingChanged) != 0)
    {
        UpdateAfterChange();
        return;
    }
    // Recalculate's own moves stop here, as do moves combined with loading or a sibling-order
    // change.
    if ((uint32_t(mask) & kOutsideMoveBits) != kPositionChanged)
        return;
    const int32_t instanceID = GetInstanceID();
    const Rectf rect = ComputeRectInParentSpace();
    if (!IsStillAlive(this, instanceID))
        return;
    // Where the anchors would put the pivot; the local position's offset from it moves the anchored
    // position.
    const Vector2f anchored(rect.x + rect.width * m_Pivot.x, rect.y + rect.height * m_Pivot.y);
    const Vector3f& local = GetLocalPosition();
    // If the anchors put the pivot at 30 with an anchored position of 5, and the element was moved
    // to 42, the new value is 42 + 5 - 30 = 17. Recalculating from it yields 42 again, apart from
    // rounding.
    SetAnchoredPosition(
        Vector2f(local.x + m_AnchoredPosition.x - anchored.x, local.y + m_AnchoredPosition.y - anchored.y));
}

void RectTransform::SaveRectForReparent(ReparentPlacement& saved)
{
    const int32_t instanceID = GetInstanceID();
    // Restoring uses only the width and height of this rectangle; the place comes from the world
    // position of the pivot.
    saved.rect = GetRect();
    if (IsStillAlive(this, instanceID))
        saved.worldPosition = GetPosition();
}

void RectTransform::RestoreRectAfterReparent(const ReparentPlacement& saved)
{
    const int32_t instanceID = GetInstanceID();
    // Measures the element with its old vectors under the new parent. If it was 120 wide and now
    // comes out 180 wide, the size delta drops by 60.
    Recalculate();
    if (!IsStillAlive(this, instanceID))
        return;
    // The size delta absorbs the difference of the anchor spans in the new parent.
    m_SizeDelta.x += saved.rect.width - m_CachedRect.width;
    m_SizeDelta.y += saved.rect.height - m_CachedRect.height;
    // Run again so that GetPosition below answers for the corrected size.
    Recalculate();
    if (!IsStillAlive(this, instanceID))
        return;
    // The pivot's world offset, brought into the parent's space by its rotation and scale.
    const Vector3f offset = saved.worldPosition - GetPosition();
    Matrix4x4f worldToLocal;
    if (Transform* parent = GetParent())
        parent->GetWorldToLocalMatrix(worldToLocal);
    else
        GetWorldToLocalMatrix(worldToLocal);
    const Matrix4x4f& m = worldToLocal;
    // Only the rotation and scale part of the matrix is applied, because the offset is a
    // difference of two points and must not be translated. Under an unrotated parent of scale 2, a
    // world offset of 10 adds 5.
    m_AnchoredPosition.x += m.Get(0, 0) * offset.x + m.Get(0, 1) * offset.y + m.Get(0, 2) * offset.z;
    m_AnchoredPosition.y += m.Get(1, 0) * offset.x + m.Get(1, 1) * offset.y + m.Get(1, 2) * offset.z;
    UpdateAfterChange();
}

void RectTransform::CallReapplyDrivenProperties()
{
    if (const auto reapply = GetRectTransformScriptHooks().reapplyDrivenProperties)
    {
        NoteForeignCode();
        reapply(*this);
    }
}

template <class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The names are the keys of the stored data, so a renamed field needs an entry like the one
    // for m_Position.
    transfer.Transfer(m_AnchorMin, "m_AnchorMin", kMetaRectVector);
    transfer.Transfer(m_AnchorMax, "m_AnchorMax", kMetaRectVector);
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition", kMetaRectVector);
    transfer.Transfer(m_SizeDelta, "m_SizeDelta", kMetaRectVector);
    transfer.Transfer(m_Pivot, "m_Pivot", kMetaRectVector);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(RectTransform)

void RegisterClassCallbacks_RectTransform()
{
    RegisterClassCallbacks(RectTransform::kClassID, &RectTransform::RegisterClass, &InitializeRectTransformClass,
                           nullptr, nullptr);
}
