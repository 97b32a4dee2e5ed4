/*
 * Generates simple shapes from formulas and hands them out as meshes. Each shape function fills a
 * Geometry, which BuildPrimitiveMesh copies into a Mesh; a table ties resource names to the
 * shapes. SharedPrimitiveMesh builds a mesh at the first request for its name and keeps it in a
 * static list, from which later requests are served until DestroySharedPrimitiveMeshes empties it.
 * Triangles are wound clockwise seen from their front throughout.
 */
#include "tools/PrimitiveMeshes/PrimitiveMeshes.h"

#include "Runtime/MeshTexture/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

namespace
{
// Positions and normals run in parallel, one of each per vertex. The uvs either match them in
// number or are empty, and every three entries of triangles form one face.
struct Geometry
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    std::vector<uint32_t> triangles;

    // A quad of corners a, b, c, d going round clockwise seen from its front.
    void AddQuad(const Vector3f corners[4], const Vector3f& normal)
    {
        // Taken before the corners are added, so the indices hold for any number of earlier quads.
        // The corners get the uvs lower left, upper left, upper right, lower right, and the two
        // triangles share the diagonal from a to c.
        const uint32_t first = uint32_t(positions.size());
        const Vector2f uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int i = 0; i < 4; ++i)
        {
            positions.push_back(corners[i]);
            normals.push_back(normal);
            uvs.push_back(uv[i]);
        }
        triangles.insert(triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
};

// Faces share no vertices, 24 in all, because each needs its own flat normal and full uv square at
// the corners.
Geometry Cube()
{
    Geometry g;
    // Each face from its normal n and two in-face axes u (right) and v (up) seen from outside.
    const Vector3f faces[6][3] = {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                                  {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                                  {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
    for (const auto& face : faces)
    {
        // Halving all three vectors gives sides of length 1 about the origin. For the face towards
        // -z the corners start at (-0.5, -0.5, -0.5) and go up to (-0.5, 0.5, -0.5).
        const Vector3f centre = face[0] * 0.5f, u = face[1] * 0.5f, v = face[2] * 0.5f;
        const Vector3f corners[4] = {centre - u - v, centre - u + v, centre + u + v, centre + u - v};
        g.AddQuad(corners, face[0]);
    }
    return g;
}

// Rings of vertices from the top pole to the bottom one, radius 0.5: 17 rings of 25 make 425
// vertices.
Geometry Sphere()
{
    Geometry g;
    const int around = 24, poleToPole = 16;
    for (int ring = 0; ring <= poleToPole; ++ring)
    {
        const float polar = std::numbers::pi_v<float> * float(ring) / float(poleToPole);
        // One vertex more than there are segments: the first and last share a place but have u 0
        // and 1, without which the texture would run backwards across the last segment.
        for (int segment = 0; segment <= around; ++segment)
        {
            const float azimuth = 2.0f * std::numbers::pi_v<float> * float(segment) / float(around);
            const Vector3f normal(std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth));
            g.positions.push_back(normal * 0.5f);
            g.normals.push_back(normal);
            g.uvs.push_back(Vector2f(float(segment) / float(around), 1.0f - float(ring) / float(poleToPole)));
        }
    }
    const uint32_t row = around + 1;
    for (uint32_t ring = 0; ring < uint32_t(poleToPole); ++ring)
        for (uint32_t segment = 0; segment < uint32_t(around); ++segment)
        {
            // a and b lie on this ring, c and d below them on the next.
            const uint32_t a = ring * row + segment, b = a + 1, c = a + row, d = c + 1;
            // On the top ring a and b are the same point, and on the bottom one c and d are, so
            // one triangle of each pair would have no area there and is left out. That leaves 24 *
            // 30 = 720.
            if (ring != 0)
                g.triangles.insert(g.triangles.end(), {a, b, c});
            if (ring + 1 != uint32_t(poleToPole))
                g.triangles.insert(g.triangles.end(), {b, d, c});
        }
    return g;
}

// A square of side 10 about the origin, facing up: 11 by 11 vertices, 200 triangles, and one uv
// square over the whole.
Geometry Plane()
{
    Geometry g;
    const int quads = 10;
    for (int z = 0; z <= quads; ++z)
        for (int x = 0; x <= quads; ++x)
        {
            g.positions.push_back(Vector3f(float(x) - 5.0f, 0.0f, float(z) - 5.0f));
            g.normals.push_back(Vector3f(0, 1, 0));
            g.uvs.push_back(Vector2f(float(x) / quads, float(z) / quads));
        }
    const uint32_t row = quads + 1;
    for (uint32_t z = 0; z < uint32_t(quads); ++z)
        for (uint32_t x = 0; x < uint32_t(quads); ++x)
        {
            const uint32_t a = z * row + x, b = a + 1, c = a + row, d = c + 1;
            g.triangles.insert(g.triangles.end(), {a, c, d, a, d, b});
        }
    return g;
}

// Triangles wound clockwise seen from outside, from the vertices' own order.
void AddOutwardTriangle(Geometry& g, uint32_t a, uint32_t b, uint32_t c)
{
    // The cross product points to the side from which a, b, c run clockwise. Its sign against pa
    // tells outside from inside only for a shape that surrounds the origin.
    const Vector3f& pa = g.positions[a];
    const Vector3f cross = Cross(g.positions[b] - pa, g.positions[c] - pa);
    if (Dot(cross, pa) < 0.0f) // the other way round
        std::swap(b, c);
    g.triangles.insert(g.triangles.end(), {a, b, c});
}

// An icosahedron split `splits` times, its vertices on a sphere scaled so that every face lies
// outside the unit sphere.
Geometry LightSphere(int splits)
{
    // The golden ratio: the corners below are permutations of (0, ±1, ±t), equally far from the
    // centre, and are then brought to length 1.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vector3f> points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                    {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<uint32_t> faces = {0, 11, 5, 0, 5, 1,  0, 1, 7,   0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4,
                                   11, 10, 2, 10, 7, 6, 7, 1, 8, 3, 9, 4,  3, 4, 2,   3, 2, 6, 3, 6, 8,
                                   3, 8, 9, 4, 9, 5,  2, 4, 11, 6, 2, 10, 8, 6, 7,  9, 8, 1};
    for (Vector3f& p : points)
        p = Normalize(p);
    // Each pass turns a face into four: 20, then 80, then 320 faces after two splits, with 12, 42
    // and 162 vertices.
    for (int split = 0; split < splits; ++split)
    {
        std::vector<uint32_t> next;
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
        // The new vertex halfway along an edge, pushed out to the unit sphere. The ordered key
        // lets both faces at the edge find the same vertex, whichever way round they name it.
        auto middle = [&](uint32_t a, uint32_t b)
        {
            const auto key = std::minmax(a, b);
            auto found = middles.find(key);
            if (found != middles.end())
                return found->second;
            points.push_back(Normalize(points[a] + points[b]));
            return middles[key] = uint32_t(points.size() - 1);
        };
        for (size_t f = 0; f < faces.size(); f += 3)
        {
            const uint32_t a = faces[f], b = faces[f + 1], c = faces[f + 2];
            const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            // Three triangles at the old corners and one in the middle.
            next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        faces.swap(next);
    }
    // The nearest face plane to the centre decides the scale.
    float nearest = 1.0f;
    // A flat face dips inside the sphere its corners lie on. Its plane's distance from the centre
    // is the normal's dot product with any corner, made positive because the winding is not
    // settled yet. The unsplit shape has about 0.795, so it grows by about 1.26.
    for (size_t f = 0; f < faces.size(); f += 3)
    {
        const Vector3f& a = points[faces[f]];
        const Vector3f normal = Normalize(Cross(points[faces[f + 1]] - a, points[faces[f + 2]] - a));
        nearest = std::min(nearest, std::fabs(Dot(normal, a)));
    }
    Geometry g;
    for (const Vector3f& p : points)
    {
        // The small excess over 1 keeps the faces outside the unit sphere despite rounding.
        // Normals stay at unit length.
        g.positions.push_back(p * (1.0001f / nearest));
        g.normals.push_back(p);
    }
    // Runs after the positions are in place, as the winding is worked out from them.
    for (size_t f = 0; f < faces.size(); f += 3)
        AddOutwardTriangle(g, faces[f], faces[f + 1], faces[f + 2]);
    return g;
}

// The tip is at the origin and the base is the square from -1 to 1 at z = 1.
Geometry Pyramid()
{
    Geometry g;
    g.positions = {{0, 0, 0}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    // The tip has no direction of its own to normalise, so it gets the one pointing away from the
    // base.
    for (const Vector3f& p : g.positions)
        g.normals.push_back(p == Vector3f(0, 0, 0) ? Vector3f(0, 0, -1) : Normalize(p));
    // The sides, wound about the pyramid's own centre, and the base in two triangles.
    const uint32_t faces[6][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 2, 3}, {1, 3, 4}};
    // A point inside the shape. AddOutwardTriangle would not do here: the sides start at the
    // origin, where its dot product is 0.
    const Vector3f centre(0, 0, 0.75f);
    for (const auto& face : faces)
    {
        uint32_t a = face[0], b = face[1], c = face[2];
        const Vector3f cross = Cross(g.positions[b] - g.positions[a], g.positions[c] - g.positions[a]);
        // For 0, 1, 2 the cross product is (0, 2, 2) and the tip lies at (0, 0, -0.75) from the
        // centre: the product is -1.5, so the face becomes 0, 2, 1.
        if (Dot(cross, g.positions[a] - centre) < 0.0f)
            std::swap(b, c);
        g.triangles.insert(g.triangles.end(), {a, b, c});
    }
    return g;
}

// A unit square in the plane z = 0, seen from the -z side.
Geometry Quad()
{
    Geometry g;
    const Vector3f corners[4] = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
    g.AddQuad(corners, Vector3f(0, 0, -1));
    return g;
}
}

void BuildPrimitiveMesh(Mesh& mesh, PrimitiveMeshKind kind)
{
    // Indexed by the kind's value, so the names must stay in the order of the enumeration.
    static const char* const kNames[] = {"Cube", "Sphere", "Plane", "Quad", "icosahedron", "icosphere", "pyramid"};
    Geometry g;
    switch (kind)
    {
    case PrimitiveMeshKind::Cube: g = Cube(); break;
    case PrimitiveMeshKind::Sphere: g = Sphere(); break;
    case PrimitiveMeshKind::Plane: g = Plane(); break;
    case PrimitiveMeshKind::Quad: g = Quad(); break;
    case PrimitiveMeshKind::CoarseSphere: g = LightSphere(0); break;
    case PrimitiveMeshKind::FineSphere: g = LightSphere(2); break;
    case PrimitiveMeshKind::Pyramid: g = Pyramid(); break;
    }
    // The old content goes first, so a mesh can be rebuilt as another kind.
    mesh.Clear(false);
    mesh.SetName(kNames[int(kind)]);
    const uint32_t count = uint32_t(g.positions.size());
    mesh.SetVertices(g.positions.data(), count);
    mesh.SetNormals(g.normals.data(), count);
    // The light shapes and the pyramid carry no uvs.
    if (!g.uvs.empty())
        mesh.SetUV(0, g.uvs.data(), count);
    mesh.SetTriangles(g.triangles.data(), uint32_t(g.triangles.size()), 0, kPrimitiveTriangles);
    mesh.RecalculateBounds();
}

// Names match exactly, case included. On false, kind is left untouched.
bool PrimitiveMeshKindForResource(const char* resourceName, PrimitiveMeshKind& kind)
{
    const struct
    {
        const char* name;
        PrimitiveMeshKind kind;
    } rows[] = {{"Cube.fbx", PrimitiveMeshKind::Cube},
                {"Sphere.fbx", PrimitiveMeshKind::Sphere},
                {"New-Sphere.fbx", PrimitiveMeshKind::Sphere},
                {"New-Plane.fbx", PrimitiveMeshKind::Plane},
                {"Quad.fbx", PrimitiveMeshKind::Quad},
                {"icosahedron.fbx", PrimitiveMeshKind::CoarseSphere},
                {"icosphere.fbx", PrimitiveMeshKind::FineSphere},
                {"pyramid.fbx", PrimitiveMeshKind::Pyramid}};
    for (const auto& row : rows)
        if (std::strcmp(row.name, resourceName) == 0)
        {
            kind = row.kind;
            return true;
        }
    return false;
}

namespace
{
// Name and mesh pairs in the order they were made. The list owns the meshes.
std::vector<std::pair<std::string, Mesh*>>& SharedMeshes()
{
    static std::vector<std::pair<std::string, Mesh*>> s_Meshes;
    return s_Meshes;
}
}

// Keyed by name, not by kind: Sphere.fbx and New-Sphere.fbx give two separate meshes. An unknown
// name returns null and adds nothing. The caller must not delete the result.
Mesh* SharedPrimitiveMesh(const char* resourceName)
{
    for (const auto& [name, mesh] : SharedMeshes())
        if (name == resourceName)
            return mesh;
    PrimitiveMeshKind kind;
    if (!PrimitiveMeshKindForResource(resourceName, kind))
        return nullptr;
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    BuildPrimitiveMesh(*mesh, kind);
    SharedMeshes().emplace_back(resourceName, mesh);
    return mesh;
}

// Lists just the meshes requested so far, not every name the table knows.
std::vector<std::string> SharedPrimitiveMeshNames()
{
    std::vector<std::string> names;
    for (const auto& made : SharedMeshes())
        names.push_back(made.first);
    return names;
}

// Pointers handed out earlier are dead after this. Clearing the list lets a later request build
// its mesh anew instead of finding a deleted one.
void DestroySharedPrimitiveMeshes()
{
    for (const auto& made : SharedMeshes())
        Object::DeleteObject(made.second);
    SharedMeshes().clear();
}
