/*
 * Scrolls a content rectangle inside a view rectangle by wheel, drag, scrollbar or script.
 * UpdateBounds measures both boxes in the view's local space, and CalculateOffset turns them into
 * the correction that puts the content back on the view's edges, so the bounds must be refreshed
 * before an offset is taken. Input handlers move the content at once; LateUpdateBody then adds
 * spring and inertia, measures drag speed and compares the result with the snapshot of
 * UpdatePrevData to decide whether scrollbars and listeners hear of it. Scrollbars are wired both
 * ways: the view sets their value, and their value event moves the view.
 */
#include "Managed/UI/Controls/ScrollRect.tav.h"

#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Math/Bounds.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/Matrix4x4.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/UI/Controls/Scrollbar.tav.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/Graphics/CanvasUpdateRegistry.tav.h"

#include <cmath>
#include <limits>

namespace ovrinengine::ui
{
using eventsystems::PointerEventData;
using tavrec::vm::Ref;

namespace
{
float& ScrollAxis(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float& ScrollAxis(Vector3& v, int axis) { return axis == 0 ? v.x : v.y; }
float ScrollAxis(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float ScrollAxis(const Vector3& v, int axis) { return axis == 0 ? v.x : v.y; }
bool IsFinite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

Bounds BoxOf(Vector3 centre, Vector3 size)
{
    Bounds box{};
    box.Ctor(centre, size);
    return box;
}

// The registry takes elements by interface, so registering and unregistering both go through this
// one cast.
Ref<ICanvasElement> AsScrollElement(ScrollRect* view) { return Ref<ICanvasElement>(static_cast<ICanvasElement*>(view)); }
}

void ScrollRect::ScrollRectEvent::CtorBody() {}
void ScrollRect::CtorBody() {}

Ref<RectTransform> ScrollRect::get_content() { return m_Content; }
void ScrollRect::set_content(Ref<RectTransform> value) { m_Content = value; }
bool ScrollRect::get_horizontal() { return m_Horizontal; }
void ScrollRect::set_horizontal(bool value) { m_Horizontal = value; }
bool ScrollRect::get_vertical() { return m_Vertical; }
void ScrollRect::set_vertical(bool value) { m_Vertical = value; }
ScrollRect::MovementType ScrollRect::get_movementType() { return m_MovementType; }
void ScrollRect::set_movementType(MovementType value) { m_MovementType = value; }
float ScrollRect::get_elasticity() { return m_Elasticity; }
void ScrollRect::set_elasticity(float value) { m_Elasticity = value; }
bool ScrollRect::get_inertia() { return m_Inertia; }
void ScrollRect::set_inertia(bool value) { m_Inertia = value; }
float ScrollRect::get_decelerationRate() { return m_DecelerationRate; }
void ScrollRect::set_decelerationRate(float value) { m_DecelerationRate = value; }
float ScrollRect::get_scrollSensitivity() { return m_ScrollSensitivity; }
void ScrollRect::set_scrollSensitivity(float value) { m_ScrollSensitivity = value; }
Ref<ScrollRect::ScrollRectEvent> ScrollRect::get_onValueChanged() { return m_OnValueChanged; }
void ScrollRect::set_onValueChanged(Ref<ScrollRectEvent> value) { m_OnValueChanged = value; }
Vector2 ScrollRect::get_velocity() { return m_Velocity; }
void ScrollRect::set_velocity(Vector2 value) { m_Velocity = value; }

Ref<Scrollbar> ScrollRect::get_horizontalScrollbar() { return m_HorizontalScrollbar; }
void ScrollRect::set_horizontalScrollbar(Ref<Scrollbar> value)
{
    // The old bar must lose its listener before the field is overwritten, or it would go on moving
    // this view. The removal is given a newly made delegate, so it relies on a match by target and
    // method rather than by identity.
    if (Ref<Scrollbar> old = m_HorizontalScrollbar; Object::op_Implicit(old))
        old->get_onValueChanged()->RemoveListener(events::OvrinAction1<float>::New<&ScrollRect::SetHorizontalNormalizedPosition>(Ref<ScrollRect>(this)).Get());
    m_HorizontalScrollbar = value;
    if (Object::op_Implicit(value))
        value->get_onValueChanged()->AddListener(events::OvrinAction1<float>::New<&ScrollRect::SetHorizontalNormalizedPosition>(Ref<ScrollRect>(this)).Get());
}
Ref<Scrollbar> ScrollRect::get_verticalScrollbar() { return m_VerticalScrollbar; }
void ScrollRect::set_verticalScrollbar(Ref<Scrollbar> value)
{
    if (Ref<Scrollbar> old = m_VerticalScrollbar; Object::op_Implicit(old))
        old->get_onValueChanged()->RemoveListener(events::OvrinAction1<float>::New<&ScrollRect::SetVerticalNormalizedPosition>(Ref<ScrollRect>(this)).Get());
    m_VerticalScrollbar = value;
    if (Object::op_Implicit(value))
        value->get_onValueChanged()->AddListener(events::OvrinAction1<float>::New<&ScrollRect::SetVerticalNormalizedPosition>(Ref<ScrollRect>(this)).Get());
}

// With no view rectangle assigned, the object's own transform serves as the view, and the result
// is kept in the field for later calls.
Ref<RectTransform> ScrollRect::get_viewRect()
{
    if (m_ViewRect.Get() == nullptr)
        m_ViewRect = tavrec::vm::As<RectTransform>(get_transform().Get());
    return m_ViewRect;
}

Vector2 ScrollRect::get_normalizedPosition() { return Vector2{get_horizontalNormalizedPosition(), get_verticalNormalizedPosition()}; }
// The axes are applied one after the other, and each call measures the bounds again, so the
// vertical step sees the content where the horizontal one left it.
void ScrollRect::set_normalizedPosition(Vector2 value)
{
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

namespace
{
// 0 with the content's lower edge on the view's, 1 with its upper edge on the view's.
float NormalizedOf(Bounds& content, Bounds& view, int axis)
{
    Vector3 contentSize = content.get_size(), viewSize = view.get_size();
    Vector3 contentMin = content.get_min(), viewMin = view.get_min();
    // With nothing hidden the division below would be by zero or change sign, so the answer is one
    // of the two ends: 1 if the content starts below the view's lower edge, else 0.
    if (ScrollAxis(contentSize, axis) <= ScrollAxis(viewSize, axis))
        return ScrollAxis(viewMin, axis) > ScrollAxis(contentMin, axis) ? 1.0f : 0.0f;
    // The share of the hidden length that lies before the view. A view from -50 to 50 over a
    // content from -150 to 150 gives (-50 + 150) / (300 - 100) = 0.5.
    return (ScrollAxis(viewMin, axis) - ScrollAxis(contentMin, axis)) / (ScrollAxis(contentSize, axis) - ScrollAxis(viewSize, axis));
}
}

float ScrollRect::get_horizontalNormalizedPosition()
{
    // The content or the view may have moved since the last measurement, so even a plain read
    // refreshes the stored bounds.
    UpdateBounds();
    return NormalizedOf(m_ContentBounds, m_ViewBounds, 0);
}
void ScrollRect::set_horizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
float ScrollRect::get_verticalNormalizedPosition()
{
    UpdateBounds();
    return NormalizedOf(m_ContentBounds, m_ViewBounds, 1);
}
void ScrollRect::set_verticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

void ScrollRect::SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
void ScrollRect::SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

// The inverse of NormalizedOf: it works out where the content's lower edge has to be for the
// wanted value and shifts the content by the difference. With a view from -50 to 50 and a content
// from -150 to 150, a value of 0.25 wants the edge at -50 - 0.25 * 200 = -100, so the content
// moves by +50. The value isn't clamped, so one outside 0 to 1 places the content past an edge.
void ScrollRect::SetNormalizedPosition(float value, int32_t axis)
{
    // Layout comes first: bounds taken before the first layout pass would describe sizes that are
    // about to change.
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    Vector3 contentSize = m_ContentBounds.get_size(), viewSize = m_ViewBounds.get_size();
    Vector3 contentMin = m_ContentBounds.get_min(), viewMin = m_ViewBounds.get_min();
    const float hidden = ScrollAxis(contentSize, axis) - ScrollAxis(viewSize, axis);
    const float wantedMin = ScrollAxis(viewMin, axis) - value * hidden;
    Ref<RectTransform> content = m_Content;
    Vector3 local = content->get_localPosition();
    const float current = ScrollAxis(local, axis);
    const float next = current + wantedMin - ScrollAxis(contentMin, axis);
    // An infinite value would put the content at infinity, beyond any later correction.
    if (!std::isfinite(next) || !(std::fabs(current - next) > 0.01f))
        return;
    // Moves of 0.01 or less have been dropped above. This keeps the scrollbar loop quiet: when
    // UpdateScrollbars sets a bar to the present position and the bar reports that same value
    // back, neither the content nor its velocity is touched.
    ScrollAxis(local, axis) = next;
    content->set_localPosition(local);
    // Leftover speed would carry the content away from the place just asked for. The other axis
    // keeps its speed.
    ScrollAxis(m_Velocity, axis) = 0;
    UpdateBounds();
}

// Connects the scrollbars and queues this view for a layout rebuild, which ends in RebuildBody,
// where the first bounds and snapshot are taken.
void ScrollRect::OnEnableBody()
{
    eventsystems::UIBehaviour::OnEnableBody();
    if (Ref<Scrollbar> bar = m_HorizontalScrollbar; Object::op_Implicit(bar))
        bar->get_onValueChanged()->AddListener(events::OvrinAction1<float>::New<&ScrollRect::SetHorizontalNormalizedPosition>(Ref<ScrollRect>(this)).Get());
    if (Ref<Scrollbar> bar = m_VerticalScrollbar; Object::op_Implicit(bar))
        bar->get_onValueChanged()->AddListener(events::OvrinAction1<float>::New<&ScrollRect::SetVerticalNormalizedPosition>(Ref<ScrollRect>(this)).Get());
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(AsScrollElement(this));
}

void ScrollRect::OnDisableBody()
{
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(AsScrollElement(this));
    if (Ref<Scrollbar> bar = m_HorizontalScrollbar; Object::op_Implicit(bar))
        bar->get_onValueChanged()->RemoveListener(events::OvrinAction1<float>::New<&ScrollRect::SetHorizontalNormalizedPosition>(Ref<ScrollRect>(this)).Get());
    if (Ref<Scrollbar> bar = m_VerticalScrollbar; Object::op_Implicit(bar))
        bar->get_onValueChanged()->RemoveListener(events::OvrinAction1<float>::New<&ScrollRect::SetVerticalNormalizedPosition>(Ref<ScrollRect>(this)).Get());
    // The layout may change while the view is disabled, so the next use after enabling has to wait
    // for, or force, a new rebuild.
    m_HasRebuiltLayout = false;
    eventsystems::UIBehaviour::OnDisableBody();
}

// A view without a live content counts as inactive. The wheel and drag handlers depend on this:
// they test IsActive and then use m_Content without a check of its own.
bool ScrollRect::IsActiveBody() { return eventsystems::UIBehaviour::IsActiveBody() && Object::op_Implicit(Ref<RectTransform>(m_Content)); }

// Acts in the PostLayout phase alone, when the layout has given the content its size. The snapshot
// is taken last, so the state reached here isn't seen as a change by the next LateUpdateBody and
// raises no value event there.
void ScrollRect::RebuildBody(CanvasUpdate executing)
{
    if (executing != CanvasUpdate::PostLayout)
        return;
    UpdateBounds();
    UpdateScrollbars(Vector2{0, 0});
    UpdatePrevData();
    m_HasRebuiltLayout = true;
}

// Forces a canvas update if no rebuild has reached this view since it was enabled. While a layout
// rebuild is running it does nothing, since forcing another from inside it would re-enter the
// rebuild.
void ScrollRect::EnsureLayoutHasRebuilt()
{
    if (!m_HasRebuiltLayout && !CanvasUpdateRegistry::IsRebuildingLayout())
        Canvas::ForceUpdateCanvases();
}

void ScrollRect::StopMovementBody() { m_Velocity = Vector2{0, 0}; }

// Turns the wheel delta into a move of the content, scaled by the sensitivity. With a sensitivity
// of 10, a delta of (0, -1) becomes (0, 1) and raises the anchored position by 10.
void ScrollRect::OnScrollBody(Ref<PointerEventData> data)
{
    if (!IsActive())
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    Vector2 delta = data->get_scrollDelta();
    delta.y = -delta.y; // a wheel turned down moves the content up
    // On a one-axis view the stronger wheel axis drives it, ties going to the view's own axis.
    if (m_Vertical && !m_Horizontal)
    {
        // The sideways amount replaces the vertical one instead of adding to it: after the flip,
        // (3, 1) scrolls a vertical view by 3, not 4.
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0;
    }
    if (m_Horizontal && !m_Vertical)
    {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0;
    }
    const Vector2 anchored = Ref<RectTransform>(m_Content)->get_anchoredPosition();
    Vector2 position = Vector2::op_Addition(anchored, Vector2::op_Multiply(delta, m_ScrollSensitivity));
    // CalculateOffset is given the move still to be made, so the correction is known before the
    // content is placed and a clamped view never shows the overshoot. An elastic view is let past
    // the edge here and pulled back by LateUpdateBody.
    if (m_MovementType == MovementType::Clamped)
        position = Vector2::op_Addition(position, CalculateOffset(Vector2::op_Subtraction(position, anchored)));
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

// A press that may become a drag stops a content that is still coasting, so it can be caught with
// the pointer.
void ScrollRect::OnInitializePotentialDragBody(Ref<PointerEventData>) { m_Velocity = Vector2{0, 0}; }

// Records where the pointer and the content stand at the start. OnDragBody works from this pair,
// not from the previous event, so rounding errors and refused moves don't add up during the drag.
void ScrollRect::OnBeginDragBody(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left || !IsActive())
        return;
    UpdateBounds();
    m_PointerStartLocalCursor = Vector2{0, 0};
    Vector2 local{0, 0};
    if (RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), eventData->get_position(), eventData->get_pressEventCamera(), local))
        m_PointerStartLocalCursor = local;
    m_ContentStartPosition = Ref<RectTransform>(m_Content)->get_anchoredPosition();
    m_Dragging = true;
}

// There is no IsActive test here: a view that became inactive during a drag must still leave the
// dragging state, or LateUpdateBody would go on holding back spring and inertia. The velocity is
// kept, and the content coasts on with it.
void ScrollRect::OnEndDragBody(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() == PointerEventData::InputButton::Left)
        m_Dragging = false;
}

void ScrollRect::OnDragBody(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left || !IsActive())
        return;
    Vector2 local{};
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), eventData->get_position(), eventData->get_pressEventCamera(), local))
        return;
    UpdateBounds();
    Vector2 position = Vector2::op_Addition(m_ContentStartPosition, Vector2::op_Subtraction(local, m_PointerStartLocalCursor));
    // The position is absolute, but the bounds describe the content where it is now, so the offset
    // is taken for the difference between the two.
    const Vector2 offset = CalculateOffset(Vector2::op_Subtraction(position, Ref<RectTransform>(m_Content)->get_anchoredPosition()));
    position = Vector2::op_Addition(position, offset);
    // Adding the offset has put the content exactly on the edge. An elastic view gives back part
    // of the overshoot: dragged 100 past the edge of a view 100 long, the offset is -100,
    // RubberDelta gives about -35.5, and the content ends about 35.5 past the edge.
    if (m_MovementType == MovementType::Elastic)
    {
        const Vector3 viewSize = m_ViewBounds.get_size();
        if (offset.x != 0)
            position.x -= RubberDelta(offset.x, viewSize.x);
        if (offset.y != 0)
            position.y -= RubberDelta(offset.y, viewSize.y);
    }
    SetContentAnchoredPosition(position);
}

