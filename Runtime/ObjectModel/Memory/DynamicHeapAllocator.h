#pragma once
// The pooled heap: blocks carved by the TLSF kit from pools of the level below, behind the same
// alignment header as the general heap. Requests whose rounded size is below the split size come
// from one list of pools, the rest from another; a request of a quarter of the pool size or more
// that the front pool cannot hold is a block of its own (a large allocation). The front pool of a
// list is the last one that served, and a pool goes back as soon as its last block does.
// Serves "ALLOC_FALLBACK", which the memory manager makes during static initialisation: nothing
// here allocates through the manager or the global operator new.

#include "Platform/TLSFKit/TLSFKit.h"
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Threads/Mutex.h"

template <class LLAllocator> class DynamicHeapAllocator : public BaseAllocator
{
public:
    // With useLocking, every allocate, reallocate and release holds the lock throughout; without,
    // the caller keeps them on one thread.
    DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    // Null leaves the old block allocated and counted.
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    // A pointer of no pool and no large allocation is logged and left alone.
    void Deallocate(void* pointer) override;
    // The ownership test and the release under one hold of the lock.
    bool TryDeallocate(void* pointer) override;
    // True for any address inside a pool, and for the caller pointer of a large allocation.
    bool Contains(const void* pointer) override;
    bool CheckIntegrity() override;
    void GetFreeBlockHistogram(uint32_t* counters, int count) override;
    // Adds to the counters as they are.
    void GetUsedBlockHistogram(uint32_t* counters, int count) override;
    size_t GetPtrSize(const void* pointer) const override;
    void* GetBlockAddress(void* pointer) const override { return pointer; }

    size_t GetPoolCount();
    size_t GetLargeAllocationCount();

    // What every block counts as bookkeeping: its header and padding at the default alignment.
    static const size_t kBookkeepingPerBlock;

private:
    struct Pool
    {
        Pool* previous;
        Pool* next;
        TLSF::Handle tlsf;
        char* memory;
        size_t bytes;
        size_t liveBlocks;
        size_t requestedBytes;
    };
    struct LargeAllocation
    {
        LargeAllocation* next;
        void* raw;
        void* pointer;
        size_t size;
    };
    // Holds the lock for a whole operation when locking is on.
    class OperationLock;

    // Rounds a raw size up to its size step; false when that passes the largest size.
    static bool RoundTotal(size_t* total);
    // The block from the list's pools, the serving pool moved to the front; null when none holds it.
    void* AllocateFromPools(Pool& list, size_t size, size_t total);
    // A pool of poolSize bytes or of a half, quarter... of it while that is above twice size,
    // linked at the front of list; null when none can be had.
    Pool* CreatePool(Pool& list, size_t size);
    void ReleasePool(Pool* pool);
    Pool* PoolHolding(const void* raw);
    LargeAllocation** LargeAllocationLinkOf(const void* raw);
    // Under the lock: releases a block of ours; false, and nothing changed, for any other pointer.
    bool ReleaseOwned(void* pointer);
    template <class Visit> void ForEachPool(Visit visit);
    static void Link(Pool& list, Pool* pool);
    static void Unlink(Pool* pool);

    const size_t m_SplitSize;
    Pool m_SmallPools;
    Pool m_LargePools;
    Mutex m_Lock;
    const bool m_UseLocking;
    const size_t m_PoolSize;
    LargeAllocation* m_LargeAllocations = nullptr;
};
