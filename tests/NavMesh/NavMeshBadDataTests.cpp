// Malformed tiles and sets are refused with a status before the mesh uses a byte of them.

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "tests/NavMesh/NavTestTiles.h"

using namespace navtest;

namespace
{
// The default tile has four ground polygons, 0 to 3; the connection adds polygon 4 and the tree
// adds bounding nodes. The corruption cases below index into these, so a change to this plan
// changes which element they hit.
TileSpec richTile()
{
    TileSpec plan;
    plan.tree = true;
    OffMeshSpec con;
    con.start[0] = 2; con.start[1] = 0; con.start[2] = 2;
    con.end[0] = 8; con.end[1] = 0; con.end[2] = 8;
    plan.offMesh = {con};
    return plan;
}

dtStatus addTo(TileBlob& blob)
{
    dtNavMesh* mesh = dtAllocNavMesh();
    const dtNavMeshParams params = gridParams(4, 64);
    EXPECT_EQ(mesh->init(&params, 4), DT_SUCCESS);
    // Flag 0 leaves the data with the caller, which holds it in a vector that outlives this mesh.
    // Adding a tile writes its links into the data, so a blob is used for one call only.
    const dtStatus status = mesh->addTile(blob.data(), blob.size, 0, 0, nullptr);
    dtFreeNavMesh(mesh);
    return status;
}
} // namespace

