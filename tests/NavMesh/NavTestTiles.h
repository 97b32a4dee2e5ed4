/*
 * Builds navigation tiles as raw bytes from a small plan and hands them to a mesh or packs them
 * into a set. buildTile fills in the header counts first, layoutOf turns them into section
 * offsets, and the sections are then written at those offsets, so the counts must be final before
 * a section pointer is taken. TestMesh keeps the blobs it adds, since the mesh goes on pointing
 * into them, while buildSet copies tile bytes behind a set header. runSearch and linksOf read
 * results back for comparison.
 */
#pragma once
// Tiles and sets written byte by byte for the core's tests: a grid of square ground polygons with a
// fan detail mesh, optional tree and off-mesh connections, placed at its cell of a grid whose cells
// are `size` wide from the world origin.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "Runtime/NavMesh/Core/NavMeshTiles.h"

namespace navtest
{
struct OffMeshSpec
{
    float start[3];
    float end[3];
    float radius = 0.5f;
    uint8_t flags = DT_OFFMESH_CON_BIDIR;
    uint8_t side = DT_NO_SIDE;
    uint8_t area = 2;
};

struct TileSpec
{
    // x counts tiles along world x and y counts them along world z. With size 10, x = 1 puts the
    // tile's west edge at world x 10.
    int x = 0, y = 0, layer = 0;
    float size = 10.0f;
    int cellsX = 2, cellsZ = 2;
    float height = 0.0f;
    float climb = 0.5f;
    bool tree = false;
    uint32_t magic = DT_NAVMESH_MAGIC;
    int32_t version = DT_NAVMESH_VERSION;
    uint32_t headerFlags = 0;
    std::vector<OffMeshSpec> offMesh;
};

// Blob storage stays 4-byte aligned.
struct TileBlob
{
    std::vector<uint32_t> words;
    // Length of the tile in bytes. words is rounded up to whole 4-byte units and so may be
    // slightly longer.
    int size = 0;
    unsigned char* data() { return reinterpret_cast<unsigned char*>(words.data()); }
    dtMeshHeader* header() { return reinterpret_cast<dtMeshHeader*>(words.data()); }
    template <class T> T* at(size_t offset) { return reinterpret_cast<T*>(data() + offset); }
};

// Byte offsets of the sections, from the header's counts.
struct TileLayout
{
    size_t verts, polys, links, detailMeshes, detailVerts, detailTris, bvTree, offMeshCons, end;
};

// Each offset is the one before it plus that section's element size times its count, so the order
// here is the order in the blob. 12 is a vertex of three floats: a 2 by 2 tile without connections
// has 9 vertices, which puts polys 108 bytes after verts.
inline TileLayout layoutOf(const dtMeshHeader& h)
{
    TileLayout l;
    l.verts = sizeof(dtMeshHeader);
    l.polys = l.verts + 12 * size_t(h.vertCount);
    l.links = l.polys + sizeof(dtPoly) * size_t(h.polyCount);
    l.detailMeshes = l.links + sizeof(dtLink) * size_t(h.maxLinkCount);
    l.detailVerts = l.detailMeshes + sizeof(dtPolyDetail) * size_t(h.detailMeshCount);
    l.detailTris = l.detailVerts + 12 * size_t(h.detailVertCount);
    l.bvTree = l.detailTris + sizeof(dtDetailTri) * size_t(h.detailTriCount);
    l.offMeshCons = l.bvTree + sizeof(dtBVNode) * size_t(h.bvNodeCount);
    l.end = l.offMeshCons + sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount);
    return l;
}

