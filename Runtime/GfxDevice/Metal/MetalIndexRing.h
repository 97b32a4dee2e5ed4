#pragma once
// Indices a draw makes on the fly (quads turned into triangles) go into one process-wide ring of
// three per-frame buffers. A slot the GPU may still read gets a fresh buffer instead of being
// overwritten. One draw takes at most kMaxIndices indices: longer quad lists are split.

#include "Platform/Metal/MetalRuntime.h"

#include <cstdint>

// The primitive and index types of the device's draw calls.
constexpr int kMetalPrimitivePoint = 0;
constexpr int kMetalPrimitiveLine = 1;
constexpr int kMetalPrimitiveTriangle = 3;
constexpr int kMetalPrimitiveTriangleStrip = 4;
constexpr int kMetalIndexTypeUInt16 = 0;

struct MetalRingBuffer
{
    metal::Id buffer = nullptr; // retained
    int32_t capacity = 0;
    int32_t writeOffset = 0;
    int32_t frameUsed = 0;
};

// Every reservation takes a multiple of 64 bytes.
int32_t MetalRingAlign(int32_t bytes);
// A new buffer of that size in the slot, from offset 0.
void MetalRingMakeBuffer(MetalRingBuffer& slot, int32_t bytes);
// Room for bytes at the write offset; when they do not fit, a new buffer of the offset plus the
// request, written from 0. Null when the buffer could not be made.
uint8_t* MetalRingReserve(MetalRingBuffer& slot, int32_t bytes);
// The slot selected for a frame, emptied; its buffer is replaced at the next reservation while the
// GPU may still read it.
void MetalRingBeginFrame(MetalRingBuffer& slot, int32_t frame);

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