// The common way to place the content for wheel, drag and inertia. A disabled axis keeps its
// present coordinate whatever the caller asks for, and the bounds are measured again after a real
// move so that later steps in the same frame see it.
void ScrollRect::SetContentAnchoredPositionBody(Vector2 position)
{
    Ref<RectTransform> content = m_Content;
    const Vector2 current = content->get_anchoredPosition();
    if (!m_Horizontal)
        position.x = current.x;
    if (!m_Vertical)
        position.y = current.y;
    // Nothing brings a content back from a non-finite place: such a move is refused.
    if (IsFinite(position) && Vector2::op_Inequality(position, current))
    {
        content->set_anchoredPosition(position);
        UpdateBounds();
    }
}

// Runs in a fixed order: measure, move by spring or inertia, take the drag speed, then report
// changes. The speed and the change test both need the snapshot of the last reported state, so
// UpdatePrevData has to come at the end.
void ScrollRect::LateUpdateBody()
{
    if (!Object::op_Implicit(Ref<RectTransform>(m_Content)))
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float dt = Time::get_unscaledDeltaTime();
    // A zero move asks how far the content is out of place now; this offset drives the spring and
    // also shortens the scrollbars below.
    const Vector2 offset = CalculateOffset(Vector2{0, 0});
    const Vector2 zero{0, 0};
    if (!m_Dragging && (Vector2::op_Inequality(offset, zero) || Vector2::op_Inequality(m_Velocity, zero)))
    {
        Ref<RectTransform> content = m_Content;
        const Vector2 anchored = content->get_anchoredPosition();
        Vector2 position = anchored;
        for (int axis = 0; axis < 2; ++axis)
        {
            // A reference into m_Velocity, so what SmoothDamp and the deceleration write to it is
            // kept for the next frame.
            float& speed = ScrollAxis(m_Velocity, axis);
            if (m_MovementType == MovementType::Elastic && ScrollAxis(offset, axis) != 0)
            {
                const float current = ScrollAxis(anchored, axis);
                ScrollAxis(position, axis) = Mathf::SmoothDamp(current, current + ScrollAxis(offset, axis), speed, m_Elasticity,
                                                               std::numeric_limits<float>::infinity(), dt);
            }
            else if (m_Inertia)
            {
                // Raising the rate to the power of the time step makes the slowdown independent of
                // the frame rate. At a rate of 0.25, half a second halves the speed, whether taken
                // in one frame or in thirty. Decay alone would never reach 0, so a speed below 1
                // unit per second is cut off.
                speed *= Mathf::Pow(m_DecelerationRate, dt);
                if (std::fabs(speed) < 1)
                    speed = 0;
                ScrollAxis(position, axis) += speed * dt;
            }
            else
                speed = 0;
            // A stored rate or elasticity that gives NaN stops the movement rather than keep it.
            if (!std::isfinite(speed))
                speed = 0;
        }
        if (Vector2::op_Inequality(m_Velocity, zero))
        {
            if (m_MovementType == MovementType::Clamped)
                position = Vector2::op_Addition(position, CalculateOffset(Vector2::op_Subtraction(position, anchored)));
            SetContentAnchoredPosition(position);
        }
    }
    // A step of 0 (the frame after a clock reset, a scripted clock) has no speed to measure.
    if (m_Dragging && m_Inertia && dt > 0)
    {
        // The raw speed of a single frame is jumpy, so only part of it is blended in. In a step of
        // 0.02 seconds a move of 4 units is a speed of 200, and the blend takes 0.2 of the way
        // there: from rest the velocity becomes 40. This is the speed the content coasts with
        // after release.
        const Vector2 moved = Vector2::op_Division(Vector2::op_Subtraction(Ref<RectTransform>(m_Content)->get_anchoredPosition(), m_PrevPosition), dt);
        const Vector2 blended = Vector2::Lerp(m_Velocity, moved, dt * 10);
        m_Velocity = IsFinite(blended) ? blended : zero;
    }
    if (Bounds::op_Inequality(m_ViewBounds, m_PrevViewBounds) || Bounds::op_Inequality(m_ContentBounds, m_PrevContentBounds) ||
        Vector2::op_Inequality(Ref<RectTransform>(m_Content)->get_anchoredPosition(), m_PrevPosition))
    {
        UpdateScrollbars(offset);
        // The scrollbars' listeners may have destroyed this view or its content.
        if (IsDestroyed() || !Object::op_Implicit(Ref<RectTransform>(m_Content)))
            return;
        // The position is read after the scrollbars have been set, so listeners get the place the
        // content really has, including any move the bars' own listeners made.
        Ref<ScrollRectEvent>(m_OnValueChanged)->Invoke(get_normalizedPosition());
        if (IsDestroyed())
            return;
        // Taken after the callbacks, so a move that a listener made through this view's normalized
        // position is already in the snapshot and doesn't raise the event again in the next frame.
        UpdatePrevData();
    }
}

