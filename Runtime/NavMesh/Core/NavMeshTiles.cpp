/*
 * Keeps the navigation mesh's tiles in a fixed array of slots and links polygons across tile
 * borders. A tile arrives as one binary blob, alone or from a set: dtValidateTileData checks it,
 * then addTile points a slot's arrays into it, hashes the slot by cell and links it to its
 * neighbours. removeTile undoes this and changes the slot's salt, so older references stop
 * matching. References pack salt, slot index and polygon index, with widths fixed by init, which
 * must succeed before addTile. The query methods gather candidate polygons per tile and also serve
 * to attach off-mesh connections.
 */
#include "Runtime/NavMesh/Core/NavMeshTiles.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/NavMesh/Core/NavAlloc.h"
#include "Runtime/NavMesh/Core/NavGeometry.h"

namespace
{
// Reference fields of more bits than this leave too few for the salt.
const int kMinSaltBits = 10;
// Size of the stack arrays that receive the tiles of one cell. Tiles that share x and y differ in
// layer; those beyond this count are left out of linking and queries.
const int kMaxTilesPerCell = 32;
// queryPolygonsInTile hands polygons to the callback in groups of at most this many, so one tile
// can lead to several calls.
const int kQueryBatch = 32;


// The products wrap as unsigned arithmetic, so negative coordinates are fine. The mask must be a
// power of two minus one, which init ensures, for the result to be a valid bucket index. Different
// cells can share a bucket, so lookups compare x and y again.
int computeTileHash(int x, int y, int mask)
{
    const uint32_t h1 = 0x8da6b343, h2 = 0xd8163841;
    const uint32_t n = h1 * static_cast<uint32_t>(x) + h2 * static_cast<uint32_t>(y);
    return static_cast<int>(n & static_cast<uint32_t>(mask));
}

// Sides run from 0 to 7 around a cell, so the opposite one is four steps on: 1 gives 5, and 6
// gives 10 & 7 = 2.
int oppositeTile(int side)
{
    return (side + 4) & 0x7;
}

// Unused link slots form a list threaded through dtLink::next, with its head in linksFreeList.
// Taking the head costs the same however many slots there are; the caller must overwrite next
// before using the link.
uint32_t allocLink(dtMeshTile* tile)
{
    if (tile->linksFreeList == DT_NULL_LINK)
        return DT_NULL_LINK;
    const uint32_t link = tile->linksFreeList;
    tile->linksFreeList = tile->links[link].next;
    return link;
}
// Overwrites the link's next, so a caller walking a polygon's list must read next and unhook the
// link before calling this.
void freeLink(dtMeshTile* tile, uint32_t link)
{
    tile->links[link].next = tile->linksFreeList;
    tile->linksFreeList = link;
}
// Prepends a link to poly's list; silently nothing when the tile's link slots are spent.
void addLink(dtMeshTile* tile, dtPoly* poly, dtPolyRef ref, uint8_t edge, uint8_t side, uint8_t bmin, uint8_t bmax)
{
    const uint32_t idx = allocLink(tile);
    if (idx == DT_NULL_LINK)
        return;
    dtLink* link = &tile->links[idx];
    link->ref = ref;
    link->edge = edge;
    link->side = side;
    link->bmin = bmin;
    link->bmax = bmax;
    link->next = poly->firstLink;
    poly->firstLink = idx;
}

// Maps a fraction along an edge to a byte, rounding down: 0.25 gives 63.75 and so 63, 0.5 gives
// 127. Values outside 0 to 1 are cut to the ends first, as the cast could not hold them.
uint8_t quantisePortal(float t)
{
    if (t < 0.0f)
        return 0;
    if (t > 1.0f)
        return 255;
    return static_cast<uint8_t>(t * 255.0f);
}

// The coordinate that is constant along a border: x for sides 0 and 4, z for sides 2 and 6. Two
// edges can meet only if these values nearly agree. Diagonal sides have no such axis and give 0.
float getSlabCoord(const float* va, int side)
{
    if (side == 0 || side == 4)
        return va[0];
    if (side == 2 || side == 6)
        return va[2];
    return 0;
}

// The edge's end points as (u, y) pairs ordered by u: u is z across sides 0 and 4, x across 2 and 6.
void calcSlabEndPoints(const float* va, const float* vb, float* bmin, float* bmax, int side)
{
    bmin[0] = bmin[1] = bmax[0] = bmax[1] = 0;
    const int u = side == 0 || side == 4 ? 2 : (side == 2 || side == 6 ? 0 : -1);
    if (u < 0)
        return;
    const bool aFirst = va[u] < vb[u];
    const float* lo = aFirst ? va : vb;
    const float* hi = aFirst ? vb : va;
    bmin[0] = lo[u];
    bmin[1] = lo[1];
    bmax[0] = hi[u];
    bmax[1] = hi[1];
}

// Carves the next array out of a tile blob and moves the cursor past it. An empty array yields
// null, which is how queryPolygonsInTile learns that a tile has no tree. The count must not be
// negative, since it is converted to size_t, so validation checks the counts first.
template <class T> T* section(unsigned char*& cursor, int count)
{
    T* start = count > 0 ? reinterpret_cast<T*>(cursor) : nullptr;
    cursor += sizeof(T) * static_cast<size_t>(count);
    return start;
}

// The set's header and entry table, walked before anything changes.
struct SetView
{
    // A copy, so its fields can be read whatever the alignment of the caller's buffer.
    dtNavMeshSetHeader header;
    // Points into the caller's buffer just after the header; the view is good for as long as that
    // buffer is.
    const unsigned char* entries;
    size_t entriesSize;
};

// Magic and version are read from the first 8 bytes before the full header size is required, so a
// short buffer of another format is reported as wrong magic or version rather than as a bad
// parameter. The view is complete only on success.
dtStatus readSetHeader(const unsigned char* set, int setSize, SetView& view)
{
    if (set == nullptr || setSize < 8)
        return DT_FAILURE | DT_INVALID_PARAM;
    std::memcpy(&view.header.magic, set, 4);
    std::memcpy(&view.header.version, set + 4, 4);
    if (view.header.magic != DT_NAVMESH_SET_MAGIC)
        return DT_FAILURE | DT_WRONG_MAGIC;
    if (view.header.version != DT_NAVMESH_SET_VERSION)
        return DT_FAILURE | DT_WRONG_VERSION;
    if (static_cast<size_t>(setSize) < sizeof(dtNavMeshSetHeader))
        return DT_FAILURE | DT_INVALID_PARAM;
    std::memcpy(&view.header, set, sizeof(dtNavMeshSetHeader));
    if (view.header.tileCount < 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    view.entries = set + sizeof(dtNavMeshSetHeader);
    view.entriesSize = static_cast<size_t>(setSize) - sizeof(dtNavMeshSetHeader);
    return DT_SUCCESS;
}

// Steps to entry `index` (all of them for tileCount); every entry must lie inside the set.
dtStatus walkSetEntries(const SetView& view, int index, dtNavMeshTileHeader* entry, const unsigned char** entryData)
{
    // Never exceeds entriesSize, so the subtractions below cannot wrap. Comparing the bytes left
    // with the size wanted also avoids an addition that might overflow.
    size_t offset = 0;
    for (int i = 0; i < view.header.tileCount; ++i)
    {
        dtNavMeshTileHeader tileHeader;
        if (view.entriesSize - offset < sizeof(tileHeader))
            return DT_FAILURE | DT_INVALID_PARAM;
        std::memcpy(&tileHeader, view.entries + offset, sizeof(tileHeader));
        offset += sizeof(tileHeader);
        if (tileHeader.dataSize < 0 || view.entriesSize - offset < static_cast<size_t>(tileHeader.dataSize))
            return DT_FAILURE | DT_INVALID_PARAM;
        // Returning here leaves later entries unchecked, so callers first walk the whole table.
        // With an index of -1 nothing matches, the output pointers are not touched and may be
        // null.
        if (i == index)
        {
            *entry = tileHeader;
            *entryData = view.entries + offset;
            return DT_SUCCESS;
        }
        offset += static_cast<size_t>(tileHeader.dataSize);
    }
    return DT_SUCCESS;
}

} // namespace

dtNavMesh* dtAllocNavMesh()
{
    return dtNew<dtNavMesh>();
}

void dtFreeNavMesh(dtNavMesh* mesh)
{
    dtDelete(mesh);
}

// Frees just the blobs handed over with DT_TILE_FREE_DATA; others still belong to whoever passed
// them in. Empty slots are skipped because their flags are zeroed by init and by removeTile.
dtNavMesh::~dtNavMesh()
{
    for (int i = 0; i < m_maxTiles; ++i)
    {
        if ((m_tiles[i].flags & DT_TILE_FREE_DATA) != 0)
            dtFree(m_tiles[i].data);
    }
    freeTileConnections();
    dtFree(m_posLookup);
    dtFree(m_tiles);
}

// Takes two tile limits: params->maxTiles sets how many reference bits name a slot, while the
// maxTiles argument sets how many slots are allocated. Works once per mesh. Members are assigned
// only after the three allocations are settled, so a failure leaves the mesh as it was.
dtStatus dtNavMesh::init(const dtNavMeshParams* params, int maxTiles)
{
    if (m_initialised || params == nullptr || maxTiles < 0 || params->maxTiles < 0 || params->maxPolys < 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    // calcTileLoc divides by the cell size and floors into an int.
    if (!dtVisfinite(params->orig) || !std::isfinite(params->tileWidth) || !std::isfinite(params->tileHeight) ||
        !(params->tileWidth > 0.0f) || !(params->tileHeight > 0.0f))
        return DT_FAILURE | DT_INVALID_PARAM;

    const int tileBits = dtIlog2(dtNextPow2(static_cast<uint32_t>(params->maxTiles)));
    const int polyBits = dtIlog2(dtNextPow2(static_cast<uint32_t>(params->maxPolys)));
    // The salt gets the bits that remain of 32. With 128 tiles and 4096 polygons that is 32 - 7 -
    // 12 = 13; with 1024 and 8192 it is 9, which is refused. The cap at 31 keeps the shift 1u <<
    // m_saltBits in removeTile defined.
    const int saltBits = 32 - tileBits - polyBits < 31 ? 32 - tileBits - polyBits : 31;
    if (saltBits < kMinSaltBits)
        return DT_FAILURE | DT_INVALID_PARAM;
    // More slots than the tile field can name would spill into the salt.
    if (static_cast<uint64_t>(maxTiles) > (uint64_t(1) << tileBits))
        return DT_FAILURE | DT_INVALID_PARAM;

    // About one bucket for four slots, rounded up to a power of two so that lutSize - 1 works as a
    // mask: 100 slots give 25, then 32 buckets. Fewer than four slots divide to 0 and end up with
    // a single bucket.
    int lutSize = static_cast<int>(dtNextPow2(static_cast<uint32_t>(maxTiles / 4)));
    if (lutSize == 0)
        lutSize = 1;
    dtMeshTile** lookup = static_cast<dtMeshTile**>(dtAlloc(sizeof(dtMeshTile*) * static_cast<size_t>(lutSize)));
    dtMeshTile* tiles = maxTiles > 0 ? static_cast<dtMeshTile*>(dtAlloc(sizeof(dtMeshTile) * static_cast<size_t>(maxTiles)))
                                     : nullptr;
    dtTileConnections* connections =
        maxTiles > 0 ? static_cast<dtTileConnections*>(dtAlloc(sizeof(dtTileConnections) * static_cast<size_t>(maxTiles)))
                     : nullptr;
    if (lookup == nullptr || (maxTiles > 0 && (tiles == nullptr || connections == nullptr)))
    {
        dtFree(lookup);
        dtFree(tiles);
        dtFree(connections);
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    }
    for (int i = 0; i < maxTiles; ++i)
        connections[i] = {0, nullptr, -1, 0, nullptr, -1, 0, nullptr, -1};
    m_connections = connections;
    std::memset(lookup, 0, sizeof(dtMeshTile*) * static_cast<size_t>(lutSize));
    if (tiles != nullptr)
        std::memset(tiles, 0, sizeof(dtMeshTile) * static_cast<size_t>(maxTiles));

    m_params = *params;
    m_maxTiles = maxTiles;
    m_tileLutSize = lutSize;
    m_tileLutMask = lutSize - 1;
    m_posLookup = lookup;
    m_tiles = tiles;
    m_nextFree = nullptr;
    // Built from the last slot to the first so that slot 0 heads the free list and new tiles fill
    // the array in ascending order.
    for (int i = maxTiles - 1; i >= 0; --i)
    {
        // Salts start at 1 and never become 0 when a slot is reused. Otherwise polygon 0 of slot 0
        // would have the reference 0, which stands for no tile or polygon.
        m_tiles[i].salt = 1;
        m_tiles[i].linksFreeList = DT_NULL_LINK;
        m_tiles[i].next = m_nextFree;
        m_nextFree = &m_tiles[i];
    }
    m_tileBits = tileBits;
    m_polyBits = polyBits;
    m_saltBits = saltBits;
    m_initialised = true;
    return DT_SUCCESS;
}

// Gives the tile its own heap copy, because addTile writes links and snapped vertices into the
// blob and the set is read-only. On success the mesh owns the copy through DT_TILE_FREE_DATA; on
// failure addTile has not taken it, so it is freed here.
dtStatus dtNavMesh::addSetEntry(const unsigned char* entryData, int dataSize, dtTileRef lastRef)
{
    unsigned char* copy = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(dataSize)));
    if (copy == nullptr)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    std::memcpy(copy, entryData, static_cast<size_t>(dataSize));
    const dtStatus status = addTile(copy, dataSize, DT_TILE_FREE_DATA, lastRef, nullptr);
    if (dtStatusFailed(status))
        dtFree(copy);
    return status;
}