// Polygon p = i + j * cellsX covers cell (i, j); its edges run west (0), north (1), east (2), south (3).
inline TileBlob buildTile(const TileSpec& s)
{
    // Ground polygons come first and connection polygons after them, so connection c is polygon
    // ground + c. offMeshBase and con.poly below both rely on this.
    const int ground = s.cellsX * s.cellsZ;
    const int offMesh = static_cast<int>(s.offMesh.size());
    dtMeshHeader h = {};
    h.magic = s.magic;
    h.version = s.version;
    h.x = s.x;
    h.y = s.y;
    h.layer = s.layer;
    h.polyCount = ground + offMesh;
    // Grid corners first, then two ends per connection: 2 by 2 cells give 9 corners, so the first
    // connection owns vertices 9 and 10.
    h.vertCount = (s.cellsX + 1) * (s.cellsZ + 1) + 2 * offMesh;
    h.maxLinkCount = ground * 6 + offMesh * 4;
    h.detailMeshCount = ground;
    // Both triangles of a square use its own corners, so detailVertCount stays 0 and the detail
    // vertex section is empty.
    h.detailTriCount = ground * 2;
    h.bvNodeCount = s.tree ? ground + 1 : 0;
    h.offMeshConCount = offMesh;
    h.offMeshBase = ground;
    h.flags = s.headerFlags;
    h.walkableHeight = 2.0f;
    h.walkableRadius = 0.5f;
    h.walkableClimb = s.climb;
    const float x0 = s.x * s.size, z0 = s.y * s.size;
    const float bmin[3] = {x0, s.height - 1.0f, z0}, bmax[3] = {x0 + s.size, s.height + 1.0f, z0 + s.size};
    std::memcpy(h.bmin, bmin, sizeof(bmin));
    std::memcpy(h.bmax, bmax, sizeof(bmax));
    h.bvQuantFactor = 4.0f;

    const TileLayout l = layoutOf(h);
    TileBlob blob;
    blob.size = static_cast<int>(l.end);
    // Rounded up to whole words and zeroed. The link section is not written below; the mesh fills
    // it when the tile is added.
    blob.words.assign((l.end + 3) / 4, 0);
    std::memcpy(blob.data(), &h, sizeof(h));

    const float cw = s.size / s.cellsX, cd = s.size / s.cellsZ;
    float* verts = blob.at<float>(l.verts);
    auto vertexIndex = [&](int i, int j) { return static_cast<uint16_t>(i + j * (s.cellsX + 1)); };
    for (int j = 0; j <= s.cellsZ; ++j)
        for (int i = 0; i <= s.cellsX; ++i)
        {
            float* v = &verts[vertexIndex(i, j) * 3];
            v[0] = x0 + i * cw;
            v[1] = s.height;
            v[2] = z0 + j * cd;
        }
    dtPoly* polys = blob.at<dtPoly>(l.polys);
    dtPolyDetail* details = blob.at<dtPolyDetail>(l.detailMeshes);
    dtDetailTri* tris = blob.at<dtDetailTri>(l.detailTris);
    for (int j = 0; j < s.cellsZ; ++j)
        for (int i = 0; i < s.cellsX; ++i)
        {
            const int p = i + j * s.cellsX;
            dtPoly& poly = polys[p];
            // Index 0 is a real link, so an empty list has to be marked with DT_NULL_LINK.
            poly.firstLink = DT_NULL_LINK;
            poly.vertCount = 4;
            poly.verts[0] = vertexIndex(i, j);
            poly.verts[1] = vertexIndex(i, j + 1);
            poly.verts[2] = vertexIndex(i + 1, j + 1);
            poly.verts[3] = vertexIndex(i + 1, j);
            // An inner neighbour is stored as its index plus one, because 0 means a closed edge;
            // an outer edge stores DT_EXT_LINK with the direction of the adjoining tile. In a 2 by
            // 2 tile polygon 1 gets 1 (polygon 0) to the west, 4 (polygon 3) to the north, and
            // external links to the east and south.
            poly.neis[0] = i > 0 ? uint16_t(p - 1 + 1) : uint16_t(DT_EXT_LINK | 4);
            poly.neis[1] = j + 1 < s.cellsZ ? uint16_t(p + s.cellsX + 1) : uint16_t(DT_EXT_LINK | 2);
            poly.neis[2] = i + 1 < s.cellsX ? uint16_t(p + 1 + 1) : uint16_t(DT_EXT_LINK | 0);
            poly.neis[3] = j > 0 ? uint16_t(p - s.cellsX + 1) : uint16_t(DT_EXT_LINK | 6);
            poly.flags = 1;
            poly.setArea(0);
            poly.setType(DT_POLYTYPE_GROUND);
            details[p] = {0, static_cast<uint32_t>(p * 2), 0, 2};
            // Edge flags as the peer reads them, two bits an edge (v0-v1, v1-v2, v2-v0), 1 on the
            // polygon's boundary: the diagonal 0-2 is the only inner edge.
            tris[p * 2] = {{0, 1, 2}, 0x01 | 0x04};
            // Here the diagonal is the first edge, so its two bits stay clear, while 2-3 and 3-0
            // are marked at bits 2 and 4.
            tris[p * 2 + 1] = {{0, 2, 3}, 0x04 | 0x10};
        }
    if (s.tree)
    {
        // A root over everything, then one leaf per polygon.
        dtBVNode* nodes = blob.at<dtBVNode>(l.bvTree);
        // Node bounds are steps from the tile's minimum corner: a width of 10 at factor 4 gives
        // 40, and the height of 2 between bmin and bmax gives 8.
        const uint16_t top = static_cast<uint16_t>(s.size * h.bvQuantFactor);
        const uint16_t height = static_cast<uint16_t>(2.0f * h.bvQuantFactor);
        // A negative index marks an inner node and says how far to skip when its box is not
        // touched. With 4 polygons, -5 leads from node 0 straight past the last leaf.
        nodes[0] = {{0, 0, 0}, {top, height, top}, -(ground + 1)};
        for (int j = 0; j < s.cellsZ; ++j)
            for (int i = 0; i < s.cellsX; ++i)
            {
                const int p = i + j * s.cellsX;
                // The 4 here has to equal bvQuantFactor. In a 2 by 2 tile of size 10, polygon 3
                // spans 20 to 40 on both ground axes.
                nodes[1 + p] = {{uint16_t(i * cw * 4), 0, uint16_t(j * cd * 4)},
                                {uint16_t((i + 1) * cw * 4), height, uint16_t((j + 1) * cd * 4)},
                                p};
            }
    }
    dtOffMeshConnection* cons = blob.at<dtOffMeshConnection>(l.offMeshCons);
    for (int c = 0; c < offMesh; ++c)
    {
        const OffMeshSpec& plan = s.offMesh[c];
        const uint16_t v = static_cast<uint16_t>((s.cellsX + 1) * (s.cellsZ + 1) + 2 * c);
        std::memcpy(&verts[v * 3], plan.start, 12);
        std::memcpy(&verts[(v + 1) * 3], plan.end, 12);
        dtPoly& poly = polys[ground + c];
        poly.firstLink = DT_NULL_LINK;
        poly.vertCount = 2;
        poly.verts[0] = v;
        poly.verts[1] = static_cast<uint16_t>(v + 1);
        // One flag bit per area, so area 2 gives flag 4, apart from the ground's flag 1.
        poly.flags = 1u << plan.area;
        poly.setArea(plan.area);
        poly.setType(DT_POLYTYPE_OFFMESH_CONNECTION);
        dtOffMeshConnection& con = cons[c];
        std::memcpy(con.pos, plan.start, 12);
        std::memcpy(con.pos + 3, plan.end, 12);
        con.rad = plan.radius;
        con.costModifier = -1.0f;
        con.poly = static_cast<uint16_t>(ground + c);
        con.flags = plan.flags;
        con.side = plan.side;
    }
    return blob;
}

