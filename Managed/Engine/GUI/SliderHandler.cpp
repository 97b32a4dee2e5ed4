#include "Managed/Engine/GUI/SliderHandler.h"

#include "Managed/Engine/GUI/Event.h"
#include "Managed/Engine/GUI/GUI.h"
#include "Managed/Engine/GUI/GUIStyle.h"
#include "Managed/Engine/GUI/GUIUtility.h"
#include "Managed/Engine/GUI/RectOffset.h"
#include "libtavrec/api/RuntimeApi.h"

#include <algorithm>
#include <chrono>

namespace ovrinengine
{
void SliderState::CtorBody() {}

double SystemClock::get_now()
{
    const double fixed = fixedNow;
    if (fixed >= 0)
        return fixed;
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void SliderHandler::CtorBody(Rect position, float currentValue, float size, float start, float end,
                             Ref<GUIStyle> slider, Ref<GUIStyle> thumb, bool horiz, int32_t id)
{
    this->position = position;
    this->currentValue = currentValue;
    this->size = size;
    this->start = start;
    this->end = end;
    this->slider = slider;
    this->thumb = thumb;
    this->horiz = horiz;
    this->id = id;
}

float SliderHandler::Handle()
{
    if (slider.Get() == nullptr || thumb.Get() == nullptr)
        return currentValue;
    switch (CurrentEventType())
    {
    case EventType::MouseDown: return OnMouseDown();
    case EventType::MouseDrag: return OnMouseDrag();
    case EventType::MouseUp: return OnMouseUp();
    case EventType::Repaint: return OnRepaint();
    default: return currentValue;
    }
}

float SliderHandler::OnMouseDown()
{
    Ref<Event> current = CurrentEvent();
    if (!position.Contains(current->get_mousePosition()) || IsEmptySlider())
        return currentValue;
    GUI::scrollTroughSide = 0;
    GUIUtility::set_hotControl(id);
    current->Use();
    if (ThumbSelectionRect().Contains(current->get_mousePosition()))
    {
        StartDraggingWithValue(ClampedCurrentValue());
        return currentValue;
    }
    GUI::set_changed(true);
    if (SupportsPageMovements())
    {
        SliderState()->isDragging = false;
        GUI::nextScrollStepTime = SystemClock::get_now() + 250;
        GUI::scrollTroughSide = CurrentScrollTroughSide();
        return PageMovementValue();
    }
    const float value = ValueForCurrentMousePosition();
    StartDraggingWithValue(value);
    return Clamp(value);
}

float SliderHandler::OnMouseDrag()
{
    if (GUIUtility::get_hotControl() != id)
        return currentValue;
    Ref<ovrinengine::SliderState> state = SliderState();
    if (!state->isDragging)
        return currentValue;
    GUI::set_changed(true);
    CurrentEvent()->Use();
    return Clamp(state->dragStartValue + (MousePosition() - state->dragStartPos) / ValuesPerPixel());
}

float SliderHandler::OnMouseUp()
{
    if (GUIUtility::get_hotControl() == id)
    {
        CurrentEvent()->Use();
        GUIUtility::set_hotControl(0);
    }
    return currentValue;
}

float SliderHandler::OnRepaint()
{
    slider->Draw(position, GUIContent::none, id);
    thumb->Draw(ThumbRect(), GUIContent::none, id);
    Ref<Event> current = CurrentEvent();
    if (GUIUtility::get_hotControl() != id || !position.Contains(current->get_mousePosition()) || IsEmptySlider())
        return currentValue;
    if (ThumbRect().Contains(current->get_mousePosition()))
    {
        // The thumb reached the mouse: paging stops for good.
        if (GUI::scrollTroughSide != 0)
            GUIUtility::set_hotControl(0);
        return currentValue;
    }
    GUI::InternalRepaintEditorWindow();
    const double now = SystemClock::get_now();
    if (now < GUI::nextScrollStepTime)
        return currentValue;
    if (CurrentScrollTroughSide() != GUI::scrollTroughSide)
        return currentValue;
    GUI::nextScrollStepTime = now + 30;
    if (SupportsPageMovements())
    {
        SliderState()->isDragging = false;
        GUI::set_changed(true);
        return PageMovementValue();
    }
    return ClampedCurrentValue();
}

EventType SliderHandler::CurrentEventType()
{
    return CurrentEvent()->GetTypeForControl(id);
}
Ref<Event> SliderHandler::CurrentEvent()
{
    return Event::get_current();
}
bool SliderHandler::IsEmptySlider()
{
    return start == end;
}
float SliderHandler::MinValue()
{
    return std::min(start, end);
}
float SliderHandler::MaxValue()
{
    return std::max(start, end) - size;
}
float SliderHandler::Clamp(float value)
{
    if (value < MinValue())
        return MinValue();
    if (value > MaxValue())
        return MaxValue();
    return value;
}
float SliderHandler::ClampedCurrentValue()
{
    return Clamp(currentValue);
}
float SliderHandler::MousePosition()
{
    const Vector2 mouse = CurrentEvent()->get_mousePosition();
    return horiz ? mouse.x - position.get_x() : mouse.y - position.get_y();
}
float SliderHandler::ThumbSize()
{
    if (horiz)
        return thumb->get_fixedWidth() != 0 ? thumb->get_fixedWidth()
                                            : static_cast<float>(thumb->get_padding()->get_horizontal());
    return thumb->get_fixedHeight() != 0 ? thumb->get_fixedHeight()
                                         : static_cast<float>(thumb->get_padding()->get_vertical());
}
float SliderHandler::ValuesPerPixel()
{
    if (horiz)
        return (position.get_width() - static_cast<float>(slider->get_padding()->get_horizontal()) - ThumbSize()) /
               (end - start);
    return (position.get_height() - static_cast<float>(slider->get_padding()->get_vertical()) - ThumbSize()) /
           (end - start);
}
Rect SliderHandler::ThumbRect()
{
    return horiz ? HorizontalThumbRect() : VerticalThumbRect();
}
Rect SliderHandler::HorizontalThumbRect()
{
    Ref<RectOffset> p = slider->get_padding();
    const float k = ValuesPerPixel();
    const float left = static_cast<float>(p->get_left());
    Rect r;
    if (start < end)
        r.Set(position.get_x() + left + (ClampedCurrentValue() - start) * k, position.get_y() + static_cast<float>(p->get_top()),
              size * k + ThumbSize(), position.get_height() - static_cast<float>(p->get_vertical()));
    else
        r.Set(position.get_x() + left + (ClampedCurrentValue() + size - start) * k, position.get_y(),
              ThumbSize() - size * k, position.get_height());
    return r;
}
Rect SliderHandler::VerticalThumbRect()
{
    Ref<RectOffset> p = slider->get_padding();
    const float k = ValuesPerPixel();
    const float x = position.get_x() + static_cast<float>(p->get_left());
    const float width = position.get_width() - static_cast<float>(p->get_horizontal());
    const float top = position.get_y() + static_cast<float>(p->get_top());
    Rect r;
    if (start < end)
        r.Set(x, top + (ClampedCurrentValue() - start) * k, width, size * k + ThumbSize());
    else
        r.Set(x, top + (ClampedCurrentValue() + size - start) * k, width, ThumbSize() - size * k);
    return r;
}
Rect SliderHandler::ThumbSelectionRect()
{
    Rect r = ThumbRect();
    if (r.get_width() < 12)
    {
        r.set_x(r.get_x() - (12 - r.get_width()) / 2);
        r.set_width(12);
    }
    if (r.get_height() < 12)
    {
        r.set_y(r.get_y() - (12 - r.get_height()) / 2);
        r.set_height(12);
    }
    return r;
}
Ref<SliderState> SliderHandler::SliderState()
{
    return As<ovrinengine::SliderState>(GUIUtility::GetStateObject(
        tavrec::api::TypeGetObject(tavrec::api::ClassType(tavrec::vm::ManagedClassOf<ovrinengine::SliderState>())), id));
}
void SliderHandler::StartDraggingWithValue(float dragStartValue)
{
    Ref<ovrinengine::SliderState> state = SliderState();
    state->dragStartPos = MousePosition();
    state->dragStartValue = dragStartValue;
    state->isDragging = true;
}
bool SliderHandler::SupportsPageMovements()
{
    return size != 0 && GUI::get_usePageScrollbars();
}
int32_t SliderHandler::CurrentScrollTroughSide()
{
    const Vector2 mouse = CurrentEvent()->get_mousePosition();
    Rect thumbRect = ThumbRect();
    return (horiz ? mouse.x > thumbRect.get_x() : mouse.y > thumbRect.get_y()) ? 1 : -1;
}
float SliderHandler::PageUpMovementBound()
{
    Rect thumbRect = ThumbRect();
    return horiz ? thumbRect.get_xMax() - position.get_x() : thumbRect.get_yMax() - position.get_y();
}
float SliderHandler::PageMovementValue()
{
    const float step = size * (start <= end ? 1.0f : -1.0f) * 0.9f;
    const float value = MousePosition() > PageUpMovementBound() ? currentValue + step : currentValue - step;
    return Clamp(value);
}
float SliderHandler::ValueForCurrentMousePosition()
{
    Rect thumbRect = ThumbRect();
    const float half = (horiz ? thumbRect.get_width() : thumbRect.get_height()) * 0.5f;
    return (MousePosition() - half) / ValuesPerPixel() + start - size * 0.5f;
}
}