// Builds the mesh from a set, putting each tile back in the slot and under the salt its saved
// reference names, so that stored references keep resolving. The table is walked in full before
// init, so a truncated set changes nothing.
dtStatus dtNavMesh::initFromSet(const unsigned char* set, int setSize)
{
    SetView view;
    dtStatus status = readSetHeader(set, setSize, view);
    if (dtStatusFailed(status))
        return status;
    status = walkSetEntries(view, -1, nullptr, nullptr);
    if (dtStatusFailed(status))
        return status;
    if (view.header.tileCount == 0)
    {
        m_tileCount = 0;
        return DT_SUCCESS;
    }
    // The slot count is the set's tileCount, so a saved reference whose slot index is tileCount or
    // higher makes addTile refuse the entry.
    status = init(&view.header.params, view.header.tileCount);
    if (dtStatusFailed(status))
        return status;

    size_t offset = 0;
    // Reads entries without bounds checks since the walk above covered them. Entries with no
    // reference or no data are placeholders and are skipped. A refused entry ends the load: tiles
    // added before it stay, and the mesh already counts as initialised.
    for (int i = 0; i < view.header.tileCount; ++i)
    {
        dtNavMeshTileHeader entry;
        std::memcpy(&entry, view.entries + offset, sizeof(entry));
        offset += sizeof(entry);
        const unsigned char* entryData = view.entries + offset;
        offset += static_cast<size_t>(entry.dataSize);
        if (entry.tileRef == 0 || entry.dataSize == 0)
            continue;
        status = addSetEntry(entryData, entry.dataSize, entry.tileRef);
        if (dtStatusFailed(status))
            return status;
    }
    return DT_SUCCESS;
}

