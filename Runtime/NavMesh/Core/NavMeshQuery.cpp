/*
 * Answers spatial and path questions on a navigation mesh: nearest polygon, closest point, height,
 * portal between neighbours, and an A* search that can be spread over many calls. The search keeps
 * its state in m_query and runs in order: initSlicedFindPath seeds the start node,
 * updateSlicedFindPath expands nodes until it ends or the iteration budget is spent, and a
 * finalize call writes the path and clears the state. Nodes live in a hashed pool, while the open
 * list is a binary heap of pointers into that pool, so both are cleared together. The const point
 * and height queries leave the search state alone.
 */
#include "Runtime/NavMesh/Core/NavMeshQuery.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/NavMesh/Core/NavAlloc.h"
#include "Runtime/NavMesh/Core/NavGeometry.h"

namespace
{
// Keeps the estimate just under the straight-line distance: 100 units to the goal count as 99.9.
const float kHeuristicScale = 0.999f;
const int kTinyPoolNodes = 64;
// Must be a power of two, because dtNodePool masks the hash instead of taking a remainder.
const int kTinyPoolBuckets = 32;
// Indices are 16-bit, so a full pool uses 0 to 0xfffe and never reaches the value that marks the
// end of a chain.
const int kMaxNodePoolSize = 0xffff;

// Mixes the high bits into the low ones. Callers keep just the low bits as the bucket number, so
// without mixing, references that differ only higher up would share a bucket.
uint32_t hashRef(dtPolyRef a)
{
    a += ~(a << 15);
    a ^= (a >> 10);
    a += (a << 3);
    a ^= (a >> 6);
    a += ~(a << 11);
    a ^= (a >> 16);
    return a;
}

// pos when it lies inside the polygon (x,z), else the nearest point of its nearest edge (the first of
// equally near ones); y is not adjusted.
void closestPointInOrOnPoly(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* closest)
{
    // edgeT holds, per edge, the fraction from its first vertex to the nearest point; edgeDistance
    // holds the squared distances.
    float verts[DT_VERTS_PER_POLYGON * 3], edgeDistance[DT_VERTS_PER_POLYGON], edgeT[DT_VERTS_PER_POLYGON];
    const int count = dtGatherPolyVerts(tile, poly, verts);
    if (dtDistancePtPolyEdgesSqr(pos, verts, count, edgeDistance, edgeT))
    {
        dtVcopy(closest, pos);
        return;
    }
    int nearest = 0;
    for (int i = 1; i < count; ++i)
    {
        if (edgeDistance[i] < edgeDistance[nearest])
            nearest = i;
    }
    const float* va = &verts[nearest * 3];
    // The last edge wraps round to vertex 0: with 5 vertices, edge 4 runs from vertex 4 to vertex
    // 0.
    const float* vb = &verts[((nearest + 1) % count) * 3];
    float edge[3];
    dtVsub(edge, vb, va);
    dtVmad(closest, va, edge, edgeT[nearest]);
}

// Heights from the polygon's own triangle fan.
dtStatus fanHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height)
{
    if (height == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    // Fewer than three vertices, as with an off-mesh connection's two ends, give no triangle to
    // sample.
    if (poly->vertCount < 3)
        return DT_FAILURE;
    const float* v0 = &tile->verts[poly->verts[0] * 3];
    // Each triangle shares vertex 0: five vertices give (0,1,2), (0,2,3) and (0,3,4). The first
    // one that yields a height wins.
    for (int i = 2; i < poly->vertCount; ++i)
    {
        float h;
        if (dtClosestHeightPointTriangle(pos, v0, &tile->verts[poly->verts[i - 1] * 3],
                                         &tile->verts[poly->verts[i] * 3], h))
        {
            *height = h;
            return DT_SUCCESS;
        }
    }
    return DT_FAILURE;
}

} // namespace

// All include bits are set, yet a polygon whose own flags are 0 is still refused, since the filter
// test needs at least one common bit.
dtQueryFilter::dtQueryFilter() : m_includeFlags(0xffffffff)
{
    for (float& cost : m_areaCost)
        cost = 1.0f;
}

dtStatus dtQueryFilter::setAreaCost(int area, float cost)
{
    // Zero is a legal cost. NaN and infinity are refused because costs are multiplied into path
    // totals, where they would spoil the ordering of the open list.
    if (area < 0 || area >= DT_MAX_AREAS || !std::isfinite(cost) || cost < 0.0f)
        return DT_FAILURE | DT_INVALID_PARAM;
    m_areaCost[area] = cost;
    return DT_SUCCESS;
}

dtNodePool::~dtNodePool()
{
    dtFree(m_nodes);
    dtFree(m_first);
    dtFree(m_next);
}

