#pragma once
// Short-lived memory: a bump allocator over one block per thread, released last-in-first-out.
// What does not fit goes to the "TempOverflow" label. TLSAllocator serves the allocator interface
// on behalf of whichever thread calls it, through that thread's own StackAllocator.

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"

#include <atomic>

class StackAllocator : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    bool Contains(const void* pointer) override;
    size_t GetPtrSize(const void* pointer) const override;
    // When idle after overflow, grows the block to hold the peak overflow next time.
    void FrameMaintenance(bool cleanup) override;

    // Replaces the block; the owner must hold no live temporary memory. False keeps the old block.
    bool Resize(size_t size);
    // The block's own entries: the top entry, or anything inside the block while the stack is not
    // empty.
    bool HoldsInBlock(const void* pointer) const;
    // HoldsInBlock or the overflow label's allocator holds it.
    bool Holds(const void* pointer);

    size_t GetBlockSize() const { return m_BlockSize; }
    size_t GetOverflowBytes() const { return m_OverflowBytes; }
    size_t GetPeakOverflowBytes() const { return m_PeakOverflowBytes; }
    bool IsEmpty() const { return m_Top == nullptr; }

    // The size the block grows to for a given peak overflow: powers of two up to 2 MB, then whole
    // megabytes, until it holds peak overflow plus the current block.
    static size_t GrownBlockSize(size_t peakOverflow, size_t blockSize);

private:
    struct EntryHeader
    {
        char* previousTop;
        size_t sizeAndReleased; // size * 2, bit 0 set once released but not yet popped
    };
    static EntryHeader* HeaderOf(const void* pointer);
    bool InBlock(const void* pointer) const;
    BaseAllocator* OverflowAllocator() const;
    void AddOverflow(size_t bytes);

    char* m_Block = nullptr;
    size_t m_BlockSize = 0;
    char* m_Top = nullptr;
    size_t m_OverflowBytes = 0;
    size_t m_PeakOverflowBytes = 0;
};

template <class Allocator> class TLSAllocator;

// The process-wide temporary allocator ("ALLOC_TEMP_THREAD"); only one may exist.
template <> class TLSAllocator<StackAllocator> : public BaseAllocator
{
public:
    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    // The release path for temporary memory: false when the calling thread does not hold the block.
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) override;
    bool IsAssigned() const override { return Current() != nullptr; }
    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetPtrSize(const void* pointer) const override;
    void* GetBlockAddress(void*) const override { return nullptr; }
    // Binds a StackAllocator to the calling thread.
    void ThreadInitialize(BaseAllocator* allocator) override;
    // Unbinds, destroys and frees the calling thread's StackAllocator.
    void ThreadCleanup() override;
    void FrameMaintenance(bool) override {}

    // The calling thread's StackAllocator, or null.
    static StackAllocator* Current();

    static const int kSlotCount = 128;

private:
    template <class Read> size_t SumOverSlots(Read read) const;

    std::atomic<StackAllocator*> m_Slots[kSlotCount] = {};
};