// Replaces the tile in slot `index` with entry `index` of the set. The set is checked before the
// current tile is removed, so a malformed set costs nothing.
dtStatus dtNavMesh::restoreTile(const unsigned char* set, int setSize, int index)
{
    SetView view;
    dtStatus status = readSetHeader(set, setSize, view);
    if (dtStatusFailed(status))
        return status;
    status = walkSetEntries(view, -1, nullptr, nullptr);
    if (dtStatusFailed(status))
        return status;

    if (index >= 0 && index < m_maxTiles)
    {
        const dtMeshTile* slot = &m_tiles[index];
        // The reference is built from the slot's present salt, so it matches whatever tile is
        // there. The result is ignored because an empty slot simply has nothing to remove. This
        // also happens when the set has no entry for the index: the tile goes and the call returns
        // failure.
        removeTile(encodePolyId(slot->salt, static_cast<uint32_t>(index), 0), nullptr, nullptr);
    }
    if (index < 0 || index >= view.header.tileCount)
        return DT_FAILURE;

    dtNavMeshTileHeader entry = {};
    const unsigned char* entryData = nullptr;
    walkSetEntries(view, index, &entry, &entryData);
    if (entry.tileRef == 0 || entry.dataSize == 0)
        return DT_FAILURE;
    // A lastRef of 0 takes the head of the free list, which is the slot just freed if a tile was
    // removed above. The slot keeps its increased salt, so references from before the restore no
    // longer match: a tile with salt 3 comes back with salt 4.
    return addSetEntry(entryData, entry.dataSize, 0);
}

// Returns a pointer into the set rather than a copy, so the caller must not free it and must keep
// the set alive while using it. The outputs are written only on success.
dtStatus dtGetSetTileData(const unsigned char* set, int setSize, int index, const unsigned char** data, int* dataSize)
{
    SetView view;
    dtStatus status = readSetHeader(set, setSize, view);
    if (dtStatusFailed(status))
        return status;
    status = walkSetEntries(view, -1, nullptr, nullptr);
    if (dtStatusFailed(status))
        return status;
    if (index < 0 || index >= view.header.tileCount)
        return DT_FAILURE | DT_INVALID_PARAM;
    dtNavMeshTileHeader entry = {};
    const unsigned char* entryData = nullptr;
    walkSetEntries(view, index, &entry, &entryData);
    if (entry.tileRef == 0 || entry.dataSize == 0)
        return DT_FAILURE;
    *data = entryData;
    *dataSize = entry.dataSize;
    return DT_SUCCESS;
}

// Checks the counts, indices and floats that linking and queries later use without testing. The
// order matters: magic and version, then size and alignment, then counts, then total size, and
// only after that the arrays themselves. It writes nothing to the blob.
dtStatus dtValidateTileData(const unsigned char* data, int dataSize)
{
    if (data == nullptr || dataSize < 8)
        return DT_FAILURE | DT_INVALID_PARAM;
    uint32_t magic;
    int32_t version;
    std::memcpy(&magic, data, 4);
    std::memcpy(&version, data + 4, 4);
    if (magic != DT_NAVMESH_MAGIC)
        return DT_FAILURE | DT_WRONG_MAGIC;
    if (version != DT_NAVMESH_VERSION)
        return DT_FAILURE | DT_WRONG_VERSION;
    const dtStatus malformed = DT_FAILURE | DT_INVALID_PARAM;
    // The header and arrays are used in place through casts, so the blob must start on a 4-byte
    // boundary.
    if (static_cast<size_t>(dataSize) < sizeof(dtMeshHeader) || (reinterpret_cast<uintptr_t>(data) & 3) != 0)
        return malformed;

    const dtMeshHeader* header = reinterpret_cast<const dtMeshHeader*>(data);
    const int32_t counts[] = {header->polyCount,     header->vertCount,       header->maxLinkCount,
                              header->detailMeshCount, header->detailVertCount, header->detailTriCount,
                              header->bvNodeCount,   header->offMeshConCount};
    for (int32_t count : counts)
    {
        if (count < 0)
            return malformed;
    }
    // Indices into the tile are 16-bit.
    if (header->vertCount > 0x10000 || header->polyCount > 0x10000 || header->offMeshBase < 0 ||
        header->offMeshBase > header->polyCount)
        return malformed;
    // Summed in 64 bits, where non-negative 32-bit counts times these element sizes cannot
    // overflow. A blob may be longer than the sum, but not shorter.
    const uint64_t total = sizeof(dtMeshHeader) + uint64_t(12) * static_cast<uint64_t>(header->vertCount) +
                           sizeof(dtPoly) * static_cast<uint64_t>(header->polyCount) +
                           sizeof(dtLink) * static_cast<uint64_t>(header->maxLinkCount) +
                           sizeof(dtPolyDetail) * static_cast<uint64_t>(header->detailMeshCount) +
                           uint64_t(12) * static_cast<uint64_t>(header->detailVertCount) +
                           sizeof(dtDetailTri) * static_cast<uint64_t>(header->detailTriCount) +
                           sizeof(dtBVNode) * static_cast<uint64_t>(header->bvNodeCount) +
                           sizeof(dtOffMeshConnection) * static_cast<uint64_t>(header->offMeshConCount);
    if (total > static_cast<uint64_t>(dataSize))
        return malformed;
    if (!std::isfinite(header->walkableHeight) || !std::isfinite(header->walkableRadius) ||
        !std::isfinite(header->walkableClimb) || header->walkableRadius < 0 || header->walkableClimb < 0 ||
        !dtVisfinite(header->bmin) || !dtVisfinite(header->bmax))
        return malformed;
    if (header->bvNodeCount > 0)
    {
        // The tree quantises positions clamped into the bounds: every value must fit the int it is cut to.
        for (int axis = 0; axis < 3; ++axis)
        {
            // The limit leaves room for the + 1 in queryPolygonsInTile, whose upper bound then
            // stays below 65536 and fits a uint16_t. The conditions are written as negated
            // comparisons so that a NaN from bvQuantFactor fails them too.
            const double range = (double(header->bmax[axis]) - header->bmin[axis]) * header->bvQuantFactor;
            if (!(header->bmin[axis] <= header->bmax[axis]) || !(range >= 0.0 && range < 65535.0))
                return malformed;
        }
    }

    // The sections must be taken in the same order and sizes as in addTile, or the checks would
    // cover other bytes than those used later. The links are stepped over unread because addTile
    // rebuilds them.
    unsigned char* cursor = const_cast<unsigned char*>(data) + sizeof(dtMeshHeader);
    const float* verts = section<float>(cursor, header->vertCount * 3);
    const dtPoly* polys = section<dtPoly>(cursor, header->polyCount);
    section<dtLink>(cursor, header->maxLinkCount);
    const dtPolyDetail* detailMeshes = section<dtPolyDetail>(cursor, header->detailMeshCount);
    const float* detailVerts = section<float>(cursor, header->detailVertCount * 3);
    // Non-finite points would turn path costs into NaN, which no search ordering survives.
    for (int i = 0; i < header->vertCount; ++i)
    {
        if (!dtVisfinite(&verts[i * 3]))
            return malformed;
    }
    for (int i = 0; i < header->detailVertCount; ++i)
    {
        if (!dtVisfinite(&detailVerts[i * 3]))
            return malformed;
    }
    const dtDetailTri* detailTris = section<dtDetailTri>(cursor, header->detailTriCount);
    const dtBVNode* nodes = section<dtBVNode>(cursor, header->bvNodeCount);
    const dtOffMeshConnection* cons = section<dtOffMeshConnection>(cursor, header->offMeshConCount);

    const bool heightMesh = (header->flags & DT_TILE_HEIGHT_MESH) != 0;
    for (int i = 0; i < header->polyCount; ++i)
    {
        const dtPoly& poly = polys[i];
        const bool offMesh = poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
        if (poly.getType() > DT_POLYTYPE_OFFMESH_CONNECTION || poly.getArea() >= DT_MAX_AREAS)
            return malformed;
        // Off-mesh polygons need exactly two vertices, one for each end: linking writes the
        // snapped end points to vertices 0 and 1.
        if (offMesh ? poly.vertCount != 2 : (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON))
            return malformed;
        for (int k = 0; k < poly.vertCount; ++k)
        {
            if (poly.verts[k] >= header->vertCount)
                return malformed;
            // An edge's neighbour value is 0 for none, or the neighbour's index plus one, which is
            // why polyCount itself is allowed. With DT_EXT_LINK set, the low byte is a side of the
            // tile instead of an index.
            const uint16_t nei = poly.neis[k];
            if ((nei & DT_EXT_LINK) == 0 && nei > header->polyCount)
                return malformed;
        }
        if (offMesh)
            continue;
        // Closest points walk the ground polygon's own detail mesh. In a height-mesh tile only the
        // height source reads it, by the same indices, and a polygon may have none.
        if (i >= header->detailMeshCount)
        {
            if (heightMesh)
                continue;
            return malformed;
        }
        const dtPolyDetail& detail = detailMeshes[i];
        // Added in 64 bits so that a large base plus its count cannot wrap round and pass.
        if (uint64_t(detail.triBase) + detail.triCount > static_cast<uint64_t>(header->detailTriCount) ||
            uint64_t(detail.vertBase) + detail.vertCount > static_cast<uint64_t>(header->detailVertCount))
            return malformed;
        for (int t = 0; t < detail.triCount; ++t)
        {
            const dtDetailTri& tri = detailTris[detail.triBase + t];
            for (uint16_t index : tri.verts)
            {
                // Indices below the polygon's vertex count name its own corners, and the rest
                // count into its detail vertices. With 5 corners and 3 detail vertices, 0 to 7 are
                // valid and 8 is refused.
                if (index >= poly.vertCount && index - poly.vertCount >= detail.vertCount)
                    return malformed;
            }
        }
    }
    for (int i = 0; i < header->bvNodeCount; ++i)
    {
        const int32_t item = nodes[i].i;
        // A value of zero or more is a leaf's polygon, which must be a ground polygon. A negative
        // one is how far to jump when the node's box is missed. The jump may reach the end of the
        // array but not pass it: of 10 nodes, node 6 can hold -4 but not -5. INT32_MIN is refused
        // because negating it overflows.
        if (item >= 0 ? (item >= header->polyCount || polys[item].getType() != DT_POLYTYPE_GROUND)
                      : (item == INT32_MIN || -static_cast<int64_t>(item) > header->bvNodeCount - i))
            return malformed;
    }
    for (int i = 0; i < header->offMeshConCount; ++i)
    {
        const dtOffMeshConnection& con = cons[i];
        if (con.poly >= header->polyCount || polys[con.poly].getType() != DT_POLYTYPE_OFFMESH_CONNECTION ||
            !dtVisfinite(&con.pos[0]) || !dtVisfinite(&con.pos[3]) || !std::isfinite(con.rad) || con.rad < 0 ||
            !(con.costModifier == -1.0f || (std::isfinite(con.costModifier) && con.costModifier >= 0.0f)))
            return malformed;
    }
    return DT_SUCCESS;
}

