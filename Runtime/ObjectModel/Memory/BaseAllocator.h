#pragma once
// The interface behind every memory label: the memory manager forwards each request to one of
// these. Counters are atomics so that statistics may be read from any thread.

#include <atomic>
#include <cstddef>
#include <cstdint>

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() = default;
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // Alignment is a power of two, at least 16, as the memory manager rounds it.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    // Null when the block cannot be resized; the old block then stays valid.
    virtual void* Reallocate(void* pointer, size_t size, size_t alignment);
    virtual void Deallocate(void* pointer) = 0;
    // Releases the block when this allocator holds it; false (and nothing released) otherwise.
    virtual bool TryDeallocate(void* pointer);
    // Whether the pointer is one this allocator handed out and still holds.
    virtual bool Contains(const void* pointer) = 0;
    // False when the allocator cannot serve the calling thread (a thread without temporary memory).
    virtual bool IsAssigned() const { return true; }
    virtual bool CheckIntegrity() { return true; }
    virtual bool IntegrityQuery() { return true; }

    virtual size_t GetAllocatedMemorySize() const { return m_RequestedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetAllocatorSizeTotalUsed() const;
    virtual size_t GetReservedMemorySize() const { return m_ReservedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetPeakAllocatedMemorySize() const
    {
        return m_PeakRequestedBytes.load(std::memory_order_relaxed);
    }
    // Counter i counts blocks of 2^i bytes and more (the last counter takes the rest).
    virtual void GetFreeBlockHistogram(uint32_t* /*counters*/, int /*count*/) {}
    virtual void GetUsedBlockHistogram(uint32_t* /*counters*/, int /*count*/) {}
    // The requested size of a block this allocator holds; 0 when unknown.
    virtual size_t GetPtrSize(const void* /*pointer*/) const { return 0; }
    virtual void* GetBlockAddress(void* /*pointer*/) const { return nullptr; }
    virtual const char* GetName() const { return m_Name; }

    // Per-thread set-up and clean-up (the thread-local wrapper binds a stack allocator here).
    virtual void ThreadInitialize(BaseAllocator* /*allocator*/) {}
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool /*cleanup*/) {}

    int GetAllocatorNumber() const { return m_AllocatorNumber; }
    size_t GetBookkeepingMemorySize() const { return m_BookkeepingBytes.load(std::memory_order_relaxed); }

protected:
    // A resize that cannot stay in place: a new block of this allocator takes the content (the
    // smaller of the two sizes) and the old block is released. Null, the old block kept, when no new
    // block can be had.
    void* MoveToNewBlock(void* pointer, size_t oldSize, size_t size, size_t alignment);
    void AddRequested(size_t bytes, size_t bookkeeping);
    void RemoveRequested(size_t bytes, size_t bookkeeping);
    void AddReserved(size_t bytes) { m_ReservedBytes.fetch_add(bytes, std::memory_order_relaxed); }
    void RemoveReserved(size_t bytes) { m_ReservedBytes.fetch_sub(bytes, std::memory_order_relaxed); }
    void SetReserved(size_t bytes) { m_ReservedBytes.store(bytes, std::memory_order_relaxed); }
    void AddBookkeeping(size_t bytes) { m_BookkeepingBytes.fetch_add(bytes, std::memory_order_relaxed); }
    void RemoveBookkeeping(size_t bytes) { m_BookkeepingBytes.fetch_sub(bytes, std::memory_order_relaxed); }
    // The same accounting for allocators whose every counter change holds one lock: plain loads and
    // stores instead of atomic read-modify-writes (readers on other threads still see whole values).
    // Inline: every block made or released counts once.
    void CountBlockUnderLock(size_t requested, size_t bookkeeping, size_t reserved)
    {
        const size_t total = m_RequestedBytes.load(std::memory_order_relaxed) + requested;
        m_RequestedBytes.store(total, std::memory_order_relaxed);
        if (total > m_PeakRequestedBytes.load(std::memory_order_relaxed))
            m_PeakRequestedBytes.store(total, std::memory_order_relaxed);
        AddUnderLock(m_BookkeepingBytes, bookkeeping);
        // Most blocks come from memory reserved before: a constant 0 here drops the update.
        if (reserved != 0)
            AddUnderLock(m_ReservedBytes, reserved);
    }
    void UncountBlockUnderLock(size_t requested, size_t bookkeeping, size_t reserved)
    {
        AddUnderLock(m_RequestedBytes, 0 - requested);
        AddUnderLock(m_BookkeepingBytes, 0 - bookkeeping);
        if (reserved != 0)
            AddUnderLock(m_ReservedBytes, 0 - reserved);
    }
    void ChangeBookkeepingUnderLock(size_t added, size_t removed)
    {
        if (added != removed)
            AddUnderLock(m_BookkeepingBytes, added - removed);
    }

private:
    static void AddUnderLock(std::atomic<size_t>& counter, size_t bytes)
    {
        counter.store(counter.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
    }

    const char* m_Name;
    int m_AllocatorNumber;
    std::atomic<size_t> m_RequestedBytes{0};
    std::atomic<size_t> m_ReservedBytes{0};
    std::atomic<size_t> m_BookkeepingBytes{0};
    std::atomic<size_t> m_PeakRequestedBytes{0};
};
