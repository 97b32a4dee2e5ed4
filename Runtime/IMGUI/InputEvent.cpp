/*
 * Gives each input event its own copy of its command name and hands events out oldest first.
 */
#include "Runtime/IMGUI/InputEvent.h"

#include <cstring>

void InputEvent::CopyConstruct(const InputEvent& other)
{
    // Assign ends by freeing the old name, so an object without one needs a null pointer here.
    commandName = nullptr;
    Assign(other);
}

void InputEvent::Assign(const InputEvent& other)
{
    if (this == &other)
        return;
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    SetCommandName(other.commandName);
}

void InputEvent::SetCommandName(const char* name)
{
    char* copy = nullptr;
    if (name != nullptr)
    {
        const size_t length = std::strlen(name);
        copy = new char[length + 1];
        std::memcpy(copy, name, length + 1);
    }
    // Freed only after the copy is made, so name may be the event's own commandName.
    delete[] commandName;
    commandName = copy;
}

void GUIEventQueue::QueueEvent(const InputEvent& event)
{
    if (event.type == kGUIEventIgnore)
        return;
    m_Events.push_back(event);
}

bool GUIEventQueue::PopEvent(InputEvent& output)
{
    if (m_Events.empty())
        return false;
    // Assign copies the name, so output stays valid after pop_front destroys the queued event.
    output.Assign(m_Events.front());
    m_Events.pop_front();
    return true;
}

GUIEventQueue& GetGUIEventQueue()
{
    static GUIEventQueue queue;
    return queue;
}