// Puts a tile into a slot and links it both ways with its neighbours. The refusals come before the
// slot lists or the blob change, and after one the blob still belongs to the caller. On success
// the blob is used in place and must stay allocated until the tile is removed. A non-zero lastRef
// asks for that exact slot and salt.
dtStatus dtNavMesh::addTile(unsigned char* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result)
{
    dtStatus status = dtValidateTileData(data, dataSize);
    if (dtStatusFailed(status))
        return status;
    dtMeshHeader* header = reinterpret_cast<dtMeshHeader*>(data);
    // Polygon indices beyond the field would name polygons of another slot.
    if (!m_initialised || static_cast<uint64_t>(header->polyCount) > (uint64_t(1) << m_polyBits))
        return DT_FAILURE | DT_INVALID_PARAM;
    // A cell holds at most one tile per layer, so the old tile has to be removed before a new one
    // can take its place.
    if (tileAt(header->x, header->y, header->layer) != nullptr)
        return DT_FAILURE;
    // Taken before anything changes, installed once the tile is linked.
    int32_t* polyLinks = nullptr;
    if (header->polyCount > 0)
    {
        polyLinks = static_cast<int32_t*>(dtAlloc(sizeof(int32_t) * static_cast<size_t>(header->polyCount)));
        if (polyLinks == nullptr)
            return DT_FAILURE | DT_OUT_OF_MEMORY;
    }
    // Returns the link array on refusals after its allocation. It is called only while the free
    // list is still intact, so there is nothing else to roll back.
    auto refuse = [&](dtStatus refusal) {
        dtFree(polyLinks);
        return refusal;
    };

    dtMeshTile* tile = nullptr;
    if (lastRef == 0)
    {
        if (m_nextFree == nullptr)
            return refuse(DT_FAILURE | DT_OUT_OF_MEMORY);
        tile = m_nextFree;
        m_nextFree = tile->next;
        tile->next = nullptr;
    }
    else
    {
        // The polygon part is decoded but not used, so a reference to a polygon of the tile would
        // name the same slot.
        uint32_t salt, index, poly;
        decodePolyId(lastRef, salt, index, poly);
        if (index >= static_cast<uint32_t>(m_maxTiles))
            return refuse(DT_FAILURE | DT_OUT_OF_MEMORY);
        dtMeshTile* target = &m_tiles[index];
        dtMeshTile* previous = nullptr;
        tile = m_nextFree;
        // A slot that is in use is not on the free list, so the search runs to the end and the
        // request is refused instead of overwriting a live tile. The list is singly linked, hence
        // the remembered predecessor.
        while (tile != nullptr && tile != target)
        {
            previous = tile;
            tile = tile->next;
        }
        if (tile == nullptr)
            return refuse(DT_FAILURE | DT_OUT_OF_MEMORY);
        if (previous == nullptr)
            m_nextFree = tile->next;
        else
            previous->next = tile->next;
        // Restoring the saved salt is what makes references stored before the reload match again.
        tile->salt = salt;
    }

    // The next field serves the free list and the bucket chains alike, so a slot must leave the
    // one before it joins the other. The tile joins its bucket before linking, which is why the
    // same-cell loop below has to skip the tile itself.
    const int bucket = computeTileHash(header->x, header->y, m_tileLutMask);
    tile->next = m_posLookup[bucket];
    m_posLookup[bucket] = tile;

    unsigned char* cursor = data + sizeof(dtMeshHeader);
    tile->verts = section<float>(cursor, header->vertCount * 3);
    tile->polys = section<dtPoly>(cursor, header->polyCount);
    tile->links = section<dtLink>(cursor, header->maxLinkCount);
    tile->detailMeshes = section<dtPolyDetail>(cursor, header->detailMeshCount);
    tile->detailVerts = section<float>(cursor, header->detailVertCount * 3);
    tile->detailTris = section<dtDetailTri>(cursor, header->detailTriCount);
    tile->bvTree = section<dtBVNode>(cursor, header->bvNodeCount);
    tile->offMeshCons = section<dtOffMeshConnection>(cursor, header->offMeshConCount);

    // Chains the link slots in index order, overwriting what the blob held there: three slots
    // become 0, 1, 2, then DT_NULL_LINK. This must precede linking, which draws from the list.
    tile->linksFreeList = header->maxLinkCount > 0 ? 0 : DT_NULL_LINK;
    for (int i = 0; i < header->maxLinkCount; ++i)
        tile->links[i].next = i + 1 < header->maxLinkCount ? static_cast<uint32_t>(i + 1) : DT_NULL_LINK;

    tile->header = header;
    tile->data = data;
    tile->dataSize = dataSize;
    tile->flags = flags;

    // Must come first among the linking steps, because it resets each polygon's firstLink; links
    // added earlier would be lost. The tile's own off-mesh connections follow, then other tiles.
    connectIntLinks(tile);
    linkOffMeshConnectionsInTile(tile);

    dtMeshTile* neighbours[kMaxTilesPerCell];
    int count = tilesAt(header->x, header->y, neighbours, kMaxTilesPerCell);
    // Tiles of the same cell on other layers. Each pair is linked in both directions, since a link
    // is stored in the tile it leaves from. A side of -1 accepts border edges whatever their
    // direction.
    for (int j = 0; j < count; ++j)
    {
        if (neighbours[j] == tile)
            continue;
        connectExtLinks(tile, neighbours[j], -1);
        connectExtLinks(neighbours[j], tile, -1);
        connectExtOffMeshLinks(tile, neighbours[j], -1);
        connectExtOffMeshLinks(neighbours[j], tile, -1);
    }
    for (int side = 0; side < 8; ++side)
    {
        count = neighbourTilesAt(header->x, header->y, side, neighbours, kMaxTilesPerCell);
        for (int j = 0; j < count; ++j)
        {
            connectExtLinks(tile, neighbours[j], side);
            // Seen from the neighbour, this tile lies on the opposite side: one on side 0 has this
            // tile on its side 4.
            connectExtLinks(neighbours[j], tile, oppositeTile(side));
            connectExtOffMeshLinks(tile, neighbours[j], side);
            connectExtOffMeshLinks(neighbours[j], tile, oppositeTile(side));
        }
    }

    if (result != nullptr)
        *result = getTileRef(tile);
    resetTileConnections(tile, polyLinks);
    m_tileCount++;
    // The cell bounds only grow; removeTile leaves them alone. They may therefore be wider than
    // the tiles present, which costs queries a few empty lookups but loses no tile.
    m_tileMinX = header->x < m_tileMinX ? header->x : m_tileMinX;
    m_tileMinY = header->y < m_tileMinY ? header->y : m_tileMinY;
    m_tileMaxX = header->x > m_tileMaxX ? header->x : m_tileMaxX;
    m_tileMaxY = header->y > m_tileMaxY ? header->y : m_tileMaxY;
    return DT_SUCCESS;
}

