/*
 * Turns presses, drags, axis moves and script calls into a value from 0 to 1 and shows it by
 * placing a handle inside its parent rectangle. Those inputs meet in Set, which clamps, stores,
 * redraws and then notifies. UpdateVisuals writes value and size into the handle's anchors, and
 * UpdateDrag does the reverse sum from a pointer position. Both need the container that
 * UpdateCachedReferences takes from the handle's parent, so it must run first whenever the handle
 * changes. A held press is repeated by a coroutine that lives as long as
 * isPointerDownAndNotDragging is set.
 */
#include "Managed/UI/Controls/Scrollbar.tav.h"

#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/Controls/AxisControl.h"
#include "Managed/UI/Controls/Selectable.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/Utility/SetPropertyUtility.tav.h"
#include "libtavrec/vm/Exception.h"

#include <cmath>

namespace ovrinengine::ui
{
using eventsystems::AxisEventData;
using eventsystems::PointerEventData;
using tavrec::vm::ObjectRef;
using tavrec::vm::Ref;

namespace
{
float ScrollbarComponent(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
void SetScrollbarComponent(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }
}

void Scrollbar::ScrollEvent::CtorBody() {}
void Scrollbar::CtorBody() {}

Ref<RectTransform> Scrollbar::get_handleRect() { return m_HandleRect; }
void Scrollbar::set_handleRect(Ref<RectTransform> value)
{
    Ref<RectTransform> current = m_HandleRect;
    if (!SetPropertyUtility::SetClass(current, value))
        return;
    m_HandleRect = current;
    // The container has to be looked up before drawing, or the new handle would be placed by the
    // old handle's parent.
    UpdateCachedReferences();
    UpdateVisuals();
}
Scrollbar::Direction Scrollbar::get_direction() { return m_Direction; }
void Scrollbar::set_direction(Direction value)
{
    if (SetPropertyUtility::SetStruct(m_Direction, value))
        UpdateVisuals();
}
float Scrollbar::get_value()
{
    if (m_NumberOfSteps > 1)
        return std::round(m_Value * static_cast<float>(m_NumberOfSteps - 1)) / static_cast<float>(m_NumberOfSteps - 1);
    return m_Value;
}
void Scrollbar::set_value(float value) { Set(value, true); }
float Scrollbar::get_size() { return m_Size; }
void Scrollbar::set_size(float value)
{
    // A non-finite size would drive NaN anchors into the handle, as a NaN value would.
    if (std::isfinite(value) && SetPropertyUtility::SetStruct(m_Size, Mathf::Clamp01(value)))
        UpdateVisuals();
}
int32_t Scrollbar::get_numberOfSteps() { return m_NumberOfSteps; }
void Scrollbar::set_numberOfSteps(int32_t value)
{
    if (!SetPropertyUtility::SetStruct(m_NumberOfSteps, value))
        return;
    Set(m_Value, true);
    // Set may return without drawing although the handle has to move. With 0.5 stored, going from
    // 4 steps to 5 changes the shown value from about 0.67 to 0.5; that equals the stored value,
    // so Set sees no change.
    UpdateVisuals();
}
Ref<Scrollbar::ScrollEvent> Scrollbar::get_onValueChanged() { return m_OnValueChanged; }
void Scrollbar::set_onValueChanged(Ref<ScrollEvent> value) { m_OnValueChanged = value; }

// Stored directions out of range read as horizontal and not reversed.
Scrollbar::Axis Scrollbar::get_axis()
{
    return m_Direction == Direction::BottomToTop || m_Direction == Direction::TopToBottom ? Axis::Vertical : Axis::Horizontal;
}
bool Scrollbar::get_reverseValue() { return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom; }
// The distance of one keyboard or gamepad move: 5 steps lie 0.25 apart, and a continuous bar moves
// by a tenth.
float Scrollbar::get_stepSize() { return m_NumberOfSteps > 1 ? 1.0f / static_cast<float>(m_NumberOfSteps - 1) : 0.1f; }

void Scrollbar::Set(float input, bool sendCallback)
{
    // A non-finite input would store NaN, fire on every call (NaN never equals itself) and drive
    // NaN anchors into the handle: the old value stays.
    if (!std::isfinite(input))
        return;
    // The old stored value against the new stepped one: with steps an input that rounds to the
    // stored value changes it silently.
    const float before = m_Value;
    // Stored before get_value is called, since that reads the field. Callers may pass values past
    // either end, as a drag beyond the track does, and rely on this clamp.
    m_Value = Mathf::Clamp01(input);
    const float stepped = get_value();
    if (before == stepped)
        return;
    // The handle is placed before listeners run, so they find the bar already in its new state.
    UpdateVisuals();
    if (sendCallback)
        Ref<ScrollEvent>(m_OnValueChanged)->Invoke(stepped);
}

// Finds the rectangle the handle moves in, its parent's. The field is cleared first so that a
// missing handle or parent leaves no stale container; drawing and dragging do nothing while it is
// null.
void Scrollbar::UpdateCachedReferences()
{
    m_ContainerRect = nullptr;
    if (Ref<RectTransform> handle = m_HandleRect; Object::op_Implicit(handle))
    {
        if (Ref<Transform> parent = handle->get_parent(); parent.Get() != nullptr)
            m_ContainerRect = parent->GetComponent<RectTransform>();
    }
}

void Scrollbar::UpdateVisuals()
{
    // Gives up the hold on the old handle's anchors even when there is nothing to draw below.
    m_Tracker.Clear();
    if (!Object::op_Implicit(Ref<RectTransform>(m_ContainerRect)))
        return;
    Ref<RectTransform> handle = m_HandleRect;
    m_Tracker.Add(this, handle, DrivenTransformProperties::Anchors);
    const int along = static_cast<int>(get_axis());
    Vector2 anchorMin{0, 0};
    Vector2 anchorMax{1, 1};
    // The handle covers the size, which leaves 1 - size for it to travel. At value 0.5 and size
    // 0.2 the movement is 0.4 and the anchors are 0.4 and 0.6. Reversed, a value of 0.25 gives a
    // movement of 0.2 and anchors of 0.6 and 0.8, counted from the far end. Across the bar the
    // anchors stay at 0 and 1.
    const float movement = get_value() * (1 - m_Size);
    if (get_reverseValue())
    {
        SetScrollbarComponent(anchorMin, along, 1 - movement - m_Size);
        SetScrollbarComponent(anchorMax, along, 1 - movement);
    }
    else
    {
        SetScrollbarComponent(anchorMin, along, movement);
        SetScrollbarComponent(anchorMax, along, movement + m_Size);
    }
    handle->set_anchorMin(anchorMin);
    handle->set_anchorMax(anchorMax);
}

void Scrollbar::OnEnableBody()
{
    Selectable::OnEnableBody();
    // No setter lets a non-finite value or size in, but stored data may hold one: it reads as a new
    // scrollbar's, so NaN never reaches the handle's anchors.
    if (!std::isfinite(m_Value))
        m_Value = 1;
    if (!std::isfinite(m_Size))
        m_Size = 0.2f;
    UpdateCachedReferences();
    // Brings a stored value into range without telling listeners, since enabling isn't a change
    // made by the user. Set skips drawing when the value is unchanged, so the handle is drawn
    // separately after it.
    Set(m_Value, false);
    UpdateVisuals();
}

void Scrollbar::OnDisableBody()
{
    m_Tracker.Clear();
    Selectable::OnDisableBody();
}

void Scrollbar::OnRectTransformDimensionsChangeBody() { UpdateVisuals(); }

void Scrollbar::RebuildBody(CanvasUpdate) {}

bool Scrollbar::MayDrag(Ref<PointerEventData> eventData)
{
    return IsActive() && IsInteractable() && eventData->get_button() == PointerEventData::InputButton::Left;
}

// Without the threshold the handle follows the pointer from the first movement instead of jumping
// after a short delay.
void Scrollbar::OnInitializePotentialDragBody(Ref<PointerEventData> eventData) { eventData->set_useDragThreshold(false); }

void Scrollbar::OnBeginDragBody(Ref<PointerEventData> eventData)
{
    // Cleared before the tests, so the press repeat ends even if this drag is then refused.
    isPointerDownAndNotDragging = false;
    if (!MayDrag(eventData) || !Object::op_Implicit(Ref<RectTransform>(m_ContainerRect)))
        return;
    m_Offset = Vector2{0, 0};
    Ref<RectTransform> handle = m_HandleRect;
    Vector2 local{};
    // A grab on the handle keeps its point under the pointer; one beside it centres the handle there.
    if (RectTransformUtility::RectangleContainsScreenPoint(handle, eventData->get_position(), eventData->get_enterEventCamera()) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, eventData->get_position(), eventData->get_pressEventCamera(), local))
        m_Offset = Vector2::op_Subtraction(local, handle->get_rect().get_center());
}

void Scrollbar::OnDragBody(Ref<PointerEventData> eventData)
{
    if (MayDrag(eventData) && Object::op_Implicit(Ref<RectTransform>(m_ContainerRect)))
        UpdateDrag(eventData);
}

// Works out the value that puts the handle under the pointer, less the grab offset kept by
// OnBeginDragBody.
void Scrollbar::UpdateDrag(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    Ref<RectTransform> container = m_ContainerRect;
    if (!Object::op_Implicit(container))
        return;
    Vector2 local{};
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(container, eventData->get_position(), eventData->get_pressEventCamera(), local))
        return;
    Ref<RectTransform> handle = m_HandleRect;
    Rect track = container->get_rect();
    const int along = static_cast<int>(get_axis());
    // Where the lower-left corner of the handle's anchored area would sit.
    const float anchoredHalf = (ScrollbarComponent(handle->get_rect().get_size(), along) - ScrollbarComponent(handle->get_sizeDelta(), along)) * 0.5f;
    // The anchored area is the handle's size without its sizeDelta, and half of it leads from the
    // centre to the corner. For a track of 200 starting at -100 and a handle of size 0.2, 40 long
    // with no sizeDelta, a pointer at 0 gives a corner at 0 + 100 - 20 = 80. The remaining travel
    // is 160, so the value is 0.5.
    const float corner = ScrollbarComponent(local, along) - ScrollbarComponent(m_Offset, along) - ScrollbarComponent(track.get_position(), along) - anchoredHalf;
    const float remaining = ScrollbarComponent(track.get_size(), along) * (1 - m_Size);
    // A handle as long as its track has nowhere to go. The negated test also turns away NaN.
    if (!(remaining > 0))
        return;
    const float fraction = corner / remaining;
    Set(get_reverseValue() ? 1 - fraction : fraction, true);
}

