/*
 * Turns a floor plan into the bytes of a navigation mesh set. The floor is cut into a grid, each
 * cell is tested against the holes, and the walkable cells are gathered by tile; each tile then
 * becomes one block of header, vertices, polygons, links, detail triangles and tree. A tile's
 * place in the gathered list sets both its order in the set and the slot in its reference. The
 * checks that can refuse a plan all run before the first byte is written.
 */
#include "tools/NavMeshContent/FloorNavMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "Runtime/NavMesh/Core/NavGeometry.h"
#include "Runtime/NavMesh/Core/NavTileFormat.h"

namespace
{
// With four corners a polygon, a tile has at most 256 vertices, far inside the 16-bit indices that
// polygons store.
const int kMaxTilePolys = 64;
// Tree bounds in twentieths of a unit: fine enough to tell the floor's cells apart.
const float kTreeQuantFactor = 20.0f;
// A thin slab round the floor, so that the tiles' bounds and quantised heights have some depth.
const float kSlab = 0.1f;
// Edge flags of a detail triangle: two bits an edge, 1 where the edge lies on the polygon's outline.
const uint16_t kFanFirstEdgeFlags = 1 | 1 << 2;
// The fan is 0,1,2 and 0,2,3. In the first triangle the last edge (2-0) is the diagonal, in the
// second the first edge (0-2) is, so those keep 0.
const uint16_t kFanSecondEdgeFlags = 1 << 2 | 1 << 4;

bool IsFiniteRect(const FloorNavMeshRect& r)
{
    return std::isfinite(r.minX) && std::isfinite(r.minZ) && std::isfinite(r.maxX) && std::isfinite(r.maxZ);
}

// The floor's cut lines along one axis: its ends, the tile borders and the holes' edges inside it.
std::vector<float> CutLines(float lo, float hi, float tileSize, const std::vector<float>& holeEdges)
{
    // A floor from 0 to 12 with tiles of 5 and a hole from 4 to 7 gives 0, 4, 5, 7, 10, 12.
    std::vector<float> lines = {lo, hi};
    // Each border from its index, as the tiles' bounds are, not summed up step by step.
    for (int k = 1; lo + k * tileSize < hi; ++k)
        lines.push_back(lo + k * tileSize);
    // Edges on or beyond the floor's ends add no line; a hole that overhangs the floor still
    // counts in the cells' centre test.
    for (float edge : holeEdges)
        if (edge > lo && edge < hi)
            lines.push_back(edge);
    // Neighbouring lines become the cells' sides, so they must ascend, and a hole edge equal to a
    // tile border must stay one line or a cell of no width would appear.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

// One rectangle between neighbouring cut lines, with the tile that holds its centre.
struct Cell
{
    int tileX, tileZ;
    bool walkable;
};

// A polygon's box in tree units, measured from its tile's minimum corner; poly is its index in the
// tile and becomes the leaf's index.
struct BVItem
{
    uint16_t bmin[3], bmax[3];
    int32_t poly;
};

// The tree over the items in [begin, end): a node, then its two halves split along the longest
// axis; an inner node's index is minus the nodes to skip when the query misses it.
void Subdivide(std::vector<BVItem>& items, int begin, int end, std::vector<dtBVNode>& nodes)
{
    // Kept as an index, since the recursive calls grow the vector and may move its nodes. The
    // range must hold at least one item, as an empty one would split into itself without end.
    const size_t at = nodes.size();
    nodes.push_back({});
    if (end - begin == 1)
    {
        std::memcpy(nodes[at].bmin, items[begin].bmin, sizeof(nodes[at].bmin));
        std::memcpy(nodes[at].bmax, items[begin].bmax, sizeof(nodes[at].bmax));
        nodes[at].i = items[begin].poly;
        return;
    }
    // Starts inside out, so that the first item sets both ends.
    dtBVNode bounds = {{0xffff, 0xffff, 0xffff}, {0, 0, 0}, 0};
    for (int k = begin; k < end; ++k)
        for (int axis = 0; axis < 3; ++axis)
        {
            bounds.bmin[axis] = std::min(bounds.bmin[axis], items[k].bmin[axis]);
            bounds.bmax[axis] = std::max(bounds.bmax[axis], items[k].bmax[axis]);
        }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (bounds.bmax[a] - bounds.bmin[a] > bounds.bmax[axis] - bounds.bmin[axis])
            axis = a;
    // Only this range is reordered; the leaves carry their polygon's index, so the polygons
    // themselves stay in place.
    std::sort(items.begin() + begin, items.begin() + end,
              [axis](const BVItem& a, const BVItem& b) { return a.bmin[axis] < b.bmin[axis]; });
    const int split = begin + (end - begin) / 2;
    Subdivide(items, begin, split, nodes);
    Subdivide(items, split, end, nodes);
    // The count takes in the node itself. Three items give five nodes: the root gets -5, its first
    // child is a leaf, and the second child, over two items, gets -3.
    bounds.i = -static_cast<int32_t>(nodes.size() - at);
    nodes[at] = bounds;
}

// Copies the values' memory as it is, so T must be trivially copyable and its layout is the stored
// one. An empty vector's data may be null, hence the test before the copy.
template <class T> void Append(std::vector<unsigned char>& out, const T* values, size_t count)
{
    const size_t at = out.size();
    out.resize(at + sizeof(T) * count);
    if (count != 0)
        std::memcpy(out.data() + at, values, sizeof(T) * count);
}
} // namespace

// A floor that the holes cover completely is still a valid plan: the result is a set header with
// zero tiles, not an empty vector.
std::vector<unsigned char> WriteFloorNavMeshSet(const FloorNavMeshPlan& plan)
{
    const FloorNavMeshRect& floor = plan.floor;
    if (!IsFiniteRect(floor) || !(floor.minX < floor.maxX) || !(floor.minZ < floor.maxZ) ||
        !std::isfinite(plan.height) || !std::isfinite(plan.tileSize) || !(plan.tileSize > 0.0f))
        return {};
    std::vector<float> holeX, holeZ;
    for (const FloorNavMeshRect& hole : plan.holes)
    {
        if (!IsFiniteRect(hole))
            return {};
        holeX.insert(holeX.end(), {hole.minX, hole.maxX});
        holeZ.insert(holeZ.end(), {hole.minZ, hole.maxZ});
    }
    // Counted in double and tested before the casts to int and before any line is cut, so a huge
    // floor with tiny tiles is refused without overflow or a vast allocation.
    const double tilesAcross = std::ceil((double(floor.maxX) - floor.minX) / plan.tileSize);
    const double tilesDown = std::ceil((double(floor.maxZ) - floor.minZ) / plan.tileSize);
    if (tilesAcross * tilesDown > 65536.0)
        return {};
    const int tilesX = static_cast<int>(tilesAcross), tilesZ = static_cast<int>(tilesDown);
    // A hole's edges cut the floor from side to side, so they also add polygons to tiles far from
    // the hole. A tile crossed by two x and two z edges has nine cells before any is taken out.
    const std::vector<float> xs = CutLines(floor.minX, floor.maxX, plan.tileSize, holeX);
    const std::vector<float> zs = CutLines(floor.minZ, floor.maxZ, plan.tileSize, holeZ);
    const int columns = static_cast<int>(xs.size()) - 1, rows = static_cast<int>(zs.size()) - 1;

    // Each cell's tile and whether it lies outside every hole.
    std::vector<Cell> cells(static_cast<size_t>(columns) * rows);
    auto cellAt = [&](int i, int j) -> Cell& { return cells[static_cast<size_t>(j) * columns + i]; };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
        {
            // The hole edges within the floor are cut lines, so a cell lies wholly inside or
            // outside a hole and its centre decides for all of it.
            const float cx = 0.5f * (xs[i] + xs[i + 1]), cz = 0.5f * (zs[j] + zs[j + 1]);
            Cell& cell = cellAt(i, j);
            // The minimum keeps a quotient that rounds up at the far end in the last tile.
            cell.tileX = std::min(tilesX - 1, static_cast<int>((cx - floor.minX) / plan.tileSize));
            cell.tileZ = std::min(tilesZ - 1, static_cast<int>((cz - floor.minZ) / plan.tileSize));
            cell.walkable = true;
            // Strict comparisons: a hole whose minimum is not below its maximum contains no centre
            // and merely adds cut lines.
            for (const FloorNavMeshRect& hole : plan.holes)
                if (cx > hole.minX && cx < hole.maxX && cz > hole.minZ && cz < hole.maxZ)
                    cell.walkable = false;
        }

    struct Tile
    {
        int x, z;
        std::vector<std::pair<int, int>> cells; // (i, j) of each polygon
    };
    // In the order their first walkable cell is met, row by row; a tile with none gets no entry,
    // so each one listed has a polygon.
    std::vector<Tile> tiles;
    std::map<std::pair<int, int>, size_t> tileOf;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
        {
            const Cell& cell = cellAt(i, j);
            if (!cell.walkable)
                continue;
            // The size is the index the new tile will get; for a tile already known, emplace
            // changes nothing and returns the index stored earlier.
            auto [it, added] = tileOf.emplace(std::make_pair(cell.tileX, cell.tileZ), tiles.size());
            if (added)
                tiles.push_back({cell.tileX, cell.tileZ, {}});
            tiles[it->second].cells.push_back({i, j});
        }
    size_t maxPolys = 1;
    for (const Tile& tile : tiles)
        maxPolys = std::max(maxPolys, tile.cells.size());
    if (maxPolys > size_t(kMaxTilePolys))
        return {};

    // The origin is the floor's minimum corner, the one the cells' tile numbers and the tiles'
    // bounds are measured from; all three must move together.
    dtNavMeshParams params = {};
    params.orig[0] = floor.minX;
    params.orig[1] = plan.height;
    params.orig[2] = floor.minZ;
    params.tileWidth = plan.tileSize;
    params.tileHeight = plan.tileSize;
    params.maxTiles = static_cast<int32_t>(std::max<size_t>(tiles.size(), 1));
    params.maxPolys = static_cast<int32_t>(maxPolys);
    // The widths of the tile and polygon fields in a reference, from the counts stored in params:
    // 3 tiles round up to 4 and take 2 bits, 9 polygons round up to 16 and take 4.
    const int tileBits = dtIlog2(dtNextPow2(static_cast<uint32_t>(params.maxTiles)));
    const int polyBits = dtIlog2(dtNextPow2(static_cast<uint32_t>(params.maxPolys)));

    std::vector<unsigned char> set;
    const dtNavMeshSetHeader setHeader = {DT_NAVMESH_SET_MAGIC, DT_NAVMESH_SET_VERSION,
                                          static_cast<int32_t>(tiles.size()), params};
    Append(set, &setHeader, 1);
    for (size_t t = 0; t < tiles.size(); ++t)
    {
        const Tile& tile = tiles[t];
        // Filled before any polygon is built, because a neighbour may come later in the tile's
        // order.
        std::map<std::pair<int, int>, int> polyOf;
        for (size_t p = 0; p < tile.cells.size(); ++p)
            polyOf[tile.cells[p]] = static_cast<int>(p);
        std::map<std::pair<int, int>, uint16_t> vertexOf;
        std::vector<float> verts;
        // Cells of one tile share their corners: two side by side use 6 vertices, not 8. Other
        // tiles keep their own copies.
        auto vertex = [&](int i, int j) {
            auto [it, added] = vertexOf.emplace(std::make_pair(i, j), static_cast<uint16_t>(verts.size() / 3));
            if (added)
                verts.insert(verts.end(), {xs[i], plan.height, zs[j]});
            return it->second;
        };

        dtMeshHeader h = {};
        h.magic = DT_NAVMESH_MAGIC;
        h.version = DT_NAVMESH_VERSION;
        h.x = tile.x;
        h.y = tile.z;
        h.walkableHeight = plan.agentHeight;
        h.walkableRadius = plan.agentRadius;
        h.walkableClimb = plan.agentClimb;
        // The same expression as the cut lines use, so a cell on the border is at offset 0 and not
        // slightly below, which an unsigned tree bound could not hold.
        h.bmin[0] = floor.minX + tile.x * plan.tileSize;
        h.bmin[1] = plan.height - kSlab;
        h.bmin[2] = floor.minZ + tile.z * plan.tileSize;
        // The last tile may be cut short: with a floor from 0 to 12 and tiles of 5, the third
        // spans 10 to 12.
        h.bmax[0] = std::min(floor.maxX, h.bmin[0] + plan.tileSize);
        h.bmax[1] = plan.height + kSlab;
        h.bmax[2] = std::min(floor.maxZ, h.bmin[2] + plan.tileSize);
        h.bvQuantFactor = kTreeQuantFactor;

        std::vector<dtPoly> polys;
        std::vector<BVItem> items;
        int edges = 0, portals = 0;
        for (const auto& [i, j] : tile.cells)
        {
            dtPoly poly = {};
            poly.firstLink = DT_NULL_LINK;
            poly.vertCount = 4;
            // Round the cell from its minimum corner: west, north (+z), east, south (-z) edges.
            poly.verts[0] = vertex(i, j);
            poly.verts[1] = vertex(i, j + 1);
            poly.verts[2] = vertex(i + 1, j + 1);
            poly.verts[3] = vertex(i + 1, j);
            // The cell beyond each edge and the side code for a portal there. Edge e runs from
            // vertex e to the next, so the rows must follow the order of the corners above.
            const int across[4][3] = {{i - 1, j, 4}, {i, j + 1, 2}, {i + 1, j, 0}, {i, j - 1, 6}};
            for (int e = 0; e < 4; ++e)
            {
                const int ni = across[e][0], nj = across[e][1];
                // Edges at the floor's rim or a hole keep neighbour 0, which means a wall; inner
                // neighbours are therefore stored as index plus one.
                if (ni < 0 || nj < 0 || ni >= columns || nj >= rows || !cellAt(ni, nj).walkable)
                    continue;
                const Cell& other = cellAt(ni, nj);
                // Portals count here as well as below, so each reserves three links and an inner
                // edge one.
                ++edges;
                if (other.tileX == tile.x && other.tileZ == tile.z)
                    poly.neis[e] = static_cast<uint16_t>(polyOf.at({ni, nj}) + 1);
                else
                {
                    poly.neis[e] = static_cast<uint16_t>(DT_EXT_LINK | across[e][2]);
                    ++portals;
                }
            }
            poly.flags = 1;
            poly.setArea(0);
            poly.setType(DT_POLYTYPE_GROUND);
            polys.push_back(poly);

            BVItem item = {};
            const float lo[3] = {xs[i], plan.height, zs[j]}, hi[3] = {xs[i + 1], plan.height, zs[j + 1]};
            for (int axis = 0; axis < 3; ++axis)
            {
                // Rounded outwards so the box never shrinks: 1.02 to 2.51 from the corner becomes
                // 20 to 51.
                item.bmin[axis] = static_cast<uint16_t>(std::floor((lo[axis] - h.bmin[axis]) * kTreeQuantFactor));
                item.bmax[axis] = static_cast<uint16_t>(std::ceil((hi[axis] - h.bmin[axis]) * kTreeQuantFactor));
            }
            item.poly = static_cast<int32_t>(polys.size() - 1);
            items.push_back(item);
        }
        std::vector<dtBVNode> tree;
        Subdivide(items, 0, static_cast<int>(items.size()), tree);

        h.polyCount = static_cast<int32_t>(polys.size());
        h.vertCount = static_cast<int32_t>(verts.size() / 3);
        // One link an edge with a neighbour, and room for a portal to meet two polygons.
        h.maxLinkCount = edges + portals * 2;
        h.detailMeshCount = h.polyCount;
        h.detailTriCount = h.polyCount * 2;
        h.bvNodeCount = static_cast<int32_t>(tree.size());
        // There are no off-mesh connections, so their base is just past the last polygon.
        h.offMeshBase = h.polyCount;

        std::vector<dtPolyDetail> details;
        std::vector<dtDetailTri> tris;
        for (int p = 0; p < h.polyCount; ++p)
        {
            // No extra detail vertices: the triangles index the polygon's own corners. Polygon p
            // owns triangles 2p and 2p + 1.
            details.push_back({0, static_cast<uint32_t>(p * 2), 0, 2});
            tris.push_back({{0, 1, 2}, kFanFirstEdgeFlags});
            tris.push_back({{0, 2, 3}, kFanSecondEdgeFlags});
        }
        // The blocks follow one another without separators, so their order and the header's counts
        // are all a reader has to find them. The links are zeroed room of the announced size.
        std::vector<unsigned char> data;
        Append(data, &h, 1);
        Append(data, verts.data(), verts.size());
        Append(data, polys.data(), polys.size());
        const std::vector<dtLink> links(static_cast<size_t>(h.maxLinkCount), dtLink{});
        Append(data, links.data(), links.size());
        Append(data, details.data(), details.size());
        Append(data, tris.data(), tris.size());
        Append(data, tree.data(), tree.size());

        // The first salt (1) in the slot the mesh gives the tile in order.
        const dtNavMeshTileHeader entry = {1u << (tileBits + polyBits) | static_cast<uint32_t>(t) << polyBits,
                                           static_cast<int32_t>(data.size())};
        // With 2 tile bits and 4 polygon bits, tile 1 has the reference 1 << 6 | 1 << 4 = 80. At
        // the limits of 65,536 tiles and 64 polygons the salt sits at bit 22, still within 32
        // bits.
        Append(set, &entry, 1);
        Append(set, data.data(), data.size());
    }
    return set;
}
