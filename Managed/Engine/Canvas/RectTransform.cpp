// The bodies of OvrinEngine.RectTransform, OvrinEngine.CanvasGroup and
// OvrinEngine.RectTransformUtility: the five vectors and the flags forward to their internal
// calls; corners, edges, rays and flips are computed here from them.

#include "Managed/Engine/Canvas/RectTransform.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/EngineAssembly.h"
#include "Managed/Engine/Math/Quaternion.h"

namespace ovrinengine
{
namespace
{
// The child count is read again before each child: a visit may add or remove children.
template <class Visit> void VisitLiveRectChildren(Ref<RectTransform> rect, Visit visit)
{
    for (int32_t i = 0; i < rect->get_childCount(); ++i)
    {
        // A child that is a plain Transform comes out of the cast as null and is skipped together
        // with everything below it, so a RectTransform under a plain Transform is not visited.
        Ref<RectTransform> child = As<RectTransform>(rect->GetChild(i));
        if (Object::op_Implicit(child))
            visit(child);
    }
}
}

Rect RectTransform::get_rect()
{
    // Cleared first because the internal call fills it through a pointer.
    Rect value{};
    INTERNAL_get_rect(value);
    return value;
}
void RectTransform::INTERNAL_get_rect(Rect& value)
{
    Calls::INTERNAL_get_rect::Call(this, &value);
}

// Writes four members for one vector property: the public getter and setter, and the two INTERNAL_
// steps that pass an address to the binding. The setter takes its vector by value, so the address
// is that of a local copy, good just for the length of the call.
#define OVRIN_RECT_TRANSFORM_VECTOR(name)                                                                     \
    Vector2 RectTransform::get_##name()                                                                        \
    {                                                                                                          \
        Vector2 value{};                                                                                       \
        INTERNAL_get_##name(value);                                                                            \
        return value;                                                                                          \
    }                                                                                                          \
    void RectTransform::set_##name(Vector2 value)                                                              \
    {                                                                                                          \
        INTERNAL_set_##name(value);                                                                            \
    }                                                                                                          \
    void RectTransform::INTERNAL_get_##name(Vector2& value)                                                    \
    {                                                                                                          \
        Calls::INTERNAL_get_##name::Call(this, &value);                                                        \
    }                                                                                                          \
    void RectTransform::INTERNAL_set_##name(Vector2& value)                                                    \
    {                                                                                                          \
        Calls::INTERNAL_set_##name::Call(this, &value);                                                        \
    }
// Each name is pasted into the member and into Calls::INTERNAL_get_ and INTERNAL_set_, so it must
// match the declared names letter for letter.
OVRIN_RECT_TRANSFORM_VECTOR(anchorMin)
OVRIN_RECT_TRANSFORM_VECTOR(anchorMax)
OVRIN_RECT_TRANSFORM_VECTOR(anchoredPosition)
OVRIN_RECT_TRANSFORM_VECTOR(sizeDelta)
OVRIN_RECT_TRANSFORM_VECTOR(pivot)
#undef OVRIN_RECT_TRANSFORM_VECTOR

void RectTransform::GetLocalCorners(ArrayRef<Vector3> fourCornersArray)
{
    // A longer array is accepted, and its elements from index 4 on stay untouched. On a null or
    // short one the method logs and returns without writing anything.
    if (fourCornersArray.Get() == nullptr || fourCornersArray->Length() < 4)
    {
        Debug::LogError(u"Calling GetLocalCorners with an array that is null or has less than 4 elements."_managed);
        return;
    }
    Rect r = get_rect();
    // The far corner is derived from the near one. A rect at (-50, -25) of size 100 by 50 gives x1
    // = 50 and y1 = 25.
    const float x0 = r.get_x(), y0 = r.get_y();
    const float x1 = x0 + r.get_width(), y1 = y0 + r.get_height();
    // The order is part of the contract, as callers index into it: bottom left, top left, top
    // right, bottom right. With the numbers above that is (-50, -25), (-50, 25), (50, 25), (50,
    // -25).
    fourCornersArray[0] = Vector3{x0, y0, 0.0f};
    fourCornersArray[1] = Vector3{x0, y1, 0.0f};
    fourCornersArray[2] = Vector3{x1, y1, 0.0f};
    fourCornersArray[3] = Vector3{x1, y0, 0.0f};
}
void RectTransform::GetWorldCorners(ArrayRef<Vector3> fourCornersArray)
{
    // The check is repeated here although GetLocalCorners has its own: that one would just log and
    // return, and the loop below would then index into a null or short array. It also lets the
    // message name the method that was called.
    if (fourCornersArray.Get() == nullptr || fourCornersArray->Length() < 4)
    {
        Debug::LogError(u"Calling GetWorldCorners with an array that is null or has less than 4 elements."_managed);
        return;
    }
    // The caller's array serves as working space: it holds the local corners first, and each is
    // then replaced by its world position in the same slot and order.
    GetLocalCorners(fourCornersArray);
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector3 local = fourCornersArray[i];
        fourCornersArray[i] = TransformPoint(local);
    }
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
{
    SetInsetAndSizeFromParentEdge_Internal(int32_t(edge), inset, size);
}
void RectTransform::SetInsetAndSizeFromParentEdge_Internal(int32_t edge, float inset, float size)
{
    Calls::SetInsetAndSizeFromParentEdge_Internal::Call(this, edge, inset, size);
}
bool RectTransform::IsAnchoredAndSized(Vector2& anchorMin, Vector2& anchorMax, Vector2& sizeDelta)
{
    return Calls::IsAnchoredAndSized::Call(this, &anchorMin, &anchorMax, &sizeDelta);
}
bool RectTransform::IsPlacedFromLeftAndTop(float left, float width, float top, float height)
{
    return Calls::IsPlacedFromLeftAndTop::Call(this, left, width, top, height);
}
int32_t RectTransform::FindChildRect(int32_t start, Ref<corlib::SystemType> withComponent, bool activeOnly)
{
    return Calls::FindChildRect::Call(this, start, withComponent, activeOnly);
}
int32_t RectTransform::AddActiveRectChildren(int32_t start, Ref<corlib::SystemType> untilComponent, ObjectRef into)
{
    return Calls::AddActiveRectChildren::Call(this, start, untilComponent, into);
}

// Sets the size along one axis and leaves the anchors alone. sizeDelta is the size beyond the span
// between the anchors, so that span is subtracted. With a parent 800 wide, anchors at 0.25 and
// 0.75 and a wanted size of 500, the span is 400 and sizeDelta becomes 100.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    // The enum's value is used directly as the vector index, so the two axes must keep the values
    // 0 for x and 1 for y.
    const int32_t index = int32_t(axis);
    Ref<RectTransform> parent = As<RectTransform>(get_parent());
    // Without a parent, or with one that is no RectTransform, the span is zero and sizeDelta
    // equals the wanted size.
    Vector2 parentSize = Object::op_Implicit(parent) ? parent->get_rect().get_size() : Vector2{0.0f, 0.0f};
    // The whole vector is read and one item replaced, which keeps the other axis as it was.
    Vector2 value = get_sizeDelta();
    value.set_Item(index, size - parentSize.get_Item(index) * (get_anchorMax().get_Item(index) -
                                                               get_anchorMin().get_Item(index)));
    set_sizeDelta(value);
}

