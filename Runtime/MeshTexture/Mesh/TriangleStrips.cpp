/*
 * Turns triangle lists into one long strip and back, and sums face normals into smooth vertex
 * normals. Stripping drops degenerate triangles, links the rest across shared edges in
 * TriangleAdjacency, then lets TriangleStripBuilder grow strips greedily through those links and
 * join them with degenerate triangles. Both directions rest on the same alternation, in which a
 * triangle at an odd position is drawn with its first two indices swapped, so a change to it on
 * one side must be matched on the other.
 */
#include "Runtime/MeshTexture/Mesh/TriangleStrips.h"

#include <algorithm>
#include <cmath>

namespace
{
// Calls emit(a, b, c) for every non-degenerate triangle of the strip, in the list winding.
template <class Emit>
void ForEachStripTriangle(const uint16_t* strip, uint32_t indexCount, Emit emit)
{
    // Adding to i, rather than subtracting from indexCount, keeps counts of 0 and 1 from wrapping
    // round to a huge bound.
    for (uint32_t i = 0; i + 2 < indexCount; ++i)
    {
        const uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == b || a == c || b == c)
            continue;
        // The parity is that of the position in the strip, skipped degenerate triangles included.
        // The strip 0 1 2 3 gives 0 1 2 and then, at i = 1, 2 1 3: the two walk their shared edge
        // in opposite directions, as neighbours of like winding do.
        if (i % 2 == 0)
            emit(a, b, c);
        else
            emit(b, a, c);
    }
}
}

uint32_t CountStripTriangles(const uint16_t* strip, uint32_t indexCount)
{
    uint32_t count = 0;
    ForEachStripTriangle(strip, indexCount, [&](uint16_t, uint16_t, uint16_t) { ++count; });
    return count;
}

void StripToTriangleList(const uint16_t* strip, uint32_t indexCount, uint16_t* triangles)
{
    // The output pointer is captured by reference, so it advances from one triangle to the next.
    // The output must not overlap the strip, which is still being read.
    ForEachStripTriangle(strip, indexCount, [&](uint16_t a, uint16_t b, uint16_t c) {
        *triangles++ = a;
        *triangles++ = b;
        *triangles++ = c;
    });
}

void DestripifyToVector(const uint16_t* strip, uint32_t indexCount, std::vector<uint32_t>& triangles)
{
    // The triangles are appended behind whatever the vector holds. Counting them first lets one
    // reservation cover all the insertions.
    triangles.reserve(triangles.size() + 3 * size_t(CountStripTriangles(strip, indexCount)));
    ForEachStripTriangle(strip, indexCount,
                         [&](uint16_t a, uint16_t b, uint16_t c) { triangles.insert(triangles.end(), {a, b, c}); });
}

void CalculateVertexNormals(StrideIterator<Vector3f> positions, const uint32_t* triangles, uint32_t vertexCount,
                            uint32_t triangleCount, StrideIterator<Vector3f> normals)
{
    // The sums are gathered in the output stream itself, so it must start at zero and must not
    // overlap the positions, which are read while it is written.
    for (uint32_t v = 0; v < vertexCount; ++v)
        normals[v] = Vector3f::zero;
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t i0 = triangles[3 * t], i1 = triangles[3 * t + 1], i2 = triangles[3 * t + 2];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        // The cross product is twice the triangle's area long, so larger faces weigh more in the
        // sum: a right triangle with legs 2 and 1 adds a vector of length 2.
        const Vector3f face = Cross(positions[i1] - positions[i0], positions[i2] - positions[i0]);
        normals[i0] = normals[i0] + face;
        normals[i1] = normals[i1] + face;
        normals[i2] = normals[i2] + face;
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const float squared = SqrMagnitude(normals[v]);
        // A vertex used by no triangle, or whose faces cancel out, has a zero sum, and dividing by
        // its length would give NaN.
        if (squared != 0.0f)
            normals[v] = normals[v] / std::sqrt(squared);
    }
}

