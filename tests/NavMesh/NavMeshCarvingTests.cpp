// Carving: the obstacle hull, the welded polygon set and its cutting, the carved tile data, and the
// TileCarver's tile passes on a scene's NavMesh asset (restore when an obstacle leaves, either
// registration order giving the same tile, a failed restore kept and retried).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/NavMesh/Carving/CarvePolySet.h"
#include "Runtime/NavMesh/Carving/CarvedTileData.h"
#include "Runtime/NavMesh/Carving/TileCarver.h"
#include "Runtime/NavMesh/Core/NavAlloc.h"
#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "Runtime/NavMesh/Core/NavMeshTiles.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "tests/NavMesh/NavPeer.h"
#include "tests/NavMesh/NavTestTiles.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ManagerTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

namespace
{
using namespace navtest;
using ovrintest::LogCapture;

// Holds carved tile data, which comes from the navigation allocator and so has to go back through
// dtFree, not delete. Once a mesh has taken the data, the test must set the pointer to null, or
// the block would be freed twice.
struct OwnedData
{
    unsigned char* data = nullptr;
    int size = 0;
    ~OwnedData() { dtFree(data); }
};

// A 20-unit tile of 10 x 10 two-unit cells at the origin's cell: centre (10, 0, 10).
TileSpec RoomTile()
{
    // Later expectations build on these numbers: the tile's area is 20 x 20 = 400, and a box of
    // half-width 1 grown by the radius of 0.5 takes 3 x 3 = 9 of it.
    TileSpec plan;
    plan.size = 20.0f;
    plan.cellsX = 10;
    plan.cellsZ = 10;
    return plan;
}

CarveShape Box(const Vector3f& position, const Vector3f& extents, float yawDegrees = 0.0f,
               const Vector3f& scale = Vector3f(1, 1, 1))
{
    CarveShape shape;
    // The angle comes in degrees and the quaternion wants radians; the turn is about y, so the box
    // stays upright.
    shape.localToWorld.SetTRS(position, AxisAngleToQuaternion(Vector3f(0, 1, 0), yawDegrees * kPI / 180.0f),
                              scale);
    shape.extents = extents;
    return shape;
}

// Carves a view of blob by the shapes in the given order.
unsigned char* CarveBlob(TileBlob& blob, const std::vector<CarveShape>& shapes, int& size)
{
    // The view points into the blob rather than holding the tile itself, so the blob must outlive
    // the carving. The returned data is a separate block that belongs to the caller; null means
    // the carving was refused.
    dtMeshTile view;
    if (!MakeCarveTileView(blob.data(), blob.size, view))
        return nullptr;
    std::vector<Matrix4x4f> matrices;
    std::vector<Vector3f> extents;
    std::vector<MinMaxAABB> footprints;
    for (const CarveShape& shape : shapes)
    {
        matrices.push_back(shape.localToWorld);
        extents.push_back(shape.extents);
        footprints.push_back(ComputeCarveFootprint(shape));
    }
    return CarveTile(view, static_cast<int>(shapes.size()), matrices.data(), extents.data(),
                     footprints.data(), size);
}

// What every carved tile must be: accepted by the validating loader, with convex ground polygons of
// 3 to 6 vertices. Returns their walkable area (x, z).
float CheckCarvedTile(unsigned char* data, int size, bool carved = true)
{
    dtMeshTile view;
    EXPECT_TRUE(MakeCarveTileView(data, size, view));
    // EXPECT_TRUE records a failure but does not leave the function, so a view that was refused
    // must stop here before its null header is read.
    if (view.header == nullptr)
        return 0.0f;
    // A tile rebuilt by carving has no bounding tree. Callers that may pass a baked tile set
    // carved to false, since that one can have nodes.
    if (carved)
        EXPECT_EQ(view.header->bvNodeCount, 0);
    float area = 0.0f;
    for (int p = 0; p < view.header->polyCount; ++p)
    {
        const dtPoly& poly = view.polys[p];
        if (poly.getType() != DT_POLYTYPE_GROUND)
            continue;
        EXPECT_GE(poly.vertCount, 3);
        EXPECT_LE(poly.vertCount, 6);
        for (int i = 0; i < poly.vertCount; ++i)
        {
            // Corners are taken with their neighbours round the end, so vertex 0 of a quad is
            // tested with 3 and 1. A value above 0 means the corner turns the expected way; 0
            // would be a straight angle and a negative value a dent.
            const Vector3f a(&view.verts[poly.verts[(i + poly.vertCount - 1) % poly.vertCount] * 3]);
            const Vector3f b(&view.verts[poly.verts[i] * 3]);
            const Vector3f c(&view.verts[poly.verts[(i + 1) % poly.vertCount] * 3]);
            EXPECT_GT(CarveArea2(a, b, c), 0.0f) << "polygon " << p << " vertex " << i;
        }
        // The area is summed over a fan from vertex 0, n - 2 triangles for n vertices: a quad
        // gives (0, 1, 2) and (0, 2, 3).
        const Vector3f origin(&view.verts[poly.verts[0] * 3]);
        for (int i = 1; i + 1 < poly.vertCount; ++i)
            area += 0.5f * CarveArea2(origin, Vector3f(&view.verts[poly.verts[i] * 3]),
                                      Vector3f(&view.verts[poly.verts[i + 1] * 3]));
    }
    return area;
}

TEST(CarveHull, TheAxisAlignedBoxIsGrownByTheAgentAndATurnedBoxGetsFootprintPlanes)
{
    const float centre[3] = {10, 0, 10};
    const CarveShape unit = Box(Vector3f(10, 0, 10), Vector3f(1, 1, 1));
    CarveHull hull;
    // Growing the half size 1 by the radius 0.5 gives 1.5 sideways. Downwards the agent's height
    // of 2 is added, 1 + 2 = 3, because a walker on ground below the box would hit it with its
    // head; the top stays at 1.
    ASSERT_TRUE(BuildCarveHull(unit, ComputeCarveFootprint(unit), centre, 0.5f, 2.0f, hull));
    ASSERT_EQ(hull.planeCount, 6);
    // -x, +x, -y, +y, -z, +z: the box [-1.5, 1.5] x [-3, 1] x [-1.5, 1.5] around the centre.
    const float bounds[6] = {1.5f, 1.5f, 3.0f, 1.0f, 1.5f, 1.5f};
    for (int k = 0; k < 6; ++k)
    {
        // Planes come in pairs, one pair per axis, so k / 2 is the axis: planes 2 and 3 are -y and
        // +y. The fourth number is minus the distance from the centre along the normal, hence the
        // sign change below.
        Vector3f normal(hull.planes[k]);
        EXPECT_NEAR(std::fabs(normal[k / 2]), 1.0f, 1e-6f) << k;
        EXPECT_NEAR(-hull.planes[k][3], bounds[k], 1e-5f) << "plane " << k;
    }

    struct Case
    {
        float yaw;
        int planes;
    };
    for (const Case& c : {Case{0, 6}, Case{9.5f, 6}, Case{45, 10}, Case{90, 6}})
    {
        const CarveShape turned = Box(Vector3f(10, 0, 10), Vector3f(1, 1, 2), c.yaw);
        // The same hull object is filled again for each case, so the builder has to reset
        // planeCount rather than add to it. A turn of 9.5 degrees adds nothing to the six box
        // planes; at 45 degrees four more come, 6 + 4 = 10.
        ASSERT_TRUE(BuildCarveHull(turned, ComputeCarveFootprint(turned), centre, 0.5f, 2.0f, hull));
        EXPECT_EQ(hull.planeCount, c.planes) << "yaw " << c.yaw;
        if (c.planes == 10)
        {
            // After the box: the footprint's two x planes and two z planes, y stays covered.
            EXPECT_EQ(Vector3f(hull.planes[6]), Vector3f(-1, 0, 0));
            EXPECT_EQ(Vector3f(hull.planes[7]), Vector3f(1, 0, 0));
            EXPECT_EQ(Vector3f(hull.planes[8]), Vector3f(0, 0, -1));
            EXPECT_EQ(Vector3f(hull.planes[9]), Vector3f(0, 0, 1));
        }
    }
    // A zero scale on any axis: no hull.
    const CarveShape flat = Box(Vector3f(10, 0, 10), Vector3f(1, 1, 1), 0, Vector3f(1, 0, 1));
    EXPECT_FALSE(BuildCarveHull(flat, ComputeCarveFootprint(flat), centre, 0.5f, 2.0f, hull));
}

TEST(CarvePolySet, WeldsOnAGridThatDividesAUnitAndReportsVertexOverflow)
{
    // A 48-unit tile: q = 48 / 16384, 1 / q = 341.33, so the grid step is 1/341.
    CarvePolySet set(48.0f / 16384.0f);
    // 1 / q is rounded down to a whole number, 341, so a unit holds a whole number of steps and
    // points at whole coordinates lie on the grid.
    EXPECT_FLOAT_EQ(set.GetQuantum(), 1.0f / 341.0f);
    const float step = 1.0f / 341.0f;
    const uint16_t a = set.AddVertex(Vector3f(1.0f, 0.0f, 2.0f));
    // Each coordinate is rounded by itself: offsets of 0.4, -0.3 and 0.2 steps go back to the same
    // grid point, while 0.6 of a step on one axis is enough for another vertex.
    EXPECT_EQ(set.AddVertex(Vector3f(1.0f + 0.4f * step, -0.3f * step, 2.0f + 0.2f * step)), a);
    EXPECT_NE(set.AddVertex(Vector3f(1.0f + 0.6f * step, 0.0f, 2.0f)), a);
    EXPECT_NE(set.AddVertex(Vector3f(1.0f, 0.0f, 2.0f - 0.6f * step)), a);
    EXPECT_EQ(set.GetVertices().size(), 3u);

    CarvePolySet full(1.0f / 64.0f);
    for (int i = 0; i < CarvePolySet::kMaxVertices; ++i)
        full.AppendVertex(Vector3f(static_cast<float>(i), 0, 0));
    EXPECT_FALSE(full.HasOverflowed());
    // The extra point has to be one the set does not hold, as a point that welds to an existing
    // vertex needs no room. The overflow is only flagged: the vertex is not stored and the count
    // stays at the limit.
    full.AddVertex(Vector3f(-5, 0, 0));
    EXPECT_TRUE(full.HasOverflowed());
    EXPECT_EQ(full.GetVertices().size(), static_cast<size_t>(CarvePolySet::kMaxVertices));
}

TEST(CarvePolySet, MergingRefusesSevenVerticesAndNearlyCollinearJunctions)
{
    auto piece = [](std::initializer_list<Vector3f> points)
    {
        CarvePiece p;
        for (const Vector3f& point : points)
            p.points[p.count++] = point;
        return p;
    };
    // Two halves of a square (the polygons' winding: (0,0) (0,1) (1,1) (1,0) in x, z).
    const CarvePiece first = piece({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}});
    const CarvePiece second = piece({{0, 0, 0}, {1, 0, 1}, {1, 0, 0}});
    CarvePiece merged;
    // The shared diagonal is named by both pieces in opposite directions, and the join drops its
    // two doubled ends: 3 + 3 - 2 = 4 vertices.
    ASSERT_TRUE(MergeConvexPolygons(first, second, merged));
    EXPECT_EQ(merged.count, 4);
    std::vector<CarvePiece> pieces = {first, second};
    MergePieces(pieces);
    EXPECT_EQ(pieces.size(), 1u);

