// Box queries, nearest polygons, closest points and heights, and the sliced path search.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

#include "Runtime/NavMesh/Core/NavGeometry.h"
#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "tests/NavMesh/NavTestTiles.h"

using namespace navtest;

namespace
{
// Test level: a navtest mesh plus at most one query over it. Tests add tiles through add() or
// grid(), then call makeQuery() if they need nearest-polygon, point or path calls. Box queries run
// on the mesh alone, so several tests never make a query.
struct Level : TestMesh
{
    // slots is the number of tiles the mesh can hold. grid() adds nine, so it fits the default of
    // 16 but not a Level built with 4.
    explicit Level(int slots = 16) : TestMesh(slots) {}
    // Runs before the base class destructor, so the query is released while the base part of the
    // level still stands. The pointer is still null here when a test made no query.
    ~Level() { dtFreeNavMeshQuery(query); }
    // Hides the base add() to report a refused tile at once. EXPECT_NE does not stop the test, so
    // a refused tile still returns 0 to the caller.
    dtTileRef add(const TileSpec& plan)
    {
        const dtTileRef ref = TestMesh::add(plan);
        EXPECT_NE(ref, 0u);
        return ref;
    }
    // Call once per Level: the destructor frees only the pointer stored last. maxNodes bounds the
    // path search, and tests pass 4 or 0 to see it run short.
    dtNavMeshQuery* makeQuery(int maxNodes = 2048)
    {
        query = dtAllocNavMeshQuery(mesh, maxNodes);
        return query;
    }
    // A 3 x 3 grid of 2 x 2-cell tiles: 6 x 6 cells of 5 units.
    void grid()
    {
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
            {
                TileSpec plan;
                plan.x = x;
                plan.y = y;
                // Even x + y sets the flag, which gives five of the nine tiles a tree and four
                // none, so a search or box that spans the grid meets both kinds.
                plan.tree = (x + y) % 2 == 0;
                add(plan);
            }
    }
    dtNavMeshQuery* query = nullptr;
};

// Records what a box query delivers: the size of each callback in batches, and the references in
// delivery order in refsSeen. One shows how results are grouped, the other which polygons came and
// when.
class Collect : public dtQueryCallback
{
public:
    void processPolygons(const dtMeshTile*, dtPolyRef* refs, dtPoly**, int count) override
    {
        batches.push_back(count);
        // Copies the references out during the call, so the test does not depend on the caller's
        // array afterwards.
        refsSeen.insert(refsSeen.end(), refs, refs + count);
    }
    std::vector<int> batches;
    std::vector<dtPolyRef> refsSeen;
};

} // namespace

TEST(NavMeshQueries, BoxQueriesOnAnEmptyMeshSucceedWithoutCallbacks)
{
    Level level;
    Collect collect;
    const float centre[3] = {0, 0, 0}, ext[3] = {100, 100, 100};
    // Finding nothing is not a failure: the status is plain success and the callback is never
    // called, not even with a count of 0.
    EXPECT_EQ(level.mesh->queryPolygons(centre, ext, &collect), DT_SUCCESS);
    EXPECT_TRUE(collect.batches.empty());
}

TEST(NavMeshQueries, BoxQueriesDeliverFullBatchesOf32ThenTheRest)
{
    // Both tile layouts must batch alike, so the same expectation runs with and without the tree.
    for (bool tree : {false, true})
    {
        Level level;
        TileSpec plan;
        plan.cellsX = 6;
        plan.cellsZ = 6;
        plan.tree = tree;
        level.add(plan);
        Collect collect;
        // The box runs from -1 to 11 on x and z and takes in the whole tile. Its 6 x 6 = 36
        // polygons overflow one batch of 32 and leave 4 for the second.
        const float centre[3] = {5, 0, 5}, ext[3] = {6, 1, 6};
        EXPECT_EQ(level.mesh->queryPolygons(centre, ext, &collect), DT_SUCCESS);
        EXPECT_EQ(collect.batches, (std::vector<int>{32, 4})) << tree;
    }
}

