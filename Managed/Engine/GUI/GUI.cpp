/*
 * Draws immediate-mode controls on each GUI event and reports their results to the calling script.
 * Labels, plain buttons and windows are forwarded to native calls, while boxes, repeat buttons,
 * sliders, scrollbars and scroll views are worked out here from the current Event. Interaction
 * survives between events in GUIUtility's hot control, in the static scroll-step timer and in a
 * ScrollViewState looked up by control id. BeginScrollView pushes a state and a clip that
 * EndScrollView must pop, so the two calls have to pair and nest. Controls ask for their ids on
 * event types they otherwise ignore, which keeps the order of requests steady from one pass to the
 * next.
 */
#include "Managed/Engine/GUI/GUI.h"

#include "Managed/Engine/GUI/Event.h"
#include "Managed/Engine/GUI/GUILayout.h"
#include "Managed/Engine/GUI/GUIStyle.h"
#include "Managed/Engine/GUI/GUIUtility.h"
#include "Managed/Engine/GUI/RectOffset.h"
#include "Managed/Engine/GUI/SliderHandler.h"
#include "Managed/ClassLibrary/Collections.h"
#include "Managed/ClassLibrary/Text.h"
#include "libtavrec/api/RuntimeApi.h"

#include <algorithm>
#include <cmath>

