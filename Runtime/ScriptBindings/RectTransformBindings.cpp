// The native halves of OvrinEngine.RectTransform, OvrinEngine.CanvasGroup and
// OvrinEngine.RectTransformUtility, and the rect transforms' hook into the scripts: after a load
// and on deactivation the managed RectTransform.SendReapplyDrivenProperties runs with the wrapper.
// Value types cross by pointer, laid out as the engine's.

#include "Managed/ClassLibrary/CollectionAliases.h"
#include "Managed/Engine/EngineAssembly.h"
#include "Managed/Engine/Canvas/RectTransform.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/ComponentSearchEdits.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasGroup.h"
#include "Runtime/UICanvas/RectTransform.h"
#include "Runtime/UICanvas/RectTransformUtility.h"
#include "libtavrec/api/RuntimeApi.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace
{
using ManagedVector2 = ovrinengine::Vector2;
using ManagedRect = ovrinengine::Rect;

static_assert(sizeof(ManagedVector2) == sizeof(Vector2f) && sizeof(ManagedRect) == sizeof(Rectf));

// A by-address value is the caller's local, never null from managed code; refused when it is.
template <class T> T& ValueAt(T* value)
{
    if (value == nullptr)
        ScriptingThrowNullReference(nullptr);
    return *value;
}

// The setters' equality, with the exact match of a steady layout answered first: the tolerance's
// arithmetic was most of a steady placement's cost.
bool SameForSetter(const Vector2f& a, const Vector2f& b)
{
    return (a.x == b.x && a.y == b.y) || CompareApproximately(a, b);
}

// Only while scripts run; a managed exception is logged by the invocation and goes no further.
void SendReapplyDrivenProperties(RectTransform& rectTransform)
{
    ScriptingMethod method = GetCommonScriptingClasses().rectTransformSendReapplyDrivenProperties;
    if (method == nullptr || !HasGameManagerInSlot(kMonoManagerSlot))
        return;
    ScriptingObject* wrapper = ObjectToScriptingWrapper(&rectTransform);
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(wrapper);
    invocation.logContextInstanceID = rectTransform.GetInstanceID();
    invocation.Invoke();
}

const bool s_ReapplyHookInstalled = [] {
    GetRectTransformScriptHooks().reapplyDrivenProperties = &SendReapplyDrivenProperties;
    return true;
}();
}

namespace RectTransformBindings
{
using Managed = ovrinengine::RectTransform;

void INTERNAL_get_rect(Managed* self, ManagedRect* value)
{
    const Rectf rect = Self<RectTransform>(self).GetRect();
    ValueAt(value) = std::bit_cast<ManagedRect>(rect);
}

// One edge's placement: the edge's axis anchored at its end, the size along it and the inset from
// the edge.
struct EdgePlacement
{
    int axis;
    bool farEnd;
    float inset, size;

