/*
 * Cuts convex hulls out of a navigation tile's ground polygons and rebuilds a connected mesh from
 * what is left. The tile is first loaded into the set relative to a centre. Hulls are then taken
 * one at a time: a polygon is clipped to the hull to get its hole, the rest is split into
 * triangles around the hole, and these are merged into larger convex pieces that replace the
 * polygon and keep its origin. New points are snapped to a grid and looked up in hash chains, so
 * pieces can share vertex indices. Finalize comes last, as it renumbers vertices and links
 * polygons.
 */
#include "Runtime/NavMesh/Carving/CarvePolySet.h"

#include <cmath>
#include <cstring>

#include "Runtime/NavMesh/Core/NavMeshTiles.h"

namespace
{
// Ends a bucket's chain and marks a vertex not yet used in CompactVertices, so it can't be a
// vertex index.
constexpr uint16_t kChainEnd = 0xFFFF;
// A hole vertex's tag names the edge that leads to it. From this value up it is a hull plane,
// below it the polygon edge ending in that vertex: 0x82 is plane 2, while 2 is the edge from
// vertex 1 to vertex 2. In a byte this leaves room for 128 planes.
constexpr uint8_t kPlaneTag = 0x80;
// Grid coordinates stay within int range whatever the point (NaN goes to 0).
int32_t GridCoordinate(float value)
{
    if (!(value > -kCarveGridLimit))
        return value != value ? 0 : -static_cast<int32_t>(kCarveGridLimit);
    if (value > kCarveGridLimit)
        return static_cast<int32_t>(kCarveGridLimit);
    return static_cast<int32_t>(value);
}

float PlaneDistance(const float* plane, const Vector3f& p)
{
    return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
}

bool IsDegenerate(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return SqrMagnitude(Cross(b - a, c - a)) == 0.0f;
}

// Replaces the polygon by its part on the inner side of plane k (distances already thresholded).
void ClipPolygonByPlane(CarveClipResult& polygon, const float* distances, int planeIndex)
{
    CarveClipResult out;
    const uint8_t planeTag = static_cast<uint8_t>(kPlaneTag + planeIndex);
    // Starting from the last vertex clips the closing edge like the others.
    int prev = polygon.count - 1;
    for (int cur = 0; cur < polygon.count && out.count < kCarveClipCapacity; prev = cur, ++cur)
    {
        const float dPrev = distances[prev], dCur = distances[cur];
        const Vector3f& pPrev = polygon.points[prev];
        const Vector3f& pCur = polygon.points[cur];
        if (dPrev > 0.0f && dCur < 0.0f)
        {
            // The weight is taken from the inner point in both crossing cases, so two polygons
            // that run along a shared edge in opposite directions compute the crossing the same
            // way. With dPrev 3 and dCur -1, m is 0.25 and the point is a quarter pPrev and three
            // quarters pCur.
            const float m = -dCur / (dPrev - dCur);
            out.points[out.count] = pPrev * m + pCur * (1.0f - m);
            out.tags[out.count++] = planeTag;
        }
        else if (dPrev < 0.0f && dCur > 0.0f)
        {
            const float m = -dPrev / (dCur - dPrev);
            out.points[out.count] = pPrev * (1.0f - m) + pCur * m;
            // The edge up to this point is still part of the old edge, so it keeps that edge's
            // tag; the plane's tag goes to the point where the outline comes back in.
            out.tags[out.count++] = polygon.tags[cur];
        }
        // Points on the plane are kept, so a polygon that merely touches the hull can leave a hole
        // of one or two points.
        if (dCur <= 0.0f && out.count < kCarveClipCapacity)
        {
            out.points[out.count] = pCur;
            out.tags[out.count++] = dPrev > 0.0f && dCur == 0.0f ? planeTag : polygon.tags[cur];
        }
    }
    polygon = out;
}

CarvePiece Triangle(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    CarvePiece piece;
    piece.points[0] = a;
    piece.points[1] = b;
    piece.points[2] = c;
    piece.count = 3;
    return piece;
}
} // namespace

