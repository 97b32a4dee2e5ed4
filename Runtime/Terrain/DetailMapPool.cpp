/*
 * Makes the node pool on the first request and hands the same one back until the registry's
 * clean-up count moves on; from then on the old pointer counts as dead and is not followed.
 */
#include "Runtime/Terrain/DetailMapPool.h"

#include "Runtime/ObjectModel/Memory/MemoryLabel.h"

namespace
{
FixedBlockPool* s_DetailMapNodePool = nullptr;
int s_DetailMapPoolCleanups = -1; // the registry's clean-up count when the pool was registered
} // namespace

FixedBlockPool* PeekDetailMapNodePool()
{
    return s_DetailMapNodePool != nullptr && s_DetailMapPoolCleanups == GetFixedBlockPoolRegistryCleanupCount()
               ? s_DetailMapNodePool
               : nullptr;
}

FixedBlockPool& GetDetailMapNodePool(size_t nodeSize)
{
    if (FixedBlockPool* pool = PeekDetailMapNodePool())
        return *pool;
    // The first caller fixes the block size: a later, larger nodeSize gets this same pool.
    s_DetailMapNodePool = new FixedBlockPool(false, "mempoolalloc", nodeSize, kDetailMapNodeBubbleSize, kMemTerrain);
    RegisterFixedBlockPool(s_DetailMapNodePool);
    s_DetailMapPoolCleanups = GetFixedBlockPoolRegistryCleanupCount();
    return *s_DetailMapNodePool;
}