TEST(NavMeshQueries, BoxesOverMoreCellsThanSlotsVisitOnlyTheTilesPresentInCellOrder)
{
    // Tiles far apart: the box spans about 2^25 x 3 cells, three of them occupied.
    Level level(4);
    // Added in a different order from the expected visit, so a walk in slot order would fail. By
    // row, then by column, the order is (-1000000, 0), (-1000000, 1), (1000000, 1), which is
    // refs[1], refs[2], refs[0].
    const int cells[][2] = {{1000000, 1}, {-1000000, 0}, {-1000000, 1}};
    std::vector<dtTileRef> refs;
    for (const int* cell : cells)
    {
        TileSpec plan;
        plan.x = cell[0];
        plan.y = cell[1];
        refs.push_back(level.add(plan));
    }
    Collect collect;
    const float centre[3] = {0, 0, 10}, ext[3] = {2e7f, 1, 15};
    EXPECT_EQ(level.mesh->queryPolygons(centre, ext, &collect), DT_SUCCESS);
    std::vector<dtPolyRef> tiles;
    for (dtPolyRef ref : collect.refsSeen)
    {
        // Clears the low polygon bits, which leaves the tile's own reference, the same value add()
        // returned.
        const dtTileRef tile = ref & ~((1u << level.mesh->getPolyBits()) - 1);
        // Compares with the last entry only. A tile that came back after another one would be
        // listed twice, so the check below also proves that each tile arrives in one run.
        if (tiles.empty() || tiles.back() != tile)
            tiles.push_back(tile);
    }
    EXPECT_EQ(tiles, (std::vector<dtPolyRef>{refs[1], refs[2], refs[0]})) << "row by row, west to east";
    // Three tiles of four polygons each.
    EXPECT_EQ(collect.refsSeen.size(), 12u);
}

TEST(NavMeshQueries, NonFiniteQueryBoxesAreInvalidParameters)
{
    Level level;
    level.grid();
    dtNavMeshQuery* query = level.makeQuery();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float good[3] = {5, 0, 5};
    // One non-finite component per row, each on a different axis, so a check that skipped x, y or
    // z would show.
    const float bad[][3] = {{nan, 0, 0}, {0, inf, 0}, {0, 0, -inf}};
    dtQueryFilter filter;
    Collect collect;
    dtPolyRef ref = 1;
    float point[3];
    for (const float* b : bad)
    {
        // Each row is tried as the centre and then as the extents, with a good value for the
        // other, so both arguments must be checked on their own.
        EXPECT_EQ(level.mesh->queryPolygons(b, good, &collect), 0x80000008u);
        EXPECT_EQ(level.mesh->queryPolygons(good, b, &collect), 0x80000008u);
        EXPECT_EQ(query->findNearestPoly(b, good, &filter, &ref, point), 0x80000008u);
        EXPECT_EQ(query->findNearestPoly(good, b, &filter, &ref, point), 0x80000008u);
    }
    EXPECT_TRUE(collect.batches.empty());

    // The point queries on a polygon and the path search refuse the same points, even with a
    // polygon that exists.
    const dtPolyRef poly = level.mesh->getTileRef(level.mesh->getTileAt(0, 0, 0)) | 0;
    float height = 0;
    for (const float* b : bad)
    {
        EXPECT_EQ(query->closestPointOnPoly(poly, b, point), 0x80000008u);
        EXPECT_EQ(query->closestPointOnPolyBoundary(poly, b, point), 0x80000008u);
        EXPECT_EQ(query->getPolyHeight(poly, b, &height), 0x80000008u);
        // Start and end are the same polygon, which with finite points is a valid search of one
        // entry. The points must therefore be checked before that short case is taken.
        EXPECT_EQ(query->initSlicedFindPath(poly, poly, b, good, &filter), 0x80000008u);
        EXPECT_EQ(query->initSlicedFindPath(poly, poly, good, b, &filter), 0x80000008u);
    }
    // The same reference with a finite point succeeds, so the refusals above came from the points
    // and not from the polygon.
    EXPECT_EQ(query->closestPointOnPoly(poly, good, point), DT_SUCCESS);
}

