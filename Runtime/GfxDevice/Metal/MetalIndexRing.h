#pragma once
// Indices a draw makes on the fly (quads turned into triangles) go into one process-wide ring of
// three per-frame buffers. A slot the GPU may still read gets a fresh buffer instead of being
// overwritten. One draw takes at most kMaxIndices indices: longer quad lists are split.

#include "Platform/Metal/MetalRuntime.h"

#include <cstdint>

struct MetalRingBuffer
{
    metal::Id buffer = nullptr; // retained
    int32_t capacity = 0;
    int32_t writeOffset = 0;
    int32_t frameUsed = 0;
};

// Room for bytes at the write offset: a new buffer of exactly what is needed when it does not fit.
void MetalRingReserve(MetalRingBuffer& slot, int32_t bytes);

namespace MetalDynamicIndexRing
{
inline constexpr int kMaxIndices = 64000;
void BeginFrame(int32_t frame);
// Room for indexCount 16-bit indices (1..kMaxIndices) in the current slot; null when the count is
// out of range or the buffer could not be made.
uint16_t* Allocate(int indexCount);
// After the draw: the next allocation starts behind these bytes.
void Advance(int32_t bytes);
metal::Id CurrentBuffer();
int32_t CurrentOffset();
void Release();
}

// Draws quads (four 16-bit indices each) as two triangles apiece through the ring, in draws of
// at most kMaxIndices indices. Answers the triangles drawn.
int MetalDrawQuadIndices(metal::Id encoder, const uint16_t* quadIndices, int indexCount);
