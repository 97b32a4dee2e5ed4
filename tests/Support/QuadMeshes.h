#pragma once
// Flat-shaded meshes of quads for tests and benchmarks that draw simple shapes (boxes, walls,
// floors): each quad given by its corners counter-clockwise about its outward normal, the side the
// engine draws. Header-only, so that any test or benchmark linking the meshes can use it.

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace ovrintest
{
struct QuadGeometry
{
    std::vector<Vector3f> positions, normals;
    std::vector<uint16_t> indices;

    void AddQuad(const std::array<Vector3f, 4>& corners)
    {
        const Vector3f normal = Normalize(Cross(corners[1] - corners[0], corners[2] - corners[0]));
        const uint16_t base = uint16_t(positions.size());
        for (const Vector3f& corner : corners)
        {
            positions.push_back(corner);
            normals.push_back(normal);
        }
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            indices.push_back(uint16_t(base + i));
    }
};

// The box of that half size about the origin, its six faces outward.
inline QuadGeometry BoxGeometry(float half)
{
    QuadGeometry box;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f})
        {
            Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
            n[axis] = sign;
            u[(axis + 1) % 3] = 1.0f;
            v[(axis + 2) % 3] = 1.0f;
            if (sign < 0.0f)
                std::swap(u, v); // u x v = n
            box.AddQuad({(n - u - v) * half, (n + u - v) * half, (n + u + v) * half, (n - u + v) * half});
        }
    return box;
}

// An engine mesh of the geometry, for the caller to delete.
inline Mesh* MakeQuadMesh(const QuadGeometry& geometry)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetVertices(geometry.positions.data(), uint32_t(geometry.positions.size()));
    mesh->SetNormals(geometry.normals.data(), uint32_t(geometry.normals.size()));
    std::vector<uint32_t> indices(geometry.indices.begin(), geometry.indices.end());
    mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    return mesh;
}
}