    const CarvePiece pentagon = piece({{0, 0, 0}, {0, 0, 2}, {1, 0, 3}, {2, 0, 2}, {2, 0, 0}});
    const CarvePiece quad = piece({{0, 0, 0}, {2, 0, 0}, {2, 0, -1}, {0, 0, -1}});
    // 5 + 4 - 2 = 7, and a navigation polygon holds at most 6.
    EXPECT_FALSE(MergeConvexPolygons(pentagon, quad, merged)) << "7 vertices";
    // Joined, the two triangles leave a straight angle at (1, 0).
    const CarvePiece left = piece({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
    const CarvePiece right = piece({{1, 0, 0}, {0, 0, 1}, {2, 0, 0}});
    // The count would be fine, 3 + 3 - 2 = 4, but (0, 0), (1, 0) and (2, 0) lie on one line, and a
    // corner without a turn fails the convexity that CheckCarvedTile asks of carved ground.
    EXPECT_FALSE(MergeConvexPolygons(left, right, merged)) << "collinear";
}

TEST(CarvePolySet, PolygonsOutsideKeepTheirPlaceInsideOnesVanishAndAWallSplitsASquare)
{
    TileSpec plan = RoomTile();
    plan.cellsX = 1;
    plan.cellsZ = 1;
    TileBlob blob = buildTile(plan);
    dtMeshTile view;
    ASSERT_TRUE(MakeCarveTileView(blob.data(), blob.size, view));
    const float centre[3] = {10, 0, 10};
    auto hullOf = [&](const CarveShape& shape)
    {
        CarveHull hull;
        EXPECT_TRUE(BuildCarveHull(shape, ComputeCarveFootprint(shape), centre, 0.5f, 2.0f, hull));
        return hull;
    };

    CarvePolySet outside(20.0f / 16384.0f);
    ASSERT_TRUE(FillCarvePolySetFromTile(&view, outside, centre));
    const CarveHull far = hullOf(Box(Vector3f(40, 0, 40), Vector3f(1, 1, 1)));
    EXPECT_FALSE(outside.CarveByHulls(&far, 1));
    ASSERT_EQ(outside.GetPolygons().size(), 1u);
    EXPECT_EQ(outside.GetPolygons()[0].carved, 0);

    CarvePolySet inside(20.0f / 16384.0f);
    ASSERT_TRUE(FillCarvePolySetFromTile(&view, inside, centre));
    // Half size 15 grown by 0.5 reaches past the tile's 10 on all four sides, so nothing of the
    // polygon is left; a set that ends up empty still reports a change.
    const CarveHull all = hullOf(Box(Vector3f(10, 0, 10), Vector3f(15, 1, 15)));
    EXPECT_TRUE(inside.CarveByHulls(&all, 1));
    EXPECT_TRUE(inside.GetPolygons().empty());

    // A wall across the middle, along z: two convex pieces, each merged from triangles.
    CarvePolySet split(20.0f / 16384.0f);
    ASSERT_TRUE(FillCarvePolySetFromTile(&view, split, centre));
    // Grown, the wall spans x from -1.5 to 1.5 about the centre and reaches past the tile in z,
    // which leaves two strips 8.5 wide, each a quad once its pieces are merged.
    const CarveHull wall = hullOf(Box(Vector3f(10, 0, 10), Vector3f(1, 1, 30)));
    EXPECT_TRUE(split.CarveByHulls(&wall, 1));
    split.Finalize();
    ASSERT_EQ(split.GetPolygons().size(), 2u);
    for (const CarvePoly& poly : split.GetPolygons())
    {
        EXPECT_EQ(poly.vertexCount, 4);
        EXPECT_EQ(poly.carved, 1);
        EXPECT_EQ(split.GetOrigins()[0], 0);
    }
}

TEST(CarveTile, ABoxInARoomCutsAHoleTheSearchGoesAround)
{
    TileBlob blob = buildTile(RoomTile());
    OwnedData carved;
    carved.data = CarveBlob(blob, {Box(Vector3f(10, 0, 10), Vector3f(1, 1, 1))}, carved.size);
    ASSERT_NE(carved.data, nullptr);
    // The hole is the box grown by the radius: 3 x 3.
    EXPECT_NEAR(CheckCarvedTile(carved.data, carved.size), 400.0f - 9.0f, 1e-2f);

    // Vertices after compaction are dense, and polygons across an edge name each other.
    dtMeshTile view;
    ASSERT_TRUE(MakeCarveTileView(carved.data, carved.size, view));
    for (int p = 0; p < view.header->polyCount; ++p)
        for (int e = 0; e < view.polys[p].vertCount; ++e)
        {
            // A neighbour is stored as the polygon index plus one: 0 is no neighbour, and with
            // DT_EXT_LINK set the edge is a portal to another tile. Neither names a polygon in
            // this tile, so both are skipped.
            const uint16_t nei = view.polys[p].neis[e];
            if (nei == 0 || (nei & DT_EXT_LINK) != 0)
                continue;
            const dtPoly& other = view.polys[nei - 1];
            bool back = false;
            for (int k = 0; k < other.vertCount; ++k)
                back = back || other.neis[k] == p + 1;
            EXPECT_TRUE(back) << p << " -> " << nei - 1;
        }

    // The mesh takes the carved tile (it owns it from then on) and the search walks around the hole.
    TestMesh mesh(4, gridParams(4, 256, 20.0f));
    ASSERT_EQ(mesh.mesh->addTile(carved.data, carved.size, DT_TILE_FREE_DATA, 0, nullptr), DT_SUCCESS);
    // The mesh frees the data from here on; leaving the pointer would make OwnedData free it a
    // second time.
    carved.data = nullptr;
    dtNavMeshQuery query;
    ASSERT_EQ(query.init(mesh.mesh, 2048), DT_SUCCESS);
    dtQueryFilter filter;
    const float start[3] = {6, 0, 10}, end[3] = {14, 0, 10}, extents[3] = {0.1f, 1, 0.1f},
                inHole[3] = {10, 0, 10};
    dtPolyRef startRef = 0, endRef = 0, holeRef = 0;
    float point[3];
    query.findNearestPoly(start, extents, &filter, &startRef, point);
    query.findNearestPoly(end, extents, &filter, &endRef, point);
    query.findNearestPoly(inHole, extents, &filter, &holeRef, point);
    EXPECT_EQ(holeRef, 0u) << "nothing walkable inside the hole";
    const PathResult path = runSearch(&query, startRef, endRef, start, end, filter);
    ASSERT_EQ(path.status, DT_SUCCESS);
    float corners[3 * 16];
    unsigned char flags[16];
    dtPolyRef refs[16];
    int count = 0;
    ASSERT_TRUE(dtStatusSucceed(query.findStraightPath(
        start, end, path.path.data(), static_cast<int>(path.path.size()), corners, flags, refs, &count, 16)));
    // From (6, 10) to the hole's corner at (8.5, 11.5) is the root of 6.25 + 2.25, about 2.92,
    // then 3 along the side and 2.92 again: about 8.83, against 8 straight through.
    float length = 0.0f;
    for (int i = 1; i < count; ++i)
        length += Magnitude(Vector3f(&corners[i * 3]) - Vector3f(&corners[(i - 1) * 3]));
    // Along one side of the 3 x 3 hole, round its two corners.
    EXPECT_NEAR(length, 2.0f * std::sqrt(2.5f * 2.5f + 1.5f * 1.5f) + 3.0f, 0.1f);
}

TEST(CarveTile, TilesTooWideAndSetsTooLargeAreRefusedWithAnError)
{
    LogCapture capture;
    TileSpec wide = RoomTile();
    wide.size = 20000.0f;
    wide.cellsX = wide.cellsZ = 1;
    TileBlob wideBlob = buildTile(wide);
    OwnedData refused;
    refused.data = CarveBlob(wideBlob, {Box(Vector3f(100, 0, 100), Vector3f(1, 1, 1))}, refused.size);
    EXPECT_EQ(refused.data, nullptr);
    EXPECT_EQ(refused.size, 0);
    EXPECT_TRUE(capture.HasMessageContaining("NavMesh carving failed. Tile width 20000"));

    // 256 x 256 vertices: more than 16-bit indices can name once anything is cut.
    TileSpec dense = RoomTile();
    dense.size = 256.0f;
    // 255 cells have 256 vertices along a side, and 256 x 256 = 65536 is one more than the limit
    // of 65535.
    dense.cellsX = dense.cellsZ = 255;
    TileBlob denseBlob = buildTile(dense);
    OwnedData overflow;
    overflow.data = CarveBlob(denseBlob, {Box(Vector3f(100, 0, 100), Vector3f(1, 1, 1))}, overflow.size);
    EXPECT_EQ(overflow.data, nullptr);
    EXPECT_TRUE(
        capture.HasMessageContaining("NavMesh carving failed. Too many vertices created (more than 65535)"));
}

// Carved tile data written from a hand-made set.
class CarvedTileDataTest : public ::testing::Test
{
protected:
    const float centre[3] = {10, 0, 10};
    // Positions in a carve set are relative to the tile's centre, so x = -9.5 lies at 0.5 in the
    // world. The points run in the winding that gives ground polygons a positive area.
    static CarvePiece Triangle(float x, float z, float size)
    {
        CarvePiece piece;
        piece.points[0] = Vector3f(x, 0, z);
        piece.points[1] = Vector3f(x, 0, z + size);
        piece.points[2] = Vector3f(x + size, 0, z);
        piece.count = 3;
        return piece;
    }
};

TEST_F(CarvedTileDataTest, FourThousandNinetySixPolygonsAreWrittenAndOneMoreIsRefused)
{
    TileBlob blob = buildTile(RoomTile());
    dtMeshTile view;
    ASSERT_TRUE(MakeCarveTileView(blob.data(), blob.size, view));
    for (const int count : {kMaxCarvedPolygons, kMaxCarvedPolygons + 1})
    {
        CarvePolySet set(20.0f / 16384.0f);
        // The triangles are 0.2 wide and 0.25 apart, so they share no vertex or edge and can't be
        // merged below the count asked for. They fill 64 rows of 64; the extra one starts row 64
        // at z = 6.5, still inside the tile's 10.
        for (int i = 0; i < count; ++i)
            set.AddPiece(Triangle(-9.5f + 0.25f * static_cast<float>(i % 64),
                                  -9.5f + 0.25f * static_cast<float>(i / 64), 0.2f),
                         0);
        set.Finalize();
        LogCapture capture;
        OwnedData out;
        out.data = BuildCarvedTileData(out.size, set, view, centre);
        if (count == kMaxCarvedPolygons)
        {
            ASSERT_NE(out.data, nullptr);
            EXPECT_EQ(reinterpret_cast<dtMeshHeader*>(out.data)->polyCount, count);
            CheckCarvedTile(out.data, out.size);
        }
        else
        {
            EXPECT_EQ(out.data, nullptr);
            EXPECT_EQ(out.size, 0);
            EXPECT_TRUE(capture.HasMessageContaining(
                "NavMesh carving failed. Too many polygons created (4097 where maximum is 4096)"));
        }
    }
}

TEST_F(CarvedTileDataTest, FanFlagsPortalsOffMeshConnectionsAndHeightMeshIndices)
{
    TileSpec plan = RoomTile();
    OffMeshSpec jump;
    jump.start[0] = 2;
    jump.start[1] = 0;
    jump.start[2] = 2;
    jump.end[0] = 30;
    jump.end[1] = 0;
    jump.end[2] = 2;
    OffMeshSpec ladder = jump;
    ladder.start[2] = 5;
    ladder.end[2] = 5;
    plan.offMesh = {jump, ladder};
    TileBlob blob = buildTile(plan);
    dtMeshTile view;
    ASSERT_TRUE(MakeCarveTileView(blob.data(), blob.size, view));

    CarvePolySet set(20.0f / 16384.0f);
    // A carved triangle; a carved quad whose east edge (z decreasing) lies on the max-x border; the
    // same quad 0.02 inside the border.
    set.AddPiece(Triangle(-9, -9, 1), 3);
    CarvePiece quad;
    quad.points[0] = Vector3f(8, 0, 0);
    quad.points[1] = Vector3f(8, 0, 1);
    quad.points[2] = Vector3f(10, 0, 1);
    quad.points[3] = Vector3f(10, 0, 0);
    quad.count = 4;
    set.AddPiece(quad, 4);
    CarvePiece inner = quad;
    for (int i = 0; i < 4; ++i)
        inner.points[i] += Vector3f(-0.02f, 0, 4);
    set.AddPiece(inner, 4);
    set.Finalize();
    // The count of ground vertices. The ends of the connections are put after them, two for each:
    // connection 1 gets vertices v + 2 and v + 3, and polygon 3 + 1 = 4 after the three ground
    // polygons.
    const int v = static_cast<int>(set.GetVertices().size());
    OwnedData out;
    out.data = BuildCarvedTileData(out.size, set, view, centre);
    ASSERT_NE(out.data, nullptr);
    CheckCarvedTile(out.data, out.size);
    dtMeshTile carved;
    ASSERT_TRUE(MakeCarveTileView(out.data, out.size, carved));

    // Edge flags take two bits an edge, 1 marking a boundary. A lone triangle has three: 1 + 4 +
    // 16 = 21. A quad splits along 0-2, so triangle (0, 1, 2) has its first two edges on the
    // outline, 1 + 4 = 5, and (0, 2, 3) its last two, 4 + 16 = 20.
    EXPECT_EQ(carved.detailMeshes[0].triCount, 1);
    EXPECT_EQ(carved.detailTris[carved.detailMeshes[0].triBase].edgeFlags, 21);
    EXPECT_EQ(carved.detailMeshes[1].triCount, 2);
    EXPECT_EQ(carved.detailTris[carved.detailMeshes[1].triBase].edgeFlags, 5);
    EXPECT_EQ(carved.detailTris[carved.detailMeshes[1].triBase + 1].edgeFlags, 20);
    // Edge 2 of the quad runs from (20, 11) to (20, 10) in the world.
    EXPECT_EQ(carved.polys[1].neis[2], 0x8000);
    EXPECT_EQ(carved.polys[2].neis[2], 0);

    ASSERT_EQ(carved.header->offMeshConCount, 2);
    EXPECT_EQ(carved.header->offMeshBase, 3);
    EXPECT_EQ(carved.header->polyCount, 5);
    EXPECT_EQ(carved.header->vertCount, v + 4);
    for (int i = 0; i < 2; ++i)
    {
        const dtOffMeshConnection& con = carved.offMeshCons[i];
        const dtPoly& poly = carved.polys[3 + i];
        EXPECT_EQ(con.poly, 3 + i);
        EXPECT_EQ(poly.getType(), DT_POLYTYPE_OFFMESH_CONNECTION);
        EXPECT_EQ(poly.verts[0], v + 2 * i);
        EXPECT_EQ(poly.verts[1], v + 2 * i + 1);
        EXPECT_EQ(Vector3f(&carved.verts[poly.verts[0] * 3]), Vector3f(con.pos));
        EXPECT_EQ(Vector3f(&carved.verts[poly.verts[1] * 3]), Vector3f(con.pos + 3));
    }

    // A height-mesh tile: an uncut polygon keeps its detail indices, with the edge flags cleared.
    TileSpec heights = RoomTile();
    heights.headerFlags = DT_TILE_HEIGHT_MESH;
    TileBlob heightBlob = buildTile(heights);
    dtMeshTile heightView;
    ASSERT_TRUE(MakeCarveTileView(heightBlob.data(), heightBlob.size, heightView));
    // Set by hand so that the clearing can be seen; a tile whose flags were already 0 would pass
    // either way.
    heightView.detailTris[0].edgeFlags = 7;
    CarvePolySet uncut(20.0f / 16384.0f);
    ASSERT_TRUE(FillCarvePolySetFromTile(&heightView, uncut, centre));
    uncut.Finalize();
    OwnedData heightOut;
    heightOut.data = BuildCarvedTileData(heightOut.size, uncut, heightView, centre);
    ASSERT_NE(heightOut.data, nullptr);
    dtMeshTile heightCarved;
    ASSERT_TRUE(MakeCarveTileView(heightOut.data, heightOut.size, heightCarved));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(heightCarved.detailTris[0].verts[k], heightView.detailTris[0].verts[k]);
    EXPECT_EQ(heightCarved.detailTris[0].edgeFlags, 0);
}

// Carving on the scene's NavMesh asset, 2 x 1 tiles of 20 units, driven by obstacles on game objects.
class TileCarverTest : public ovrintest::ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        TileSpec west = RoomTile(), east = RoomTile();
        east.x = 1;
        // 256 polygons a tile need 8 bits, so here the slot starts at bit 8 and the salt at bit
        // 10, unlike the references of a mesh with 64 polygons a tile.
        m_Set = buildSet(gridParams(4, 256, 20.0f), {{1u << 10, tileBytes(buildTile(west))},
                                                     {1u << 10 | 1u << 8, tileBytes(buildTile(east))}});
        m_Asset = CreateObjectFromCode<NavMesh>();
        m_Asset->SetMeshData(m_Set.data(), m_Set.size());
        m_Settings = CreateObjectFromCode<NavMeshSettings>();
        // The order counts: the slot and the asset come first, since loading the settings is what
        // gives the manager its mesh, and the carver comes with it.
        SetGameManagerSlot(kNavMeshSettingsSlot, m_Settings);
        m_Settings->SetNavMesh(m_Asset);
        m_Settings->AfterLoad(0);
        ASSERT_TRUE(GetNavMeshManager()->HasNavMesh());
        ASSERT_NE(Carver(), nullptr);
    }
    void TearDown() override
    {
        // Obstacles and agents go while the managers they are registered with still exist; the
        // asset goes last, after the settings that point to it.
        m_Scene.reset();
        ManagerTest::TearDown();
        Object::DeleteObject(m_Asset);
    }
    static TileCarver* Carver() { return GetNavMeshManager()->GetTileCarver(); }
    dtNavMesh& Mesh() const { return *m_Settings->GetInternalNavMesh(); }
    NavMeshObstacle& MakeObstacle(const Vector3f& position, float threshold = 0.0f)
    {
        GameObject& gameObject = m_Scene->MakeGameObject("box");
        gameObject.FindTransform()->SetPosition(position);
        NavMeshObstacle& obstacle = m_Scene->AddComponent<NavMeshObstacle>(gameObject);
        obstacle.m_Carve = true;
        obstacle.m_Radius = 1.0f;
        obstacle.m_Height = 1.0f;
        obstacle.m_MoveThreshold = threshold;
        // The fields are set before the activation, which is when the obstacle registers, so it
        // starts out as a carving one.
        gameObject.Activate();
        return obstacle;
    }
    static void Move(NavMeshObstacle& obstacle, const Vector3f& position)
    {
        obstacle.GetGameObject().FindTransform()->SetPosition(position);
    }
    // Whether the slot holds its baked tile, byte for byte outside the links the mesh writes.
    bool IsBaked(int slot) const
    {
        const dtMeshTile* tile = Mesh().getTile(slot);
        const unsigned char* baked = nullptr;
        int size = 0;
        if (tile->header == nullptr ||
            dtStatusFailed(dtGetSetTileData(m_Set.data(), int(m_Set.size()), slot, &baked, &size)))
            return false;
        // The size is compared first, so the vertex compare runs only on tiles of equal length.
        // Then come the vertices, which lie straight after the header at 12 bytes each, and the
        // polygon count. Links are left out because the mesh fills them in after loading.
        return tile->dataSize == size &&
               std::memcmp(tile->verts, baked + sizeof(dtMeshHeader), 12 * size_t(tile->header->vertCount)) ==
                   0 &&
               tile->header->polyCount == reinterpret_cast<const dtMeshHeader*>(baked)->polyCount;
    }
    std::vector<unsigned char> TileBytes(int slot) const
    {
        const dtMeshTile* tile = Mesh().getTile(slot);
        const unsigned char* begin = reinterpret_cast<const unsigned char*>(tile->verts);
        return std::vector<unsigned char>(begin, begin + 12 * tile->header->vertCount);
    }

