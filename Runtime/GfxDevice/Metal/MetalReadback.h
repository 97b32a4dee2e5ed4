#pragma once
// Reading pixels back from render targets: the frame's command buffer is committed and waited
// for, then the surface's (resolved) texture is read. Rows come top row first; x and y count from
// the bottom-left corner, as everywhere in the engine.

#include "Runtime/GfxDevice/Metal/MetalContext.h"

#include <cstdint>
#include <vector>

struct MetalReadbackImage
{
    int width = 0;
    int height = 0;
    int format = 0; // texture format: 4 RGBA32, 14 BGRA32, 17 RGBA half
    std::vector<uint8_t> rows; // top row first
};

// False when the surface has no texture or the rectangle leaves it.
bool MetalReadbackSurface(MetalRenderSurface& surface, int x, int y, int width, int height, MetalReadbackImage& out);
// Converts pixels between the readback formats (4, 14, 17); false for another format.
bool MetalConvertPixels(const uint8_t* source, int sourceFormat, uint8_t* destination, int destinationFormat, int pixels);
int MetalReadbackBytesPerPixel(int format);
