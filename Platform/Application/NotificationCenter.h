#pragma once
// Named notifications delivered synchronously, on the posting thread, to every observer of the
// name in the order they were added. An observer may add or remove observers (itself included)
// from inside a delivery: removed ones are not called again, added ones hear the next post.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct Notification
{
    std::string name;
    const void* object;   // the poster
    const void* userInfo; // what the name's poster documents; may be null
};

using NotificationHandler = std::function<void(const Notification&)>;

class NotificationCenter
{
public:
    static NotificationCenter& Default();

    // The observer is only a key for removal; it is never dereferenced.
    void AddObserver(const void* observer, const std::string& name, NotificationHandler handler);
    void RemoveObserver(const void* observer);
    void RemoveObserver(const void* observer, const std::string& name);
    void Post(const std::string& name, const void* object, const void* userInfo = nullptr);

private:
    struct Entry
    {
        uint64_t id;
        const void* observer;
        std::string name;
        NotificationHandler handler;
    };
    bool IsRegistered(uint64_t id) const;

    mutable std::recursive_mutex m_Mutex;
    std::vector<Entry> m_Entries;
    uint64_t m_NextID = 1;
};