    EdgePlacement(int32_t edge, float insetFromEdge, float sizeAlongAxis)
        : axis(edge == 2 || edge == 3 ? 1 : 0), farEnd(edge == 1 || edge == 2), inset(insetFromEdge), size(sizeAlongAxis) // Top, Bottom; Right, Top
    {
    }
    float Anchor() const { return farEnd ? 1.0f : 0.0f; }
    float& OnAxis(Vector2f& value) const { return axis == 0 ? value.x : value.y; }
    void Place(const RectTransform& rect, Vector2f& position) const
    {
        Vector2f pivot = rect.GetPivot();
        const float pivotOnAxis = OnAxis(pivot);
        OnAxis(position) = farEnd ? -inset - size * (1.0f - pivotOnAxis) : inset + size * pivotOnAxis;
    }
    // A transform already where the layout puts it (a steady layout, every frame): the four sets
    // would each change nothing and run no script.
    bool IsHeldBy(const RectTransform& rect) const
    {
        Vector2f anchorMin = rect.GetAnchorMin(), anchorMax = rect.GetAnchorMax(), sizeDelta = rect.GetSizeDelta();
        Vector2f position = rect.GetAnchoredPosition();
        OnAxis(anchorMin) = Anchor(), OnAxis(anchorMax) = Anchor(), OnAxis(sizeDelta) = size;
        Place(rect, position);
        return SameForSetter(anchorMin, rect.GetAnchorMin()) && SameForSetter(anchorMax, rect.GetAnchorMax()) &&
               SameForSetter(sizeDelta, rect.GetSizeDelta()) && SameForSetter(position, rect.GetAnchoredPosition());
    }
};

// The edge's axis anchored at its end, the size along it, then the inset from the edge. Each set
// may run scripts that destroy the transform, so it is looked up again for the next (a destroyed
// one raises as the managed setters do).
void SetInsetAndSizeFromParentEdge_Internal(Managed* self, int32_t edge, float inset, float size)
{
    const EdgePlacement placement(edge, inset, size);
    if (placement.IsHeldBy(Self<RectTransform>(self)))
        return;
    const float anchor = placement.Anchor();
    auto onAxis = [&placement](Vector2f& value) -> float& { return placement.OnAxis(value); };
    Vector2f value = Self<RectTransform>(self).GetAnchorMin();
    onAxis(value) = anchor;
    Self<RectTransform>(self).SetAnchorMin(value);
    value = Self<RectTransform>(self).GetAnchorMax();
    onAxis(value) = anchor;
    Self<RectTransform>(self).SetAnchorMax(value);
    value = Self<RectTransform>(self).GetSizeDelta();
    onAxis(value) = size;
    Self<RectTransform>(self).SetSizeDelta(value);
    value = Self<RectTransform>(self).GetAnchoredPosition();
    placement.Place(Self<RectTransform>(self), value);
    Self<RectTransform>(self).SetAnchoredPosition(value);
}

bool IsAnchoredAndSized(Managed* self, ManagedVector2* anchorMin, ManagedVector2* anchorMax, ManagedVector2* sizeDelta)
{
    const RectTransform& rect = Self<RectTransform>(self);
    return SameForSetter(std::bit_cast<Vector2f>(ValueAt(anchorMin)), rect.GetAnchorMin()) &&
           SameForSetter(std::bit_cast<Vector2f>(ValueAt(anchorMax)), rect.GetAnchorMax()) &&
           SameForSetter(std::bit_cast<Vector2f>(ValueAt(sizeDelta)), rect.GetSizeDelta());
}

bool IsPlacedFromLeftAndTop(Managed* self, float left, float width, float top, float height)
{
    const RectTransform& rect = Self<RectTransform>(self);
    return EdgePlacement(0, left, width).IsHeldBy(rect) && EdgePlacement(2, top, height).IsHeldBy(rect); // Left, Top
}

// The first child from start on that is a rect transform and carries a component of klass (any
// child for null), skipping inactive ones when asked.
int32_t FindChildRectFrom(const RectTransform& rect, int32_t start, TavrecClass* klass, bool activeOnly)
{
    // Resolved once for all the children; the layout passes ask this of every child, most with no match.
    const ComponentQueryClass query = klass != nullptr ? ResolveComponentQueryClass(klass) : ComponentQueryClass{};
    for (int32_t i = start; i < rect.GetChildrenCount(); ++i)
    {
        Transform* child = rect.GetChild(i);
        GameObject* gameObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr || (activeOnly && !gameObject->IsActiveInHierarchy()))
            continue;
        Component* found = nullptr;
        if (klass != nullptr)
            FindComponentOfQueryClass(*gameObject, query, &found);
        if (klass != nullptr && found == nullptr)
            continue;
        if (AsRectTransform(child) != nullptr)
            return i;
    }
    return -1;
}

// FindChildRectFrom regardless of activation, answered from the rect's note while no component or
// child list changed since: most children of a group carry no layout component, and the passes ask
// several times a frame.
int32_t FindChildRectNoted(const RectTransform& rect, int32_t start, TavrecClass* klass)
{
    int32_t found = -1;
    if (rect.GetChildSearchNotes().Answer(klass, start, found))
        return found;
    const uint64_t editsBefore = ComponentSearchEdits();
    found = FindChildRectFrom(rect, start, klass, false);
    rect.GetChildSearchNotes().Remember(klass, editsBefore, start, found);
    return found;
}

