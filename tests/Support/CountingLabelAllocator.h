#pragma once
// A host allocator for a custom memory label (above kMemLabelCount) that counts what it serves and
// what comes back, for tests of code that allocates under a label it is given.

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace ovrintest
{
class CountingAllocator : public BaseAllocator
{
public:
    CountingAllocator() : BaseAllocator("COUNTING") {}
    void* Allocate(size_t size, size_t alignment) override
    {
        ++allocations;
        lastSize = size;
        lastAlignment = alignment;
        void* pointer = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        served.insert(pointer);
        return pointer;
    }
    void Deallocate(void* pointer) override
    {
        ++deallocations;
        served.erase(pointer);
        std::free(pointer);
    }
    // The manager frees through the allocator that owns the block.
    bool Contains(const void* pointer) override { return served.count(const_cast<void*>(pointer)) != 0; }

    std::set<void*> served;
    int allocations = 0;
    int deallocations = 0;
    size_t lastSize = 0;
    size_t lastAlignment = 0;
};

// The allocator serving Label, registered on first use.
template <int32_t Label> CountingAllocator& CountingLabelAllocator()
{
    // Never destroyed: the manager asks it about blocks freed during static destruction.
    static CountingAllocator* allocator = []
    {
        auto* instance = new CountingAllocator();
        EngineMemoryManager& manager = EngineMemoryManager::Instance();
        if (!manager.IsActive())
            InitMainThreadAllocators();
        manager.RegisterCustomLabelAllocator(Label, instance);
        return instance;
    }();
    return *allocator;
}
} // namespace ovrintest
