#pragma once
// Vertex welding for collision meshes: vertices at exactly the same position become one, so that a
// render mesh's seams (duplicates for UVs or normals) give a connected, smaller collision mesh.
// Exact float equality only: 0 and -0 merge, a NaN coordinate never does.

#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstdint>
#include <vector>

// Welds in place: the first occurrence of each position keeps its slot, later duplicates go and the
// indices are re-pointed; remap[i] is old vertex i's new index. True when something merged; false
// leaves positions and indices untouched (remap the identity). The caller guarantees every index is
// below the vertex count and that count fits 16-bit indices (at most 65,536).
bool WeldVertexPositions(std::vector<Vector3f>& positions, std::vector<uint16_t>& indices, std::vector<uint16_t>& remap);

// The most vertices 16-bit indices can name.
constexpr size_t kMaxWeldVertices = 65536;