    std::vector<unsigned char> m_Set;
    NavMesh* m_Asset = nullptr;
    NavMeshSettings* m_Settings = nullptr;
    std::unique_ptr<ovrintest::TestScene> m_Scene = std::make_unique<ovrintest::TestScene>();
};

TEST_F(TileCarverTest, AnObstacleCarvesItsTileAndTheTileHealsWhenItMovesOnOrGoes)
{
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(10, 0, 10));
    EXPECT_TRUE(obstacle.IsCarving());
    EXPECT_FALSE(obstacle.IsInCrowd()) << "a carving obstacle is no crowd cylinder";
    EXPECT_TRUE(Carver()->Update());
    EXPECT_FALSE(IsBaked(0));
    EXPECT_TRUE(IsBaked(1));
    EXPECT_NEAR(CheckCarvedTile(Mesh().getTile(0)->data, Mesh().getTile(0)->dataSize), 400.0f - 9.0f, 1e-2f);
    EXPECT_FALSE(Carver()->Update()) << "nothing changed";

    // Over to the east tile: the west one is restored, the east one carved, in one update.
    Move(obstacle, Vector3f(30, 0, 10));
    EXPECT_TRUE(Carver()->Update());
    EXPECT_TRUE(IsBaked(0));
    EXPECT_FALSE(IsBaked(1));

    // Removing the only obstacle restores its tile.
    obstacle.GetGameObject().SetActive(false);
    EXPECT_EQ(obstacle.GetCarvingIndex(), -1);
    EXPECT_TRUE(Carver()->Update());
    EXPECT_TRUE(IsBaked(0));
    EXPECT_TRUE(IsBaked(1));
}