// Sets each bar's length to the visible share of the content, and its value to the normalized
// position. The amount the content is out of place shortens the bar: a view of 100 over a content
// of 400, pulled 20 past its edge, gives (100 - 20) / 400 = 0.2. A content without length fills
// the bar.
void ScrollRect::UpdateScrollbars(Vector2 offset)
{
    if (Ref<Scrollbar> bar = m_HorizontalScrollbar; Object::op_Implicit(bar))
    {
        const float contentSize = m_ContentBounds.get_size().x;
        bar->set_size(contentSize > 0 ? Mathf::Clamp01((m_ViewBounds.get_size().x - std::fabs(offset.x)) / contentSize) : 1);
        // May run listeners, this view's own among them, which can move the content. The vertical
        // part therefore reads the bounds afresh.
        bar->set_value(get_horizontalNormalizedPosition());
    }
    // The horizontal scrollbar's listeners may have destroyed this view.
    if (IsDestroyed())
        return;
    if (Ref<Scrollbar> bar = m_VerticalScrollbar; Object::op_Implicit(bar))
    {
        const float contentSize = m_ContentBounds.get_size().y;
        bar->set_size(contentSize > 0 ? Mathf::Clamp01((m_ViewBounds.get_size().y - std::fabs(offset.y)) / contentSize) : 1);
        bar->set_value(get_verticalNormalizedPosition());
    }
}

