#pragma once
// BatchRenderer: the render loops hand it every draw. It collects consecutive draws of the same
// applied pass (the same vertex channels) and renderer type; when the run ends, one draw is drawn
// on its own and a longer run goes to the renderer type's batch draw, which merges small meshes on
// the CPU. The renderer types above this area install their batch draws.

#include "Runtime/ObjectModel/Utilities/DynamicArray.h"
#include "Runtime/Rendering/BatchInstance.h"

#include <cstdint>

class BaseRenderer;
struct TransformInfo;
struct VertexChannelAssigns;

using BatchRenderFunction = void (*)(const BatchInstance* instances, int count, const VertexChannelAssigns& channels);
// Installed by the renderer's area at its class registration; null removes it (runs are then drawn
// one by one).
void SetBatchRenderFunction(uint8_t rendererType, BatchRenderFunction render);
// Whether the build merges small meshes on the CPU (not without build settings).
bool DynamicBatchingEnabled();

class BatchRenderer
{
public:
    BatchRenderer();
    ~BatchRenderer() { Flush(); }
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;

    void Add(BaseRenderer& renderer, int subsetIndex, const VertexChannelAssigns* channels,
             const Matrix4x4f& worldMatrix, int transformType);
    void Flush();

    int GetInstanceCount() const { return int(m_Instances.Size()); }

private:
    // Out of line: the draw at once, Add's common path, saves no registers for it.
    [[gnu::noinline]] void Collect(BaseRenderer& renderer, int subsetIndex, const Matrix4x4f& worldMatrix,
                                   int transformType);
    // Draws the instances collected so far; the run stays open.
    void DrawCollected();

    DynamicArray<BatchInstance> m_Instances;
    const VertexChannelAssigns* m_Channels = nullptr;
    uint8_t m_RendererType = 0;
    bool m_RunBatchable = false;
    bool m_RunDynamicBatching = false;
};