TEST(NavMeshBadData, CorruptedFieldsAreInvalidParameters)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        // Gets the blob and the section offsets worked out from its still intact header, so a case
        // that damages a count can't shift the offsets it writes to.
        std::function<void(TileBlob&, const TileLayout&)> corrupt;
    };
    auto poly = [](TileBlob& b, const TileLayout& l, int i) -> dtPoly& { return b.at<dtPoly>(l.polys)[i]; };
    // Some of the numbers: the eight detail triangles come two to a polygon, so a base of 7 would
    // reach for triangle 8, one past the end; a quad's detail vertices are 0 to 3, so 4 is out. A
    // neighbour is stored as index plus one, 0 meaning none, so with five polygons 7 names
    // nothing. A tree escape is a negated node count, and INT32_MIN has no positive counterpart to
    // negate it to.
    const Case cases[] = {
        {"vertex index past the vertices", [&](TileBlob& b, const TileLayout& l) { poly(b, l, 1).verts[2] = 200; }},
        {"neighbour past the polygons", [&](TileBlob& b, const TileLayout& l) { poly(b, l, 0).neis[1] = 7; }},
        {"seven vertices", [&](TileBlob& b, const TileLayout& l) { poly(b, l, 0).vertCount = 7; }},
        {"two vertices on a ground polygon", [&](TileBlob& b, const TileLayout& l) { poly(b, l, 0).vertCount = 2; }},
        {"three vertices on an off-mesh polygon",
         [&](TileBlob& b, const TileLayout& l) { poly(b, l, 4).vertCount = 3; }},
        {"area 32", [&](TileBlob& b, const TileLayout& l) { poly(b, l, 2).setArea(32); }},
        {"polygon type 2", [&](TileBlob& b, const TileLayout& l) { poly(b, l, 2).setType(2); }},
        {"detail triangle base past the triangles",
         [&](TileBlob& b, const TileLayout& l) { b.at<dtPolyDetail>(l.detailMeshes)[3].triBase = 7; }},
        {"detail vertex past the detail mesh",
         [&](TileBlob& b, const TileLayout& l) { b.at<dtDetailTri>(l.detailTris)[5].verts[1] = 4; }},
        {"fewer detail meshes than ground polygons",
         [&](TileBlob& b, const TileLayout&) { b.header()->detailMeshCount = 3; }},
        {"height-mesh triangle base past the triangles",
         [&](TileBlob& b, const TileLayout& l) {
             // The flag sends the tile through the height-mesh rules, which allow fewer detail
             // meshes but must still bound the ones present; the two detail cases above are
             // repeated under it.
             b.header()->flags = DT_TILE_HEIGHT_MESH;
             b.at<dtPolyDetail>(l.detailMeshes)[3].triBase = 7;
         }},
        {"height-mesh vertex past the detail mesh",
         [&](TileBlob& b, const TileLayout& l) {
             b.header()->flags = DT_TILE_HEIGHT_MESH;
             b.at<dtDetailTri>(l.detailTris)[5].verts[1] = 4;
         }},
        {"tree leaf past the polygons", [&](TileBlob& b, const TileLayout& l) { b.at<dtBVNode>(l.bvTree)[2].i = 9; }},
        {"tree leaf on the off-mesh polygon",
         [&](TileBlob& b, const TileLayout& l) { b.at<dtBVNode>(l.bvTree)[2].i = 4; }},
        {"tree escape past the end", [&](TileBlob& b, const TileLayout& l) { b.at<dtBVNode>(l.bvTree)[0].i = -6; }},
        {"tree escape of INT32_MIN",
         [&](TileBlob& b, const TileLayout& l) { b.at<dtBVNode>(l.bvTree)[0].i = INT32_MIN; }},
        {"tree bounds beyond 16 bits", [&](TileBlob& b, const TileLayout&) { b.header()->bvQuantFactor = 1e6f; }},
        {"non-finite tree bounds", [&](TileBlob& b, const TileLayout&) { b.header()->bmax[1] = nan; }},
        {"off-mesh polygon past the polygons",
         [&](TileBlob& b, const TileLayout& l) { b.at<dtOffMeshConnection>(l.offMeshCons)[0].poly = 5; }},
        {"off-mesh connection on a ground polygon",
         [&](TileBlob& b, const TileLayout& l) { b.at<dtOffMeshConnection>(l.offMeshCons)[0].poly = 1; }},
        {"non-finite off-mesh radius",
         [&](TileBlob& b, const TileLayout& l) { b.at<dtOffMeshConnection>(l.offMeshCons)[0].rad = nan; }},
        {"non-finite vertex", [&](TileBlob& b, const TileLayout& l) { b.at<float>(l.verts)[4] = nan; }},
        {"negative off-mesh cost override",
         [&](TileBlob& b, const TileLayout& l) { b.at<dtOffMeshConnection>(l.offMeshCons)[0].costModifier = -5; }},
        {"infinite off-mesh cost override",
         [&](TileBlob& b, const TileLayout& l) {
             b.at<dtOffMeshConnection>(l.offMeshCons)[0].costModifier = std::numeric_limits<float>::infinity();
         }},
        {"non-finite climb", [&](TileBlob& b, const TileLayout&) { b.header()->walkableClimb = nan; }},
        {"negative count", [&](TileBlob& b, const TileLayout&) { b.header()->detailVertCount = -1; }},
        {"off-mesh base past the polygons", [&](TileBlob& b, const TileLayout&) { b.header()->offMeshBase = 6; }},
        {"sections longer than the data", [&](TileBlob& b, const TileLayout&) { b.header()->maxLinkCount += 1; }},
        {"counts that overflow 32 bits", [&](TileBlob& b, const TileLayout&) { b.header()->maxLinkCount = 0x7fffffff; }},
    };
    TileBlob good = buildTile(richTile());
    // The unharmed tile has to load first; otherwise a refusal below could come from the plan
    // itself and prove nothing.
    ASSERT_EQ(addTo(good), DT_SUCCESS);
    for (const Case& c : cases)
    {
        TileBlob blob = buildTile(richTile());
        c.corrupt(blob, layoutOf(*blob.header()));
        // 0x80000008 is DT_FAILURE with DT_INVALID_PARAM, so a refusal for another reason, such as
        // running out of memory, does not pass.
        EXPECT_EQ(addTo(blob), 0x80000008u) << c.name;
    }
}