namespace ovrinengine
{
Ref<GUISkin> GUI::get_skin()
{
    GUIUtility::CheckOnGUI();
    return s_Skin;
}
void GUI::set_skin(Ref<GUISkin> value)
{
    GUIUtility::CheckOnGUI();
    // A skin that converts to false is replaced by the default one, so passing null is the way
    // back to the built-in look. CallWindowDelegate relies on this setter both to install a
    // window's skin and to restore the previous one.
    if (!Object::op_Implicit(value))
        value = GUIUtility::GetDefaultSkin();
    s_Skin = value;
    // No skin at all (none cached on the built-in asset) leaves nothing to make current.
    if (value.Get() != nullptr)
        value->MakeCurrent();
}
void GUI::set_color(Color value)
{
    INTERNAL_set_color(value);
}
// The native side takes a pointer, so set_color's by-value parameter serves as the storage and has
// to live only until the call returns. The other INTERNAL_ functions taking a Color& or Rect&
// follow the same pattern.
void GUI::INTERNAL_set_colorBody(Color& value)
{
    Calls::INTERNAL_set_color::Call(&value);
}
void GUI::set_backgroundColor(Color value)
{
    INTERNAL_set_backgroundColor(value);
}
void GUI::INTERNAL_set_backgroundColorBody(Color& value)
{
    Calls::INTERNAL_set_backgroundColor::Call(&value);
}
void GUI::set_changed(bool value)
{
    Calls::set_changed::Call(value);
}
bool GUI::get_usePageScrollbars()
{
    return Calls::get_usePageScrollbars::Call();
}
void GUI::InternalRepaintEditorWindowBody()
{
    Calls::InternalRepaintEditorWindow::Call();
}

void GUI::LabelBody(Rect position, StringRef text)
{
    // Reads s_Skin directly, so the OnGUI check made by get_skin doesn't happen on this path. The
    // same holds for the text overloads of Box, Button and RepeatButton.
    Label(position, GUIContent::Temp(text), s_Skin->get_label());
}
void GUI::LabelBody(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    // Only the style's native pointer crosses to the engine, so style must not be null here.
    DoLabel(position, content, style->m_Ptr.Get());
}
void GUI::DoLabelBody(Rect position, Ref<GUIContent> content, NativePtr<void> style)
{
    INTERNAL_CALL_DoLabel(position, content, style);
}
void GUI::INTERNAL_CALL_DoLabelBody(Rect& position, Ref<GUIContent> content, NativePtr<void> style)
{
    Calls::INTERNAL_CALL_DoLabel::Call(&position, content, reinterpret_cast<intptr_t>(style.Get()));
}

void GUI::BoxBody(Rect position, StringRef text)
{
    Box(position, GUIContent::Temp(text), s_Skin->get_box());
}
void GUI::BoxBody(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::CheckOnGUI();
    // The id is requested on every event although only Repaint draws. Requesting it just for
    // Repaint would shift the sequence of ids for the controls that follow.
    int32_t id = GUIUtility::GetControlID(boxHash, FocusType::Passive);
    if (Event::get_current()->get_type() == EventType::Repaint)
        style->Draw(position, content, id);
}

bool GUI::ButtonBody(Rect position, StringRef text)
{
    return DoButton(position, GUIContent::Temp(text), s_Skin->get_button()->m_Ptr.Get());
}
bool GUI::ButtonBody(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    return DoButton(position, content, style->m_Ptr.Get());
}

bool GUI::RepeatButtonBody(Rect position, StringRef text)
{
    return DoRepeatButton(position, GUIContent::Temp(text), s_Skin->get_button(), FocusType::Passive);
}
bool GUI::RepeatButtonBody(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    return DoRepeatButton(position, content, style, FocusType::Passive);
}
// A press inside the rectangle makes this control hot but still returns false. True comes from
// each Repaint while the button is held with the pointer over it, and once more from a release
// inside, so a caller can see several true results for one press.
bool GUI::DoRepeatButtonBody(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style, FocusType focusType)
{
    GUIUtility::CheckOnGUI();
    int32_t id = GUIUtility::GetControlID(repeatButtonHash, focusType, position);
    Ref<Event> current = Event::get_current();
    switch (current->GetTypeForControl(id))
    {
    case EventType::MouseDown:
        if (position.Contains(current->get_mousePosition()))
        {
            // Holding the hot control is what lets the later MouseUp and Repaint events recognise
            // this button as the pressed one.
            GUIUtility::set_hotControl(id);
            current->Use();
        }
        return false;
    case EventType::MouseUp:
        if (GUIUtility::get_hotControl() != id)
            return false;
        // The hot control is given up and the event used even when the pointer has left the
        // button. Such a release then returns false, so dragging off cancels the final hit.
        GUIUtility::set_hotControl(0);
        current->Use();
        return position.Contains(current->get_mousePosition());
    case EventType::Repaint:
        style->Draw(position, content, id);
        return id == GUIUtility::get_hotControl() && position.Contains(current->get_mousePosition());
    default:
        return false;
    }
}

Rect GUI::WindowBody(int32_t id, Rect clientRect, Ref<WindowFunction> func, StringRef text)
{
    // Goes through get_skin, so opening a window by text is checked for being inside OnGUI. The
    // final true asks the native side to force the rectangle on layout.
    return DoWindow(id, clientRect, func, GUIContent::Temp(text), get_skin()->get_window(), get_skin(), true);
}
Rect GUI::DoWindowBody(int32_t id, Rect clientRect, Ref<WindowFunction> func, Ref<GUIContent> title,
                       Ref<GUIStyle> style, Ref<GUISkin> skin, bool forceRectOnLayout)
{
    return INTERNAL_CALL_DoWindow(id, clientRect, func, title, style, skin, forceRectOnLayout);
}
Rect GUI::INTERNAL_CALL_DoWindowBody(int32_t id, Rect& clientRect, Ref<WindowFunction> func, Ref<GUIContent> title,
                                     Ref<GUIStyle> style, Ref<GUISkin> skin, bool forceRectOnLayout)
{
    return Calls::INTERNAL_CALL_DoWindow::Call(id, &clientRect, func, title, style, skin, forceRectOnLayout);
}
void GUI::CallWindowDelegateBody(Ref<WindowFunction> func, int32_t id, Ref<GUISkin> _skin, int32_t forceRect,
                                 float width, float height, Ref<GUIStyle> style)
{
    // The window's own layout cache has to be current before func runs, since the GUILayout calls
    // inside it add to or read from whichever cache is selected.
    GUILayoutUtility::SelectIDList(id, true);
    Ref<GUISkin> previous = get_skin();
    if (Event::get_current()->get_type() == EventType::Layout)
    {
        ArrayRef<Ref<GUILayoutOption>> options = nullptr;
        // A nonzero forceRect turns width and height into fixed-size options for the window's root
        // group. Otherwise options stays null and BeginWindow applies none.
        if (forceRect != 0)
        {
            options = ArrayOf<Ref<GUILayoutOption>>::New(2);
            options->Data()[0] = GUILayout::Width(width);
            options->Data()[1] = GUILayout::Height(height);
        }
        GUILayoutUtility::BeginWindow(id, style, options);
    }
    set_skin(_skin);
    func->Invoke(id);
    // The type is read again because func may have used up the event. Layout has to come after
    // func, when the window's entries have been collected, and before the old skin returns.
    if (Event::get_current()->get_type() == EventType::Layout)
        GUILayoutUtility::Layout();
    set_skin(previous);
}
void GUI::DragWindowBody(Rect position)
{
    INTERNAL_CALL_DragWindow(position);
}
void GUI::INTERNAL_CALL_DragWindowBody(Rect& position)
{
    Calls::INTERNAL_CALL_DragWindow::Call(&position);
}
}