void ScrollRect::UpdatePrevData()
{
    Ref<RectTransform> content = m_Content;
    // The content may be missing here: the value event's listeners can have destroyed it just
    // before.
    m_PrevPosition = Object::op_Implicit(content) ? content->get_anchoredPosition() : Vector2{0, 0};
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

// Stores the view's and the content's boxes in the view's local space, the state that offsets,
// normalized positions and bar sizes are worked out from.
void ScrollRect::UpdateBounds()
{
    Rect view = get_viewRect()->get_rect();
    const Vector2 centre = view.get_center(), size = view.get_size();
    m_ViewBounds = BoxOf(Vector3{centre.x, centre.y, 0}, Vector3{size.x, size.y, 0});
    m_ContentBounds = GetBounds();
    Ref<RectTransform> content = m_Content;
    if (!Object::op_Implicit(content))
        return;
    // Padded to at least the view's size; the content's pivot decides the direction of growth.
    Vector3 contentSize = m_ContentBounds.get_size();
    Vector3 contentCentre = m_ContentBounds.get_center();
    const Vector3 viewSize = m_ViewBounds.get_size();
    const Vector2 pivot = content->get_pivot();
    for (int axis = 0; axis < 2; ++axis)
    {
        const float excess = ScrollAxis(viewSize, axis) - ScrollAxis(contentSize, axis);
        if (excess > 0)
        {
            // Moves the centre so that the edge on the pivot's side stays put. For a view of 100
            // and a content from 0 to 60 with its pivot at 1, the excess is 40 and the centre goes
            // from 30 to 10, giving -40 to 60: the upper edge holds. Without the padding, a small
            // content would be out of place at one edge or the other wherever it stood.
            ScrollAxis(contentCentre, axis) -= excess * (ScrollAxis(pivot, axis) - 0.5f);
            ScrollAxis(contentSize, axis) = ScrollAxis(viewSize, axis);
        }
    }
    m_ContentBounds.set_size(contentSize);
    m_ContentBounds.set_center(contentCentre);
}

// Takes the content's four world corners into the view's local space and returns the upright box
// around them, so a content that is rotated or scaled against the view is still measured in the
// view's units. Without a content the box is empty.
Bounds ScrollRect::GetBounds()
{
    Ref<RectTransform> content = m_Content;
    if (!Object::op_Implicit(content))
        return Bounds{};
    Ref<tavrec::vm::ArrayOf<Vector3>> corners = m_Corners;
    content->GetWorldCorners(corners);
    Matrix4x4 toLocal = get_viewRect()->get_worldToLocalMatrix();
    constexpr float kLargest = std::numeric_limits<float>::max();
    // Starting from the opposite extremes lets the first corner replace both values.
    Vector3 min{kLargest, kLargest, kLargest};
    Vector3 max{-kLargest, -kLargest, -kLargest};
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector3 corner = toLocal.MultiplyPoint3x4(corners->Get(i));
        min = Vector3::Min(corner, min);
        max = Vector3::Max(corner, max);
    }
    // An empty box at the minimum, then stretched to the maximum, spans exactly from one to the
    // other.
    Bounds box = BoxOf(min, Vector3{0, 0, 0});
    box.Encapsulate(max);
    return box;
}

