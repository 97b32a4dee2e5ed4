// The view-ID allocator's books on the server and on a client.
#include "Runtime/Networking/NetworkViewID.h"
#include "Runtime/Networking/NetworkViewIDAllocator.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// The owner FindOwner answers for an ID of a type.
struct OwnerCase
{
    uint32_t id;
    uint32_t type;
    int owner;
};
} // namespace

TEST(NetworkViewIDAllocator, StartsWithItsDefaults)
{
    const NetworkViewIDAllocator allocator;
    EXPECT_EQ(allocator.GetBatchSize(), 50);
    EXPECT_EQ(allocator.GetMinimumAvailable(), 100);
    EXPECT_EQ(allocator.GetAwaitedBatches(), 0);
    EXPECT_EQ(allocator.GetOwnPlayerID(), -1);
    EXPECT_EQ(allocator.GetServerPlayerID(), 0);
    // A client that has no batch yet answers from the empty owners table.
    EXPECT_EQ(allocator.FindOwner(0, NetworkViewID::kAllocatedID), -1);
    EXPECT_EQ(allocator.FindOwner(12345, NetworkViewID::kAllocatedID), -1);
    // Scene IDs belong to the server player whatever the batches say, so the same number has an
    // owner as a scene ID and none as an allocated one.
    EXPECT_EQ(allocator.FindOwner(12345, NetworkViewID::kSceneID), 0);
}

TEST(NetworkViewIDAllocator, BatchesCoverWholeRangesOfTheBatchSize)
{
    const NetworkViewIDAllocator allocator;
    struct Case
    {
        uint32_t id;
        uint32_t batch;
    };
    // The batch is the ID divided by the batch size, rounded down: 149 / 50 = 2, 150 / 50 = 3 and
    // 360 / 50 = 7. The pairs sit on both sides of the borders.
    for (const Case& c : {Case{0, 0}, Case{49, 0}, Case{50, 1}, Case{149, 2}, Case{150, 3}, Case{360, 7}})
        EXPECT_EQ(allocator.BatchOf(c.id), c.batch) << c.id;
}

TEST(NetworkViewIDAllocator, TheServerKnowsEveryBatchOwner)
{
    NetworkViewIDAllocator server;
    // The position is the batch number and the value its owner: player 1 gets batches 0 and 1 (IDs
    // 0 to 99), player 2 gets batches 2 and 4.
    const int owners[] = {1, 1, 2, 3, 2};
    for (size_t i = 0; i < std::size(owners); ++i)
        EXPECT_EQ(server.AllocateBatch(owners[i]), uint32_t(i));
    // Handing out a batch only notes its owner. A batch becomes one's own, with IDs to draw from,
    // through FeedAvailableBatch.
    EXPECT_TRUE(server.GetOwnBatches().empty());
    // ID 249 falls in batch 4, the last one noted, and 250 would be batch 5. The largest ID lands
    // far past the table and must answer -1 instead of reading beyond it.
    const OwnerCase cases[] = {
        {0, NetworkViewID::kAllocatedID, 1},   {99, NetworkViewID::kAllocatedID, 1},
        {149, NetworkViewID::kAllocatedID, 2}, {150, NetworkViewID::kAllocatedID, 3},
        {249, NetworkViewID::kAllocatedID, 2}, {250, NetworkViewID::kAllocatedID, -1}, // never allocated
        {~0u, NetworkViewID::kAllocatedID, -1}, {150, NetworkViewID::kSceneID, 0},
    };
    for (const OwnerCase& c : cases)
        EXPECT_EQ(server.FindOwner(c.id, c.type), c.owner) << c.id << " type " << c.type;
}

TEST(NetworkViewIDAllocator, AClientOwnsItsBatchesAndTheServerTheRest)
{
    NetworkViewIDAllocator client;
    client.AllocateBatch(9); // books of an earlier connection, emptied by Initialize
    client.SetAwaitedBatches(3);
    client.FeedAvailableBatch(1);
    // Batch size 50, minimum 100, server player 1, own player 2. A server ID other than 0 shows
    // that the answers below use the given one and not the default.
    client.Initialize(50, 100, 1, 2);
    EXPECT_TRUE(client.GetBatchOwners().empty());
    EXPECT_TRUE(client.GetOwnBatches().empty());
    EXPECT_EQ(client.GetAwaitedBatches(), 0);
    EXPECT_EQ(client.GetServerPlayerID(), 1);
    EXPECT_EQ(client.GetOwnPlayerID(), 2);

    client.FeedAvailableBatch(4);
    client.FeedAvailableBatch(7);
    EXPECT_EQ(client.GetOwnBatches(), (std::vector<uint32_t>{4, 7}));
    // A range is its first ID and its length: batch 4 starts at 4 * 50 = 200, batch 7 at 350.
    EXPECT_EQ(client.GetFreeRanges(), (std::vector<std::pair<uint32_t, uint32_t>>{{200, 50}, {350, 50}}));
    // A client knows only its own batches, so an allocated ID outside them is put down to the
    // server: 249 is in batch 4 and its own, 250 is in batch 5 and is not.
    const OwnerCase cases[] = {
        {360, NetworkViewID::kAllocatedID, 2}, {200, NetworkViewID::kAllocatedID, 2},
        {249, NetworkViewID::kAllocatedID, 2}, {250, NetworkViewID::kAllocatedID, 1},
        {10, NetworkViewID::kAllocatedID, 1},  {360, NetworkViewID::kSceneID, 1},
    };
    for (const OwnerCase& c : cases)
        EXPECT_EQ(client.FindOwner(c.id, c.type), c.owner) << c.id << " type " << c.type;
}

TEST(NetworkViewIDAllocator, OtherBatchSizesAndAHostileOne)
{
    NetworkViewIDAllocator client;
    client.Initialize(10, 20, 0, 5);
    client.FeedAvailableBatch(3);
    // Batch 3 of size 10 covers IDs 30 to 39, so 39 is the last of its own and 40 already the
    // server's.
    EXPECT_EQ(client.GetFreeRanges().back(), (std::pair<uint32_t, uint32_t>{30, 10}));
    EXPECT_EQ(client.FindOwner(39, NetworkViewID::kAllocatedID), 5);
    EXPECT_EQ(client.FindOwner(40, NetworkViewID::kAllocatedID), 0);
    // A batch size of 0 or below (from a hostile reply) divides nothing by zero and frees nothing.
    for (int size : {0, -50})
    {
        // Initialize empties the books, so the range looked at below is the one fed in this pass.
        client.Initialize(size, 20, 0, 5);
        client.FeedAvailableBatch(3);
        // A range is still entered, only an empty one, so back() has an element to return.
        EXPECT_EQ(client.GetFreeRanges().back(), (std::pair<uint32_t, uint32_t>{0, 0})) << size;
        // No ID counts as its own here, so the answer is the server (0) and not player 5.
        EXPECT_EQ(client.FindOwner(39, NetworkViewID::kAllocatedID), 0) << size;
    }
}
