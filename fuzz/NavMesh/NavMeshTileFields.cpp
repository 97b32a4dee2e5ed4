// "DNAV" tiles mutated field by field: a count in the header, or an index, count or base inside a
// section, set to a value at or around the edge of what it indexes. Seeded with the peer's level
// re-encoded into our tiles, so most inputs are whole tiles one field away from valid; each is
// loaded, queried and removed as in NavMeshTiles.

#include <random>

#include "fuzz/NavMesh/NavMeshFuzzQueries.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace
{
// Values near the edges of a field indexing `limit` things.
uint32_t edgeValue(std::minstd_rand& random, uint32_t limit)
{
    const uint32_t choices[] = {0, 1, limit - 1, limit, limit + 1, 0xffff, 0x8000, 0xffffffffu, static_cast<uint32_t>(random())};
    return choices[random() % (sizeof(choices) / sizeof(choices[0]))];
}

template <class T> void store(uint8_t* at, uint32_t value)
{
    const T narrow = static_cast<T>(value);
    std::memcpy(at, &narrow, sizeof(T));
}

size_t mutateField(uint8_t* data, size_t size, unsigned seed)
{
    if (size < sizeof(dtMeshHeader))
        return 0;
    std::minstd_rand random(seed);
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof(h));
    // Section offsets as the header's counts give them, as far as they fit the input.
    const uint64_t polys = sizeof(dtMeshHeader) + 12ull * uint32_t(h.vertCount);
    const uint64_t links = polys + sizeof(dtPoly) * uint64_t(uint32_t(h.polyCount));
    const uint64_t details = links + sizeof(dtLink) * uint64_t(uint32_t(h.maxLinkCount));
    const uint64_t detailVerts = details + sizeof(dtPolyDetail) * uint64_t(uint32_t(h.detailMeshCount));
    const uint64_t tris = detailVerts + 12ull * uint32_t(h.detailVertCount);
    const uint64_t nodes = tris + sizeof(dtDetailTri) * uint64_t(uint32_t(h.detailTriCount));
    const uint64_t cons = nodes + sizeof(dtBVNode) * uint64_t(uint32_t(h.bvNodeCount));
    // An element of a section: its offset, or 0 when the section is empty or past the input.
    auto element = [&](uint64_t base, int32_t count, size_t stride) -> uint64_t {
        if (count <= 0)
            return 0;
        const uint64_t at = base + stride * (random() % uint32_t(count));
        return at + stride <= size ? at : 0;
    };
    switch (random() % 7)
    {
    case 0:
    {
        // A header count or base (words 6 to 14).
        const int word = 6 + static_cast<int>(random() % 9);
        int32_t current;
        std::memcpy(&current, data + word * 4, 4);
        store<uint32_t>(data + word * 4, edgeValue(random, static_cast<uint32_t>(current)));
        break;
    }
    case 1:
    case 2:
        if (const uint64_t at = element(polys, h.polyCount, sizeof(dtPoly)))
        {
            // A vertex index, a neighbour, the vertex count or the area and type.
            const int field = static_cast<int>(random() % 14);
            if (field < 6)
                store<uint16_t>(data + at + 4 + 2 * field, edgeValue(random, uint32_t(h.vertCount)));
            else if (field < 12)
                store<uint16_t>(data + at + 16 + 2 * (field - 6), edgeValue(random, uint32_t(h.polyCount)));
            else if (field == 12)
                store<uint8_t>(data + at + offsetof(dtPoly, vertCount), random() % 8);
            else
                store<uint8_t>(data + at + offsetof(dtPoly, areaAndType), edgeValue(random, 32));
        }
        break;
    case 3:
        if (const uint64_t at = element(details, h.detailMeshCount, sizeof(dtPolyDetail)))
        {
            const int field = static_cast<int>(random() % 4);
            if (field == 0)
                store<uint32_t>(data + at, edgeValue(random, uint32_t(h.detailVertCount)));
            else if (field == 1)
                store<uint32_t>(data + at + 4, edgeValue(random, uint32_t(h.detailTriCount)));
            else
                store<uint16_t>(data + at + 8 + 2 * (field - 2), edgeValue(random, 8));
        }
        break;
    case 4:
        if (const uint64_t at = element(tris, h.detailTriCount, sizeof(dtDetailTri)))
            store<uint16_t>(data + at + 2 * (random() % 3), edgeValue(random, 8));
        break;
    case 5:
        if (const uint64_t at = element(nodes, h.bvNodeCount, sizeof(dtBVNode)))
        {
            const uint32_t escape = 0u - edgeValue(random, uint32_t(h.bvNodeCount));
            store<uint32_t>(data + at + 12, random() % 2 ? edgeValue(random, uint32_t(h.polyCount)) : escape);
        }
        break;
    default:
        if (const uint64_t at = element(cons, h.offMeshConCount, sizeof(dtOffMeshConnection)))
            store<uint16_t>(data + at + offsetof(dtOffMeshConnection, poly), edgeValue(random, uint32_t(h.polyCount)));
        break;
    }
    return size;
}
} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    // Now and then a plain byte-level mutation, so sizes and floats change too.
    if (seed % 8 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    const size_t mutated = mutateField(data, size, seed);
    return mutated != 0 ? mutated : LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size <= 1 << 20)
        navfuzz::loadTileAndQuery(data, size);
    return 0;
}