// Two neighbouring tiles too far apart in height to link, joined only by a two-way jump from the
// west tile's cell 1 (at height 5) down onto the east tile's cell 0: polygon 4 of the west tile.
struct JumpTiles
{
    TileSpec west, east;
};
// The tiles meet at x = 10, where a step of 5 exceeds the climb of 0.5. The jump's ends at x 8 and
// 12 fall into the cells 5 to 10 and 10 to 15, both in the first row.
inline JumpTiles jumpTiles()
{
    JumpTiles tiles;
    tiles.west.height = 5.0f;
    OffMeshSpec jump;
    jump.start[0] = 8; jump.start[1] = 5; jump.start[2] = 2;
    jump.end[0] = 12; jump.end[1] = 0; jump.end[2] = 2;
    jump.radius = 1.0f;
    jump.flags = DT_OFFMESH_CON_BIDIR;
    // Side 0 is the +x direction, the same as the east edges' external links, and points at the
    // tile that holds the landing end.
    jump.side = 0;
    tiles.west.offMesh = {jump};
    tiles.east.x = 1;
    return tiles;
}

struct SetEntry
{
    dtTileRef tileRef;
    std::vector<unsigned char> bytes;
};

inline std::vector<unsigned char> tileBytes(TileBlob blob)
{
    return std::vector<unsigned char>(blob.data(), blob.data() + blob.size);
}

