#pragma once
// The render-surface handle every device hands out: the part of a surface record that callers and
// the device base may read. Devices derive their surface records from it.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

struct RenderSurfaceBase
{
    TextureID textureID = 0; // 0 for render buffers and placeholders
    int32_t width = 0;
    int32_t height = 0;
    int32_t samples = 1;
    uint32_t flags = 0;
    uint8_t colorSurface = 0; // 1 on the placeholder colour surface of the back buffer
    uint8_t backBuffer = 0;   // 1 for surfaces that stand for the default framebuffer
};
