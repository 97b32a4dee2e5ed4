#include "Runtime/MeshTexture/Mesh/TriangleStrips.h"

#include <cmath>

namespace
{
// Calls emit(a, b, c) for every non-degenerate triangle of the strip, in the list winding.
template <class Emit>
void ForEachStripTriangle(const uint16_t* strip, uint32_t indexCount, Emit emit)
{
    for (uint32_t i = 0; i + 2 < indexCount; ++i)
    {
        const uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == b || a == c || b == c)
            continue;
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
    ForEachStripTriangle(strip, indexCount, [&](uint16_t a, uint16_t b, uint16_t c) {
        *triangles++ = a;
        *triangles++ = b;
        *triangles++ = c;
    });
}

void DestripifyToVector(const uint16_t* strip, uint32_t indexCount, std::vector<uint32_t>& triangles)
{
    triangles.reserve(triangles.size() + 3 * size_t(CountStripTriangles(strip, indexCount)));
    ForEachStripTriangle(strip, indexCount,
                         [&](uint16_t a, uint16_t b, uint16_t c) { triangles.insert(triangles.end(), {a, b, c}); });
}

void CalculateVertexNormals(StrideIterator<Vector3f> positions, const uint32_t* triangles, uint32_t vertexCount,
                            uint32_t triangleCount, StrideIterator<Vector3f> normals)
{
    for (uint32_t v = 0; v < vertexCount; ++v)
        normals[v] = Vector3f::zero;
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t i0 = triangles[3 * t], i1 = triangles[3 * t + 1], i2 = triangles[3 * t + 2];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        const Vector3f face = Cross(positions[i1] - positions[i0], positions[i2] - positions[i0]);
        normals[i0] = normals[i0] + face;
        normals[i1] = normals[i1] + face;
        normals[i2] = normals[i2] + face;
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const float squared = SqrMagnitude(normals[v]);
        if (squared != 0.0f)
            normals[v] = normals[v] / std::sqrt(squared);
    }
}
