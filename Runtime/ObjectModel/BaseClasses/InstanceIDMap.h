#pragma once
// The process-wide map from instance ID to object: an open-addressing dense hash map with triangular
// probing, keyed through an integer mix, its buckets accounted to the "STL" label.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/Mutex.h"

#include <sparsehash/dense_hash_map>

#include <cstdint>
#include <cstddef>
#include <functional>
#include <new>
#include <vector>

class Object;

// The published six-step add, shift and xor mix of a 32-bit integer.
inline uint32_t IntegerHash32(uint32_t a)
{
    a = (a + 0x7ed55d16) + (a << 12);
    a = (a ^ 0xc761c23c) ^ (a >> 19);
    a = (a + 0x165667b1) + (a << 5);
    a = (a + 0xd3a2646c) ^ (a << 9);
    a = (a + 0xfd7046c5) + (a << 3);
    a = (a ^ 0xb55a4f09) ^ (a >> 16);
    return a;
}

struct InstanceIDHash
{
    size_t operator()(int32_t instanceID) const { return IntegerHash32(static_cast<uint32_t>(instanceID)); }
};

// A standard allocator that takes its memory from the memory manager under one label. The
// hash map wants the full pre-C++11 allocator interface.
template <class T, MemoryLabel Label>
struct LabelledAllocator
{
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;
    template <class U>
    struct rebind
    {
        using other = LabelledAllocator<U, Label>;
    };

    LabelledAllocator() = default;
    template <class U>
    LabelledAllocator(const LabelledAllocator<U, Label>&)
    {
    }

    T* allocate(size_t count)
    {
        void* memory = AllocLabelled(count * sizeof(T), Label, alignof(T) > 16 ? alignof(T) : 16, __FILE__, __LINE__);
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t) { FreeLabelled(memory, Label); }
    size_type max_size() const { return static_cast<size_type>(-1) / sizeof(T); }
    void construct(pointer place, const T& value) { new (place) T(value); }
    void destroy(pointer place) { place->~T(); }

    template <class U>
    bool operator==(const LabelledAllocator<U, Label>&) const
    {
        return true;
    }
    template <class U>
    bool operator!=(const LabelledAllocator<U, Label>&) const
    {
        return false;
    }
};

// -1 and -2 mark empty and deleted buckets, so neither is ever an instance ID.
const int32_t kInstanceIDMapEmptyKey = -1;
const int32_t kInstanceIDMapDeletedKey = -2;
const size_t kInstanceIDMapInitialBuckets = 131072;

inline bool IsReservedInstanceIDKey(int32_t instanceID)
{
    return instanceID == kInstanceIDMapEmptyKey || instanceID == kInstanceIDMapDeletedKey;
}

// The hash map gives the iteration order (bucket order, which every walk of live objects follows)
// and holds IDs far from zero. Beside it a paged table indexed by the ID itself answers finds of
// the dense IDs the engine hands out (counting up from the files, down from -12) with one load
// instead of a probe through scattered buckets; a page is freed when its last entry goes.
// The hash map's inserts and erases of dense IDs wait in a short log, applied in their order (so
// the buckets end as they would have) before anything reads the hash map, or when the log is
// full: then every bucket the log touches is fetched at once instead of one miss after another.
class InstanceIDMap
{
    using Table = google::dense_hash_map<int32_t, Object*, InstanceIDHash, std::equal_to<int32_t>,
                                         LabelledAllocator<std::pair<const int32_t, Object*>, kMemSTL>>;

public:
    using const_iterator = Table::const_iterator;

    // Starts with exactly bucketCount buckets (a power of two); grows past half full, shrinks by
    // halves (not below 32) when fewer than a fifth of the buckets are live.
    explicit InstanceIDMap(size_t bucketCount);
    ~InstanceIDMap();
    InstanceIDMap(const InstanceIDMap&) = delete;
    InstanceIDMap& operator=(const InstanceIDMap&) = delete;

    // Null for absent and reserved IDs.
    Object* Find(int32_t instanceID)
    {
        const Pages& pages = PagesOf(instanceID);
        const uint32_t index = DirectIndex(instanceID);
        if (index < kDirectLimit)
        {
            const size_t page = index / kPageEntries;
            return page < pages.size() && pages[page].entries != nullptr ? pages[page].entries[index % kPageEntries]
                                                                         : nullptr;
        }
        return FindFar(instanceID);
    }
    // Adds (instanceID, object) unless the ID is present; answers whether it was added.
    bool Insert(int32_t instanceID, Object* object);
    // Removes the ID's entry when it holds this object.
    void Erase(int32_t instanceID, const Object* object);

    size_t size()
    {
        ApplyLoggedEdits();
        return m_Table.size();
    }
    const_iterator begin()
    {
        ApplyLoggedEdits();
        return m_Table.begin();
    }
    const_iterator end()
    {
        ApplyLoggedEdits();
        return m_Table.end();
    }

private:
    static constexpr uint32_t kPageEntries = 4096;
    static constexpr uint32_t kDirectLimit = 1u << 26; // 16,384 pages on either side of zero at most
    struct Page
    {
        Object** entries = nullptr;
        uint32_t live = 0;
    };
    using Pages = std::vector<Page, LabelledAllocator<Page, kMemSTL>>;

    static uint32_t DirectIndex(int32_t instanceID)
    {
        return instanceID >= 0 ? uint32_t(instanceID) : 0u - uint32_t(instanceID);
    }
    const Pages& PagesOf(int32_t instanceID) const { return instanceID >= 0 ? m_Positive : m_Negative; }
    Pages& PagesOf(int32_t instanceID) { return instanceID >= 0 ? m_Positive : m_Negative; }
    Object* FindFar(int32_t instanceID);
    void LogEdit(int32_t instanceID, Object* insertedOrNull);
    void ApplyLoggedEdits();

    struct LoggedEdit
    {
        int32_t instanceID;
        Object* inserted; // null for an erase
    };
    static constexpr int kLoggedEditCount = 32;

    Table m_Table;
    LoggedEdit m_Log[kLoggedEditCount];
    int m_LogCount = 0;
    Pages m_Positive; // IDs 0 .. kDirectLimit - 1
    Pages m_Negative; // IDs -1 .. -(kDirectLimit - 1); -1 and -2 never hold an entry
};
