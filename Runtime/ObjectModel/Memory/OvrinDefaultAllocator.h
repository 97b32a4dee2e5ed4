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
    explicit OvrinDefaultAllocator(const char* name) : BaseAllocator(name) {}

    void* Allocate(size_t size, size_t alignment) override;
    // Null leaves the old block allocated, registered and counted.
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    // True for any address in the same 16-byte granule as a live caller pointer.
    bool Contains(const void* pointer) override;
    size_t GetPtrSize(const void* pointer) const override;
    void* GetBlockAddress(void* pointer) const override { return pointer; }

private:
    // Under the lock: accounting (overhead is the raw size beyond the request) and the granule bit
    // of a block. False when the table could not grow.
    bool RegisterBlock(const void* pointer, size_t size, size_t overhead);
    void UnregisterBlock(const void* pointer, size_t size, size_t overhead);

    AllocationOwnerTable m_Owners;
    SpinLock m_Lock;
};
