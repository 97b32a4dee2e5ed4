// Baked off-mesh connections at run time: switching, costs, user IDs, end points, the change counter.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "tests/NavMesh/NavTestTiles.h"

using namespace navtest;

namespace
{
// Checks a baked off-mesh connection on a small level: a west and an east tile joined by one jump,
// which belongs to the west tile. The tests that need a mesh build their own level, so a
// switched-off jump or a raised change counter cannot leak from one to another. Lookups hand back
// pointers into the mesh, and the setter tests keep those pointers and read flags and cost through
// them after each call. The last test runs real searches to show that switching the connection
// changes the corridor.
struct JumpLevel : TestMesh
{
    JumpLevel()
    {
        const JumpTiles tiles = jumpTiles();
        westRef = add(tiles.west);
        eastRef = add(tiles.east);
        // The low bits of a reference hold the polygon index and are zero in a tile reference, so
        // OR-ing in 4 names the west tile's polygon 4.
        jumpRef = westRef | 4;
    }
    dtTileRef westRef = 0, eastRef = 0;
    dtPolyRef jumpRef = 0;
};
} // namespace

TEST(NavMeshOffMesh, ConnectionsAreFoundByTheirPolygonReference)
{
    JumpLevel level;
    const dtOffMeshConnection* con = nullptr;
    const dtPoly* poly = nullptr;
    EXPECT_TRUE(level.mesh->getOffMeshConnectionByRef(level.jumpRef, &con, &poly));
    EXPECT_EQ(con->poly, 4);
    EXPECT_EQ(level.mesh->getOffMeshConnectionIndex(level.jumpRef), 0);
    EXPECT_EQ(level.mesh->encodeOffMeshConnectionRef(0, 0), level.jumpRef);
    // Connection 1 of tile 0 and tile slot 5 do not exist here; both give the null reference 0.
    EXPECT_EQ(level.mesh->encodeOffMeshConnectionRef(0, 1), 0u);
    EXPECT_EQ(level.mesh->encodeOffMeshConnectionRef(5, 0), 0u);
    // Ground polygons and stale references name no connection.
    EXPECT_FALSE(level.mesh->getOffMeshConnectionByRef(level.westRef | 0, &con, &poly));
    EXPECT_EQ(level.mesh->getOffMeshConnectionIndex(level.westRef | 0), -1);
    // The status is compared whole, so these failures must be the bare top bit with no detail bits
    // beside it.
    EXPECT_EQ(level.mesh->setOffMeshConnectionUserID(level.westRef | 0, 9), 0x80000000u);
    EXPECT_EQ(level.mesh->setOffMeshConnectionActive(0, 1), 0x80000000u);
    EXPECT_EQ(level.mesh->setOffMeshConnectionCostModifier(level.westRef | 60, 1), 0x80000000u);
}

