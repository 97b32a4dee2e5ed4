/*
 * Turns a request into a raw size with room for a header, then serves it from one of two pool
 * lists or, failing that, as a large allocation from the level below. Release and resize first
 * find the owner, by a pool's address range or a large allocation's record, and only then read the
 * header. OperationLock spans an operation when locking is on, while changes to the lists take
 * m_Lock in either mode. With locking on, the holder therefore locks m_Lock again, which needs a
 * mutex that its owner may re-enter.
 */
#pragma once
// The pooled heap's definitions, for every level below it (the low-level source, or a test's stand-in).

#include "Runtime/ObjectModel/Memory/DynamicHeapAllocator.h"

#include "Platform/System/SanitizerBuild.h"
#include "Runtime/ObjectModel/Memory/AllocationHeader.h"
#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstring>

namespace DynamicHeapAllocatorDetail
{
// Outside the lock: the log may allocate, and so come back here.
inline void LogUnknownPointer()
{
    LogEngineMessage("Could not find reallocpointer in LargeAllocationlist", 0, "", 307, kLogModeError);
}

// Travels through the user pointer of TLSF::Walk; used selects whether live or free blocks are
// counted.
struct HistogramWalk
{
    uint32_t* counters;
    int count;
    bool used;
};

inline void CountBlockInHistogram(void*, size_t size, bool used, void* user)
{
    auto* walk = static_cast<HistogramWalk*>(user);
    // Size 0 is skipped because the leading-zero count below is undefined for it.
    if (used != walk->used || size == 0)
        return;
    // A block of 100 bytes has bit 6 as its highest and goes to counter 6; with 8 counters, one of
    // 4096 bytes (bit 12) goes to the last, counter 7.
    const int log2 = int(63 - __builtin_clzll(size));
    ++walk->counters[log2 < walk->count - 1 ? log2 : walk->count - 1];
}
}

// The same constant for each block, whatever its real alignment, so that a release takes off
// exactly what the allocation added.
template <class LLAllocator>
const size_t DynamicHeapAllocator<LLAllocator>::kBookkeepingPerBlock =
    AllocationHeader::Overhead(kDefaultMemoryAlignment);

// m_Held says whether this guard still has the mutex: a path may call Release early, to log or to
// move a block, and the destructor then does nothing more.
template <class LLAllocator> class DynamicHeapAllocator<LLAllocator>::OperationLock
{
public:
    explicit OperationLock(DynamicHeapAllocator& allocator)
        : m_Allocator(allocator), m_Held(allocator.m_UseLocking)
    {
        if (m_Held)
            m_Allocator.m_Lock.Lock();
    }
    ~OperationLock() { Release(); }
    OperationLock(const OperationLock&) = delete;
    OperationLock& operator=(const OperationLock&) = delete;
    void Release()
    {
        if (m_Held)
            m_Allocator.m_Lock.Unlock();
        m_Held = false;
    }

private:
    DynamicHeapAllocator& m_Allocator;
    bool m_Held;
};

template <class LLAllocator>
DynamicHeapAllocator<LLAllocator>::DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool useLocking,
                                                        const char* name)
    : BaseAllocator(name), m_SplitSize(splitSize), m_UseLocking(useLocking), m_PoolSize(poolSize)
{
    // An empty list is a sentinel pointing at itself, which spares Link and Unlink any null
    // checks.
    m_SmallPools.previous = m_SmallPools.next = &m_SmallPools;
    m_LargePools.previous = m_LargePools.next = &m_LargePools;
}

template <class LLAllocator> DynamicHeapAllocator<LLAllocator>::~DynamicHeapAllocator()
{
    {
        MutexLock lock(m_Lock);
        for (Pool* list : {&m_SmallPools, &m_LargePools})
        {
            while (list->next != list)
            {
                Pool* pool = list->next;
                Unlink(pool);
                // The TLSF handle was created over the pool's memory, so it is destroyed before
                // that memory goes.
                TLSF::Destroy(pool->tlsf);
                LLAllocator::Free(pool->memory);
                LLAllocator::Free(pool);
            }
        }
        // Large allocations still live stay, as live blocks of the level below do; their records go.
        while (m_LargeAllocations != nullptr)
        {
            LargeAllocation* next = m_LargeAllocations->next;
            LLAllocator::Free(m_LargeAllocations);
            m_LargeAllocations = next;
        }
    }
}

template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::Link(Pool& list, Pool* pool)
{
    pool->previous = &list;
    pool->next = list.next;
    list.next->previous = pool;
    list.next = pool;
}

template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::Unlink(Pool* pool)
{
    pool->previous->next = pool->next;
    pool->next->previous = pool->previous;
    pool->previous = pool->next = pool;
}