void RectTransform::add_reapplyDrivenPropertiesBody(Ref<ReapplyDrivenProperties> value)
{
    // Combine builds a new delegate and leaves the old one as it is, so the result has to be
    // stored back. Adding the same handler twice makes it run twice.
    reapplyDrivenProperties = static_cast<ReapplyDrivenProperties*>(
        tavrec::vm::Delegates::Combine(reapplyDrivenProperties.Get(), value));
}
void RectTransform::remove_reapplyDrivenPropertiesBody(Ref<ReapplyDrivenProperties> value)
{
    // Removing takes out one occurrence, and removing the last handler leaves null, which is why
    // SendReapplyDrivenProperties tests for it.
    reapplyDrivenProperties = static_cast<ReapplyDrivenProperties*>(
        tavrec::vm::Delegates::Remove(reapplyDrivenProperties.Get(), value));
}
void RectTransform::SendReapplyDrivenPropertiesBody(Ref<RectTransform> driven)
{
    Ref<ReapplyDrivenProperties> handler = reapplyDrivenProperties.Get();
    if (handler.Get() != nullptr)
        handler->Invoke(driven);
}

bool CanvasGroup::get_interactable()
{
    return Calls::get_interactable::Call(this);
}
bool CanvasGroup::get_blocksRaycasts()
{
    return Calls::get_blocksRaycasts::Call(this);
}
bool CanvasGroup::get_ignoreParentGroups()
{
    return Calls::get_ignoreParentGroups::Call(this);
}
bool CanvasGroup::IsRaycastLocationValidBody(Vector2, Ref<Camera>)
{
    // The point and the camera play no part: the answer is the same for the whole group.
    return get_blocksRaycasts();
}

