#pragma once
// dtPathRequestQueue: the crowd's long path searches, run a slice at a time on one query of its own
// within an iteration budget per step, so that no frame pays for many full searches.

#include <cstdint>

#include "Runtime/NavMesh/Core/NavMeshQuery.h"

class dtPathRequestQueue
{
public:
    static constexpr int kSlotCount = 8;

    dtPathRequestQueue() = default;
    ~dtPathRequestQueue();
    dtPathRequestQueue(const dtPathRequestQueue&) = delete;
    dtPathRequestQueue& operator=(const dtPathRequestQueue&) = delete;

    // A query with searchNodes nodes on mesh and a buffer of maxPath polygons per slot; false when
    // one cannot be allocated (the queue then has neither).
    bool init(int maxPath, int searchNodes, const dtNavMesh* mesh);
    // The handle of the search, or 0 when all eight slots are taken. The filter is copied.
    int32_t request(dtPolyRef startPolygon, dtPolyRef endPolygon, const float* startPoint, const float* endPoint,
                    const dtQueryFilter* filter);
    // Runs the searches in turn within budget iterations; a search cut short resumes first next time.
    void update(int budget);
    // Failure when no slot holds the handle.
    dtStatus getRequestStatus(int32_t handle) const;
    // Hands over a finished search's path and the mesh stamp it was planned on, and frees the slot.
    // Failure, and nothing written, when no slot holds the handle or its search has not finished.
    dtStatus getPathResult(int32_t handle, dtPolyRef* path, int* pathCount, uint32_t* meshStamp, int maxPath);
    // A search under way whose filter changed: its path will come back stale (stamp 0).
    void markStale(int32_t handle);

    // Handles run on from here; 0 is skipped. A restored queue or a test starts elsewhere.
    void setNextHandle(int32_t handle) { m_nextHandle = handle != 0 ? handle : 1; }
    const dtNavMeshQuery* getNavQuery() const { return m_query; }
    void setHeightQuery(const dtHeightQuery* heightQuery)
    {
        if (m_query != nullptr)
            m_query->setHeightQuery(heightQuery);
    }

private:
    struct Slot
    {
        int32_t handle = 0;
        float startPoint[3] = {};
        float endPoint[3] = {};
        dtPolyRef startPolygon = 0;
        dtPolyRef endPolygon = 0;
        dtPolyRef* path = nullptr;
        int pathCount = 0;
        dtStatus status = 0;
        int keepAlive = 0;
        uint32_t meshStamp = 0;
        dtQueryFilter filter;
    };

    void release();
    // The slot holding handle, or null; handle 0 is never held.
    Slot* slotOf(int32_t handle);
    const Slot* slotOf(int32_t handle) const;
    static void freeSlot(Slot& slot);

    Slot m_slots[kSlotCount];
    int32_t m_nextHandle = 1;
    int m_maxPath = 0;
    int m_cursor = 0;
    dtNavMeshQuery* m_query = nullptr;
};
