// Straight paths over corridors and the local surface queries: moving along the surface, ray casts
// with and without cost, neighbourhoods and wall segments, on small hand-made tiles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/NavMesh/Core/NavGeometry.h"
#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "tests/NavMesh/NavTestTiles.h"

using namespace navtest;

namespace
{
// Checks findStraightPath and the local surface queries by running them on tiny flat tiles whose
// answers can be worked out by hand. The level structs build a mesh, a query object and in one
// case a filter; helpers such as straighten and castRay call one query and gather its raw output
// buffers into a struct that the tests compare. Most tests walk a table of cases on one shared
// level, so a case that changes polygon flags has to put them back. Polygons count along x first
// and then z: in the 3 x 3 ring, polygon 1 covers x 3-6, z 0-3 and polygon 3 covers x 0-3, z 3-6.
// Outputs are mostly filled with impossible values before a call, so that a result the query
// failed to write shows up as a mismatch.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A mesh with a query bound to it. The base part is built first, so the mesh is there when the
// query is allocated, and the query is freed before the base part is destroyed.
struct SurfaceLevel : TestMesh
{
    SurfaceLevel() { query = dtAllocNavMeshQuery(mesh, 512); }
    ~SurfaceLevel() { dtFreeNavMeshQuery(query); }
    // Hides the base method to add a check that the tile was accepted. The check does not stop the
    // test, so after a failure the caller still gets 0 as its reference.
    dtTileRef add(const TileSpec& plan)
    {
        const dtTileRef ref = TestMesh::add(plan);
        EXPECT_NE(ref, 0u);
        return ref;
    }
    // The polygon of a tile added earlier, to change its flags or area in place.
    dtPoly& poly(dtTileRef tile, int index) { return mesh->getTileByRef(tile)->polys[index]; }
    dtNavMeshQuery* query = nullptr;
};

// One tile of 3 x 3 cells, 3 units wide; the centre cell (polygon 4) has flag 2, which the filter
// leaves out, so corridors bend around it.
struct RingLevel : SurfaceLevel
{
    RingLevel()
    {
        TileSpec plan;
        plan.size = 9.0f;
        plan.cellsX = 3;
        plan.cellsZ = 3;
        tile = add(plan);
        // Flags are matched bit by bit against the filter's include mask: 2 & 1 is 0, so polygon 4
        // does not pass, while it stays in the mesh and keeps its links.
        poly(tile, 4).flags = 2;
        filter.setIncludeFlags(1);
    }
    // A polygon reference is the tile's reference with the polygon index in its low bits, so OR is
    // enough. The index is not checked: the tests use ref(60) and ref(70) on this nine-polygon
    // tile to get references to polygons that do not exist.
    dtPolyRef ref(int p) const { return tile | static_cast<dtPolyRef>(p); }
    dtTileRef tile = 0;
    dtQueryFilter filter;
};

// One point of a straight path. In the expected values the start has flag 1, the end has flag 2
// with ref 0, and a turn in between has flag 0 with the ref of a polygon of the corridor.
struct Corner
{
    float pos[3];
    unsigned char flag;
    dtPolyRef ref;
};

struct StraightPath
{
    dtStatus status;
    std::vector<Corner> corners;
};

StraightPath straighten(const dtNavMeshQuery* query, const float* a, const float* b, const std::vector<dtPolyRef>& path,
                        int maxPoints = 16)
{
    // The fill values are ones no test expects, and count starts at -1, so a query that returns
    // without setting it yields no corners and fails the size check in expectCorners.
    std::vector<float> points(static_cast<size_t>(maxPoints) * 3, -1.0f);
    std::vector<unsigned char> flags(static_cast<size_t>(maxPoints), 0xee);
    std::vector<dtPolyRef> refs(static_cast<size_t>(maxPoints), 0xeeeeeeee);
    int count = -1;
    StraightPath out;
    out.status = query->findStraightPath(a, b, path.data(), static_cast<int>(path.size()), points.data(), flags.data(),
                                         refs.data(), &count, maxPoints);
    for (int i = 0; i < count; ++i)
        out.corners.push_back({{points[i * 3], points[i * 3 + 1], points[i * 3 + 2]}, flags[i], refs[i]});
    return out;
}

// Positions may differ by 0.0001, flags and refs must match exactly. A wrong number of corners
// leaves only this helper, which protects the indexing below; the calling test runs on.
void expectCorners(const StraightPath& got, const std::vector<Corner>& want)
{
    ASSERT_EQ(got.corners.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "corner " << i);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got.corners[i].pos[k], want[i].pos[k], 1e-4f);
        EXPECT_EQ(got.corners[i].flag, want[i].flag);
        EXPECT_EQ(got.corners[i].ref, want[i].ref);
    }
}