// Twice the signed area of the triangle in the XZ plane; y is ignored. As (x, z), the points
// (0,0), (0,1), (1,0) give +1 and the reverse order gives -1. MergeConvexPolygons relies on
// positive corners being convex.
float CarveArea2(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
}

CarvePolySet::CarvePolySet(float quantum)
    : m_Buckets(kBucketCount, kChainEnd), m_Chain(kMaxVertices + 1, kChainEnd)
{
    // The step is adjusted so that a whole number of steps makes one unit: 0.3 gives 3 steps and a
    // quantum of 1/3. The quantum passed in must be above 0 and no more than 1, or there is no
    // whole step to divide by.
    const float steps = std::trunc(1.0f / quantum);
    m_Quantum = 1.0f / steps;
}

void CarvePolySet::Reserve(int vertices, int polygons)
{
    m_Vertices.reserve(static_cast<size_t>(vertices));
    m_Polygons.reserve(static_cast<size_t>(polygons));
    m_Origins.reserve(static_cast<size_t>(polygons));
}

CarvePolySet::GridKey CarvePolySet::KeyOf(const Vector3f& point, Vector3f& snapped) const
{
    const float fx = std::floor(point.x / m_Quantum + 0.5f);
    const float fy = std::floor(point.y / m_Quantum + 0.5f);
    const float fz = std::floor(point.z / m_Quantum + 0.5f);
    snapped = Vector3f(m_Quantum * fx, m_Quantum * fy, m_Quantum * fz);
    return {GridCoordinate(fx), GridCoordinate(fy), GridCoordinate(fz)};
}

Vector3f CarvePolySet::Snap(const Vector3f& point) const
{
    Vector3f snapped;
    KeyOf(point, snapped);
    return snapped;
}

uint32_t CarvePolySet::BucketOf(const GridKey& key)
{
    const uint32_t hash = static_cast<uint32_t>(key.x) * 0x8DA6B343u +
                          static_cast<uint32_t>(key.y) * 0xD8163841u +
                          static_cast<uint32_t>(key.z) * 0xCB1AB31Fu;
    // The mask picks a bucket evenly only while kBucketCount is a power of two.
    return hash & (kBucketCount - 1);
}

// Puts the vertex at the head of its bucket's chain. When the set is full it records the overflow
// and returns 0, which is a valid index but the wrong vertex, so results are usable only while
// m_Overflowed is false.
uint16_t CarvePolySet::Append(const Vector3f& snapped, uint32_t bucket)
{
    if (m_Vertices.size() >= static_cast<size_t>(kMaxVertices))
    {
        m_Overflowed = true;
        return 0;
    }
    const uint16_t index = static_cast<uint16_t>(m_Vertices.size());
    m_Chain[index] = m_Buckets[bucket];
    m_Buckets[bucket] = index;
    m_Vertices.push_back(snapped);
    return index;
}

// Returns the index of an equal snapped vertex if there is one, which is what lets pieces cut from
// different polygons share edges.
uint16_t CarvePolySet::AddVertex(const Vector3f& point)
{
    Vector3f snapped;
    const uint32_t bucket = BucketOf(KeyOf(point, snapped));
    for (uint16_t i = m_Buckets[bucket]; i != kChainEnd; i = m_Chain[i])
    {
        if (m_Vertices[i] == snapped)
            return i;
    }
    return Append(snapped, bucket);
}

// Adds without looking for an equal vertex, so that indices stay the same as in the tile and
// AppendTilePoly can copy them unchanged.
void CarvePolySet::AppendVertex(const Vector3f& point)
{
    Vector3f snapped;
    const uint32_t bucket = BucketOf(KeyOf(point, snapped));
    Append(snapped, bucket);
}

