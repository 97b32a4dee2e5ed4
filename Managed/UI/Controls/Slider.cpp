/*
 * Maps a number between two bounds to the anchors of a fill and a handle, and maps pointer drags
 * and directional moves back to that number. Value changes go through Set, which clamps, rounds,
 * stores, redraws and then notifies. UpdateVisuals relies on the containers found by
 * UpdateCachedReferences, so that must run first whenever the fill or handle changes. Pressing,
 * selection and navigation come from Selectable, with the moves along the slider's own axis
 * diverted to change the value.
 */
#include "Managed/UI/Controls/Slider.tav.h"

#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/Controls/AxisControl.h"
#include "Managed/UI/Controls/Selectable.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/Graphics/Image.tav.h"
#include "Managed/UI/Utility/SetPropertyUtility.tav.h"

#include <cmath>

namespace ovrinengine::ui
{
using eventsystems::AxisEventData;
using eventsystems::PointerEventData;
using tavrec::vm::Ref;

namespace
{
// Axis 0 is x and any other value is y, which lets the drawing and drag code serve horizontal and
// vertical sliders alike.
float SliderComponent(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
void SetSliderComponent(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }
}

void Slider::SliderEvent::CtorBody() {}
void Slider::CtorBody() {}

Ref<RectTransform> Slider::get_fillRect() { return m_FillRect; }
void Slider::set_fillRect(Ref<RectTransform> value)
{
    Ref<RectTransform> current = m_FillRect;
    if (!SetPropertyUtility::SetClass(current, value))
        return;
    m_FillRect = current;
    // The cached container must match the new rectangle before anything is drawn, since
    // UpdateVisuals places the fill through it.
    UpdateCachedReferences();
    UpdateVisuals();
}
Ref<RectTransform> Slider::get_handleRect() { return m_HandleRect; }
void Slider::set_handleRect(Ref<RectTransform> value)
{
    Ref<RectTransform> current = m_HandleRect;
    if (!SetPropertyUtility::SetClass(current, value))
        return;
    m_HandleRect = current;
    UpdateCachedReferences();
    UpdateVisuals();
}
Slider::Direction Slider::get_direction() { return m_Direction; }
void Slider::set_direction(Direction value)
{
    // The value itself does not change, so only the anchors are redrawn and no listener is called.
    if (SetPropertyUtility::SetStruct(m_Direction, value))
        UpdateVisuals();
}
float Slider::get_minValue() { return m_MinValue; }
// A non-finite bound would make every normalised value NaN and drive NaN anchors into the handle:
// the old bound stays.
void Slider::set_minValue(float value)
{
    if (!std::isfinite(value) || !SetPropertyUtility::SetStruct(m_MinValue, value))
        return;
    // Fits the stored value to the new bound and notifies if it moved: raising the minimum to 0.5
    // turns 0.2 into 0.5.
    Set(m_Value, true);
    // Needed even when Set returned early: 5 within 0 to 10 sits at 0.5, but at 0.25 once the
    // maximum is 20, though the value is the same.
    UpdateVisuals();
}
float Slider::get_maxValue() { return m_MaxValue; }
void Slider::set_maxValue(float value)
{
    if (!std::isfinite(value) || !SetPropertyUtility::SetStruct(m_MaxValue, value))
        return;
    Set(m_Value, true);
    UpdateVisuals();
}
bool Slider::get_wholeNumbers() { return m_WholeNumbers; }
void Slider::set_wholeNumbers(bool value)
{
    if (!SetPropertyUtility::SetStruct(m_WholeNumbers, value))
        return;
    // Switching whole numbers on rounds the stored value, so 2.6 becomes 3 and listeners hear of
    // it.
    Set(m_Value, true);
    UpdateVisuals();
}
// Rounds on reading too, so a fraction still in the field is not seen while whole numbers are on.
float Slider::get_value() { return m_WholeNumbers ? std::round(m_Value) : m_Value; }
void Slider::set_value(float value) { Set(value, true); }
float Slider::get_normalizedValue()
{
    // Stored bounds that are not finite read as the minimum, as a stored value that is not does.
    if (!std::isfinite(m_MinValue) || !std::isfinite(m_MaxValue) || Mathf::Approximately(m_MinValue, m_MaxValue))
        return 0;
    // A value of 15 between 10 and 20 reads as 0.5. Equal bounds were answered with 0 above
    // because they leave no span to divide by.
    return Mathf::InverseLerp(m_MinValue, m_MaxValue, get_value());
}
void Slider::set_normalizedValue(float value)
{
    // The interpolation would read NaN as 0: a non-finite input keeps the value, as Set does.
    if (std::isfinite(value))
        Set(Mathf::Lerp(m_MinValue, m_MaxValue, value), true);
}
Ref<Slider::SliderEvent> Slider::get_onValueChanged() { return m_OnValueChanged; }
void Slider::set_onValueChanged(Ref<SliderEvent> value) { m_OnValueChanged = value; }

// Stored directions out of range read as horizontal and not reversed.
Slider::Axis Slider::get_axis()
{
    return m_Direction == Direction::BottomToTop || m_Direction == Direction::TopToBottom ? Axis::Vertical : Axis::Horizontal;
}
bool Slider::get_reverseValue() { return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom; }
// A directional move covers a tenth of the range, 0.5 for 0 to 5, or exactly 1 with whole numbers.
float Slider::get_stepSize() { return m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f; }

void Slider::Set(float input, bool sendCallback)
{
    // A non-finite input would store NaN, fire on every call (NaN never equals itself) and drive
    // NaN anchors into the handle: the old value stays.
    if (!std::isfinite(input))
        return;
    float next = Mathf::Clamp(input, m_MinValue, m_MaxValue);
    if (m_WholeNumbers)
        next = std::round(next);
    // An unchanged result ends here, so repeated input at a bound fires nothing, and a listener
    // that writes the same value back does not loop.
    if (m_Value == next)
        return;
    // The value is stored and drawn before listeners run, so one that reads the slider sees the
    // new state.
    m_Value = next;
    UpdateVisuals();
    if (sendCallback)
        Ref<SliderEvent>(m_OnValueChanged)->Invoke(next);
}

// Finds the parents that the fill and the handle are anchored in. A missing fill or handle clears
// its container, which is what makes UpdateVisuals and UpdateDrag pass over it.
void Slider::UpdateCachedReferences()
{
    if (Ref<RectTransform> fill = m_FillRect; Object::op_Implicit(fill))
    {
        m_FillTransform = fill->get_transform();
        m_FillImage = fill->GetComponent<Image>();
        if (Ref<Transform> parent = Ref<Transform>(m_FillTransform)->get_parent(); parent.Get() != nullptr)
            m_FillContainerRect = parent->GetComponent<RectTransform>();
    }
    else
    {
        m_FillContainerRect = nullptr;
        m_FillImage = nullptr;
    }
    if (Ref<RectTransform> handle = m_HandleRect; Object::op_Implicit(handle))
    {
        m_HandleTransform = handle->get_transform();
        if (Ref<Transform> parent = Ref<Transform>(m_HandleTransform)->get_parent(); parent.Get() != nullptr)
            m_HandleContainerRect = parent->GetComponent<RectTransform>();
    }
    else
    {
        m_HandleContainerRect = nullptr;
    }
}

void Slider::UpdateVisuals()
{
    // Releases the rectangles claimed by the previous call, so one that has since been replaced is
    // no longer marked as driven.
    m_Tracker.Clear();
    const int along = static_cast<int>(get_axis());
    const float normalized = get_normalizedValue();
    if (Object::op_Implicit(Ref<RectTransform>(m_FillContainerRect)))
    {
        Ref<RectTransform> fill = m_FillRect;
        m_Tracker.Add(this, fill, DrivenTransformProperties::Anchors);
        // Starts from the full container and moves just one edge along the axis. At 0.3 a
        // horizontal fill spans x from 0 to 0.3; reversed, it spans 0.7 to 1. A Filled image keeps
        // the full anchors and shows the fraction through its fill amount.
        Vector2 anchorMin{0, 0};
        Vector2 anchorMax{1, 1};
        Ref<Image> image = m_FillImage;
        if (Object::op_Implicit(image) && image->get_type() == Image::ImageType::Filled)
            image->set_fillAmount(normalized);
        else if (get_reverseValue())
            SetSliderComponent(anchorMin, along, 1 - normalized);
        else
            SetSliderComponent(anchorMax, along, normalized);
        fill->set_anchorMin(anchorMin);
        fill->set_anchorMax(anchorMax);
    }
    if (Object::op_Implicit(Ref<RectTransform>(m_HandleContainerRect)))
    {
        Ref<RectTransform> handle = m_HandleRect;
        m_Tracker.Add(this, handle, DrivenTransformProperties::Anchors);
        Vector2 anchorMin{0, 0};
        Vector2 anchorMax{1, 1};
        // Both anchors get the same position along the axis, so the handle sits at a point there
        // while it stretches across the other axis.
        const float at = get_reverseValue() ? 1 - normalized : normalized;
        SetSliderComponent(anchorMin, along, at);
        SetSliderComponent(anchorMax, along, at);
        handle->set_anchorMin(anchorMin);
        handle->set_anchorMax(anchorMax);
    }
}

void Slider::OnEnableBody()
{
    Selectable::OnEnableBody();
    // No setter lets a non-finite value in, but stored data may hold one: it reads as the minimum,
    // so NaN never reaches the fill's and the handle's anchors.
    if (!std::isfinite(m_Value))
        m_Value = m_MinValue;
    // Has to precede Set, which may draw at once.
    UpdateCachedReferences();
    // Fits the loaded value to the bounds without notifying, so enabling a slider is not reported
    // as a change.
    Set(m_Value, false);
    // Set draws nothing when the value already fits, so the first drawing is requested here.
    UpdateVisuals();
}

void Slider::OnDisableBody()
{
    m_Tracker.Clear();
    Selectable::OnDisableBody();
}

void Slider::OnRectTransformDimensionsChangeBody()
{
    Selectable::OnRectTransformDimensionsChangeBody();
    UpdateVisuals();
}

void Slider::RebuildBody(CanvasUpdate) {}

// Shared gate for presses and drags. A press that fails it does not reach Selectable either, so it
// neither selects nor presses the slider.
bool Slider::MayDrag(Ref<PointerEventData> eventData)
{
    return IsActive() && IsInteractable() && eventData->get_button() == PointerEventData::InputButton::Left;
}

// Without the threshold, the handle follows even the smallest movement instead of jumping once the
// pointer has gone far enough.
void Slider::OnInitializePotentialDragBody(Ref<PointerEventData> eventData) { eventData->set_useDragThreshold(false); }

void Slider::OnPointerDownBody(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDownBody(eventData);
    // Clears the grab point of an earlier drag; a press beside the handle then puts the value
    // right under the pointer.
    m_Offset = Vector2{0, 0};
    Ref<RectTransform> handle = m_HandleRect;
    if (Object::op_Implicit(Ref<RectTransform>(m_HandleContainerRect)) &&
        RectTransformUtility::RectangleContainsScreenPoint(handle, eventData->get_position(), eventData->get_enterEventCamera()))
    {
        // A press on the handle keeps the value; the grab point then stays under the pointer.
        Vector2 local{};
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, eventData->get_position(), eventData->get_pressEventCamera(), local))
            m_Offset = local;
        return;
    }
    // A press outside the handle moves the value immediately, without waiting for a drag.
    UpdateDrag(eventData, eventData->get_pressEventCamera());
}