TEST(NavMeshQueries, FindNearestPolyAnswersTheClosestPolygonAndPoint)
{
    Level level;
    level.grid();
    dtNavMeshQuery* query = level.makeQuery();
    dtQueryFilter filter;
    const dtTileRef middle = level.mesh->getTileRef(level.mesh->getTileAt(1, 1, 0));
    struct Case
    {
        float centre[3];
        dtPolyRef ref;
        float point[3];
    };
    // The middle tile covers 10 to 20 on x and z; polygon 0 is its cell from 10 to 15 on both axes
    // and polygon 1 the next one along x. In the last case the box spans x from -3 to 1 and so
    // touches the first cell, and the closest point is clamped from x = -1 to the edge at 0.
    const Case cases[] = {
        {{12, 0.5f, 12}, middle | 0, {12, 0, 12}},     // above the middle tile's first cell
        {{17, -0.5f, 13}, middle | 1, {17, 0, 13}},
        {{-1, 0, 3}, level.mesh->getTileRef(level.mesh->getTileAt(0, 0, 0)) | 0, {0, 0, 3}}, // off the edge
    };
    const float ext[3] = {2, 2, 2};
    for (const Case& c : cases)
    {
        dtPolyRef ref = 0;
        float point[3] = {};
        EXPECT_EQ(query->findNearestPoly(c.centre, ext, &filter, &ref, point), DT_SUCCESS);
        EXPECT_EQ(ref, c.ref) << c.centre[0] << " " << c.centre[2];
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(point[i], c.point[i], 1e-5f);
    }
    // Nothing in the box: success, reference 0, point (0, 0, 0).
    const float far[3] = {100, 0, 100};
    // Starts non-zero, as does point, so the zeros checked below must have been written by the
    // query.
    dtPolyRef ref = 1;
    float point[3] = {1, 1, 1};
    EXPECT_EQ(query->findNearestPoly(far, ext, &filter, &ref, point), DT_SUCCESS);
    EXPECT_EQ(ref, 0u);
    EXPECT_EQ(point[0] + point[1] + point[2], 0.0f);
    // A filter that admits no polygon finds none.
    filter.setIncludeFlags(2);
    // This box found middle | 0 above, so only the filter can account for the empty answer.
    EXPECT_EQ(query->findNearestPoly(cases[0].centre, ext, &filter, &ref, point), DT_SUCCESS);
    EXPECT_EQ(ref, 0u);
}

TEST(NavMeshQueries, EquallyNearPolygonsGoToTheOneDeliveredFirst)
{
    Level level;
    const dtTileRef base = level.add(TileSpec{});
    // On the shared corner of all four cells.
    const float corner[3] = {5, 0, 5}, ext[3] = {1, 1, 1};
    float nearest[3];
    // All four cells touch the corner at distance 0. The first one, polygon 0, must stay: a later
    // polygon replaces the best so far only if it is strictly nearer.
    EXPECT_EQ(level.mesh->findNearestPolyInTile(level.mesh->getTileByRef(base), corner, ext, nearest), base | 0);
}

TEST(NavMeshQueries, HeightsComeFromTheDetailMeshOrTheHeightSource)
{
    Level level;
    TileSpec plan;
    plan.height = 2.0f;
    const dtTileRef base = level.add(plan);
    dtNavMeshQuery* query = level.makeQuery();
    // y = 9 is far above the tile on purpose: the height asked for depends on x and z only. The
    // second point lies off the polygon in both.
    const float inside[3] = {3, 9, 3}, outside[3] = {30, 9, 30};
    float h = 0;
    EXPECT_EQ(query->getPolyHeight(base | 0, inside, &h), DT_SUCCESS);
    EXPECT_FLOAT_EQ(h, 2.0f);
    // A point off the polygon has no height and is refused, whereas closestPointOnPoly accepts the
    // same point further down and clamps it.
    EXPECT_EQ(query->getPolyHeight(base | 0, outside, &h), 0x80000008u);
    EXPECT_EQ(query->getPolyHeight(0, inside, &h), 0x80000008u);

    // A source with one answer for any tile, polygon or point. 7.5 differs from the tile's height
    // of 2, so the result tells which of the two was used.
    struct Flat : dtHeightQuery
    {
        dtStatus getHeight(const dtMeshTile*, const dtPoly*, const float*, float* height) const override
        {
            *height = 7.5f;
            return DT_SUCCESS;
        }
    } source;
    query->setHeightQuery(&source);
    // Once set, the source takes precedence over the tile's own detail heights, even for a tile
    // without the height mesh flag.
    EXPECT_EQ(query->getPolyHeight(base | 0, inside, &h), DT_SUCCESS);
    EXPECT_FLOAT_EQ(h, 7.5f);
    float closest[3];
    // (30, 30) is clamped to the far corner of cell 0 at (5, 5), and y then comes from the source
    // instead of the tile.
    EXPECT_EQ(query->closestPointOnPoly(base | 0, outside, closest), DT_SUCCESS);
    EXPECT_FLOAT_EQ(closest[0], 5.0f);
    EXPECT_FLOAT_EQ(closest[1], 7.5f);
    EXPECT_FLOAT_EQ(closest[2], 5.0f);
}

