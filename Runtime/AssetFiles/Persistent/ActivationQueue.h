#pragma once
// The objects the loading thread has read and not yet handed to the main thread, in the order they
// were queued. Entries sit in one array and are found by instance ID through an index; an entry
// taken out of turn leaves a hole that the walks skip. The array starts afresh whenever the queue
// empties, so a position stays valid for as long as its entry is queued. The owner locks.

#include "Runtime/AssetFiles/Persistent/InstanceIDIndex.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Object;

struct ActivationEntry
{
    int32_t instanceID;
    bool completed;  // the loading thread has read and prepared the object
    bool taken;      // left the queue: a hole
    int16_t classID; // the object's, taken while it was at hand: sorting entries need not visit it
    Object* object;  // null when the read produced none
};

class ActivationQueue
{
public:
    bool Empty() const { return m_Live == 0; }
    size_t Size() const { return m_Live; }
    // Room for count more entries without regrowth.
    void Reserve(size_t count) { m_Entries.reserve(m_Entries.size() + count); }
    // Appends an uncompleted entry without an object for an ID that is not queued; answers its position.
    size_t Append(int32_t instanceID)
    {
        m_Index.Set(instanceID, uint32_t(m_Entries.size()));
        m_Entries.push_back({instanceID, false, false, 0, nullptr});
        ++m_Live;
        ++m_Appended;
        return m_Entries.size() - 1;
    }
    // Entries appended since the queue was made: unchanged, nothing was queued meanwhile.
    uint64_t AppendCount() const { return m_Appended; }
    ActivationEntry& At(size_t position) { return m_Entries[position]; }
    // Null when the ID is not queued.
    ActivationEntry* Find(int32_t instanceID)
    {
        const uint32_t position = m_Index.Find(instanceID);
        return position != InstanceIDIndex::kAbsent ? &m_Entries[position] : nullptr;
    }
    bool Contains(int32_t instanceID) const { return m_Index.Contains(instanceID); }
    // The oldest queued entry; the queue must not be empty.
    ActivationEntry& Front() { return m_Entries[m_Head]; }
    // Takes the queued entry out, wherever it stands.
    void Remove(ActivationEntry& entry)
    {
        m_Index.Erase(entry.instanceID);
        entry.taken = true;
        if (--m_Live == 0)
        {
            m_Entries.clear();
            m_Head = 0;
            return;
        }
        while (m_Entries[m_Head].taken)
            ++m_Head;
    }
    void Clear()
    {
        m_Entries.clear();
        m_Index.Clear();
        m_Head = 0;
        m_Live = 0;
    }
    // Clear, with the entries' room given back: after a whole batch has been taken out, what
    // integrates it next (the instance-ID map's growth) need not stand beside it.
    void ClearAndRelease()
    {
        Clear();
        std::vector<ActivationEntry>().swap(m_Entries);
    }
    // Every queued entry, oldest first. The entry tells the object's ID and class, so a walk that
    // only sorts the objects never waits for their memory.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (size_t position = m_Head; position < m_Entries.size(); ++position)
            if (!m_Entries[position].taken)
                visit(m_Entries[position]);
    }

private:
    std::vector<ActivationEntry> m_Entries;
    size_t m_Head = 0; // the first entry that is not a hole
    size_t m_Live = 0;
    uint64_t m_Appended = 0;
    InstanceIDIndex m_Index; // position in m_Entries
};
