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
