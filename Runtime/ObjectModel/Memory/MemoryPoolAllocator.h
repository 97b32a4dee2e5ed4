#pragma once
// A standard-library allocator for node containers (sets, maps, lists) whose nodes come from one
// fixed-block pool per node type, named "mempoolalloc", made on first use and handed to the pool
// registry, which destroys it at runtime clean-up (a later use makes a new one). Requests for more
// than one element, which node containers do not make, go to the memory manager. Not
// synchronised: one thread per node type.

#include "Runtime/ObjectModel/Memory/FixedBlockPool.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cstddef>

template <class T> class MemoryPoolAllocator
{
public:
    using value_type = T;
    static constexpr size_t kBubbleSize = 0x8000;

    MemoryPoolAllocator() = default;
    template <class U> MemoryPoolAllocator(const MemoryPoolAllocator<U>&) {}

    T* allocate(size_t count)
    {
        if (count == 1)
            return static_cast<T*>(Pool().Allocate());
        return static_cast<T*>(OVRIN_MALLOC_ALIGNED(kMemPoolAlloc, count * sizeof(T), alignof(T)));
    }
    void deallocate(T* pointer, size_t count)
    {
        if (count == 1)
            Pool().Free(pointer);
        else
            OVRIN_FREE(kMemPoolAlloc, pointer);
    }

    template <class U> bool operator==(const MemoryPoolAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const MemoryPoolAllocator<U>&) const { return false; }

private:
    static FixedBlockPool& Pool()
    {
        static FixedBlockPool* pool = nullptr;
        static int registeredAt = 0;
        if (pool == nullptr || registeredAt != GetFixedBlockPoolRegistryCleanupCount())
        {
            static_assert(alignof(T) <= kDefaultMemoryAlignment, "pool blocks are aligned like the bubbles");
            pool = OVRIN_NEW(FixedBlockPool, kMemPoolAlloc)(false, "mempoolalloc", sizeof(T), kBubbleSize,
                                                            kMemPoolAlloc);
            RegisterFixedBlockPool(pool);
            registeredAt = GetFixedBlockPoolRegistryCleanupCount();
        }
        return *pool;
    }
};