void CarvePolySet::AppendTilePoly(const uint16_t* vertices, int count, int32_t origin)
{
    // Zeroed, so the polygon starts as not carved and without neighbours; count must fit the
    // vertex array.
    CarvePoly poly = {};
    std::memcpy(poly.vertices, vertices, sizeof(uint16_t) * static_cast<size_t>(count));
    poly.vertexCount = static_cast<uint8_t>(count);
    m_Polygons.push_back(poly);
    m_Origins.push_back(origin);
}

void CarvePolySet::AddPiece(const CarvePiece& piece, int32_t origin)
{
    CarvePoly poly = {};
    for (int i = 0; i < piece.count; ++i)
        poly.vertices[i] = AddVertex(piece.points[i]);
    poly.vertexCount = static_cast<uint8_t>(piece.count);
    poly.carved = 1;
    m_Polygons.push_back(poly);
    m_Origins.push_back(origin);
}

int CarvePolySet::GetPolyPoints(int polygon, Vector3f* points) const
{
    const CarvePoly& poly = m_Polygons[static_cast<size_t>(polygon)];
    for (int i = 0; i < poly.vertexCount; ++i)
        points[i] = m_Vertices[poly.vertices[i]];
    return poly.vertexCount;
}

// Returns whether any polygon was cut. A polygon that the hull covers completely yields no pieces
// and simply disappears.
bool CarvePolySet::CarveByHulls(const CarveHull* hulls, int hullCount)
{
    bool cut = false;
    std::vector<CarvePiece> pieces;
    pieces.reserve(32);
    for (int h = 0; h < hullCount; ++h)
    {
        const CarveHull& hull = hulls[h];
        // Fixed before the loop: pieces appended for this hull are not tested against it again,
        // but the next hull sees them.
        const int count = static_cast<int>(m_Polygons.size());
        int removed = 0;
        for (int k = 0; k < count; ++k)
        {
            Vector3f points[6];
            const int n = GetPolyPoints(k, points);
            CarveClipResult hole;
            ClipPolygonByHull(points, n, hull, m_Quantum, hole);
            if (hole.count == 0)
                continue;
            pieces.clear();
            SubtractHoleFromPolygon(points, n, hole, hull, *this, pieces);
            MergePieces(pieces);
            // Read before the slot is overwritten, since the pieces added below still need it.
            const int32_t origin = m_Origins[static_cast<size_t>(k)];
            // The kept polygon in slot `removed` takes the cut one's place; the first `removed`
            // slots end up holding only cut polygons.
            if (k != removed)
            {
                // With A, B, C where only B is cut, A moves to slot 1 and slot 0 is erased after
                // the loop, leaving A, C and B's pieces. One erase at the end thus removes all the
                // cut polygons.
                m_Polygons[static_cast<size_t>(k)] = m_Polygons[static_cast<size_t>(removed)];
                m_Origins[static_cast<size_t>(k)] = m_Origins[static_cast<size_t>(removed)];
            }
            ++removed;
            for (const CarvePiece& piece : pieces)
                AddPiece(piece, origin);
            cut = true;
        }
        m_Polygons.erase(m_Polygons.begin(), m_Polygons.begin() + removed);
        m_Origins.erase(m_Origins.begin(), m_Origins.begin() + removed);
    }
    return cut;
}

// Compaction must come first, because the edge table is sized and indexed by the final vertex
// numbers. The hash chains keep the old numbers, so no vertex may be added after this.
void CarvePolySet::Finalize()
{
    CompactVertices();
    ConnectNeighbours();
}

// Numbers the vertices in the order polygons first use them and drops the rest: if the first
// polygon is 5, 2, 7, it becomes 0, 1, 2.
void CarvePolySet::CompactVertices()
{
    std::vector<uint16_t> remap(m_Vertices.size(), kChainEnd);
    std::vector<Vector3f> used;
    used.reserve(m_Vertices.size());
    for (CarvePoly& poly : m_Polygons)
    {
        for (int i = 0; i < poly.vertexCount; ++i)
        {
            uint16_t& index = poly.vertices[i];
            if (remap[index] == kChainEnd)
            {
                remap[index] = static_cast<uint16_t>(used.size());
                used.push_back(m_Vertices[index]);
            }
            index = remap[index];
        }
    }
    m_Vertices.swap(used);
}

