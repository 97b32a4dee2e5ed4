#pragma once
// The objects the loading thread has read and not yet handed to the main thread, in the order they
// were queued. Entries sit in one array and are found by instance ID through an index; an entry
// taken out of turn leaves a hole that the walks skip. The array starts afresh whenever the queue
// empties, so a position stays valid for as long as its entry is queued. The owner locks, but for
// the entries of a run (see AppendAhead), which the loading thread reads and completes unlocked.

#include "Runtime/AssetFiles/Persistent/InstanceIDIndex.h"
#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <algorithm>
#include <atomic>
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
    // Queued with its file's run before its read began; only the loading thread changes it.
    static constexpr int32_t kAhead = -3;

    // The state and the object of an entry are read by any thread holding the owner's lock while
    // the loading thread completes an entry of its run without it: completion stores the object,
    // then the class ID with release, so a reader that sees the entry completed sees its object whole.
    static int32_t StateOf(const ActivationEntry& entry)
    {
        return std::atomic_ref<int32_t>(const_cast<int32_t&>(entry.classID)).load(std::memory_order_acquire);
    }
    // Null until the entry is completed.
    static Object* ObjectOf(const ActivationEntry& entry)
    {
        if (StateOf(entry) < 0)
            return nullptr;
        return std::atomic_ref<Object*>(const_cast<Object*&>(entry.object)).load(std::memory_order_relaxed);
    }
    static bool IsCompleted(const ActivationEntry& entry) { return StateOf(entry) >= 0; }
    static bool IsTaken(const ActivationEntry& entry) { return StateOf(entry) == kTaken; }
    // classID is the object's, 0 when there is none.
    static void Complete(ActivationEntry& entry, Object* object, int32_t classID)
    {
        std::atomic_ref<Object*>(entry.object).store(object, std::memory_order_relaxed);
        std::atomic_ref<int32_t>(entry.classID).store(classID, std::memory_order_release);
    }
    // Loading thread: an entry queued ahead becomes one being read (true); any other is left alone.
    static bool StartReadIfAhead(ActivationEntry& entry)
    {
        if (StateOf(entry) != kAhead)
            return false;
        std::atomic_ref<int32_t>(entry.classID).store(kBeingRead, std::memory_order_relaxed);
        return true;
    }

    bool Empty() const { return m_Live == 0; }
    size_t Size() const { return m_Live; }
    // Room for count more entries without regrowth.
    void Reserve(size_t count)
    {
        const size_t wanted = std::min<size_t>(m_Entries.Size() + count, DynamicArray<ActivationEntry>::kMaxCapacity);
        m_Entries.Reserve(uint32_t(wanted));
    }
    // Appends an uncompleted entry (being read or ahead) without an object for an ID that is not
    // queued; answers its position.
    size_t Append(int32_t instanceID, int32_t state = kBeingRead)
    {
        if (!m_Entries.PushBack({nullptr, instanceID, state}))
            throw std::bad_alloc();
        m_Index.Set(instanceID, uint32_t(m_Entries.Size() - 1));
        ++m_Live;
        return m_Entries.Size() - 1;
    }
    // Append of an entry ahead for each nonzero ID, in order, none of them queued: one growth of the
    // array and one page lookup of the index for the IDs that share a page, as a file's do.
    void AppendAhead(const int32_t* instanceIDs, size_t count)
    {
        const uint32_t first = m_Entries.Size();
        if (!m_Entries.Resize(first + uint32_t(count - std::count(instanceIDs, instanceIDs + count, 0))))
            throw std::bad_alloc();
        ActivationEntry* entry = m_Entries.Data() + first;
        for (size_t i = 0; i < count; ++i)
            if (instanceIDs[i] != 0)
                *entry++ = {nullptr, instanceIDs[i], kAhead};
        m_Index.SetRun(instanceIDs, count, first);
        m_Live += m_Entries.Size() - first;
    }
    // The position the next entry appended takes.
    size_t NextPosition() const { return m_Entries.Size(); }
    ActivationEntry& At(size_t position) { return m_Entries[uint32_t(position)]; }
    size_t PositionOf(const ActivationEntry& entry) const { return size_t(&entry - m_Entries.Data()); }
    // While a run is open its positions stay valid even when every entry has left: the array does
    // not start afresh until the run closes.
    void OpenRun() { ++m_OpenRuns; }
    void CloseRun()
    {
        if (--m_OpenRuns == 0 && m_Live == 0)
            Restart();
    }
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
        // Atomic: the loading thread may look at a completed entry of its open run meanwhile.
        std::atomic_ref<Object*>(entry.object).store(nullptr, std::memory_order_relaxed);
        std::atomic_ref<int32_t>(entry.classID).store(kTaken, std::memory_order_relaxed);
        if (--m_Live == 0)
        {
            if (m_OpenRuns != 0)
                m_Head = m_Entries.Size();
            else
                Restart();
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
    // The array of an empty queue starts afresh (its index is empty already).
    void Restart()
    {
        m_Entries.Clear();
        m_Head = 0;
    }

    // Freed by whichever thread integrates the batch: not from the loading thread's temporary stack.
    DynamicArray<ActivationEntry> m_Entries{kMemDefault};
    size_t m_Head = 0; // the first entry that is not a hole
    size_t m_Live = 0;
    int m_OpenRuns = 0;
    InstanceIDIndex m_Index; // position in m_Entries
};