// Unlinks the tile from its neighbours, settles who owns the blob and puts the slot back at the
// head of the free list. A mesh-owned blob is freed and reported as null with size 0; one owned by
// the caller is handed back through data and dataSize.
dtStatus dtNavMesh::removeTile(dtTileRef ref, unsigned char** data, int* dataSize)
{
    if (ref == 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    uint32_t salt, index, poly;
    decodePolyId(ref, salt, index, poly);
    if (index >= static_cast<uint32_t>(m_maxTiles))
        return DT_FAILURE | DT_INVALID_PARAM;
    dtMeshTile* tile = &m_tiles[index];
    // A different salt means the slot has been reused since the reference was made. A null header
    // means the slot is empty, even if the salt matches.
    if (tile->salt != salt || tile->header == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;

    // Runs while the slot still has its header and polygons. The header lies inside the blob, so
    // everything that reads it must come before the blob is freed.
    detachDynamicConnections(tile);

    const int bucket = computeTileHash(tile->header->x, tile->header->y, m_tileLutMask);
    dtMeshTile* previous = nullptr;
    dtMeshTile* current = m_posLookup[bucket];
    while (current != nullptr && current != tile)
    {
        previous = current;
        current = current->next;
    }
    if (previous == nullptr)
        m_posLookup[bucket] = tile->next;
    else if (current != nullptr)
        previous->next = tile->next;

    // Only the links stored in neighbouring tiles need to be taken out. The tile's own links live
    // in its blob and go with it.
    dtMeshTile* neighbours[kMaxTilesPerCell];
    int count = tilesAt(tile->header->x, tile->header->y, neighbours, kMaxTilesPerCell);
    for (int j = 0; j < count; ++j)
    {
        if (neighbours[j] != tile)
            unconnectExtLinks(neighbours[j], tile);
    }
    for (int side = 0; side < 8; ++side)
    {
        count = neighbourTilesAt(tile->header->x, tile->header->y, side, neighbours, kMaxTilesPerCell);
        for (int j = 0; j < count; ++j)
            unconnectExtLinks(neighbours[j], tile);
    }

    if ((tile->flags & DT_TILE_FREE_DATA) != 0)
    {
        dtFree(tile->data);
        tile->data = nullptr;
        tile->dataSize = 0;
        if (data != nullptr)
            *data = nullptr;
        if (dataSize != nullptr)
            *dataSize = 0;
    }
    else
    {
        if (data != nullptr)
            *data = tile->data;
        if (dataSize != nullptr)
            *dataSize = tile->dataSize;
    }

    // A new salt makes references to the old tile fail. It wraps within its bits and skips 0: with
    // 10 bits, 1023 + 1 is masked to 0 and becomes 1.
    const uint32_t nextSalt = (tile->salt + 1) & ((1u << m_saltBits) - 1);
    // Clears the header pointer, by which other code tells an empty slot, and the flags, by which
    // the destructor decides to free data. The new salt is worked out beforehand because this
    // erases the old one.
    std::memset(tile, 0, sizeof(*tile));
    tile->linksFreeList = DT_NULL_LINK;
    tile->salt = nextSalt == 0 ? 1 : nextSalt;
    tile->next = m_nextFree;
    m_nextFree = tile;
    m_tileCount--;
    return DT_SUCCESS;
}

// The polygon part is left 0, so callers form a polygon reference by or-ing an index into the
// result.
dtTileRef dtNavMesh::getTileRef(const dtMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    return encodePolyId(tile->salt, static_cast<uint32_t>(tileIndex(tile)), 0);
}

void dtNavMesh::calcTileLoc(const float* pos, int* tx, int* ty) const
{
    // This is 2 to the 24th, up to which a float holds whole numbers exactly. The clamp keeps the
    // conversion to int in range even for huge or infinite positions.
    const float limit = 16777216.0f;
    *tx = static_cast<int>(std::floor(dtClamp((pos[0] - m_params.orig[0]) / m_params.tileWidth, -limit, limit)));
    *ty = static_cast<int>(std::floor(dtClamp((pos[2] - m_params.orig[2]) / m_params.tileHeight, -limit, limit)));
}

dtMeshTile* dtNavMesh::tileAt(int x, int y, int layer)
{
    if (m_posLookup == nullptr)
        return nullptr;
    for (dtMeshTile* tile = m_posLookup[computeTileHash(x, y, m_tileLutMask)]; tile != nullptr; tile = tile->next)
    {
        if (tile->header != nullptr && tile->header->x == x && tile->header->y == y && tile->header->layer == layer)
            return tile;
    }
    return nullptr;
}

const dtMeshTile* dtNavMesh::getTileAt(int x, int y, int layer) const
{
    return const_cast<dtNavMesh*>(this)->tileAt(x, y, layer);
}

// Collects the layers of one cell and returns how many were stored. Matches beyond maxTiles are
// dropped without notice.
int dtNavMesh::tilesAt(int x, int y, dtMeshTile** tiles, int maxTiles) const
{
    if (m_posLookup == nullptr)
        return 0;
    int count = 0;
    for (dtMeshTile* tile = m_posLookup[computeTileHash(x, y, m_tileLutMask)]; tile != nullptr; tile = tile->next)
    {
        if (tile->header != nullptr && tile->header->x == x && tile->header->y == y && count < maxTiles)
            tiles[count++] = tile;
    }
    return count;
}

int dtNavMesh::getTilesAt(int x, int y, const dtMeshTile** tiles, int maxTiles) const
{
    return tilesAt(x, y, const_cast<dtMeshTile**>(tiles), maxTiles);
}

int dtNavMesh::neighbourTilesAt(int x, int y, int side, dtMeshTile** tiles, int maxTiles) const
{
    // The two tables read as columns: side 0 is +x, side 2 is +y, side 4 is -x and side 6 is -y,
    // with the diagonals on odd numbers. Entries four apart are negatives of each other, which
    // oppositeTile depends on.
    static const int offsetX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static const int offsetY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    if (side < 0 || side > 7)
        return 0;
    // Cells at the ends of the int range have no neighbour beyond them.
    const int64_t nx = int64_t(x) + offsetX[side], ny = int64_t(y) + offsetY[side];
    if (nx < INT32_MIN || nx > INT32_MAX || ny < INT32_MIN || ny > INT32_MAX)
        return 0;
    return tilesAt(static_cast<int>(nx), static_cast<int>(ny), tiles, maxTiles);
}

int dtNavMesh::getNeighbourTilesAt(int x, int y, int side, const dtMeshTile** tiles, int maxTiles) const
{
    return neighbourTilesAt(x, y, side, const_cast<dtMeshTile**>(tiles), maxTiles);
}

// Checks slot index and salt and ignores the polygon part. An empty slot whose salt matches is
// returned as well, with a null header.
const dtMeshTile* dtNavMesh::getTileByRef(dtTileRef ref) const
{
    if (ref == 0)
        return nullptr;
    uint32_t salt, index, poly;
    decodePolyId(ref, salt, index, poly);
    if (index >= static_cast<uint32_t>(m_maxTiles) || m_tiles[index].salt != salt)
        return nullptr;
    return &m_tiles[index];
}

void dtNavMesh::connectIntLinks(dtMeshTile* tile)
{
    const dtTileRef base = getTileRef(tile);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        poly->firstLink = DT_NULL_LINK;
        if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
            continue;
        // addLink prepends, so going from the last edge to the first leaves the list in ascending
        // edge order.
        for (int j = poly->vertCount - 1; j >= 0; --j)
        {
            const uint16_t nei = poly->neis[j];
            if (nei == 0 || (nei & DT_EXT_LINK) != 0)
                continue;
            // Stored neighbours are one-based so that 0 can mean none; value 5 links to polygon 4.
            // The base reference has a zero polygon part, so or-ing the index in is enough.
            addLink(tile, poly, base | static_cast<dtPolyRef>(nei - 1), static_cast<uint8_t>(j), DT_NO_SIDE, 0, 0);
        }
    }
}

// Takes out tile's links that have a side and lead to target's slot. Slots are compared without
// the salt, so target must still be the tile the links were made for. Links marked DT_NO_SIDE are
// kept.
void dtNavMesh::unconnectExtLinks(dtMeshTile* tile, dtMeshTile* target)
{
    const uint32_t targetIndex = static_cast<uint32_t>(tileIndex(target));
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        uint32_t previous = DT_NULL_LINK;
        uint32_t j = poly->firstLink;
        while (j != DT_NULL_LINK)
        {
            // Read first because freeLink reuses this field for the free list.
            const uint32_t next = tile->links[j].next;
            uint32_t salt, index, polyIndex;
            decodePolyId(tile->links[j].ref, salt, index, polyIndex);
            if (tile->links[j].side != DT_NO_SIDE && index == targetIndex)
            {
                if (previous == DT_NULL_LINK)
                    poly->firstLink = next;
                else
                    tile->links[previous].next = next;
                freeLink(tile, j);
            }
            else
            {
                // The predecessor moves on only when the link is kept; after a removal it already
                // points to the following link.
                previous = j;
            }
            j = next;
        }
    }
}

