/*
 * Gives out view IDs from free ranges and finds an ID's owner by dividing it by the batch size. A
 * batch's index therefore fixes both its place in the owner table and the IDs it covers, and the
 * batch size must not change while batches are in use.
 */
#include "Runtime/Networking/NetworkViewIDAllocator.h"

#include "Runtime/Networking/NetworkViewID.h"

#include <algorithm>

void NetworkViewIDAllocator::Initialize(int batchSize, int minimumAvailable, int serverPlayerID, int ownPlayerID)
{
    m_BatchOwners.clear();
    m_OwnBatches.clear();
    m_FreeRanges.clear();
    m_BatchSize = batchSize;
    m_MinimumAvailable = minimumAvailable;
    m_ServerPlayerID = serverPlayerID;
    m_OwnPlayerID = ownPlayerID;
    m_AwaitedBatches = 0;
}

uint32_t NetworkViewIDAllocator::AllocateBatch(int playerID)
{
    m_BatchOwners.push_back(playerID);
    // The index is the position in the table, so entries are never removed singly or moved.
    return uint32_t(m_BatchOwners.size() - 1);
}

void NetworkViewIDAllocator::FeedAvailableBatch(uint32_t batchIndex)
{
    m_OwnBatches.push_back(batchIndex);
    // A batch size that is not positive (a hostile initialisation reply) gives an empty range.
    const uint32_t size = m_BatchSize > 0 ? uint32_t(m_BatchSize) : 0;
    // With a batch size of 50, batch 3 becomes the range (150, 50).
    m_FreeRanges.emplace_back(uint32_t(uint64_t(batchIndex) * size), size);
}

int NetworkViewIDAllocator::FindOwner(uint32_t id, uint32_t type) const
{
    if (type == NetworkViewID::kSceneID)
        return m_ServerPlayerID;
    const uint32_t batch = BatchOf(id);
    if (!m_OwnBatches.empty())
    {
        const bool own = std::find(m_OwnBatches.begin(), m_OwnBatches.end(), batch) != m_OwnBatches.end();
        // A peer with own batches knows no other client's, so it names the server for those too.
        return own ? m_OwnPlayerID : m_ServerPlayerID;
    }
    return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
}

void NetworkViewIDAllocator::AllocateServerBatch()
{
    const uint32_t batch = AllocateBatch(m_ServerPlayerID);
    const uint32_t size = m_BatchSize > 0 ? uint32_t(m_BatchSize) : 0;
    m_FreeRanges.emplace_back(uint32_t(uint64_t(batch) * size), size);
}

bool NetworkViewIDAllocator::TakeFreeID(uint32_t& id)
{
    for (auto& [first, count] : m_FreeRanges)
    {
        if (count == 0)
            continue;
        // The range (150, 50) gives 150 and becomes (151, 49); used-up ranges stay, with count 0,
        // and are passed over.
        id = first++;
        --count;
        return true;
    }
    return false;
}

uint32_t NetworkViewIDAllocator::CountFree() const
{
    uint32_t free = 0;
    for (const auto& range : m_FreeRanges)
        free += range.second;
    return free;
}
