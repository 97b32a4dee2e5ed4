#pragma once
// The objects the loading thread has read and not yet handed to the main thread, in the order they
// were queued. Entries sit in one array and are found by instance ID through an index; an entry
// taken out of turn leaves a hole that the walks skip. The array starts afresh whenever the queue
// empties, so a position stays valid for as long as its entry is queued. The owner locks.

#include "Runtime/AssetFiles/Persistent/InstanceIDIndex.h"
#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

// An entry in the layout of the buckets a batch is integrated from, so that the queue's array
// becomes a bucket without a copy of each entry. The object is null when the read produced none
// and once the entry is taken; the class ID is the object's, taken while it was at hand (sorting
// entries need not visit it), or tells a state below 0.
using ActivationEntry = ObjectBucketEntry;

class ActivationQueue
{
public:
    static constexpr int32_t kBeingRead = -1; // until the loading thread has read and prepared the object
    static constexpr int32_t kTaken = -2;     // left the queue: a hole

    static bool IsCompleted(const ActivationEntry& entry) { return entry.classID >= 0; }
    static bool IsTaken(const ActivationEntry& entry) { return entry.classID == kTaken; }
    // classID is the object's, 0 when there is none.
    static void Complete(ActivationEntry& entry, Object* object, int32_t classID)
    {
        entry.object = object;
        entry.classID = classID;
    }

    bool Empty() const { return m_Live == 0; }
    size_t Size() const { return m_Live; }
    // Room for count more entries without regrowth.
    void Reserve(size_t count)
    {
        const size_t wanted = std::min<size_t>(m_Entries.Size() + count, DynamicArray<ActivationEntry>::kMaxCapacity);
        m_Entries.Reserve(uint32_t(wanted));
    }
    // Appends an uncompleted entry without an object for an ID that is not queued; answers its position.
    size_t Append(int32_t instanceID)
    {
        if (!m_Entries.PushBack({nullptr, instanceID, kBeingRead}))
            throw std::bad_alloc();
        m_Index.Set(instanceID, uint32_t(m_Entries.Size() - 1));
        ++m_Live;
        ++m_Appended;
        return m_Entries.Size() - 1;
    }
    // Entries appended since the queue was made: unchanged, nothing was queued meanwhile.
    uint64_t AppendCount() const { return m_Appended; }
    ActivationEntry& At(size_t position) { return m_Entries[uint32_t(position)]; }
    // Null when the ID is not queued.
    ActivationEntry* Find(int32_t instanceID)
    {
        const uint32_t position = m_Index.Find(instanceID);
        return position != InstanceIDIndex::kAbsent ? &m_Entries[position] : nullptr;
    }
    bool Contains(int32_t instanceID) const { return m_Index.Contains(instanceID); }
    // The oldest queued entry; the queue must not be empty.
    ActivationEntry& Front() { return m_Entries[uint32_t(m_Head)]; }
    // Takes the queued entry out, wherever it stands.
    void Remove(ActivationEntry& entry)
    {
        m_Index.Erase(entry.instanceID);
        entry.object = nullptr;
        entry.classID = kTaken;
        if (--m_Live == 0)
        {
            m_Entries.Clear();
            m_Head = 0;
            return;
        }
        while (IsTaken(m_Entries[uint32_t(m_Head)]))
            ++m_Head;
    }
    void Clear()
    {
        m_Entries.Clear();
        m_Index.Clear();
        m_Head = 0;
        m_Live = 0;
    }
    // Empties the queue and hands over its array, holes (taken entries) and entries without an
    // object included, whose object is null: the batch is integrated from it, and nothing else
    // stands beside it meanwhile.
    DynamicArray<ActivationEntry> TakeAll()
    {
        DynamicArray<ActivationEntry> entries(std::move(m_Entries));
        Clear();
        return entries;
    }
    // Every queued entry, oldest first. The entry tells the object's ID and class, so a walk that
    // only sorts the objects never waits for their memory.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (uint32_t position = uint32_t(m_Head); position < m_Entries.Size(); ++position)
            if (!IsTaken(m_Entries[position]))
                visit(m_Entries[position]);
    }

private:
    // Freed by whichever thread integrates the batch: not from the loading thread's temporary stack.
    DynamicArray<ActivationEntry> m_Entries{kMemDefault};
    size_t m_Head = 0; // the first entry that is not a hole
    size_t m_Live = 0;
    uint64_t m_Appended = 0;
    InstanceIDIndex m_Index; // position in m_Entries
};