TEST(NavMeshBadData, HeightMeshTilesMayLeavePolygonsWithoutADetailMesh)
{
    // Only the height source reads a height-mesh tile's detail meshes; the polygons past them have
    // none, and the core takes heights from their own fans.
    TileSpec plan = richTile();
    plan.headerFlags = DT_TILE_HEIGHT_MESH;
    TileBlob full = buildTile(plan);
    const TileLayout from = layoutOf(*full.header());
    // The same tile with its last detail mesh dropped: every later section moves down 12 bytes.
    TileBlob blob;
    blob.size = full.size - static_cast<int>(sizeof(dtPolyDetail));
    blob.words.assign((static_cast<size_t>(blob.size) + 3) / 4, 0);
    // The detail vertices start right after the detail meshes, so stepping back one record gives
    // the start of the last mesh. What lies before it is copied in place, and what follows from
    // the detail vertices on is copied 12 bytes lower.
    const size_t cut = from.detailVerts - sizeof(dtPolyDetail);
    std::memcpy(blob.data(), full.data(), cut);
    std::memcpy(blob.data() + cut, full.data() + from.detailVerts, from.end - from.detailVerts);
    // The count must drop with the record, because the sections are located from the header's
    // counts. The same count of 3 without the height-mesh flag is refused in the test above.
    blob.header()->detailMeshCount = 3;
    EXPECT_EQ(addTo(blob), DT_SUCCESS);
}

TEST(NavMeshBadData, EveryTruncationOfATileIsRefused)
{
    TileBlob full = buildTile(richTile());
    for (int size = 0; size < full.size; ++size)
    {
        TileBlob cut;
        // One word more than needed, so that even size 0 gives a real pointer and the refusal has
        // to come from the size passed, not from a null pointer.
        cut.words.assign((size + 3) / 4 + 1, 0);
        std::memcpy(cut.data(), full.data(), size);
        cut.size = size;
        const dtStatus status = addTo(cut);
        EXPECT_TRUE(dtStatusFailed(status)) << size;
    }
}

TEST(NavMeshBadData, EveryTruncationOfASetIsRefusedBeforeAnyTileLoads)
{
    TileSpec east = richTile();
    east.x = 1;
    const dtNavMeshParams params = gridParams(4, 64);
    const std::vector<unsigned char> set =
        buildSet(params, {{1u << 8, tileBytes(buildTile(richTile()))}, {1u << 8 | 1u << 6, tileBytes(buildTile(east))}});
    for (size_t size = 0; size < set.size(); ++size)
    {
        // A heap copy of exactly `size` bytes, so a read past it is caught.
        std::vector<unsigned char> cut(set.begin(), set.begin() + static_cast<std::ptrdiff_t>(size));
        dtNavMesh* mesh = dtAllocNavMesh();
        const dtStatus status = mesh->initFromSet(cut.empty() ? nullptr : cut.data(), int(size));
        EXPECT_TRUE(dtStatusFailed(status)) << size;
        // Cuts that fall in the second tile still contain the whole first one, yet no tile may be
        // added: the set is checked to its end before anything loads.
        EXPECT_EQ(mesh->getTileCount(), 0) << size;
        dtFreeNavMesh(mesh);
    }
    dtNavMesh* mesh = dtAllocNavMesh();
    EXPECT_EQ(mesh->initFromSet(set.data(), int(set.size())), DT_SUCCESS);
    EXPECT_EQ(mesh->getTileCount(), 2);
    dtFreeNavMesh(mesh);
}

TEST(NavMeshBadData, UnalignedTileDataIsRefused)
{
    TileBlob blob = buildTile(TileSpec{});
    std::vector<uint32_t> shifted(blob.words.size() + 1);
    // Two bytes into an array of 4-byte words is never a multiple of 4. The array has one word to
    // spare, so the shifted copy still fits.
    unsigned char* at = reinterpret_cast<unsigned char*>(shifted.data()) + 2;
    std::memcpy(at, blob.data(), blob.size);
    dtNavMesh* mesh = dtAllocNavMesh();
    const dtNavMeshParams params = gridParams(4, 64);
    ASSERT_EQ(mesh->init(&params, 4), DT_SUCCESS);
    EXPECT_EQ(mesh->addTile(at, blob.size, 0, 0, nullptr), 0x80000008u);
    dtFreeNavMesh(mesh);
}
