#pragma once
// The indices of a run of quads drawn as triangles, as the UI batchers lay their quads out.

#include <cstdint>

// Six indices a quad for `quads` quads whose corners follow each other from `firstVertex`: the
// triangles 0 1 2 and 2 3 0 of each.
inline void WriteQuadTriangles(uint16_t* out, uint32_t firstVertex, uint32_t quads)
{
    for (uint32_t q = 0; q < quads; ++q, out += 6)
    {
        const auto first = uint16_t(firstVertex + q * 4);
        out[0] = first;
        out[1] = uint16_t(first + 1);
        out[2] = uint16_t(first + 2);
        out[3] = uint16_t(first + 2);
        out[4] = uint16_t(first + 3);
        out[5] = first;
    }
}
