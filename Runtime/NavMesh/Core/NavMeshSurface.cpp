// dtNavMeshQuery's local queries: the funnel over a corridor, moving and casting rays along the
// surface, the neighbourhood of an agent and the walls of a polygon. None allocates: the surface
// searches use the small node pool and fixed stacks.

#include <cfloat>
#include <cmath>

#include "Runtime/NavMesh/Core/NavGeometry.h"
#include "Runtime/NavMesh/Core/NavMeshQuery.h"

namespace
{
// This counts polygons waiting at one moment, not the total searched, because takeFront frees a
// place. At the limit moveAlongSurface leaves a neighbour unmarked, so another edge may still
// bring it in, while findLocalNeighbourhood reports the polygon but does not search beyond it.
const int kSurfaceStackSize = 48;
// How many links of one border edge moveAlongSurface considers; further ones in the link list are
// passed over.
const int kMaxNeighboursPerEdge = 8;
// The two end markers getPolyWallSegments adds take places in the same list, so 14 neighbour
// stretches fit beside them.
const int kMaxPortalIntervals = 16;
// A ray enters each convex polygon once; only links running in a loop (hostile data) make it
// cross this many.
const int kMaxRayWalkSteps = 1 << 14;

// The corners of a straight path as they are found.
struct StraightPathOutput
{
    // The caller owns all three buffers. points holds 3 floats per corner; flags and refs hold one
    // entry per corner and may be null.
    float* points;
    unsigned char* flags;
    dtPolyRef* refs;
    int maxPoints;
    int count;

    // Neither tests i against maxPoints nor changes count, so the caller must know there is room
    // and advance count itself.
    void set(int i, const float* pos, unsigned char flag, dtPolyRef ref)
    {
        dtVcopy(&points[i * 3], pos);
        if (flags != nullptr)
            flags[i] = flag;
        if (refs != nullptr)
            refs[i] = ref;
    }
    // A point equal to the last one only takes over its flag and ref. In progress while the path
    // goes on; success once the end is added or the buffer is full.
    dtStatus append(const float* pos, unsigned char flag, dtPolyRef ref)
    {
        // Neighbouring portals often share a vertex, so the funnel can turn at one spot twice;
        // merging keeps zero-length legs out of the path. If the equal point is the start, its
        // start flag is replaced as well.
        if (count > 0 && dtVequal(&points[(count - 1) * 3], pos))
        {
            if (flags != nullptr)
                flags[count - 1] = flag;
            if (refs != nullptr)
                refs[count - 1] = ref;
            return DT_IN_PROGRESS;
        }
        set(count++, pos, flag, ref);
        // Being full is reported as soon as the last place is used, even by the end point. With
        // maxPoints 3, the start and two corners fill the buffer, and the second corner returns
        // this result.
        if (count >= maxPoints)
            return DT_SUCCESS | DT_BUFFER_TOO_SMALL;
        return flag == DT_STRAIGHTPATH_END ? DT_SUCCESS : DT_IN_PROGRESS;
    }
};

// The nodes a surface search has still to look at, taken from the front.
struct SurfaceStack
{
    // The pointers lead into the small node pool and hold only until that pool is next cleared.
    dtNode* nodes[kSurfaceStackSize];
    int size = 0;

