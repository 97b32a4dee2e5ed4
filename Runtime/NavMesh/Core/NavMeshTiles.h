#pragma once
// dtNavMesh: tile slots on an x,z grid, polygon references that go stale when a tile is replaced,
// links inside and between tiles, and box queries over polygons. No locks: tile changes and queries
// never overlap; queries only read.

#include "Runtime/NavMesh/Core/NavStatus.h"
#include "Runtime/NavMesh/Core/NavTileFormat.h"

// One slot; the views point into the tile's own blob.
struct dtMeshTile
{
    uint32_t salt;
    uint32_t linksFreeList;
    dtMeshHeader* header;
    dtPoly* polys;
    float* verts;
    dtLink* links;
    dtPolyDetail* detailMeshes;
    float* detailVerts;
    dtDetailTri* detailTris;
    dtBVNode* bvTree; // null when the tile has no tree
    dtOffMeshConnection* offMeshCons;
    unsigned char* data;
    int dataSize;
    int flags;
    dtMeshTile* next; // lookup bucket chain, or free list
};

// A link of a run-time off-mesh connection: from a polygon to the connection, or from the connection
// to a polygon at one of its ends. Pools hand them out by index.
struct dtDynamicLink
{
    dtPolyRef ref;
    int32_t next; // next of the same list, or next free entry; -1 ends
    uint8_t edge; // 0: the connection's start end, 1: its end end
    uint8_t side; // 255, or the direction of the connection's owning tile seen from this link's tile
    uint8_t bmin;
    uint8_t bmax;
};

struct dtDynamicOffMeshConnection
{
    dtOffMeshConnection con;
    int32_t firstLink; // own links to the end polygons; -1: unusable
    float startOnMesh[3];
    float endOnMesh[3];
    uint32_t flags; // filter bit 1 << area
    uint8_t area;
    bool inUse; // false once removed: a reference kept past its removal names nothing
    int32_t next; // free list or the slot's owned list
};

// Per slot: the run-time connections it owns and the dynamic links of its polygons.
struct dtTileConnections
{
    int32_t polyCount;
    int32_t* polyLinks; // per polygon, the first dynamic link towards a connection
    int32_t linkFree;
    int32_t linkCapacity;
    dtDynamicLink* links;
    int32_t conFree;
    int32_t conCapacity;
    dtDynamicOffMeshConnection* cons;
    int32_t owned;
};

// Vertex k of detail triangle `tri` of polygon `poly`: a polygon vertex below its vertex count, a
// detail vertex of the polygon's detail mesh above.
inline const float* dtDetailTriVertex(const dtMeshTile* tile, const dtPoly* poly, const dtPolyDetail* detail,
                                      const dtDetailTri& tri, int k)
{
    const uint16_t index = tri.verts[k];
    return index < poly->vertCount ? &tile->verts[poly->verts[index] * 3]
                                   : &tile->detailVerts[(detail->vertBase + (index - poly->vertCount)) * 3];
}

// The polygon's vertices gathered into verts (room for DT_VERTS_PER_POLYGON); returns their count.
inline int dtGatherPolyVerts(const dtMeshTile* tile, const dtPoly* poly, float* verts)
{
    for (int i = 0; i < poly->vertCount; ++i)
    {
        const float* v = &tile->verts[poly->verts[i] * 3];
        verts[i * 3] = v[0];
        verts[i * 3 + 1] = v[1];
        verts[i * 3 + 2] = v[2];
    }
    return poly->vertCount;
}

// Receives the polygons of a box query in batches of at most 32 of one tile.
class dtQueryCallback
{
public:
    virtual ~dtQueryCallback() = default;
    virtual void processPolygons(const dtMeshTile* tile, dtPolyRef* refs, dtPoly** polys, int count) = 0;
};

// The change counter after one more change: 0 means "never read", so it goes from 0xffffffff to 1.
inline uint32_t dtNextChangeCounter(uint32_t counter)
{
    return counter == 0xffffffff ? 1 : counter + 1;
}

class dtNavMesh
{
public:
    dtNavMesh() = default;
    ~dtNavMesh();
    dtNavMesh(const dtNavMesh&) = delete;
    dtNavMesh& operator=(const dtNavMesh&) = delete;

    // Once per mesh. maxTiles is the slot count; params.maxTiles and maxPolys fix the reference bits.
    dtStatus init(const dtNavMeshParams* params, int maxTiles);
    // Loads an "MSET" set of setSize bytes, each tile copied into memory the mesh owns.
    dtStatus initFromSet(const unsigned char* set, int setSize);
    // Puts the set's baked tile `index` back, replacing what its slot holds.
    dtStatus restoreTile(const unsigned char* set, int setSize, int index);
    // data must be 4-byte aligned; with DT_TILE_FREE_DATA the mesh owns it from success on.
    dtStatus addTile(unsigned char* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result);
    // Hands back data the mesh does not own (none for owned data).
    dtStatus removeTile(dtTileRef ref, unsigned char** data, int* dataSize);

