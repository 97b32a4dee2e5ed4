// Run-time off-mesh connections between any two points: placing, linking, searching, removing.

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "tests/NavMesh/NavTestTiles.h"

using namespace navtest;

namespace
{
// Tiles of 2 x 2 cells; the east tile sits 5 higher, so no border links join the two.
struct Cliff : TestMesh
{
    Cliff()
    {
        // A default TileSpec goes to cell (0, 0). It covers x and z from 0 to 10 with four
        // polygons, 0 south-west, 1 south-east, 2 north-west and 3 north-east.
        west = add(TileSpec{});
        TileSpec high;
        high.x = 1;
        // Border edges link only within twice the climb of 0.5, so any rise above 1 would keep the
        // tiles apart.
        high.height = 5;
        east = add(high);
    }
    // Each call allocates its own query, so no search state carries over from one check to the
    // next. The status comes back through the pointer, which must not be null.
    std::vector<dtPolyRef> search(dtPolyRef from, dtPolyRef to, const float* a, const float* b, dtStatus* status)
    {
        dtNavMeshQuery* query = dtAllocNavMeshQuery(mesh, 256);
        const PathResult result = runSearch(query, from, to, a, b, dtQueryFilter(), 100, 32);
        dtFreeNavMeshQuery(query);
        *status = result.status;
        // The query is already freed here, so the result has to hold its own path rather than
        // point into the query.
        return result.path;
    }
    dtTileRef west = 0, east = 0;
};

// The foot lies on polygon 1 of the west tile (x 5 to 10, z 0 to 5) and the top on polygon 0 of
// the east tile (x 10 to 15). Tests that name linked polygons depend on these positions.
const float kFoot[3] = {8, 0, 2};
const float kTop[3] = {12, 5, 2};
} // namespace

TEST(NavMeshDynamicOffMesh, AConnectionJoinsTwoTilesAndSearchesUseIt)
{
    Cliff cliff;
    // Start and goal lie on the outer cells, west 0 and east 1, so a full path has to cross one
    // more polygon on each side of the connection.
    const float a[3] = {2, 0, 2}, b[3] = {17, 5, 2};
    dtStatus status;
    cliff.search(cliff.west | 0, cliff.east | 1, a, b, &status);
    // With no way up the cliff the search still succeeds, but the partial bit says that the path
    // ends short of the goal.
    EXPECT_EQ(status, DT_SUCCESS | DT_PARTIAL_RESULT);

    const uint32_t counter = cliff.mesh->getChangeCounter();
    // The last three arguments are user ID 42, 1 for travel both ways and area 3. The area also
    // decides the flags, 1 << 3 = 8.
    const dtPolyRef ref = cliff.mesh->addDynamicOffMeshConnection(kFoot, kTop, 42, 1, 3);
    ASSERT_NE(ref, 0u);
    EXPECT_EQ(cliff.mesh->getChangeCounter(), counter + 1);
    // Polygons 0 to 3 use the first indices, so the first connection gets index 4. A tile
    // reference has zero polygon bits, which is why an index can be ORed in.
    EXPECT_EQ(ref, cliff.west | 4) << "the first connection follows the tile's 4 polygons";
    const dtDynamicOffMeshConnection* con = cliff.mesh->getDynamicOffMeshConnection(ref);
    ASSERT_NE(con, nullptr);
    // Side is the direction from the start tile to the end tile, and 0 points to the neighbour at
    // x + 1.
    EXPECT_EQ(con->con.side, 0);
    EXPECT_EQ(con->flags, 1u << 3);
    EXPECT_FLOAT_EQ(con->con.rad, 0.5f);
    uint32_t id = 0;
    EXPECT_EQ(cliff.mesh->getOffMeshConnectionUserID(ref, &id), DT_SUCCESS);
    EXPECT_EQ(id, 42u);
    EXPECT_TRUE(cliff.mesh->isDynamicOffMeshConnectionLinked(cliff.west | 1, ref));
    EXPECT_TRUE(cliff.mesh->isDynamicOffMeshConnectionLinked(cliff.east | 0, ref));
    // Only the polygons under the two ends are linked. West polygon 0 shares the tile but lies
    // under neither end.
    EXPECT_FALSE(cliff.mesh->isDynamicOffMeshConnectionLinked(cliff.west | 0, ref));

    std::vector<dtPolyRef> path = cliff.search(cliff.west | 0, cliff.east | 1, a, b, &status);
    EXPECT_EQ(status, DT_SUCCESS);
    // The connection's own reference appears in the path between the two polygons it joins, just
    // as a polygon would.
    EXPECT_EQ(path, (std::vector<dtPolyRef>{cliff.west | 0, cliff.west | 1, ref, cliff.east | 0, cliff.east | 1}));
    path = cliff.search(cliff.east | 1, cliff.west | 0, b, a, &status);
    EXPECT_EQ(status, DT_SUCCESS) << "bidirectional";

    float start[3], end[3];
    // The end points are ordered by the polygon the agent comes from. Entered from the top, the
    // start is at height 5 and the end at height 0, the reverse of how the connection was added.
    EXPECT_EQ(cliff.mesh->getOffMeshConnectionPolyEndPoints(cliff.east | 0, ref, start, end), DT_SUCCESS);
    EXPECT_FLOAT_EQ(start[1], 5.0f);
    EXPECT_FLOAT_EQ(end[1], 0.0f);

    cliff.mesh->removeDynamicOffMeshConnection(ref);
    // Adding raised the counter by one and removing raises it by one more, so a holder of an old
    // count notices both changes.
    EXPECT_EQ(cliff.mesh->getChangeCounter(), counter + 2);
    cliff.mesh->removeDynamicOffMeshConnection(ref);
    EXPECT_EQ(cliff.mesh->getChangeCounter(), counter + 2) << "a second removal does nothing";
    cliff.search(cliff.west | 0, cliff.east | 1, a, b, &status);
    EXPECT_EQ(status, DT_SUCCESS | DT_PARTIAL_RESULT);
    EXPECT_FALSE(cliff.mesh->isDynamicOffMeshConnectionLinked(cliff.west | 1, ref));
    // A reference kept past its removal names nothing until the slot is reused.
    EXPECT_EQ(cliff.mesh->getDynamicOffMeshConnection(ref), nullptr);
    EXPECT_NE(cliff.mesh->getOffMeshConnectionUserID(ref, &id), DT_SUCCESS);
    EXPECT_NE(cliff.mesh->setOffMeshConnectionCostModifier(ref, 2.0f), DT_SUCCESS);
    EXPECT_EQ(cliff.mesh->getOffMeshConnectionPolyEndPoints(cliff.east | 0, ref, start, end), DT_FAILURE);
}