// Finds shared edges by direction: the first pass lists edges that run from a lower to a higher
// index under their lower vertex, and the second looks up those that run the other way. This needs
// all polygons to have the same winding.
void CarvePolySet::ConnectNeighbours()
{
    struct Edge
    {
        uint16_t vertex[2];
        int32_t poly[2];
        uint8_t edge[2];
        int32_t next;
    };
    std::vector<int32_t> firstEdge(m_Vertices.size(), -1);
    std::vector<Edge> edges;
    for (size_t p = 0; p < m_Polygons.size(); ++p)
    {
        const CarvePoly& poly = m_Polygons[p];
        for (int e = 0; e < poly.vertexCount; ++e)
        {
            const uint16_t a = poly.vertices[e], b = poly.vertices[(e + 1) % poly.vertexCount];
            if (a < b)
            {
                edges.push_back(
                    {{a, b}, {static_cast<int32_t>(p), -1}, {static_cast<uint8_t>(e), 0xFF}, firstEdge[a]});
                firstEdge[a] = static_cast<int32_t>(edges.size() - 1);
            }
        }
    }
    for (size_t p = 0; p < m_Polygons.size(); ++p)
    {
        const CarvePoly& poly = m_Polygons[p];
        for (int e = 0; e < poly.vertexCount; ++e)
        {
            const uint16_t a = poly.vertices[e], b = poly.vertices[(e + 1) % poly.vertexCount];
            // Edges going up were listed in the first pass; an edge whose ends are the same vertex
            // joins nothing and is left out of both.
            if (a <= b)
                continue;
            for (int32_t i = firstEdge[b]; i != -1; i = edges[static_cast<size_t>(i)].next)
            {
                Edge& edge = edges[static_cast<size_t>(i)];
                if (edge.vertex[1] == a)
                {
                    edge.poly[1] = static_cast<int32_t>(p);
                    edge.edge[1] = static_cast<uint8_t>(e);
                    break;
                }
            }
        }
    }
    for (const Edge& edge : edges)
    {
        if (edge.poly[1] == -1)
            continue;
        // Neighbours are stored as index plus one, so 0 means none. For polygons 0 (0, 1, 2) and 1
        // (2, 1, 3), edge 1 of the first gets 2 and edge 0 of the second gets 1.
        m_Polygons[static_cast<size_t>(edge.poly[0])].neighbours[edge.edge[0]] =
            static_cast<uint16_t>(edge.poly[1] + 1);
        m_Polygons[static_cast<size_t>(edge.poly[1])].neighbours[edge.edge[1]] =
            static_cast<uint16_t>(edge.poly[0] + 1);
    }
}

// Returns false, with nothing added, for a tile without data or with more vertices than the set
// can index. Positions are stored relative to centre, so hulls must be given in the same space.
bool FillCarvePolySetFromTile(const dtMeshTile* tile, CarvePolySet& set, const float* centre)
{
    if (tile == nullptr || tile->header == nullptr)
        return false;
    const dtMeshHeader& header = *tile->header;
    if (header.vertCount > CarvePolySet::kMaxVertices)
        return false;
    set.Reserve(header.vertCount, header.polyCount);
    const Vector3f c(centre);
    for (int i = 0; i < header.vertCount; ++i)
        set.AppendVertex(Vector3f(&tile->verts[i * 3]) - c);
    for (int i = 0; i < header.polyCount; ++i)
    {
        const dtPoly& poly = tile->polys[i];
        // Other polygon types are skipped, so a slot in the set can differ from the tile index
        // that is kept as origin.
        if (poly.getType() == DT_POLYTYPE_GROUND)
            set.AppendTilePoly(poly.verts, poly.vertCount, i);
    }
    return true;
}