// Call once before any other method. On failure the blocks already obtained stay in the members,
// and the destructor frees them.
bool dtNodePool::init(int maxNodes, int hashSize)
{
    // The last test accepts powers of two only: 32 & 31 is 0, while 48 & 47 is 32 and is refused.
    if (maxNodes < 1 || maxNodes > kMaxNodePoolSize || hashSize < 1 || (hashSize & (hashSize - 1)) != 0)
        return false;
    m_nodes = static_cast<dtNode*>(dtAlloc(sizeof(dtNode) * static_cast<size_t>(maxNodes)));
    m_next = static_cast<uint16_t*>(dtAlloc(sizeof(uint16_t) * static_cast<size_t>(maxNodes)));
    m_first = static_cast<uint16_t*>(dtAlloc(sizeof(uint16_t) * static_cast<size_t>(hashSize)));
    if (m_nodes == nullptr || m_next == nullptr || m_first == nullptr)
        return false;
    m_maxNodes = maxNodes;
    m_hashSize = hashSize;
    // Bytes of 0xff make every 16-bit entry 0xffff, the end-of-chain value.
    std::memset(m_next, 0xff, sizeof(uint16_t) * static_cast<size_t>(maxNodes));
    clear();
    return true;
}

// Resets just the bucket heads and the count. Old nodes become unreachable and getNode overwrites
// them later, so node pointers from before the call must no longer be used.
void dtNodePool::clear()
{
    std::memset(m_first, 0xff, sizeof(uint16_t) * static_cast<size_t>(m_hashSize));
    m_nodeCount = 0;
}

// Looks up without creating: nullptr means the search has not touched this reference since the
// last clear.
dtNode* dtNodePool::findNode(dtPolyRef id) const
{
    uint16_t i = m_first[hashRef(id) & static_cast<uint32_t>(m_hashSize - 1)];
    while (i != DT_NULL_IDX)
    {
        if (m_nodes[i].id == id)
            return &m_nodes[i];
        i = m_next[i];
    }
    return nullptr;
}

// Finds the node or creates it; nullptr means the pool is full. A new node has flags 0, which is
// how the search recognises a polygon reached for the first time.
dtNode* dtNodePool::getNode(dtPolyRef id)
{
    const uint32_t bucket = hashRef(id) & static_cast<uint32_t>(m_hashSize - 1);
    for (uint16_t i = m_first[bucket]; i != DT_NULL_IDX; i = m_next[i])
    {
        if (m_nodes[i].id == id)
            return &m_nodes[i];
    }
    if (m_nodeCount >= m_maxNodes)
        return nullptr;
    const uint16_t i = static_cast<uint16_t>(m_nodeCount++);
    dtNode* node = &m_nodes[i];
    // A pidx of 0 means no parent, so stored parent indices count from 1. The position is not set
    // here; the caller must fill it in.
    node->pidx = 0;
    node->flags = 0;
    node->cost = 0;
    node->total = 0;
    node->id = id;
    // The new node goes to the head of its bucket's chain. Its link must be stored before the head
    // is replaced, or the rest of the chain would be lost.
    m_next[i] = m_first[bucket];
    m_first[bucket] = i;
    return node;
}

dtNodeQueue::~dtNodeQueue()
{
    dtFree(m_heap);
}

// Allocates one slot more than the capacity, which is the room push relies on when its size test
// lets one further entry in.
bool dtNodeQueue::init(int capacity)
{
    m_heap = static_cast<dtNode**>(dtAlloc(sizeof(dtNode*) * static_cast<size_t>(capacity + 1)));
    if (m_heap == nullptr)
        return false;
    m_capacity = capacity;
    m_size = 0;
    return true;
}

// Moves a hole up from i and writes the node once at the end. Parents with a larger total slide
// down; equal totals stay put. From slot 5 the path is 2, then 0.
void dtNodeQueue::bubbleUp(int i, dtNode* node)
{
    int parent = (i - 1) / 2;
    while (i > 0 && m_heap[parent]->total > node->total)
    {
        m_heap[i] = m_heap[parent];
        i = parent;
        parent = (i - 1) / 2;
    }
    m_heap[i] = node;
}

// Sinks the hole to a leaf by always lifting the smaller child, without comparing against the
// node, then lets bubbleUp raise the node to its proper place.
void dtNodeQueue::trickleDown(int i, dtNode* node)
{
    int child = i * 2 + 1;
    while (child < m_size)
    {
        // The first half of the test guards against a last parent that has a left child only.
        if (child + 1 < m_size && m_heap[child]->total > m_heap[child + 1]->total)
            child++;
        m_heap[i] = m_heap[child];
        i = child;
        child = i * 2 + 1;
    }
    bubbleUp(i, node);
}

// The queue must not be empty, as slot 0 is read unchecked; the search tests empty() first. The
// last entry refills the hole at the root.
dtNode* dtNodeQueue::pop()
{
    dtNode* result = m_heap[0];
    m_size--;
    trickleDown(0, m_heap[m_size]);
    return result;
}

void dtNodeQueue::push(dtNode* node)
{
    // The pool never hands out more nodes than the queue holds.
    if (m_size > m_capacity)
        return;
    m_size++;
    bubbleUp(m_size - 1, node);
}

// Restores the heap after a node's total was lowered in place. It only moves nodes up, so a raised
// total would break the order. The node is found by a linear scan, and one that is not queued is
// ignored.
void dtNodeQueue::modify(dtNode* node)
{
    for (int i = 0; i < m_size; ++i)
    {
        if (m_heap[i] == node)
        {
            bubbleUp(i, node);
            return;
        }
    }
}

// Returns a fully initialised query or nullptr; a query whose init failed is deleted here, along
// with whatever it had allocated. Release the result with dtFreeNavMeshQuery.
dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* mesh, int maxNodes)
{
    dtNavMeshQuery* query = dtNew<dtNavMeshQuery>();
    if (query != nullptr && dtStatusFailed(query->init(mesh, maxNodes)))
    {
        dtDelete(query);
        return nullptr;
    }
    return query;
}

