#pragma once
// The engine's two non-cryptographic hashes and the seeds their users pass. Both read their input
// as little-endian words, so a hash is the same on every processor.

#include <cstddef>
#include <cstdint>

// Renderer property blocks and shader pass state.
constexpr uint32_t kRenderStateHashSeed = 0x9747B28C;
// Script class name keys of the script cache.
constexpr uint32_t kScriptClassHashSeed = 0xD00DD00D;
// Cell keys of the particle collision voxel map.
constexpr uint64_t kVoxelCellHashSeed = 0xDEADBEEF186726FEull;

// The incremental variant of the 32-bit MurmurHash2 (the seed is not combined with the length;
// the length is mixed in last, so trailing zero bytes change the hash).
uint32_t MurmurHash2A(const void* data, size_t length, uint32_t seed);

// The 64-bit MurmurHash2 for 64-bit arithmetic.
uint64_t MurmurHash64A(const void* data, size_t length, uint64_t seed);