// One pass over the children, with no script run between them: the same children the managed
// loop of childCount and GetChild would find.
int32_t FindChildRect(Managed* self, int32_t start, tavrec::vm::corlib::SystemType* withComponent, ManagedBoolean activeOnly)
{
    const RectTransform& rect = Self<RectTransform>(self);
    TavrecClass* klass = withComponent != nullptr ? ClassOfRequiredType(withComponent) : nullptr;
    start = std::max(start, 0);
    if (activeOnly || klass == nullptr)
        return FindChildRectFrom(rect, start, klass, activeOnly);
    return FindChildRectNoted(rect, start, klass);
}

int32_t AddActiveRectChildren(Managed* self, int32_t start, tavrec::vm::corlib::SystemType* untilComponent, TavrecObjectHeader* into)
{
    using Children = tavrec::vm::corlib::List<tavrec::vm::ManagedElement<Managed>>;
    if (into == nullptr || tavrec::api::ObjectClass(into) != tavrec::vm::ClassOf<Children>())
        ScriptingThrowArgument("The children list must be a List<RectTransform>");
    Children& children = *reinterpret_cast<Children*>(into);
    const RectTransform& rect = Self<RectTransform>(self);
    TavrecClass* klass = untilComponent != nullptr ? ClassOfRequiredType(untilComponent) : nullptr;
    // Adding to the list runs no script: the children cannot change under the walk. The next rect
    // child with the component, active or not, comes from the note; an inactive one is stepped over.
    int32_t next = -1; // INT32_MAX once there is none
    for (int32_t i = std::max(start, 0); i < rect.GetChildrenCount(); ++i)
    {
        if (next < i)
        {
            next = klass != nullptr ? FindChildRectNoted(rect, i, klass) : -1;
            next = next < 0 ? INT32_MAX : next;
        }
        RectTransform* child = AsRectTransform(rect.GetChild(i));
        GameObject* gameObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
            continue;
        if (i == next)
            return i;
        children.Add(reinterpret_cast<Managed*>(ToManagedObject(ObjectToScriptingWrapper(child))));
    }
    return -1;
}

template <const Vector2f& (RectTransform::*Read)() const> void Get(Managed* self, ManagedVector2* value)
{
    const Vector2f read = (Self<RectTransform>(self).*Read)();
    ValueAt(value) = std::bit_cast<ManagedVector2>(read);
}
// The stored value again (a steady layout's sets) changes nothing: answered before the tolerance.
template <const Vector2f& (RectTransform::*Read)() const, void (RectTransform::*Write)(const Vector2f&)>
void Set(Managed* self, ManagedVector2* value)
{
    RectTransform& rect = Self<RectTransform>(self);
    const Vector2f next = std::bit_cast<Vector2f>(ValueAt(value));
    const Vector2f& stored = (rect.*Read)();
    if (next.x == stored.x && next.y == stored.y)
        return;
    (rect.*Write)(next);
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::INTERNAL_get_rect>(&INTERNAL_get_rect),
    Bind<Managed::Calls::INTERNAL_get_anchorMin>(&Get<&RectTransform::GetAnchorMin>),
    Bind<Managed::Calls::INTERNAL_set_anchorMin>(&Set<&RectTransform::GetAnchorMin, &RectTransform::SetAnchorMin>),
    Bind<Managed::Calls::INTERNAL_get_anchorMax>(&Get<&RectTransform::GetAnchorMax>),
    Bind<Managed::Calls::INTERNAL_set_anchorMax>(&Set<&RectTransform::GetAnchorMax, &RectTransform::SetAnchorMax>),
    Bind<Managed::Calls::INTERNAL_get_anchoredPosition>(&Get<&RectTransform::GetAnchoredPosition>),
    Bind<Managed::Calls::INTERNAL_set_anchoredPosition>(&Set<&RectTransform::GetAnchoredPosition, &RectTransform::SetAnchoredPosition>),
    Bind<Managed::Calls::INTERNAL_get_sizeDelta>(&Get<&RectTransform::GetSizeDelta>),
    Bind<Managed::Calls::INTERNAL_set_sizeDelta>(&Set<&RectTransform::GetSizeDelta, &RectTransform::SetSizeDelta>),
    Bind<Managed::Calls::INTERNAL_get_pivot>(&Get<&RectTransform::GetPivot>),
    Bind<Managed::Calls::INTERNAL_set_pivot>(&Set<&RectTransform::GetPivot, &RectTransform::SetPivot>),
    Bind<Managed::Calls::SetInsetAndSizeFromParentEdge_Internal>(&SetInsetAndSizeFromParentEdge_Internal),
    Bind<Managed::Calls::IsAnchoredAndSized>(&IsAnchoredAndSized),
    Bind<Managed::Calls::IsPlacedFromLeftAndTop>(&IsPlacedFromLeftAndTop),
    Bind<Managed::Calls::FindChildRect>(&FindChildRect),
    Bind<Managed::Calls::AddActiveRectChildren>(&AddActiveRectChildren),
};
}