bool RectTransformUtility::RectangleContainsScreenPointBody(Ref<RectTransform> rect, Vector2 screenPoint, Ref<Camera> cam)
{
    return INTERNAL_CALL_RectangleContainsScreenPoint(rect, screenPoint, cam);
}
bool RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPointBody(Ref<RectTransform> rect, Vector2& screenPoint,
                                                                          Ref<Camera> cam)
{
    return Calls::INTERNAL_CALL_RectangleContainsScreenPoint::Call(rect, &screenPoint, cam);
}
Vector2 RectTransformUtility::PixelAdjustPointBody(Vector2 point, Ref<Transform> elementTransform, Ref<Canvas> canvas)
{
    // The overload with the output parameter does the work; this one supplies the variable and
    // returns it.
    Vector2 output{};
    PixelAdjustPoint(point, elementTransform, canvas, output);
    return output;
}
void RectTransformUtility::PixelAdjustPointBody(Vector2 point, Ref<Transform> elementTransform, Ref<Canvas> canvas,
                                                Vector2& output)
{
    INTERNAL_CALL_PixelAdjustPoint(point, elementTransform, canvas, output);
}
void RectTransformUtility::INTERNAL_CALL_PixelAdjustPointBody(Vector2& point, Ref<Transform> elementTransform,
                                                              Ref<Canvas> canvas, Vector2& output)
{
    Calls::INTERNAL_CALL_PixelAdjustPoint::Call(&point, elementTransform, canvas, &output);
}
Rect RectTransformUtility::PixelAdjustRectBody(Ref<RectTransform> rectTransform, Ref<Canvas> canvas)
{
    return Calls::PixelAdjustRect::Call(rectTransform, canvas);
}

// Without a camera, screen coordinates are taken as world coordinates: the ray starts 100 units
// before the z = 0 plane and runs along +z. The point (200, 150) gives origin (200, 150, -100) and
// direction (0, 0, 1).
Ray RectTransformUtility::ScreenPointToRayBody(Ref<Camera> cam, Vector2 screenPos)
{
    if (Object::op_Implicit(cam))
        return cam->ScreenPointToRay(Vector3{screenPos.x, screenPos.y, 0.0f});
    Ray ray{};
    ray.Ctor(Vector3{screenPos.x, screenPos.y, -100.0f}, Vector3{0.0f, 0.0f, 1.0f});
    return ray;
}
bool RectTransformUtility::ScreenPointToWorldPointInRectangleBody(Ref<RectTransform> rect, Vector2 screenPoint,
                                                                  Ref<Camera> cam, Vector3& worldPoint)
{
    // Set before anything can fail, so a caller that ignores a false result reads zeros.
    worldPoint = Vector3{0.0f, 0.0f, 0.0f};
    const Ray ray = ScreenPointToRay(cam, screenPoint);
    Plane plane{};
    // The plane passes through the rect's position and faces along its local -z. For an unrotated
    // rect at z = 0 and the ray from (200, 150, -100), the hit is at distance 100 and the world
    // point is (200, 150, 0).
    plane.Ctor(Quaternion::op_Multiply(rect->get_rotation(), Vector3{0.0f, 0.0f, -1.0f}), rect->get_position());
    float distance = 0.0f;
    // A miss means the ray does not meet the infinite plane ahead of it. The rect's edges are not
    // tested, so a point outside them still gives true; RectangleContainsScreenPoint is the call
    // for that question.
    if (!plane.Raycast(ray, distance))
        return false;
    worldPoint = Ray(ray).GetPoint(distance);
    return true;
}
bool RectTransformUtility::ScreenPointToLocalPointInRectangleBody(Ref<RectTransform> rect, Vector2 screenPoint,
                                                                  Ref<Camera> cam, Vector2& localPoint)
{
    localPoint = Vector2{0.0f, 0.0f};
    Vector3 worldPoint{};
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, worldPoint))
        return false;
    // The result is relative to the rect's pivot. The z part is dropped because the point lies on
    // the rect's own plane, where it is zero but for rounding.
    const Vector3 local = rect->InverseTransformPoint(worldPoint);
    localPoint = Vector2{local.x, local.y};
    return true;
}

