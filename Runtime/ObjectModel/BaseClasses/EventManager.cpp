#include "Runtime/ObjectModel/BaseClasses/EventManager.h"

#include <vector>

// Entries come from the pool label until the fixed-block pool takes them over.
static const MemoryLabel kEventEntryLabel = kMemPoolAlloc;

EventManager& EventManager::Get()
{
    static EventManager s_Manager;
    return s_Manager;
}

EventEntry* EventManager::AddEvent(ObjectEventCallback callback, void* userData, EventEntry* head)
{
    void* memory = AllocLabelled(sizeof(EventEntry), kEventEntryLabel, 16, __FILE__, __LINE__);
    if (memory == nullptr)
        return head;
    return new (memory) EventEntry{userData, head, callback};
}

EventEntry* EventManager::RemoveEvent(EventEntry* head, ObjectEventCallback callback, void* userData)
{
    EventEntry** link = &head;
    for (EventEntry* entry = head; entry != nullptr; link = &entry->next, entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            FreeLabelled(entry, kEventEntryLabel);
            break;
        }
    }
    return head;
}

bool EventManager::HasEvent(const EventEntry* head, ObjectEventCallback callback, void* userData)
{
    for (const EventEntry* entry = head; entry != nullptr; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
            return true;
    }
    return false;
}

void EventManager::InvokeEvents(EventEntry* const* head, Object* sender, int eventCode)
{
    // Reading an entry's successor before its callback runs is not enough: the callback may
    // release that successor. Walk a copy and check each entry against the live list instead.
    struct Call
    {
        ObjectEventCallback callback;
        void* userData;
    };
    std::vector<Call> calls;
    for (const EventEntry* entry = *head; entry != nullptr; entry = entry->next)
        calls.push_back(Call{entry->callback, entry->userData});
    for (const Call& call : calls)
    {
        if (HasEvent(*head, call.callback, call.userData))
            call.callback(call.userData, sender, eventCode);
    }
}

void EventManager::FreeList(EventEntry* head)
{
    while (head != nullptr)
    {
        EventEntry* next = head->next;
        FreeLabelled(head, kEventEntryLabel);
        head = next;
    }
}
