/*
 * Each closed path is fed to the GLU tessellator, whose callbacks collect index triangles in a
 * Tessellation that lives on the stack of DecomposeToConvexPieces. The triangles are turned
 * counter-clockwise, entered in a map from directed edge to owning piece, and joined greedily with
 * neighbours as long as the result is convex and within the vertex limit. Points are handled as
 * indices into one vertex store until the end, so shared corners compare exactly. An empty result
 * stands for a failed tessellation as well as for input without area.
 */
#include "Runtime/Physics/Physics2D/ConvexDecomposition2D.h"

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>

namespace
{
// What the tessellator's callbacks write into.
struct Tessellation
{
    // Must not become a vector: OnCombine appends while the tessellator still works with pointers
    // to earlier elements, and growth at the end of a deque leaves those in place.
    std::deque<std::array<GLdouble, 3>> vertices; // stable addresses for the tessellator
    std::vector<int> triangle;
    std::vector<std::array<int, 3>> triangles;
    bool failed = false;
};

// The tessellator hands each vertex's data word back: its index, plus one so that none is null.
void* IndexWord(size_t index)
{
    return reinterpret_cast<void*>(uintptr_t(index + 1));
}

// Undoes IndexWord, so a null word would become -1. Vertices arrive one at a time, and every third
// one completes a triangle.
void GLAPIENTRY OnVertex(void* vertex, void* data)
{
    auto& tessellation = *static_cast<Tessellation*>(data);
    tessellation.triangle.push_back(int(reinterpret_cast<uintptr_t>(vertex)) - 1);
    if (tessellation.triangle.size() == 3)
    {
        tessellation.triangles.push_back({tessellation.triangle[0], tessellation.triangle[1], tessellation.triangle[2]});
        tessellation.triangle.clear();
    }
}
void GLAPIENTRY OnBegin(GLenum, void* data)
{
    static_cast<Tessellation*>(data)->triangle.clear();
}
// Registering it makes the tessellator give separate triangles only (no fans or strips).
void GLAPIENTRY OnEdgeFlag(GLboolean, void*)
{
}
// Called where edges cross or points coincide and a new vertex is needed. It is stored behind the
// input points, so their indices do not shift, and its index word goes back through out.
void GLAPIENTRY OnCombine(GLdouble coordinates[3], void*[4], GLfloat[4], void** out, void* data)
{
    auto& tessellation = *static_cast<Tessellation*>(data);
    tessellation.vertices.push_back({coordinates[0], coordinates[1], 0.0});
    *out = IndexWord(tessellation.vertices.size() - 1);
}
void GLAPIENTRY OnError(GLenum, void* data)
{
    static_cast<Tessellation*>(data)->failed = true;
}

// Positive when the path from o over a to b turns left, zero when the three are collinear.
float Cross(const Vector2f& o, const Vector2f& a, const Vector2f& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Expects counter-clockwise order: one right turn is enough to refuse. Zero turns pass, so
// collinear corners stay in a piece and count towards its vertex limit.
bool IsConvex(const std::vector<Vector2f>& polygon)
{
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i)
        if (Cross(polygon[i], polygon[(i + 1) % n], polygon[(i + 2) % n]) < 0.0f)
            return false;
    return true;
}

// a and b joined across the edge they share (a's i→i+1 is b's j+1→j), or empty.
std::vector<int> Merge(const std::vector<int>& a, const std::vector<int>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
    {
        const int from = a[i];
        const int to = a[(i + 1) % a.size()];
        for (size_t j = 0; j < b.size(); ++j)
            if (b[j] == to && b[(j + 1) % b.size()] == from)
            {
                // Example: a = {0,1,2} and b = {0,2,3} share a's edge 2→0, found at i = 2, j = 0.
                // The result takes 0,1,2 from a, then 3 from b, giving {0,1,2,3}. The loop over b
                // starts at 2 because b[j] and its successor are the shared corners a already
                // supplies.
                std::vector<int> merged;
                for (size_t k = 0; k <= i; ++k)
                    merged.push_back(a[k]);
                for (size_t k = 2; k < b.size(); ++k)
                    merged.push_back(b[(j + k) % b.size()]);
                for (size_t k = i + 1; k < a.size(); ++k)
                    merged.push_back(a[k]);
                return merged;
            }
    }
    return {};
}
} // namespace

// Shoelace sum, not halved: the unit square (0,0), (1,0), (1,1), (0,1) adds 0+1+1+0 = 2, and -2 in
// reverse order. Empty input gives 0.
float SignedArea2(const std::vector<Vector2f>& polygon)
{
    float area = 0.0f;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const Vector2f& a = polygon[i];
        const Vector2f& b = polygon[(i + 1) % polygon.size()];
        area += a.x * b.y - a.y * b.x;
    }
    return area;
}

