// Strips of any index list: stripping either refuses or gives a strip whose triangles, converted
// back, are exactly the list's non-degenerate triangles with their winding.

#include "Runtime/MeshTexture/Mesh/TriangleStrips.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
using Triangle = std::array<uint32_t, 3>;

// Gives triangles a normal form that two lists can be compared in. Rotation brings the smallest
// index to the front but keeps the cyclic order, so (5, 2, 9) becomes (2, 9, 5) while its mirror
// (9, 2, 5) becomes (2, 5, 9). Sorting removes the order of the list, yet a triangle present twice
// still counts twice.
std::vector<Triangle> Triangles(const std::vector<uint32_t>& list)
{
    std::vector<Triangle> out;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
    {
        Triangle t = {list[i], list[i + 1], list[i + 2]};
        if (t[0] == t[1] || t[0] == t[2] || t[1] == t[2])
            continue;
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // An odd last byte is dropped. Indices are built from two bytes, so the list's values stay
    // within 65535 and still fit when the strip is narrowed to 16 bits.
    std::vector<uint32_t> list(size / 2);
    for (size_t i = 0; i < list.size(); ++i)
    {
        uint16_t index;
        std::memcpy(&index, bytes + 2 * i, 2);
        list[i] = index;
    }
    std::vector<uint32_t> strip;
    if (!Stripify(list.data(), uint32_t(list.size()), strip))
    {
        // A refusal must also leave the output empty.
        if (!strip.empty())
            std::abort();
        return 0;
    }
    const std::vector<uint16_t> narrow(strip.begin(), strip.end());
    std::vector<uint32_t> back;
    DestripifyToVector(narrow.data(), uint32_t(narrow.size()), back);
    if (Triangles(back) != Triangles(list))
        std::abort();
    // StripToTriangleList is given no capacity, so the count has to match what it writes. The
    // result must then equal the other conversion index for index, order and length included.
    std::vector<uint16_t> direct(3 * size_t(CountStripTriangles(narrow.data(), uint32_t(narrow.size()))));
    StripToTriangleList(narrow.data(), uint32_t(narrow.size()), direct.data());
    if (!std::equal(direct.begin(), direct.end(), back.begin(), back.end()))
        std::abort();
    return 0;
}
