#pragma once
// The general heap: blocks from the low-level source behind an alignment header, ownership
// answered by a granule table. Serves "ALLOC_DEFAULT", "ALLOC_GAMEOBJECT", "ALLOC_GFX" and
// "ALLOC_PROFILER".

#include "Runtime/ObjectModel/Memory/AllocationOwnerTable.h"
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Threads/SpinLock.h"

template <class LLAllocator> class OvrinDefaultAllocator : public BaseAllocator
{
public:
    // With keepReleasedBlocks, released blocks of up to kLargestKeptBlock raw bytes stay with the
    // allocator, one list per 16-byte size class, and serve the next requests of their class
    // without the system heap (objects made and destroyed in rounds). They count as reserved.
    explicit OvrinDefaultAllocator(const char* name, bool keepReleasedBlocks = false)
        : BaseAllocator(name), m_KeepReleasedBlocks(keepReleasedBlocks)
    {
    }
    ~OvrinDefaultAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    // Null leaves the old block allocated, registered and counted.
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    // A pointer this allocator does not hold is left alone.
    void Deallocate(void* pointer) override;
    // The ownership test and the release under one hold of the lock.
    bool TryDeallocate(void* pointer) override;
    // True for any address in the same 16-byte granule as a live caller pointer.
    bool Contains(const void* pointer) override;
    size_t GetPtrSize(const void* pointer) const override;
    void* GetBlockAddress(void* pointer) const override { return pointer; }

    static const size_t kLargestKeptBlock = 1024;

private:
    struct KeptBlock
    {
        KeptBlock* next;
    };
    static const size_t kKeptClassBytes = 16;

    // The raw size to ask the level below for: rounded to a size class when blocks are kept, so
    // any block of the class serves any request of it. False on overflow.
    bool RawSizeFor(size_t size, size_t alignment, size_t* rawSize) const;
    static bool IsKeptSize(size_t rawSize) { return rawSize <= kLargestKeptBlock; }
    static size_t KeptClassOf(size_t rawSize) { return rawSize / kKeptClassBytes - 1; }
    // Under the lock: accounting (overhead is the raw size beyond the request, reserved what the
    // level below newly gave) and the granule bit of a block. False when the table could not grow.
    bool RegisterBlockUnderLock(const void* pointer, size_t size, size_t overhead, size_t reserved);
    bool RegisterBlock(const void* pointer, size_t size, size_t overhead);
    // Under the lock: false when the pointer is not a live block of this allocator. Otherwise the
    // block is uncounted and unregistered, and its raw block, unless kept, is stored in *rawToFree.
    bool UnregisterBlockUnderLock(const void* pointer, void** rawToFree);

    AllocationOwnerTable m_Owners;
    SpinLock m_Lock;
    const bool m_KeepReleasedBlocks;
    KeptBlock* m_KeptBlocks[kLargestKeptBlock / kKeptClassBytes] = {};
};
