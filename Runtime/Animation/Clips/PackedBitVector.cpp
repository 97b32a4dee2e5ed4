/*
 * Packs integers, floats and rotations into a gapless bit stream and reads them back. The Pack
 * methods reduce each item to an unsigned number of fixed width and hand it to AppendPackedBits,
 * which moves a shared bit position forward; the Unpack methods compute an item's position from
 * its index and call ReadPackedBits. That reader does not check its bounds, so each Unpack first
 * cuts its count to GetReadableItemCount.
 */
#include "Runtime/Animation/Clips/PackedBitVector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{
// trunc(clamp(unit, 0, 1) × maxValue); NaN packs as 0.
uint32_t QuantizeUnit(float unit, uint32_t maxValue)
{
    if (!(unit > 0.0f))
        return 0;
    if (unit >= 1.0f)
        return maxValue;
    // With 32 bits, float(maxValue) rounds up to 2^32, but the largest float below 1 still gives
    // 2^32 - 256, so the conversion stays in range. Exactly 1 has to be caught above.
    return uint32_t(unit * float(maxValue));
}

uint32_t MaxValueOfBits(uint32_t bitCount)
{
    // Shifting a 32-bit number by 32 is undefined, so the full width has its own case.
    return bitCount >= 32 ? 0xFFFFFFFFu : (1u << bitCount) - 1u;
}
} // namespace

void AppendPackedBits(std::vector<uint8_t>& data, uint64_t& bitPosition, uint32_t value, uint32_t bitCount)
{
    // Each round fills what is left of one byte. Writing the 5-bit value 22 at bit position 5 puts
    // its low three bits (6) into bits 5 to 7, then the remaining 2 into the next byte. The OR
    // relies on new bytes starting at 0.
    for (uint32_t bit = 0; bit < bitCount;)
    {
        const size_t byteIndex = size_t(bitPosition >> 3);
        if (byteIndex >= data.size())
            data.push_back(0);
        const uint32_t used = uint32_t(bitPosition & 7);
        const uint32_t taken = std::min(8 - used, bitCount - bit);
        const uint32_t bits = (value >> bit) & ((1u << taken) - 1u);
        data[byteIndex] = uint8_t(data[byteIndex] | (bits << used));
        bit += taken;
        bitPosition += taken;
    }
}

uint32_t ReadPackedBits(const uint8_t* data, size_t byteCount, uint64_t bitPosition, uint32_t bitCount)
{
    static_assert(std::endian::native == std::endian::little, "a word of the stream is read as it lies");
    // Items of no bits occupy no data, so the stream, which may be empty, is not touched.
    if (bitCount == 0)
        return 0;
    // A 32-bit item at shift 7 spans 39 bits, hence five bytes and a 64-bit word; the byte loop
    // below gets (7 + 32 + 7) / 8 = 5.
    const size_t first = size_t(bitPosition >> 3);
    const uint32_t shift = uint32_t(bitPosition & 7);
    uint64_t word = 0;
    // An item of up to 32 bits at any shift lies in the 8 bytes from its first: one load where the
    // stream holds them, byte by byte near its end.
    if (byteCount >= 8 && first <= byteCount - 8)
        std::memcpy(&word, data + first, sizeof word);
    else
        for (size_t i = 0; i < (shift + bitCount + 7) / 8; ++i)
            word |= uint64_t(data[first + i]) << (8 * i);
    return uint32_t((word >> shift) & MaxValueOfBits(bitCount));
}

uint32_t PackedItemsWithinBytes(uint32_t itemCount, size_t byteCount, uint32_t bitSize)
{
    if (bitSize == 0)
        return itemCount;
    // Rounds down to whole items: 3 bytes hold 24 / 5 = 4 items of 5 bits.
    const uint64_t fitting = uint64_t(byteCount) * 8 / bitSize;
    return uint32_t(std::min<uint64_t>(itemCount, fitting));
}

void PackedIntVector::Pack(const uint32_t* values, uint32_t count)
{
    // When all values are 0 this stays 0, the bit size becomes 0 and m_Data stays empty; the count
    // alone restores the items.
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i)
        largest = std::max(largest, values[i]);
    // Exactly the bits the largest value needs (a single-precision logarithm misses by one above 2^24).
    m_BitSize = uint8_t(std::bit_width(largest));
    m_NumItems = count;
    m_Data.clear();
    m_Data.reserve((size_t(count) * m_BitSize + 7) / 8);
    uint64_t position = 0;
    for (uint32_t i = 0; i < count; ++i)
        AppendPackedBits(m_Data, position, values[i], m_BitSize);
}

uint32_t PackedIntVector::GetReadableItemCount() const
{
    return m_BitSize > kMaxPackedBitSize ? 0 : PackedItemsWithinBytes(m_NumItems, m_Data.size(), m_BitSize);
}

uint32_t PackedIntVector::Unpack(uint32_t* out, uint32_t count) const
{
    count = std::min(count, GetReadableItemCount());
    for (uint32_t i = 0; i < count; ++i)
        out[i] = ReadPackedBits(m_Data.data(), m_Data.size(), uint64_t(i) * m_BitSize, m_BitSize);
    return count;
}

