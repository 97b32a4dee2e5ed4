#pragma once
// dtNavMeshQuery: nearest polygons, closest points and heights on one mesh, and the sliced A* search
// for a corridor of polygons. A query object and its pools belong to one thread at a time; queries
// on one mesh share nothing but the mesh, which they only read.

#include <cfloat>

#include "Runtime/NavMesh/Core/NavMeshTiles.h"

// Which polygons a query may use and what a unit of distance costs in each area.
class dtQueryFilter
{
public:
    dtQueryFilter();
    // The largest float for an area past the table.
    float getAreaCost(int area) const { return area >= 0 && area < DT_MAX_AREAS ? m_areaCost[area] : FLT_MAX; }
    // Costs are finite and not negative: a negative cost lets a search lower a closed node's cost
    // round a loop for ever, and NaN or infinity breaks its ordering. Any other cost, or an area
    // past the table, is refused (invalid parameter) and the old cost stays.
    dtStatus setAreaCost(int area, float cost);
    uint32_t getIncludeFlags() const { return m_includeFlags; }
    void setIncludeFlags(uint32_t flags) { m_includeFlags = flags; }

private:
    float m_areaCost[DT_MAX_AREAS];
    uint32_t m_includeFlags;
};

// An optional height source for ground polygons.
class dtHeightQuery
{
public:
    virtual ~dtHeightQuery() = default;
    virtual dtStatus getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const = 0;
};

// Flags of a straight-path corner.
static const uint8_t DT_STRAIGHTPATH_START = 0x01;
static const uint8_t DT_STRAIGHTPATH_END = 0x02;
static const uint8_t DT_STRAIGHTPATH_OFFMESH_CONNECTION = 0x04;

static const uint32_t DT_NODE_OPEN = 0x01;
static const uint32_t DT_NODE_CLOSED = 0x02;
static const uint16_t DT_NULL_IDX = 0xffff;

struct dtNode
{
    float pos[3]; // where the path enters the polygon
    float cost;   // from the start to pos
    float total;  // cost plus heuristic
    uint32_t pidx : 30; // 1 + parent's pool index, 0 for none
    uint32_t flags : 2;
    dtPolyRef id;
};

class dtNodePool
{
public:
    dtNodePool() = default;
    ~dtNodePool();
    dtNodePool(const dtNodePool&) = delete;
    dtNodePool& operator=(const dtNodePool&) = delete;
    // False when memory is exhausted. At most 65535 nodes.
    bool init(int maxNodes, int hashSize);
    void clear();
    // The node of id, made when new; null when the pool is full.
    dtNode* getNode(dtPolyRef id);
    dtNode* findNode(dtPolyRef id) const;
    uint32_t getNodeIdx(const dtNode* node) const
    {
        return node != nullptr ? static_cast<uint32_t>(node - m_nodes) + 1 : 0;
    }
    dtNode* getNodeAtIdx(uint32_t idx) const { return idx != 0 ? &m_nodes[idx - 1] : nullptr; }
    int getMaxNodes() const { return m_maxNodes; }
    int getNodeCount() const { return m_nodeCount; }

private:
    dtNode* m_nodes = nullptr;
    uint16_t* m_first = nullptr;
    uint16_t* m_next = nullptr;
    int m_maxNodes = 0;
    int m_hashSize = 0;
    int m_nodeCount = 0;
};

// A binary min-heap on total; ties keep the node pushed first on top.
class dtNodeQueue
{
public:
    dtNodeQueue() = default;
    ~dtNodeQueue();
    dtNodeQueue(const dtNodeQueue&) = delete;
    dtNodeQueue& operator=(const dtNodeQueue&) = delete;
    bool init(int capacity);
    void clear() { m_size = 0; }
    dtNode* top() const { return m_heap[0]; }
    dtNode* pop();
    void push(dtNode* node);
    void modify(dtNode* node);
    bool empty() const { return m_size == 0; }

private:
    void bubbleUp(int i, dtNode* node);
    void trickleDown(int i, dtNode* node);

    dtNode** m_heap = nullptr;
    int m_capacity = 0;
    int m_size = 0;
};

class dtNavMeshQuery
{
public:
    dtNavMeshQuery() = default;
    ~dtNavMeshQuery();
    dtNavMeshQuery(const dtNavMeshQuery&) = delete;
    dtNavMeshQuery& operator=(const dtNavMeshQuery&) = delete;

    // maxNodes 0: no path search, only the local queries.
    dtStatus init(const dtNavMesh* mesh, int maxNodes);
    void setHeightQuery(const dtHeightQuery* heightQuery) { m_heightQuery = heightQuery; }
    const dtNavMesh* getAttachedNavMesh() const { return m_nav; }