    const dtNavMeshParams* getParams() const { return &m_params; }
    int getMaxTiles() const { return m_maxTiles; }
    int getTileCount() const { return m_tileCount; }
    int getSaltBits() const { return m_saltBits; }
    int getTileBits() const { return m_tileBits; }
    int getPolyBits() const { return m_polyBits; }
    uint32_t getChangeCounter() const { return m_changeCounter; }

    dtTileRef getTileRef(const dtMeshTile* tile) const;
    // Slot i (possibly empty); null past the slots.
    const dtMeshTile* getTile(int i) const { return i >= 0 && i < m_maxTiles ? &m_tiles[i] : nullptr; }
    void calcTileLoc(const float* pos, int* tx, int* ty) const;
    const dtMeshTile* getTileAt(int x, int y, int layer) const;
    int getTilesAt(int x, int y, const dtMeshTile** tiles, int maxTiles) const;
    int getNeighbourTilesAt(int x, int y, int side, const dtMeshTile** tiles, int maxTiles) const;
    const dtMeshTile* getTileByRef(dtTileRef ref) const;
    dtStatus getTileAndPolyByRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const;
    void getTileAndPolyByRefUnsafe(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const;
    bool isValidPolyRef(dtPolyRef ref) const;

    dtPolyRef encodePolyId(uint32_t salt, uint32_t tileIndex, uint32_t polyIndex) const;
    void decodePolyId(dtPolyRef ref, uint32_t& salt, uint32_t& tileIndex, uint32_t& polyIndex) const;

    dtStatus queryPolygons(const float* center, const float* extents, dtQueryCallback* callback) const;
    void queryPolygonsInTile(const dtMeshTile* tile, const float* center, const float* extents,
                             dtQueryCallback* callback) const;
    // 0 when no polygon of the tile touches the box; nearest receives the closest point.
    dtPolyRef findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* extents,
                                    float* nearest) const;
    void closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* closest) const;

    // Baked off-mesh connections, named by the reference of their off-mesh polygon. The setters that
    // change what a search sees advance the change counter (from 0xffffffff to 1, never 0).
    bool getOffMeshConnectionByRef(dtPolyRef ref, const dtOffMeshConnection** con, const dtPoly** poly) const;
    int getOffMeshConnectionIndex(dtPolyRef ref) const;
    // 0 when the slot holds no tile or the index is past its connections.
    dtPolyRef encodeOffMeshConnectionRef(int tileIndex, int connectionIndex) const;
    dtStatus setOffMeshConnectionUserID(dtPolyRef ref, uint32_t userId);
    dtStatus getOffMeshConnectionUserID(dtPolyRef ref, uint32_t* userId) const;
    // active 1 admits the connection again (filter bit 1 << area); any other value shuts it.
    dtStatus setOffMeshConnectionActive(dtPolyRef ref, int active);
    // A negative cost stores -1: no override.
    dtStatus setOffMeshConnectionCostModifier(dtPolyRef ref, float cost);
    // Where an agent coming from prevRef enters (start) and leaves (end) the connection.
    dtStatus getOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, dtPolyRef ref, float* start, float* end) const;

    // Run-time off-mesh connections: a connection is named by its start tile's reference with a polygon
    // index at or past that tile's polygon count. 0 when it cannot be placed.
    dtPolyRef addDynamicOffMeshConnection(const float* start, const float* end, uint32_t userId, int bidirectional,
                                          uint8_t area);
    void removeDynamicOffMeshConnection(dtPolyRef ref);
    void resetDynamicOffMeshConnections();
    const dtDynamicOffMeshConnection* getDynamicOffMeshConnection(dtPolyRef ref) const;
    // True when connectionRef is no dynamic connection, when polyRef is one, or when polyRef's polygon
    // links to connectionRef.
    bool isDynamicOffMeshConnectionLinked(dtPolyRef polyRef, dtPolyRef connectionRef) const;
    // The dynamic links of a polygon of the tile, or the own links of one of its connections.
    const dtDynamicLink* getFirstDynamicLink(const dtMeshTile* tile, dtPolyRef ref) const;
    const dtDynamicLink* getNextDynamicLink(const dtMeshTile* tile, const dtDynamicLink* link) const;
    const dtTileConnections* getTileConnections(int slot) const { return &m_connections[slot]; }

    // Whether two border slabs meet: within px along the border and 2 x py in height.
    static bool overlapSlabs(const float* amin, const float* amax, const float* bmin, const float* bmax, float px,
                             float py);

