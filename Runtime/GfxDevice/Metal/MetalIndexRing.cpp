#include "Runtime/GfxDevice/Metal/MetalIndexRing.h"

#include "Runtime/GfxDevice/Metal/MetalContext.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
const int32_t kFirstIndexBufferBytes = 131072;
const int32_t kAlignment = 64;
const int kSlotCount = 3;
// Whole quads per draw within the index bound.
const int kQuadsPerDraw = MetalDynamicIndexRing::kMaxIndices / 6;

MetalRingBuffer s_Slots[kSlotCount];
int s_Current = 0;

}

int32_t MetalRingAlign(int32_t bytes)
{
    return (bytes + kAlignment - 1) / kAlignment * kAlignment;
}

void MetalRingMakeBuffer(MetalRingBuffer& slot, int32_t bytes)
{
    metal::Release(slot.buffer);
    slot.buffer = metal::Send(GetMetalContext().device, "newBufferWithLength:options:", {bytes, 0});
    slot.capacity = slot.buffer != nullptr ? bytes : 0;
    slot.writeOffset = 0;
}

uint8_t* MetalRingReserve(MetalRingBuffer& slot, int32_t bytes)
{
    if (slot.buffer == nullptr || slot.writeOffset + MetalRingAlign(bytes) > slot.capacity)
        MetalRingMakeBuffer(slot, slot.writeOffset + MetalRingAlign(bytes));
    uint8_t* contents = static_cast<uint8_t*>(metal::Send(slot.buffer, "contents"));
    return contents != nullptr ? contents + slot.writeOffset : nullptr;
}

void MetalRingBeginFrame(MetalRingBuffer& slot, int32_t frame)
{
    // The GPU may still read the slot's buffer: the next reservation makes a fresh one.
    if (slot.frameUsed > GetMetalContext().completedFrame.load())
        slot.capacity = 0;
    slot.frameUsed = frame;
    slot.writeOffset = 0;
}

namespace MetalDynamicIndexRing
{
void BeginFrame(int32_t frame)
{
    s_Current = frame % kSlotCount;
    MetalRingBeginFrame(s_Slots[s_Current], frame);
}

uint16_t* Allocate(int indexCount)
{
    if (indexCount <= 0 || indexCount > kMaxIndices)
        return nullptr;
    MetalRingBuffer& slot = s_Slots[s_Current];
    if (slot.buffer == nullptr)
        MetalRingMakeBuffer(slot, std::max(indexCount * 2, kFirstIndexBufferBytes));
    return reinterpret_cast<uint16_t*>(MetalRingReserve(slot, indexCount * 2));
}

void Advance(int32_t bytes)
{
    s_Slots[s_Current].writeOffset += MetalRingAlign(bytes);
}

metal::Id CurrentBuffer()
{
    return s_Slots[s_Current].buffer;
}

int32_t CurrentOffset()
{
    return s_Slots[s_Current].writeOffset;
}

void Release()
{
    for (MetalRingBuffer& slot : s_Slots)
    {
        metal::Release(slot.buffer);
        slot = MetalRingBuffer{};
    }
    s_Current = 0;
}
}

int MetalDrawQuadIndices(metal::Id encoder, const uint16_t* quadIndices, int indexCount)
{
    int triangles = 0;
    for (int first = 0; first + 4 <= indexCount; first += kQuadsPerDraw * 4)
    {
        const int quads = std::min(kQuadsPerDraw, (indexCount - first) / 4);
        uint16_t* out = MetalDynamicIndexRing::Allocate(quads * 6);
        if (out == nullptr)
            return triangles;
        for (int q = 0; q < quads; ++q)
        {
            const uint16_t* quad = quadIndices + first + q * 4;
            const uint16_t converted[6] = {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]};
            std::copy(converted, converted + 6, out + q * 6);
        }
        metal::Send(encoder, "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:",
                    {kMetalPrimitiveTriangle, quads * 6, kMetalIndexTypeUInt16, MetalDynamicIndexRing::CurrentBuffer(),
                     MetalDynamicIndexRing::CurrentOffset()});
        MetalDynamicIndexRing::Advance(quads * 12);
        triangles += quads * 2;
    }
    return triangles;
}