void dtFreeNavMeshQuery(dtNavMeshQuery* query)
{
    dtDelete(query);
}

// The mesh is not released here: the query merely points to it, so the mesh has to outlive the
// query.
dtNavMeshQuery::~dtNavMeshQuery()
{
    dtDelete(m_tinyNodePool);
    dtDelete(m_nodePool);
    dtDelete(m_openList);
    dtFree(m_nodeHeuristics);
}

dtStatus dtNavMeshQuery::init(const dtNavMesh* mesh, int maxNodes)
{
    // Pools hold at most 65535 nodes (0xffff means none), and 1 to 3 give no hash buckets.
    if (mesh == nullptr || m_nav != nullptr || maxNodes < 0 || maxNodes > kMaxNodePoolSize ||
        (maxNodes > 0 && maxNodes < 4))
        return DT_FAILURE | DT_INVALID_PARAM;
    // Set before the allocations, so a second init is refused even after one that ran out of
    // memory.
    m_nav = mesh;
    m_tinyNodePool = dtNew<dtNodePool>();
    if (m_tinyNodePool == nullptr || !m_tinyNodePool->init(kTinyPoolNodes, kTinyPoolBuckets))
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    // With no nodes requested, the main pool, open list and heuristic array are left out, and
    // initSlicedFindPath later refuses any search that would need them.
    if (maxNodes == 0)
        return DT_SUCCESS;
    // About four nodes share a bucket, rounded up to a power of two: 2048 nodes give 512 buckets,
    // and 1000 nodes give 250, rounded to 256.
    m_nodePool = dtNew<dtNodePool>();
    if (m_nodePool == nullptr ||
        !m_nodePool->init(maxNodes, static_cast<int>(dtNextPow2(static_cast<uint32_t>(maxNodes / 4)))))
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    m_openList = dtNew<dtNodeQueue>();
    if (m_openList == nullptr || !m_openList->init(maxNodes))
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    // One estimate per pool node, addressed by the node's position in the pool. It needs no
    // clearing between searches, because a node's first visit overwrites its entry.
    m_nodeHeuristics = static_cast<float*>(dtAlloc(sizeof(float) * static_cast<size_t>(maxNodes)));
    if (m_nodeHeuristics == nullptr)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    return DT_SUCCESS;
}

// Settles x and z first, then looks up the height at that point. If neither the height lookup nor
// the fan fallback succeeds, y keeps the value from pos or from the nearest edge.
void dtNavMeshQuery::closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef,
                                              const float* pos, float* closest) const
{
    closestPointInOrOnPoly(tile, poly, pos, closest);
    float h;
    if (dtStatusSucceed(getPolyHeightInTile(tile, poly, closest, &h)))
        closest[1] = h;
    else if ((tile->header->flags & DT_TILE_HEIGHT_MESH) != 0 && dtStatusSucceed(fanHeight(tile, poly, closest, &h)))
        closest[1] = h;
}

// Passes the polygons that queryPolygons reports to a callback that keeps the closest accepted
// one. Either output may be null. If no polygon is accepted, the reference is 0 and the point is
// the origin, so test the reference and not just the status.
dtStatus dtNavMeshQuery::findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter,
                                         dtPolyRef* nearestRef, float* nearestPt) const
{
    if (m_nav == nullptr || center == nullptr || extents == nullptr || filter == nullptr || !dtVisfinite(center) ||
        !dtVisfinite(extents))
        return DT_FAILURE | DT_INVALID_PARAM;
    class NearestQuery : public dtQueryCallback
    {
    public:
        NearestQuery(const dtNavMeshQuery* query, const dtQueryFilter* filter, const float* center)
            : m_query(query), m_filter(filter), m_center(center)
        {
        }
        void processPolygons(const dtMeshTile* tile, dtPolyRef* refs, dtPoly** polys, int count) override
        {
            for (int i = 0; i < count; ++i)
            {
                if ((polys[i]->flags & m_filter->getIncludeFlags()) == 0)
                    continue;
                float closest[3];
                m_query->closestPointOnPolyInTile(tile, polys[i], refs[i], m_center, closest);
                const float d = dtVdistSqr(m_center, closest);
                // Strictly less, so the first of equally distant polygons is kept.
                if (d < m_nearestDistanceSqr)
                {
                    dtVcopy(m_nearestPoint, closest);
                    m_nearestDistanceSqr = d;
                    m_nearestRef = refs[i];
                }
            }
        }

        const dtNavMeshQuery* m_query;
        const dtQueryFilter* m_filter;
        const float* m_center;
        dtPolyRef m_nearestRef = 0;
        float m_nearestDistanceSqr = FLT_MAX;
        float m_nearestPoint[3] = {0, 0, 0};
    };

    NearestQuery query(this, filter, center);
    const dtStatus status = m_nav->queryPolygons(center, extents, &query);
    if (nearestRef != nullptr)
        *nearestRef = query.m_nearestRef;
    if (nearestPt != nullptr)
        dtVcopy(nearestPt, query.m_nearestPoint);
    return status;
}

