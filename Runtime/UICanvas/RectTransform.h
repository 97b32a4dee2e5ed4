#pragma once
// RectTransform: the transform of a UI element. Five stored vectors (anchors, anchored position,
// size delta, pivot) place the element's rectangle inside its parent's rectangle; the transform
// derives its local x and y from them and caches its rectangle relative to its own pivot. Both are
// kept in step whenever a vector, the parent's rectangle or the parent changes, and every rect
// transform whose rectangle changed tells its game object's components with
// "OnRectTransformDimensionsChange", deepest first. Main thread only.

#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Math/Vector2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

class RectTransform;

// The scripting bridge's side of a rect transform: whatever drives its values (the managed layout)
// applies them again. Null does nothing.
struct RectTransformScriptHooks
{
    void (*reapplyDrivenProperties)(RectTransform& rectTransform) = nullptr;
};
RectTransformScriptHooks& GetRectTransformScriptHooks();

// The setters' equality: per component, |b - a| below max(0.00008, 0.000001 x the larger magnitude).
// NaN is never equal. Inline: the layout's bindings test every placement with it.
inline bool ComponentsApproximatelyEqual(float a, float b)
{
    const float tolerance = std::max(0.00008f, 0.000001f * std::max(std::fabs(a), std::fabs(b)));
    return std::fabs(b - a) < tolerance;
}
inline bool CompareApproximately(const Vector2f& a, const Vector2f& b)
{
    return ComponentsApproximatelyEqual(a.x, b.x) && ComponentsApproximatelyEqual(a.y, b.y);
}

class RectTransform : public Transform
{
    OVRIN_DECLARE_OBJECT_CLASS(RectTransform, Transform, 224)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    // Bits of Recalculate's answer.
    enum RecalculateResult : uint32_t
    {
        kLocalPositionMoved = 1,
        kRectChanged = 2,
    };

    RectTransform(MemoryLabel label, ObjectCreationMode mode);
    ~RectTransform() override = default;

    // The transform's reset, then the five vectors' defaults; no recalculation.
    void Reset() override;
    // Sizes the rectangle to the game object's sprite when a sprite renderer is there.
    void PostReset() override;
    // The transform's after-load, then the rectangle and the driven values again.
    void AfterLoad(int mode) override;
    // Always asks for transform-changed messages: the rectangle follows the parent through them.
    void SupportedMessagesChanged(uint32_t mask) override;
    // Destroyed alone on an active game object (2): "OnRectTransformRemoved" to the subtree. In every
    // case the driven values are applied again.
    void Deactivate(int mode) override;
    void SaveRectForReparent(ReparentPlacement& saved) override;
    void RestoreRectAfterReparent(const ReparentPlacement& saved) override;

    // The rectangle in this transform's local space, relative to its pivot; recomputed first while
    // all four values are exactly 0.
    const Rectf& GetRect();

    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // A value equal to the stored one under CompareApproximately does nothing; another is stored as
    // given and UpdateAfterChange runs.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    // Recomputes the local position and the rectangle; when the rectangle changed, the children's
    // too, and the size messages go out (deepest first, this one last).
    void UpdateAfterChange();
    // The local position and cached rectangle from the vectors and the parent's rectangle; answers
    // RecalculateResult bits. A moved local position is announced with mask 0x41.
    uint32_t Recalculate();
    // The rectangle in the parent's local space (origin at the parent's pivot); a parent that is no
    // rect transform counts as a zero rectangle at its origin.
    Rectf ComputeRectInParentSpace();
    // The transform-changed handler: a new parent re-anchors the rectangle; a local position moved
    // from outside moves the anchored position by as much.
    void OnTransformChanged(int mask);

    // The driven-by record keeps nothing in this engine.
    void SetDrivenByObject(Object*) {}
    Object* GetDrivenByObject() const { return nullptr; }
    void SetDrivenProperties(uint32_t) {}

    // Through the scripting bridge's hook; nothing without one.
    void CallReapplyDrivenProperties();

    // The searches of its children for a component class (the layout passes' every frame), kept
    // while no component list, script class or child list changes.
    ChildSearchNotes& GetChildSearchNotes() const { return m_ChildSearchNotes; }

private:
    // Recalculates each child rect transform listed now and, when its rectangle changed, its
    // children first and then its own size message.
    void UpdateChildRects();
    void SetVector(Vector2f& stored, const Vector2f& value);
    void SendDimensionsChange();

    Rectf m_CachedRect{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2f m_AnchorMin{0.5f, 0.5f};
    Vector2f m_AnchorMax{0.5f, 0.5f};
    Vector2f m_AnchoredPosition{0.0f, 0.0f};
    Vector2f m_SizeDelta{100.0f, 100.0f};
    Vector2f m_Pivot{0.5f, 0.5f};
    mutable ChildSearchNotes m_ChildSearchNotes;
};

// The engine core tests transforms against this class ID.
static_assert(RectTransform::kClassID == kRectTransformClassID);

// The object as a rect transform when its class is RectTransform or derives from it; else null.
RectTransform* AsRectTransform(Object* object);

void RegisterClassCallbacks_RectTransform();
