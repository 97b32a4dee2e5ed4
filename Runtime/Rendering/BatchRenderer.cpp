/*
 * Groups consecutive draws into runs and decides for each draw whether it waits in the run or goes
 * to the device at once. Add opens a new run when the channels or the renderer type change, and
 * DrawCollected sends what was gathered to the function installed for that type. Order of
 * submission is kept throughout. Instances hold raw renderer pointers, so a renderer must outlive
 * the flush of its run.
 */
#include "Runtime/Rendering/BatchRenderer.h"

#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/RenderLoopHelpers.h"

namespace
{
// Indexed by the uint8_t type, so 256 entries cover every possible value without a range check.
BatchRenderFunction s_BatchRenderFunctions[256] = {};

bool TexGenNeedsObjectSpace()
{
    const GfxDevice* device = CurrentGfxDevice();
    return device != nullptr &&
           (device->IsPositionRequiredForTexGen() || device->IsNormalRequiredForTexGen());
}
}

void SetBatchRenderFunction(uint8_t rendererType, BatchRenderFunction render)
{
    s_BatchRenderFunctions[rendererType] = render;
}

bool DynamicBatchingEnabled()
{
    const BuildSettings* settings = PeekBuildSettings();
    return settings != nullptr && settings->enableDynamicBatching;
}

BatchRenderer::BatchRenderer() : m_Instances(kMemDynamicArray)
{
    m_Instances.Reserve(128);
}

void BatchRenderer::Add(BaseRenderer& renderer, int subsetIndex, const VertexChannelAssigns* channels,
                        const Matrix4x4f& worldMatrix, int transformType)
{
    if (channels == nullptr)
        return;
    const uint8_t type = renderer.GetRendererType();
    if (channels != m_Channels || type != m_RendererType)
    {
        // The old run must be drawn before the two members change, because DrawCollected reads
        // both the channels and the type from them.
        Flush();
        m_Channels = channels;
        m_RendererType = type;
        // Batched vertices are transformed on the CPU: only position-bearing passes whose texture
        // coordinates the device does not generate from object space can join. A run is one applied
        // pass, so the device's answer holds for the whole run, as does the build's.
        m_RunBatchable = (channels->sourceMask & 1u) != 0 && !TexGenNeedsObjectSpace();
        m_RunDynamicBatching = m_RunBatchable && DynamicBatchingEnabled();
    }
    if (m_RunBatchable && renderer.CanJoinBatch(m_RunDynamicBatching))
    {
        Collect(renderer, subsetIndex, worldMatrix, transformType);
        return;
    }
    // Drawn in order: what the run collected before it goes first.
    if (!m_Instances.Empty())
        DrawCollected();
    SetDeviceWorldMatrixAndType(worldMatrix, transformType);
    renderer.Render(subsetIndex, *channels);
}

void BatchRenderer::Collect(BaseRenderer& renderer, int subsetIndex, const Matrix4x4f& worldMatrix,
                            int transformType)
{
    BatchInstance instance;
    instance.worldMatrix = worldMatrix;
    instance.renderer = &renderer;
    instance.subsetIndex = subsetIndex;
    instance.transformType = transformType;
    m_Instances.PushBack(instance);
}

void BatchRenderer::Flush()
{
    DrawCollected();
    // Add ignores null channels, so clearing them here forces the next accepted draw to open a new
    // run and ask the device and build settings again.
    m_Channels = nullptr;
    m_RendererType = 0;
}

void BatchRenderer::DrawCollected()
{
    const int count = int(m_Instances.Size());
    BatchRenderFunction render = s_BatchRenderFunctions[m_RendererType];
    // A run of one skips the batch function, and an empty run matches neither branch.
    if (count == 1 || (count > 1 && render == nullptr))
    {
        for (const BatchInstance& instance : m_Instances)
        {
            SetDeviceWorldMatrixAndType(instance.worldMatrix, instance.transformType);
            instance.renderer->Render(instance.subsetIndex, *m_Channels);
        }
    }
    else if (count > 1)
        render(m_Instances.begin(), count, *m_Channels);
    m_Instances.Clear();
}
