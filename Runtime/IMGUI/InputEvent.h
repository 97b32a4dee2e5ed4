#pragma once
// One GUI input event by value, and the frame's queue of them. The touch layer queues emulated
// mouse events before the player loop; the GUI dispatcher hands them to OnGUI code and erases the
// used ones; scripts pop the rest; the player loop empties the queue at the frame's end. Main thread
// only.

#include "Runtime/ObjectModel/Math/Vector2.h"

#include <cstdint>
#include <deque>

// The managed EventType numbers.
enum GUIEventType : int32_t
{
    kGUIEventMouseDown = 0,
    kGUIEventMouseUp = 1,
    kGUIEventMouseMove = 2,
    kGUIEventMouseDrag = 3,
    kGUIEventKeyDown = 4,
    kGUIEventKeyUp = 5,
    kGUIEventScrollWheel = 6,
    kGUIEventRepaint = 7,
    kGUIEventLayout = 8,
    kGUIEventDragUpdated = 9,
    kGUIEventDragPerform = 10,
    kGUIEventIgnore = 11,
    kGUIEventUsed = 12,
    kGUIEventValidateCommand = 13,
    kGUIEventExecuteCommand = 14,
    kGUIEventDragExited = 15,
    kGUIEventContextClick = 16,
};

// The managed EventModifiers bits.
enum GUIEventModifiers : int32_t
{
    kGUIModifierShift = 1,
    kGUIModifierControl = 2,
    kGUIModifierAlt = 4,
    kGUIModifierCommand = 8,
    kGUIModifierNumeric = 16,
    kGUIModifierCapsLock = 32,
    kGUIModifierFunctionKey = 64,
};

struct InputEvent
{
    int32_t type = kGUIEventIgnore;
    // GUI coordinates: pixels from the screen's top-left corner, y down; during an OnGUI call those
    // of the current clip.
    Vector2f mousePosition{0, 0};
    // Mouse movement since the previous event; a ScrollWheel's scroll amounts.
    Vector2f delta{0, 0};
    int32_t button = 0;
    int32_t modifiers = 0;
    float pressure = 0;
    int32_t clickCount = 0;
    uint16_t character = 0;
    uint16_t keyCode = 0;
    // Owned, zero-terminated; null when the event has no command.
    char* commandName = nullptr;

    InputEvent() = default;
    InputEvent(const InputEvent& other) { CopyConstruct(other); }
    InputEvent& operator=(const InputEvent& other)
    {
        Assign(other);
        return *this;
    }
    ~InputEvent() { SetCommandName(nullptr); }

    // Every copy has its own command name.
    void CopyConstruct(const InputEvent& other);
    void Assign(const InputEvent& other);
    // A fresh copy of name (null: none); the old name is freed.
    void SetCommandName(const char* name);
};

class GUIEventQueue
{
public:
    // Appends a copy; an Ignore event is dropped.
    void QueueEvent(const InputEvent& event);
    // False when empty (output untouched); else the oldest event moves into output.
    bool PopEvent(InputEvent& output);
    void Clear() { m_Events.clear(); }

    size_t GetSize() const { return m_Events.size(); }
    const InputEvent& GetEvent(size_t index) const { return m_Events[index]; }
    void RemoveEvent(size_t index) { m_Events.erase(m_Events.begin() + static_cast<std::ptrdiff_t>(index)); }

private:
    std::deque<InputEvent> m_Events;
};

GUIEventQueue& GetGUIEventQueue();