dtStatus dtNavMeshQuery::closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (m_nav == nullptr || pos == nullptr || closest == nullptr || !dtVisfinite(pos) ||
        dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    closestPointOnResolvedPoly(tile, poly, pos, closest);
    return DT_SUCCESS;
}

// Takes a tile and polygon the caller has already resolved, which spares the search a second
// lookup. An off-mesh connection has no surface, so the answer is the nearer of its two end
// points, or the second on a tie.
void dtNavMeshQuery::closestPointOnResolvedPoly(const dtMeshTile* tile, const dtPoly* poly, const float* pos,
                                                float* closest) const
{
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        dtVcopy(closest, dtVdistSqr(pos, v0) < dtVdistSqr(pos, v1) ? v0 : v1);
        return;
    }
    closestPointOnPolyInTile(tile, poly, 0, pos, closest);
}

// Does no height lookup: y stays that of pos when it is inside, and lies on the nearest edge when
// it is outside.
dtStatus dtNavMeshQuery::closestPointOnPolyBoundary(dtPolyRef ref, const float* pos, float* closest) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (m_nav == nullptr || pos == nullptr || closest == nullptr || !dtVisfinite(pos) ||
        dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    closestPointInOrOnPoly(tile, poly, pos, closest);
    return DT_SUCCESS;
}

// Tries its sources in a fixed order: the two ends of an off-mesh connection, then an installed
// height query, then the detail triangles. A height is written on success;
// closestPointOnPolyInTile relies on the failure status to try its fallback.
dtStatus dtNavMeshQuery::getPolyHeightInTile(const dtMeshTile* tile, const dtPoly* poly, const float* pos,
                                             float* height) const
{
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        const float* a = &tile->verts[poly->verts[0] * 3];
        const float* b = &tile->verts[poly->verts[1] * 3];
        // Weights the ends by distance: with heights 0 and 10 and pos 1 from the first end and 3
        // from the second, the result is 10 * 1 / 4 = 2.5.
        const float da = dtVdist(pos, a), db = dtVdist(pos, b);
        // Both ends at pos: no direction to interpolate along.
        *height = da + db > 0.0f ? a[1] + (b[1] - a[1]) * da / (da + db) : a[1];
        return DT_SUCCESS;
    }
    if (m_heightQuery != nullptr)
        return m_heightQuery->getHeight(tile, poly, pos, height);
    // Such tiles get their heights from the height query. Without one this fails, and
    // closestPointOnPolyInTile falls back to the triangle fan.
    if ((tile->header->flags & DT_TILE_HEIGHT_MESH) != 0)
        return DT_FAILURE;
    // Detail meshes are stored in the same order as polygons, so poly must point into this tile's
    // own polys array for the subtraction to give its index.
    const dtPolyDetail* detail = &tile->detailMeshes[poly - tile->polys];
    if (detail->triCount == 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    for (int j = 0; j < detail->triCount; ++j)
    {
        const dtDetailTri& tri = tile->detailTris[detail->triBase + j];
        float h;
        if (dtClosestHeightPointTriangle(pos, dtDetailTriVertex(tile, poly, detail, tri, 0),
                                         dtDetailTriVertex(tile, poly, detail, tri, 1),
                                         dtDetailTriVertex(tile, poly, detail, tri, 2), h))
        {
            *height = h;
            return DT_SUCCESS;
        }
    }
    return DT_FAILURE | DT_INVALID_PARAM;
}

dtStatus dtNavMeshQuery::getPolyHeight(dtPolyRef ref, const float* pos, float* height) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (m_nav == nullptr || pos == nullptr || height == nullptr || !dtVisfinite(pos) ||
        dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    return getPolyHeightInTile(tile, poly, pos, height);
}

// A run-time connection is judged by its area and a polygon by its flags. Area 3, for example,
// needs include bit 0x8. A connection with firstLink -1 is linked to nothing and is refused, as is
// a reference that does not resolve.
bool dtNavMeshQuery::passFilter(dtPolyRef ref, const dtQueryFilter* filter) const
{
    if (const dtDynamicOffMeshConnection* dynamic = m_nav->getDynamicOffMeshConnection(ref))
        return (filter->getIncludeFlags() & (1u << dynamic->area)) != 0 && dynamic->firstLink != -1;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return false;
    return (poly->flags & filter->getIncludeFlags()) != 0;
}

// Cost per unit of distance. A costModifier of -1 means no override, so the filter's area cost
// applies. A reference that does not resolve costs FLT_MAX.
float dtNavMeshQuery::getCost(const dtQueryFilter* filter, dtPolyRef ref) const
{
    if (const dtDynamicOffMeshConnection* dynamic = m_nav->getDynamicOffMeshConnection(ref))
        return dynamic->con.costModifier != -1.0f ? dynamic->con.costModifier : filter->getAreaCost(dynamic->area);
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return FLT_MAX;
    return polyCost(filter, tile, poly);
}

float dtNavMeshQuery::polyCost(const dtQueryFilter* filter, const dtMeshTile* tile, const dtPoly* poly) const
{
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        // Off-mesh polygons sit together from offMeshBase on, in the order of offMeshCons: with a
        // base of 40, polygon 42 is connection 2.
        const int index = static_cast<int>(poly - tile->polys) - tile->header->offMeshBase;
        if (index >= 0 && index < tile->header->offMeshConCount && tile->offMeshCons[index].costModifier != -1.0f)
            return tile->offMeshCons[index].costModifier;
    }
    return filter->getAreaCost(poly->getArea());
}

