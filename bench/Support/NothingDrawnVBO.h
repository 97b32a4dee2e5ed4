#pragma once
// A mesh buffer that draws nothing but counts each draw in the current device's frame statistics:
// a frame's CPU cost without a driver, on a device that makes these its buffers.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"

class NothingDrawnVBO : public VBO
{
public:
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const VertexChannelAssigns&, uint32_t, uint32_t indexCount, int topology, uint32_t,
                 uint32_t vertexCount) override
    {
        if (GfxDevice* device = CurrentGfxDevice())
            device->GetFrameStats().AddDrawCall(int(indexCount), topology, int(vertexCount), 0);
    }
    void MarkBuffersLost() override {}
    void Recreate() override {}
    bool MapVertexStream(VertexStreamData&, int) override { return false; }
    void UnmapVertexStream(int) override {}
    void DrawCustomIndexed(const VertexChannelAssigns&, const uint16_t*, uint32_t, int, uint32_t, uint32_t,
                           uint32_t) override
    {
    }
    int GetRuntimeMemorySize() const override { return 0; }
};