TEST(NavMeshDynamicOffMesh, ConnectionsThatCannotBePlacedGiveZero)
{
    // NaN compares false with everything, so a range test written as "reject if below or above"
    // would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float start[3], end[3];
        // Areas run from 0 to 31 because each becomes one bit of a 32-bit flag word. Area 32 has
        // no bit, and shifting by 32 is undefined in C++.
        uint8_t area;
    };
    const Case cases[] = {
        {"start outside every tile", {-5, 0, 2}, {12, 5, 2}, 0},
        {"end tile missing", {8, 0, 8}, {8, 0, 12}, 0},
        {"start too high above the mesh", {8, 1, 2}, {12, 5, 2}, 0},
        {"end too far from the mesh in x,z", {8, 0, 2}, {12, 5, -0.6f}, 0},
        {"area 32", {8, 0, 2}, {12, 5, 2}, 32},
        {"non-finite end", {8, 0, 2}, {nan, 5, 2}, 0},
    };
    for (const Case& c : cases)
    {
        // A new mesh for each row keeps one row's outcome from affecting the next.
        Cliff cliff;
        const uint32_t counter = cliff.mesh->getChangeCounter();
        EXPECT_EQ(cliff.mesh->addDynamicOffMeshConnection(c.start, c.end, 1, 1, c.area), 0u) << c.name;
        // A refused connection must leave the mesh as it was, and an unmoved counter is the sign
        // of that.
        EXPECT_EQ(cliff.mesh->getChangeCounter(), counter) << c.name;
    }
    dtNavMesh* empty = dtAllocNavMesh();
    const dtNavMeshParams params = gridParams();
    ASSERT_EQ(empty->init(&params, 4), DT_SUCCESS);
    // These two points are accepted on the cliff, so here the zero comes from the mesh having no
    // tiles.
    EXPECT_EQ(empty->addDynamicOffMeshConnection(kFoot, kTop, 1, 1, 0), 0u);
    dtFreeNavMesh(empty);
}

TEST(NavMeshDynamicOffMesh, PoolsGrowFromFourToEight)
{
    Cliff cliff;
    // The polygon bits are shifted out and the salt above the tile bits is masked off. With 3
    // polygon bits and 2 tile bits, reference 40 gives 40 >> 3 = 5, and 5 & 3 = slot 1.
    const int slot = static_cast<int>((cliff.west >> cliff.mesh->getPolyBits()) & ((1u << cliff.mesh->getTileBits()) - 1));
    std::vector<int> capacities;
    for (int i = 0; i < 5; ++i)
    {
        // The same two points are used five times. Duplicates are accepted, and each one takes its
        // own place in the pool.
        ASSERT_NE(cliff.mesh->addDynamicOffMeshConnection(kFoot, kTop, i, 0, 0), 0u);
        capacities.push_back(cliff.mesh->getTileConnections(slot)->conCapacity);
    }
    // The first add makes room for four, the next three fill it, and the fifth doubles it.
    EXPECT_EQ(capacities, (std::vector<int>{4, 4, 4, 4, 8}));
}

