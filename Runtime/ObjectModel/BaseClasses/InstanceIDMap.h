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

class InstanceIDMap
    : public google::dense_hash_map<int32_t, Object*, InstanceIDHash, std::equal_to<int32_t>,
                                    LabelledAllocator<std::pair<const int32_t, Object*>, kMemSTL>>
{
public:
    // Starts with exactly bucketCount buckets (a power of two); grows past half full, shrinks by
    // halves (not below 32) when fewer than a fifth of the buckets are live.
    explicit InstanceIDMap(size_t bucketCount)
    {
        set_empty_key(kInstanceIDMapEmptyKey);
        set_deleted_key(kInstanceIDMapDeletedKey);
        set_resizing_parameters(0.2f, 0.5f);
        resize(bucketCount / 2 - 1);
    }
};