TEST(NavMeshQueries, HeightMeshTilesWithoutASourceUseTheFan)
{
    Level level;
    TileSpec plan;
    plan.height = 1.0f;
    plan.headerFlags = DT_TILE_HEIGHT_MESH;
    const dtTileRef base = level.add(plan);
    dtNavMeshQuery* query = level.makeQuery();
    const float inside[3] = {3, 9, 3};
    float h = 0;
    // With the flag set and no source, the exact height query fails. The point and reference are
    // good, so the status differs from the 0x80000008 given for bad parameters.
    EXPECT_EQ(query->getPolyHeight(base | 0, inside, &h), 0x80000000u);
    float closest[3];
    // The closest-point call does not pass that failure on: it falls back to the polygon itself,
    // whose height is 1.
    EXPECT_EQ(query->closestPointOnPoly(base | 0, inside, closest), DT_SUCCESS);
    EXPECT_FLOAT_EQ(closest[1], 1.0f);
}

TEST(NavMeshQueries, PathSearchCrossesTilesAndEveryStepIsALink)
{
    Level level;
    level.grid();
    dtNavMeshQuery* query = level.makeQuery();
    dtQueryFilter filter;
    const float a[3] = {1, 0, 1}, b[3] = {29, 0, 29};
    const float ext[3] = {1, 1, 1};
    dtPolyRef start = 0, end = 0;
    // The nearest point is not needed here, and null is passed in its place.
    query->findNearestPoly(a, ext, &filter, &start, nullptr);
    query->findNearestPoly(b, ext, &filter, &end, nullptr);
    const PathResult result = runSearch(query, start, end, a, b, filter);
    ASSERT_EQ(result.status, DT_SUCCESS);
    // Fatal, because front() and back() below need a path that is not empty.
    ASSERT_GE(result.path.size(), 6u);
    EXPECT_EQ(result.path.front(), start);
    EXPECT_EQ(result.path.back(), end);
    // Written as i + 1 < size() because size() - 1 would wrap round to a huge value on an empty
    // path.
    for (size_t i = 0; i + 1 < result.path.size(); ++i)
    {
        float left[3], right[3];
        unsigned char fromType, toType;
        // Portal points exist only between linked polygons, so success here shows that the
        // corridor never jumps, including where it crosses from tile to tile.
        EXPECT_EQ(query->getPortalPoints(result.path[i], result.path[i + 1], left, right, fromType, toType),
                  DT_SUCCESS)
            << i;
    }
    // A diagonal across 6 x 6 cells of a grid without diagonal links takes 11 polygons.
    EXPECT_EQ(result.path.size(), 11u);

    // Any budget gives the same corridor.
    for (int budget : {1, 2, 7})
    {
        // Cutting the search into slices may change only how often it is resumed, not the order in
        // which it explores, so the corridor must match polygon for polygon.
        const PathResult sliced = runSearch(query, start, end, a, b, filter, budget);
        EXPECT_EQ(sliced.status, DT_SUCCESS) << budget;
        EXPECT_EQ(sliced.path, result.path) << budget;
    }
}