void Slider::OnDragBody(Ref<PointerEventData> eventData)
{
    if (MayDrag(eventData))
        UpdateDrag(eventData, eventData->get_pressEventCamera());
}

// Converts the pointer position to a fraction of the container's length and sets the value from
// it. The handle's container is preferred, and the fill's serves a slider without a handle.
void Slider::UpdateDrag(Ref<PointerEventData> eventData, Ref<Camera> cam)
{
    Ref<RectTransform> area = m_HandleContainerRect.Get() != nullptr ? Ref<RectTransform>(m_HandleContainerRect) : Ref<RectTransform>(m_FillContainerRect);
    const int along = static_cast<int>(get_axis());
    if (!Object::op_Implicit(area))
        return;
    Rect bounds = area->get_rect();
    const Vector2 size = bounds.get_size();
    // Written as a negated test so that a NaN length is refused along with zero and negative ones,
    // before it is used as a divisor.
    if (!(SliderComponent(size, along) > 0))
        return;
    Vector2 local{};
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, eventData->get_position(), cam, local))
        return;
    const Vector2 corner = bounds.get_position();
    // Measured from the container's corner, less the grab point. With the corner at -100, a length
    // of 200 and the pointer at -50, the offset is 50 and the fraction 0.25, giving 2.5 on 0 to
    // 10, or 7.5 reversed.
    const float offset = SliderComponent(local, along) - SliderComponent(corner, along) - SliderComponent(m_Offset, along);
    float fraction = Mathf::Clamp01(offset / SliderComponent(size, along));
    if (get_reverseValue())
        fraction = 1 - fraction;
    Set(Mathf::Lerp(m_MinValue, m_MaxValue, fraction), true);
}