TEST_F(TileCarverTest, TouchingTilesSmallMovesAndDepthDecideWhatIsCut)
{
    // The east face of the footprint, grown by the radius 0.5, touches the east tile only at x = 20 -
    // 0.5: the box [17.5, 19.5] with the tile box from 19.5 on.
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(18.5f, 0, 10), 0.5f);
    EXPECT_TRUE(Carver()->Update());
    EXPECT_FALSE(IsBaked(0));
    EXPECT_TRUE(IsBaked(1)) << "a footprint that only touches the tile box does not restore or carve it";

    const std::vector<unsigned char> before = TileBytes(0);
    Move(obstacle, Vector3f(18.1f, 0, 10));
    EXPECT_FALSE(Carver()->Update()) << "0.4 is within the move threshold";
    // From 18.1 this is a step of only 0.2, but from 18.5, where the tile was last cut, it is 0.6.
    // The threshold of 0.5 is measured from the last cut, so slow drifting adds up and can't
    // escape it.
    Move(obstacle, Vector3f(17.9f, 0, 10));
    EXPECT_TRUE(Carver()->Update());
    EXPECT_NE(TileBytes(0), before);

    // Height: the tile's box is grown by the radius at the top only.
    struct Case
    {
        float y;
        bool carves;
    };
    // The first height is 0.4 past touching, which the 0.5 added on top still covers; the second
    // is 0.01 past touching below, where nothing is added.
    for (const Case& c : {Case{1.0f + 1.0f + 0.4f, true}, Case{-1.0f - 1.0f - 0.01f, false}})
    {
        Move(obstacle, Vector3f(10, c.y, 10));
        Carver()->Update();
        EXPECT_EQ(IsBaked(0), !c.carves) << "obstacle at height " << c.y;
    }
}