TEST(NavMeshOffMesh, SettersAndTheChangeCounter)
{
    JumpLevel level;
    const dtPoly* poly = nullptr;
    const dtOffMeshConnection* con = nullptr;
    level.mesh->getOffMeshConnectionByRef(level.jumpRef, &con, &poly);
    EXPECT_EQ(level.mesh->getChangeCounter(), 1u);

    EXPECT_EQ(level.mesh->setOffMeshConnectionUserID(level.jumpRef, 77), DT_SUCCESS);
    uint32_t id = 0;
    EXPECT_EQ(level.mesh->getOffMeshConnectionUserID(level.jumpRef, &id), DT_SUCCESS);
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(level.mesh->getChangeCounter(), 1u) << "user IDs do not count as changes";

    struct Case
    {
        int active;
        uint32_t flags;
    };
    // Area 2: bit 4. Switching an inactive connection off still counts.
    const Case switches[] = {{2, 0}, {0, 0}, {1, 4}, {1, 4}, {-1, 0}};
    // Each call adds one, so the five cases end at 6, although the fourth repeats the third.
    uint32_t counter = 1;
    for (const Case& c : switches)
    {
        EXPECT_EQ(level.mesh->setOffMeshConnectionActive(level.jumpRef, c.active), DT_SUCCESS);
        EXPECT_EQ(poly->flags, c.flags) << c.active;
        EXPECT_EQ(level.mesh->getChangeCounter(), ++counter);
    }

    struct Cost
    {
        float given, stored;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Zero and positive finite costs are stored as given. Negative, infinite and NaN costs all
    // become exactly -1, so even -0.0001 is not rounded up to 0.
    const Cost costs[] = {{-5, -1}, {0, 0}, {3.5f, 3.5f}, {-0.0001f, -1}, {inf, -1},
                          {std::numeric_limits<float>::quiet_NaN(), -1}};
    for (const Cost& c : costs)
    {
        EXPECT_EQ(level.mesh->setOffMeshConnectionCostModifier(level.jumpRef, c.given), DT_SUCCESS);
        EXPECT_EQ(con->costModifier, c.stored) << c.given;
    }
}

TEST(NavMeshOffMesh, TheChangeCounterWrapsToOne)
{
    struct Case
    {
        uint32_t before, after;
    };
    // Zero is skipped: 0xffffffff goes to 1. The step past 0x7fffffff shows that the count is
    // unsigned.
    const Case cases[] = {{1, 2}, {0x7fffffff, 0x80000000}, {0xfffffffe, 0xffffffff}, {0xffffffff, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(dtNextChangeCounter(c.before), c.after) << c.before;
}

TEST(NavMeshOffMesh, EndPointsDependOnTheSideTheAgentComesFrom)
{
    JumpLevel level;
    const dtPoly* poly = nullptr;
    const dtOffMeshConnection* con = nullptr;
    level.mesh->getOffMeshConnectionByRef(level.jumpRef, &con, &poly);
    const dtMeshTile* west = level.mesh->getTileByRef(level.westRef);
    // The connection's polygon lives in the west tile, so its vertex indices count into that
    // tile's array, three floats to a vertex.
    const float* v0 = &west->verts[poly->verts[0] * 3];
    const float* v1 = &west->verts[poly->verts[1] * 3];
    float start[3], end[3];
    EXPECT_EQ(level.mesh->getOffMeshConnectionPolyEndPoints(level.westRef | 1, level.jumpRef, start, end), DT_SUCCESS);
    EXPECT_EQ(start[0], v0[0]);
    EXPECT_EQ(end[0], v1[0]);
    // Coming from the east tile swaps the two ends, so start is always on the agent's side.
    EXPECT_EQ(level.mesh->getOffMeshConnectionPolyEndPoints(level.eastRef | 0, level.jumpRef, start, end), DT_SUCCESS);
    EXPECT_EQ(start[0], v1[0]);
    EXPECT_EQ(end[0], v0[0]);
    EXPECT_EQ(level.mesh->getOffMeshConnectionPolyEndPoints(level.westRef | 1, level.westRef | 1, start, end),
              0x80000000u);
}

TEST(NavMeshOffMesh, SearchesTakeTheJumpOnlyWhileItIsActive)
{
    JumpLevel level;
    dtNavMeshQuery* query = dtAllocNavMeshQuery(level.mesh, 256);
    dtQueryFilter filter;
    const float a[3] = {8, 5, 2}, b[3] = {17, 0, 2};
    auto run = [&](dtPolyRef from, dtPolyRef to, std::vector<dtPolyRef>& path) {
        const PathResult result = runSearch(query, from, to, a, b, filter, 100, 32);
        path = result.path;
        return result.status;
    };
    std::vector<dtPolyRef> path;
    EXPECT_EQ(run(level.westRef | 1, level.eastRef | 1, path), DT_SUCCESS);
    EXPECT_EQ(path, (std::vector<dtPolyRef>{level.westRef | 1, level.jumpRef, level.eastRef | 0, level.eastRef | 1}));
    level.mesh->setOffMeshConnectionActive(level.jumpRef, 0);
    // Without the jump the east tile is out of reach, so the search still succeeds but marks its
    // path as partial.
    EXPECT_EQ(run(level.westRef | 1, level.eastRef | 1, path), DT_SUCCESS | DT_PARTIAL_RESULT);
    EXPECT_EQ(std::find(path.begin(), path.end(), level.jumpRef), path.end());
    level.mesh->setOffMeshConnectionActive(level.jumpRef, 1);
    EXPECT_EQ(run(level.eastRef | 1, level.westRef | 1, path), DT_SUCCESS) << "bidirectional";
    EXPECT_EQ(path, (std::vector<dtPolyRef>{level.eastRef | 1, level.eastRef | 0, level.jumpRef, level.westRef | 1}));
    dtFreeNavMeshQuery(query);
}