namespace ovrinengine
{
namespace
{
Rect RectOf(float x, float y, float width, float height)
{
    Rect r;
    r.Set(x, y, width, height);
    return r;
}
Ref<tavrec::vm::corlib::SystemType> TypeOfScrollViewState()
{
    return tavrec::api::TypeGetObject(tavrec::api::ClassType(tavrec::vm::ManagedClassOf<GUI::ScrollViewState>()));
}
// Halves away from zero.
float RoundAway(float v)
{
    return std::round(v);
}
}

void GUI::ScrollViewState::CtorBody() {}

void GUI::StaticCtorBody()
{
    // Gives the timer a defined start. The first step of a press doesn't consult it, because
    // ScrollerRepeatButton sets a new time then.
    nextScrollStepTime = SystemClock::get_now();
}

float GUI::SliderBody(Rect position, float value, float size, float start, float end, Ref<GUIStyle> slider,
                      Ref<GUIStyle> thumb, bool horiz, int32_t id)
{
    // The handler lives on the stack for this one event, so a drag can't be remembered in it. The
    // caller supplies id, which lets Scroller use a single id for both its track and its repeat
    // timer.
    GUIUtility::CheckOnGUI();
    SliderHandler handler;
    handler.CtorBody(position, value, size, start, end, slider, thumb, horiz, id);
    return handler.Handle();
}

float GUI::HorizontalScrollbarBody(Rect position, float value, float size, float leftValue, float rightValue,
                                   Ref<GUIStyle> style)
{
    // The part styles are found by name: the bar style's own name with a suffix added. A style
    // called "bar" needs skin entries "barthumb", "barleftbutton" and "barrightbutton"; the
    // vertical version looks for "upbutton" and "downbutton" instead.
    Ref<GUISkin> skin = get_skin();
    StringRef name = style->get_name();
    return Scroller(position, value, size, leftValue, rightValue, style,
                    skin->GetStyle(tavrec::vm::corlib::Concat(name.Get(), u"thumb"_managed)),
                    skin->GetStyle(tavrec::vm::corlib::Concat(name.Get(), u"leftbutton"_managed)),
                    skin->GetStyle(tavrec::vm::corlib::Concat(name.Get(), u"rightbutton"_managed)), true);
}
float GUI::VerticalScrollbarBody(Rect position, float value, float size, float topValue, float bottomValue,
                                 Ref<GUIStyle> style)
{
    Ref<GUISkin> skin = get_skin();
    StringRef name = style->get_name();
    return Scroller(position, value, size, topValue, bottomValue, style,
                    skin->GetStyle(tavrec::vm::corlib::Concat(name.Get(), u"thumb"_managed)),
                    skin->GetStyle(tavrec::vm::corlib::Concat(name.Get(), u"upbutton"_managed)),
                    skin->GetStyle(tavrec::vm::corlib::Concat(name.Get(), u"downbutton"_managed)), false);
}

float GUI::ScrollerBody(Rect position, float value, float size, float leftValue, float rightValue,
                        Ref<GUIStyle> slider, Ref<GUIStyle> thumb, Ref<GUIStyle> leftButton, Ref<GUIStyle> rightButton,
                        bool horiz)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(sliderHash, FocusType::Passive, position);
    Rect track, minimum, maximum;
    // The end buttons take their fixed size off the track. With x 10, width 200 and two buttons 15
    // wide, the first covers 10 to 25, the track 25 to 195 and the last 195 to 210.
    if (horiz)
    {
        const float leftWidth = leftButton->get_fixedWidth(), rightWidth = rightButton->get_fixedWidth();
        track = RectOf(position.get_x() + leftWidth, position.get_y(), position.get_width() - leftWidth - rightWidth,
                       position.get_height());
        minimum = RectOf(position.get_x(), position.get_y(), leftWidth, position.get_height());
        maximum = RectOf(position.get_xMax() - rightWidth, position.get_y(), rightWidth, position.get_height());
    }
    else
    {
        const float topHeight = leftButton->get_fixedHeight(), bottomHeight = rightButton->get_fixedHeight();
        track = RectOf(position.get_x(), position.get_y() + topHeight, position.get_width(),
                       position.get_height() - topHeight - bottomHeight);
        minimum = RectOf(position.get_x(), position.get_y(), position.get_width(), topHeight);
        maximum = RectOf(position.get_x(), position.get_yMax() - bottomHeight, position.get_width(), bottomHeight);
    }
    value = Slider(track, value, size, leftValue, rightValue, slider, thumb, horiz, id);
    Ref<Event> current = Event::get_current();
    // Read after Slider but before the buttons, because a button that handles the release changes
    // the type to Used. The pair of tests thus singles out a release taken by one of the two
    // buttons.
    const bool wasMouseUp = current->get_type() == EventType::MouseUp;
    // Keeps the first button moving towards leftValue when the range is reversed. From 0 to 100 it
    // subtracts the step; from 100 to 0 it adds it.
    const float sign = leftValue < rightValue ? 1.0f : -1.0f;
    const float step = scrollStepSize;
    if (ScrollerRepeatButton(id, minimum, leftButton))
        value -= step * sign;
    if (ScrollerRepeatButton(id, maximum, rightButton))
        value += step * sign;
    if (wasMouseUp && current->get_type() == EventType::Used)
        scrollControlID = 0;
    // The value marks the start of the visible part, so size comes off the upper end. A range of 0
    // to 500 with size 200 allows values from 0 to 300.
    const float low = leftValue < rightValue ? leftValue : rightValue;
    const float high = leftValue < rightValue ? rightValue - size : leftValue - size;
    if (value < low)
        value = low;
    else if (value > high)
        value = high;
    return value;
}

