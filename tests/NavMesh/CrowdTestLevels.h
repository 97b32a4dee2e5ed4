#pragma once
// Small levels for the crowd's tests: one tile of 3 x 2 cells, 4 x 6 units each, whose cell 2 can be
// shut (flag 2, which the filter leaves out) to make a wall across the x axis at x = 8.
//
//   z 6..12:  p3 p4 p5
//   z 0..6:   p0 p1 p2

#include <cmath>
#include <limits>

#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "tests/NavMesh/NavTestTiles.h"

namespace navtest
{
struct CrowdLevel : TestMesh
{
    explicit CrowdLevel(bool shutCell2 = true, int searchNodes = 512) : TestMesh(16, gridParams(16, 64, 12.0f))
    {
        TileSpec plan;
        plan.size = 12.0f;
        plan.cellsX = 3;
        plan.cellsZ = 2;
        tile = add(plan);
        if (shutCell2)
            mesh->getTileByRef(tile)->polys[2].flags = 2;
        filter.setIncludeFlags(1);
        query = dtAllocNavMeshQuery(mesh, searchNodes);
    }
    ~CrowdLevel() { dtFreeNavMeshQuery(query); }
    dtPolyRef ref(int p) const { return tile | static_cast<dtPolyRef>(p); }
    dtTileRef tile = 0;
    dtQueryFilter filter;
    dtNavMeshQuery* query = nullptr;
};

inline const float kCrowdNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace navtest

#include <vector>

#include "Runtime/NavMesh/Core/NavGeometry.h"
#include "Runtime/NavMesh/Crowd/Crowd.h"
#include "Runtime/NavMesh/NavMeshManager.h"

namespace navtest
{
// A room 20 x 20 of 2 x 2 cells split by a wall (column 5, x 10 to 12) with a doorway in rows 4 and
// 5 (z 8 to 12). The wall's cells have flag 2, which the agents' walkable mask 1 leaves out.
// Without the wall, the room is open floor.
struct RoomLevel : TestMesh
{
    explicit RoomLevel(bool wall = true) : TestMesh(16, gridParams(16, 128, 20.0f))
    {
        TileSpec plan;
        plan.size = 20.0f;
        plan.cellsX = 10;
        plan.cellsZ = 10;
        tile = add(plan);
        for (int row = 0; wall && row < 10; ++row)
            if (row != 4 && row != 5)
                mesh->getTileByRef(tile)->polys[5 + row * 10].flags = 2;
    }
    dtTileRef tile = 0;
};

// An open floor 60 x 60 of 2 x 2 cells, for crowds of hundreds and thousands.
struct FloorLevel : TestMesh
{
    FloorLevel() : TestMesh(16, gridParams(16, 1024, 60.0f))
    {
        TileSpec plan;
        plan.size = 60.0f;
        plan.cellsX = 30;
        plan.cellsZ = 30;
        add(plan);
    }
};

inline dtAgentParameters crowdAgentParameters(float radius = 0.5f, float maxSpeed = 3.5f, int32_t priority = 50,
                                              uint8_t flags = 7)
{
    dtAgentParameters p = {};
    p.radius = radius;
    p.height = 2.0f;
    p.maxAcceleration = 8.0f;
    p.maxSpeed = maxSpeed;
    p.priority = priority;
    p.updateFlags = flags;
    p.avoidanceType = 0;
    p.walkableMask = 1;
    return p;
}

struct CrossingPlace
{
    float start[3];
    float target[3];
};

// Two groups of perRow x rows agents on the room's floor, left (x from 1) and right (x from 19),
// each sent to the mirrored place on the other side; the left group first.
inline std::vector<CrossingPlace> crossingPlaces(int perRow, int rows, float spacing = 1.5f)
{
    std::vector<CrossingPlace> places;
    for (int side = 0; side < 2; ++side)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < perRow; ++c)
            {
                const float x = 1.0f + c * spacing;
                const float z = 1.25f + r * spacing;
                const float left = x, right = 20.0f - x;
                places.push_back({{side == 0 ? left : right, 0, z}, {side == 0 ? right : left, 0, z}});
            }
    return places;
}

// A crowd bound to a mesh with the manager's numbers (capacity 4, budget 100) and the manager's
// presets.
struct TestCrowd
{
    explicit TestCrowd(const dtNavMesh* mesh, int capacity = 4,
                       int searchBudget = NavMeshManager::kSearchIterationBudget)
    {
        okay = crowd.init(capacity, searchBudget) && crowd.setNavMesh(mesh, 0.5f);
        SetupObstacleAvoidancePresets(crowd);
    }
    // Adds an agent and sends it to target; -1 when it could not be added.
    int32_t walker(const float* start, const float* target, const dtAgentParameters& params = crowdAgentParameters())
    {
        int32_t handle = -1;
        if (!crowd.addAgent(handle, start, params))
            return -1;
        dtPolyRef polygon = 0;
        float nearest[3];
        crowd.getNavMeshQuery()->findNearestPoly(target, crowd.getQueryExtents(), crowd.getAgentFilter(handle),
                                                 &polygon, nearest);
        crowd.requestMoveTarget(handle, polygon, nearest);
        targets.push_back({nearest[0], nearest[1], nearest[2]});
        handles.push_back(handle);
        return handle;
    }
    int arrivedCount(float within = 0.6f) const
    {
        int arrived = 0;
        for (size_t i = 0; i < handles.size(); ++i)
            if (const dtAgentRecord* agent = crowd.getAgent(handles[i]))
                arrived += dtVdist2DSqr(agent->position, targets[i].data()) < within * within ? 1 : 0;
        return arrived;
    }
    // The smallest x,z distance between two agents, as a share of their radii's sum.
    float smallestSeparation() const
    {
        float smallest = 1e30f;
        for (size_t i = 0; i < handles.size(); ++i)
            for (size_t j = i + 1; j < handles.size(); ++j)
            {
                const dtAgentRecord* a = crowd.getAgent(handles[i]);
                const dtAgentRecord* b = crowd.getAgent(handles[j]);
                if (a == nullptr || b == nullptr)
                    continue;
                const float d = std::sqrt(dtVdist2DSqr(a->position, b->position));
                smallest = std::min(smallest, d / (a->params.radius + b->params.radius));
            }
        return smallest;
    }
    // The crossing's agents (crossingPlaces) with the default parameters.
    void crossingGroups(int perRow, int rows, float spacing = 1.5f)
    {
        for (const CrossingPlace& place : crossingPlaces(perRow, rows, spacing))
            walker(place.start, place.target);
    }
    dtAgentCrowd crowd;
    bool okay = false;
    std::vector<int32_t> handles;
    std::vector<std::vector<float>> targets;
};
} // namespace navtest