template <class LLAllocator>
template <class Visit>
void DynamicHeapAllocator<LLAllocator>::ForEachPool(Visit visit)
{
    for (Pool* list : {&m_SmallPools, &m_LargePools})
        for (Pool* pool = list->next; pool != list; pool = pool->next)
            visit(pool);
}

template <class LLAllocator> bool DynamicHeapAllocator<LLAllocator>::RoundTotal(size_t* total)
{
    // To 1/32 of the total's power-of-two range: blocks of nearby sizes come back as one size, so
    // that a freed block serves the next request of its neighbourhood.
    if (*total <= 32)
        return true;
    // For 1000 bytes log2 is 9 and the step 16, which gives 1008; 1024 has a step of 32 and stays
    // as it is. Totals up to 32 have left already, so log2 is at least 5 and the shift below
    // cannot go negative.
    const unsigned log2 = unsigned(63 - __builtin_clzll(*total));
    const size_t step = size_t(1) << (log2 - 5);
    if (*total > SIZE_MAX - (step - 1))
        return false;
    *total = (*total + step - 1) & ~(step - 1);
    return true;
}

template <class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::AllocateFromPools(Pool& list, size_t size, size_t total)
{
    // A hit in the front pool leaves the list order alone, so this path needs no list lock of its
    // own.
    Pool* front = list.next;
    if (front != &list)
        if (void* raw = TLSF::Malloc(front->tlsf, total))
            return raw;
    // Compares the caller's size, not the rounded total. With pools of 1 MiB, a request of 256 KiB
    // or more that the front pool refused searches no further, and the null makes Allocate turn it
    // into a large allocation.
    if (size >= m_PoolSize / 4)
        return nullptr;
    MutexLock lock(m_Lock);
    // Walks from the back, skipping the front pool that has just failed. The pool that serves is
    // moved to the front because Allocate counts the new block against list.next.
    for (Pool* pool = list.previous; pool != &list; pool = pool->previous)
    {
        if (pool == front)
            continue;
        if (void* raw = TLSF::Malloc(pool->tlsf, total))
        {
            Unlink(pool);
            Link(list, pool);
            return raw;
        }
    }
    if (CreatePool(list, size) == nullptr)
        return nullptr;
    return TLSF::Malloc(list.next->tlsf, total);
}

template <class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::Pool* DynamicHeapAllocator<LLAllocator>::CreatePool(Pool& list,
                                                                                                size_t size)
{
    size_t bytes = m_PoolSize;
    void* memory = LLAllocator::Malloc(bytes);
    // For a request of 100 KiB and a pool size of 1 MiB, the sizes tried are 1 MiB, 512 KiB and
    // 256 KiB; 128 KiB is not above 200 KiB, so the loop ends there.
    while (memory == nullptr && bytes / 2 > 2 * size)
    {
        bytes /= 2;
        memory = LLAllocator::Malloc(bytes);
    }
    if (memory == nullptr)
        return nullptr;
    TLSF::Handle tlsf = TLSF::Create(memory, bytes);
    auto* pool = tlsf != nullptr ? static_cast<Pool*>(LLAllocator::Malloc(sizeof(Pool))) : nullptr;
    if (pool == nullptr)
    {
        // Reached with a null tlsf when its creation failed, or a live one when only the record
        // could not be had. Neither the list nor the reserved count has changed by then.
        TLSF::Destroy(tlsf);
        LLAllocator::Free(memory);
        return nullptr;
    }
    *pool = Pool{pool, pool, tlsf, static_cast<char*>(memory), bytes, 0, 0};
    MutexLock lock(m_Lock);
    Link(list, pool);
    AddReserved(bytes);
    return pool;
}

template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::ReleasePool(Pool* pool)
{
    {
        MutexLock lock(m_Lock);
        // Unlinked before anything is freed, so a thread that walks the lists under the lock can
        // no longer reach the pool.
        Unlink(pool);
    }
    TLSF::Destroy(pool->tlsf);
    LLAllocator::Free(pool->memory);
    RemoveReserved(pool->bytes);
    LLAllocator::Free(pool);
}

