#pragma once
// The global capability record, filled when a device is created.

struct GraphicsCaps
{
    int maxRenderTextureSize = 4096;
    int maxTextureSize = 4096;
};

GraphicsCaps& GetGraphicsCaps();
