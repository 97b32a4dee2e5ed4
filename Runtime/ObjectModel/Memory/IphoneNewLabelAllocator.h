#pragma once
// The system heap behind the new/delete label ("IOS new_delete"). Its blocks are plain system heap
// blocks, so it records their starts itself: the system heap is only ever asked about a block this
// allocator has confirmed as its own.

#include "Runtime/ObjectModel/Memory/AllocationOwnerTable.h"
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Threads/SpinLock.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    // True exactly for starts of live blocks from this allocator.
    bool Contains(const void* pointer) override;
    // The system's size of the block, so that a block moved to another label keeps its content.
    size_t GetPtrSize(const void* pointer) const override { return GetSystemBlockSize(pointer); }
    virtual size_t GetSystemBlockSize(const void* pointer) const;

private:
    void* AllocateFromSystem(size_t size, size_t alignment);
    bool Record(const void* pointer);
    void Forget(const void* pointer);

    AllocationOwnerTable m_Owners;
    SpinLock m_Lock;
};
