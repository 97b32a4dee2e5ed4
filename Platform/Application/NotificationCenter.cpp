/*
 * Holds registrations in the order they were added. A post copies the matching handlers under the
 * lock, then calls them one by one with that lock released, looking up each id again first so that
 * a registration removed meanwhile is skipped.
 */
#include "Platform/Application/NotificationCenter.h"

#include <algorithm>

NotificationCenter& NotificationCenter::Default()
{
    // Never destroyed: observers may remove themselves from static destructors.
    static NotificationCenter* s_Center = new NotificationCenter();
    return *s_Center;
}

void NotificationCenter::AddObserver(const void* observer, const std::string& name, NotificationHandler handler)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // Repeats are not merged: the same observer and name added twice is called twice per post, and
    // one removal drops both.
    m_Entries.push_back(Entry{m_NextID++, observer, name, std::move(handler)});
}

void NotificationCenter::RemoveObserver(const void* observer)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    std::erase_if(m_Entries, [&](const Entry& entry) { return entry.observer == observer; });
}

void NotificationCenter::RemoveObserver(const void* observer, const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    std::erase_if(m_Entries, [&](const Entry& entry) { return entry.observer == observer && entry.name == name; });
}

bool NotificationCenter::IsRegistered(uint64_t id) const
{
    // Takes no lock itself; Post holds m_Mutex around the call.
    return std::any_of(m_Entries.begin(), m_Entries.end(), [&](const Entry& entry) { return entry.id == id; });
}

void NotificationCenter::Post(const std::string& name, const void* object, const void* userInfo)
{
    // Copies, because a handler that adds or removes observers changes m_Entries during the
    // delivery.
    std::vector<std::pair<uint64_t, NotificationHandler>> targets;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        for (const Entry& entry : m_Entries)
            if (entry.name == name)
                targets.emplace_back(entry.id, entry.handler);
    }
    const Notification notification{name, object, userInfo};
    for (auto& [id, handler] : targets)
    {
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (!IsRegistered(id))
                continue;
        }
        handler(notification);
    }
}
