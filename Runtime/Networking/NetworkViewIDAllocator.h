#pragma once
// The network manager's book of allocated view-ID batches. The server numbers the batches and
// records each one's owner; a client records the batches the server gave it and their free ranges.
// Batch b covers the allocated IDs from b times the batch size up to (b + 1) times it.

#include <cstdint>
#include <utility>
#include <vector>

class NetworkViewIDAllocator
{
public:
    NetworkViewIDAllocator() = default;

    // Starts a client's connection afresh: empties the books and sets no batch awaited.
    void Initialize(int batchSize, int minimumAvailable, int serverPlayerID, int ownPlayerID);
    // Server: a new batch owned by the player; answers its index.
    uint32_t AllocateBatch(int playerID);
    // Client: a batch the server gave this peer, free from its first ID.
    void FeedAvailableBatch(uint32_t batchIndex);
    // The player that owns the view ID: the server for scene IDs; with own batches, this peer for
    // IDs in them and the server for the rest; without, the recorded owner, or -1 for a batch
    // never allocated.
    int FindOwner(uint32_t id, uint32_t type) const;
    // Server: a batch of its own, owned by the server's player in the batch owners table and free
    // from its first ID (its own batches stay empty, so owners are still read from the table).
    void AllocateServerBatch();
    // Takes the lowest free ID of the oldest range that has one; false when none is free.
    bool TakeFreeID(uint32_t& id);
    // The IDs still free in every range.
    uint32_t CountFree() const;
    // The batch of an allocated ID.
    uint32_t BatchOf(uint32_t id) const { return m_BatchSize > 0 ? id / uint32_t(m_BatchSize) : 0; }

    int GetBatchSize() const { return m_BatchSize; }
    int GetMinimumAvailable() const { return m_MinimumAvailable; }
    int GetAwaitedBatches() const { return m_AwaitedBatches; }
    void SetAwaitedBatches(int count) { m_AwaitedBatches = count; }
    int GetOwnPlayerID() const { return m_OwnPlayerID; }
    int GetServerPlayerID() const { return m_ServerPlayerID; }
    const std::vector<int>& GetBatchOwners() const { return m_BatchOwners; }
    const std::vector<uint32_t>& GetOwnBatches() const { return m_OwnBatches; }
    // (first ID, count) per own batch, in arrival order.
    const std::vector<std::pair<uint32_t, uint32_t>>& GetFreeRanges() const { return m_FreeRanges; }

private:
    std::vector<int> m_BatchOwners;
    std::vector<uint32_t> m_OwnBatches;
    std::vector<std::pair<uint32_t, uint32_t>> m_FreeRanges;
    int m_BatchSize = 50;
    int m_MinimumAvailable = 100;
    int m_AwaitedBatches = 0;
    int m_OwnPlayerID = -1;
    int m_ServerPlayerID = 0;
};
