/*
 * Merges vertices with equal positions in place, using a chained hash table, then points the
 * indices at the survivors. A single pass fills remap and packs the distinct positions at the
 * front; the vector is cut and the indices rewritten only if something merged.
 */
#include "Runtime/Physics/VertexWelding.h"

#include <cstring>

namespace
{
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The sign bits fall out with the mask (the multipliers are odd), so 0 and -0 share a bucket.
uint32_t HashPosition(const Vector3f& p)
{
    uint32_t h = (Bits(p.x) + 11u * Bits(p.y) - 17u * Bits(p.z)) & 0x7FFFFFFFu;
    // The bucket is taken from the low bits, so the high ones are folded down into them.
    return h ^ (h >> 12) ^ (h >> 22);
}

// Smallest power of two not below n (5 gives 8, 0 gives 1), so that masking with the count minus
// one picks a bucket.
size_t BucketCount(size_t n)
{
    size_t count = 1;
    while (count < n)
        count <<= 1;
    return count;
}
} // namespace

bool WeldVertexPositions(std::vector<Vector3f>& positions, std::vector<uint16_t>& indices, std::vector<uint16_t>& remap)
{
    const size_t n = positions.size();
    remap.resize(n);
    const size_t buckets = BucketCount(n);
    // One block: the bucket heads, then a chain link per distinct position.
    std::vector<int32_t> table(buckets + n, -1);
    int32_t* heads = table.data();
    int32_t* links = table.data() + buckets;
    size_t distinct = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f p = positions[i];
        const size_t bucket = HashPosition(p) & (buckets - 1);
        int32_t found = -1;
        for (int32_t k = heads[bucket]; k >= 0; k = links[k])
        {
            const Vector3f& q = positions[static_cast<size_t>(k)];
            if (q.x == p.x && q.y == p.y && q.z == p.z)
            {
                found = k;
                break;
            }
        }
        if (found >= 0)
        {
            remap[i] = static_cast<uint16_t>(found);
            continue;
        }
        remap[i] = static_cast<uint16_t>(distinct);
        // distinct never exceeds i, so no unread vertex is overwritten: A, B, A, C gives remap 0,
        // 1, 0, 2 and moves C to slot 2.
        positions[distinct] = p;
        links[distinct] = heads[bucket];
        heads[bucket] = static_cast<int32_t>(distinct);
        ++distinct;
    }
    if (distinct == n)
        return false;
    positions.resize(distinct);
    for (uint16_t& index : indices)
        index = remap[index];
    return true;
}
