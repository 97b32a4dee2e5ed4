#include "Runtime/ObjectModel/Utilities/Hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The published verification value of a hash: key i is the bytes 0, 1, ..., i-1 (i from 0 to
// 255) hashed with seed 256 - i; the 256 results, each stored little-endian, are hashed with
// seed 0, and the first four bytes of that hash, read little-endian, are the value.
template <typename Hash> uint32_t VerificationValue(Hash hash, size_t hashBytes)
{
    std::vector<uint8_t> key(256), hashes(256 * hashBytes);
    for (size_t i = 0; i < 256; ++i)
    {
        key[i] = static_cast<uint8_t>(i);
        uint64_t h = hash(key.data(), i, static_cast<uint32_t>(256 - i));
        for (size_t b = 0; b < hashBytes; ++b)
            hashes[i * hashBytes + b] = static_cast<uint8_t>(h >> (8 * b));
    }
    return static_cast<uint32_t>(hash(hashes.data(), hashes.size(), 0));
}

TEST(Hash, MurmurHash2AMatchesThePublishedVerificationValue)
{
    // MurmurHash2A (the incremental MurmurHash2), 32-bit: verification value 0x7FBD4396.
    auto hash = [](const void* data, size_t length, uint32_t seed) -> uint64_t
    { return MurmurHash2A(data, length, seed); };
    EXPECT_EQ(VerificationValue(hash, 4), 0x7FBD4396u);
}

TEST(Hash, MurmurHash64AMatchesThePublishedVerificationValue)
{
    // MurmurHash64A (MurmurHash2 for 64-bit arithmetic): verification value 0x1F0D3804.
    auto hash = [](const void* data, size_t length, uint32_t seed) -> uint64_t
    { return MurmurHash64A(data, length, seed); };
    EXPECT_EQ(VerificationValue(hash, 8), 0x1F0D3804u);
}

TEST(Hash, TrailingZeroBytesChangeTheHash)
{
    const uint8_t zeros[8] = {};
    std::vector<uint32_t> seen32;
    std::vector<uint64_t> seen64;
    for (size_t length = 0; length <= 8; ++length)
    {
        seen32.push_back(MurmurHash2A(zeros, length, kRenderStateHashSeed));
        seen64.push_back(MurmurHash64A(zeros, length, kVoxelCellHashSeed));
    }
    for (size_t i = 0; i < seen32.size(); ++i)
    {
        for (size_t j = i + 1; j < seen32.size(); ++j)
        {
            EXPECT_NE(seen32[i], seen32[j]) << i << " vs " << j << " zero bytes";
            EXPECT_NE(seen64[i], seen64[j]) << i << " vs " << j << " zero bytes";
        }
    }
}

TEST(Hash, UnalignedInputHashesLikeAligned)
{
    alignas(8) uint8_t buffer[40];
    for (size_t i = 0; i < sizeof(buffer); ++i)
        buffer[i] = static_cast<uint8_t>(i * 7 + 1);
    alignas(8) uint8_t aligned[32];
    std::memcpy(aligned, buffer + 3, 32);
    EXPECT_EQ(MurmurHash2A(buffer + 3, 29, kScriptClassHashSeed),
              MurmurHash2A(aligned, 29, kScriptClassHashSeed));
    EXPECT_EQ(MurmurHash64A(buffer + 3, 31, kVoxelCellHashSeed),
              MurmurHash64A(aligned, 31, kVoxelCellHashSeed));
}

TEST(Hash, SeedChangesTheHash)
{
    const char key[] = "Assembly-CSharp.dll::Game:Hero";
    EXPECT_NE(MurmurHash2A(key, sizeof(key) - 1, kScriptClassHashSeed),
              MurmurHash2A(key, sizeof(key) - 1, kRenderStateHashSeed));
}
}