TEST_F(TileCarverTest, EitherRegistrationOrderGivesTheSameTile)
{
    std::vector<unsigned char> tiles[2];
    for (int order = 0; order < 2; ++order)
    {
        // The two holes overlap, 7.5 to 10.5 and 9 to 12 in x, so cutting one after the other
        // could leave different pieces for each order; the tile must not depend on it.
        const Vector3f first = order == 0 ? Vector3f(9, 0, 9) : Vector3f(10.5f, 0, 10.2f);
        const Vector3f second = order == 0 ? Vector3f(10.5f, 0, 10.2f) : Vector3f(9, 0, 9);
        NavMeshObstacle& a = MakeObstacle(first);
        NavMeshObstacle& b = MakeObstacle(second);
        EXPECT_TRUE(Carver()->Update());
        const dtMeshTile* tile = Mesh().getTile(0);
        CheckCarvedTile(tile->data, tile->dataSize);
        const unsigned char* begin = reinterpret_cast<const unsigned char*>(tile->verts);
        // Everything after the header but the links, which the mesh fills in.
        tiles[order].assign(begin, reinterpret_cast<const unsigned char*>(tile->links));
        const unsigned char* details = reinterpret_cast<const unsigned char*>(tile->detailMeshes);
        tiles[order].insert(tiles[order].end(), details,
                            static_cast<const unsigned char*>(tile->data + tile->dataSize));
        // Both leave before the next round, so that round also starts from the baked tile;
        // otherwise four obstacles would cut it.
        a.GetGameObject().SetActive(false);
        b.GetGameObject().SetActive(false);
        EXPECT_TRUE(Carver()->Update());
        EXPECT_TRUE(IsBaked(0));
    }
    EXPECT_EQ(tiles[0], tiles[1]);
}