void Scrollbar::OnPointerDownBody(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDownBody(eventData);
    // A repeat still running from an earlier press would step again each frame: one repeat at a time.
    if (Ref<Coroutine> running = m_PointerDownRepeat; running.Get() != nullptr)
        StopCoroutine(running);
    m_PointerDownRepeat = nullptr;
    // Set before the coroutine starts, because the repeat ends as soon as it finds the flag
    // cleared.
    isPointerDownAndNotDragging = true;
    m_PointerDownRepeat = StartCoroutine(ClickRepeat(eventData));
}

void Scrollbar::OnPointerUpBody(Ref<PointerEventData> eventData)
{
    Selectable::OnPointerUpBody(eventData);
    // The repeat isn't stopped here; it sees the flag at its next step and ends itself.
    isPointerDownAndNotDragging = false;
}

Ref<tavrec::vm::corlib::IEnumerator> Scrollbar::ClickRepeat(Ref<PointerEventData> eventData)
{
    return tavrec::vm::New<Repeat>(Ref<Scrollbar>(this), eventData);
}

// Moves the value by one handle length towards the pointer. Once the handle lies under the pointer
// nothing more happens, so a held press pages up to that point and stops there.
void Scrollbar::StepTowardsPointer(Ref<PointerEventData> eventData)
{
    Ref<RectTransform> handle = m_HandleRect;
    if (!Object::op_Implicit(handle))
        return;
    Vector2 local{};
    if (RectTransformUtility::RectangleContainsScreenPoint(handle, eventData->get_position(), eventData->get_enterEventCamera()) ||
        !RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, eventData->get_position(), eventData->get_pressEventCamera(), local))
        return;
    // Relative to the handle's pivot: the sign tells on which side of the handle the pointer is.
    const bool below = ScrollbarComponent(local, static_cast<int>(get_axis())) < 0;
    // On a reversed bar the sides change places. At value 0.5 and size 0.2, a pointer on the lower
    // side gives 0.3, or 0.7 when the bar is reversed.
    const bool lower = below != get_reverseValue();
    Set(lower ? get_value() - m_Size : get_value() + m_Size, true);
}

