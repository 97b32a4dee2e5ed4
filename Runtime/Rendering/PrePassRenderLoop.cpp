#include "Runtime/Rendering/PrePassRenderLoop.h"

#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderLoop.h"

void InitLayerStencilTable(LayerStencilTable& table, uint32_t mask)
{
    table.mask = mask;
    table.count = 0;
    for (int layer = 0; layer < 32; ++layer)
    {
        table.stencilBit[layer] = -1;
        if ((mask & (1u << layer)) == 0)
            continue;
        // The lowest excluded layer takes bit 3, then 2, 1 and 0; the rest are lit by every light.
        if (table.count <= 3)
            table.stencilBit[layer] = 3 - table.count;
        ++table.count;
    }
}

uint32_t PrePassExcludedLayers(const std::vector<Light*>& lights)
{
    uint32_t litByAll = ~0u;
    for (const Light* light : lights)
        if (light != nullptr && light->GetCullingMask() != 0)
            litByAll &= light->GetCullingMask();
    return ~litByAll;
}

bool ComparePrePassEntries(const RenderObjectEntry& a, const RenderObjectEntry& b)
{
    if (a.sortingLayer != b.sortingLayer)
        return a.sortingLayer < b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder)
        return a.sortingOrder < b.sortingOrder;
    if (a.queue != b.queue)
        return a.queue < b.queue;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex;
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex;
    if (a.material != b.material)
        return a.materialInstanceID < b.materialInstanceID;
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance > b.sortDistance;
    return a.distanceSortOrder > b.distanceSortOrder;
}

int PrePassBaseStencilReference(bool probesInUse, bool usesLightProbes, bool lightmapped,
                                bool withinShadowDistance)
{
    int reference = kPrePassCoveredBit | kPrePassRealtimeOnlyBit;
    if ((probesInUse && usesLightProbes) || lightmapped)
        reference = kPrePassCoveredBit;
    if (!withinShadowDistance)
        reference |= kPrePassBeyondShadowsBit;
    return reference;
}

int PrePassLayerStencilReference(int reference, const LayerStencilTable& table, int layer)
{
    if (layer >= 0 && layer < 32 && table.stencilBit[layer] >= 0)
        reference |= 1 << table.stencilBit[layer];
    return reference;
}
