// The neighbour search over the agent hash grid and the local wall gathering.

#include "Runtime/NavMesh/Crowd/Neighbours.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/NavMesh/Core/NavGeometry.h"
#include "Runtime/NavMesh/Crowd/AgentHashGrid.h"

namespace
{
// Turns a snapshot of bodies and the mesh into two short sorted lists for an agent: bodies it may
// soon touch and walls close by. dtFillAgentHashGrid must run first over the same body array,
// because dtFindAgentNeighbours uses the grid's ids as indices into it. Both take their boxes from
// neighbourSweptBox, so entries and searches cover the same two seconds. Walls take a separate
// path: dtLocalWalls::update collects closed polygon edges through the mesh query and hands them
// to addSegment, which keeps the nearest.
const int kNeighbourCandidates = 64;
const int kWallPolygons = 16;
const int kWallSegmentsPerPolygon = 18;

// Equal times keep the smaller id first: the order must not depend on the sort.
bool neighbourBefore(const dtAgentNeighbour& a, const dtAgentNeighbour& b)
{
    return a.time < b.time || (a.time == b.time && a.id < b.id);
}

// The x,z box a body may sweep in the next two seconds, widened by its radius.
void neighbourSweptBox(const dtNeighbourBody& body, float* minX, float* minZ, float* maxX, float* maxZ)
{
    const float* p = body.position;
    const float aheadX = p[0] + 2 * body.velocity[0], aheadZ = p[2] + 2 * body.velocity[2];
    *minX = std::min(p[0], aheadX) - body.radius;
    *minZ = std::min(p[2], aheadZ) - body.radius;
    *maxX = std::max(p[0], aheadX) + body.radius;
    *maxZ = std::max(p[2], aheadZ) + body.radius;
}
} // namespace

void dtFillAgentHashGrid(dtAgentHashGrid& grid, const dtNeighbourBody* bodies, int count)
{
    // Bodies past the grid's item limit are not entered, so no search finds them.
    count = std::min(count, dtAgentHashGrid::kMaxItems);
    float cellX = 0.0f, cellZ = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        // This is the width of the body's swept box: radius 0.5 and an x speed of 3 give 1 + 6 =
        // 7, the span from p - 0.5 to p + 6.5.
        cellX = std::max(cellX, 2 * bodies[i].radius + 2 * std::fabs(bodies[i].velocity[0]));
        cellZ = std::max(cellZ, 2 * bodies[i].radius + 2 * std::fabs(bodies[i].velocity[2]));
    }
    grid.clear(cellX, cellZ);
    for (int i = 0; i < count; ++i)
    {
        float minX, minZ, maxX, maxZ;
        neighbourSweptBox(bodies[i], &minX, &minZ, &maxX, &maxZ);
        grid.addItem(static_cast<uint16_t>(i), minX, minZ, maxX, maxZ);
    }
}