// Leaves in out the part of the polygon inside all the hull's planes, with count 0 when they don't
// meet. Positive distances are outside a plane.
void ClipPolygonByHull(const Vector3f* points, int count, const CarveHull& hull, float quantum,
                       CarveClipResult& out)
{
    out.count = count < kCarveClipCapacity ? count : kCarveClipCapacity;
    for (int i = 0; i < out.count; ++i)
    {
        out.points[i] = points[i];
        out.tags[i] = static_cast<uint8_t>(i);
    }
    float distances[kCarveClipCapacity];
    for (int k = 0; k < hull.planeCount && out.count > 0; ++k)
    {
        float minDistance = INFINITY, maxDistance = -INFINITY;
        for (int i = 0; i < out.count; ++i)
        {
            float d = PlaneDistance(hull.planes[k], out.points[i]);
            // A point closer than one grid step counts as lying on the plane and is kept, rather
            // than giving a crossing point right beside it.
            if (std::fabs(d) < quantum)
                d = 0.0f;
            distances[i] = d;
            minDistance = d < minDistance ? d : minDistance;
            maxDistance = d > maxDistance ? d : maxDistance;
        }
        if (maxDistance < 0.0f)
            continue;
        // NaN distances (a hull from non-finite input) count as outside.
        if (minDistance > 0.0f || minDistance != minDistance)
        {
            out.count = 0;
            return;
        }
        // A single point that gets here has distance 0, so it lies on the plane and stays.
        if (out.count == 1)
            continue;
        ClipPolygonByPlane(out, distances, k);
    }
}

// Covers the polygon outside the hole with triangles. Each hole edge on a hull plane gets one to
// the farthest polygon vertex, its apex; fans from the hole's vertices then take up the polygon
// edges between apexes. A square with a four-point hole inside gives at most 4 + 4 triangles.
void SubtractHoleFromPolygon(const Vector3f* points, int n, const CarveClipResult& hole,
                             const CarveHull& hull, const CarvePolySet& grid,
                             std::vector<CarvePiece>& triangles)
{
    bool used[6] = {};
    const int m = hole.count;
    for (int i = 0; i < m; ++i)
        if (hole.tags[i] < kPlaneTag && hole.tags[i] < n)
            used[hole.tags[i]] = true;

    // Snapping may collapse a triangle; such a triangle is dropped.
    auto emit = [&](Vector3f a, Vector3f b, const Vector3f& c, bool snapSecond)
    {
        if (IsDegenerate(a, b, c))
            return false;
        // The first point comes from the hole and must go onto the grid; polygon vertices are
        // there already. The area is tested again because snapping can flatten the triangle.
        a = grid.Snap(a);
        if (snapSecond)
            b = grid.Snap(b);
        if (IsDegenerate(a, b, c))
            return false;
        triangles.push_back(Triangle(a, b, c));
        return true;
    };

    if (m == 1)
    {
        for (int i = 0; i < n; ++i)
            if (!used[i])
                emit(hole.points[0], points[i], points[(i + 1) % n], false);
        return;
    }

    // For each hole vertex, a is the apex of the edge arriving at it and b that of the edge
    // leaving it, -1 where that edge is not on a plane or has no apex. In the fans, used[i] stands
    // for the polygon edge that ends in points[i].
    int a[kCarveClipCapacity], b[kCarveClipCapacity];
    for (int i = 0; i < m; ++i)
        a[i] = b[i] = -1;
    for (int e = 0; e < m; ++e)
    {
        const int prev = e == 0 ? m - 1 : e - 1;
        if (hole.tags[e] < kPlaneTag)
            continue;
        const float* plane = hull.planes[hole.tags[e] - kPlaneTag];
        int apex = -1;
        float best = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            const float d = PlaneDistance(plane, points[i]);
            // On equal distances the lower index wins.
            if (d > 0.0f && (apex == -1 || d > best))
            {
                apex = i;
                best = d;
            }
        }
        if (apex == -1)
            continue;
        // Set even if the triangle is dropped, so the fans on both sides still have their starting
        // vertex.
        a[e] = apex;
        b[prev] = apex;
        emit(hole.points[e], hole.points[prev], points[apex], true);
    }

    for (int k = 0; k < m; ++k)
    {
        // Fans forward from the arriving edge's apex to the leaving edge's apex. If there is no
        // leaving apex, it goes on until it meets an edge already taken or a flat triangle.
        if (a[k] != -1 && a[k] != b[k])
        {
            int j = a[k];
            for (int step = 0; step < n; ++step)
            {
                const int next = (j + 1) % n;
                if (used[next] || !emit(hole.points[k], points[j], points[next], false))
                    break;
                used[next] = true;
                j = next;
                if (next == b[k])
                    break;
            }
        }
        // Fans backward from the other apex, to take the edges the forward run didn't reach or,
        // with no arriving apex, to cover that side at all. The used marks keep an edge from being
        // covered twice.
        if (b[k] != -1 && b[k] != a[k])
        {
            int j = b[k];
            for (int step = 0; step < n; ++step)
            {
                const int prev = (j + n - 1) % n;
                if (used[j] || !emit(hole.points[k], points[prev], points[j], false))
                    break;
                used[j] = true;
                j = prev;
                if (prev == a[k])
                    break;
            }
        }
    }
}

