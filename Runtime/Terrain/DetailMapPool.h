#pragma once
// The detail renderer's patch maps take their nodes from one fixed-block pool of their own,
// "mempoolalloc" (bubbles of 32 KiB), instead of the general heap: the maps gain and lose nodes
// as the camera moves. The pool is made at the first node, its block the size of that node, handed
// to the process's pool registry and kept. Main thread only, as the renderer is.

#include "Runtime/ObjectModel/Memory/FixedBlockPool.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <new>

inline constexpr size_t kDetailMapNodeBubbleSize = 0x8000;

// The pool, made with blocks of nodeSize bytes when there is none (or the registry destroyed it at
// runtime clean-up).
FixedBlockPool& GetDetailMapNodePool(size_t nodeSize);
// The pool while it lives; null before the first node and after the registry destroyed it.
FixedBlockPool* PeekDetailMapNodePool();

// A standard allocator over the pool: single nodes that fit its block come from it, anything else
// (an array, a wider node) from the heap. A node given back after the registry destroyed the pool
// went with it.
template <class T> struct DetailMapAllocator
{
    using value_type = T;
    DetailMapAllocator() = default;
    template <class U> DetailMapAllocator(const DetailMapAllocator<U>&) {}

    T* allocate(size_t count)
    {
        if (count != 1)
            return static_cast<T*>(::operator new(count * sizeof(T)));
        FixedBlockPool& pool = GetDetailMapNodePool(sizeof(T));
        if (sizeof(T) > pool.GetBlockSize())
            return static_cast<T*>(::operator new(sizeof(T)));
        void* block = pool.Allocate(sizeof(T));
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t count)
    {
        if (count != 1)
            return ::operator delete(block);
        FixedBlockPool* pool = PeekDetailMapNodePool();
        if (pool == nullptr)
            return;
        if (sizeof(T) > pool->GetBlockSize())
            return ::operator delete(block);
        pool->Free(block);
    }
    template <class U> bool operator==(const DetailMapAllocator<U>&) const { return true; }
};

// A patch map of the detail renderer: patch index (x + z × patch count) to its record, ascending.
template <class Record>
using DetailPatchMap =
    std::map<uint32_t, Record, std::less<uint32_t>, DetailMapAllocator<std::pair<const uint32_t, Record>>>;