template <class LLAllocator> void* DynamicHeapAllocator<LLAllocator>::Allocate(size_t size, size_t alignment)
{
    size_t total = 0;
    // A size refused by either step returns null before the lock is taken, and without a message.
    if (!AllocationHeader::RawSizeFor(size, alignment, &total) || !RoundTotal(&total))
        return nullptr;
    OperationLock lock(*this);
    // The rounded raw size decides, header included: with a split of 128, a request of 120 bytes
    // whose raw size comes to 136 uses the large pools.
    Pool& list = total < m_SplitSize ? m_SmallPools : m_LargePools;
    void* raw = AllocateFromPools(list, size, total);
    LargeAllocation* large = nullptr;
    if (raw != nullptr)
    {
        // The pool that served is at the front.
        ++list.next->liveBlocks;
        list.next->requestedBytes += size;
    }
    else
    {
        // The record is obtained before the block, so a block is never left without a record to
        // find it by.
        large = static_cast<LargeAllocation*>(LLAllocator::Malloc(sizeof(LargeAllocation)));
        raw = large != nullptr ? LLAllocator::Malloc(total) : nullptr;
        if (raw == nullptr)
        {
            LLAllocator::Free(large);
            // Outside the lock: the console may allocate, and so come back here.
            lock.Release();
            LogPrintf("DynamicHeapAllocator out of memory - Could not get memory for large allocation");
            return nullptr;
        }
    }
    void* pointer = AllocationHeader::Write(raw, size, alignment);
    // The rest of the block past the request is never the caller's.
    MarkUnaddressable(static_cast<char*>(pointer) + size,
                      static_cast<char*>(raw) + total - static_cast<char*>(pointer) - size);
    // Linked once the caller's pointer is known, since later lookups compare that pointer and not
    // raw.
    if (large != nullptr)
    {
        MutexLock listLock(m_Lock);
        *large = LargeAllocation{m_LargeAllocations, raw, pointer, size};
        m_LargeAllocations = large;
        // Counts the requested size rather than total; ReleaseOwned takes off the same
        // large->size.
        AddReserved(size);
    }
    // Reserved is 0 here because the pool's creation or the branch above has already counted those
    // bytes.
    CountBlockUnderLock(size, kBookkeepingPerBlock, 0);
    return pointer;
}

template <class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::Pool*
DynamicHeapAllocator<LLAllocator>::PoolHolding(const void* raw)
{
    const auto* address = static_cast<const char*>(raw);
    // A linear search of both lists with a half-open range: a pool at 0x10000 of 0x1000 bytes
    // holds 0x10FFF but not 0x11000.
    for (Pool* list : {&m_SmallPools, &m_LargePools})
        for (Pool* pool = list->next; pool != list; pool = pool->next)
            if (pool->memory <= address && address < pool->memory + pool->bytes)
                return pool;
    return nullptr;
}

// Returns the address of the link that leads to the record, so that the caller can drop the first
// record or a later one with the same single store. Only the exact caller pointer matches, not an
// address inside the block.
template <class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::LargeAllocation**
DynamicHeapAllocator<LLAllocator>::LargeAllocationLinkOf(const void* pointer)
{
    for (LargeAllocation** link = &m_LargeAllocations; *link != nullptr; link = &(*link)->next)
        if ((*link)->pointer == pointer)
            return link;
    return nullptr;
}

template <class LLAllocator> bool DynamicHeapAllocator<LLAllocator>::ReleaseOwned(void* pointer)
{
    // The header is read only once a pool or a large allocation vouches for the pointer.
    if (Pool* pool = PoolHolding(pointer))
    {
        // Read ahead of TLSF::Free, after which the header's bytes are no longer this block's.
        const size_t size = AllocationHeader::GetSize(pointer);
        UncountBlockUnderLock(size, kBookkeepingPerBlock, 0);
        --pool->liveBlocks;
        pool->requestedBytes -= size;
        TLSF::Free(pool->tlsf, AllocationHeader::GetRaw(pointer));
        // ReleasePool frees the record too, so pool must not be touched after this.
        if (pool->liveBlocks == 0)
            ReleasePool(pool);
        return true;
    }
    LargeAllocation** link = LargeAllocationLinkOf(pointer);
    if (link == nullptr)
        return false;
    LargeAllocation* large = *link;
    UncountBlockUnderLock(large->size, kBookkeepingPerBlock, 0);
    // Allocate marked the bytes past the request as unaddressable; the mark is lifted over the
    // whole raw block before the level below gets it back.
    MarkAddressable(large->raw, LLAllocator::GetSize(large->raw));
    LLAllocator::Free(large->raw);
    RemoveReserved(large->size);
    {
        MutexLock lock(m_Lock);
        *link = large->next;
    }
    LLAllocator::Free(large);
    return true;
}

template <class LLAllocator> bool DynamicHeapAllocator<LLAllocator>::TryDeallocate(void* pointer)
{
    if (pointer == nullptr)
        return false;
    OperationLock lock(*this);
    return ReleaseOwned(pointer);
}

template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    OperationLock lock(*this);
    if (ReleaseOwned(pointer))
        return;
    lock.Release();
    DynamicHeapAllocatorDetail::LogUnknownPointer();
}