void MergePieces(std::vector<CarvePiece>& pieces)
{
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        CarvePiece accumulated = pieces[i];
        // Going down from the end, an erase moves only entries that have been visited. A piece
        // that was refused is not tried again for the same i, even after accumulated has grown.
        for (size_t j = pieces.size() - 1; j > i; --j)
        {
            CarvePiece merged;
            if (MergeConvexPolygons(accumulated, pieces[j], merged))
            {
                accumulated = merged;
                pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
            }
        }
        pieces[i] = accumulated;
    }
}

// Joins two polygons across a shared edge if the result is convex and has at most 6 vertices: two
// quads give 4 + 4 - 2 = 6, while a pentagon and a quad give 7 and are refused. merged is written
// only on success.
bool MergeConvexPolygons(const CarvePiece& a, const CarvePiece& b, CarvePiece& merged)
{
    const int na = a.count, nb = b.count;
    if (na < 3 || nb < 3 || na + nb - 2 > 6)
        return false;
    int si = -1, sj = -1;
    for (int i = 0; i < na && si == -1; ++i)
    {
        for (int j = 1; j <= nb; ++j)
        {
            // Equal winding makes the shared edge run in opposite directions in the two polygons.
            // Counting j from 1 to nb keeps j - 1 from going negative.
            if (a.points[i] == b.points[j % nb] && a.points[(i + 1) % na] == b.points[j - 1])
            {
                si = i;
                sj = j % nb;
                break;
            }
        }
    }
    if (si == -1)
        return false;
    auto pa = [&](int i) -> const Vector3f& { return a.points[((i % na) + na) % na]; };
    auto pb = [&](int j) -> const Vector3f& { return b.points[((j % nb) + nb) % nb]; };
    // The two ends of the shared edge are the corners where the outlines join. The negated
    // comparison also refuses NaN.
    if (!(CarveArea2(pa(si - 1), pa(si), pb(sj + 1)) > 0.0f) ||
        !(CarveArea2(pb(sj - 2), pa(si + 1), pa(si + 2)) > 0.0f))
        return false;
    CarvePiece out;
    // Takes a from the far end of the shared edge round to just before its start, then b from that
    // start on, so each shared vertex appears once.
    for (int k = 1; k < na; ++k)
        out.points[out.count++] = pa(si + k);
    for (int k = 0; k < nb - 1; ++k)
        out.points[out.count++] = pb(sj + k);
    for (int i = 0; i < out.count; ++i)
    {
        const Vector3f& prev = out.points[(i + out.count - 1) % out.count];
        const Vector3f& next = out.points[(i + 1) % out.count];
        // Tests every corner with a margin, which also refuses nearly straight ones.
        if (!(CarveArea2(prev, out.points[i], next) > 0.01f))
            return false;
    }
    merged = out;
    return true;
}