// Runs the path search and returns its path even when the status check fails, so callers that
// index the result have to check its size first.
std::vector<dtPolyRef> search(SurfaceLevel& level, dtPolyRef start, dtPolyRef end, const float* a, const float* b,
                              const dtQueryFilter& filter)
{
    const PathResult result = runSearch(level.query, start, end, a, b, filter);
    EXPECT_EQ(result.status, DT_SUCCESS);
    return result.path;
}
} // namespace

TEST(NavMeshStraightPath, ShortCorridorsGiveTheirEndPoints)
{
    RingLevel level;
    const dtPolyRef p0 = level.ref(0), p1 = level.ref(1), p2 = level.ref(2);
    struct Case
    {
        const char* name;
        float a[3], b[3];
        std::vector<dtPolyRef> path;
        std::vector<Corner> want;
    };
    // The row case bends nowhere because the line from (1, 1) to (8, 2) crosses x = 3 at z = 1.29
    // and x = 6 at z = 1.71, both inside the portals' z range of 0 to 3. In the second case the
    // points are 0.00001 apart, less than the position tolerance, so it is the single corner's
    // flag 2 and ref 0 that show it counts as the end.
    const Case cases[] = {
        {"one polygon", {1, 0, 1}, {2, 0, 2}, {p0}, {{{1, 0, 1}, 1, p0}, {{2, 0, 2}, 2, 0}}},
        {"start equals end", {1, 0, 1}, {1, 0, 1.00001f}, {p0}, {{{1, 0, 1.00001f}, 2, 0}}},
        {"straight along a row", {1, 0, 1}, {8, 0, 2}, {p0, p1, p2}, {{{1, 0, 1}, 1, p0}, {{8, 0, 2}, 2, 0}}},
        // The start lies on the first portal (x = 3): that portal is skipped, nothing changes.
        {"start on the first portal", {3, 0, 1}, {8, 0, 2}, {p0, p1, p2}, {{{3, 0, 1}, 1, p0}, {{8, 0, 2}, 2, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const StraightPath got = straighten(level.query, c.a, c.b, c.path);
        EXPECT_EQ(got.status, DT_SUCCESS);
        expectCorners(got, c.want);
    }
}

TEST(NavMeshStraightPath, ACorridorAroundAnObstacleTurnsAtItsCorner)
{
    RingLevel level;
    const float a[3] = {1.5f, 0, 1.5f}, b[3] = {7.5f, 0, 7.5f};
    const std::vector<dtPolyRef> path = search(level, level.ref(0), level.ref(8), a, b, level.filter);
    // Both ways round have five polygons, 0 1 2 5 8 or 0 3 6 7 8, and equal length by symmetry, so
    // the test accepts either. The size is asserted because path[1] is read further down.
    ASSERT_EQ(path.size(), 5u);
    EXPECT_EQ(std::count(path.begin(), path.end(), level.ref(4)), 0);
    const StraightPath got = straighten(level.query, a, b, path);
    EXPECT_EQ(got.status, DT_SUCCESS);
    ASSERT_EQ(got.corners.size(), 3u);
    // The path passes the excluded centre cell at one of its corners (3, 6) or (6, 3), whichever
    // side the search took; the corner's ref is the polygon entered at that corner.
    const Corner& corner = got.corners[1];
    // The second polygon tells the side: through polygon 1 the path bends at (6, 3), through
    // polygon 3 at (3, 6). One bend is enough, as the line from (1.5, 1.5) to (6, 3) crosses x = 3
    // at z = 2, inside the first portal.
    const bool southEast = path[1] == level.ref(1);
    EXPECT_NEAR(corner.pos[0], southEast ? 6.0f : 3.0f, 1e-4f);
    EXPECT_NEAR(corner.pos[2], southEast ? 3.0f : 6.0f, 1e-4f);
    EXPECT_EQ(corner.flag, 0);
    EXPECT_NE(std::find(path.begin(), path.end(), corner.ref), path.end());
    EXPECT_EQ(got.corners[2].flag, DT_STRAIGHTPATH_END);

    // Room for two points: the start and the corner, with detail 0x10.
    const StraightPath cut = straighten(level.query, a, b, path, 2);
    EXPECT_EQ(cut.status, 0x40000010u);
    ASSERT_EQ(cut.corners.size(), 2u);
    EXPECT_NEAR(cut.corners[1].pos[0], corner.pos[0], 1e-4f);
    EXPECT_NEAR(cut.corners[1].pos[2], corner.pos[2], 1e-4f);
}

TEST(NavMeshStraightPath, ABrokenCorridorEndsAtTheLastGoodPolygon)
{
    RingLevel level;
    const float a[3] = {1, 0, 1}, b[3] = {8, 0, 8};
    // Polygons 1 and 8 are not neighbours: the path ends on polygon 1's boundary nearest the end.
    const StraightPath got = straighten(level.query, a, b, {level.ref(0), level.ref(1), level.ref(8)});
    EXPECT_EQ(got.status, 0x40000040u);
    expectCorners(got, {{{1, 0, 1}, 1, level.ref(0)}, {{6, 0, 3}, 0, level.ref(1)}});

    // The same with room for just those two points also says the buffer is full.
    const StraightPath cut = straighten(level.query, a, b, {level.ref(0), level.ref(8)}, 2);
    EXPECT_EQ(cut.status, 0x40000050u);
    expectCorners(cut, {{{1, 0, 1}, 1, level.ref(0)}, {{3, 0, 3}, 0, level.ref(0)}});
}

TEST(NavMeshStraightPath, EnteringAnOffMeshConnectionIsMarked)
{
    // The jump from (8, 5, 2) on the high west tile to (12, 0, 2) on the east.
    SurfaceLevel level;
    const JumpTiles tiles = jumpTiles();
    const dtTileRef westRef = level.add(tiles.west);
    const dtTileRef eastRef = level.add(tiles.east);
    const float a[3] = {6, 5, 2}, b[3] = {14, 0, 2};
    dtQueryFilter filter;
    const std::vector<dtPolyRef> path = search(level, westRef | 1, eastRef | 0, a, b, filter);
    // The connection is a polygon of its own in the corridor, here index 4 of the west tile. The
    // corner at its start carries the connection's ref and the off-mesh flag, and the corner at
    // its far end is an ordinary one with the landing polygon's ref.
    ASSERT_EQ(path, (std::vector<dtPolyRef>{westRef | 1, westRef | 4, eastRef | 0}));
    expectCorners(straighten(level.query, a, b, path), {{{6, 5, 2}, 1, westRef | 1},
                                                        {{8, 5, 2}, DT_STRAIGHTPATH_OFFMESH_CONNECTION, westRef | 4},
                                                        {{12, 0, 2}, 0, eastRef | 0},
                                                        {{14, 0, 2}, 2, 0}});
}

TEST(NavMeshStraightPath, BadArgumentsAreRefused)
{
    RingLevel level;
    // Each case below spoils a single argument and keeps the others valid, so a refusal can only
    // come from that argument. NaN needs its own cases because it compares false with everything
    // and slips through plain range checks.
    const float a[3] = {1, 0, 1}, b[3] = {2, 0, 2}, bad[3] = {1, kNaN, 1};
    const dtPolyRef path[2] = {level.ref(0), level.ref(1)};
    const dtPolyRef none[1] = {0};
    float points[12];
    int count = 7;
    struct Case
    {
        const char* name;
        const float* a;
        const float* b;
        const dtPolyRef* path;
        int pathSize;
        int maxPoints;
    };
    const Case cases[] = {
        {"first ref 0", a, b, none, 1, 4},      {"empty corridor", a, b, path, 0, 4},
        {"room for one point", a, b, path, 2, 1}, {"no corridor", a, b, nullptr, 2, 4},
        {"NaN start", bad, b, path, 2, 4},      {"NaN end", a, bad, path, 2, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set to a value other than 0 before each call, so the check for 0 proves that a refused
        // call clears the count itself.
        count = 7;
        EXPECT_EQ(level.query->findStraightPath(c.a, c.b, c.path, c.pathSize, points, nullptr, nullptr, &count,
                                                c.maxPoints),
                  0x80000008u);
        EXPECT_EQ(count, 0);
    }
}

TEST(NavMeshMoveAlongSurface, MovesToTheGoalOrTheNearestEdgeVisited)
{
    RingLevel level;
    struct Case
    {
        const char* name;
        float a[3], b[3];
        float want[3];
        std::vector<int> visited;
    };
    // The goal's polygon decides the outcome. A goal on the ring is reached exactly; for (1, -4),
    // beyond the border, the nearest edge point is (1, 0), and for (4.5, 4.5) in the excluded cell
    // it is (4.5, 3) on polygon 1's north edge. The first entry of visited is also the polygon the
    // move starts from.
    const Case cases[] = {
        {"inside the start polygon", {1, 0, 1}, {2, 0, 2}, {2, 0, 2}, {0}},
        {"along a row", {1, 0, 1}, {8, 0, 1}, {8, 0, 1}, {0, 1, 2}},
        // Out of the mesh: the nearest point of any edge met, portals included, within the circle.
        {"off the south border", {1, 0, 1}, {1, 0, -4}, {1, 0, 0}, {0}},
        {"off the east border", {7, 0, 1}, {12, 0, 1}, {9, 0, 1}, {2}},
        // Into the excluded centre cell: stopped at its edge.
        {"into the excluded cell", {4.5f, 0, 1}, {4.5f, 0, 4.5f}, {4.5f, 0, 3}, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float result[3] = {-1, -1, -1};
        dtPolyRef visited[16];
        int count = -1;
        const dtPolyRef start = level.ref(c.visited.front());
        EXPECT_EQ(level.query->moveAlongSurface(start, c.a, c.b, &level.filter, result, visited, &count, 16), DT_SUCCESS);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(result[k], c.want[k], 1e-4f);
        std::vector<dtPolyRef> want;
        for (int p : c.visited)
            want.push_back(level.ref(p));
        // The lower bound of 0 keeps the range valid if the query left count at -1; the comparison
        // then fails on an empty list instead of reading before the array.
        EXPECT_EQ(std::vector<dtPolyRef>(visited, visited + std::max(count, 0)), want);
    }
}

TEST(NavMeshMoveAlongSurface, FullBuffersAndRefusals)
{
    RingLevel level;
    const float a[3] = {1, 0, 1}, b[3] = {8, 0, 1}, bad[3] = {kNaN, 0, 0};
    float result[3];
    dtPolyRef visited[4];
    int count = -1;
    // The way to (8, 1) visits polygons 0, 1 and 2, one more than fits. The move still succeeds,
    // with the list cut to its first two entries and the detail 0x10 set.
    EXPECT_EQ(level.query->moveAlongSurface(level.ref(0), a, b, &level.filter, result, visited, &count, 2), 0x40000010u);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(visited[0], level.ref(0));

    // The reference and the points are valid here, so the status is the bare failure 0x80000000,
    // unlike the 0x80000008 of the malformed arguments below.
    EXPECT_EQ(level.query->moveAlongSurface(level.ref(4), a, b, &level.filter, result, visited, &count, 4), 0x80000000u)
        << "a start polygon the filter leaves out";
    EXPECT_EQ(count, 0);
    EXPECT_EQ(level.query->moveAlongSurface(0, a, b, &level.filter, result, visited, &count, 4), 0x80000008u);
    EXPECT_EQ(level.query->moveAlongSurface(level.ref(60), a, b, &level.filter, result, visited, &count, 4),
              0x80000008u);
    EXPECT_EQ(level.query->moveAlongSurface(level.ref(0), bad, b, &level.filter, result, visited, &count, 4),
              0x80000008u);
    EXPECT_EQ(level.query->moveAlongSurface(level.ref(0), a, bad, &level.filter, result, visited, &count, 4),
              0x80000008u);
    // No room for visited polygons is refused outright, unlike in raycast and
    // findLocalNeighbourhood, where a size of 0 gives a success with detail 0x10.
    EXPECT_EQ(level.query->moveAlongSurface(level.ref(0), a, b, &level.filter, result, visited, &count, 0),
              0x80000008u);
}

namespace
{
// What one ray returned. t is the fraction of the way from start to end at which a wall was met,
// or FLT_MAX when the ray met none; pos means something only when a wall was met.
struct RayHit
{
    dtStatus status;
    float t;
    float pos[3];
    float normal[3];
    std::vector<dtPolyRef> path;
};

RayHit castRay(const SurfaceLevel& level, dtPolyRef start, const float* a, const float* b, const dtQueryFilter& filter,
               int maxPath = 16)
{
    // The -1 values show which outputs the query touches: when no wall is met the tests expect pos
    // to be still -1 but normal to have been written as zero.
    RayHit hit = {0, -1, {-1, -1, -1}, {-1, -1, -1}, {}};
    // One entry more than the query is told about, so the buffer is real memory even for a maxPath
    // of 0.
    std::vector<dtPolyRef> path(static_cast<size_t>(maxPath) + 1, 0);
    int count = -1;
    hit.status = level.query->raycast(start, a, b, &filter, &hit.t, hit.pos, hit.normal, path.data(), &count, maxPath);
    path.resize(static_cast<size_t>(std::max(count, 0)));
    hit.path = path;
    return hit;
}

// Tile (0, 0) is one cell 10 wide; tile (1, 0) east of it is two cells (z 0-5 and 5-10), so the
// west tile's east edge has two links, each covering half of it.
struct HalfPortalLevel : SurfaceLevel
{
    HalfPortalLevel()
    {
        TileSpec west;
        west.cellsX = 1;
        west.cellsZ = 1;
        TileSpec east;
        east.x = 1;
        east.cellsX = 1;
        east.cellsZ = 2;
        westRef = add(west);
        eastRef = add(east);
    }
    dtTileRef westRef = 0, eastRef = 0;
};
} // namespace

TEST(NavMeshRaycast, RaysEndInsideOrAtAWall)
{
    RingLevel level;
    const dtPolyRef p0 = level.ref(0), p1 = level.ref(1), p2 = level.ref(2);
    struct Case
    {
        const char* name;
        float a[3], b[3];
        float t;
        float pos[3];
        float normal[3];
        std::vector<dtPolyRef> path;
    };
    // Both wall hits come halfway: (9 - 7) / (11 - 7) = 0.5 at the border and (3 - 1) / (5 - 1) =
    // 0.5 at the excluded cell. The normal points from the wall back to the side the ray came
    // from, and the polygon behind the wall is not part of the path.
    const Case cases[] = {
        {"inside the start polygon", {1, 0, 1}, {2, 0, 2}, FLT_MAX, {-1, -1, -1}, {0, 0, 0}, {p0}},
        {"across a row", {1, 0, 1}, {8, 0, 1}, FLT_MAX, {-1, -1, -1}, {0, 0, 0}, {p0, p1, p2}},
        // Walls: the mesh's east border at x = 9, and the excluded centre cell's south side at z = 3.
        {"east border", {7, 0, 1}, {11, 0, 1}, 0.5f, {9, 0, 1}, {-1, 0, 0}, {p2}},
        {"excluded cell", {4.5f, 0, 1}, {4.5f, 0, 5}, 0.5f, {4.5f, 0, 3}, {0, 0, -1}, {p1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const RayHit hit = castRay(level, c.path.front(), c.a, c.b, level.filter);
        EXPECT_EQ(hit.status, DT_SUCCESS);
        EXPECT_FLOAT_EQ(hit.t, c.t);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(hit.pos[k], c.pos[k], 1e-4f) << "axis " << k;
            EXPECT_NEAR(hit.normal[k], c.normal[k], 1e-4f) << "axis " << k;
        }
        EXPECT_EQ(hit.path, c.path);
    }
}

TEST(NavMeshRaycast, ATileBorderPassesOnlyThroughTheLinkCoveringTheCrossing)
{
    HalfPortalLevel level;
    dtQueryFilter filter;
    const float a[3] = {5, 0, 2};
    const float south[3] = {15, 0, 3.5f}, north[3] = {15, 0, 9.0f};
    // Crossing x = 10 at z = 2.75: the east tile's south cell; at z = 5.5: its north cell.
    EXPECT_EQ(castRay(level, level.westRef, a, south, filter).path,
              (std::vector<dtPolyRef>{level.westRef, level.eastRef | 0}));
    EXPECT_EQ(castRay(level, level.westRef, a, north, filter).path,
              (std::vector<dtPolyRef>{level.westRef, level.eastRef | 1}));

    // With the north cell left out, that half of the border is a wall.
    level.poly(level.eastRef, 1).flags = 2;
    // The tiles stay linked as they were; the filter is consulted during the cast, so changing
    // flags on a loaded polygon takes effect at the next query. The hit is at (10 - 5) / (15 - 5)
    // = 0.5.
    filter.setIncludeFlags(1);
    const RayHit hit = castRay(level, level.westRef, a, north, filter);
    EXPECT_EQ(hit.path, (std::vector<dtPolyRef>{level.westRef}));
    EXPECT_FLOAT_EQ(hit.t, 0.5f);
    EXPECT_NEAR(hit.pos[0], 10.0f, 1e-4f);
    EXPECT_NEAR(hit.normal[0], -1.0f, 1e-4f);
}

TEST(NavMeshRaycast, FullPathsMissesAndRefusals)
{
    RingLevel level;
    const float a[3] = {1, 0, 1}, b[3] = {8, 0, 1}, bad[3] = {1, 0, kNaN};
    // A full path buffer does not stop the ray: it runs on to the end through polygons 1 and 2, so
    // t is still FLT_MAX, and only the recorded path is cut.
    const RayHit cut = castRay(level, level.ref(0), a, b, level.filter, 1);
    EXPECT_EQ(cut.status, 0x40000010u);
    EXPECT_EQ(cut.path, (std::vector<dtPolyRef>{level.ref(0)}));
    EXPECT_EQ(cut.t, FLT_MAX);

    // A ray that never touches its start polygon keeps t = 0 and reports no wall.
    const float outsideA[3] = {-1, 0, 1}, outsideB[3] = {-1, 0, 2};
    // The ray runs along x = -1, west of polygon 0. Its status is a plain success, so t = 0
    // together with an empty path is what sets it apart from a ray that reached its end.
    const RayHit miss = castRay(level, level.ref(0), outsideA, outsideB, level.filter);
    EXPECT_EQ(miss.status, DT_SUCCESS);
    EXPECT_EQ(miss.t, 0.0f);
    EXPECT_TRUE(miss.path.empty());

    float t, normal[3];
    int count = -1;
    EXPECT_EQ(level.query->raycast(0, a, b, &level.filter, &t, nullptr, normal, nullptr, &count, 0), 0x80000008u);
    EXPECT_EQ(level.query->raycast(level.ref(70), a, b, &level.filter, &t, nullptr, normal, nullptr, &count, 0),
              0x80000008u);
    EXPECT_EQ(level.query->raycast(level.ref(0), bad, b, &level.filter, &t, nullptr, normal, nullptr, &count, 0),
              0x80000008u);
    EXPECT_EQ(level.query->raycast(level.ref(0), a, bad, &level.filter, &t, nullptr, normal, nullptr, &count, 0),
              0x80000008u);
    EXPECT_EQ(level.query->raycast(level.ref(0), a, b, &level.filter, &t, nullptr, normal, nullptr, nullptr, 3),
              0x80000008u)
        << "room for a path but no buffer";
    // Both the path buffer and the count may be null when the size is 0. The ray is still cast,
    // but the status carries detail 0x10, so comparing it with DT_SUCCESS for equality would take
    // this for a failure.
    EXPECT_EQ(level.query->raycast(level.ref(0), a, b, &level.filter, &t, nullptr, normal, nullptr, nullptr, 0),
              0x40000010u)
        << "no path wanted";
}

TEST(NavMeshRaycast, LinksRunningInALoopEndTheWalkWithAFailure)
{
    // Two copies of one square, each naming the other as its east neighbour: a ray east of the
    // square's centre would pass from one to the other for ever.
    TileSpec plan;
    plan.cellsX = 2;
    plan.cellsZ = 1;
    TileBlob blob = buildTile(plan);
    const TileLayout layout = layoutOf(*blob.header());
    dtPoly* polys = blob.at<dtPoly>(layout.polys);
    polys[1] = polys[0];
    // Neighbours inside a tile are stored as index + 1, so 1 names polygon 0, and edge 2 is the
    // east one. Polygon 0 already names polygon 1 there. The change has to be made before addTile,
    // which builds the links from these values.
    polys[1].neis[2] = 1;
    TestMesh level;
    dtTileRef tile = 0;
    // Asserted before the query is allocated, because a failed assertion leaves the test at once
    // and would skip the call that frees the query.
    ASSERT_EQ(level.mesh->addTile(blob.data(), blob.size, 0, 0, &tile), DT_SUCCESS);
    dtNavMeshQuery* query = dtAllocNavMeshQuery(level.mesh, 0);
    const dtQueryFilter filter;
    const float a[3] = {2.5f, 0, 2.5f}, b[3] = {9, 0, 2.5f};
    float t, normal[3], cost;
    uint32_t hitFlags;
    int count = -1;
    // The ray leaves both copies through the same edge at x = 5 and never gets nearer to x = 9.
    // The walk has to be cut off, and it reports the same status as a refused argument although
    // the arguments are valid.
    EXPECT_EQ(query->raycast(tile, a, b, &filter, &t, nullptr, normal, nullptr, &count, 0), 0x80000008u);
    EXPECT_EQ(query->raycastWithCost(tile, a, b, &filter, &t, normal, &hitFlags, &cost, nullptr), 0x80000008u);
    dtFreeNavMeshQuery(query);
}

TEST(NavMeshRaycastWithCost, CostsWallsAndExcludedPolygons)
{
    // Row 0 of the ring: polygon 1 in area 1 at cost 3, polygon 2's flags 4.
    RingLevel level;
    level.poly(level.tile, 1).setArea(1);
    level.filter.setAreaCost(1, 3.0f);
    struct Case
    {
        const char* name;
        uint32_t include;
        float a[3], b[3];
        float t;
        uint32_t hitFlags;
        float cost;
        float normal[3];
    };
    // The wall case is hit at (9 - 1) / (13 - 1) = 8/12 of the way and pays 2 + 3 * 3 + 3 = 14.
    // hitFlags is 1 both for a ray that reaches its end and for one stopped by an excluded
    // polygon; t and cost tell them apart, 1 and a finite sum against 0.5 and FLT_MAX. Unlike
    // raycast, reaching the end gives t = 1.
    const Case cases[] = {
        // 2 units in polygon 0, 3 in polygon 1 at cost 3, 1 in polygon 2.
        {"to a point on the surface", 1, {1, 0, 1}, {7, 0, 1}, 1.0f, 1, 2 + 9 + 1, {0, 0, 0}},
        {"into the east wall", 1, {1, 0, 1}, {13, 0, 1}, 8.0f / 12.0f, 0, 2 + 9 + 3, {-1, 0, 0}},
        {"into a polygon the filter leaves out", 2, {4, 0, 1}, {8, 0, 1}, 0.5f, 1, FLT_MAX, {-1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A copy for each case, so the changed include mask of the last one does not reach the
        // shared filter. The area cost set above comes along with the copy.
        dtQueryFilter filter = level.filter;
        if (c.include == 2)
        {
            // Only polygon 1 passes: it alone gets flag 2.
            level.poly(level.tile, 1).flags = 2;
            filter.setIncludeFlags(2);
        }
        float t = -1, normal[3] = {-1, -1, -1}, cost = -1, height = -1;
        uint32_t hitFlags = 99;
        // With the mask at 2 polygon 0 would not pass, so that case starts in polygon 1, which
        // contains x = 4.
        const dtPolyRef start = level.ref(c.include == 2 ? 1 : 0);
        EXPECT_EQ(level.query->raycastWithCost(start, c.a, c.b, &filter, &t, normal, &hitFlags, &cost, &height),
                  DT_SUCCESS);
        EXPECT_FLOAT_EQ(t, c.t);
        EXPECT_EQ(hitFlags, c.hitFlags);
        EXPECT_FLOAT_EQ(cost, c.cost);
        EXPECT_FLOAT_EQ(height, 0.0f);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(normal[k], c.normal[k], 1e-4f) << "axis " << k;
        // Flags live in the shared mesh, not in the filter copy, so they are put back by hand
        // after each case.
        level.poly(level.tile, 1).flags = 1;
    }

    const float a[3] = {1, 0, 1}, bad[3] = {kNaN, 0, 0};
    float t;
    uint32_t hitFlags;
    EXPECT_EQ(level.query->raycastWithCost(0, a, a, &level.filter, &t, nullptr, &hitFlags, nullptr, nullptr),
              0x80000008u);
    EXPECT_EQ(level.query->raycastWithCost(level.ref(0), a, bad, &level.filter, &t, nullptr, &hitFlags, nullptr,
                                           nullptr),
              0x80000008u);
    // Also shows that normal, cost and height may be null in a call that succeeds.
    EXPECT_EQ(level.query->raycastWithCost(level.ref(0), a, a, &level.filter, &t, nullptr, &hitFlags, nullptr, nullptr),
              DT_SUCCESS)
        << "a ray of no length ends where it starts";
    EXPECT_EQ(t, 1.0f);
}

TEST(NavMeshLocalNeighbourhood, CollectsPolygonsThroughPortalsWithinTheRadius)
{
    RingLevel level;
    struct Case
    {
        const char* name;
        float centre[3];
        float radius;
        int maxResult;
        dtStatus status;
        std::vector<int> found;
    };
    // The portals of polygon 0 are 1.5 away from the centre, so a radius of 1.0 finds none and 1.6
    // finds both. The order is breadth first: 0 gives 3 and 1, then 3 gives 6, 1 gives 2, 6 gives
    // 7, 2 gives 5 and 7 gives 8. A smaller buffer therefore keeps the polygons reached in the
    // fewest steps.
    const Case cases[] = {
        {"no portal within reach", {1.5f, 0, 1.5f}, 1.0f, 8, DT_SUCCESS, {0}},
        // In link order, which follows the edges: north (polygon 3) before east (polygon 1).
        {"the two neighbours", {1.5f, 0, 1.5f}, 1.6f, 8, DT_SUCCESS, {0, 3, 1}},
        // The centre cell is left out; everything else around the ring is reached.
        {"the whole ring", {1.5f, 0, 1.5f}, 20.0f, 9, DT_SUCCESS, {0, 3, 1, 6, 2, 7, 5, 8}},
        {"room for three", {1.5f, 0, 1.5f}, 20.0f, 3, 0x40000010, {0, 3, 1}},
        {"room for none", {1.5f, 0, 1.5f}, 20.0f, 0, 0x40000010, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dtPolyRef refs[16], parents[16];
        int count = -1;
        EXPECT_EQ(level.query->findLocalNeighbourhood(level.ref(0), c.centre, c.radius, &level.filter, refs, parents,
                                                      &count, c.maxResult),
                  c.status);
        std::vector<dtPolyRef> want;
        for (int p : c.found)
            want.push_back(level.ref(p));
        ASSERT_EQ(std::vector<dtPolyRef>(refs, refs + std::max(count, 0)), want);
        // Each polygon's parent is the one it was reached from, which links to it.
        for (int i = 1; i < count; ++i)
            EXPECT_NE(std::find(refs, refs + i, parents[i]), refs + i);
        if (count > 0)
            EXPECT_EQ(parents[0], 0u);
    }
    const float centre[3] = {1, 0, 1}, bad[3] = {0, kNaN, 0};
    dtPolyRef refs[4];
    int count;
    EXPECT_EQ(level.query->findLocalNeighbourhood(0, centre, 1, &level.filter, refs, nullptr, &count, 4), 0x80000008u);
    EXPECT_EQ(level.query->findLocalNeighbourhood(level.ref(0), bad, 1, &level.filter, refs, nullptr, &count, 4),
              0x80000008u);
    EXPECT_EQ(level.query->findLocalNeighbourhood(level.ref(0), centre, kNaN, &level.filter, refs, nullptr, &count, 4),
              0x80000008u);
}

TEST(NavMeshWallSegments, WallsAndPortalsOfAPolygon)
{
    RingLevel level;
    struct Segment
    {
        float a[3], b[3];
        dtPolyRef ref;
    };
    // Without refs the query gets a null pointer and lists walls only. The local arrays hold 16
    // segments of two points each, so maxSegments must not be above 16.
    auto walls = [&](dtPolyRef ref, bool withRefs, int maxSegments, dtStatus* status) {
        float segments[16 * 6];
        dtPolyRef refs[16];
        int count = -1;
        *status = level.query->getPolyWallSegments(ref, &level.filter, segments, withRefs ? refs : nullptr, &count,
                                                   maxSegments);
        std::vector<Segment> out;
        for (int i = 0; i < count; ++i)
            out.push_back({{segments[i * 6], segments[i * 6 + 1], segments[i * 6 + 2]},
                           {segments[i * 6 + 3], segments[i * 6 + 4], segments[i * 6 + 5]},
                           withRefs ? refs[i] : 0});
        return out;
    };
    // A failed size check leaves just this lambda, before the loop can index past the shorter
    // list; the test goes on with the next call.
    auto expectSegments = [](const std::vector<Segment>& got, const std::vector<Segment>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "segment " << i);
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_NEAR(got[i].a[k], want[i].a[k], 1e-4f);
                EXPECT_NEAR(got[i].b[k], want[i].b[k], 1e-4f);
            }
            EXPECT_EQ(got[i].ref, want[i].ref);
        }
    };
    // Polygon 1 (x 3-6, z 0-3), edges from the last vertex on: south (the border), west, north (to
    // the excluded centre), east.
    dtStatus status;
    // With refs the north edge carries polygon 4's reference even though the filter leaves that
    // polygon out, so for a neighbour in the same tile a ref other than 0 does not mean the edge
    // can be crossed.
    expectSegments(walls(level.ref(1), true, 16, &status), {{{6, 0, 0}, {3, 0, 0}, 0},
                                                            {{3, 0, 0}, {3, 0, 3}, level.ref(0)},
                                                            {{3, 0, 3}, {6, 0, 3}, level.ref(4)},
                                                            {{6, 0, 3}, {6, 0, 0}, level.ref(2)}});
    EXPECT_EQ(status, DT_SUCCESS);
    // Without refs only walls: the border and the edge to the polygon the filter leaves out.
    expectSegments(walls(level.ref(1), false, 16, &status), {{{6, 0, 0}, {3, 0, 0}, 0}, {{3, 0, 3}, {6, 0, 3}, 0}});
    EXPECT_EQ(status, DT_SUCCESS);
    // The border is listed first, so it is the segment that stays when there is room for one.
    expectSegments(walls(level.ref(1), false, 1, &status), {{{6, 0, 0}, {3, 0, 0}, 0}});
    EXPECT_EQ(status, 0x40000010u);
    walls(0, true, 16, &status);
    EXPECT_EQ(status, 0x80000008u);
}

TEST(NavMeshWallSegments, ABorderEdgeHalfCoveredIsOnePortalAndOneWall)
{
    HalfPortalLevel level;
    level.poly(level.eastRef, 1).flags = 2;
    dtQueryFilter filter;
    filter.setIncludeFlags(1);
    float segments[8 * 6];
    dtPolyRef refs[8];
    int count = -1;
    EXPECT_EQ(level.query->getPolyWallSegments(level.westRef, &filter, segments, refs, &count, 8), DT_SUCCESS);
    // West tile's polygon: west (0,0)-(0,10), north (0,10)-(10,10), east (10,10)-(10,0), south; all border.
    std::vector<std::vector<float>> got;
    std::vector<dtPolyRef> gotRefs(refs, refs + count);
    for (int i = 0; i < count; ++i)
        got.push_back(std::vector<float>(segments + i * 6, segments + i * 6 + 6));
    // Three undivided border edges plus the two halves of the east edge. Across a tile border the
    // excluded neighbour's half comes back as a wall with ref 0, unlike the edge to an excluded
    // polygon within one tile.
    ASSERT_EQ(count, 5);
    // The east edge runs from z = 10 down to z = 0: the north half is a wall, the south half the
    // portal to the east tile's south cell.
    const std::vector<float> portal = {10, 0, 5, 10, 0, 0}, wall = {10, 0, 10, 10, 0, 5};
    int portals = 0, eastWalls = 0;
    for (int i = 0; i < count; ++i)
    {
        bool isPortal = true, isWall = true;
        for (int k = 0; k < 6; ++k)
        {
            // The tolerance is wider than elsewhere because Detour stores the part of an edge that
            // a link covers in bytes: half of the 10 units comes out as 127/255 or 128/255 of
            // them, about 4.98 or 5.02 instead of 5.
            isPortal = isPortal && std::fabs(got[i][k] - portal[k]) < 0.05f;
            isWall = isWall && std::fabs(got[i][k] - wall[k]) < 0.05f;
        }
        // Counts matches wherever they stand in the list, so the test does not depend on the order
        // of the segments, and a segment reported twice fails as well as a missing one.
        portals += isPortal && gotRefs[i] == (level.eastRef | 0) ? 1 : 0;
        eastWalls += isWall && gotRefs[i] == 0 ? 1 : 0;
    }
    EXPECT_EQ(portals, 1);
    EXPECT_EQ(eastWalls, 1);
}
