// Links inside a tile, across tile borders and of off-mesh connections, made on add and freed on remove.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "tests/NavMesh/NavTestTiles.h"

using namespace navtest;

namespace
{
struct Mesh : TestMesh
{
    dtTileRef add(const TileSpec& plan)
    {
        const dtTileRef ref = TestMesh::add(plan);
        EXPECT_NE(ref, 0u);
        return ref;
    }
};

struct LinkRow
{
    dtPolyRef ref;
    int edge, side, bmin, bmax;
    bool operator==(const LinkRow& o) const
    {
        return ref == o.ref && edge == o.edge && side == o.side && bmin == o.bmin && bmax == o.bmax;
    }
};

std::vector<LinkRow> rows(const dtMeshTile* tile, int poly)
{
    std::vector<LinkRow> out;
    for (const dtLink& link : linksOf(tile, poly))
        out.push_back({link.ref, link.edge, link.side, link.bmin, link.bmax});
    return out;
}

std::vector<LinkRow> external(const dtMeshTile* tile, int poly)
{
    std::vector<LinkRow> out = rows(tile, poly);
    out.erase(std::remove_if(out.begin(), out.end(), [](const LinkRow& r) { return r.side == DT_NO_SIDE; }),
              out.end());
    return out;
}
} // namespace

TEST(NavMeshLinks, InternalLinksFollowTheNeighboursInEdgeOrder)
{
    Mesh m;
    const dtTileRef base = m.add(TileSpec{});
    const dtMeshTile* tile = m.mesh->getTileByRef(base);
    // Polygon 0 is the south-west cell: north neighbour 2 on edge 1, east neighbour 1 on edge 2.
    EXPECT_EQ(rows(tile, 0), (std::vector<LinkRow>{{base | 2, 1, 255, 0, 0}, {base | 1, 2, 255, 0, 0}}));
    EXPECT_EQ(rows(tile, 3), (std::vector<LinkRow>{{base | 2, 0, 255, 0, 0}, {base | 1, 3, 255, 0, 0}}));
}

TEST(NavMeshLinks, BorderEdgesLinkBothWaysWithThePortalTheyShare)
{
    Mesh m;
    TileSpec west;
    west.cellsX = 1;
    west.cellsZ = 1;
    TileSpec east = west;
    east.x = 1;
    east.cellsZ = 2;
    const dtTileRef w = m.add(west);
    const dtTileRef e = m.add(east);
    const dtMeshTile* wt = m.mesh->getTileByRef(w);
    const dtMeshTile* et = m.mesh->getTileByRef(e);
    // The west tile's east edge (edge 2) meets both halves of the east tile's west border.
    std::vector<LinkRow> got = external(wt, 0);
    std::sort(got.begin(), got.end(), [](const LinkRow& a, const LinkRow& b) { return a.ref < b.ref; });
    // The edge runs from z 10 down to z 0, so the lower half is the far half of the edge.
    EXPECT_EQ(got, (std::vector<LinkRow>{{e | 0, 2, 0, 127, 255}, {e | 1, 2, 0, 0, 127}}));
    // Each east polygon's edge lies wholly on the west edge.
    EXPECT_EQ(external(et, 0), (std::vector<LinkRow>{{w | 0, 0, 4, 0, 255}}));
    EXPECT_EQ(external(et, 1), (std::vector<LinkRow>{{w | 0, 0, 4, 0, 255}}));

    ASSERT_EQ(m.mesh->removeTile(e, nullptr, nullptr), DT_SUCCESS);
    EXPECT_TRUE(external(wt, 0).empty());
    EXPECT_EQ(m.mesh->getTileCount(), 1);
}

TEST(NavMeshLinks, BorderHeightsMeetWithinTwiceTheClimb)
{
    struct Case
    {
        float eastHeight;
        bool linked;
    };
    // Climb 0.5: level, within 2 x climb, just beyond, far above.
    const Case cases[] = {{0.0f, true}, {0.99f, true}, {1.01f, false}, {3.0f, false}};
    for (const Case& c : cases)
    {
        Mesh m;
        TileSpec west;
        TileSpec east;
        east.x = 1;
        east.height = c.eastHeight;
        const dtTileRef w = m.add(west);
        m.add(east);
        EXPECT_EQ(external(m.mesh->getTileByRef(w), 1).size(), c.linked ? 1u : 0u) << c.eastHeight;
    }
}

