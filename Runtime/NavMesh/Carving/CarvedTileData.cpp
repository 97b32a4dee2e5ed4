/*
 * Packs a finished polygon set, plus the parts of the old tile that still apply, into one
 * contiguous tile blob. The work runs in passes: refuse what cannot be written, count the
 * variable-size sections, allocate once, then fill the sections in the order in which
 * MakeCarveTileView walks them. Each polygon finds its area and detail data through its origin,
 * the index of the tile polygon it came from. The set must be finalized first, because its vertex
 * indices and neighbours are copied as they are. The refusals come before the allocation, so they
 * have no memory to release.
 */
#include "Runtime/NavMesh/Carving/CarvedTileData.h"

#include <cmath>
#include <cstring>

#include "Runtime/NavMesh/Carving/CarvePolySet.h"
#include "Runtime/NavMesh/Core/NavAlloc.h"
#include "Runtime/NavMesh/Core/NavMeshTiles.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

namespace
{
// World units. Snapping to the weld grid and adding the centre back can move a border vertex
// slightly off the tile bound, so exact equality would lose portals.
constexpr float kPortalTolerance = 0.01f;
// The edge-on-outline bits of a fan triangle: its first edge (first triangle), the middle edge and
// its last edge (last triangle).
constexpr uint16_t kFanFirstEdge = 1, kFanMiddleEdge = 4, kFanLastEdge = 16;

bool Near(float a, float b)
{
    return std::fabs(a - b) < kPortalTolerance;
}

// The border value of an open edge from va to vb: its side's direction with bit 15, or 0.
uint16_t BorderPortal(const float* va, const float* vb, const dtMeshHeader& header)
{
    // The direction test ties each side to the way the outline runs along it. With bmax[0] = 10,
    // an edge at x = 10 from z = 5 to z = 2 gives DT_EXT_LINK | 0, while the reverse edge does not
    // match this side.
    if (vb[2] < va[2] && Near(va[0], header.bmax[0]) && Near(vb[0], header.bmax[0]))
        return DT_EXT_LINK | 0;
    if (vb[0] > va[0] && Near(va[2], header.bmax[2]) && Near(vb[2], header.bmax[2]))
        return DT_EXT_LINK | 2;
    if (vb[2] > va[2] && Near(va[0], header.bmin[0]) && Near(vb[0], header.bmin[0]))
        return DT_EXT_LINK | 4;
    if (vb[0] < va[0] && Near(va[2], header.bmin[2]) && Near(vb[2], header.bmin[2]))
        return DT_EXT_LINK | 6;
    // An open edge inside the tile, such as the rim of a cut hole, keeps 0, the value for no
    // neighbour.
    return 0;
}

template <class T> T* Section(unsigned char*& cursor, size_t count)
{
    // A count of zero yields the start of the next section. The caller must have sized the block
    // for the sum of all sections.
    T* section = reinterpret_cast<T*>(cursor);
    cursor += sizeof(T) * count;
    return section;
}
} // namespace

