#pragma once
// The entries of every object's event-callback list: singly linked, newest first. Event lists are
// changed and invoked on the main thread, or under the object mutex during destruction.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

struct EventEntry
{
    void* userData;
    EventEntry* next;
    ObjectEventCallback callback;
};

class EventManager
{
public:
    static EventManager& Get();

    // A new entry in front of head; answers the new head (head itself when out of memory).
    EventEntry* AddEvent(ObjectEventCallback callback, void* userData, EventEntry* head);
    // Unlinks and releases the first entry matching both callback and user data; answers the new head.
    EventEntry* RemoveEvent(EventEntry* head, ObjectEventCallback callback, void* userData);
    static bool HasEvent(const EventEntry* head, ObjectEventCallback callback, void* userData);
    // Calls every entry of the list *head with (userData, sender, eventCode). The walk goes over a
    // copy of the list taken at the start, and skips an entry once it has left the live list, so a
    // callback may remove any entry (the next one included) or add new ones (not called this time).
    void InvokeEvents(EventEntry* const* head, Object* sender, int eventCode);
    // Releases every entry of the list.
    void FreeList(EventEntry* head);
};
