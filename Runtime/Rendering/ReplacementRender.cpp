/*
 * Draws renderers with a replacement shader in three steps: a request holds the shader and tag,
 * each material slot becomes an item if a subshader is found for it, and the items are sorted and
 * drawn. The two entry points differ in their source, visible nodes with all their slots or render
 * entries that name one slot, and in where the view matrix and sort distance come from. Items only
 * point to nodes and materials, so those must live until RenderReplacementItems returns.
 */
#include "Runtime/Rendering/ReplacementRender.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/RenderLoopHelpers.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"
#include "Runtime/Shaders/Fragmora/ShaderTags.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>

ReplacementRequest MakeReplacementRequest(Shader& shader, const std::string& tagName)
{
    ReplacementRequest request;
    request.shader = &shader;
    // An empty name leaves tagID at 0, so hasTag alone tells the later steps that no tag was asked
    // for.
    request.hasTag = !tagName.empty();
    request.tagID = request.hasTag ? Fragmora::GetShaderTagID(tagName.c_str()) : 0;
    return request;
}

int ReplacementSubShader(const Shader& shader, const ReplacementRequest& request)
{
    if (!request.hasTag)
        return 0;
    const Fragmora::Shader* parsed = shader.GetShaderLabShader();
    // The value is read from the material's own shader and then looked up in the replacement
    // shader. A negative value becomes -1, which is what callers test for.
    const int value = parsed != nullptr ? parsed->GetTagValue(request.tagID, true) : -1;
    return value < 0 ? -1 : request.shader->FindSubShaderWithTag(request.tagID, value);
}

void AddReplacementItem(std::vector<ReplacementItem>& items, Material* material,
                        const ReplacementRequest& request, const VisibleNode& node, int materialIndex,
                        int32_t sortingKey, int16_t distanceSortOrder, float distance)
{
    // An empty slot is still drawn, with the default diffuse material; CollectCasterParts skips
    // such a slot.
    if (material == nullptr)
        material = Material::GetDefaultDiffuseMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    if (shader == nullptr)
        return;
    const int subShader = ReplacementSubShader(*shader, request);
    if (subShader == -1)
        return;
    items.push_back(
        {distance, subShader, material, &node, request.shader, materialIndex, sortingKey, distanceSortOrder});
}

bool CompareReplacementItems(const ReplacementItem& a, const ReplacementItem& b)
{
    // Both halves of the key are signed: 0xFFFE0003 gives layer 3 and order -2, so it sorts before
    // order 0 of the same layer.
    const int16_t layerA = int16_t(a.sortingKey & 0xFFFF), layerB = int16_t(b.sortingKey & 0xFFFF);
    if (layerA != layerB)
        return layerA < layerB;
    const int16_t orderA = int16_t(uint32_t(a.sortingKey) >> 16),
                  orderB = int16_t(uint32_t(b.sortingKey) >> 16);
    if (orderA != orderB)
        return orderA < orderB;
    if (a.subShaderIndex != b.subShaderIndex)
        return a.subShaderIndex < b.subShaderIndex;
    // For nodes the distance is view-space z, negative ahead of the camera, so the larger value
    // goes first: -2 is drawn before -10.
    if (a.distance != b.distance)
        return a.distance > b.distance;
    return a.distanceSortOrder > b.distanceSortOrder;
}

void RenderReplacementItems(const Matrix4x4f& viewMatrix, std::vector<ReplacementItem>& items)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    std::sort(items.begin(), items.end(), CompareReplacementItems);
    device->SetViewMatrix(viewMatrix.GetPtr());
    for (const ReplacementItem& item : items)
    {
        BaseRenderer& renderer = *item.node->renderer;
        device->GetBuiltinParamValues().objectVector = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
        renderer.ApplyCustomProperties(*item.material, item.shader, item.subShaderIndex);
        const Fragmora::Shader* parsed = item.shader->GetShaderLabShader();
        // Without a tag the index is 0 whatever the replacement shader holds, so a shader with no
        // parsed form or no subshaders is caught here.
        if (parsed == nullptr || item.subShaderIndex >= parsed->GetSubShaderCount())
            continue;
        const int passes = parsed->GetSubShader(item.subShaderIndex).GetPassCount();
        for (int pass = 0; pass < passes; ++pass)
            if (const VertexChannelAssigns* channels =
                    item.material->SetPassWithShader(pass, item.shader, item.subShaderIndex))
            {
                SetDeviceWorldMatrixAndType(item.node->transform.worldMatrix,
                                            item.node->transform.transformType);
                // Items keep the material slot; it is turned into the renderer's subset only here.
                renderer.Render(renderer.GetSubsetIndex(item.materialIndex), *channels);
            }
    }
}

void RenderNodesWithReplacement(const std::vector<VisibleNode>& nodes, Shader& shader,
                                const std::string& tagName)
{
    Camera* camera = RenderManagerInstance().GetCurrentCamera();
    if (camera == nullptr)
        return;
    const Matrix4x4f view = camera->GetWorldToCameraMatrix();
    const ReplacementRequest request = MakeReplacementRequest(shader, tagName);
    std::vector<ReplacementItem> items;
    // A quarter of the node count is only a first allocation; a node with three drawable slots
    // adds three items.
    items.reserve(nodes.size() / 4);
    for (const VisibleNode& node : nodes)
    {
        if (node.renderer == nullptr)
            continue;
        const BaseRenderer& renderer = *node.renderer;
        // One depth, taken at the centre of the bounds, serves every slot of the node.
        const float distance = view.MultiplyPoint3(node.transform.worldAABB.GetCenter()).z;
        for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
            AddReplacementItem(items, renderer.GetMaterial(slot).Resolve(), request, node, slot,
                               renderer.GetSortingKey(), renderer.GetDistanceSortingOrder(), distance);
    }
    RenderReplacementItems(view, items);
}

// Each entry already names its slot and sort distance, so it gives at most one item. The entry's
// node must have a renderer, and the view comes from the caller instead of the current camera.
void RenderEntriesWithReplacement(const RenderObjectList& entries, Shader& shader, const std::string& tagName,
                                  const Matrix4x4f& viewMatrix)
{
    const ReplacementRequest request = MakeReplacementRequest(shader, tagName);
    std::vector<ReplacementItem> items;
    items.reserve(entries.Size() / 4);
    for (uint32_t i = 0; i < entries.Size(); ++i)
    {
        const RenderObjectEntry& entry = entries[i];
        const BaseRenderer& renderer = *entry.node->renderer;
        AddReplacementItem(items, renderer.GetMaterial(entry.materialIndex).Resolve(), request, *entry.node,
                           entry.materialIndex, renderer.GetSortingKey(), renderer.GetDistanceSortingOrder(),
                           entry.sortDistance);
    }
    RenderReplacementItems(viewMatrix, items);
}