unsigned char* BuildCarvedTileData(int& size, const CarvePolySet& set, const dtMeshTile& tile,
                                   const float* centre)
{
    size = 0;
    const std::vector<CarvePoly>& polygons = set.GetPolygons();
    const std::vector<Vector3f>& vertices = set.GetVertices();
    const std::vector<int32_t>& origins = set.GetOrigins();
    const dtMeshHeader& header = *tile.header;
    const bool heightMesh = (header.flags & DT_TILE_HEIGHT_MESH) != 0;
    const size_t n = polygons.size();
    // Neighbours are stored as 1 + index and bit 15 marks a border portal, so the cap also keeps
    // the two apart: the largest neighbour value is 4096, below 32768.
    if (n > static_cast<size_t>(kMaxCarvedPolygons))
    {
        ErrorStringFormat("NavMesh carving failed. Too many polygons created (%i where maximum is %i)",
                          static_cast<int>(n), kMaxCarvedPolygons);
        return nullptr;
    }
    const size_t v = vertices.size();
    const size_t o = static_cast<size_t>(header.offMeshConCount);
    // Each off-mesh connection brings two vertices of its own, and 16-bit indices must reach them
    // too: 65000 set vertices with 300 connections make 65600 and are refused.
    if (v + 2 * o > static_cast<size_t>(CarvePolySet::kMaxVertices))
    {
        ErrorStringFormat("NavMesh carving failed. Too many vertices created (%i where maximum is %i)",
                          static_cast<int>(v + 2 * o), CarvePolySet::kMaxVertices);
        return nullptr;
    }
    // Every polygon's origin needs its detail mesh. A piece of a height-mesh polygon keeps the whole
    // polygon's triangles shifted past its own vertices, so they may name detail vertices only.
    for (size_t i = 0; i < n; ++i)
    {
        const int32_t origin = origins[i];
        // The later passes index both tile arrays by origin without testing it again.
        bool usable = origin >= 0 && origin < header.detailMeshCount && origin < header.polyCount;
        if (usable && heightMesh && polygons[i].carved != 0)
        {
            const dtPolyDetail& detail = tile.detailMeshes[origin];
            // With a 4-vertex origin, index 4 is the first detail vertex and passes; index 3 is a
            // corner of the uncut polygon, which the piece may no longer have, and refuses the
            // tile.
            for (uint32_t t = 0; t < detail.triCount && usable; ++t)
                for (uint16_t index : tile.detailTris[detail.triBase + t].verts)
                    usable = usable && index >= tile.polys[origin].vertCount;
        }
        if (!usable)
        {
            ErrorStringFormat("NavMesh carving failed. Polygon %i of the tile has no usable detail mesh",
                              origin);
            return nullptr;
        }
    }
    // This count must take the same branches as the writing loop below, because the sections are
    // sized from it. Several pieces of one height-mesh polygon each count, and later carry, a full
    // copy of its detail data.
    size_t linkCount = 0, detailVerts = 0, detailTris = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const CarvePoly& poly = polygons[i];
        const dtPolyDetail& origin = tile.detailMeshes[origins[i]];
        linkCount += poly.vertexCount;
        if (heightMesh || poly.carved == 0)
        {
            detailVerts += origin.vertCount;
            detailTris += origin.triCount;
        }
        else
            detailTris += static_cast<size_t>(poly.vertexCount - 2);
    }
    // Room for one link per polygon edge plus four per connection; the link records themselves
    // stay zero here.
    linkCount += 4 * o;

    // Each term matches a Section call below, 12 being the bytes of three floats, so a section
    // added in one place must be added in the other.
    const size_t total = sizeof(dtMeshHeader) + 12 * (v + 2 * o) + sizeof(dtPoly) * (n + o) +
                         sizeof(dtLink) * linkCount + sizeof(dtPolyDetail) * n + 12 * detailVerts +
                         sizeof(dtDetailTri) * detailTris + sizeof(dtOffMeshConnection) * o;
    unsigned char* data = static_cast<unsigned char*>(dtAlloc(total));
    if (data == nullptr)
        return nullptr;
    std::memset(data, 0, total);
    size = static_cast<int>(total);

    unsigned char* cursor = data;
    dtMeshHeader* out = Section<dtMeshHeader>(cursor, 1);
    float* verts = Section<float>(cursor, 3 * (v + 2 * o));
    dtPoly* polys = Section<dtPoly>(cursor, n + o);
    Section<dtLink>(cursor, linkCount);
    dtPolyDetail* details = Section<dtPolyDetail>(cursor, n);
    float* detailVertsOut = Section<float>(cursor, 3 * detailVerts);
    dtDetailTri* detailTrisOut = Section<dtDetailTri>(cursor, detailTris);
    dtOffMeshConnection* cons = Section<dtOffMeshConnection>(cursor, o);

    for (size_t i = 0; i < v; ++i)
    {
        // Back from tile-relative to world positions. This has to precede the polygon loop, where
        // BorderPortal compares these coordinates with the header's bounds.
        verts[i * 3] = vertices[i].x + centre[0];
        verts[i * 3 + 1] = vertices[i].y + centre[1];
        verts[i * 3 + 2] = vertices[i].z + centre[2];
    }

    uint32_t vertBase = 0, triBase = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const CarvePoly& poly = polygons[i];
        const dtPoly& originPoly = tile.polys[origins[i]];
        const dtPolyDetail& origin = tile.detailMeshes[origins[i]];
        dtPoly& p = polys[i];
        std::memcpy(p.verts, poly.vertices, sizeof(p.verts));
        std::memcpy(p.neis, poly.neighbours, sizeof(p.neis));
        const uint8_t area = originPoly.getArea();
        // Flags are rebuilt from the area instead of copied from the origin: area 3 gives 8, and
        // an area of 32 or more, too large for the shift, gives 0.
        p.flags = area < 32 ? 1u << area : 0u;
        p.areaAndType = area;
        p.vertCount = poly.vertexCount;
        for (int e = 0; e < poly.vertexCount; ++e)
        {
            if (p.neis[e] == 0)
                p.neis[e] = BorderPortal(&verts[p.verts[e] * 3],
                                         &verts[p.verts[(e + 1) % poly.vertexCount] * 3], header);
        }

        dtPolyDetail& detail = details[i];
        if (!heightMesh && poly.carved != 0)
        {
            // A quad has a fan of 2: triangle (0, 1, 2) with flags 4 + 1 = 5 and triangle (0, 2,
            // 3) with 4 + 16 = 20, leaving the shared diagonal unmarked. A lone triangle gets 21,
            // all three edges.
            const int fan = poly.vertexCount - 2;
            detail = {0, triBase, 0, static_cast<uint16_t>(fan)};
            for (int j = 0; j < fan; ++j)
            {
                dtDetailTri& tri = detailTrisOut[triBase + static_cast<uint32_t>(j)];
                tri.verts[0] = 0;
                tri.verts[1] = static_cast<uint16_t>(j + 1);
                tri.verts[2] = static_cast<uint16_t>(j + 2);
                tri.edgeFlags = static_cast<uint16_t>(kFanMiddleEdge | (j == 0 ? kFanFirstEdge : 0) |
                                                      (j == fan - 1 ? kFanLastEdge : 0));
            }
            triBase += static_cast<uint32_t>(fan);
            continue;
        }
        detail = {vertBase, triBase, origin.vertCount, origin.triCount};
        if (origin.vertCount > 0)
            std::memcpy(&detailVertsOut[vertBase * 3], &tile.detailVerts[origin.vertBase * 3],
                        sizeof(float) * 3 * origin.vertCount);
        // Detail vertices are numbered after the polygon's own. If a 4-vertex origin leaves a
        // 6-vertex piece, the shift is 2 and index 4 becomes 6; for a 3-vertex piece it is -1 and
        // 4 becomes 3.
        const int shift = heightMesh ? poly.vertexCount - originPoly.vertCount : 0;
        for (uint32_t t = 0; t < origin.triCount; ++t)
        {
            const dtDetailTri& from = tile.detailTris[origin.triBase + t];
            dtDetailTri& to = detailTrisOut[triBase + t];
            for (int k = 0; k < 3; ++k)
                to.verts[k] = static_cast<uint16_t>(from.verts[k] + shift);
            // A height-mesh piece keeps triangles that can reach beyond its outline, so their edge
            // marks would not describe it.
            to.edgeFlags = heightMesh ? 0 : from.edgeFlags;
        }
        vertBase += origin.vertCount;
        triBase += origin.triCount;
    }

    // Each connection with its own polygon and that polygon's two ends (in a baked tile the
    // polygons from offMeshBase on and the last 2 * O vertices; the loader guarantees only the
    // connection's polygon).
    if (o > 0)
        std::memcpy(cons, tile.offMeshCons, sizeof(dtOffMeshConnection) * o);
    for (size_t i = 0; i < o; ++i)
    {
        const dtPoly& from = tile.polys[tile.offMeshCons[i].poly];
        dtPoly& to = polys[n + i];
        to = from;
        for (int end = 0; end < 2; ++end)
        {
            std::memcpy(&verts[(v + 2 * i + static_cast<size_t>(end)) * 3], &tile.verts[from.verts[end] * 3],
                        sizeof(float) * 3);
            // With v = 100, connection 1 owns vertices 102 and 103. Their positions come straight
            // from the tile, already in world space, so no centre is added.
            to.verts[end] = static_cast<uint16_t>(v + 2 * i + static_cast<size_t>(end));
        }
        cons[i].poly = static_cast<uint16_t>(n + i);
    }

    *out = header;
    // The bounds and agent sizes stay those of the old header. The counts must agree with the
    // sections written above, and bvNodeCount is 0 because no bytes were reserved for a tree.
    out->polyCount = static_cast<int32_t>(n + o);
    out->vertCount = static_cast<int32_t>(v + 2 * o);
    out->maxLinkCount = static_cast<int32_t>(linkCount);
    out->detailMeshCount = static_cast<int32_t>(n);
    out->detailVertCount = static_cast<int32_t>(detailVerts);
    out->detailTriCount = static_cast<int32_t>(detailTris);
    out->bvNodeCount = 0;
    out->offMeshConCount = static_cast<int32_t>(o);
    out->offMeshBase = static_cast<int32_t>(n);
    return data;
}