// A null pointer makes this a plain allocation. A pool block is first offered to TLSF, which
// resizes it within its own pool; a large allocation, or a pool block that TLSF cannot resize, is
// moved to a new block.
template <class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::Reallocate(void* pointer, size_t size, size_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    size_t total = 0;
    if (!AllocationHeader::RawSizeFor(size, alignment, &total))
        return nullptr;
    OperationLock lock(*this);
    Pool* pool = PoolHolding(pointer);
    if (pool == nullptr && LargeAllocationLinkOf(pointer) == nullptr)
    {
        lock.Release();
        DynamicHeapAllocatorDetail::LogUnknownPointer();
        return nullptr;
    }
    const size_t oldSize = AllocationHeader::GetSize(pointer);
    if (pool != nullptr)
    {
        // Taken before TLSF::Realloc, because the block may move and the old header with it.
        const size_t oldPadding = AllocationHeader::GetPadding(pointer);
        if (void* raw = TLSF::Realloc(pool->tlsf, AllocationHeader::GetRaw(pointer), total))
        {
            void* moved = AllocationHeader::Rewrite(raw, oldPadding, oldSize, size, alignment);
            MarkUnaddressable(static_cast<char*>(moved) + size,
                              static_cast<char*>(raw) + total - static_cast<char*>(moved) - size);
            // Uncounting first keeps the old size out of the peak: with 1000 bytes in use, growing
            // a block from 100 to 300 compares 1200 with the peak, not 1300.
            UncountBlockUnderLock(oldSize, kBookkeepingPerBlock, 0);
            CountBlockUnderLock(size, kBookkeepingPerBlock, 0);
            // The block stays in this pool, so liveBlocks does not change. When shrinking, the
            // unsigned difference wraps and the sum still comes out right: 300 to 100 lowers the
            // count by 200.
            pool->requestedBytes += size - oldSize;
            return moved;
        }
    }
    // Allocate and Deallocate take the lock themselves. Were it still held here, the early Release
    // in Allocate would undo only its own hold, and the out-of-memory message would be logged
    // under the lock.
    lock.Release();
    return MoveToNewBlock(pointer, oldSize, size, alignment);
}

template <class LLAllocator> bool DynamicHeapAllocator<LLAllocator>::Contains(const void* pointer)
{
    // Without locking, the main thread walks the lists bare; other threads take m_Lock, as each
    // change to the lists does.
    const bool locked = m_UseLocking || !IsMainThread();
    if (locked)
        m_Lock.Lock();
    const bool contains = PoolHolding(pointer) != nullptr || LargeAllocationLinkOf(pointer) != nullptr;
    if (locked)
        m_Lock.Unlock();
    return contains;
}

template <class LLAllocator> bool DynamicHeapAllocator<LLAllocator>::CheckIntegrity()
{
    MutexLock lock(m_Lock);
    ForEachPool(
        [](Pool* pool)
        {
            (void)TLSF::Check(pool->tlsf);
            TLSF::Walk(
                pool->tlsf, [](void*, size_t, bool, void*) {}, nullptr);
        });
    return true;
}

template <class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::GetFreeBlockHistogram(uint32_t* counters, int count)
{
    if (count <= 0)
        return;
    MutexLock lock(m_Lock);
    // The free histogram starts from zero, unlike the used one. Both walk pools only, so large
    // allocations appear in neither.
    std::memset(counters, 0, sizeof(uint32_t) * size_t(count));
    DynamicHeapAllocatorDetail::HistogramWalk walk{counters, count, false};
    ForEachPool([&walk](Pool* pool)
                { TLSF::Walk(pool->tlsf, DynamicHeapAllocatorDetail::CountBlockInHistogram, &walk); });
}

template <class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::GetUsedBlockHistogram(uint32_t* counters, int count)
{
    if (count <= 0)
        return;
    MutexLock lock(m_Lock);
    DynamicHeapAllocatorDetail::HistogramWalk walk{counters, count, true};
    ForEachPool([&walk](Pool* pool)
                { TLSF::Walk(pool->tlsf, DynamicHeapAllocatorDetail::CountBlockInHistogram, &walk); });
}

template <class LLAllocator> size_t DynamicHeapAllocator<LLAllocator>::GetPtrSize(const void* pointer) const
{
    // Reads the header with no ownership test and no lock, so the pointer must be a live block
    // that carries this header.
    return AllocationHeader::GetSize(pointer);
}

template <class LLAllocator> size_t DynamicHeapAllocator<LLAllocator>::GetPoolCount()
{
    MutexLock lock(m_Lock);
    size_t count = 0;
    ForEachPool([&count](Pool*) { ++count; });
    return count;
}

template <class LLAllocator> size_t DynamicHeapAllocator<LLAllocator>::GetLargeAllocationCount()
{
    MutexLock lock(m_Lock);
    size_t count = 0;
    for (LargeAllocation* large = m_LargeAllocations; large != nullptr; large = large->next)
        ++count;
    return count;
}