std::vector<ConvexPiece2D> DecomposeToConvexPieces(const std::vector<std::vector<Vector2f>>& paths, int maxVertices)
{
    Tessellation tessellation;
    for (const std::vector<Vector2f>& path : paths)
        for (const Vector2f& point : path)
            tessellation.vertices.push_back({point.x, point.y, 0.0});
    GLUtesselator* tessellator = gluNewTess();
    if (tessellator == nullptr)
        return {};
    using Callback = void(GLAPIENTRY*)();
    gluTessCallback(tessellator, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&OnBegin));
    gluTessCallback(tessellator, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&OnVertex));
    gluTessCallback(tessellator, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&OnEdgeFlag));
    gluTessCallback(tessellator, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&OnCombine));
    gluTessCallback(tessellator, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&OnError));
    gluTessProperty(tessellator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessNormal(tessellator, 0.0, 0.0, 1.0);
    gluTessBeginPolygon(tessellator, &tessellation);
    // Runs on across contours, in the same path order in which the points were stored above, so
    // each index word names its own point.
    size_t next = 0;
    for (const std::vector<Vector2f>& path : paths)
    {
        gluTessBeginContour(tessellator);
        for (size_t i = 0; i < path.size(); ++i)
        {
            gluTessVertex(tessellator, tessellation.vertices[next].data(), IndexWord(next));
            ++next;
        }
        gluTessEndContour(tessellator);
    }
    gluTessEndPolygon(tessellator);
    gluDeleteTess(tessellator);
    if (tessellation.failed)
        return {};

    // Counter-clockwise index polygons, then merged greedily while convex and small enough.
    auto pointOf = [&](int index) {
        return Vector2f(float(tessellation.vertices[size_t(index)][0]), float(tessellation.vertices[size_t(index)][1]));
    };
    auto toPoints = [&](const std::vector<int>& polygon) {
        std::vector<Vector2f> points;
        for (int index : polygon)
            points.push_back(pointOf(index));
        return points;
    };
    std::vector<std::vector<int>> pieces;
    for (const std::array<int, 3>& triangle : tessellation.triangles)
    {
        if (triangle[0] < 0 || triangle[1] < 0 || triangle[2] < 0)
            continue;
        std::vector<int> piece(triangle.begin(), triangle.end());
        // One common orientation is what makes the neighbour search work: two counter-clockwise
        // pieces run along a shared edge in opposite directions.
        if (SignedArea2(toPoints(piece)) < 0.0f)
            std::reverse(piece.begin(), piece.end());
        pieces.push_back(piece);
    }
    // Each directed edge's piece, so that a piece finds its neighbours without a search.
    std::map<std::pair<int, int>, size_t> edgeOwner;
    auto linkEdges = [&](size_t piece, bool link) {
        const std::vector<int>& polygon = pieces[piece];
        for (size_t k = 0; k < polygon.size(); ++k)
        {
            const std::pair<int, int> edge(polygon[k], polygon[(k + 1) % polygon.size()]);
            if (link)
                edgeOwner[edge] = piece;
            else
                edgeOwner.erase(edge);
        }
    };
    // The edge map holds positions in pieces, so absorbed pieces are only marked dead here and
    // removed after all merging is done.
    std::vector<bool> alive(pieces.size(), true);
    for (size_t i = 0; i < pieces.size(); ++i)
        linkEdges(i, true);
    // After a merge the scan of piece i starts over, since its outline has new edges. Each merge
    // kills one piece, so the loop ends.
    for (size_t i = 0; i < pieces.size(); ++i)
        for (bool merged = alive[i]; merged;)
        {
            merged = false;
            for (size_t k = 0; k < pieces[i].size() && !merged; ++k)
            {
                const std::vector<int>& polygon = pieces[i];
                // The neighbour across edge k owns that edge reversed. Nothing is found on the
                // outer boundary or along a hole.
                const auto found = edgeOwner.find({polygon[(k + 1) % polygon.size()], polygon[k]});
                if (found == edgeOwner.end() || found->second == i || !alive[found->second])
                    continue;
                const size_t j = found->second;
                // The two shared corners are counted in both pieces, hence the 2. With a limit of
                // 8, a heptagon and a triangle fit (7 + 3 - 2 = 8), while an octagon takes no more
                // triangles.
                if (int(polygon.size() + pieces[j].size()) - 2 > maxVertices)
                    continue;
                std::vector<int> joined = Merge(polygon, pieces[j]);
                if (joined.empty() || !IsConvex(toPoints(joined)))
                    continue;
                // Both outlines must leave the map before pieces[i] is replaced, because linkEdges
                // reads the current polygon to know which edges to erase.
                linkEdges(i, false);
                linkEdges(j, false);
                alive[j] = false;
                pieces[i] = std::move(joined);
                linkEdges(i, true);
                merged = true;
            }
        }
    std::vector<std::vector<int>> kept;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (alive[i])
            kept.push_back(std::move(pieces[i]));
    pieces = std::move(kept);
    std::vector<ConvexPiece2D> result;
    result.reserve(pieces.size());
    for (const std::vector<int>& piece : pieces)
        result.push_back(toPoints(piece));
    return result;
}