TEST(NavMeshQueries, SearchEdgeCasesAndTheirStatus)
{
    Level level;
    level.grid();
    dtNavMeshQuery* query = level.makeQuery();
    dtQueryFilter filter;
    const dtTileRef first = level.mesh->getTileRef(level.mesh->getTileAt(0, 0, 0));
    const dtTileRef last = level.mesh->getTileRef(level.mesh->getTileAt(2, 2, 0));
    const float a[3] = {1, 0, 1}, b[3] = {29, 0, 29};

    // A polygon to itself: one entry, no pools.
    PathResult same = runSearch(query, first | 0, first | 0, a, a, filter);
    EXPECT_EQ(same.status, DT_SUCCESS);
    EXPECT_EQ(same.path, (std::vector<dtPolyRef>{first | 0}));

    EXPECT_EQ(query->initSlicedFindPath(0, last | 3, a, b, &filter), 0x80000008u);
    // A tile here has polygons 0 to 3, so index 9 names none although the tile part of the
    // reference is valid.
    EXPECT_EQ(query->initSlicedFindPath(first | 9, last | 3, a, b, &filter), 0x80000008u);
    dtPolyRef path[16];
    // Starts at 5 to show that the failed finalize writes 0, so a caller that ignores the status
    // reads no stale entries.
    int count = 5;
    EXPECT_EQ(query->finalizeSlicedFindPath(path, &count, 16), 0x80000000u);
    EXPECT_EQ(count, 0);

    dtQueryFilter none;
    none.setIncludeFlags(2);
    // Both references exist, but the filter admits neither polygon. That is a plain failure and
    // not an invalid parameter.
    EXPECT_EQ(query->initSlicedFindPath(first | 0, last | 3, a, b, &none), 0x80000000u);

    // Exactly maxPath polygons: whole, with the buffer-too-small detail.
    const PathResult exact = runSearch(query, first | 0, last | 3, a, b, filter, 1 << 20, 11);
    // A full buffer reports the detail even when nothing was cut: 11 polygons in 11 entries. The
    // status alone cannot tell this from the truncated case below, so a caller that needs to know
    // must leave a spare entry.
    EXPECT_EQ(exact.status, DT_SUCCESS | DT_BUFFER_TOO_SMALL);
    EXPECT_EQ(exact.path.size(), 11u);
    const PathResult shorter = runSearch(query, first | 0, last | 3, a, b, filter, 1 << 20, 4);
    EXPECT_EQ(shorter.status, DT_SUCCESS | DT_BUFFER_TOO_SMALL);
    EXPECT_EQ(shorter.path.size(), 4u);
}

TEST(NavMeshQueries, AreaCostsAreFiniteAndNotNegative)
{
    struct Case
    {
        int area;
        float cost;
        dtStatus status;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Areas run from 0 to 31, and a cost must be finite and at least 0. The table holds both ends
    // of the area range, zero itself, and values just past each limit.
    const Case cases[] = {
        {0, 2.5f, DT_SUCCESS},       {31, 0.0f, DT_SUCCESS},          {3, 1e30f, DT_SUCCESS},
        {0, -5.0f, 0x80000008},      {0, -0.0001f, 0x80000008},       {0, inf, 0x80000008},
        {0, -inf, 0x80000008},       {0, std::nanf(""), 0x80000008}, {32, 1.0f, 0x80000008},
        {-1, 1.0f, 0x80000008},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "area " << c.area << " cost " << c.cost);
        dtQueryFilter filter;
        EXPECT_EQ(filter.setAreaCost(c.area, c.cost), c.status);
        // Three outcomes: an area outside 0 to 31 reads as FLT_MAX, an accepted cost reads back as
        // given, and a refused one leaves the 1.0 a new filter starts with. So (31, 0) gives 0,
        // (0, -5) gives 1 and (32, 1) gives FLT_MAX.
        EXPECT_EQ(filter.getAreaCost(c.area), c.area < 0 || c.area >= 32 ? FLT_MAX
                                              : c.status == DT_SUCCESS    ? c.cost
                                                                          : 1.0f)
            << "a refused cost leaves the old one";
    }

    // A search whose only other cost was refused stays a plain, finite search.
    Level level;
    level.grid();
    dtNavMeshQuery* query = level.makeQuery();
    dtQueryFilter filter;
    // Had this been stored, each step through area 0 would lower the total, and a best-first
    // search relies on totals that do not fall.
    EXPECT_EQ(filter.setAreaCost(0, -100.0f), 0x80000008u);
    const float a[3] = {2.5f, 0, 2.5f}, b[3] = {27.5f, 0, 27.5f};
    dtPolyRef start = 0, end = 0;
    const float ext[3] = {1, 1, 1};
    query->findNearestPoly(a, ext, &filter, &start, nullptr);
    query->findNearestPoly(b, ext, &filter, &end, nullptr);
    const PathResult result = runSearch(query, start, end, a, b, filter);
    EXPECT_EQ(result.status, DT_SUCCESS);
    EXPECT_EQ(result.path.back(), end);
}