// Finds the link from one side to the other and returns the segment to cross, which shrinks to a
// single point at an off-mesh connection. Both types are already written by the time a missing
// link makes the call fail.
dtStatus dtNavMeshQuery::getPortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right,
                                         unsigned char& fromType, unsigned char& toType) const
{
    const dtMeshTile* fromTile = nullptr;
    const dtPoly* fromPoly = nullptr;
    const dtMeshTile* toTile = nullptr;
    const dtPoly* toPoly = nullptr;
    // A reference may fail to resolve to a polygon and still be acceptable, provided it names a
    // tile; it is then handled as a run-time connection.
    const bool fromIsPoly = dtStatusSucceed(m_nav->getTileAndPolyByRef(from, &fromTile, &fromPoly));
    const bool toIsPoly = dtStatusSucceed(m_nav->getTileAndPolyByRef(to, &toTile, &toPoly));
    if ((!fromIsPoly && m_nav->getTileByRef(from) == nullptr) || (!toIsPoly && m_nav->getTileByRef(to) == nullptr))
        return DT_FAILURE | DT_INVALID_PARAM;
    fromType = fromIsPoly ? fromPoly->getType() : static_cast<uint8_t>(DT_POLYTYPE_OFFMESH_CONNECTION);
    toType = toIsPoly ? toPoly->getType() : static_cast<uint8_t>(DT_POLYTYPE_OFFMESH_CONNECTION);
    // A side that is no polygon is a run-time connection, reached through dynamic links only.
    if (!fromIsPoly || !toIsPoly)
    {
        // Clears the polygon bits to leave the tile part: with 8 polygon bits, 0x1205 becomes
        // 0x1200.
        const dtMeshTile* tile = m_nav->getTileByRef(from & ~((1u << m_nav->getPolyBits()) - 1));
        const dtDynamicLink* link = m_nav->getFirstDynamicLink(tile, from);
        while (link != nullptr && link->ref != to)
            link = m_nav->getNextDynamicLink(tile, link);
        if (link == nullptr)
            return DT_FAILURE;
        // Either side may be the connection, so from is tried first and then to.
        const dtDynamicOffMeshConnection* con = m_nav->getDynamicOffMeshConnection(from);
        if (con == nullptr)
            con = m_nav->getDynamicOffMeshConnection(to);
        if (con == nullptr)
            return DT_FAILURE;
        // Edge 0 stands for the connection's first end, any other value for its second. pos holds
        // both ends as six floats.
        const float* point = link->edge == 0 ? &con->con.pos[0] : &con->con.pos[3];
        dtVcopy(left, point);
        dtVcopy(right, point);
        return DT_SUCCESS;
    }

    const dtLink* link = nullptr;
    for (uint32_t i = fromPoly->firstLink; i != DT_NULL_LINK; i = fromTile->links[i].next)
    {
        if (fromTile->links[i].ref == to)
        {
            link = &fromTile->links[i];
            break;
        }
    }
    if (link == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    return portalOfTileLink(from, fromTile, fromPoly, *link, toTile, toPoly, left, right);
}

// Works from a link the caller has already found, so the search can skip the scan in
// getPortalPoints. The link must belong to fromPoly and lead to toPoly.
dtStatus dtNavMeshQuery::portalOfTileLink(dtPolyRef from, const dtMeshTile* fromTile, const dtPoly* fromPoly,
                                          const dtLink& tileLink, const dtMeshTile* toTile, const dtPoly* toPoly,
                                          float* left, float* right) const
{
    const dtLink* link = &tileLink;
    const uint8_t fromType = fromPoly->getType(), toType = toPoly->getType();
    if (fromType == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        // On an off-mesh polygon the link's edge number selects one of its two vertices, not an
        // edge.
        const float* v = &fromTile->verts[fromPoly->verts[link->edge] * 3];
        dtVcopy(left, v);
        dtVcopy(right, v);
        return DT_SUCCESS;
    }
    if (toType == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        // The forward link names an edge of the ground polygon, so the reverse link is needed to
        // tell which end of the connection touches it. Without one the call fails.
        for (uint32_t i = toPoly->firstLink; i != DT_NULL_LINK; i = toTile->links[i].next)
        {
            if (toTile->links[i].ref == from)
            {
                const float* v = &toTile->verts[toPoly->verts[toTile->links[i].edge] * 3];
                dtVcopy(left, v);
                dtVcopy(right, v);
                return DT_SUCCESS;
            }
        }
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    const float* va = &fromTile->verts[fromPoly->verts[link->edge] * 3];
    const float* vb = &fromTile->verts[fromPoly->verts[(link->edge + 1) % fromPoly->vertCount] * 3];
    dtVcopy(left, va);
    dtVcopy(right, vb);
    // A link across a tile border may cover part of an edge, given in 255ths. With bmin 51 and
    // bmax 204 the portal runs from 0.2 to 0.8, so an edge from x = 0 to x = 10 narrows to 2 to 8.
    if (link->side != DT_NO_SIDE && !(link->bmin == 0 && link->bmax == 255))
    {
        const float s = 1.0f / 255.0f;
        const float tmin = link->bmin * s, tmax = link->bmax * s;
        float edge[3];
        dtVsub(edge, vb, va);
        dtVmad(left, va, edge, tmin > 0.0f ? tmin : 0.0f);
        dtVmad(right, va, edge, tmax < 1.0f ? tmax : 1.0f);
    }
    return DT_SUCCESS;
}

// Starts a search and discards any earlier one. Equal start and end succeed at once without using
// nodes; otherwise the result is DT_IN_PROGRESS and updateSlicedFindPath must be called.
dtStatus dtNavMeshQuery::initSlicedFindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos,
                                            const float* endPos, const dtQueryFilter* filter)
{
    std::memset(&m_query, 0, sizeof(m_query));
    // Recorded before any check, so after an early return a later update or finalize sees a failed
    // search.
    m_query.status = DT_FAILURE;
    if (m_nav == nullptr || startPos == nullptr || endPos == nullptr || filter == nullptr ||
        !dtVisfinite(startPos) || !dtVisfinite(endPos))
        return DT_FAILURE | DT_INVALID_PARAM;
    m_query.startRef = startRef;
    m_query.endRef = endRef;
    dtVcopy(m_query.startPos, startPos);
    dtVcopy(m_query.endPos, endPos);
    // Only the pointer is kept, so the filter must stay alive and unchanged until the search has
    // ended.
    m_query.filter = filter;
    if (startRef == 0 || endRef == 0 || !m_nav->isValidPolyRef(startRef) || !m_nav->isValidPolyRef(endRef))
        return DT_FAILURE | DT_INVALID_PARAM;
    // The start alone is filtered here. An excluded end polygon is never entered, and the search
    // then ends with a partial path.
    if (!passFilter(startRef, filter))
        return DT_FAILURE;
    if (startRef == endRef)
    {
        m_query.status = DT_SUCCESS;
        return m_query.status;
    }
    // A query made without nodes serves only the local queries.
    if (m_nodePool == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    // Queue entries point into the pool, so clearing one without the other would leave stale nodes
    // in the heap.
    m_nodePool->clear();
    m_openList->clear();

    float closest[3];
    closestPointOnPoly(startRef, endPos, closest);
    const float heuristic = dtVdist(endPos, closest) * kHeuristicScale;
    dtNode* start = m_nodePool->getNode(startRef);
    dtVcopy(start->pos, startPos);
    start->pidx = 0;
    start->cost = 0;
    start->total = heuristic;
    start->flags = DT_NODE_OPEN;
    m_openList->push(start);
    // The start is the best node so far, which gives finalize a path to write even if nothing else
    // is reached.
    m_query.lastBestNode = start;
    m_query.lastBestNodeCost = heuristic;
    m_query.status = DT_IN_PROGRESS;
    return m_query.status;
}

// Expands at most maxIter nodes and returns the status. DT_IN_PROGRESS asks for another call;
// success may still mean that the end was not reached, which finalizeSlicedFindPath reports as a
// partial result.
dtStatus dtNavMeshQuery::updateSlicedFindPath(int maxIter, int* doneIters)
{
    if (!dtStatusInProgress(m_query.status))
        return m_query.status;
    // The mesh may have changed between two calls, so both ends are checked again before any node
    // is expanded.
    if (!m_nav->isValidPolyRef(m_query.startRef) || !m_nav->isValidPolyRef(m_query.endRef))
    {
        m_query.status = DT_FAILURE;
        return m_query.status;
    }
    const dtPolyRef tileMask = ~((1u << m_nav->getPolyBits()) - 1);
    int iter = 0;
    auto finish = [&](dtStatus status) {
        m_query.status = status;
        if (doneIters != nullptr)
            *doneIters = iter;
        return m_query.status;
    };
    while (iter < maxIter && !m_openList->empty())
    {
        dtNode* best = m_openList->pop();
        best->flags &= ~DT_NODE_OPEN;
        best->flags |= DT_NODE_CLOSED;
        iter++;
        const dtPolyRef bestRef = best->id;
        // The end is accepted when it is taken from the queue, not when first reached, so a
        // cheaper way in can still replace its parent until then.
        if (bestRef == m_query.endRef)
        {
            m_query.lastBestNode = best;
            // Keeps detail bits such as DT_OUT_OF_NODES and drops the in-progress bit.
            return finish(DT_SUCCESS | (m_query.status & DT_STATUS_DETAIL_MASK));
        }
        // A run-time connection has a tile but no polygon.
        const dtMeshTile* bestTile = nullptr;
        const dtPoly* bestPoly = nullptr;
        if (dtStatusFailed(m_nav->getTileAndPolyByRef(bestRef, &bestTile, &bestPoly)))
        {
            bestPoly = nullptr;
            bestTile = m_nav->getTileByRef(bestRef & tileMask);
            if (bestTile == nullptr || bestTile->header == nullptr || m_nav->getDynamicOffMeshConnection(bestRef) == nullptr)
                return finish(DT_FAILURE);
        }
        dtPolyRef parentRef = 0;
        if (best->pidx != 0)
        {
            // The parent is used to avoid stepping straight back. It is checked as well, since its
            // tile may have gone since an earlier slice.
            parentRef = m_nodePool->getNodeAtIdx(best->pidx)->id;
            if (!m_nav->isValidPolyRef(parentRef) && m_nav->getDynamicOffMeshConnection(parentRef) == nullptr)
                return finish(DT_FAILURE);
        }

        // A resolved polygon is no run-time connection, whose reference has no polygon.
        const float bestCost = bestPoly != nullptr ? polyCost(m_query.filter, bestTile, bestPoly)
                                                   : getCost(m_query.filter, bestRef);
        // The dynamic links first, then the polygon's own.
        const dtDynamicLink* dynamicLink = m_nav->getFirstDynamicLink(bestTile, bestRef);
        uint32_t tileLink = bestPoly != nullptr ? bestPoly->firstLink : DT_NULL_LINK;
        while (dynamicLink != nullptr || tileLink != DT_NULL_LINK)
        {
            // A tile link always names a polygon of a loaded tile; a dynamic link may name a
            // run-time connection, which has no polygon.
            dtPolyRef neighbourRef;
            const dtMeshTile* neighbourTile = nullptr;
            const dtPoly* neighbourPoly = nullptr;
            const dtLink* viaTileLink = nullptr;
            if (dynamicLink != nullptr)
            {
                neighbourRef = dynamicLink->ref;
                // Advance before the tests below: each continue would otherwise return to the same
                // link and never finish.
                dynamicLink = m_nav->getNextDynamicLink(bestTile, dynamicLink);
                if (neighbourRef == 0 || neighbourRef == parentRef || !passFilter(neighbourRef, m_query.filter))
                    continue;
                if (dtStatusFailed(m_nav->getTileAndPolyByRef(neighbourRef, &neighbourTile, &neighbourPoly)))
                    neighbourPoly = nullptr;
            }
            else
            {
                viaTileLink = &bestTile->links[tileLink];
                neighbourRef = viaTileLink->ref;
                tileLink = viaTileLink->next;
                if (neighbourRef == 0 || neighbourRef == parentRef)
                    continue;
                m_nav->getTileAndPolyByRefUnsafe(neighbourRef, &neighbourTile, &neighbourPoly);
                if ((neighbourPoly->flags & m_query.filter->getIncludeFlags()) == 0)
                    continue;
            }
            dtNode* neighbour = m_nodePool->getNode(neighbourRef);
            if (neighbour == nullptr)
            {
                // A full pool does not stop the search. It goes on with the nodes it has, and the
                // flag stays in the status to show that the path may not be the best.
                m_query.status |= DT_OUT_OF_NODES;
                continue;
            }
            // A node's entry point and heuristic are fixed when it is first reached; the heuristic
            // (a closest point on the polygon) is kept beside the pool rather than found again.
            float& heuristic = m_nodeHeuristics[m_nodePool->getNodeIdx(neighbour) - 1];
            // If the portal lookup below fails, the flags stay 0, so another neighbour can still
            // give this node its entry point.
            if ((neighbour->flags & (DT_NODE_OPEN | DT_NODE_CLOSED)) == 0)
            {
                // Through a tile link both polygons are at hand: no lookup, no search of the links.
                float left[3], right[3];
                unsigned char fromType, toType;
                const dtStatus portal =
                    viaTileLink != nullptr
                        ? portalOfTileLink(bestRef, bestTile, bestPoly, *viaTileLink, neighbourTile, neighbourPoly, left, right)
                        : getPortalPoints(bestRef, neighbourRef, left, right, fromType, toType);
                if (dtStatusFailed(portal))
                    continue;
                float d[3];
                dtVsub(d, right, left);
                const float lengthSqr = dtVdot(d, d);
                if (lengthSqr > 0.0001f)
                {
                    float toParent[3];
                    dtVsub(toParent, best->pos, left);
                    // Projects the previous point onto the portal and keeps it off the corners.
                    // For a portal from x = 0 to x = 10 and a previous point at x = -5, t is -0.5,
                    // raised to 0.05, so the entry is at x = 0.5.
                    const float t = dtClamp(dtVdot(toParent, d) / lengthSqr, 0.05f, 0.95f);
                    dtVmad(neighbour->pos, left, d, t);
                }
                else
                {
                    dtVcopy(neighbour->pos, left);
                }
                heuristic = 0;
                const dtDynamicOffMeshConnection* con = nullptr;
                if (neighbourRef == m_query.endRef)
                {
                    // The end node's remaining cost is exact: added to its cost below.
                }
                else if (neighbourPoly != nullptr)
                {
                    float closest[3];
                    closestPointOnResolvedPoly(neighbourTile, neighbourPoly, m_query.endPos, closest);
                    heuristic = dtVdist(m_query.endPos, closest) * kHeuristicScale;
                }
                else if ((con = m_nav->getDynamicOffMeshConnection(neighbourRef)) != nullptr)
                {
                    // A run-time connection has no surface to measure from, so its nearer end
                    // gives the estimate.
                    const float toStart = dtVdist(m_query.endPos, &con->con.pos[0]);
                    const float toEnd = dtVdist(m_query.endPos, &con->con.pos[3]);
                    heuristic = toStart < toEnd ? toStart : toEnd;
                }
            }
            // The stretch up to the portal lies in the polygon being left, so that polygon's cost
            // applies: 10 so far plus 4 units at cost 2 makes 18.
            float cost = best->cost + dtVdist(neighbour->pos, best->pos) * bestCost;
            // For the end polygon the last stretch to the target is added at that polygon's own
            // cost, which is why its estimate is 0.
            if (neighbourRef == m_query.endRef)
                cost += dtVdist(m_query.endPos, neighbour->pos) * getCost(m_query.filter, neighbourRef);
            // Remembers the node with the smallest estimate, not the cheapest one; this is where a
            // partial path leads when the end cannot be reached.
            if (heuristic < m_query.lastBestNodeCost)
            {
                m_query.lastBestNodeCost = heuristic;
                m_query.lastBestNode = neighbour;
            }
            const float total = cost + heuristic;
            // A NaN total (overflowing coordinates, a NaN area cost) would be re-opened forever.
            if (std::isnan(total))
                continue;
            if ((neighbour->flags & DT_NODE_OPEN) != 0 && total >= neighbour->total)
                continue;
            // A closed node is opened again when a cheaper route to it turns up.
            if ((neighbour->flags & DT_NODE_CLOSED) != 0 && total >= neighbour->total)
                continue;
            neighbour->pidx = m_nodePool->getNodeIdx(best);
            neighbour->flags &= ~DT_NODE_CLOSED;
            neighbour->id = neighbourRef;
            neighbour->cost = cost;
            // Must be stored before the queue calls below, which order the heap by this value.
            neighbour->total = total;
            if ((neighbour->flags & DT_NODE_OPEN) != 0)
            {
                // Already queued and now cheaper, so it is moved up; pushing it again would put
                // the same node in the heap twice.
                m_openList->modify(neighbour);
            }
            else
            {
                neighbour->flags |= DT_NODE_OPEN;
                m_openList->push(neighbour);
            }
        }
    }
    // Nothing is left to expand, so the search is over even though the end was never taken from
    // the queue.
    if (m_openList->empty())
        return finish(DT_SUCCESS | (m_query.status & DT_STATUS_DETAIL_MASK));
    return finish(m_query.status);
}

// Writes the chain of parents that ends at node, then clears the search. details is passed by
// value because m_query, where it came from, is wiped here.
dtStatus dtNavMeshQuery::writePathFrom(dtNode* node, dtPolyRef* path, int* pathCount, int maxPath, dtStatus details)
{
    *pathCount = writeParentChain(m_nodePool, node, path, maxPath, &details);
    std::memset(&m_query, 0, sizeof(m_query));
    return DT_SUCCESS | details;
}

// Handles the cases both finalize calls share. With *done true the returned status is final; with
// false the caller still has to choose a node and write the path. Bad arguments leave the search
// as it was.
dtStatus dtNavMeshQuery::beginFinalize(dtPolyRef* path, int* pathCount, int maxPath, bool* done)
{
    *done = true;
    if (path == nullptr || pathCount == nullptr || maxPath < 1)
        return DT_FAILURE | DT_INVALID_PARAM;
    *pathCount = 0;
    // A status of 0 means there is no search, as after an earlier finalize, so finalizing twice
    // fails the second time.
    if (dtStatusFailed(m_query.status) || m_query.status == 0)
    {
        std::memset(&m_query, 0, sizeof(m_query));
        return DT_FAILURE;
    }
    if (m_query.startRef == m_query.endRef)
    {
        path[0] = m_query.startRef;
        *pathCount = 1;
        std::memset(&m_query, 0, sizeof(m_query));
        return DT_SUCCESS;
    }
    *done = false;
    return DT_SUCCESS;
}

// May be called while the search is still in progress; it then returns the path to the best node
// found so far.
dtStatus dtNavMeshQuery::finalizeSlicedFindPath(dtPolyRef* path, int* pathCount, int maxPath)
{
    bool done;
    const dtStatus status = beginFinalize(path, pathCount, maxPath, &done);
    if (done)
        return status;
    dtStatus details = m_query.status & DT_STATUS_DETAIL_MASK;
    // Any last node other than the end marks the result as partial.
    if (m_query.lastBestNode->id != m_query.endRef)
        details |= DT_PARTIAL_RESULT;
    return writePathFrom(m_query.lastBestNode, path, pathCount, maxPath, details);
}

// Leads the path to the furthest polygon of an earlier path that this search has also reached, so
// a caller can join the new route to the old one.
dtStatus dtNavMeshQuery::finalizeSlicedFindPathPartial(const dtPolyRef* existing, int existingSize, dtPolyRef* path,
                                                       int* pathCount, int maxPath)
{
    // Without an earlier path the search state stays for another finalize.
    if (path != nullptr && pathCount != nullptr && maxPath >= 1 && (existing == nullptr || existingSize <= 0))
    {
        *pathCount = 0;
        return DT_FAILURE;
    }
    bool done;
    const dtStatus status = beginFinalize(path, pathCount, maxPath, &done);
    if (done)
        return status;
    dtNode* node = nullptr;
    // Runs from the back, so the first hit is the one furthest along: if the search touched
    // entries 0 to 3 of a six-entry path, entry 3 is chosen.
    for (int i = existingSize - 1; i >= 0 && node == nullptr; --i)
        node = m_nodePool->findNode(existing[i]);
    // Nothing in common with the earlier path: the count is already 0, and the search state is
    // kept, so finalizeSlicedFindPath can still be called.
    if (node == nullptr)
        return DT_FAILURE;
    return writePathFrom(node, path, pathCount, maxPath, m_query.status & DT_STATUS_DETAIL_MASK);
}
