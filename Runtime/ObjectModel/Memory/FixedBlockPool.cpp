/*
 * Hands out blocks of one size cut from bubbles, larger pieces obtained under the pool's label,
 * and keeps the free blocks on a list threaded through the blocks themselves. Allocate pops the
 * head, adding a bubble when the list is empty, and Free pushes onto it, so the block freed last
 * is served first. Bubbles go back only when the pool is destroyed. A registry owns the pools
 * given to it and deletes them at runtime cleanup.
 */
#include "Runtime/ObjectModel/Memory/FixedBlockPool.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstring>

namespace
{
const int kOversizeLogLine = 144;
const int kPoolOutOfMemoryLogLine = 125;

// Blocks need not be pointer-aligned (12-byte blocks are common): links are copied bytewise.
void* NextFree(void* block)
{
    void* next = nullptr;
    memcpy(&next, block, sizeof next);
    return next;
}

void SetNextFree(void* block, void* next)
{
    memcpy(block, &next, sizeof next);
}
}

// A free block must hold a pointer, so with 8-byte pointers a block size of 4 becomes 8. A bubble
// of 100 bytes with blocks of 12 yields 8 blocks and leaves 4 bytes unused.
FixedBlockPool::FixedBlockPool(bool, const char*, size_t blockSize, size_t bubbleSize, int32_t label)
    : m_BlockSize(blockSize < sizeof(void*) ? sizeof(void*) : blockSize),
      m_BubbleSize(bubbleSize < m_BlockSize ? m_BlockSize : bubbleSize),
      m_BlocksPerBubble(m_BubbleSize / m_BlockSize), m_Bubbles(label), m_Label(label)
{
}

FixedBlockPool::~FixedBlockPool()
{
    for (void* bubble : m_Bubbles)
        FreeLabelled(bubble, m_Label);
    m_Bubbles.ClearAndRelease();
    m_FreeList = nullptr;
}

bool FixedBlockPool::AddBubble()
{
    if (!m_MayGrow)
        return false;
    char* bubble = static_cast<char*>(
        AllocLabelledWithOptions(m_BubbleSize, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (bubble == nullptr || !m_Bubbles.PushBack(bubble))
    {
        // No block of this bubble is on the free list yet, so it can go back whole.
        FreeLabelled(bubble, m_Label);
        LogEngineMessage("out of memory!", 0, "", kPoolOutOfMemoryLogLine, kLogModeError);
        return false;
    }
    // Chained in address order, in front of what is already free.
    for (size_t i = m_BlocksPerBubble; i-- > 0;)
    {
        // Three blocks are pushed as 2, 1, 0, which leaves block 0 at the head.
        char* block = bubble + i * m_BlockSize;
        SetNextFree(block, m_FreeList);
        m_FreeList = block;
    }
    return true;
}

void* FixedBlockPool::Allocate(size_t requested)
{
    if (requested > m_BlockSize)
    {
        LogEngineMessage(
            FormatLogMessage("requested larger amount than block size! requested: %d, blocksize: %d",
                             static_cast<int>(requested), static_cast<int>(m_BlockSize))
                .c_str(),
            0, "", kOversizeLogLine, kLogModeError);
        return nullptr;
    }
    if (m_FreeList == nullptr && !AddBubble())
        return nullptr;
    void* block = m_FreeList;
    // The link is read now because the caller will overwrite it.
    m_FreeList = NextFree(block);
    return block;
}

// The block must come from this pool and not be free already; neither is checked.
void FixedBlockPool::Free(void* block)
{
    if (block == nullptr)
        return;
    SetNextFree(block, m_FreeList);
    m_FreeList = block;
}

namespace
{
DynamicArray<FixedBlockPool*>* g_PoolRegistry = nullptr;
int g_PoolRegistryCleanups = 0;

[[maybe_unused]] const int g_PoolRegistryEntry =
    AddRuntimeInitCleanupEntry(0, InitializeFixedBlockPoolRegistry, CleanupFixedBlockPoolRegistry, 0);
}

void InitializeFixedBlockPoolRegistry()
{
    if (g_PoolRegistry == nullptr)
        g_PoolRegistry = OVRIN_NEW(DynamicArray<FixedBlockPool*>, kMemPoolAlloc)(kMemPoolAlloc);
}

void CleanupFixedBlockPoolRegistry()
{
    if (g_PoolRegistry == nullptr)
        return;
    // Registered pools must have been made with OVRIN_NEW under kMemPoolAlloc, as they are deleted
    // that way here.
    for (FixedBlockPool* pool : *g_PoolRegistry)
        OVRIN_DELETE(pool, kMemPoolAlloc);
    OVRIN_DELETE(g_PoolRegistry, kMemPoolAlloc);
    // Back to null, so a later registration builds a new registry.
    g_PoolRegistry = nullptr;
    ++g_PoolRegistryCleanups;
}

void RegisterFixedBlockPool(FixedBlockPool* pool)
{
    // A pool registered before the runtime list ran still finds its registry.
    InitializeFixedBlockPoolRegistry();
    if (g_PoolRegistry != nullptr && pool != nullptr)
        g_PoolRegistry->PushBack(pool);
}

int GetRegisteredFixedBlockPoolCount()
{
    return g_PoolRegistry != nullptr ? static_cast<int>(g_PoolRegistry->Size()) : 0;
}

int GetFixedBlockPoolRegistryCleanupCount()
{
    return g_PoolRegistryCleanups;
}