// Thins out the true results of DoRepeatButton into timed steps. The first hit steps at once and
// sets the next step 250 clock units ahead; later ones step every 30 units at the earliest. A
// first hit at 1000 therefore repeats no sooner than 1250, then 1280 if that hit came exactly on
// time.
bool GUI::ScrollerRepeatButtonBody(int32_t scrollerID, Rect rect, Ref<GUIStyle> style)
{
    if (!DoRepeatButton(rect, GUIContent::none, style, FocusType::Passive))
        return false;
    const bool first = scrollControlID != scrollerID;
    scrollControlID = scrollerID;
    bool step = false;
    const double now = SystemClock::get_now();
    if (first)
    {
        nextScrollStepTime = now + 250;
        step = true;
    }
    else if (now >= nextScrollStepTime)
    {
        nextScrollStepTime = now + 30;
        step = true;
    }
    // Holding the button produces no new input, so another repaint is requested to keep the repeat
    // going.
    if (Event::get_current()->get_type() == EventType::Repaint)
        InternalRepaintEditorWindow();
    return step;
}

Vector2 GUI::BeginScrollViewBody(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                                 bool alwaysShowVertical, Ref<GUIStyle> horizontalScrollbar,
                                 Ref<GUIStyle> verticalScrollbar, Ref<GUIStyle> background)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(scrollviewHash, FocusType::Passive);
    Ref<ScrollViewState> state = As<ScrollViewState>(GUIUtility::GetStateObject(TypeOfScrollViewState(), id));
    // EndScrollView can't return a position, so a wheel movement waits in the state. It overrides
    // the caller's value once, and the flag is cleared so that the caller has control again.
    if (state->apply)
    {
        scrollPosition = state->scrollPosition;
        state->apply = false;
    }
    state->position = position;
    state->scrollPosition = scrollPosition;
    state->viewRect = viewRect;
    state->visibleRect = viewRect;
    state->visibleRect.set_width(position.get_width());
    state->visibleRect.set_height(position.get_height());
    // Pushed on every event type, including Used, because EndScrollView pops without looking at
    // the type.
    s_ScrollViewStates->Push(state);
    Rect clip = position;
    Ref<Event> current = Event::get_current();
    const EventType type = current->get_type();
    Ref<GUIStyle> none = GUIStyle::get_none();
    if (type == EventType::Layout)
    {
        // No bar is drawn during Layout, yet the six requests match two scrollbars, each asking
        // for a slider and two repeat buttons. Later controls then see the same order as in passes
        // that draw the bars.
        for (int32_t hint : {sliderHash.operator int32_t&(), repeatButtonHash.operator int32_t&(),
                             repeatButtonHash.operator int32_t&(), sliderHash.operator int32_t&(),
                             repeatButtonHash.operator int32_t&(), repeatButtonHash.operator int32_t&()})
            GUIUtility::GetControlID(hint, FocusType::Passive);
    }
    else if (type != EventType::Used)
    {
        const float barHeight = horizontalScrollbar->get_fixedHeight();
        const float barTop = static_cast<float>(horizontalScrollbar->get_margin()->get_top());
        const float barWidth = verticalScrollbar->get_fixedWidth();
        const float barLeft = static_cast<float>(verticalScrollbar->get_margin()->get_left());
        // Each bar can make the other necessary. In a 100 by 100 area with bars of 15 and no
        // margins, a 95 by 150 view first fits in width; its height calls for a vertical bar,
        // which leaves 85 across, so the horizontal bar is added after all.
        bool needsH = alwaysShowHorizontal || viewRect.get_width() > clip.get_width();
        auto takeHorizontal = [&] {
            state->visibleRect.set_height(position.get_height() - barHeight + barTop);
            clip.set_height(clip.get_height() - (barHeight + barTop));
        };
        if (needsH)
            takeHorizontal();
        const bool needsV = alwaysShowVertical || viewRect.get_height() > clip.get_height();
        if (needsV)
        {
            state->visibleRect.set_width(position.get_width() - barWidth + barLeft);
            clip.set_width(clip.get_width() - (barWidth + barLeft));
            if (!needsH && viewRect.get_width() > clip.get_width())
            {
                takeHorizontal();
                needsH = true;
            }
        }
        if (type == EventType::Repaint && background.Get() != none.Get())
            background->Draw(position, position.Contains(current->get_mousePosition()), false, needsH && needsV, false);
        // Stands in for the three ids a drawn scrollbar requests, so a bar that appears or
        // vanishes doesn't disturb the ids after it.
        auto reserveBar = [] {
            GUIUtility::GetControlID(sliderHash, FocusType::Passive);
            GUIUtility::GetControlID(repeatButtonHash, FocusType::Passive);
            GUIUtility::GetControlID(repeatButtonHash, FocusType::Passive);
        };
        if (needsH && horizontalScrollbar.Get() != none.Get())
            scrollPosition.x = HorizontalScrollbar(RectOf(position.get_x(), position.get_yMax() - barHeight,
                                                          clip.get_width(), barHeight),
                                                   scrollPosition.x, clip.get_width(), 0, viewRect.get_width(),
                                                   horizontalScrollbar);
        else
        {
            reserveBar();
            // A real bar that isn't needed means nothing to scroll, so the position returns to 0.
            // With the none style the bar is merely hidden, and the script's position is kept
            // within the view.
            scrollPosition.x = horizontalScrollbar.Get() != none.Get()
                                   ? 0
                                   : std::clamp(scrollPosition.x, 0.0f,
                                                std::max(viewRect.get_width() - position.get_width(), 0.0f));
        }
        if (needsV && verticalScrollbar.Get() != none.Get())
            scrollPosition.y = VerticalScrollbar(RectOf(clip.get_xMax() + barLeft, clip.get_y(), barWidth,
                                                        clip.get_height()),
                                                 scrollPosition.y, clip.get_height(), 0, viewRect.get_height(),
                                                 verticalScrollbar);
        else
        {
            reserveBar();
            scrollPosition.y = verticalScrollbar.Get() != none.Get()
                                   ? 0
                                   : std::clamp(scrollPosition.y, 0.0f,
                                                std::max(viewRect.get_height() - position.get_height(), 0.0f));
        }
    }
    // Scrolling forward moves the content back, and taking off the view's origin puts its corner
    // at the clip's corner. Rounding applies to the offset alone: a position of 12.4 with origin 0
    // shifts by -12, while 12.4 is what the caller gets back.
    Vector2 offset{RoundAway(-scrollPosition.x - viewRect.get_x()), RoundAway(-scrollPosition.y - viewRect.get_y())};
    GUIClip::Push(clip, offset, Vector2{0, 0}, false);
    return scrollPosition;
}

