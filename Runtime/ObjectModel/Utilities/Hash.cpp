/*
 * Input is consumed in whole words, four bytes at a time for the 32-bit hash and eight for the
 * 64-bit one, then the leftover bytes, then a final scramble of the state. Words are assembled
 * byte by byte, so the data needs no alignment.
 */
#include "Runtime/ObjectModel/Utilities/Hash.h"

namespace
{
uint32_t ReadLittleEndian32(const uint8_t* p)
{
    // Each byte is widened before its shift, since a promoted int could overflow at 24 bits. Bytes
    // 78 56 34 12 (hex) give 0x12345678.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t ReadLittleEndian64(const uint8_t* p)
{
    return uint64_t(ReadLittleEndian32(p)) | uint64_t(ReadLittleEndian32(p + 4)) << 32;
}

constexpr uint32_t kMurmur32Multiplier = 0x5BD1E995;

void Mix32(uint32_t& h, uint32_t k)
{
    k *= kMurmur32Multiplier;
    k ^= k >> 24;
    k *= kMurmur32Multiplier;
    h *= kMurmur32Multiplier;
    h ^= k;
}
}

uint32_t MurmurHash2A(const void* data, size_t length, uint32_t seed)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t h = seed;
    size_t remaining = length;
    for (; remaining >= 4; remaining -= 4, bytes += 4)
        Mix32(h, ReadLittleEndian32(bytes));
    uint32_t tail = 0;
    switch (remaining)
    {
    case 3:
        tail ^= uint32_t(bytes[2]) << 16;
        [[fallthrough]];
    case 2:
        tail ^= uint32_t(bytes[1]) << 8;
        [[fallthrough]];
    case 1:
        tail ^= bytes[0];
    }
    // The tail is mixed in even when no bytes remain, as zero.
    Mix32(h, tail);
    Mix32(h, static_cast<uint32_t>(length));
    h ^= h >> 13;
    h *= kMurmur32Multiplier;
    h ^= h >> 15;
    return h;
}

uint64_t MurmurHash64A(const void* data, size_t length, uint64_t seed)
{
    constexpr uint64_t m = 0xC6A4A7935BD1E995ull;
    constexpr int r = 47;
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint64_t h = seed ^ (uint64_t(length) * m);
    size_t remaining = length;
    for (; remaining >= 8; remaining -= 8, bytes += 8)
    {
        uint64_t k = ReadLittleEndian64(bytes);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }
    if (remaining > 0)
    {
        // For 11 bytes, one word is consumed and the last three enter at shifts 0, 8 and 16.
        for (size_t i = 0; i < remaining; ++i)
            h ^= uint64_t(bytes[i]) << (8 * i);
        h *= m;
    }
    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}