void Slider::OnMoveBody(Ref<AxisEventData> eventData)
{
    // A slider that is inactive or not interactable treats each move as navigation, so the
    // selection can still leave it.
    const AxisMove move = IsActive() && IsInteractable() ? AxisMoveOf(*this, eventData->get_moveDir(), get_axis() == Axis::Horizontal) : AxisMove::Navigate;
    if (move == AxisMove::Navigate)
        Selectable::OnMoveBody(eventData);
    else if (move != AxisMove::Nothing)
        Set(get_value() + AxisStep(move, get_reverseValue(), get_stepSize()), true);
}

// A null result means the move stays with the slider, since Navigate ignores a missing target. The
// last argument tells the helper whether the move is horizontal, hence true for left and right and
// false for up and down.
Ref<Selectable> Slider::FindSelectableOnLeftBody()
{
    return KeepsMovesAlong(*this, get_axis() == Axis::Horizontal, true) ? nullptr : Selectable::FindSelectableOnLeftBody();
}
Ref<Selectable> Slider::FindSelectableOnRightBody()
{
    return KeepsMovesAlong(*this, get_axis() == Axis::Horizontal, true) ? nullptr : Selectable::FindSelectableOnRightBody();
}
Ref<Selectable> Slider::FindSelectableOnUpBody()
{
    return KeepsMovesAlong(*this, get_axis() == Axis::Horizontal, false) ? nullptr : Selectable::FindSelectableOnUpBody();
}
Ref<Selectable> Slider::FindSelectableOnDownBody()
{
    return KeepsMovesAlong(*this, get_axis() == Axis::Horizontal, false) ? nullptr : Selectable::FindSelectableOnDownBody();
}

void Slider::SetDirection(Direction value, bool includeRectLayouts)
{
    // Axis and reversal are derived from m_Direction, so the old ones must be read before
    // set_direction overwrites it; the layout flip needs both pairs.
    const Axis oldAxis = get_axis();
    const bool oldReverse = get_reverseValue();
    set_direction(value);
    if (includeRectLayouts)
        FlipLayoutForDirection(*this, static_cast<int32_t>(oldAxis), oldReverse, static_cast<int32_t>(get_axis()), get_reverseValue());
}
}