TEST_F(TileCarverTest, AFailedRestoreKeepsTheTileIsLoggedOnceAndIsRetried)
{
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(10, 0, 10));
    ASSERT_TRUE(Carver()->Update());
    const std::vector<unsigned char> carved = TileBytes(0);

    // The asset's stored data no longer holds the baked tile.
    const std::vector<unsigned char> broken(m_Set.size(), 0);
    // Only the stored bytes are replaced. Create is not called, so the running mesh keeps its
    // carved tile, and the restore finds no baked tile to read.
    m_Asset->SetMeshData(broken.data(), broken.size());
    LogCapture capture;
    Move(obstacle, Vector3f(50, 0, 10));
    EXPECT_FALSE(Carver()->Update());
    EXPECT_FALSE(Carver()->Update());
    ASSERT_NE(Mesh().getTile(0)->header, nullptr) << "the tile stays until its replacement is in";
    EXPECT_EQ(TileBytes(0), carved);
    EXPECT_EQ(capture.CountMessagesContaining("NavMesh carving could not restore tile 0"), 1u);
    EXPECT_EQ(Carver()->GetFailedSlots(), std::vector<int>{0});

    // The slot stayed on the failed list, so good data alone is enough for the next Update to heal
    // it, without an obstacle moving.
    m_Asset->SetMeshData(m_Set.data(), m_Set.size());
    EXPECT_TRUE(Carver()->Update());
    EXPECT_TRUE(IsBaked(0));
    EXPECT_TRUE(Carver()->GetFailedSlots().empty());
    EXPECT_EQ(capture.CountMessagesContaining("NavMesh carving could not restore tile 0"), 1u);
}