    // push has no bound check, so a caller asks this first.
    bool full() const { return size >= kSurfaceStackSize; }
    void push(dtNode* node) { nodes[size++] = node; }
    // Taking from the front makes the search breadth first: polygons fewer steps from the start
    // are handled earlier. The rest shift down by one place, which is cheap at this size. The
    // stack must not be empty.
    dtNode* takeFront()
    {
        dtNode* front = nodes[0];
        for (int i = 1; i < size; ++i)
            nodes[i - 1] = nodes[i];
        size--;
        return front;
    }
};

// One covered stretch of a border edge, in 1/255 of its length.
struct PortalInterval
{
    dtPolyRef ref;
    // Signed 16-bit, since the end markers use -1 and 256, which lie outside the 0 to 255 range of
    // a link.
    int16_t tmin, tmax;
};

// Sorted by position; a full list drops the new interval.
void insertInterval(PortalInterval* intervals, int& count, int16_t tmin, int16_t tmax, dtPolyRef ref)
{
    if (count >= kMaxPortalIntervals)
        return;
    int at = 0;
    // The new stretch goes before the first one that begins at or after its end. With 0-100 and
    // 150-255 in the list, 100-150 stops at index 1 and lands between them.
    while (at < count && intervals[at].tmin < tmax)
        at++;
    for (int i = count; i > at; --i)
        intervals[i] = intervals[i - 1];
    intervals[at] = {ref, tmin, tmax};
    count++;
}

// The unit x,z normal of the edge a -> b, (0, 0, 0) for a point-like edge.
void edgeNormal(float dx, float dz, float* normal)
{
    // For dx 3 and dz 4 the length is 5 and the normal (0.8, 0, -0.6). The zero test avoids
    // dividing by the length of a point-like edge.
    const float length = std::sqrt(dx * dx + dz * dz);
    const float scale = length > 0.0f ? 1.0f / length : 0.0f;
    normal[0] = dz * scale;
    normal[1] = 0.0f;
    normal[2] = -dx * scale;
}

// Looks in one direction only: at links stored on poly, not at links that ref may hold back to it.
bool linksTo(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref)
{
    for (uint32_t k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
    {
        if (tile->links[k].ref == ref)
            return true;
    }
    return false;
}

bool validPoint(const float* p)
{
    // NaN makes every ordered comparison false, so the side and distance tests of the walks would
    // take branches that mean nothing; the entry checks stop it here.
    return p != nullptr && dtVisfinite(p);
}
} // namespace

// Needs no second buffer, as the pool's own parent links are turned round. The price is that the
// chain can be written once: afterwards node has no parent, and a second call from it would yield
// a single ref.
int dtNavMeshQuery::writeParentChain(dtNodePool* pool, dtNode* node, dtPolyRef* out, int maxOut, dtStatus* details)
{
    // Reverse the parent chain, then walk it from the start.
    dtNode* previous = nullptr;
    // With the chain start, A, node, each pass points one node at the one visited before it. Node
    // ends with parent 0 and the start leads to A, so the second loop can go forward from the
    // start.
    do
    {
        dtNode* next = pool->getNodeAtIdx(node->pidx);
        node->pidx = pool->getNodeIdx(previous);
        previous = node;
        node = next;
    } while (node != nullptr);
    node = previous;
    int count = 0;
    do
    {
        // The ref is written before the limit is tested, so maxOut must be at least 1. A chain
        // that fits exactly also gets the detail: 3 nodes with maxOut 3 give 3 refs and the buffer
        // flag.
        out[count++] = node->id;
        if (count >= maxOut)
        {
            *details |= DT_BUFFER_TOO_SMALL;
            break;
        }
        node = pool->getNodeAtIdx(node->pidx);
    } while (node != nullptr);
    return count;
}

dtStatus dtNavMeshQuery::findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path,
                                          int pathSize, float* points, unsigned char* flags, dtPolyRef* refs,
                                          int* count, int maxPoints) const
{
    if (count == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    *count = 0;
    // At least two places are needed because the start takes one and the end, or the last point of
    // a broken corridor, takes another without a further check.
    if (m_nav == nullptr || !validPoint(startPos) || !validPoint(endPos) || path == nullptr || pathSize <= 0 ||
        points == nullptr || maxPoints < 2 || path[0] == 0)
        return DT_FAILURE | DT_INVALID_PARAM;

    StraightPathOutput out = {points, flags, refs, maxPoints, 0};
    out.set(out.count++, startPos, DT_STRAIGHTPATH_START, path[0]);
    if (pathSize >= 2)
    {
        // The funnel is the apex with a left and a right side. Each side remembers the polygon
        // behind its portal, that polygon's type and the portal's index, so that a later turn can
        // label the corner and resume the scan from there.
        float apex[3], left[3], right[3];
        dtVcopy(apex, startPos);
        dtVcopy(left, startPos);
        dtVcopy(right, startPos);
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        unsigned char leftType = DT_POLYTYPE_GROUND, rightType = DT_POLYTYPE_GROUND;
        dtPolyRef leftRef = path[0], rightRef = path[0];
        // The apex moves to a side's corner, which becomes the path's next point.
        auto turnAt = [&](const float* corner, dtPolyRef ref, unsigned char type, int index) {
            dtVcopy(apex, corner);
            apexIndex = index;
            // Ref 0 belongs only to the end point, which the last round feeds in as a portal, so a
            // turn at such a side finishes the path.
            const unsigned char flag = ref == 0                                ? DT_STRAIGHTPATH_END
                                       : type == DT_POLYTYPE_OFFMESH_CONNECTION ? DT_STRAIGHTPATH_OFFMESH_CONNECTION
                                                                                : 0;
            return out.append(apex, flag, ref);
        };

        for (int i = 0; i < pathSize; ++i)
        {
            float portalLeft[3], portalRight[3];
            unsigned char fromType = DT_POLYTYPE_GROUND, toType = DT_POLYTYPE_GROUND;
            if (i + 1 < pathSize)
            {
                if (dtStatusFailed(getPortalPoints(path[i], path[i + 1], portalLeft, portalRight, fromType, toType)))
                {
                    // The corridor breaks here: end at the last good polygon.
                    float closest[3];
                    // The point nearest the goal on the last reachable polygon's border stands in
                    // for the end. It carries flag 0 rather than the end flag, so a caller can
                    // tell that the goal was not reached.
                    if (dtStatusFailed(closestPointOnPolyBoundary(path[i], endPos, closest)))
                        return DT_FAILURE | DT_INVALID_PARAM;
                    // There is always a place here: append ends the function once the buffer is
                    // full, and maxPoints is at least 2.
                    out.set(out.count, closest, 0, path[i]);
                    *count = out.count + 1;
                    return DT_SUCCESS | DT_PARTIAL_RESULT | (out.count + 1 >= maxPoints ? DT_BUFFER_TOO_SMALL : 0);
                }
                // A start lying on the first portal would make a zero-length corner.
                float t;
                // The limit is a squared distance, so this means within 0.001 units in the plane.
                // Only the first portal is tested, and a restart after a turn never comes back to
                // index 0.
                if (i == 0 && dtDistancePtSegSqr2D(apex, portalLeft, portalRight, t) < 0.000001f)
                    continue;
            }
            else
            {
                // The goal acts as a portal of zero width, which forces the funnel to settle any
                // corner still hidden before the end.
                dtVcopy(portalLeft, endPos);
                dtVcopy(portalRight, endPos);
            }
            const dtPolyRef nextRef = i + 1 < pathSize ? path[i + 1] : 0;

            // Stays 0 when this portal causes no turn; otherwise it holds what append returned.
            dtStatus turned = 0;
            if (dtTriArea2D(apex, right, portalRight) <= 0.0f)
            {
                // A side equal to the apex is still collapsed and takes any new point. Otherwise
                // the point may only narrow the funnel: it must not pass the left side.
                if (dtVequal(apex, right) || dtTriArea2D(apex, left, portalRight) > 0.0f)
                {
                    dtVcopy(right, portalRight);
                    rightRef = nextRef;
                    rightType = toType;
                    rightIndex = i;
                }
                else
                {
                    // The right side crossed the left: the left corner becomes the apex.
                    turned = turnAt(left, leftRef, leftType, leftIndex);
                }
            }
            // Skipped after a turn on the right, because the apex has moved and this portal has to
            // be judged again from the new one.
            if (turned == 0 && dtTriArea2D(apex, left, portalLeft) >= 0.0f)
            {
                // Mirror image of the right side, with the signs reversed.
                if (dtVequal(apex, left) || dtTriArea2D(apex, right, portalLeft) < 0.0f)
                {
                    dtVcopy(left, portalLeft);
                    leftRef = nextRef;
                    leftType = toType;
                    leftIndex = i;
                }
                else
                {
                    turned = turnAt(right, rightRef, rightType, rightIndex);
                }
            }
            // Anything but in progress is final: either the end has been added or no place is
            // left.
            if (turned != 0 && turned != DT_IN_PROGRESS)
            {
                *count = out.count;
                return turned;
            }
            if (turned != 0)
            {
                // Both sides collapse onto the new apex, so the next portal opens the funnel
                // afresh through the equality tests above.
                dtVcopy(left, apex);
                dtVcopy(right, apex);
                leftIndex = apexIndex;
                rightIndex = apexIndex;
                // The loop's own increment resumes at the portal after the one that gave the
                // corner. If a corner from portal 2 is found while looking at portal 5, portals 3
                // and 4 are scanned again from the new apex.
                i = apexIndex;
            }
        }
    }

    // An end already present, or a start equal to the end, is taken off and written again with the
    // end flag and ref 0. A path whose start equals its end is therefore one point flagged as end.
    if (dtVequal(&points[(out.count - 1) * 3], endPos))
        out.count--;
    if (out.count < maxPoints)
        out.set(out.count++, endPos, DT_STRAIGHTPATH_END, 0);
    *count = out.count;
    // The detail says that the buffer is full, not that a corner was lost: a straight line with
    // maxPoints 2 gets it too.
    return DT_SUCCESS | (out.count >= maxPoints ? DT_BUFFER_TOO_SMALL : 0);
}

dtStatus dtNavMeshQuery::moveAlongSurface(dtPolyRef startRef, const float* startPos, const float* endPos,
                                          const dtQueryFilter* filter, float* resultPos, dtPolyRef* visited,
                                          int* visitedCount, int maxVisited) const
{
    if (visitedCount == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    *visitedCount = 0;
    if (m_nav == nullptr || !validPoint(startPos) || !validPoint(endPos) || filter == nullptr ||
        resultPos == nullptr || visited == nullptr || maxVisited < 1 || startRef == 0 ||
        !m_nav->isValidPolyRef(startRef))
        return DT_FAILURE | DT_INVALID_PARAM;
    // A refused start polygon is a plain failure without the invalid parameter detail, which sets
    // it apart from a bad reference.
    if (!passFilter(startRef, filter))
        return DT_FAILURE;

    // The pool is shared with findLocalNeighbourhood, so each call starts by dropping the nodes of
    // the last one. Nothing in it may be kept between calls.
    m_tinyNodePool->clear();
    dtNode* start = m_tinyNodePool->getNode(startRef);
    start->pidx = 0;
    start->cost = 0;
    start->total = 0;
    // Closed here means already queued. Marking the start keeps the search from entering it again
    // through a neighbour.
    start->flags = DT_NODE_CLOSED;
    SurfaceStack stack;
    stack.push(start);

    float bestPos[3];
    dtVcopy(bestPos, startPos);
    float bestDist = FLT_MAX;
    dtNode* bestNode = nullptr;
    // Only polygons whose entry edge touches the circle through both points are searched.
    float searchPos[3];
    dtVlerp(searchPos, startPos, endPos, 0.5f);
    // The small margin keeps a move of zero length, or an edge that just touches the circle, from
    // being lost to rounding. A move of 4 units gives a radius of 2.001.
    const float searchRad = dtVdist(startPos, endPos) * 0.5f + 0.001f;
    const float searchRadSqr = searchRad * searchRad;

    float verts[DT_VERTS_PER_POLYGON * 3];
    while (stack.size > 0)
    {
        dtNode* cur = stack.takeFront();
        const dtMeshTile* curTile = nullptr;
        const dtPoly* curPoly = nullptr;
        m_nav->getTileAndPolyByRefUnsafe(cur->id, &curTile, &curPoly);
        const int vertCount = dtGatherPolyVerts(curTile, curPoly, verts);
        // The goal is inside this polygon, so no edge point can be better and the search ends with
        // an exact hit.
        if (dtPointInPolygon(endPos, verts, vertCount))
        {
            bestNode = cur;
            dtVcopy(bestPos, endPos);
            break;
        }
        // Edge j runs from vertex j to vertex i, the one after it. For a quad the pairs are 3-0,
        // 0-1, 1-2 and 2-3; neis and link.edge use the number j.
        for (int i = 0, j = vertCount - 1; i < vertCount; j = i++)
        {
            dtPolyRef neighbours[kMaxNeighboursPerEdge];
            int neighbourCount = 0;
            if ((curPoly->neis[j] & DT_EXT_LINK) != 0)
            {
                for (uint32_t k = curPoly->firstLink; k != DT_NULL_LINK; k = curTile->links[k].next)
                {
                    const dtLink& link = curTile->links[k];
                    if (link.edge == j && link.ref != 0 && neighbourCount < kMaxNeighboursPerEdge &&
                        passFilter(link.ref, filter))
                        neighbours[neighbourCount++] = link.ref;
                }
            }
            else if (curPoly->neis[j] != 0)
            {
                // Inside a tile neis holds 1 plus the polygon's index, with 0 for a wall, so 5
                // means polygon 4 of this tile. Joining it to the tile's reference gives a full
                // reference.
                const dtPolyRef ref = m_nav->getTileRef(curTile) | static_cast<dtPolyRef>(curPoly->neis[j] - 1);
                if (passFilter(ref, filter))
                    neighbours[neighbourCount++] = ref;
            }

            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            float t;
            const float d = dtDistancePtSegSqr2D(endPos, vj, vi, t);
            // Edges with neighbours count as well as walls, so a search cut short by the circle or
            // the stack still has a best point. The strict comparison keeps the polygon found
            // first when two share the nearest edge.
            if (d < bestDist)
            {
                dtVlerp(bestPos, vj, vi, t);
                bestDist = d;
                bestNode = cur;
            }
            for (int k = 0; k < neighbourCount; ++k)
            {
                dtNode* neighbour = m_tinyNodePool->getNode(neighbours[k]);
                // A null node means the small pool is full; that neighbour is left out and the
                // search goes on with the rest.
                if (neighbour == nullptr || (neighbour->flags & DT_NODE_CLOSED) != 0)
                    continue;
                float tseg;
                // The neighbour is not marked when this test turns it away, so it may still be
                // entered through another edge.
                if (dtDistancePtSegSqr2D(searchPos, vj, vi, tseg) > searchRadSqr || stack.full())
                    continue;
                neighbour->pidx = m_tinyNodePool->getNodeIdx(cur);
                neighbour->flags |= DT_NODE_CLOSED;
                stack.push(neighbour);
            }
        }
    }

    dtVcopy(resultPos, bestPos);
    dtStatus details = 0;
    // The chain is written from the start polygon to the one holding resultPos, which gives the
    // caller the polygons crossed in walking order.
    if (bestNode != nullptr)
        *visitedCount = writeParentChain(m_tinyNodePool, bestNode, visited, maxVisited, &details);
    return DT_SUCCESS | details;
}

dtStatus dtNavMeshQuery::raycast(dtPolyRef startRef, const float* startPos, const float* endPos,
                                 const dtQueryFilter* filter, float* t, float* hitPos, float* hitNormal,
                                 dtPolyRef* path, int* pathCount, int maxPath) const
{
    if (t == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    *t = 0;
    if (pathCount != nullptr)
        *pathCount = 0;
    if (m_nav == nullptr || !validPoint(startPos) || !validPoint(endPos) || filter == nullptr ||
        hitNormal == nullptr || maxPath < 0 || (path == nullptr && maxPath > 0) || startRef == 0 ||
        !m_nav->isValidPolyRef(startRef))
        return DT_FAILURE | DT_INVALID_PARAM;

    // Stays zero unless a wall stops the ray, and hitPos is likewise written only at a wall.
    hitNormal[0] = hitNormal[1] = hitNormal[2] = 0.0f;
    dtStatus status = DT_SUCCESS;
    int n = 0;
    // Every exit of the walk goes through here so that pathCount matches the refs already written,
    // even on failure.
    auto finish = [&](dtStatus result) {
        if (pathCount != nullptr)
            *pathCount = n;
        return result;
    };
    float verts[DT_VERTS_PER_POLYGON * 3];
    dtPolyRef cur = startRef;
    for (int step = 0; cur != 0; ++step)
    {
        if (step == kMaxRayWalkSteps)
            return finish(DT_FAILURE | DT_INVALID_PARAM);
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        m_nav->getTileAndPolyByRefUnsafe(cur, &tile, &poly);
        const int vertCount = dtGatherPolyVerts(tile, poly, verts);
        float tmin, tmax;
        int segMin, segMax;
        // A ray that misses the polygon keeps the t reached so far.
        if (!dtIntersectSegmentPoly2D(startPos, endPos, verts, vertCount, tmin, tmax, segMin, segMax))
            return finish(status);
        // t never goes back, even if rounding at a shared edge gives the next polygon a slightly
        // smaller exit.
        if (tmax > *t)
            *t = tmax;
        // The walk goes on when path is full, because t and the hit matter more than the list.
        // With maxPath 0 the very first polygon sets the detail.
        if (n < maxPath)
            path[n++] = cur;
        else
            status |= DT_BUFFER_TOO_SMALL;
        if (segMax == -1)
        {
            // The ray ends inside this polygon.
            *t = FLT_MAX;
            return finish(status);
        }

        // Edge segMax leads to the following vertex, and the remainder wraps the last one: edge 3
        // of a quad joins vertices 3 and 0.
        const float* edgeStart = &verts[segMax * 3];
        const float* edgeEnd = &verts[((segMax + 1) % vertCount) * 3];
        dtPolyRef next = 0;
        for (uint32_t k = poly->firstLink; k != DT_NULL_LINK && next == 0; k = tile->links[k].next)
        {
            const dtLink& link = tile->links[k];
            if (link.edge != segMax || link.ref == 0)
                continue;
            const dtMeshTile* nextTile = nullptr;
            const dtPoly* nextPoly = nullptr;
            m_nav->getTileAndPolyByRefUnsafe(link.ref, &nextTile, &nextPoly);
            // The polygon is already looked up, so its flags are tested directly. A refused
            // neighbour counts as no neighbour, and the edge then acts as a wall unless another
            // link lets the ray through.
            if (nextPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION ||
                (nextPoly->flags & filter->getIncludeFlags()) == 0)
                continue;
            // Links without a side, or covering the whole edge, need no position test.
            if (link.side == DT_NO_SIDE || (link.bmin == 0 && link.bmax == 255))
            {
                next = link.ref;
                continue;
            }
            if (link.side > 6 || (link.side & 1) != 0)
                continue;
            // A portal along z (sides 0 and 4) or x (2 and 6) that covers part of the edge: the ray
            // passes only where it crosses inside that part.
            const int axis = link.side == 0 || link.side == 4 ? 2 : 0;
            const float s = 1.0f / 255.0f;
            // bmin and bmax are 255ths of the edge. On an edge from z 0 to z 10, a link of 51 to
            // 102 covers z 2 to 4, so a ray crossing at 3 passes and one crossing at 5 is refused
            // by this link.
            float lmin = edgeStart[axis] + (edgeEnd[axis] - edgeStart[axis]) * (link.bmin * s);
            float lmax = edgeStart[axis] + (edgeEnd[axis] - edgeStart[axis]) * (link.bmax * s);
            // An edge running toward smaller coordinates gives its ends in reverse order, and the
            // range test needs the smaller first.
            if (lmin > lmax)
            {
                const float swap = lmin;
                lmin = lmax;
                lmax = swap;
            }
            const float crossing = startPos[axis] + (endPos[axis] - startPos[axis]) * tmax;
            if (crossing >= lmin && crossing <= lmax)
                next = link.ref;
        }
        if (next == 0)
        {
            const float dx = edgeEnd[0] - edgeStart[0], dz = edgeEnd[2] - edgeStart[2];
            edgeNormal(dx, dz, hitNormal);
            if (hitPos != nullptr)
            {
                // x and z come from the ray but the height comes from the wall: the hit is
                // projected onto the edge and its height interpolated there. Halfway along an edge
                // rising from 1 to 3, the height is 2.
                hitPos[0] = startPos[0] + (endPos[0] - startPos[0]) * *t;
                hitPos[2] = startPos[2] + (endPos[2] - startPos[2]) * *t;
                const float lengthSqr = dx * dx + dz * dz;
                const float along = lengthSqr > 0.0f
                                        ? ((hitPos[0] - edgeStart[0]) * dx + (hitPos[2] - edgeStart[2]) * dz) / lengthSqr
                                        : 0.0f;
                hitPos[1] = edgeStart[1] + (edgeEnd[1] - edgeStart[1]) * along;
            }
            return finish(status);
        }
        cur = next;
    }
    return finish(status);
}

dtStatus dtNavMeshQuery::raycastWithCost(dtPolyRef startRef, const float* startPos, const float* endPos,
                                         const dtQueryFilter* filter, float* t, float* hitNormal, uint32_t* hitFlags,
                                         float* pathCost, float* hitHeight) const
{
    // Unlike raycast, nothing is written to the outputs until the walk has succeeded.
    if (m_nav == nullptr || !validPoint(startPos) || !validPoint(endPos) || filter == nullptr || t == nullptr ||
        hitFlags == nullptr || startRef == 0 || !m_nav->isValidPolyRef(startRef))
        return DT_FAILURE | DT_INVALID_PARAM;

    const float dir[2] = {endPos[0] - startPos[0], endPos[2] - startPos[2]};
    const float lengthSqr = dir[0] * dir[0] + dir[1] * dir[1];
    // Only x and z count. For a ray of no length every side value below is 0, so no edge is an
    // exit, the division by lengthSqr is never reached and t becomes 1.
    const float length = std::sqrt(lengthSqr);
    float tcur = 0.0f, cost = 0.0f, tHit = 0.0f;
    float edge[2] = {0.0f, 0.0f};
    uint32_t flagsHit = 0;
    dtPolyRef cur = startRef, last = startRef;
    float verts[DT_VERTS_PER_POLYGON * 3];
    for (int step = 0;; ++step)
    {
        if (step == kMaxRayWalkSteps)
            return DT_FAILURE | DT_INVALID_PARAM;
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        m_nav->getTileAndPolyByRefUnsafe(cur, &tile, &poly);
        // Kept for the height at the end, which is then taken on the polygon where the ray
        // stopped, a refused one included.
        last = cur;
        // The filter is tested after entering, so the stop is at the entry point and the edge just
        // crossed supplies the normal. A refused start polygon gives t 0 and a zero normal. The
        // largest float as cost marks the way as barred.
        if ((poly->flags & filter->getIncludeFlags()) == 0)
        {
            tHit = tcur;
            cost = FLT_MAX;
            flagsHit = poly->flags;
            break;
        }
        const int vertCount = dtGatherPolyVerts(tile, poly, verts);
        // Each vertex's side of the ray and its position along it, both scaled by the ray's length.
        float side[DT_VERTS_PER_POLYGON], along[DT_VERTS_PER_POLYGON];
        for (int k = 0; k < vertCount; ++k)
        {
            const float rx = verts[k * 3] - startPos[0], rz = verts[k * 3 + 2] - startPos[2];
            side[k] = dir[0] * rz - dir[1] * rx;
            along[k] = dir[0] * rx + dir[1] * rz;
        }
        float tExit = 1.0f;
        dtPolyRef next = 0;
        for (int i = 0, j = vertCount - 1; i < vertCount; j = i++)
        {
            // The ray leaves where the side value falls from positive to negative along the edge;
            // a rise is an entry. The thresholds also keep the divisor below above 0.0001.
            const bool exits = (side[j] > 0.0001f && side[i] <= 0.0f) || (side[j] >= 0.0f && side[i] < -0.0001f);
            if (!exits)
                continue;
            // Interpolates the position along the ray to where the side value is 0. For a ray from
            // x 0 to x 10 and an edge at x 4 with z from 1 to -1, the sides are 10 and -10, both
            // positions are 40, and the result is 800 / 20 / 100 = 0.4.
            const float te = (side[j] * along[i] - side[i] * along[j]) / (side[j] - side[i]) / lengthSqr;
            // The nearest exit wins. On a tie, as when the ray leaves through a corner, an edge
            // with a neighbour may replace one without, so that the ray does not stop there
            // needlessly.
            if (te < tExit || (te == tExit && next == 0))
            {
                tExit = te;
                next = 0;
                for (uint32_t k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
                {
                    if (tile->links[k].edge == j)
                    {
                        next = tile->links[k].ref;
                        break;
                    }
                }
                edge[0] = verts[i * 3] - verts[j * 3];
                edge[1] = verts[i * 3 + 2] - verts[j * 3 + 2];
            }
        }
        // Adds this polygon's share of the ray. Over 10 units, with area cost 1 up to 0.4 and area
        // cost 3 from there on, the sum is 4 + 18 = 22.
        cost += length * (tExit - tcur) * filter->getAreaCost(poly->getArea());
        // An exit this close to the end counts as arrival. t is set to exactly 1, which the
        // normal's test below relies on.
        if (tExit > 0.9999f)
        {
            tHit = 1.0f;
            flagsHit = poly->flags;
            break;
        }
        // An exit behind the start is held at 0, so the reported fraction is never negative.
        tcur = tExit > 0.0f ? tExit : 0.0f;
        if (next == 0)
        {
            tHit = tcur;
            flagsHit = 0;
            break;
        }
        cur = next;
    }

    *t = tHit;
    *hitFlags = flagsHit;
    if (hitNormal != nullptr)
    {
        if (tHit == 1.0f)
            hitNormal[0] = hitNormal[1] = hitNormal[2] = 0.0f;
        else
            edgeNormal(edge[0], edge[1], hitNormal);
    }
    if (pathCost != nullptr)
        *pathCost = cost;
    if (hitHeight != nullptr)
    {
        float point[3];
        dtVlerp(point, startPos, endPos, tHit);
        // Where the polygon gives no height, the height on the straight line from start to end is
        // used.
        if (dtStatusFailed(getPolyHeight(last, point, hitHeight)))
            *hitHeight = point[1];
    }
    return DT_SUCCESS;
}

dtStatus dtNavMeshQuery::findLocalNeighbourhood(dtPolyRef startRef, const float* centre, float radius,
                                                const dtQueryFilter* filter, dtPolyRef* refs, dtPolyRef* parents,
                                                int* count, int maxResult) const
{
    if (count == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    *count = 0;
    if (m_nav == nullptr || !validPoint(centre) || !std::isfinite(radius) || radius < 0.0f || filter == nullptr ||
        maxResult < 0 || (refs == nullptr && maxResult > 0) || startRef == 0 || !m_nav->isValidPolyRef(startRef))
        return DT_FAILURE | DT_INVALID_PARAM;

    m_tinyNodePool->clear();
    dtNode* start = m_tinyNodePool->getNode(startRef);
    start->pidx = 0;
    start->flags = DT_NODE_CLOSED;
    SurfaceStack stack;
    stack.push(start);

    // Holds only if there is no place for the start polygon itself; recording it replaces this
    // with plain success.
    dtStatus status = DT_SUCCESS | DT_BUFFER_TOO_SMALL;
    int n = 0;
    if (maxResult >= 1)
    {
        refs[0] = startRef;
        if (parents != nullptr)
            parents[0] = 0;
        n = 1;
        status = DT_SUCCESS;
    }
    const float radiusSqr = radius * radius;
    float verts[DT_VERTS_PER_POLYGON * 3], pastVerts[DT_VERTS_PER_POLYGON * 3];
    while (stack.size > 0)
    {
        dtNode* cur = stack.takeFront();
        const dtMeshTile* curTile = nullptr;
        const dtPoly* curPoly = nullptr;
        m_nav->getTileAndPolyByRefUnsafe(cur->id, &curTile, &curPoly);
        for (uint32_t k = curPoly->firstLink; k != DT_NULL_LINK; k = curTile->links[k].next)
        {
            const dtPolyRef ref = curTile->links[k].ref;
            if (ref == 0)
                continue;
            // A polygon turned away by the filter or the distance is not marked, so a portal from
            // another polygon can still bring it in.
            dtNode* node = m_tinyNodePool->getNode(ref);
            if (node == nullptr || (node->flags & DT_NODE_CLOSED) != 0)
                continue;
            const dtMeshTile* tile = nullptr;
            const dtPoly* poly = nullptr;
            m_nav->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
            if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION || (poly->flags & filter->getIncludeFlags()) == 0)
                continue;
            float left[3], right[3];
            unsigned char fromType, toType;
            if (dtStatusFailed(getPortalPoints(cur->id, ref, left, right, fromType, toType)))
                continue;
            float t;
            if (dtDistancePtSegSqr2D(centre, left, right, t) > radiusSqr)
                continue;
            // Marked before the overlap test, so a polygon rejected there is rejected for good and
            // is not searched beyond.
            node->flags |= DT_NODE_CLOSED;
            node->pidx = m_tinyNodePool->getNodeIdx(cur);

            // Linked polygons share an edge and never overlap; others found earlier may.
            const int vertCount = dtGatherPolyVerts(tile, poly, verts);
            bool overlap = false;
            for (int r = 0; r < n && !overlap; ++r)
            {
                if (linksTo(curTile, curPoly, refs[r]))
                    continue;
                const dtMeshTile* pastTile = nullptr;
                const dtPoly* pastPoly = nullptr;
                m_nav->getTileAndPolyByRefUnsafe(refs[r], &pastTile, &pastPoly);
                const int pastCount = dtGatherPolyVerts(pastTile, pastPoly, pastVerts);
                overlap = dtOverlapPolyPoly2D(verts, vertCount, pastVerts, pastCount);
            }
            if (overlap)
                continue;
            if (n < maxResult)
            {
                // The search goes breadth first and a polygon is queued only after being recorded,
                // so a parent stands earlier in refs than its children.
                refs[n] = ref;
                if (parents != nullptr)
                    parents[n] = cur->id;
                n++;
            }
            else
            {
                // The walk goes on after refs is full, but only this detail can still change.
                status |= DT_BUFFER_TOO_SMALL;
            }
            if (!stack.full())
                stack.push(node);
        }
    }
    *count = n;
    return status;
}

dtStatus dtNavMeshQuery::getPolyWallSegments(dtPolyRef ref, const dtQueryFilter* filter, float* segments,
                                             dtPolyRef* refs, int* count, int maxSegments) const
{
    if (count == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    *count = 0;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // The reference is looked up with the checking call here, so a stale or zero one ends as an
    // invalid parameter.
    if (m_nav == nullptr || filter == nullptr || maxSegments < 0 || (segments == nullptr && maxSegments > 0) ||
        dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;

    dtStatus status = DT_SUCCESS;
    int n = 0;
    const bool withPortals = refs != nullptr;
    // One place decides on room, so walls and portals share a single count. A segment past the
    // limit is dropped and noted in the status.
    auto emit = [&](const float* a, const float* b, dtPolyRef segmentRef) {
        if (n >= maxSegments)
        {
            status |= DT_BUFFER_TOO_SMALL;
            return;
        }
        dtVcopy(&segments[n * 6], a);
        dtVcopy(&segments[n * 6 + 3], b);
        if (refs != nullptr)
            refs[n] = segmentRef;
        n++;
    };
    for (int i = 0, j = poly->vertCount - 1; i < poly->vertCount; j = i++)
    {
        const float* vj = &tile->verts[poly->verts[j] * 3];
        const float* vi = &tile->verts[poly->verts[i] * 3];
        if ((poly->neis[j] & DT_EXT_LINK) != 0)
        {
            // A border edge: the stretches neighbours cover are portals, the gaps between are walls.
            PortalInterval intervals[kMaxPortalIntervals];
            int intervalCount = 0;
            for (uint32_t k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
            {
                const dtLink& link = tile->links[k];
                if (link.edge == j && link.ref != 0 && passFilter(link.ref, filter))
                    insertInterval(intervals, intervalCount, link.bmin, link.bmax, link.ref);
            }
            // The markers end at 0 and begin at 255, so the gaps before the first and after the
            // last neighbour turn up as ordinary gaps. With no neighbours at all, the gap between
            // the markers is the whole edge, one wall.
            insertInterval(intervals, intervalCount, -1, 0, 0);
            insertInterval(intervals, intervalCount, 255, 256, 0);
            const float s = 1.0f / 255.0f;
            // Starts at 1 because each round compares a stretch with the one before it. A single
            // neighbour at 51 to 102 gives a portal from 0.2 to 0.4 of the edge and walls from 0
            // to 0.2 and 0.4 to 1.
            for (int k = 1; k < intervalCount; ++k)
            {
                float a[3], b[3];
                if (withPortals && intervals[k].ref != 0)
                {
                    dtVlerp(a, vj, vi, intervals[k].tmin * s);
                    dtVlerp(b, vj, vi, intervals[k].tmax * s);
                    emit(a, b, intervals[k].ref);
                }
                // Stretches that meet exactly leave no gap, so a neighbour covering 0 to 255
                // yields no wall at either end.
                if (intervals[k - 1].tmax != intervals[k].tmin)
                {
                    dtVlerp(a, vj, vi, intervals[k - 1].tmax * s);
                    dtVlerp(b, vj, vi, intervals[k].tmin * s);
                    emit(a, b, 0);
                }
            }
            continue;
        }
        const dtPolyRef neighbour =
            poly->neis[j] != 0 ? m_nav->getTileRef(tile) | static_cast<dtPolyRef>(poly->neis[j] - 1) : 0;
        if (withPortals)
            emit(vj, vi, neighbour);
        else if (neighbour == 0 || !passFilter(neighbour, filter))
            emit(vj, vi, 0);
    }
    *count = n;
    return status;
}