// Adds links from tile's border edges to the polygons of target that touch them, in this one
// direction; addTile calls it again with the tiles swapped. One edge can lead to up to four
// polygons, each link storing the part of the edge it covers.
void dtNavMesh::connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        const int vertCount = poly->vertCount;
        for (int j = 0; j < vertCount; ++j)
        {
            if ((poly->neis[j] & DT_EXT_LINK) == 0)
                continue;
            const int dir = poly->neis[j] & 0xff;
            if (side != -1 && dir != side)
                continue;
            const float* va = &tile->verts[poly->verts[j] * 3];
            const float* vb = &tile->verts[poly->verts[(j + 1) % vertCount] * 3];
            dtPolyRef nei[4];
            float neia[4 * 2];
            const int count = findPortalPolys(va, vb, target, oppositeTile(dir), nei, neia, 4);
            for (int k = 0; k < count; ++k)
            {
                uint8_t bmin = 0, bmax = 0;
                const int c = dir == 0 || dir == 4 ? 2 : (dir == 2 || dir == 6 ? 0 : -1);
                if (c >= 0)
                {
                    // Turns the shared stretch into fractions of this edge. If z runs from 10 to
                    // 20 and the overlap is 12.5 to 15, the fractions are 0.25 and 0.5, stored as
                    // 63 and 127. An edge running from 20 to 10 gives 0.75 and 0.5, hence the
                    // swap.
                    float tmin = (neia[k * 2 + 0] - va[c]) / (vb[c] - va[c]);
                    float tmax = (neia[k * 2 + 1] - va[c]) / (vb[c] - va[c]);
                    if (tmin > tmax)
                    {
                        const float swap = tmin;
                        tmin = tmax;
                        tmax = swap;
                    }
                    bmin = quantisePortal(tmin);
                    bmax = quantisePortal(tmax);
                }
                addLink(tile, poly, nei[k], static_cast<uint8_t>(j), static_cast<uint8_t>(dir), bmin, bmax);
            }
        }
    }
}

bool dtNavMesh::overlapSlabs(const float* amin, const float* amax, const float* bmin, const float* bmax, float px,
                             float py)
{
    // Both slabs are shortened by px at each end, so edges that meet at a single point do not
    // count. For 0 to 5 and 5 to 10 with px 0.01, the overlap would run from 5.01 to 4.99 and is
    // refused.
    const float minx = (amin[0] + px) > (bmin[0] + px) ? amin[0] + px : bmin[0] + px;
    const float maxx = (amax[0] - px) < (bmax[0] - px) ? amax[0] - px : bmax[0] - px;
    if (minx > maxx)
        return false;
    // Each edge becomes a line of height over u, and the heights are compared at both ends of the
    // overlap.
    const float ad = (amax[1] - amin[1]) / (amax[0] - amin[0]);
    const float ak = amin[1] - ad * amin[0];
    const float bd = (bmax[1] - bmin[1]) / (bmax[0] - bmin[0]);
    const float bk = bmin[1] - bd * bmin[0];
    const float aminy = ad * minx + ak, amaxy = ad * maxx + ak;
    const float bminy = bd * minx + bk, bmaxy = bd * maxx + bk;
    // Differences of opposite sign mean the edges cross within the overlap, which connects them
    // whatever the gap at the ends.
    const float dmin = bminy - aminy, dmax = bmaxy - amaxy;
    if (dmin * dmax < 0)
        return true;
    // Squared so that differences of either sign compare without taking the absolute value. The
    // gap at one end of the overlap may be up to twice py: with 0.9, up to 1.8.
    const float thr = (py * 2) * (py * 2);
    return dmin * dmin <= thr || dmax * dmax <= thr;
}

