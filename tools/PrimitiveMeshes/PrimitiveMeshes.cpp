#include "tools/PrimitiveMeshes/PrimitiveMeshes.h"

#include "Runtime/MeshTexture/Mesh.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace
{
struct Geometry
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    std::vector<uint32_t> triangles;

    // A quad of corners a, b, c, d going round clockwise seen from its front.
    void AddQuad(const Vector3f corners[4], const Vector3f& normal)
    {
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

Geometry Cube()
{
    Geometry g;
    // Each face from its normal n and two in-face axes u (right) and v (up) seen from outside.
    const Vector3f faces[6][3] = {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                                  {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                                  {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
    for (const auto& face : faces)
    {
        const Vector3f centre = face[0] * 0.5f, u = face[1] * 0.5f, v = face[2] * 0.5f;
        const Vector3f corners[4] = {centre - u - v, centre - u + v, centre + u + v, centre + u - v};
        g.AddQuad(corners, face[0]);
    }
    return g;
}

Geometry Sphere()
{
    Geometry g;
    const int around = 24, poleToPole = 16;
    for (int ring = 0; ring <= poleToPole; ++ring)
    {
        const float polar = std::numbers::pi_v<float> * float(ring) / float(poleToPole);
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
            const uint32_t a = ring * row + segment, b = a + 1, c = a + row, d = c + 1;
            if (ring != 0)
                g.triangles.insert(g.triangles.end(), {a, b, c});
            if (ring + 1 != uint32_t(poleToPole))
                g.triangles.insert(g.triangles.end(), {b, d, c});
        }
    return g;
}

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
    static const char* const kNames[] = {"Cube", "Sphere", "Plane", "Quad"};
    const Geometry g = kind == PrimitiveMeshKind::Cube     ? Cube()
                       : kind == PrimitiveMeshKind::Sphere ? Sphere()
                       : kind == PrimitiveMeshKind::Plane  ? Plane()
                                                           : Quad();
    mesh.Clear(false);
    mesh.SetName(kNames[int(kind)]);
    const uint32_t count = uint32_t(g.positions.size());
    mesh.SetVertices(g.positions.data(), count);
    mesh.SetNormals(g.normals.data(), count);
    mesh.SetUV(0, g.uvs.data(), count);
    mesh.SetTriangles(g.triangles.data(), uint32_t(g.triangles.size()), 0, kPrimitiveTriangles);
    mesh.RecalculateBounds();
}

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
                {"Quad.fbx", PrimitiveMeshKind::Quad}};
    for (const auto& row : rows)
        if (std::strcmp(row.name, resourceName) == 0)
        {
            kind = row.kind;
            return true;
        }
    return false;
}