// The origin stays at zero. size has to match TileSpec::size, or the tiles' bounds will not fall
// on the mesh's grid.
inline dtNavMeshParams gridParams(int maxTiles = 16, int maxPolys = 64, float size = 10.0f)
{
    dtNavMeshParams p = {};
    p.tileWidth = size;
    p.tileHeight = size;
    p.maxTiles = maxTiles;
    p.maxPolys = maxPolys;
    return p;
}

// The header's tile count is the number of entries unless given.
inline std::vector<unsigned char> buildSet(const dtNavMeshParams& params, const std::vector<SetEntry>& entries,
                                           int32_t version = DT_NAVMESH_SET_VERSION, int32_t tileCount = INT32_MIN)
{
    // INT32_MIN stands for "not given", which leaves 0, other negative counts and counts too large
    // for the entries free to be written.
    dtNavMeshSetHeader header = {DT_NAVMESH_SET_MAGIC, version,
                                 tileCount == INT32_MIN ? static_cast<int32_t>(entries.size()) : tileCount, params};
    std::vector<unsigned char> out(sizeof(header));
    std::memcpy(out.data(), &header, sizeof(header));
    for (const SetEntry& entry : entries)
    {
        dtNavMeshTileHeader th = {entry.tileRef, static_cast<int32_t>(entry.bytes.size())};
        // Kept as an offset because the resize may move the buffer. Entries follow one another
        // without padding.
        const size_t at = out.size();
        out.resize(at + sizeof(th) + entry.bytes.size());
        std::memcpy(out.data() + at, &th, sizeof(th));
        if (!entry.bytes.empty())
            std::memcpy(out.data() + at + sizeof(th), entry.bytes.data(), entry.bytes.size());
    }
    return out;
}

// A mesh of `slots` slots whose tiles (added with flags 0) stay alive in the fixture.
struct TestMesh
{
    explicit TestMesh(int slots = 16, const dtNavMeshParams& params = gridParams(16, 64))
    {
        mesh = dtAllocNavMesh();
        initStatus = mesh->init(&params, slots);
    }
    // The body runs before the members are destroyed, so the mesh goes while the blobs it points
    // into still exist.
    ~TestMesh() { dtFreeNavMesh(mesh); }
    TestMesh(const TestMesh&) = delete;
    TestMesh& operator=(const TestMesh&) = delete;
    // 0 when the mesh refuses the tile.
    dtTileRef add(const TileSpec& plan)
    {
        // The blob is kept even when the mesh refuses it, so blobs.back() is the last tile tried,
        // not necessarily one in the mesh.
        blobs.push_back(std::make_unique<TileBlob>(buildTile(plan)));
        dtTileRef ref = 0;
        return dtStatusSucceed(mesh->addTile(blobs.back()->data(), blobs.back()->size, 0, 0, &ref)) ? ref : 0;
    }
    dtNavMesh* mesh;
    dtStatus initStatus;
    std::vector<std::unique_ptr<TileBlob>> blobs;
};

struct PathResult
{
    dtStatus status;
    std::vector<dtPolyRef> path;
};

// One sliced search run to its end in updates of `budget` iterations, then finalised.
inline PathResult runSearch(dtNavMeshQuery* query, dtPolyRef start, dtPolyRef end, const float* a, const float* b,
                            const dtQueryFilter& filter, int budget = 1 << 20, int maxPath = 256)
{
    // A search refused at once is not in progress, so the loop is skipped and the finalising call
    // supplies the result's status.
    dtStatus status = query->initSlicedFindPath(start, end, a, b, &filter);
    while (dtStatusInProgress(status))
        status = query->updateSlicedFindPath(budget, nullptr);
    PathResult result;
    result.path.resize(static_cast<size_t>(maxPath));
    int count = 0;
    result.status = query->finalizeSlicedFindPath(result.path.data(), &count, maxPath);
    result.path.resize(static_cast<size_t>(count));
    return result;
}

// The links of one polygon in list order.
inline std::vector<dtLink> linksOf(const dtMeshTile* tile, int poly)
{
    std::vector<dtLink> out;
    for (uint32_t i = tile->polys[poly].firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
        out.push_back(tile->links[i]);
    return out;
}
} // namespace navtest
