#pragma once
// An agent's two local views before it steers: the agents and obstacles it may touch within two
// seconds, by time to contact, and the nearest wall segments of the mesh around it.

#include <cstdint>

#include "Runtime/NavMesh/Core/NavMeshQuery.h"

class dtAgentHashGrid;

static constexpr int DT_CROWD_MAX_NEIGHBOURS = 8;
static constexpr int DT_CROWD_MAX_WALLS = 8;

struct dtAgentNeighbour
{
    int32_t id;  // grid item id
    float time;  // to contact, in seconds
};

// What the neighbour search reads of an agent or obstacle: a copy taken before the phase, so that no
// job reads a record another job writes. Obstacles have the lowest priority and never skip.
struct dtNeighbourBody
{
    float position[3];
    float velocity[3];
    float radius;
    float height;
    int32_t priority;
};

// Empties the grid with cells as large as the largest footprint two seconds of velocity sweep, and
// enters body i as item i with that swept box: an item then covers at most 2 x 2 cells.
void dtFillAgentHashGrid(dtAgentHashGrid& grid, const dtNeighbourBody* bodies, int count);

// The neighbours of grid item self (an agent, below agentCount) among bodies (indexed by grid id,
// bodyCount of them): at most 8, by time to contact and then by id, so that every run and every split
// into slices gives the same list. Returns their count.
int dtFindAgentNeighbours(int self, const dtAgentHashGrid& grid, const dtNeighbourBody* bodies, int agentCount,
                          int bodyCount, dtAgentNeighbour* neighbours);

class dtLocalWalls
{
public:
    struct Segment
    {
        float points[6];  // start, end
        float distance;   // squared x,z distance from the centre
    };

    dtLocalWalls() { reset(); }
    // No segments; the centre far away, so that the next update gathers afresh.
    void reset();
    // Gathers the walls within range of point around polygon; none for polygon 0.
    void update(dtPolyRef polygon, const float* point, float range, const dtNavMeshQuery* query,
                const dtQueryFilter* filter);
    // Keeps the 8 nearest, ascending by distance.
    void addSegment(float distance, const float* points);

    const float* getCenter() const { return m_center; }
    int getSegmentCount() const { return m_count; }
    const float* getSegment(int i) const { return m_segments[i].points; }
    float getSegmentDistance(int i) const { return m_segments[i].distance; }

private:
    float m_center[3];
    Segment m_segments[DT_CROWD_MAX_WALLS];
    int m_count;
};