TEST_F(TileCarverTest, ACarvedTileTheMeshCannotTakeLeavesTheBakedTileInPlace)
{
    // The mesh names at most 256 polygons a tile; a small hole in each of the hundred cells cuts
    // more pieces than that.
    std::vector<NavMeshObstacle*> obstacles;
    for (int i = 0; i < 100; ++i)
    {
        NavMeshObstacle& obstacle = MakeObstacle(
            Vector3f(1.0f + 2.0f * static_cast<float>(i % 10), 0, 1.0f + 2.0f * static_cast<float>(i / 10)));
        // Grown by 0.5, a radius of 0.2 gives a hole 1.4 wide in a 2-unit cell: a rim of 0.3 is
        // left all round, so each cell breaks into several pieces. The setters act on an obstacle
        // that is already active, ahead of the first Update.
        obstacle.SetRadius(0.2f);
        obstacle.SetHeight(1.0f);
        obstacles.push_back(&obstacle);
    }
    LogCapture capture;
    EXPECT_TRUE(Carver()->Update());
    EXPECT_TRUE(
        capture.HasMessageContaining("NavMesh carving failed. The mesh cannot take the carved tile 0"));
    EXPECT_TRUE(IsBaked(0)) << "the tile stays whole rather than going";
    // The failed list is for restores that must be retried; here the baked tile went back in, so
    // there is nothing to retry.
    EXPECT_TRUE(Carver()->GetFailedSlots().empty());

    // With fewer holes the tile is carved again.
    for (size_t i = 10; i < obstacles.size(); ++i)
        obstacles[i]->GetGameObject().SetActive(false);
    EXPECT_TRUE(Carver()->Update());
    EXPECT_FALSE(IsBaked(0));
    CheckCarvedTile(Mesh().getTile(0)->data, Mesh().getTile(0)->dataSize);
}

TEST_F(TileCarverTest, ThePausedFrameCarvesAndCarvingOffOrNonFiniteInputCutsNothing)
{
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(10, 0, 10));
    GetNavMeshManager()->Step(0.0f);
    EXPECT_FALSE(IsBaked(0)) << "a paused frame still carves";

    obstacle.m_Carve = false;
    // m_Carve is written directly, so AfterLoad is needed to apply it: the obstacle leaves the
    // carver and joins the crowd. It is in one or the other, not in both.
    obstacle.AfterLoad(0);
    EXPECT_FALSE(obstacle.IsCarving());
    EXPECT_TRUE(obstacle.IsInCrowd());
    GetNavMeshManager()->Step(0.0f);
    EXPECT_TRUE(IsBaked(0));

    obstacle.m_Carve = true;
    obstacle.AfterLoad(0);
    EXPECT_TRUE(obstacle.IsCarving());
    EXPECT_FALSE(obstacle.IsInCrowd());
    obstacle.GetGameObject().FindTransform()->SetLocalScale(Vector3f(1, 0, 1));
    GetNavMeshManager()->Step(0.0f);
    EXPECT_TRUE(IsBaked(0)) << "a flat box cuts nothing";
    Move(obstacle, Vector3f(NAN, 0, 10));
    GetNavMeshManager()->Step(0.0f);
    EXPECT_TRUE(IsBaked(0));
}
TEST_F(TileCarverTest, AnAgentWalksAroundTheBoxWhileItBlocksAndStraightThroughOnceItHasGone)
{
    // A wall across the west tile, open only at its far end (z from 17.5 on, after growing).
    NavMeshObstacle& wall = MakeObstacle(Vector3f(10, 0, 7));
    // A half length of 10 about z = 7 reaches to 17, and 17.5 once grown; at the other end the
    // wall goes past the tile's edge at 0, so only the high end is open.
    wall.GetGameObject().FindTransform()->SetLocalScale(Vector3f(1, 1, 10));
    GameObject& walker = m_Scene->MakeGameObject("agent");
    walker.FindTransform()->SetPosition(Vector3f(5, 0, 5));
    NavMeshAgent& agent = m_Scene->AddComponent<NavMeshAgent>(walker);
    walker.Activate();
    NavMeshManager& manager = *GetNavMeshManager();
    manager.Step(0.0f);
    ASSERT_FALSE(IsBaked(0));
    ASSERT_TRUE(agent.SetDestination(Vector3f(35, 0, 5)));
    float highest = 0.0f;
    int frames = 0;
    for (; frames < 600 && Magnitude(walker.FindTransform()->GetPosition() - Vector3f(35, 0, 5)) > 0.1f;
         ++frames)
    {
        manager.Step(0.05f);
        const Vector3f at = walker.FindTransform()->GetPosition();
        highest = std::max(highest, at.z);
        // The hole is 8.5 to 11.5 in x and up to 17.5 in z; the test is 0.1 tighter, so that
        // rounding along its edge doesn't count as entering.
        EXPECT_FALSE(at.x > 8.6f && at.x < 11.4f && at.z < 17.4f)
            << "inside the carved wall at frame " << frames;
    }
    EXPECT_LT(frames, 600) << "the agent reaches its target in the east tile";
    EXPECT_GT(highest, 17.0f) << "round the open end";

    // The wall gone, the way back is straight.
    wall.GetGameObject().SetActive(false);
    // The tile is still carved at this point; the first Step below restores it, and the agent has
    // to profit from that although its destination was set earlier.
    ASSERT_TRUE(agent.SetDestination(Vector3f(5, 0, 5)));
    highest = 0.0f;
    for (frames = 0;
         frames < 600 && Magnitude(walker.FindTransform()->GetPosition() - Vector3f(5, 0, 5)) > 0.1f;
         ++frames)
    {
        manager.Step(0.05f);
        highest = std::max(highest, walker.FindTransform()->GetPosition().z);
    }
    EXPECT_TRUE(IsBaked(0));
    EXPECT_LT(frames, 600);
    EXPECT_LT(highest, 5.5f);
}
// The peer rebuilds the tile with the footprint marked unwalkable (so its erosion grows the hole by the
// agent radius, as our hull does): the tile's walkable area and the path round the hole agree within
// 5 %.
float GroundArea(const dtMeshTile& tile)
{
    return CheckCarvedTile(tile.data, tile.dataSize, tile.header->bvNodeCount == 0);
}

