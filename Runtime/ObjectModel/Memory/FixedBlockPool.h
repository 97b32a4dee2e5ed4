#pragma once
// Blocks of one size handed out from larger chunks ("bubbles") through a free list, for code that
// makes many small allocations of one size. Not synchronised: the owner provides any locking.

#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <cstddef>
#include <cstdint>

class FixedBlockPool
{
public:
    // threadFlag and name are accepted and not kept. Blocks are at least a pointer wide (they hold
    // the free-list link while free); a bubble holds at least one block.
    FixedBlockPool(bool threadFlag, const char* name, size_t blockSize, size_t bubbleSize, int32_t label);
    ~FixedBlockPool();
    FixedBlockPool(const FixedBlockPool&) = delete;
    FixedBlockPool& operator=(const FixedBlockPool&) = delete;

    // A block, or null: a request larger than the block size is logged and refused; a bubble that
    // cannot be had is logged ("out of memory!").
    void* Allocate(size_t requested);
    void* Allocate() { return Allocate(m_BlockSize); }
    // Null is ignored; the block must come from this pool. Freed blocks are handed out again
    // last-in-first-out.
    void Free(void* block);

    size_t GetBlockSize() const { return m_BlockSize; }
    size_t GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    uint32_t GetBubbleCount() const { return m_Bubbles.Size(); }

private:
    bool AddBubble();

    size_t m_BlockSize;
    size_t m_BubbleSize;
    size_t m_BlocksPerBubble;
    DynamicArray<void*> m_Bubbles;
    void* m_FreeList = nullptr;
    bool m_MayGrow = true;
    int32_t m_Label;
};

// Hands the pool to the process-wide registry, which destroys it at runtime clean-up.
void RegisterFixedBlockPool(FixedBlockPool* pool);
int GetRegisteredFixedBlockPoolCount();
// How often the registry destroyed its pools: a holder of a registered pool compares it with the
// count at registration to tell whether its pool is gone.
int GetFixedBlockPoolRegistryCleanupCount();
// The registry's runtime initialisation and clean-up (registered with the runtime list at order 0).
void InitializeFixedBlockPoolRegistry();
void CleanupFixedBlockPoolRegistry();