TEST(NavMeshDynamicOffMesh, CostOverridesOfDynamicConnections)
{
    Cliff cliff;
    const dtPolyRef ref = cliff.mesh->addDynamicOffMeshConnection(kFoot, kTop, 1, 1, 0);
    // The pointer is fetched once and read after each call, so the setter has to write into this
    // same connection.
    const dtDynamicOffMeshConnection* con = cliff.mesh->getDynamicOffMeshConnection(ref);
    struct Case
    {
        float given, stored;
    };
    // -5 is stored as -1, while 0 is kept as 0 and so stays distinct from a negative value.
    for (const Case& c : {Case{-5, -1}, Case{0, 0}, Case{2, 2}})
    {
        EXPECT_EQ(cliff.mesh->setOffMeshConnectionCostModifier(ref, c.given), DT_SUCCESS);
        EXPECT_EQ(con->con.costModifier, c.stored);
    }
}

TEST(NavMeshDynamicOffMesh, DiagonalEndsCarryTheOppositeDirectionBack)
{
    Cliff cliff;
    TileSpec diagonal;
    diagonal.x = 1;
    diagonal.y = 1;
    const dtTileRef ne = cliff.add(diagonal);
    // The points lie one unit either side of the corner at (10, 10), on west polygon 3 and on
    // polygon 0 of the diagonal tile.
    const float from[3] = {9, 0, 9}, to[3] = {11, 0, 11};
    const dtPolyRef ref = cliff.mesh->addDynamicOffMeshConnection(from, to, 1, 1, 0);
    ASSERT_NE(ref, 0u);
    EXPECT_EQ(cliff.mesh->getDynamicOffMeshConnection(ref)->con.side, 1);
    const dtDynamicLink* back = cliff.mesh->getFirstDynamicLink(cliff.mesh->getTileByRef(ne), ne | 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ref, ref);
    // Edge 1 stands for the end of the connection, which is the end that landed on this polygon.
    EXPECT_EQ(back->edge, 1);
    // Eight directions run round the tile, so the opposite is four steps on: (1 + 4) & 7 = 5.
    EXPECT_EQ(back->side, 5);

    // Removing the end tile drops its reverse link; the connection stays.
    ASSERT_EQ(cliff.mesh->removeTile(ne, nullptr, nullptr), DT_SUCCESS);
    // A connection belongs to its start tile, which is still loaded. The removal below must then
    // cope with an end tile that is gone.
    EXPECT_NE(cliff.mesh->getDynamicOffMeshConnection(ref), nullptr);
    cliff.mesh->removeDynamicOffMeshConnection(ref);
}

TEST(NavMeshDynamicOffMesh, AReplacedStartTileInvalidatesItsConnections)
{
    // Deliberately unlike a salt-blind lookup: an old reference must not name a connection of the
    // tile now in its slot.
    Cliff cliff;
    const dtPolyRef old = cliff.mesh->addDynamicOffMeshConnection(kFoot, kTop, 7, 1, 0);
    ASSERT_NE(old, 0u);
    ASSERT_EQ(cliff.mesh->removeTile(cliff.west, nullptr, nullptr), DT_SUCCESS);
    EXPECT_EQ(cliff.mesh->getDynamicOffMeshConnection(old), nullptr);
    const dtTileRef again = cliff.add(TileSpec{});
    const dtPolyRef fresh = cliff.mesh->addDynamicOffMeshConnection(kFoot, kTop, 8, 1, 0);
    ASSERT_NE(fresh, 0u);
    EXPECT_NE(fresh, old);
    // Clearing the polygon bits leaves the tile reference, so the new connection carries the new
    // tile's salt.
    EXPECT_EQ(fresh & ~((1u << cliff.mesh->getPolyBits()) - 1), again);
    EXPECT_EQ(cliff.mesh->getDynamicOffMeshConnection(old), nullptr);
    uint32_t id = 0;
    // The stale reference gives the bare failure bit with no detail bit set.
    EXPECT_EQ(cliff.mesh->getOffMeshConnectionUserID(old, &id), 0x80000000u);
    // Removal by the old reference must not touch the new connection, although both were the first
    // in their tile.
    cliff.mesh->removeDynamicOffMeshConnection(old);
    EXPECT_NE(cliff.mesh->getDynamicOffMeshConnection(fresh), nullptr);
}

TEST(NavMeshDynamicOffMesh, ResetDropsEveryConnectionsLinks)
{
    Cliff cliff;
    const dtPolyRef ref = cliff.mesh->addDynamicOffMeshConnection(kFoot, kTop, 7, 1, 0);
    // One call unlinks both tiles without needing any connection's reference.
    cliff.mesh->resetDynamicOffMeshConnections();
    EXPECT_FALSE(cliff.mesh->isDynamicOffMeshConnectionLinked(cliff.west | 1, ref));
    EXPECT_EQ(cliff.mesh->getDynamicOffMeshConnection(ref), nullptr);
    const float a[3] = {2, 0, 2}, b[3] = {17, 5, 2};
    dtStatus status;
    cliff.search(cliff.west | 0, cliff.east | 1, a, b, &status);
    EXPECT_EQ(status, DT_SUCCESS | DT_PARTIAL_RESULT);
    EXPECT_NE(cliff.mesh->addDynamicOffMeshConnection(kFoot, kTop, 7, 1, 0), 0u) << "the pools are reused";
}
