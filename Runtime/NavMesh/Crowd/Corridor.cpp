// dtCorridor and the merges that splice surface moves and shortcuts into a path.

#include "Runtime/NavMesh/Crowd/Corridor.h"

#include <algorithm>
#include <cstring>

#include "Runtime/NavMesh/Core/NavAlloc.h"
#include "Runtime/NavMesh/Core/NavGeometry.h"

namespace
{
// The furthest path index (scanning from the end) whose polygon was visited, and the smallest visited
// index holding it; false when the two share no polygon.
bool corridorFurthestCommon(const dtPolyRef* path, int count, const dtPolyRef* visited, int visitedCount,
                            int* pathIndex, int* visitedIndex)
{
    // Taking the match nearest the path's end lets the merges replace as much of the old start as
    // possible.
    for (int i = count - 1; i >= 0; --i)
        for (int j = 0; j < visitedCount; ++j)
            if (path[i] == visited[j])
            {
                *pathIndex = i;
                *visitedIndex = j;
                return true;
            }
    return false;
}

// The polygon's height at point, or fallback when it has none there.
float corridorHeightOn(const dtNavMeshQuery* query, dtPolyRef polygon, const float* point, float fallback)
{
    float height = fallback;
    // A height that is NaN or infinite counts as missing, so it does not get into a stored
    // position.
    if (dtStatusFailed(query->getPolyHeight(polygon, point, &height)) || !std::isfinite(height))
        return fallback;
    return height;
}
} // namespace

// Replaces the start of the path after the agent has moved. With path A B C D and visited A B E,
// the furthest common polygon is B, so the walk back E B goes before C D and the result is E B C
// D. Without a common polygon the path stays as it is.
int dtMergeCorridorStartMoved(dtPolyRef* path, int count, int capacity, const dtPolyRef* visited, int visitedCount)
{
    int pathIndex = -1, visitedIndex = -1;
    if (!corridorFurthestCommon(path, count, visited, visitedCount, &pathIndex, &visitedIndex))
        return count;
    const int req = visitedCount - visitedIndex;
    const int orig = std::min(pathIndex + 1, count);
    // When the longer start does not leave room for the whole tail, polygons at the target end are
    // cut off.
    const int size = std::max(0, std::min(count - orig, capacity - req));
    // The tail moves before the new start is written over its old place, and the ranges may
    // overlap.
    if (size > 0)
        std::memmove(path + req, path + orig, static_cast<size_t>(size) * sizeof(dtPolyRef));
    // The last polygon visited is where the agent now stands: it goes first.
    for (int i = 0; i < req; ++i)
        path[i] = visited[visitedCount - 1 - i];
    return req + size;
}

// Looks for the first path polygon that was visited, so the end can grow or shrink. Path A B C
// with visited C D becomes A B C D; with visited C B the match is B, nothing follows it, and the
// path becomes A B.
int dtMergeCorridorEndMoved(dtPolyRef* path, int count, int capacity, const dtPolyRef* visited, int visitedCount)
{
    int pathIndex = -1, visitedIndex = -1;
    for (int i = 0; i < count && pathIndex < 0; ++i)
        for (int j = 0; j < visitedCount; ++j)
            if (path[i] == visited[j])
            {
                pathIndex = i;
                visitedIndex = j;
                break;
            }
    if (pathIndex < 0)
        return count;
    const int start = pathIndex + 1;
    // A full path takes no more polygons: those furthest along the move are left out.
    const int copied = std::max(0, std::min(visitedCount - (visitedIndex + 1), capacity - start));
    if (copied > 0)
        std::memcpy(path + start, visited + visitedIndex + 1, static_cast<size_t>(copied) * sizeof(dtPolyRef));
    return start + copied;
}

// Splices in a route that begins at the path's start, so visited keeps its order. With path A B C
// D and visited A E D, the common polygon is D: A E is put before it and B C disappears. A match
// at visited index 0 offers nothing to put in front.
int dtMergeCorridorStartShortcut(dtPolyRef* path, int count, int capacity, const dtPolyRef* visited,
                                 int visitedCount)
{
    int pathIndex = -1, visitedIndex = -1;
    if (!corridorFurthestCommon(path, count, visited, visitedCount, &pathIndex, &visitedIndex) || visitedIndex == 0)
        return count;
    const int req = visitedIndex;
    // The common polygon itself moves with the tail, which is why visited is copied only up to it.
    const int size = std::max(0, std::min(count - pathIndex, capacity - req));
    if (size > 0)
        std::memmove(path + req, path + pathIndex, static_cast<size_t>(size) * sizeof(dtPolyRef));
    std::memcpy(path, visited, static_cast<size_t>(req) * sizeof(dtPolyRef));
    return req + size;
}

dtCorridor::~dtCorridor()
{
    release();
}