void Scrollbar::Repeat::CtorBody(Ref<Scrollbar> scrollbar, Ref<PointerEventData> eventData)
{
    m_Scrollbar = scrollbar;
    m_EventData = eventData;
}

// Takes one step per call and then waits for the end of the frame, so a held press steps once a
// frame. The event's position is read anew at each step.
bool Scrollbar::Repeat::MoveNextBody()
{
    m_Current = nullptr;
    Ref<Scrollbar> scrollbar = m_Scrollbar;
    // Ends with the release or a drag start; also when the scrollbar has been destroyed.
    if (!Object::op_Implicit(scrollbar) || !scrollbar->isPointerDownAndNotDragging)
    {
        // A finished repeat removes itself from the scrollbar, so the next press has no old
        // coroutine to stop.
        if (Object::op_Implicit(scrollbar))
            scrollbar->m_PointerDownRepeat = nullptr;
        return false;
    }
    scrollbar->StepTowardsPointer(m_EventData);
    m_Current = tavrec::vm::New<WaitForEndOfFrame>();
    return true;
}

ObjectRef Scrollbar::Repeat::get_CurrentBody() { return m_Current; }

void Scrollbar::Repeat::ResetBody()
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateNotSupported(nullptr));
}

// A bar that is inactive or not interactable passes the move on as navigation. Otherwise
// AxisMoveOf decides between navigating, ignoring the move and stepping. A step starts from the
// snapped value, not the stored one, so a stepped bar goes from step to step.
void Scrollbar::OnMoveBody(Ref<AxisEventData> eventData)
{
    const AxisMove move = IsActive() && IsInteractable() ? AxisMoveOf(*this, eventData->get_moveDir(), get_axis() == Axis::Horizontal) : AxisMove::Navigate;
    if (move == AxisMove::Navigate)
        Selectable::OnMoveBody(eventData);
    else if (move != AxisMove::Nothing)
        Set(get_value() + AxisStep(move, get_reverseValue(), get_stepSize()), true);
}

