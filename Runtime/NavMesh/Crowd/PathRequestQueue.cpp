// dtPathRequestQueue: eight slots served strictly one after the other on the queue's own query.

#include "Runtime/NavMesh/Crowd/PathRequestQueue.h"

#include <algorithm>
#include <cstring>

#include "Runtime/NavMesh/Core/NavAlloc.h"
#include "Runtime/NavMesh/Core/NavGeometry.h"

namespace
{
// Spreads path searches over many updates. request fills a free slot and returns its handle;
// update spends an iteration budget on the slot under the cursor; the caller polls
// getRequestStatus and takes the path with getPathResult, which frees the slot. A status of 0
// marks a waiting request, and a finished one holds success or failure. All slots share one query,
// so the cursor stays on a search that has used up the budget. init must succeed before requests
// are accepted.
bool pathQueueFinished(dtStatus status)
{
    return dtStatusSucceed(status) || dtStatusFailed(status);
}
} // namespace

dtPathRequestQueue::~dtPathRequestQueue()
{
    release();
}

// The handle counter is left alone, so after another init an old handle does not match the first
// new requests.
void dtPathRequestQueue::release()
{
    dtFreeNavMeshQuery(m_query);
    m_query = nullptr;
    for (Slot& slot : m_slots)
    {
        dtFree(slot.path);
        slot.path = nullptr;
        freeSlot(slot);
    }
    m_maxPath = 0;
}

// Ends either fully ready or fully released: a failed slot allocation undoes the query and the
// earlier slots. A null m_query then makes request return 0 and update do nothing.
bool dtPathRequestQueue::init(int maxPath, int searchNodes, const dtNavMesh* mesh)
{
    release();
    if (maxPath <= 0)
        return false;
    m_query = dtAllocNavMeshQuery(mesh, searchNodes);
    if (m_query == nullptr)
        return false;
    for (Slot& slot : m_slots)
    {
        slot.path = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * static_cast<size_t>(maxPath)));
        if (slot.path == nullptr)
        {
            release();
            return false;
        }
    }
    m_maxPath = maxPath;
    m_cursor = 0;
    return true;
}

// The path buffer stays with the slot for the next request.
void dtPathRequestQueue::freeSlot(Slot& slot)
{
    slot.handle = 0;
    slot.status = 0;
}

dtPathRequestQueue::Slot* dtPathRequestQueue::slotOf(int32_t handle)
{
    return const_cast<Slot*>(static_cast<const dtPathRequestQueue*>(this)->slotOf(handle));
}

const dtPathRequestQueue::Slot* dtPathRequestQueue::slotOf(int32_t handle) const
{
    // Free slots carry handle 0, so a search for 0 would otherwise find one of them.
    if (handle == 0)
        return nullptr;
    for (const Slot& slot : m_slots)
        if (slot.handle == handle)
            return &slot;
    return nullptr;
}

int32_t dtPathRequestQueue::request(dtPolyRef startPolygon, dtPolyRef endPolygon, const float* startPoint,
                                    const float* endPoint, const dtQueryFilter* filter)
{
    Slot* slot = nullptr;
    for (Slot& candidate : m_slots)
        if (candidate.handle == 0)
        {
            slot = &candidate;
            break;
        }
    if (slot == nullptr || m_query == nullptr || filter == nullptr)
        return 0;
    slot->handle = m_nextHandle;
    // Handles run through every 32-bit value but 0 (0x7FFFFFFF is followed by 0x80000000).
    uint32_t next = static_cast<uint32_t>(m_nextHandle) + 1;
    // The addition is unsigned because overflow of a signed integer is undefined.
    if (next == 0)
        next = 1;
    m_nextHandle = static_cast<int32_t>(next);
    dtVcopy(slot->startPoint, startPoint);
    dtVcopy(slot->endPoint, endPoint);
    slot->startPolygon = startPolygon;
    slot->endPolygon = endPolygon;
    // The slot keeps its own copy, since the search runs in later updates and is given this
    // filter's address.
    slot->filter = *filter;
    slot->pathCount = 0;
    slot->status = 0;
    slot->keepAlive = 0;
    return slot->handle;
}

void dtPathRequestQueue::update(int budget)
{
    if (m_query == nullptr)
        return;
    for (int turn = 0; turn < kSlotCount; ++turn)
    {
        Slot& slot = m_slots[m_cursor % kSlotCount];
        if (slot.handle == 0)
        {
            m_cursor = (m_cursor + 1) % kSlotCount;
            continue;
        }
        // A finished slot ages only when the cursor reaches it, so a long search elsewhere that
        // uses up the budgets delays its removal.
        if (pathQueueFinished(slot.status))
        {
            // An uncollected result goes on the third update after it finished.
            if (slot.keepAlive++ >= 2)
                freeSlot(slot);
            m_cursor = (m_cursor + 1) % kSlotCount;
            continue;
        }
        if (slot.status == 0)
        {
            slot.status = m_query->initSlicedFindPath(slot.startPolygon, slot.endPolygon, slot.startPoint,
                                                      slot.endPoint, &slot.filter);
            const dtNavMesh* mesh = m_query->getAttachedNavMesh();
            // Stamped as the search starts, so mesh changes made while it runs show up as a
            // difference from the current counter.
            slot.meshStamp = mesh != nullptr ? mesh->getChangeCounter() : 0;
        }
        // Not an else branch: a short search can start, run and be finalized in one turn. If it
        // takes 30 of a budget of 100, the next slot gets 70.
        if (dtStatusInProgress(slot.status))
        {
            int iterations = 0;
            slot.status = m_query->updateSlicedFindPath(budget, &iterations);
            budget -= iterations;
        }
        if (dtStatusSucceed(slot.status))
            slot.status = m_query->finalizeSlicedFindPath(slot.path, &slot.pathCount, m_maxPath);
        // Returning before the cursor moves lets the next update resume this search; starting
        // another slot would take over the shared query.
        if (budget <= 0)
            return;
        m_cursor = (m_cursor + 1) % kSlotCount;
    }
}

dtStatus dtPathRequestQueue::getRequestStatus(int32_t handle) const
{
    const Slot* slot = slotOf(handle);
    // An unknown, collected or expired handle reads as failed, a waiting one as 0.
    return slot != nullptr ? slot->status : DT_FAILURE;
}

dtStatus dtPathRequestQueue::getPathResult(int32_t handle, dtPolyRef* path, int* pathCount, uint32_t* meshStamp,
                                           int maxPath)
{
    Slot* slot = slotOf(handle);
    // Taking an unfinished search would hand over an empty path as a result.
    if (slot == nullptr || !pathQueueFinished(slot->status))
        return DT_FAILURE;
    // A path longer than maxPath is cut to its first maxPath polygons; a null path gives count 0.
    const int count = path != nullptr ? std::max(0, std::min(slot->pathCount, maxPath)) : 0;
    if (count > 0)
        std::memcpy(path, slot->path, sizeof(dtPolyRef) * static_cast<size_t>(count));
    if (pathCount != nullptr)
        *pathCount = count;
    if (meshStamp != nullptr)
        *meshStamp = slot->meshStamp;
    // A result can be taken once. DT_SUCCESS is returned for a failed search too, so its outcome
    // has to be read from getRequestStatus beforehand.
    freeSlot(*slot);
    return DT_SUCCESS;
}

void dtPathRequestQueue::markStale(int32_t handle)
{
    Slot* slot = slotOf(handle);
    // A waiting request is left alone because update stamps it at its start; a running one is not
    // stamped again, so the 0 lasts until collection.
    if (slot != nullptr && dtStatusInProgress(slot->status))
        slot->meshStamp = 0;
}