dtCorridor& dtCorridor::operator=(dtCorridor&& other) noexcept
{
    // Without this test a self-move would free the path it is about to keep.
    if (this == &other)
        return *this;
    release();
    dtVcopy(m_position, other.m_position);
    dtVcopy(m_target, other.m_target);
    m_mesh = other.m_mesh;
    m_path = other.m_path;
    m_count = other.m_count;
    m_capacity = other.m_capacity;
    m_flags = other.m_flags;
    m_meshStamp = other.m_meshStamp;
    // Ownership of the array has passed on; clearing the source keeps its destructor from freeing
    // it.
    other.m_path = nullptr;
    other.m_count = 0;
    other.m_capacity = 0;
    return *this;
}

bool dtCorridor::init(const dtNavMesh* mesh, int capacity)
{
    // The earlier path is dropped even when init then fails.
    release();
    if (capacity <= 0)
        return false;
    m_path = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * static_cast<size_t>(capacity)));
    if (m_path == nullptr)
        return false;
    m_mesh = mesh;
    m_capacity = capacity;
    // The corridor has no polygon until reset or setCorridor gives it one, and the moving and
    // corner methods refuse to work before that.
    m_count = 0;
    m_flags = kValid;
    m_meshStamp = currentMeshCounter();
    return true;
}

void dtCorridor::release()
{
    dtFree(m_path);
    m_path = nullptr;
    m_count = 0;
    m_capacity = 0;
}

void dtCorridor::reset(dtPolyRef polygon, const float* point)
{
    dtVcopy(m_position, point);
    dtVcopy(m_target, point);
    // Without capacity the points are still stored, but the path stays empty.
    if (m_capacity > 0)
    {
        m_path[0] = polygon;
        m_count = 1;
    }
    m_flags = kValid;
    m_meshStamp = currentMeshCounter();
}

void dtCorridor::setCorridor(const float* target, const dtNavMeshQuery* query, const dtPolyRef* polygons, int count,
                             bool partial)
{
    dtVcopy(m_target, target);
    // A path longer than the capacity loses its far end, so the last polygon kept may not be the
    // one that holds the target.
    count = std::max(0, std::min(count, m_capacity));
    if (count > 0)
        std::memmove(m_path, polygons, static_cast<size_t>(count) * sizeof(dtPolyRef));
    m_count = count;
    // An empty path is not valid. The mesh stamp is left alone here, so a stale corridor stays
    // stale until reset or setStale.
    m_flags = uint8_t((count > 0 ? kValid : 0) | (partial ? kPartial : 0));
    // Where the last polygon has no height at the target, the caller's height stays.
    if (count > 0)
        m_target[1] = corridorHeightOn(query, m_path[count - 1], m_target, m_target[1]);
}

void dtCorridor::collapseToTarget()
{
    dtVcopy(m_position, m_target);
    // A path of one polygon already ends where it starts, so only the position changes.
    if (m_count > 1)
    {
        m_path[0] = m_path[m_count - 1];
        m_count = 1;
    }
}

dtStatus dtCorridor::findCorners(float* cornerPoints, unsigned char* cornerFlags, dtPolyRef* cornerPolygons,
                                 int* cornerCount, int maxCorners, const dtNavMeshQuery* query) const
{
    *cornerCount = 0;
    // The caller's arrays must have room for at least two corners.
    if (m_count <= 0 || maxCorners < 2)
        return DT_FAILURE | DT_INVALID_PARAM;
    int count = 0;
    const dtStatus straight = query->findStraightPath(m_position, m_target, m_path, m_count, cornerPoints,
                                                      cornerFlags, cornerPolygons, &count, maxCorners);
    if (count <= 0)
        return DT_SUCCESS;
    // Drops leading corners within 0.01 of the position in the ground plane (0.0001 is the
    // square), as they give no direction to steer in. A link entry is kept even at no distance,
    // because the caller has to see it to start the crossing.
    int skip = 0;
    while (skip < count && (cornerFlags[skip] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) == 0 &&
           dtVdist2DSqr(&cornerPoints[skip * 3], m_position) <= 0.0001f)
        ++skip;
    if (skip > 0)
    {
        // The three arrays run in parallel and must shift by the same number of corners, three
        // floats for each point.
        count -= skip;
        std::memmove(cornerPoints, cornerPoints + skip * 3, sizeof(float) * 3 * static_cast<size_t>(count));
        std::memmove(cornerFlags, cornerFlags + skip, static_cast<size_t>(count));
        std::memmove(cornerPolygons, cornerPolygons + skip, sizeof(dtPolyRef) * static_cast<size_t>(count));
    }
    // Past a link entry the agent does not walk: the crossing decides where it goes on.
    for (int i = 0; i < count; ++i)
        if ((cornerFlags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) != 0)
        {
            count = i + 1;
            break;
        }
    *cornerCount = count;
    // Of the straight path's status only the partial bit is passed on.
    return DT_SUCCESS | (straight & DT_PARTIAL_RESULT);
}