// In the four lookups below, a null result keeps the selection on this bar, leaving the move free
// to change the value; otherwise the usual search of Selectable runs.
Ref<Selectable> Scrollbar::FindSelectableOnLeftBody()
{
    return KeepsMovesAlong(*this, get_axis() == Axis::Horizontal, true) ? nullptr : Selectable::FindSelectableOnLeftBody();
}
Ref<Selectable> Scrollbar::FindSelectableOnRightBody()
{
    return KeepsMovesAlong(*this, get_axis() == Axis::Horizontal, true) ? nullptr : Selectable::FindSelectableOnRightBody();
}
Ref<Selectable> Scrollbar::FindSelectableOnUpBody()
{
    return KeepsMovesAlong(*this, get_axis() == Axis::Horizontal, false) ? nullptr : Selectable::FindSelectableOnUpBody();
}
Ref<Selectable> Scrollbar::FindSelectableOnDownBody()
{
    return KeepsMovesAlong(*this, get_axis() == Axis::Horizontal, false) ? nullptr : Selectable::FindSelectableOnDownBody();
}

void Scrollbar::SetDirection(Direction value, bool includeRectLayouts)
{
    // The old axis and reversal have to be read before set_direction overwrites them: the flip of
    // the layout needs both the state before and the state after.
    const Axis oldAxis = get_axis();
    const bool oldReverse = get_reverseValue();
    set_direction(value);
    if (includeRectLayouts)
        FlipLayoutForDirection(*this, static_cast<int32_t>(oldAxis), oldReverse, static_cast<int32_t>(get_axis()), get_reverseValue());
}
}