namespace CanvasGroupBindings
{
using Managed = ovrinengine::CanvasGroup;

template <bool (CanvasGroup::*Read)() const> bool Get(Managed* self)
{
    return (Self<CanvasGroup>(self).*Read)();
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_interactable>(&Get<&CanvasGroup::GetInteractable>),
    Bind<Managed::Calls::get_blocksRaycasts>(&Get<&CanvasGroup::GetBlocksRaycasts>),
    Bind<Managed::Calls::get_ignoreParentGroups>(&Get<&CanvasGroup::GetIgnoreParentGroups>),
};
}

namespace RectTransformUtilityBindings
{
using Managed = ovrinengine::RectTransformUtility;

// The plain converters: a null or destroyed argument passes on as null.
RectTransform* AsRect(ovrinengine::RectTransform* rect)
{
    return ScriptingWrapperTo<RectTransform>(Wrapper(rect));
}
Canvas* AsCanvas(ovrinengine::Canvas* canvas)
{
    return ScriptingWrapperTo<Canvas>(Wrapper(canvas));
}

bool INTERNAL_CALL_RectangleContainsScreenPoint(ovrinengine::RectTransform* rect, ManagedVector2* screenPoint,
                                                 ovrinengine::Camera* cam)
{
    const Vector2f point = std::bit_cast<Vector2f>(ValueAt(screenPoint));
    return RectangleContainsScreenPoint(AsRect(rect), point, ScriptingWrapperToCamera(Wrapper(cam)));
}
void INTERNAL_CALL_PixelAdjustPoint(ManagedVector2* point, ovrinengine::Transform* elementTransform,
                                    ovrinengine::Canvas* canvas, ManagedVector2* output)
{
    const Vector2f adjusted = PixelAdjustPoint(std::bit_cast<Vector2f>(ValueAt(point)),
                                               ScriptingWrapperToTransform(Wrapper(elementTransform)), AsCanvas(canvas));
    ValueAt(output) = std::bit_cast<ManagedVector2>(adjusted);
}
ManagedRect PixelAdjustRect(ovrinengine::RectTransform* rectTransform, ovrinengine::Canvas* canvas)
{
    return std::bit_cast<ManagedRect>(::PixelAdjustRect(AsRect(rectTransform), AsCanvas(canvas)));
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::INTERNAL_CALL_RectangleContainsScreenPoint>(&INTERNAL_CALL_RectangleContainsScreenPoint),
    Bind<Managed::Calls::INTERNAL_CALL_PixelAdjustPoint>(&INTERNAL_CALL_PixelAdjustPoint),
    Bind<Managed::Calls::PixelAdjustRect>(&PixelAdjustRect),
};
}