TEST(NavMeshQueries, UnreachableEndsGivePartialPathsToTheNearestNode)
{
    Level level;
    TileSpec west;
    TileSpec island;
    island.x = 2; // a gap of one cell: no links
    const dtTileRef w = level.add(west);
    const dtTileRef e = level.add(island);
    dtNavMeshQuery* query = level.makeQuery();
    dtQueryFilter filter;
    // b lies in the island's polygon 2, the cell from x 20 to 25 and z 5 to 10, so the goal itself
    // is valid and only the way there is absent.
    const float a[3] = {1, 0, 1}, b[3] = {21, 0, 9};
    const PathResult result = runSearch(query, w | 0, e | 2, a, b, filter);
    // An unreachable goal is still a success. Callers must look at the partial detail, or compare
    // the last polygon with the goal, to learn that the path stops short.
    EXPECT_EQ(result.status, DT_SUCCESS | DT_PARTIAL_RESULT);
    ASSERT_FALSE(result.path.empty());
    EXPECT_EQ(result.path.front(), w | 0);
    EXPECT_EQ(result.path.back(), w | 3); // the cell nearest the goal
}

TEST(NavMeshQueries, RunningOutOfNodesSetsTheDetailAndKeepsSearching)
{
    Level level;
    level.grid();
    // The full route takes 11 polygons, so four nodes cannot hold it.
    dtNavMeshQuery* query = level.makeQuery(4);
    dtQueryFilter filter;
    const dtTileRef first = level.mesh->getTileRef(level.mesh->getTileAt(0, 0, 0));
    const dtTileRef last = level.mesh->getTileRef(level.mesh->getTileAt(2, 2, 0));
    const float a[3] = {1, 0, 1}, b[3] = {29, 0, 29};
    const PathResult result = runSearch(query, first | 0, last | 3, a, b, filter);
    // Both details arrive together: the search ran out of nodes, and the path returned ends before
    // the goal.
    EXPECT_EQ(result.status, DT_SUCCESS | DT_OUT_OF_NODES | DT_PARTIAL_RESULT);
}

TEST(NavMeshQueries, ATileRemovedMidSearchFailsTheNextUpdate)
{
    Level level;
    level.grid();
    dtNavMeshQuery* query = level.makeQuery();
    dtQueryFilter filter;
    const dtTileRef first = level.mesh->getTileRef(level.mesh->getTileAt(0, 0, 0));
    const dtTileRef last = level.mesh->getTileRef(level.mesh->getTileAt(2, 2, 0));
    const float a[3] = {1, 0, 1}, b[3] = {29, 0, 29};
    ASSERT_EQ(query->initSlicedFindPath(first | 0, last | 3, a, b, &filter), DT_IN_PROGRESS);
    // Two steps are too few to reach a goal ten steps away, so the search is still open when the
    // tile goes.
    ASSERT_EQ(query->updateSlicedFindPath(2, nullptr), DT_IN_PROGRESS);
    // This tile holds the goal polygon, so the end reference kept by the search no longer names
    // anything.
    ASSERT_EQ(level.mesh->removeTile(last, nullptr, nullptr), DT_SUCCESS);
    EXPECT_EQ(query->updateSlicedFindPath(2, nullptr), 0x80000000u);
    dtPolyRef path[16];
    int count = 0;
    // A failed search cannot be finalized into a partial path either.
    EXPECT_EQ(query->finalizeSlicedFindPath(path, &count, 16), 0x80000000u);
}

TEST(NavMeshQueries, AQueryWithoutNodesServesNoSearch)
{
    Level level;
    level.grid();
    // Zero nodes is a valid size: the query is created and only its path search is unavailable.
    dtNavMeshQuery* query = level.makeQuery(0);
    ASSERT_NE(query, nullptr);
    dtQueryFilter filter;
    const dtTileRef first = level.mesh->getTileRef(level.mesh->getTileAt(0, 0, 0));
    const float a[3] = {1, 0, 1};
    EXPECT_TRUE(dtStatusFailed(query->initSlicedFindPath(first | 0, first | 1, a, a, &filter)));
    float closest[3];
    // Point queries need no search nodes, so they work on such a query.
    EXPECT_EQ(query->closestPointOnPoly(first | 0, a, closest), DT_SUCCESS);
}