namespace
{
// Edge numbers stop at 2, so a real link never has both top bits set and cannot equal this value.
constexpr uint32_t kNoNeighbour = 0xFFFFFFFFu;
constexpr uint32_t kNeighbourFaceMask = 0x3FFFFFFFu;

// Faces with one link per edge, in the order (A, B), (A, C), (B, C): the neighbour's face index
// in the low 30 bits and the edge's number inside the neighbour in the top two.
struct TriangleAdjacency
{
    struct Face
    {
        uint32_t vertex[3];
        uint32_t link[3];
    };
    std::vector<Face> faces;

    // False when an edge is shared by more than two faces.
    bool Build(const uint32_t* indices, uint32_t faceCount)
    {
        struct Edge
        {
            // Ordering the two vertices gives both faces the same key, whichever way each walks
            // the edge.
            uint32_t low, high, face, number;
        };
        static constexpr int kEdgeCorners[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        faces.resize(faceCount);
        std::vector<Edge> edges;
        edges.reserve(size_t(faceCount) * 3);
        for (uint32_t f = 0; f < faceCount; ++f)
        {
            Face& face = faces[f];
            for (int i = 0; i < 3; ++i)
            {
                face.vertex[i] = indices[3 * f + i];
                face.link[i] = kNoNeighbour;
            }
            for (uint32_t e = 0; e < 3; ++e)
            {
                const uint32_t a = face.vertex[kEdgeCorners[e][0]], b = face.vertex[kEdgeCorners[e][1]];
                edges.push_back({std::min(a, b), std::max(a, b), f, e});
            }
        }
        // Equal edges become adjacent. The face index as last key settles ties, so the links do
        // not depend on how the sort treats equal elements.
        std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
            return x.high != y.high ? x.high < y.high : x.low != y.low ? x.low < y.low : x.face < y.face;
        });
        for (size_t run = 0; run < edges.size();)
        {
            size_t end = run + 1;
            while (end < edges.size() && edges[end].low == edges[run].low && edges[end].high == edges[run].high)
                ++end;
            // A link holds one neighbour, so a third face has nowhere to go. Links of later runs
            // are still unset at this point, and the adjacency is not to be used after false.
            if (end - run > 2)
                return false;
            if (end - run == 2)
            {
                const Edge& x = edges[run];
                const Edge& y = edges[run + 1];
                // Each face records the other. If y is edge 2 of face 5, x's face stores 5 | (2 <<
                // 30) = 0x80000005, and masking gives back 5.
                faces[x.face].link[x.number] = y.face | (y.number << 30);
                faces[y.face].link[y.number] = x.face | (x.number << 30);
            }
            run = end;
        }
        return true;
    }

    // The face's link across the edge of vertices a and b (either order), or kNoNeighbour.
    uint32_t LinkAcross(uint32_t face, uint32_t a, uint32_t b) const
    {
        const uint32_t* v = faces[face].vertex;
        const uint32_t pairs[3][2] = {{v[0], v[1]}, {v[0], v[2]}, {v[1], v[2]}};
        for (int e = 0; e < 3; ++e)
            if ((pairs[e][0] == a && pairs[e][1] == b) || (pairs[e][0] == b && pairs[e][1] == a))
                return faces[face].link[e];
        return kNoNeighbour;
    }
    // The face's third vertex, given two of its own. The final return is not reached for a face
    // with three distinct vertices, the only kind Stripify passes on.
    uint32_t Opposite(uint32_t face, uint32_t a, uint32_t b) const
    {
        for (uint32_t vertex : faces[face].vertex)
            if (vertex != a && vertex != b)
                return vertex;
        return faces[face].vertex[0];
    }
    // Whether the face's winding walks from a to b.
    bool HasDirectedEdge(uint32_t face, uint32_t a, uint32_t b) const
    {
        const uint32_t* v = faces[face].vertex;
        return (v[0] == a && v[1] == b) || (v[1] == a && v[2] == b) || (v[2] == a && v[0] == b);
    }
};