void dtCorridor::movePosition(const float* point, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    // The distance ignores height, so a purely vertical move changes nothing.
    if (m_count <= 0 || !dtVisfinite(point) || dtVdist2DSqr(m_position, point) == 0.0f)
        return;
    float reached[3];
    dtPolyRef visited[16];
    int visitedCount = 0;
    if (dtStatusFailed(
            query->moveAlongSurface(m_path[0], m_position, point, filter, reached, visited, &visitedCount, 16)))
    {
        // The path and position stay as they were; only the valid flag falls.
        setValid(false);
        return;
    }
    // The merge comes before the height lookup, because it puts the polygon now under the agent at
    // m_path[0].
    m_count = dtMergeCorridorStartMoved(m_path, m_count, m_capacity, visited, visitedCount);
    reached[1] = corridorHeightOn(query, m_path[0], reached, m_position[1]);
    dtVcopy(m_position, reached);
}

void dtCorridor::moveTargetPosition(const float* point, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (m_count <= 0 || !dtVisfinite(point))
        return;
    float reached[3];
    dtPolyRef visited[16];
    int visitedCount = 0;
    // Mirrors movePosition from the other end: the walk starts on the last polygon and the end of
    // the path is merged.
    if (dtStatusFailed(query->moveAlongSurface(m_path[m_count - 1], m_target, point, filter, reached, visited,
                                               &visitedCount, 16)))
    {
        setValid(false);
        return;
    }
    m_count = dtMergeCorridorEndMoved(m_path, m_count, m_capacity, visited, visitedCount);
    // Reads the last polygon after the merge; where it has no height the target keeps its old one.
    reached[1] = corridorHeightOn(query, m_path[m_count - 1], reached, m_target[1]);
    dtVcopy(m_target, reached);
}

void dtCorridor::optimizePathVisibility(const float* point, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (m_count <= 0 || !dtVisfinite(point))
        return;
    float t = 0.0f, normal[3];
    dtPolyRef polygons[32];
    int count = 0;
    // A failed ray only means no shortcut, so the corridor stays valid.
    if (dtStatusFailed(query->raycast(m_path[0], m_position, point, filter, &t, nullptr, normal, polygons, &count, 32)))
        return;
    // The shortcut counts only if the ray got practically all the way: one stopped at t = 0.6
    // leaves the path alone. A ray within a single polygon has nothing to splice.
    if (count > 1 && t > 0.99f)
        m_count = dtMergeCorridorStartShortcut(m_path, m_count, m_capacity, polygons, count);
}

bool dtCorridor::optimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    // With fewer than three polygons there is nothing between start and end to reroute.
    if (m_count < 3)
        return false;
    dtStatus status = query->initSlicedFindPath(m_path[0], m_path[m_count - 1], m_position, m_target, filter);
    if (!dtStatusFailed(status))
        status = query->updateSlicedFindPath(8, nullptr);
    if (!dtStatusSucceed(status))
        return false;
    dtPolyRef result[8];
    int count = 0;
    // At most eight polygons come back. They replace the start of the path up to the furthest
    // polygon both share, and the rest is kept.
    status = query->finalizeSlicedFindPathPartial(m_path, m_count, result, &count, 8);
    if (!dtStatusSucceed(status) || count <= 0)
        return false;
    m_count = dtMergeCorridorStartShortcut(m_path, m_count, m_capacity, result, count);
    // True means that the search gave a result, even if the merge found nothing to change.
    return true;
}

bool dtCorridor::moveOverOffmeshConnection(dtPolyRef link, float* startPoint, float* endPoint)
{
    if (m_count <= 0 || m_mesh == nullptr)
        return false;
    dtPolyRef previous = 0;
    int index = 0;
    // For path A L B C and link L this stops at index 1 with A as previous. previous stays 0 when
    // the link comes first.
    while (index < m_count - 1 && m_path[index] != link)
        previous = m_path[index++];
    // Reached when the link is last or absent; the path is still untouched. Passing this test
    // means that at least one polygon remains after the drop.
    if (index == m_count - 1)
        return false;
    // The link goes too, even when it is the first polygon: the position, now at the link's far end,
    // stays on the first polygon of the path.
    const int dropped = index + 1;
    m_count -= dropped;
    std::memmove(m_path, m_path + dropped, static_cast<size_t>(m_count) * sizeof(dtPolyRef));
    // The path has already been shortened here, so a failed lookup leaves only the position
    // unchanged.
    if (dtStatusFailed(m_mesh->getOffMeshConnectionPolyEndPoints(previous, link, startPoint, endPoint)))
        return false;
    dtVcopy(m_position, endPoint);
    return true;
}

bool dtCorridor::isStale() const
{
    // Stamp 0 marks a corridor declared stale by hand; otherwise it is stale once the mesh counter
    // differs from the stored one.
    return m_meshStamp == 0 || m_meshStamp != currentMeshCounter();
}

void dtCorridor::setStale(bool stale)
{
    // Clearing the mark adopts the current counter without checking the path, so the caller must
    // know that its polygons still hold.
    m_meshStamp = stale ? 0 : currentMeshCounter();
}
