#pragma once
// Reading pixels back from render targets: the frame's command buffer is committed and waited
// for, then the surface's (resolved) texture is read. Rows come top row first; x and y count from
// the bottom-left corner, as everywhere in the engine.

#include "Runtime/GfxDevice/Metal/MetalContext.h"
#include "Runtime/Image/ImageReference.h"

#include <cstdint>
#include <vector>

struct MetalReadbackImage
{
    int width = 0;
    int height = 0;
    int format = 0; // texture format: 4 RGBA32, 14 BGRA32, 17 RGBA half
    std::vector<uint8_t> rows; // top row first

    // A view of the rows, for flips and conversions.
    ImageReference Image()
    {
        return ImageReference(width, height, static_cast<int>(GetRowBytesFromWidthAndFormat(width, format)), format,
                              rows.data());
    }
};

// False when the surface has no texture or the rectangle leaves it.
bool MetalReadbackSurface(MetalRenderSurface& surface, int x, int y, int width, int height, MetalReadbackImage& out);