void GUI::EndScrollViewBody(bool handleScrollWheel)
{
    Ref<ScrollViewState> state = As<ScrollViewState>(s_ScrollViewStates->Peek());
    GUIUtility::CheckOnGUI();
    // The clip goes before the mouse test, because state->position was recorded outside that clip.
    GUIClip::Pop();
    s_ScrollViewStates->Pop();
    Ref<Event> current = Event::get_current();
    if (!handleScrollWheel || current->get_type() != EventType::ScrollWheel ||
        !state->position.Contains(current->get_mousePosition()))
        return;
    const Vector2 delta = current->get_delta();
    // One wheel unit moves 20. With a view of 500 and 200 visible, the position stays between 0
    // and 300. The inner max keeps the upper bound from dropping below 0, which std::clamp doesn't
    // permit.
    state->scrollPosition.x = std::clamp(state->scrollPosition.x + delta.x * 20, 0.0f,
                                         std::max(state->viewRect.get_width() - state->visibleRect.get_width(), 0.0f));
    state->scrollPosition.y = std::clamp(state->scrollPosition.y + delta.y * 20, 0.0f,
                                         std::max(state->viewRect.get_height() - state->visibleRect.get_height(), 0.0f));
    state->apply = true;
    // Using the event stops an enclosing scroll view, which ends later, from scrolling on the same
    // wheel movement.
    current->Use();
}
}