// Mirrors the layout along one axis, 0 for x and 1 for y. keepPositioning limits the change on
// this rect to its pivot.
void RectTransformUtility::FlipLayoutOnAxisBody(Ref<RectTransform> rect, int32_t axis, bool keepPositioning,
                                                bool recursive)
{
    if (!Object::op_Implicit(rect))
        return;
    // Children are flipped with keepPositioning false whatever the caller passed, so the flag
    // protects just the topmost rect. They come first, but each flip touches its own rect's
    // values, not those of its parent.
    if (recursive)
        VisitLiveRectChildren(rect, [axis](Ref<RectTransform> child) { FlipLayoutOnAxis(child, axis, false, true); });
    Vector2 pivot = rect->get_pivot();
    // Mirrored within the 0 to 1 range: a pivot of 0.25 becomes 0.75, and 0.5 stays.
    pivot.set_Item(axis, 1.0f - pivot.get_Item(axis));
    rect->set_pivot(pivot);
    if (keepPositioning)
        return;
    Vector2 anchoredPosition = rect->get_anchoredPosition();
    anchoredPosition.set_Item(axis, -anchoredPosition.get_Item(axis));
    rect->set_anchoredPosition(anchoredPosition);
    Vector2 anchorMin = rect->get_anchorMin();
    Vector2 anchorMax = rect->get_anchorMax();
    // Mirroring swaps the two ends, so the old minimum is needed after it has been overwritten.
    // Anchors 0.1 and 0.4 become 0.6 and 0.9; without the saved value the maximum would come out
    // as 1 - 0.6 = 0.4, below the minimum.
    const float oldMin = anchorMin.get_Item(axis);
    anchorMin.set_Item(axis, 1.0f - anchorMax.get_Item(axis));
    anchorMax.set_Item(axis, 1.0f - oldMin);
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}
// Swaps x and y of the layout, so a row turns into a column. A rect with sizeDelta (200, 50) and
// pivot (0, 1) ends with (50, 200) and (1, 0). Applying it twice restores the values.
void RectTransformUtility::FlipLayoutAxesBody(Ref<RectTransform> rect, bool keepPositioning, bool recursive)
{
    if (!Object::op_Implicit(rect))
        return;
    if (recursive)
        VisitLiveRectChildren(rect, [](Ref<RectTransform> child) { FlipLayoutAxes(child, false, true); });
    rect->set_pivot(GetTransposed(rect->get_pivot()));
    // The size is swapped even when keepPositioning is set; the flag spares the position and the
    // anchors.
    rect->set_sizeDelta(GetTransposed(rect->get_sizeDelta()));
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(GetTransposed(rect->get_anchoredPosition()));
    rect->set_anchorMin(GetTransposed(rect->get_anchorMin()));
    rect->set_anchorMax(GetTransposed(rect->get_anchorMax()));
}
Vector2 RectTransformUtility::GetTransposedBody(Vector2 input)
{
    return Vector2{input.y, input.x};
}
}
