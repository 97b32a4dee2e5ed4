#pragma once
// Index-buffer geometry shared by meshes, terrain, particles and physics: one long triangle strip
// from a triangle list, strips back to triangle lists without their degenerate triangles, and
// smooth vertex normals from a triangle list.

#include "Runtime/MeshTexture/Mesh/VertexData.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstdint>
#include <vector>

// One strip of the triangles in strip; false and strip empty when there are no indices or an edge
// is shared by more than two triangles (the caller keeps its list).
bool Stripify(const uint32_t* indices, uint32_t indexCount, std::vector<uint32_t>& strip);

// Triangle i of a strip starts at index i, its first two indices swapped for odd i; a triangle
// with two equal indices is degenerate and left out.
uint32_t CountStripTriangles(const uint16_t* strip, uint32_t indexCount);
// Writes 3 × CountStripTriangles indices.
void StripToTriangleList(const uint16_t* strip, uint32_t indexCount, uint16_t* triangles);
void DestripifyToVector(const uint16_t* strip, uint32_t indexCount, std::vector<uint32_t>& triangles);

// Each triangle adds its unnormalized face normal to its three vertices; the sums are normalized,
// zero staying zero. Triangles naming a vertex at or past vertexCount are skipped.
void CalculateVertexNormals(StrideIterator<Vector3f> positions, const uint32_t* triangles, uint32_t vertexCount,
                            uint32_t triangleCount, StrideIterator<Vector3f> normals);
