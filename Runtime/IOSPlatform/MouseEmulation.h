#pragma once
// The mouse from touches, once per frame after the touch snapshot: fingers down drive mouse
// buttons 0 to 2, the average of the frame's active touches is the mouse position, and changes
// are posted to the GUI's event queue as press, release, move and drag events. Main thread only.

#include <cstdint>

enum InputEventKind : int32_t
{
    kInputEventMouseDown = 0,
    kInputEventMouseUp = 1,
    kInputEventMouseMove = 2,
    kInputEventMouseDrag = 3,
    kInputEventIgnore = 11,
};

// The fields of the GUI's input event this part sets, in their order; the GUI queue's hook turns
// it into the GUI's own record.
struct EmulatedMouseEvent
{
    int32_t kind = kInputEventIgnore;
    float positionX = 0, positionY = 0; // origin top left
    float deltaX = 0, deltaY = 0;
    int32_t button = 0;
    int32_t modifiers = 0;
    float pressure = 0;
    int32_t clickCount = 0;
};

// The GUI's event queue, filled in by the immediate-mode GUI; null: events are dropped.
using GUIEventQueueHook = void (*)(const EmulatedMouseEvent& event);
void SetGUIEventQueueHook(GUIEventQueueHook hook);
// The hook the player installs: the event as the GUI's record, appended to its queue.
void QueueEmulatedMouseEventForGUI(const EmulatedMouseEvent& event);

void EmulateMouseFromTouches();
EmulatedMouseEvent InitMouseEventFromInput();
void QueueMouseButtonEvent(int button, bool pressed);
void QueueEmulatedMouseEvents(bool button0Down, bool button1Down);
// Back to the state at start (tests).
void ResetMouseEmulation();