void PackedFloatVector::Pack(const float* values, uint32_t count, uint32_t bitSize)
{
    float smallest = count > 0 ? values[0] : 0.0f;
    float largest = smallest;
    for (uint32_t i = 1; i < count; ++i)
    {
        smallest = std::min(smallest, values[i]);
        largest = std::max(largest, values[i]);
    }
    m_Start = smallest;
    m_Range = largest - smallest;
    m_BitSize = uint8_t(bitSize);
    m_NumItems = count;
    m_Data.clear();
    m_Data.reserve((size_t(count) * bitSize + 7) / 8);
    const uint32_t maxValue = MaxValueOfBits(bitSize);
    const float scale = 1.0f / m_Range;
    uint64_t position = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Equal values give a range of 0 and an infinite scale, so they are stored as 0 without
        // using it. Otherwise the result is cut downwards: for -1 to 1 in 6 bits, 0 becomes 31 of
        // 63 and reads back as 31 / 31.5 - 1, about -0.016.
        const uint32_t q = m_Range == 0.0f ? 0 : QuantizeUnit((values[i] - m_Start) * scale, maxValue);
        AppendPackedBits(m_Data, position, q, bitSize);
    }
}

uint32_t PackedFloatVector::GetReadableItemCount() const
{
    return m_BitSize > kMaxPackedBitSize ? 0 : PackedItemsWithinBytes(m_NumItems, m_Data.size(), m_BitSize);
}

uint32_t PackedFloatVector::Unpack(float* out, uint32_t count, uint64_t first) const
{
    const uint64_t readable = GetReadableItemCount();
    // Compared before subtracting, because readable - first would wrap for a start past the end.
    count = first >= readable ? 0 : uint32_t(std::min<uint64_t>(count, readable - first));
    const float scale = (1.0f / m_Range) * float(MaxValueOfBits(m_BitSize));
    // A range of 0 (or no bits at all) leaves every item at the start.
    const bool quantised = scale != 0.0f && std::isfinite(scale);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t q = ReadPackedBits(m_Data.data(), m_Data.size(), (first + i) * m_BitSize, m_BitSize);
        out[i] = quantised ? float(q) / scale + m_Start : m_Start;
    }
    return count;
}

uint32_t PackedQuatVector::PackQuaternion(const Quaternionf& q)
{
    const float components[4] = {q.x, q.y, q.z, q.w};
    uint32_t omitted = 0;
    for (uint32_t i = 1; i < 4; ++i)
        if (std::fabs(components[i]) > std::fabs(components[omitted]))
            omitted = i;
    uint32_t group = omitted | (components[omitted] < 0.0f ? 4u : 0u);
    uint32_t position = 3;
    for (uint32_t i = 0; i < 4; ++i)
    {
        if (i == omitted)
            continue;
        // The header and the three fields fill the group exactly: 3 + 9 + 10 + 10 = 32. For the
        // rotation (0, 0, 0, 1), w is omitted, x is stored as 255 of 511, and y and z as 511 of
        // 1023, so the zeros come back slightly negative. UnpackQuaternion must choose the same
        // widths.
        const uint32_t bits = i == ((omitted + 1) & 3) ? 9 : 10;
        const uint32_t stored = QuantizeUnit((components[i] + 1.0f) * 0.5f, MaxValueOfBits(bits));
        group |= stored << position;
        position += bits;
    }
    return group;
}

Quaternionf PackedQuatVector::UnpackQuaternion(uint32_t group)
{
    // The omitted component is rebuilt from the other three as the rest of a unit length, so a
    // rotation that was not normalised when packed does not come back with its own length.
    const uint32_t omitted = group & 3;
    float components[4] = {};
    float sumOfSquares = 0.0f;
    uint32_t position = 3;
    for (uint32_t i = 0; i < 4; ++i)
    {
        if (i == omitted)
            continue;
        const uint32_t bits = i == ((omitted + 1) & 3) ? 9 : 10;
        const uint32_t stored = (group >> position) & MaxValueOfBits(bits);
        position += bits;
        components[i] = float(double(stored) / (double(MaxValueOfBits(bits)) * 0.5) - 1.0);
        sumOfSquares += components[i] * components[i];
    }
    // Quantisation may take the three slightly past the unit sphere.
    const float largest = std::sqrt(std::max(0.0f, 1.0f - sumOfSquares));
    components[omitted] = (group & 4) != 0 ? -largest : largest;
    return Quaternionf(components[0], components[1], components[2], components[3]);
}

void PackedQuatVector::Pack(const Quaternionf* values, uint32_t count)
{
    m_NumItems = count;
    m_Data.clear();
    m_Data.reserve(size_t(count) * 4);
    uint64_t position = 0;
    for (uint32_t i = 0; i < count; ++i)
        AppendPackedBits(m_Data, position, PackQuaternion(values[i]), 32);
}

uint32_t PackedQuatVector::GetReadableItemCount() const
{
    return PackedItemsWithinBytes(m_NumItems, m_Data.size(), 32);
}

uint32_t PackedQuatVector::Unpack(Quaternionf* out, uint32_t count) const
{
    count = std::min(count, GetReadableItemCount());
    for (uint32_t i = 0; i < count; ++i)
        out[i] = UnpackQuaternion(ReadPackedBits(m_Data.data(), m_Data.size(), uint64_t(i) * 32, 32));
    return count;
}
