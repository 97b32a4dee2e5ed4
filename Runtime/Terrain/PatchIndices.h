#pragma once
// The index lists of a 17 x 17 terrain patch, one per stitch mask, shared by every patch of every
// terrain. A set mask bit (0 left, 1 right, 2 top, 3 bottom) leaves that edge at full detail; a
// clear one stitches it to a neighbour one level coarser, using only its even vertices.

#include <cstdint>
#include <vector>

// The patch's triangles for the mask's low four bits, three indices each, vertex v(x, z) at
// x * 17 + z: every cell covered once, in one winding.
std::vector<uint32_t> BuildPatchTriangles(int mask);

// One triangle strip of those triangles, built on the first request for the mask (mask & 15)
// and kept until exit; the same array for every later request.
const std::vector<uint16_t>& GetPatchIndices(int mask);
