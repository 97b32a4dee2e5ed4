/*
 * Turns the frame's touches into mouse state on the input manager and into mouse events for the
 * installed hook. EmulateMouseFromTouches writes button keys, position and delta first;
 * QueueEmulatedMouseEvents and InitMouseEventFromInput then read position and delta back, so that
 * order has to stay. The held count, average position and button pair of the previous call are
 * kept here, and presses, releases, drags and deltas come from comparing against them.
 */
#include "Runtime/IOSPlatform/MouseEmulation.h"

#include "Runtime/IOSPlatform/ScreenManagerIPhone.h"
#include "Runtime/IOSPlatform/TouchInput.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/IMGUI/InputEvent.h"

#include <limits>

namespace
{
constexpr int kMouseButtonKeyCode = 323; // buttons 0..2 are 323..325

// Never reset while the process runs: the first touch reports its distance from (0, 0).
unsigned s_PreviousHeldCount = 0;
Vector2f s_PreviousAverage(0, 0);
// Only buttons 0 and 1 produce GUI events; the third exists as key state alone.
bool s_PreviousButton[2] = {false, false};
GUIEventQueueHook s_QueueHook = nullptr;

void Post(const EmulatedMouseEvent& event)
{
    if (s_QueueHook != nullptr)
        s_QueueHook(event);
}
}

void SetGUIEventQueueHook(GUIEventQueueHook hook)
{
    s_QueueHook = hook;
}

void QueueEmulatedMouseEventForGUI(const EmulatedMouseEvent& emulated)
{
    InputEvent event;
    event.type = emulated.kind;
    event.mousePosition = Vector2f(emulated.positionX, emulated.positionY);
    event.delta = Vector2f(emulated.deltaX, emulated.deltaY);
    event.button = emulated.button;
    event.modifiers = emulated.modifiers;
    event.pressure = emulated.pressure;
    event.clickCount = emulated.clickCount;
    GetGUIEventQueue().QueueEvent(event);
}

void ResetMouseEmulation()
{
    s_PreviousHeldCount = 0;
    s_PreviousAverage = Vector2f(0, 0);
    s_PreviousButton[0] = s_PreviousButton[1] = false;
}

EmulatedMouseEvent InitMouseEventFromInput()
{
    EmulatedMouseEvent event;
    if (InputManager* input = PeekInputManager())
    {
        event.positionX = input->GetMousePosition().x;
        // The event's origin is at the top, so y is flipped: with a height of 1136, a mouse y of
        // 100 becomes 1036.
        event.positionY = static_cast<float>(GetScreenState().currentHeight) - input->GetMousePosition().y;
        event.deltaX = input->GetMouseDelta().x;
        event.deltaY = input->GetMouseDelta().y;
    }
    event.pressure = 1.0f;
    event.clickCount = 1;
    // The highest tap count among the active touches wins, with 1 as the floor: taps of 1 and 2
    // give a click count of 2.
    const unsigned active = GetActiveTouchCount();
    for (unsigned i = 0; i < active; ++i)
    {
        Touch touch;
        if (GetActiveTouch(i, touch) && touch.tapCount > event.clickCount)
            event.clickCount = touch.tapCount;
    }
    return event;
}

void QueueMouseButtonEvent(int button, bool pressed)
{
    EmulatedMouseEvent event = InitMouseEventFromInput();
    event.button = button;
    event.kind = pressed ? kInputEventMouseDown : kInputEventMouseUp;
    Post(event);
    if (pressed)
        return;
    // A release also moves the pointer far away, so nothing stays hovered.
    EmulatedMouseEvent away{};
    away.kind = kInputEventMouseUp;
    away.positionX = away.positionY = std::numeric_limits<float>::max();
    Post(away);
}

void QueueEmulatedMouseEvents(bool button0Down, bool button1Down)
{
    InputManager* input = PeekInputManager();
    if (input != nullptr)
    {
        const Vector2f& move = input->GetMouseDelta();
        const Vector2f& scroll = input->GetScrollDelta();
        if (move.x * move.x + move.y * move.y + scroll.x * scroll.x + scroll.y * scroll.y > 0.000001f)
        {
            EmulatedMouseEvent event = InitMouseEventFromInput();
            event.kind = kInputEventMouseMove;
            event.button = 0;
            // A drag needs the button down now and in the previous call, so the frame of a press
            // posts a move and then the press. With both buttons dragging, button 1 wins.
            if (button0Down && s_PreviousButton[0])
                event.kind = kInputEventMouseDrag;
            if (button1Down && s_PreviousButton[1])
                event.kind = kInputEventMouseDrag, event.button = 1;
            Post(event);
        }
    }
    const bool down[2] = {button0Down, button1Down};
    for (int button = 0; button < 2; ++button)
    {
        if (down[button] == s_PreviousButton[button])
            continue;
        QueueMouseButtonEvent(button, down[button]);
        s_PreviousButton[button] = down[button];
    }
}

void EmulateMouseFromTouches()
{
    InputManager* input = PeekInputManager();
    bool down[3] = {};
    unsigned held = 0;
    for (int button = 0; button < 3; ++button)
    {
        held = GetTouchesDownCount();
        down[button] = static_cast<unsigned>(button) < held;
        // Without the setting the key states stay untouched, yet down is still filled and the GUI
        // events below are still posted.
        if (input == nullptr || !input->m_TouchesActAsMouse)
            continue;
        // Going from three fingers to one clears buttons 1 and 2; a button that was not held last
        // frame is left as it is.
        if (down[button])
            input->SetKeyState(kMouseButtonKeyCode + button, 1);
        else if (static_cast<unsigned>(button) < s_PreviousHeldCount)
            input->SetKeyState(kMouseButtonKeyCode + button, 0);
    }
    s_PreviousHeldCount = held;

    const unsigned active = GetActiveTouchCount();
    Vector2f sum(0, 0);
    for (unsigned i = 0; i < active; ++i)
    {
        Touch touch;
        if (GetActiveTouch(i, touch))
            sum += Vector2f(touch.positionX, touch.positionY);
    }
    // This also guards the division by active. With no touch, the position and the stored average
    // stay where they were.
    if (active != 0 && input != nullptr)
    {
        const Vector2f average(sum.x / active, sum.y / active);
        input->SetMousePosition(average);
        // A finger joining or leaving shifts the average: one at x 100 joined by one at x 300
        // gives 200, a delta of 100.
        input->SetMouseDelta(Vector2f(average.x - s_PreviousAverage.x, average.y - s_PreviousAverage.y));
        input->SetScrollDelta(Vector2f(0, 0));
        s_PreviousAverage = average;
    }
    QueueEmulatedMouseEvents(down[0], down[1]);
}