TEST(NavMeshQueries, PrimitiveTables)
{
    struct Outside
    {
        float p[3];
        int direction;
    };
    const float bmin[3] = {0, 0, 0}, bmax[3] = {10, 1, 10};
    // Directions count in eighths of a turn from +x towards +z, with 255 for a point inside. The
    // upper bounds belong to the outside: z = 10 gives 2, and x = 10 with z = -1 gives the corner
    // 7 and not the side 6.
    const Outside outside[] = {{{5, 0, 5}, 255}, {{11, 0, 5}, 0}, {{11, 0, 11}, 1}, {{5, 0, 10}, 2},
                               {{-1, 0, 11}, 3}, {{-1, 0, 5}, 4}, {{-1, 0, -1}, 5}, {{5, 0, -1}, 6},
                               {{10, 0, -1}, 7}};
    for (const Outside& c : outside)
        EXPECT_EQ(dtClassifyOutsideTile(c.p, bmin, bmax), c.direction) << c.p[0] << " " << c.p[2];

    const float square[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
    struct Inside
    {
        float p[3];
        bool inside;
    };
    // The second point lies on the edge x = 0 and counts as inside.
    const Inside inside[] = {{{0.5f, 0, 0.5f}, true}, {{0, 0, 0.5f}, true}, {{1.5f, 0, 0.5f}, false}};
    for (const Inside& c : inside)
        EXPECT_EQ(dtPointInPolygon(c.p, square, 4), c.inside) << c.p[0];

    float t = -1;
    const float p[3] = {0.5f, 0, 2}, a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    // The distance is squared and ignores y: the point is 2 away from the middle of the segment,
    // giving 4 with t = 0.5.
    EXPECT_FLOAT_EQ(dtDistancePtSegSqr2D(p, a, b, t), 4.0f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    // A segment of zero length must not divide by zero. It is treated as the point a with t = 0,
    // and the distance is 0.25 + 4 = 4.25.
    EXPECT_FLOAT_EQ(dtDistancePtSegSqr2D(p, a, a, t), 4.25f);
    EXPECT_FLOAT_EQ(t, 0.0f);

    // The barycentric tolerance of -0.0001 counts as inside.
    const float ta[3] = {0, 0, 0}, tb[3] = {0, 0, 1}, tc[3] = {1, 2, 0};
    float h = 0;
    // Only tc has a non-zero x, of 1, so a point's x is its weight for tc. -0.00005 is within the
    // tolerance and -0.01 is well past it.
    const float edge[3] = {-0.00005f, 0, 0.5f}, beyond[3] = {-0.01f, 0, 0.5f};
    EXPECT_TRUE(dtClosestHeightPointTriangle(edge, ta, tb, tc, h));
    EXPECT_FALSE(dtClosestHeightPointTriangle(beyond, ta, tb, tc, h));
}

TEST(NavMeshQueries, PartialFinalizeEndsAtTheLastExistingPolygonTheSearchReached)
{
    Level level;
    level.grid();
    dtNavMeshQuery* query = level.makeQuery();
    dtQueryFilter filter;
    const dtTileRef first = level.mesh->getTileRef(level.mesh->getTileAt(0, 0, 0));
    const dtTileRef last = level.mesh->getTileRef(level.mesh->getTileAt(2, 2, 0));
    const float a[3] = {1, 0, 1}, b[3] = {29, 0, 29};
    ASSERT_EQ(query->initSlicedFindPath(first | 0, last | 3, a, b, &filter), DT_IN_PROGRESS);
    // A single step expands the start polygon only, so its neighbours have nodes but distant tiles
    // have none.
    ASSERT_EQ(query->updateSlicedFindPath(1, nullptr), DT_IN_PROGRESS);
    dtPolyRef path[16];
    int count = 3;
    // An empty earlier corridor is refused and count is set to 0. path is never read, as its size
    // is given as 0, and the search stays open for the next call.
    EXPECT_EQ(query->finalizeSlicedFindPathPartial(path, 0, path, &count, 16), 0x80000000u);
    EXPECT_EQ(count, 0);
    // The earlier corridor ran east then north; the search has only reached the first neighbours.
    const dtPolyRef existing[] = {first | 0, first | 1, last | 0};
    // last | 0 has no node yet, so the result ends at first | 1, the furthest entry of the earlier
    // corridor that the search has reached.
    EXPECT_EQ(query->finalizeSlicedFindPathPartial(existing, 3, path, &count, 16), DT_SUCCESS);
    EXPECT_EQ(std::vector<dtPolyRef>(path, path + count), (std::vector<dtPolyRef>{first | 0, first | 1}));
    EXPECT_EQ(query->finalizeSlicedFindPath(path, &count, 16), 0x80000000u) << "finalize clears the search";
}