// Finds target's polygons with an edge on `side`, which is the side as seen from target, that lies
// against the edge va to vb. Returns how many were stored; the areas hold the overlap of each pair
// along the border in world units.
int dtNavMesh::findPortalPolys(const float* va, const float* vb, const dtMeshTile* target, int side,
                               dtPolyRef* polys, float* areas, int maxPolys) const
{
    if (target->header == nullptr)
        return 0;
    float amin[2], amax[2];
    calcSlabEndPoints(va, vb, amin, amax, side);
    const float apos = getSlabCoord(va, side);
    const uint16_t match = static_cast<uint16_t>(DT_EXT_LINK | side);
    const dtTileRef base = getTileRef(target);
    int count = 0;
    for (int i = 0; i < target->header->polyCount; ++i)
    {
        const dtPoly* poly = &target->polys[i];
        const int vertCount = poly->vertCount;
        for (int j = 0; j < vertCount; ++j)
        {
            if (poly->neis[j] != match)
                continue;
            const float* vc = &target->verts[poly->verts[j] * 3];
            const float* vd = &target->verts[poly->verts[(j + 1) % vertCount] * 3];
            // Both edges must lie on the same border line, give or take 0.01. Flags alone do not
            // prove this, as they record just the direction.
            if (std::fabs(apos - getSlabCoord(vc, side)) > 0.01f)
                continue;
            float bmin[2], bmax[2];
            calcSlabEndPoints(vc, vd, bmin, bmax, side);
            if (!overlapSlabs(amin, amax, bmin, bmax, 0.01f, target->header->walkableClimb))
                continue;
            if (count < maxPolys)
            {
                areas[count * 2 + 0] = amin[0] > bmin[0] ? amin[0] : bmin[0];
                areas[count * 2 + 1] = amax[0] < bmax[0] ? amax[0] : bmax[0];
                polys[count] = base | static_cast<dtPolyRef>(i);
                count++;
            }
            // One edge per polygon is enough, so the remaining edges of this polygon are not
            // looked at.
            break;
        }
    }
    return count;
}

// Attaches the connections stored in this tile to ground polygons of the same tile. The start is
// tried for each connection; the end only if it has DT_NO_SIDE, since otherwise it lands in
// another tile and connectExtOffMeshLinks handles it.
void dtNavMesh::linkOffMeshConnectionsInTile(dtMeshTile* tile)
{
    const dtTileRef base = getTileRef(tile);
    for (int i = 0; i < tile->header->offMeshConCount; ++i)
    {
        dtOffMeshConnection* con = &tile->offMeshCons[i];
        dtPoly* poly = &tile->polys[con->poly];
        const float ext[3] = {con->rad, tile->header->walkableClimb, con->rad};
        for (int end = 0; end < 2; ++end)
        {
            if (end == 1 && con->side != DT_NO_SIDE)
                break;
            const float* point = &con->pos[end * 3];
            float nearest[3];
            const dtPolyRef ref = findNearestPolyInTile(tile, point, ext, nearest);
            // The search box is square in plan, so this narrows it to a circle of radius rad.
            // Height is left out of the distance; the box already limits it by walkableClimb.
            if (ref == 0 || dtVdist2DSqr(nearest, point) > con->rad * con->rad)
                continue;
            // Moves the connection's vertex onto the ground, inside the tile blob itself. The
            // position in con stays as it was, so a later search still starts from the original
            // point.
            dtVcopy(&tile->verts[poly->verts[end] * 3], nearest);
            addLink(tile, poly, ref, static_cast<uint8_t>(end), DT_NO_SIDE, 0, 0);
            // The link back from the ground lets a path enter the connection. It is always made at
            // the start, but at the end only for two-way connections. Edge 0xff marks a link that
            // belongs to no edge of the ground polygon.
            if (end == 0 || (con->flags & DT_OFFMESH_CON_BIDIR) != 0)
            {
                dtPoly* landPoly = &tile->polys[ref & ((1u << m_polyBits) - 1)];
                addLink(tile, landPoly, base | con->poly, 0xff, DT_NO_SIDE, 0, 0);
            }
        }
    }
}

// Here target owns the connections and tile is where they may land. A connection is considered
// when its stored side points from target to tile, which is the opposite of `side`: for a target
// on side 0 of tile, that is 4.
void dtNavMesh::connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    const uint8_t landing = side == -1 ? DT_NO_SIDE : static_cast<uint8_t>(oppositeTile(side));
    const dtTileRef targetBase = getTileRef(target);
    for (int i = 0; i < target->header->offMeshConCount; ++i)
    {
        dtOffMeshConnection* con = &target->offMeshCons[i];
        if (con->side != landing)
            continue;
        dtPoly* poly = &target->polys[con->poly];
        const float ext[3] = {con->rad, target->header->walkableClimb, con->rad};
        const float* end = &con->pos[3];
        float nearest[3];
        const dtPolyRef ref = findNearestPolyInTile(tile, end, ext, nearest);
        if (ref == 0 || dtVdist2DSqr(nearest, end) > con->rad * con->rad)
            continue;
        dtVcopy(&target->verts[poly->verts[1] * 3], nearest);
        // The outward link uses a slot of target and the way back uses one of tile, because each
        // link is stored with the polygon it leaves. Each carries the side as seen from its own
        // tile.
        addLink(target, poly, ref, 1, landing, 0, 0);
        if ((con->flags & DT_OFFMESH_CON_BIDIR) != 0)
        {
            dtPoly* landPoly = &tile->polys[ref & ((1u << m_polyBits) - 1)];
            addLink(tile, landPoly, targetBase | con->poly, 0xff, side == -1 ? DT_NO_SIDE : static_cast<uint8_t>(side),
                    0, 0);
        }
    }
}

// Visits the tiles of the cells that the box touches and passes candidate polygons to the
// callback. Success does not mean something was found: a box beyond the tiles returns success
// without a call.
dtStatus dtNavMesh::queryPolygons(const float* center, const float* extents, dtQueryCallback* callback) const
{
    if (center == nullptr || extents == nullptr || callback == nullptr || !dtVisfinite(center) ||
        !dtVisfinite(extents))
        return DT_FAILURE | DT_INVALID_PARAM;
    float bmin[3], bmax[3];
    dtVsub(bmin, center, extents);
    dtVadd(bmax, center, extents);
    int minx, miny, maxx, maxy;
    calcTileLoc(bmin, &minx, &miny);
    calcTileLoc(bmax, &maxx, &maxy);
    minx = minx > m_tileMinX ? minx : m_tileMinX;
    maxx = maxx < m_tileMaxX ? maxx : m_tileMaxX;
    miny = miny > m_tileMinY ? miny : m_tileMinY;
    maxy = maxy < m_tileMaxY ? maxy : m_tileMaxY;
    if (maxx < minx || maxy < miny)
        return DT_SUCCESS;
    const dtMeshTile* neighbours[kMaxTilesPerCell];
    auto visitCell = [&](int x, int y) {
        const int count = getTilesAt(x, y, neighbours, kMaxTilesPerCell);
        for (int j = 0; j < count; ++j)
            queryPolygonsInTile(neighbours[j], center, extents, callback);
    };
    // Computed in 64 bits, since the product of two spans can exceed an int. Walking the grid is
    // chosen only when it has no more cells than the mesh has slots.
    const uint64_t cells = (uint64_t(int64_t(maxx) - minx) + 1) * (uint64_t(int64_t(maxy) - miny) + 1);
    if (cells <= static_cast<uint64_t>(m_maxTiles))
    {
        for (int y = miny; y <= maxy; ++y)
            for (int x = minx; x <= maxx; ++x)
                visitCell(x, y);
        return DT_SUCCESS;
    }
    // More cells than slots (tiny cells, or tiles far apart): step through the occupied cells only,
    // in the same row-then-column order, so that a box costs at most the tiles present (squared).
    auto key = [](int x, int y) { return int64_t(y) * 0x100000000 + (int64_t(x) + 0x80000000); };
    int64_t last = INT64_MIN;
    // Both flags are needed because the extreme cells have keys equal to INT64_MIN and INT64_MAX,
    // so neither value can mean that no cell has been seen.
    bool visitedAny = false;
    while (true)
    {
        bool found = false;
        int64_t next = INT64_MAX;
        // Each pass picks the smallest key above the last one, so a cell with several layers is
        // visited once, not once for each tile.
        for (int i = 0; i < m_maxTiles; ++i)
        {
            const dtMeshHeader* header = m_tiles[i].header;
            if (header == nullptr || header->x < minx || header->x > maxx || header->y < miny || header->y > maxy)
                continue;
            const int64_t k = key(header->x, header->y);
            if ((!visitedAny || k > last) && (!found || k < next))
            {
                next = k;
                found = true;
            }
        }
        if (!found)
            break;
        visitCell(static_cast<int>((next & 0xffffffff) - 0x80000000), static_cast<int>(next >> 32));
        last = next;
        visitedAny = true;
    }
    return DT_SUCCESS;
}