private:
    dtMeshTile* tileAt(int x, int y, int layer);
    int tilesAt(int x, int y, dtMeshTile** tiles, int maxTiles) const;
    int neighbourTilesAt(int x, int y, int side, dtMeshTile** tiles, int maxTiles) const;
    int tileIndex(const dtMeshTile* tile) const { return static_cast<int>(tile - m_tiles); }

    void connectIntLinks(dtMeshTile* tile);
    void connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    void unconnectExtLinks(dtMeshTile* tile, dtMeshTile* target);
    void connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    void linkOffMeshConnectionsInTile(dtMeshTile* tile);
    int findPortalPolys(const float* va, const float* vb, const dtMeshTile* target, int side, dtPolyRef* polys,
                        float* areas, int maxPolys) const;
    dtOffMeshConnection* offMeshConnectionByRef(dtPolyRef ref, dtPoly** poly) const;
    // The connection a reference names while it is in use; the slot's entry whether or not.
    dtDynamicOffMeshConnection* dynamicConnectionByRef(dtPolyRef ref) const;
    dtDynamicOffMeshConnection* dynamicConnectionEntry(dtPolyRef ref) const;
    void detachDynamicConnections(dtMeshTile* tile);
    void resetTileConnections(dtMeshTile* tile, int32_t* polyLinks);
    void freeTileConnections();
    void advanceChangeCounter() { m_changeCounter = dtNextChangeCounter(m_changeCounter); }
    dtStatus addSetEntry(const unsigned char* entryData, int dataSize, dtTileRef lastRef);

    dtNavMeshParams m_params = {};
    int m_maxTiles = 0;
    int m_tileLutSize = 0;
    int m_tileLutMask = 0;
    int m_tileCount = 0;
    dtMeshTile** m_posLookup = nullptr;
    dtMeshTile* m_nextFree = nullptr;
    dtMeshTile* m_tiles = nullptr;
    int m_saltBits = 0;
    int m_tileBits = 0;
    int m_polyBits = 0;
    bool m_initialised = false;
    uint32_t m_changeCounter = 1;
    dtTileConnections* m_connections = nullptr; // one per slot
    int m_tileMinX = 0x7fffffff;
    int m_tileMinY = 0x7fffffff;
    int m_tileMaxX = -0x7fffffff - 1;
    int m_tileMaxY = -0x7fffffff - 1;
};

// Inline: the searches and queries decode and check references at every step.
inline dtPolyRef dtNavMesh::encodePolyId(uint32_t salt, uint32_t tileIndex, uint32_t polyIndex) const
{
    return (salt << (m_polyBits + m_tileBits)) | (tileIndex << m_polyBits) | polyIndex;
}

inline void dtNavMesh::decodePolyId(dtPolyRef ref, uint32_t& salt, uint32_t& tileIndex, uint32_t& polyIndex) const
{
    const uint32_t saltMask = (1u << m_saltBits) - 1;
    const uint32_t tileMask = (1u << m_tileBits) - 1;
    const uint32_t polyMask = (1u << m_polyBits) - 1;
    salt = (ref >> (m_polyBits + m_tileBits)) & saltMask;
    tileIndex = (ref >> m_polyBits) & tileMask;
    polyIndex = ref & polyMask;
}

inline dtStatus dtNavMesh::getTileAndPolyByRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    if (ref == 0)
        return DT_FAILURE;
    uint32_t salt, index, polyIndex;
    decodePolyId(ref, salt, index, polyIndex);
    if (index >= static_cast<uint32_t>(m_maxTiles))
        return DT_FAILURE | DT_INVALID_PARAM;
    const dtMeshTile* slot = &m_tiles[index];
    if (slot->salt != salt || slot->header == nullptr ||
        polyIndex >= static_cast<uint32_t>(slot->header->polyCount))
        return DT_FAILURE | DT_INVALID_PARAM;
    *tile = slot;
    *poly = &slot->polys[polyIndex];
    return DT_SUCCESS;
}

inline void dtNavMesh::getTileAndPolyByRefUnsafe(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    uint32_t salt, index, polyIndex;
    decodePolyId(ref, salt, index, polyIndex);
    *tile = &m_tiles[index];
    *poly = &m_tiles[index].polys[polyIndex];
}

inline bool dtNavMesh::isValidPolyRef(dtPolyRef ref) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    return dtStatusSucceed(getTileAndPolyByRef(ref, &tile, &poly));
}

// The baked tile `index` of an "MSET" set, in place (not aligned); failure for a malformed set or an
// empty entry.
dtStatus dtGetSetTileData(const unsigned char* set, int setSize, int index, const unsigned char** data, int* dataSize);

// Null when memory is exhausted.
dtNavMesh* dtAllocNavMesh();
// Null is ignored.
void dtFreeNavMesh(dtNavMesh* mesh);