class TriangleStripBuilder
{
public:
    explicit TriangleStripBuilder(const TriangleAdjacency& adjacency)
        : m_Adjacency(adjacency), m_Tags(adjacency.faces.size(), 0)
    {
    }

    // Every face into strips, starting at faces with few neighbours, then one strip of them all.
    std::vector<uint32_t> BuildStrip()
    {
        const size_t faceCount = m_Adjacency.faces.size();
        std::vector<uint32_t> order(faceCount);
        std::vector<uint8_t> neighbours(faceCount, 0);
        for (size_t f = 0; f < faceCount; ++f)
        {
            order[f] = uint32_t(f);
            for (uint32_t link : m_Adjacency.faces[f].link)
                neighbours[f] += link != kNoNeighbour;
        }
        // Faces with few links can be entered in few ways, so taking them first leaves fewer
        // stranded as strips of one triangle. The stable sort keeps the input order among equals.
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return neighbours[a] < neighbours[b]; });
        std::vector<std::vector<uint32_t>> strips;
        for (uint32_t face : order)
            if (m_Tags[face] == 0)
                strips.push_back(ComputeBestStrip(face));
        return ConnectAllStrips(strips);
    }

private:
    // Writes a, b, then walks across the edge each new vertex makes while the next face is free and
    // wound as this one (it walks the shared edge the other way), so that the strip's alternation
    // draws every face alike.
    size_t TrackStrip(uint32_t face, uint32_t a, uint32_t b, std::vector<uint8_t>& tags,
                      std::vector<uint32_t>& vertices, std::vector<uint32_t>& faces) const
    {
        const size_t start = vertices.size();
        vertices.push_back(a);
        vertices.push_back(b);
        for (;;)
        {
            const uint32_t c = m_Adjacency.Opposite(face, a, b);
            vertices.push_back(c);
            faces.push_back(face);
            tags[face] = 1;
            const uint32_t link = m_Adjacency.LinkAcross(face, b, c);
            if (link == kNoNeighbour)
                break;
            const uint32_t next = link & kNeighbourFaceMask;
            // For face 0 1 2 entered by 0, 1 the edge left is 1 to 2, so the next face must walk 2
            // to 1, as 2 1 3 does. A face 1 2 3 would be drawn inside out and ends the strip.
            const bool keepsWinding = m_Adjacency.HasDirectedEdge(face, b, c) ? m_Adjacency.HasDirectedEdge(next, c, b)
                                                                              : m_Adjacency.HasDirectedEdge(next, b, c);
            if (tags[next] != 0 || !keepsWinding)
                break;
            a = b;
            b = c;
            face = next;
        }
        return vertices.size() - start;
    }

    std::vector<uint32_t> ComputeBestStrip(uint32_t start)
    {
        const uint32_t* v = m_Adjacency.faces[start].vertex;
        const uint32_t startEdges[3][2] = {{v[0], v[1]}, {v[2], v[0]}, {v[1], v[2]}};
        std::vector<uint32_t> best, bestFaces;
        for (const auto& edge : startEdges)
        {
            // Each trial marks its own copy, so faces walked by a losing trial remain free.
            std::vector<uint8_t> tags = m_Tags;
            std::vector<uint32_t> vertices, faces;
            TrackStrip(start, edge[0], edge[1], tags, vertices, faces);
            // Backward: the reversed strip ends with the start face; the start face walked again
            // from its last two vertices there continues it across its first edge.
            std::reverse(vertices.begin(), vertices.end());
            std::reverse(faces.begin(), faces.end());
            const size_t n = vertices.size();
            std::vector<uint32_t> backward, backwardFaces;
            // A strip begun a, b, c now ends c, b, a, so its last two vertices are the first edge,
            // the one the forward walk did not cross.
            const uint32_t link = m_Adjacency.LinkAcross(start, vertices[n - 2], vertices[n - 1]);
            const uint32_t next = link & kNeighbourFaceMask;
            if (link != kNoNeighbour && tags[next] == 0)
            {
                TrackStrip(start, vertices[n - 3], vertices[n - 2], tags, backward, backwardFaces);
                // The first three backward vertices and the first backward face are the start face
                // again, already at the end of the reversed strip.
                vertices.insert(vertices.end(), backward.begin() + 3, backward.end());
                faces.insert(faces.end(), backwardFaces.begin() + 1, backwardFaces.end());
            }
            // A trial has at least three vertices, so the first one is always taken; on equal
            // length the earlier edge stays.
            if (vertices.size() > best.size())
            {
                best = std::move(vertices);
                bestFaces = std::move(faces);
            }
        }
        for (uint32_t face : bestFaces)
            m_Tags[face] = 1;
        CorrectWinding(best, bestFaces.front());
        return best;
    }

    // The first triangle must be drawn in its face's winding; every later one follows.
    void CorrectWinding(std::vector<uint32_t>& strip, uint32_t firstFace) const
    {
        if (m_Adjacency.HasDirectedEdge(firstFace, strip[0], strip[1]))
            return;
        // Swapping the middle vertices keeps the same one or two triangles and flips each: a b c d
        // draws a b c and c b d, a c b d draws a c b and b c d.
        if (strip.size() <= 4)
            std::swap(strip[1], strip[2]);
        else
        {
            // With 5 vertices triangle 0 moves to position 2 and the reversal alone flips it. With
            // 6 it moves to 3, which undoes the flip, so a repeated first vertex shifts it to 4.
            std::reverse(strip.begin(), strip.end());
            // Reversing flips every triangle only when each keeps its position's parity.
            if (strip.size() % 2 == 0)
                strip.insert(strip.begin(), strip.front());
        }
    }

    static std::vector<uint32_t> ConnectAllStrips(std::vector<std::vector<uint32_t>>& strips)
    {
        std::vector<uint32_t> result;
        for (std::vector<uint32_t>& strip : strips)
        {
            if (!result.empty())
            {
                // Repeating the last and the next first vertex joins two strips through triangles
                // that draw nothing. The next strip must also start at an even position: 0 1 2 and
                // 3 4 5 become 0 1 2 2 3 3 3 4 5, with 3 4 5 at index 6.
                const bool odd = result.size() % 2 != 0;
                result.push_back(result.back());
                result.push_back(strip.front());
                if (odd)
                {
                    // A strip that already begins with a repeated vertex loses it instead of
                    // gaining another; its first real triangle, at position 1 before, still lands
                    // on an odd one.
                    if (strip.size() > 1 && strip[0] == strip[1])
                        strip.erase(strip.begin());
                    else
                        result.push_back(strip.front());
                }
            }
            result.insert(result.end(), strip.begin(), strip.end());
        }
        return result;
    }

    // Held by reference, so the adjacency must outlive the builder.
    const TriangleAdjacency& m_Adjacency;
    // One byte per face, 1 once a chosen strip contains it.
    std::vector<uint8_t> m_Tags;
};
}

bool Stripify(const uint32_t* indices, uint32_t indexCount, std::vector<uint32_t>& strip)
{
    strip.clear();
    // Degenerate triangles draw nothing and have no edges to share.
    std::vector<uint32_t> faces;
    faces.reserve(indexCount / 3 * 3);
    for (uint32_t t = 0; t + 3 <= indexCount; t += 3)
    {
        const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a != b && a != c && b != c)
            faces.insert(faces.end(), {a, b, c});
    }
    // A list made up entirely of degenerate triangles ends here too, with the strip left empty.
    if (faces.empty())
        return false;
    TriangleAdjacency adjacency;
    if (!adjacency.Build(faces.data(), uint32_t(faces.size() / 3)))
        return false;
    strip = TriangleStripBuilder(adjacency).BuildStrip();
    return true;
}