// Collects polygons whose bounds overlap the box, through the tree if the tile has one and by
// testing each polygon otherwise. Off-mesh polygons are left out both ways. It is a test of
// bounds, so the callback must do any exact check itself.
void dtNavMesh::queryPolygonsInTile(const dtMeshTile* tile, const float* center, const float* extents,
                                    dtQueryCallback* callback) const
{
    dtPolyRef refs[kQueryBatch];
    dtPoly* polys[kQueryBatch];
    int n = 0;
    const dtTileRef base = getTileRef(tile);
    const dtMeshHeader* header = tile->header;
    float qmin[3], qmax[3];
    dtVsub(qmin, center, extents);
    dtVadd(qmax, center, extents);
    auto collect = [&](int polyIndex) {
        refs[n] = base | static_cast<dtPolyRef>(polyIndex);
        polys[n] = &tile->polys[polyIndex];
        // Sends a full batch as soon as it fills, which keeps n inside the arrays. A partial batch
        // goes out after the search.
        if (++n == kQueryBatch)
        {
            callback->processPolygons(tile, refs, polys, n);
            n = 0;
        }
    };

    if (tile->bvTree != nullptr)
    {
        const float factor = header->bvQuantFactor;
        uint16_t bmin[3], bmax[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            const float lo = dtClamp(qmin[axis], header->bmin[axis], header->bmax[axis]) - header->bmin[axis];
            const float hi = dtClamp(qmax[axis], header->bmin[axis], header->bmax[axis]) - header->bmin[axis];
            // The low bound is rounded down to an even number and the high one up to an odd
            // number, so rounding can widen the box but not miss a touching node. If both scale to
            // 7.9, the result is 6 to 9.
            bmin[axis] = static_cast<uint16_t>(static_cast<int>(factor * lo) & 0xfffe);
            bmax[axis] = static_cast<uint16_t>(static_cast<int>(factor * hi + 1) | 1);
        }
        const dtBVNode* node = &tile->bvTree[0];
        const dtBVNode* end = &tile->bvTree[header->bvNodeCount];
        while (node < end)
        {
            const bool overlap = bmin[0] <= node->bmax[0] && bmax[0] >= node->bmin[0] && bmin[1] <= node->bmax[1] &&
                                 bmax[1] >= node->bmin[1] && bmin[2] <= node->bmax[2] && bmax[2] >= node->bmin[2];
            const bool leaf = node->i >= 0;
            if (leaf && overlap)
                collect(node->i);
            // The nodes are stored parent first, so the next node is the first child of an
            // overlapping inner node. When an inner node is missed, its negative value says how
            // many nodes to skip: -5 moves on by 5, past its subtree.
            if (overlap || leaf)
                node++;
            else
                node += -node->i;
        }
    }
    else
    {
        // Compares unquantised bounds, computed from the vertices on each query. Touching boxes
        // count as overlapping.
        for (int i = 0; i < header->polyCount; ++i)
        {
            const dtPoly* poly = &tile->polys[i];
            if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
                continue;
            float pmin[3], pmax[3];
            dtVcopy(pmin, &tile->verts[poly->verts[0] * 3]);
            dtVcopy(pmax, pmin);
            for (int j = 1; j < poly->vertCount; ++j)
            {
                const float* v = &tile->verts[poly->verts[j] * 3];
                for (int axis = 0; axis < 3; ++axis)
                {
                    pmin[axis] = v[axis] < pmin[axis] ? v[axis] : pmin[axis];
                    pmax[axis] = v[axis] > pmax[axis] ? v[axis] : pmax[axis];
                }
            }
            if (qmin[0] <= pmax[0] && qmax[0] >= pmin[0] && qmin[1] <= pmax[1] && qmax[1] >= pmin[1] &&
                qmin[2] <= pmax[2] && qmax[2] >= pmin[2])
                collect(i);
        }
    }
    if (n > 0)
        callback->processPolygons(tile, refs, polys, n);
}

// Returns 0 if no polygon's bounds touch the box, and then leaves nearest unchanged. The distance
// is three-dimensional and is not limited to the box, so callers that need a radius check it
// themselves.
dtPolyRef dtNavMesh::findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* extents,
                                           float* nearest) const
{
    class NearestQuery : public dtQueryCallback
    {
    public:
        NearestQuery(const dtNavMesh* mesh, const float* center) : m_mesh(mesh), m_center(center) {}

        void processPolygons(const dtMeshTile* tile, dtPolyRef* refs, dtPoly** polys, int count) override
        {
            for (int i = 0; i < count; ++i)
            {
                // Starts as the query point because closestPointOnPolyInTile can return without
                // writing to it.
                float closest[3] = {m_center[0], m_center[1], m_center[2]};
                m_mesh->closestPointOnPolyInTile(tile, polys[i], m_center, closest);
                const float d = dtVdistSqr(m_center, closest);
                // The comparison is strict, so the first of several equally near polygons is kept.
                if (d < m_nearestDistanceSqr)
                {
                    dtVcopy(m_nearestPoint, closest);
                    m_nearestDistanceSqr = d;
                    m_nearestRef = refs[i];
                }
            }
        }

        const dtNavMesh* m_mesh;
        const float* m_center;
        float m_nearestDistanceSqr = FLT_MAX;
        dtPolyRef m_nearestRef = 0;
        float m_nearestPoint[3] = {0, 0, 0};
    };

    NearestQuery query(this, center);
    queryPolygonsInTile(tile, center, extents, &query);
    if (nearest != nullptr && query.m_nearestRef != 0)
        dtVcopy(nearest, query.m_nearestPoint);
    return query.m_nearestRef;
}

// Measures against the detail triangles, or against the polygon's own corners in a height-mesh
// tile, where detail may be lacking.
void dtNavMesh::closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, const float* pos,
                                         float* closest) const
{
    // The index comes from the pointer's position, so poly must be an element of this tile's array
    // and not a copy.
    const int polyIndex = static_cast<int>(poly - tile->polys);
    if ((tile->header->flags & DT_TILE_HEIGHT_MESH) != 0)
    {
        float best[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
        float bestDistance = FLT_MAX;
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        // Splits the convex polygon into a fan around its first corner: five corners give the
        // triangles 0-1-2, 0-2-3 and 0-3-4.
        for (int i = 1; i + 1 < poly->vertCount; ++i)
        {
            float point[3];
            dtClosestPtPointTriangle(point, pos, v0, &tile->verts[poly->verts[i] * 3],
                                     &tile->verts[poly->verts[i + 1] * 3]);
            const float d = dtVdistSqr(pos, point);
            if (d < bestDistance)
            {
                dtVcopy(best, point);
                bestDistance = d;
            }
        }
        dtVcopy(closest, best);
        return;
    }
    // Off-mesh polygons have no detail mesh.
    if (poly->getType() != DT_POLYTYPE_GROUND || polyIndex >= tile->header->detailMeshCount)
        return;
    const dtPolyDetail* detail = &tile->detailMeshes[polyIndex];
    float bestDistance = FLT_MAX;
    for (int j = 0; j < detail->triCount; ++j)
    {
        const dtDetailTri& tri = tile->detailTris[detail->triBase + j];
        float point[3];
        dtClosestPtPointTriangle(point, pos, dtDetailTriVertex(tile, poly, detail, tri, 0),
                                 dtDetailTriVertex(tile, poly, detail, tri, 1),
                                 dtDetailTriVertex(tile, poly, detail, tri, 2));
        const float d = dtVdistSqr(pos, point);
        if (d < bestDistance)
        {
            dtVcopy(closest, point);
            bestDistance = d;
        }
    }
}
