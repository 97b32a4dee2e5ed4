// The detail renderer's patch-map node pool: one pool, "mempoolalloc", made at the first node with
// blocks of that node's size in 32 KiB bubbles; a patch map's nodes come from it and go back to it
// for the next ones, while arrays and wider nodes go to the heap.

#include "Runtime/Terrain/DetailMapPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// Stands for the detail renderer's patch record: its mesh and its flags.
struct PoolTestPatch
{
    void* mesh = nullptr;
    bool built = false;
    bool visible = false;
};

TEST(DetailMapPool, PatchMapNodesComeFromTheOnePoolAndGoBackToIt)
{
    DetailPatchMap<PoolTestPatch> patches;
    patches[7].built = true;
    FixedBlockPool* pool = PeekDetailMapNodePool();
    ASSERT_NE(pool, nullptr) << "made at the first node";
    EXPECT_EQ(&GetDetailMapNodePool(1), pool) << "one pool, whatever a later caller asks";
    EXPECT_GE(pool->GetBlockSize(), sizeof(uint32_t) + sizeof(PoolTestPatch));
    EXPECT_EQ(pool->GetBlocksPerBubble(), kDetailMapNodeBubbleSize / pool->GetBlockSize());
    const uint32_t bubbles = pool->GetBubbleCount();
    ASSERT_GE(bubbles, 1u);

    // A bubble's worth more and one: one more bubble; freed nodes are handed out again.
    const size_t perBubble = pool->GetBlocksPerBubble();
    for (uint32_t i = 0; i <= perBubble; ++i)
        patches[100 + i].visible = true;
    const uint32_t grown = pool->GetBubbleCount();
    EXPECT_GE(grown, bubbles);
    EXPECT_LE(grown, bubbles + 2);
    patches.clear();
    for (uint32_t i = 0; i <= perBubble; ++i)
        patches[5000 + i];
    EXPECT_EQ(pool->GetBubbleCount(), grown) << "the freed nodes served the next ones";
    // Ascending by patch index, as the renderer walks them.
    uint32_t previous = 0;
    for (const auto& [index, patch] : patches)
    {
        EXPECT_GT(index, previous);
        previous = index;
    }
}

TEST(DetailMapPool, ArraysAndWiderNodesGoToTheHeap)
{
    DetailPatchMap<PoolTestPatch> first;
    first[0];
    FixedBlockPool& pool = GetDetailMapNodePool(1);
    const uint32_t bubbles = pool.GetBubbleCount();
    struct Wide
    {
        char bytes[256];
    };
    std::vector<Wide, DetailMapAllocator<Wide>> wide(600);
    DetailMapAllocator<Wide> single;
    Wide* one = single.allocate(1);
    single.deallocate(one, 1);
    std::vector<uint32_t, DetailMapAllocator<uint32_t>> indices(20000, 3u);
    EXPECT_EQ(pool.GetBubbleCount(), bubbles) << "nothing of these came from the pool";
    EXPECT_EQ(indices.back(), 3u);
}
} // namespace