    // Success with reference 0 and point (0, 0, 0) when the box touches no polygon.
    dtStatus findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter,
                             dtPolyRef* nearestRef, float* nearestPt) const;
    dtStatus closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest) const;
    dtStatus closestPointOnPolyBoundary(dtPolyRef ref, const float* pos, float* closest) const;
    dtStatus getPolyHeight(dtPolyRef ref, const float* pos, float* height) const;
    dtStatus getPortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right, unsigned char& fromType,
                             unsigned char& toType) const;
    bool passFilter(dtPolyRef ref, const dtQueryFilter* filter) const;
    float getCost(const dtQueryFilter* filter, dtPolyRef ref) const;

    dtStatus initSlicedFindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                                const dtQueryFilter* filter);
    dtStatus updateSlicedFindPath(int maxIter, int* doneIters);
    dtStatus finalizeSlicedFindPath(dtPolyRef* path, int* pathCount, int maxPath);
    dtStatus finalizeSlicedFindPathPartial(const dtPolyRef* existing, int existingSize, dtPolyRef* path,
                                           int* pathCount, int maxPath);

    // The corners to walk along a corridor: the start (flag start, ref path[0]), each corner where
    // the funnel turns, and the end (flag end, ref 0). Neither end point is moved onto the mesh.
    // maxPoints >= 2. A break in the corridor ends at the last good polygon with detail partial.
    dtStatus findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path, int pathSize,
                              float* points, unsigned char* flags, dtPolyRef* refs, int* count,
                              int maxPoints) const;
    // Slides from startPos toward endPos over the polygons passing the filter, within a circle
    // around the midpoint; resultPos is endPos when reached, else the nearest edge point visited.
    dtStatus moveAlongSurface(dtPolyRef startRef, const float* startPos, const float* endPos,
                              const dtQueryFilter* filter, float* resultPos, dtPolyRef* visited, int* visitedCount,
                              int maxVisited) const;
    // Walks the ray over the surface from startRef. t is the largest float when the ray ends inside a
    // polygon, else the fraction where it met a wall (hitPos and hitNormal describe the wall).
    // hitPos, path (with maxPath 0) and pathCount may be null.
    dtStatus raycast(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
                     float* t, float* hitPos, float* hitNormal, dtPolyRef* path, int* pathCount, int maxPath) const;
    // The same walk through each polygon's exit edge, adding distance times area cost; t is 1 when
    // the ray ends on the surface. hitFlags: the stopping polygon's flags, 0 at a wall.
    dtStatus raycastWithCost(dtPolyRef startRef, const float* startPos, const float* endPos,
                             const dtQueryFilter* filter, float* t, float* hitNormal, uint32_t* hitFlags,
                             float* pathCost, float* hitHeight) const;
    // The polygons around centre reached through portals within radius that overlap none found
    // before (linked ones excepted); parents may be null.
    dtStatus findLocalNeighbourhood(dtPolyRef startRef, const float* centre, float radius,
                                    const dtQueryFilter* filter, dtPolyRef* refs, dtPolyRef* parents, int* count,
                                    int maxResult) const;
    // The polygon's edges as segments of 6 floats: walls (ref 0) and, when refs is given, portals
    // with the neighbour's ref.
    dtStatus getPolyWallSegments(dtPolyRef ref, const dtQueryFilter* filter, float* segments, dtPolyRef* refs,
                                 int* count, int maxSegments) const;

    const dtNodePool* getNodePool() const { return m_nodePool; }

private:
    void closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref, const float* pos,
                                  float* closest) const;
    // closestPointOnPoly for a polygon already looked up.
    void closestPointOnResolvedPoly(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* closest) const;
    dtStatus getPolyHeightInTile(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const;
    // Answers the cases without a walk of the nodes (bad buffer, failed search, start = end); done
    // tells whether that answer is final.
    dtStatus beginFinalize(dtPolyRef* path, int* pathCount, int maxPath, bool* done);
    dtStatus writePathFrom(dtNode* node, dtPolyRef* path, int* pathCount, int maxPath, dtStatus details);
    // Writes the refs from the chain's first node to node (at most maxOut, then detail 0x10); the
    // chain's parent links are reversed on the way.
    // The portal of a tile link from one resolved polygon to another (the same as getPortalPoints).
    dtStatus portalOfTileLink(dtPolyRef from, const dtMeshTile* fromTile, const dtPoly* fromPoly, const dtLink& link,
                              const dtMeshTile* toTile, const dtPoly* toPoly, float* left, float* right) const;
    // getCost of a resolved polygon.
    float polyCost(const dtQueryFilter* filter, const dtMeshTile* tile, const dtPoly* poly) const;
    static int writeParentChain(dtNodePool* pool, dtNode* node, dtPolyRef* out, int maxOut, dtStatus* details);

    struct QueryData
    {
        dtStatus status;
        dtNode* lastBestNode;
        float lastBestNodeCost;
        dtPolyRef startRef, endRef;
        float startPos[3], endPos[3];
        const dtQueryFilter* filter;
    };

    const dtNavMesh* m_nav = nullptr;
    const dtHeightQuery* m_heightQuery = nullptr;
    QueryData m_query = {};
    dtNodePool* m_tinyNodePool = nullptr;
    dtNodePool* m_nodePool = nullptr;
    dtNodeQueue* m_openList = nullptr;
    float* m_nodeHeuristics = nullptr; // per search node, by pool index
};

// Null when memory is exhausted or init fails.
dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* mesh, int maxNodes);
void dtFreeNavMeshQuery(dtNavMeshQuery* query);