TEST(NavMeshLinks, OverlapSlabsTable)
{
    struct Case
    {
        const char* name;
        float amin[2], amax[2], bmin[2], bmax[2];
        bool overlap;
    };
    const Case cases[] = {
        {"same slab", {0, 0}, {10, 0}, {0, 0}, {10, 0}, true},
        {"touching ends only", {0, 0}, {5, 0}, {5, 0}, {10, 0}, false},
        {"overlap of 0.01 leaves nothing after 0.01 off each end", {0, 0}, {5.005f, 0}, {4.995f, 0}, {10, 0}, false},
        {"overlap of 0.02 leaves one point", {0, 0}, {5.01f, 0}, {4.99f, 0}, {10, 0}, true},
        {"crossing profiles", {0, 0}, {10, 4}, {0, 4}, {10, 0}, true},
        {"parallel within 2 x climb", {0, 0}, {10, 0}, {0, 0.9f}, {10, 0.9f}, true},
        {"parallel beyond 2 x climb", {0, 0}, {10, 0}, {0, 1.1f}, {10, 1.1f}, false},
        {"meeting at one end within the climb", {0, 0}, {10, 0}, {0, 3}, {10, 0.5f}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dtNavMesh::overlapSlabs(c.amin, c.amax, c.bmin, c.bmax, 0.01f, 0.5f), c.overlap) << c.name;
}

TEST(NavMeshLinks, BorderEdgesFartherThanOneHundredthApartDoNotLink)
{
    Mesh m;
    TileSpec west;
    TileSpec east;
    east.x = 1;
    TileBlob moved = buildTile(east);
    // Shift the east tile's west column of vertices by 0.02 along x.
    float* verts = moved.at<float>(layoutOf(*moved.header()).verts);
    for (int j = 0; j <= east.cellsZ; ++j)
        verts[(j * (east.cellsX + 1)) * 3] += 0.02f;
    const dtTileRef w = m.add(west);
    ASSERT_EQ(m.mesh->addTile(moved.data(), moved.size, 0, 0, nullptr), DT_SUCCESS);
    EXPECT_TRUE(external(m.mesh->getTileByRef(w), 1).empty());
}

TEST(NavMeshLinks, OffMeshConnectionsLinkTheirEndsToTheLandPolygons)
{
    Mesh m;
    TileSpec plan;
    OffMeshSpec both;
    both.start[0] = 2; both.start[1] = 0.2f; both.start[2] = 2;
    both.end[0] = 8; both.end[1] = 0; both.end[2] = 8;
    OffMeshSpec oneWayFar = both;
    oneWayFar.flags = 0;
    oneWayFar.end[0] = 8; oneWayFar.end[1] = 5; oneWayFar.end[2] = 8; // too high above the mesh
    plan.offMesh = {both, oneWayFar};
    const dtTileRef base = m.add(plan);
    const dtMeshTile* tile = m.mesh->getTileByRef(base);
    // Polygon 4 is the bidirectional connection: start on cell 0, end on cell 3.
    EXPECT_EQ(rows(tile, 4), (std::vector<LinkRow>{{base | 3, 1, 255, 0, 0}, {base | 0, 0, 255, 0, 0}}));
    EXPECT_EQ(rows(tile, 5), (std::vector<LinkRow>{{base | 0, 0, 255, 0, 0}}));
    // The land polygons link back: cell 0 to both starts, cell 3 to the bidirectional end.
    const std::vector<LinkRow> cell0 = rows(tile, 0);
    EXPECT_EQ(std::count(cell0.begin(), cell0.end(), LinkRow{base | 4, 255, 255, 0, 0}), 1);
    EXPECT_EQ(std::count(cell0.begin(), cell0.end(), LinkRow{base | 5, 255, 255, 0, 0}), 1);
    const std::vector<LinkRow> cell3 = rows(tile, 3);
    EXPECT_EQ(std::count(cell3.begin(), cell3.end(), LinkRow{base | 4, 255, 255, 0, 0}), 1);
    // The start vertex now sits on the mesh.
    EXPECT_FLOAT_EQ(tile->verts[tile->polys[4].verts[0] * 3 + 1], 0.0f);
}

TEST(NavMeshLinks, OffMeshConnectionsLandInTheNeighbourTile)
{
    Mesh m;
    TileSpec west;
    OffMeshSpec jump;
    jump.start[0] = 8; jump.start[1] = 0; jump.start[2] = 2;
    jump.end[0] = 12; jump.end[1] = 0; jump.end[2] = 2;
    jump.side = 0;
    west.offMesh = {jump};
    TileSpec east;
    east.x = 1;
    const dtTileRef w = m.add(west);
    const dtTileRef e = m.add(east);
    const dtMeshTile* wt = m.mesh->getTileByRef(w);
    const dtMeshTile* et = m.mesh->getTileByRef(e);
    // The end link carries the direction of the landing tile, the link back the direction of the start tile.
    EXPECT_EQ(rows(wt, 4), (std::vector<LinkRow>{{e | 0, 1, 0, 0, 0}, {w | 1, 0, 255, 0, 0}}));
    const std::vector<LinkRow> landing = rows(et, 0);
    EXPECT_EQ(std::count(landing.begin(), landing.end(), LinkRow{w | 4, 255, 4, 0, 0}), 1);

    ASSERT_EQ(m.mesh->removeTile(e, nullptr, nullptr), DT_SUCCESS);
    EXPECT_EQ(rows(wt, 4), (std::vector<LinkRow>{{w | 1, 0, 255, 0, 0}}));
}

TEST(NavMeshLinks, LinksThatFindNoFreeSlotAreNotMade)
{
    Mesh m;
    // The same tile with 3 link slots: the sections after the links move up.
    TileSpec plan;
    TileBlob full = buildTile(plan);
    const TileLayout l = layoutOf(*full.header());
    TileBlob few;
    dtMeshHeader h = *full.header();
    h.maxLinkCount = 3;
    const TileLayout fl = layoutOf(h);
    few.size = static_cast<int>(fl.end);
    few.words.assign((fl.end + 3) / 4, 0);
    std::memcpy(few.data(), full.data(), l.links);
    std::memcpy(few.data(), &h, sizeof(h));
    std::memcpy(few.data() + fl.detailMeshes, full.data() + l.detailMeshes, l.end - l.detailMeshes);
    dtTileRef ref = 0;
    ASSERT_EQ(m.mesh->addTile(few.data(), few.size, 0, 0, &ref), DT_SUCCESS);
    const dtMeshTile* tile = m.mesh->getTileByRef(ref);
    size_t total = 0;
    for (int p = 0; p < 4; ++p)
        total += linksOf(tile, p).size();
    EXPECT_EQ(total, 3u);
}