float PathLength(const dtNavMesh& mesh, const float* start, const float* end)
{
    dtNavMeshQuery query;
    if (dtStatusFailed(query.init(&mesh, 2048)))
        return 0.0f;
    dtQueryFilter filter;
    const float extents[3] = {0.5f, 2.0f, 0.5f};
    dtPolyRef startRef = 0, endRef = 0;
    float a[3], b[3];
    query.findNearestPoly(start, extents, &filter, &startRef, a);
    query.findNearestPoly(end, extents, &filter, &endRef, b);
    // The ends used are the nearest points on the mesh, not the ones passed in, and the length is
    // summed over the corners of the straightened path. 0 comes back when the query can't be set
    // up.
    const PathResult path = runSearch(&query, startRef, endRef, a, b, filter);
    float corners[3 * 32];
    unsigned char flags[32];
    dtPolyRef refs[32];
    int count = 0;
    query.findStraightPath(a, b, path.path.data(), static_cast<int>(path.path.size()), corners, flags, refs,
                           &count, 32);
    float length = 0.0f;
    for (int i = 1; i < count; ++i)
        length += Magnitude(Vector3f(&corners[i * 3]) - Vector3f(&corners[(i - 1) * 3]));
    return length;
}

TEST(CarvingAgainstThePeer, TheWalkableAreaAndThePathRoundTheHoleAgreeWithTheTileRebuiltUnwalkable)
{
    PeerProcess peer(OVRIN_NAVMESH_PEER);
    SoupBuilder soup;
    // Four tiles of 32 cells of 0.3 each way: a tile is 9.6 wide, so tile (1, 1) spans 9.6 to
    // 19.2.
    const float levelSize = 4 * 32 * 0.3f;
    soup.floor(0, 0, levelSize, levelSize, 0);
    soup.plan.maxTiles = 16;
    // On the cell grid: x and z from 13.2 to 15.6 in tile (1, 1).
    const CarveShape box = Box(Vector3f(14.4f, 0, 14.4f), Vector3f(1.2f, 1, 1.2f));
    // Built before the box is added to the plan, so this level is the whole floor; the second
    // build differs only in the box.
    const PeerLevel baked = buildPeerLevel(peer, soup.plan);
    soup.plan.unwalkableBoxes = {13.2f, -1.0f, 13.2f, 15.6f, 1.0f, 15.6f};
    const PeerLevel rebuilt = buildPeerLevel(peer, soup.plan);
    ASSERT_TRUE(baked.built);
    ASSERT_TRUE(rebuilt.built);

    auto load = [](const PeerLevel& level)
    {
        const std::vector<unsigned char> set = toNavSet(level);
        dtNavMesh* mesh = dtAllocNavMesh();
        EXPECT_EQ(mesh->initFromSet(set.data(), static_cast<int>(set.size())), DT_SUCCESS);
        return std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)>(mesh, dtFreeNavMesh);
    };
    auto ours = load(baked);
    auto theirs = load(rebuilt);
    const dtMeshTile* tile = ours->getTileAt(1, 1, 0);
    ASSERT_NE(tile, nullptr);
    const float bakedArea = GroundArea(*tile);
    const Matrix4x4f matrix = box.localToWorld;
    const MinMaxAABB footprint = ComputeCarveFootprint(box);
    int size = 0;
    unsigned char* carved = CarveTile(*tile, 1, &matrix, &box.extents, &footprint, size);
    ASSERT_NE(carved, nullptr);
    // The reference is read while the tile is still in the mesh, and given back to addTile so that
    // the carved tile takes the same slot and salt. After removeTile the old tile pointer is no
    // longer used; the tile is looked up again.
    const dtTileRef ref = ours->getTileRef(tile);
    ours->removeTile(ref, nullptr, nullptr);
    ASSERT_EQ(ours->addTile(carved, size, DT_TILE_FREE_DATA, ref, nullptr), DT_SUCCESS);

    const float ourArea = GroundArea(*ours->getTileAt(1, 1, 0));
    const float theirArea = GroundArea(*theirs->getTileAt(1, 1, 0));
    EXPECT_NEAR(ourArea, theirArea, 0.05f * theirArea);
    EXPECT_NEAR(bakedArea - ourArea, 3.6f * 3.6f, 0.05f) << "our hole: the box grown by the radius 0.6";
    RecordProperty("hole_ours", std::to_string(bakedArea - ourArea));
    RecordProperty("hole_peer", std::to_string(bakedArea - theirArea));

    const float start[3] = {10.5f, 0, 14.4f}, end[3] = {18.3f, 0, 14.4f};
    const float ourPath = PathLength(*ours, start, end), theirPath = PathLength(*theirs, start, end);
    // The hole spans 12.6 to 16.2 both ways. Each slanted leg covers 2.1 by 1.8, about 2.77, and
    // the side is 3.6, so the way round is about 9.13 against 7.8 straight through.
    EXPECT_GT(ourPath, 7.8f + 0.1f) << "round the hole";
    EXPECT_NEAR(ourPath, theirPath, 0.05f * theirPath);
    // Into the neighbouring tiles: the carved tile's border portals link to them again.
    const float west[3] = {5.0f, 0, 14.4f}, east[3] = {30.0f, 0, 14.4f};
    // From 18.3 to 30 is 11.7 in a straight line, over the border at 19.2, so this length needs
    // the link there to be back.
    EXPECT_NEAR(PathLength(*ours, end, east), 11.7f, 0.01f);
    const float ourWest = PathLength(*ours, west, end), theirWest = PathLength(*theirs, west, end);
    EXPECT_NEAR(ourWest, theirWest, 0.05f * theirWest);
}
} // namespace