// Returns the correction that, added to a move of delta, keeps the content covering the view; zero
// means the move is fine. For a view from 0 to 100 and a content from 0 to 300, a delta of 30
// opens a gap of 30 at the lower edge and gives -30. UpdateBounds has made the content at least as
// long as the view, so a gap can open at one end of an axis but not at both. Disabled axes and
// unrestricted movement give zero.
Vector2 ScrollRect::CalculateOffset(Vector2 delta)
{
    Vector2 offset{0, 0};
    if (m_MovementType == MovementType::Unrestricted)
        return offset;
    const Vector3 contentMin3 = m_ContentBounds.get_min(), contentMax3 = m_ContentBounds.get_max();
    const Vector3 viewMin = m_ViewBounds.get_min(), viewMax = m_ViewBounds.get_max();
    const Vector2 contentMin{contentMin3.x + delta.x, contentMin3.y + delta.y};
    const Vector2 contentMax{contentMax3.x + delta.x, contentMax3.y + delta.y};
    if (m_Horizontal)
    {
        if (contentMin.x > viewMin.x)
            offset.x = viewMin.x - contentMin.x;
        else if (contentMax.x < viewMax.x)
            offset.x = viewMax.x - contentMax.x;
    }
    if (m_Vertical)
    {
        if (contentMax.y < viewMax.y)
            offset.y = viewMax.y - contentMax.y;
        else if (contentMin.y > viewMin.y)
            offset.y = viewMin.y - contentMin.y;
    }
    return offset;
}

// Resistance that grows with the distance: the result keeps the sign of the overshoot and
// approaches the view's size without reaching it. In a view of 100, an overshoot of 100 gives
// about 35.5 and one of 1000 about 84.6.
float ScrollRect::RubberDeltaBody(float overStretching, float viewSize)
{
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * Mathf::Sign(overStretching);
}
}
