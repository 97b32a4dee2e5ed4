#pragma once
// dtCorridor: the polygons from an agent's position to its target, kept in step with the agent as it
// walks, shortened when a better start shows, cut over off-mesh links, and stamped with the mesh
// version it was planned on so that a changed mesh shows as a stale path.

#include <cstdint>

#include "Runtime/NavMesh/Core/NavMeshQuery.h"

class dtCorridor
{
public:
    static constexpr uint8_t kValid = 0x01;
    static constexpr uint8_t kPartial = 0x02;

    dtCorridor() = default;
    ~dtCorridor();
    dtCorridor(const dtCorridor&) = delete;
    dtCorridor& operator=(const dtCorridor&) = delete;
    // Moves hand the path buffer over (the crowd's agent arrays grow by moving their records).
    dtCorridor(dtCorridor&& other) noexcept { *this = static_cast<dtCorridor&&>(other); }
    dtCorridor& operator=(dtCorridor&& other) noexcept;

    // False when the path buffer cannot be allocated (a previous buffer is freed first).
    bool init(const dtNavMesh* mesh, int capacity);
    // Frees the path buffer: count and capacity 0.
    void release();
    // Position and target at point, the path [polygon], valid and current.
    void reset(dtPolyRef polygon, const float* point);
    // A path found by a search; the target's height follows the last polygon. The stamp is the caller's.
    void setCorridor(const float* target, const dtNavMeshQuery* query, const dtPolyRef* polygons, int count,
                     bool partial);
    void collapseToTarget();

    // At most maxCorners corners toward the target, ending at the first off-mesh link entry; corners
    // within 0.01 of the position are skipped. Success, with the partial detail of the straight path.
    dtStatus findCorners(float* cornerPoints, unsigned char* cornerFlags, dtPolyRef* cornerPolygons,
                         int* cornerCount, int maxCorners, const dtNavMeshQuery* query) const;
    // Slide the position (or the target) along the surface toward point; a failed move clears valid.
    void movePosition(const float* point, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    void moveTargetPosition(const float* point, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    // Shortcut the start when a ray to point crosses (nearly) freely.
    void optimizePathVisibility(const float* point, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    // A short search (8 iterations) for a better start; true when it shortened the path. The query
    // must have search nodes.
    bool optimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter);
    // Cut the path past the link and move the position to the link's far end; false when the link is
    // not on the path before its last polygon.
    bool moveOverOffmeshConnection(dtPolyRef link, float* startPoint, float* endPoint);

    void setValid(bool valid) { setFlag(kValid, valid); }
    void setPartial(bool partial) { setFlag(kPartial, partial); }
    bool isValid() const { return (m_flags & kValid) != 0; }
    bool isPartial() const { return (m_flags & kPartial) != 0; }
    // Stale when the stamp is 0 or the mesh changed since the path was planned.
    bool isStale() const;
    void setStale(bool stale);
    uint32_t getMeshStamp() const { return m_meshStamp; }
    void setMeshStamp(uint32_t stamp) { m_meshStamp = stamp; }

    const float* getPos() const { return m_position; }
    const float* getTarget() const { return m_target; }
    dtPolyRef getFirstPoly() const { return m_count > 0 ? m_path[0] : 0; }
    dtPolyRef getLastPoly() const { return m_count > 0 ? m_path[m_count - 1] : 0; }
    const dtPolyRef* getPath() const { return m_path; }
    int getPathCount() const { return m_count; }
    int getMaxPath() const { return m_capacity; }
    const dtNavMesh* getNavMesh() const { return m_mesh; }

private:
    void setFlag(uint8_t bit, bool on) { m_flags = on ? uint8_t(m_flags | bit) : uint8_t(m_flags & ~bit); }
    uint32_t currentMeshCounter() const { return m_mesh != nullptr ? m_mesh->getChangeCounter() : 1; }

    float m_position[3] = {};
    float m_target[3] = {};
    const dtNavMesh* m_mesh = nullptr;
    dtPolyRef* m_path = nullptr;
    int m_count = 0;
    int m_capacity = 0;
    uint8_t m_flags = 0;
    uint32_t m_meshStamp = 0;
};

// Splices the polygons a surface move visited into the front of a path.
int dtMergeCorridorStartMoved(dtPolyRef* path, int count, int capacity, const dtPolyRef* visited, int visitedCount);
// Splices the polygons a target move visited onto the end of a path.
int dtMergeCorridorEndMoved(dtPolyRef* path, int count, int capacity, const dtPolyRef* visited, int visitedCount);
// Replaces the start of a path by a shortcut that rejoins it.
int dtMergeCorridorStartShortcut(dtPolyRef* path, int count, int capacity, const dtPolyRef* visited,
                                 int visitedCount);
