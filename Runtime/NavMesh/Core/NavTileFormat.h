#pragma once
// The baked navigation formats: the "DNAV" tile blob (version 13) and the "MSET" tile set
// (version 1). Tiles are used in place, so these records are the file's bytes (little-endian host).

#include <cstddef>
#include <cstdint>

#include "Runtime/NavMesh/Core/NavStatus.h"

typedef uint32_t dtPolyRef;
typedef uint32_t dtTileRef;

static const uint32_t DT_NAVMESH_MAGIC = 'D' << 24 | 'N' << 16 | 'A' << 8 | 'V';
static const int32_t DT_NAVMESH_VERSION = 13;
static const uint32_t DT_NAVMESH_SET_MAGIC = 'M' << 24 | 'S' << 16 | 'E' << 8 | 'T';
static const int32_t DT_NAVMESH_SET_VERSION = 1;

static const int DT_VERTS_PER_POLYGON = 6;
// Areas index the 32-entry cost table and name filter bit 1 << area.
static const int DT_MAX_AREAS = 32;
static const uint16_t DT_EXT_LINK = 0x8000;
static const uint32_t DT_NULL_LINK = 0xffffffff;
static const uint8_t DT_NO_SIDE = 0xff;
static const uint8_t DT_OFFMESH_CON_BIDIR = 1;

// Header flags bit 0: the detail meshes hold a height mesh read only by the height source.
static const uint32_t DT_TILE_HEIGHT_MESH = 1;
// addTile flags bit 0: the mesh owns the data and frees it with the tile.
static const int DT_TILE_FREE_DATA = 1;

enum dtPolyTypes
{
    DT_POLYTYPE_GROUND = 0,
    DT_POLYTYPE_OFFMESH_CONNECTION = 1,
};

struct dtMeshHeader
{
    uint32_t magic;
    int32_t version;
    int32_t x;
    int32_t y;
    int32_t layer;
    uint32_t userId;
    int32_t polyCount;
    int32_t vertCount;
    int32_t maxLinkCount;
    int32_t detailMeshCount;
    int32_t detailVertCount;
    int32_t detailTriCount;
    int32_t bvNodeCount;
    int32_t offMeshConCount;
    int32_t offMeshBase;
    uint32_t flags;
    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float bmin[3];
    float bmax[3];
    float bvQuantFactor;
};

struct dtPoly
{
    uint32_t firstLink;
    uint16_t verts[DT_VERTS_PER_POLYGON];
    uint16_t neis[DT_VERTS_PER_POLYGON];
    uint32_t flags;
    uint8_t vertCount;
    uint8_t areaAndType;
    uint8_t padding[2];

    void setArea(uint8_t area) { areaAndType = (areaAndType & 0xc0) | (area & 0x3f); }
    void setType(uint8_t type) { areaAndType = (areaAndType & 0x3f) | static_cast<uint8_t>(type << 6); }
    uint8_t getArea() const { return areaAndType & 0x3f; }
    uint8_t getType() const { return areaAndType >> 6; }
};

struct dtLink
{
    dtPolyRef ref;
    uint32_t next;
    uint8_t edge;
    uint8_t side;
    uint8_t bmin;
    uint8_t bmax;
};

struct dtPolyDetail
{
    uint32_t vertBase;
    uint32_t triBase;
    uint16_t vertCount;
    uint16_t triCount;
};

// Three vertex indices and the edge flags, which the core does not read.
struct dtDetailTri
{
    uint16_t verts[3];
    uint16_t edgeFlags;
};

struct dtBVNode
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int32_t i; // >= 0: leaf of polygon i; < 0: inner node, -i nodes to skip when missed
};

struct dtOffMeshConnection
{
    float pos[6]; // start, end
    float rad;
    float costModifier; // -1: no override
    uint16_t poly;
    uint8_t flags;
    uint8_t side;
    uint32_t userId;
};

struct dtNavMeshParams
{
    float orig[3];
    float tileWidth;
    float tileHeight;
    int32_t maxTiles;
    int32_t maxPolys;
};

struct dtNavMeshSetHeader
{
    uint32_t magic;
    int32_t version;
    int32_t tileCount;
    dtNavMeshParams params;
};

struct dtNavMeshTileHeader
{
    dtTileRef tileRef;
    int32_t dataSize;
};

static_assert(sizeof(dtMeshHeader) == 104 && offsetof(dtMeshHeader, bvQuantFactor) == 100);
static_assert(sizeof(dtPoly) == 36 && offsetof(dtPoly, vertCount) == 32);
static_assert(sizeof(dtLink) == 12);
static_assert(sizeof(dtPolyDetail) == 12);
static_assert(sizeof(dtDetailTri) == 8);
static_assert(sizeof(dtBVNode) == 16);
static_assert(sizeof(dtOffMeshConnection) == 40 && offsetof(dtOffMeshConnection, userId) == 36);
static_assert(sizeof(dtNavMeshParams) == 28);
static_assert(sizeof(dtNavMeshSetHeader) == 40);
static_assert(sizeof(dtNavMeshTileHeader) == 8);

// Checks a tile blob before the mesh uses it in place: magic and version, every section within
// dataSize, and every index, count and quantity the core follows or divides by. Success, or
// 0x80000001 / 0x80000002 / 0x80000008.
dtStatus dtValidateTileData(const unsigned char* data, int dataSize);