int dtFindAgentNeighbours(int self, const dtAgentHashGrid& grid, const dtNeighbourBody* bodies, int agentCount,
                          int bodyCount, dtAgentNeighbour* neighbours)
{
    const dtNeighbourBody& me = bodies[self];
    const float* p = me.position;
    const float* v = me.velocity;
    const float r = me.radius;
    float minX, minZ, maxX, maxZ;
    neighbourSweptBox(me, &minX, &minZ, &maxX, &maxZ);
    // The walk starts at the agent's end of its box.
    const unsigned flags = (v[0] < 0.0f ? 1u : 0u) | (v[2] < 0.0f ? 2u : 0u);
    uint16_t ids[kNeighbourCandidates];
    const int found = grid.queryItems(minX, minZ, maxX, maxZ, ids, kNeighbourCandidates, flags);
    dtAgentNeighbour kept[kNeighbourCandidates];
    int count = 0;
    for (int i = 0; i < found; ++i)
    {
        const int id = ids[i];
        if (id >= bodyCount || id == self)
            continue;
        const dtNeighbourBody& other = bodies[id];
        // Agents of lower priority are ignored, matching the zero share dtAvoidanceWeight gives
        // against them. Obstacles have ids from agentCount up and pass whatever their priority.
        if (id < agentCount && other.priority < me.priority)
            continue;
        // position[1] is the bottom of a body, so two bodies whose height ranges do not meet, as
        // on different floors, cannot touch.
        if (other.position[1] > p[1] + me.height || other.position[1] + other.height < p[1])
            continue;
        const float d = std::sqrt(dtVdist2DSqr(p, other.position));
        // Zero or less means the bodies already overlap; they keep time 0 and sort first.
        const float gap = d - other.radius - r;
        float time = 0.0f;
        if (gap > 0.00001f)
        {
            // This is the closing speed multiplied by d, which is why d appears in the division
            // below: with d 5, gap 4 and a closing speed of 2 it is 10, and 5 * 4 / 10 gives 2
            // seconds, just kept.
            const float closing = (v[0] - other.velocity[0]) * (other.position[0] - p[0]) +
                                  (v[2] - other.velocity[2]) * (other.position[2] - p[2]);
            time = d * gap / closing;
            // Moving apart, never closing, or later than two seconds (NaN included).
            if (!(time >= 0.0f && time <= 2.0f))
                continue;
        }
        kept[count++] = {id, time};
    }
    // Only the places handed back need sorting; neighbours must have room for 8.
    const int kept8 = std::min(count, DT_CROWD_MAX_NEIGHBOURS);
    std::partial_sort(kept, kept + kept8, kept + count, neighbourBefore);
    std::copy(kept, kept + kept8, neighbours);
    return kept8;
}

void dtLocalWalls::reset()
{
    m_center[0] = m_center[1] = m_center[2] = FLT_MAX;
    m_count = 0;
}

void dtLocalWalls::update(dtPolyRef polygon, const float* point, float range, const dtNavMeshQuery* query,
                          const dtQueryFilter* filter)
{
    if (polygon == 0 || !dtVisfinite(point) || !std::isfinite(range))
    {
        reset();
        return;
    }
    dtVcopy(m_center, point);
    m_count = 0;
    dtPolyRef polygons[kWallPolygons];
    int polygonCount = 0;
    query->findLocalNeighbourhood(polygon, point, range, filter, polygons, nullptr, &polygonCount, kWallPolygons);
    const float rangeSqr = range * range;
    for (int i = 0; i < polygonCount; ++i)
    {
        float segments[kWallSegmentsPerPolygon * 6];
        dtPolyRef across[kWallSegmentsPerPolygon];
        int segmentCount = 0;
        if (dtStatusFailed(query->getPolyWallSegments(polygons[i], filter, segments, across, &segmentCount,
                                                      kWallSegmentsPerPolygon)))
            continue;
        for (int k = 0; k < segmentCount; ++k)
        {
            // A portal into a polygon the agent may enter is open; into one it may not, a wall.
            if (across[k] != 0 && query->passFilter(across[k], filter))
                continue;
            const float* s = &segments[k * 6];
            float t = 0.0f;
            const float distance = dtDistancePtSegSqr2D(point, s, s + 3, t);
            // Both values are squared: a range of 3 admits distances up to 9.
            if (distance > rangeSqr)
                continue;
            addSegment(distance, s);
        }
    }
}

void dtLocalWalls::addSegment(float distance, const float* points)
{
    int at = m_count;
    // Being nearer than the last entry guarantees that the scan below stops inside the list, so it
    // needs no bound.
    if (m_count > 0 && distance < m_segments[m_count - 1].distance)
    {
        at = 0;
        while (m_segments[at].distance < distance)
            ++at;
    }
    // Reached with a full list and a segment no nearer than its last entry.
    if (at >= DT_CROWD_MAX_WALLS)
        return;
    // A full list drops its last entry: with 8 stored and at 3, entries 3 to 6 move to 4 to 7. The
    // ranges overlap, hence memmove.
    const int moved = std::min(m_count, DT_CROWD_MAX_WALLS - 1) - at;
    if (moved > 0)
        std::memmove(&m_segments[at + 1], &m_segments[at], sizeof(Segment) * static_cast<size_t>(moved));
    std::memcpy(m_segments[at].points, points, sizeof(float) * 6);
    m_segments[at].distance = distance;
    m_count = std::min(m_count + 1, DT_CROWD_MAX_WALLS);
}
