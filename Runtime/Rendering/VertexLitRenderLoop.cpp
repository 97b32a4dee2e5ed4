// The vertex-lit loop: only the passes made for per-vertex lighting and lightmaps, each object lit
// by up to the device's number of vertex lights, no real-time shadows; otherwise the forward loop's
// shape (per-object data, pass entries, one sort, the batcher and the queue callbacks).

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/CameraRender.h"
#include "Runtime/Rendering/LightCulling.h"
#include "Runtime/Rendering/LightManager.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/RenderLoopHelpers.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Shaders/Fragmora/Pass.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"
#include "Runtime/Shaders/Fragmora/ShaderTags.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// The forward loop's filter with its last two arguments fixed. The render function asks it twice
// for each pass, once to count and once to emit, and the arguments must be the same both times or
// the multi-pass flag would disagree with the entries made.
bool ShouldRenderVertexLitPass(uint32_t allowedOptions, uint32_t requiredOptions, int lightMode, bool lightmapped,
                               bool useRGBMVertexLightmaps)
{
    return ShouldRenderForwardPass(allowedOptions, requiredOptions, lightMode, lightmapped, useRGBMVertexLightmaps,
                                   true, false);
}

namespace
{
// Undoes the packing in the render function, which ORs the flags and the pass number into one
// word. The number comes back intact only while it is at most 255 and the flags lie above the low
// byte.
int VertexLitPassIndex(uint32_t passData)
{
    return int(passData & 0xFF);
}

// The keys after the distance in the transparent order and before it in the opaque one; decided
// is cleared when they are all equal.
bool CompareVertexLitPassOrder(const RenderObjectEntry& ea, const RenderObjectEntry& eb, uint32_t pa,
                               uint32_t pb, bool& decided)
{
    // Set before the comparisons so that every early return below counts as a decision.
    decided = true;
    // An object's first pass goes ahead of the later passes of other objects too, not just of its
    // own.
    if ((pa & kVertexLitPassFirstFlag) != (pb & kVertexLitPassFirstFlag))
        return (pa & kVertexLitPassFirstFlag) != 0;
    if (ea.lightmapIndex != eb.lightmapIndex)
        return ea.lightmapIndex < eb.lightmapIndex;
    // Ascending here, where the forward loop runs it descending.
    if (ea.staticBatchIndex != eb.staticBatchIndex)
        return ea.staticBatchIndex < eb.staticBatchIndex;
    // Applies only to entries outside static batches. Two entries that share a nonzero batch index
    // go straight on to the material's instance ID.
    if (ea.staticBatchIndex == 0 && ea.materialIndex != eb.materialIndex)
        return ea.materialIndex < eb.materialIndex;
    if (ea.materialInstanceID != eb.materialInstanceID)
        return ea.materialInstanceID < eb.materialInstanceID;
    if (VertexLitPassIndex(pa) != VertexLitPassIndex(pb))
        return VertexLitPassIndex(pa) < VertexLitPassIndex(pb);
    // Equal entries must answer false in both directions, as std::sort requires of a strict order.
    decided = false;
    return false;
}

// The vertex-light block: the count in a pointer-sized slot, then the records.
int VertexLightCountAt(const std::vector<uint8_t>& blocks, size_t offset)
{
    // Copied out because the buffer holds plain bytes. Only the first four bytes of the slot are
    // the count.
    int32_t count = 0;
    std::memcpy(&count, blocks.data() + offset, sizeof(count));
    return count;
}

// The light pointers start one pointer-sized slot after the count: with 8-byte pointers, a block
// at offset 40 has its count at 40 and its first light at 48. The result points into the vector,
// so it holds only until the vector grows; the draw loop appends nothing.
const ActiveLight* const* VertexLightsAt(const std::vector<uint8_t>& blocks, size_t offset)
{
    return reinterpret_cast<const ActiveLight* const*>(blocks.data() + offset + sizeof(const ActiveLight*));
}

// What decides whether two consecutive draws may share a batch.
struct VertexLitStateKey
{
    // The starting values are ones no drawn object should match. The light offset of -1 alone
    // guarantees that the first draw counts as a state change, since SameLights refuses negative
    // offsets.
    int32_t rendererType = -1;
    int32_t transformType = -1;
    float invScale = -1.0f;
    float lodFade = -1.0f;
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    int32_t subShaderIndex = -1;
    int32_t passIndex = -1;
    int32_t lightBlockOffset = -1; // into the loop's blocks; -1 none
    int32_t lightmapIndex = -1;
    Vector4f lightmapScaleOffset = Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
    uint32_t propertyBlockHash = 0;

    // Two objects usually have separate blocks even when the same lights reach them, so different
    // offsets are compared by content. Lights are compared by address and in order: {A, B} and {B,
    // A} count as different. An offset of -1 equals nothing, not even another -1.
    bool SameLights(const VertexLitStateKey& other, const std::vector<uint8_t>& blocks) const
    {
        if (lightBlockOffset < 0 || other.lightBlockOffset < 0)
            return false;
        if (lightBlockOffset == other.lightBlockOffset)
            return true;
        const int count = VertexLightCountAt(blocks, size_t(lightBlockOffset));
        if (count != VertexLightCountAt(blocks, size_t(other.lightBlockOffset)))
            return false;
        const ActiveLight* const* mine = VertexLightsAt(blocks, size_t(lightBlockOffset));
        return std::equal(mine, mine + count, VertexLightsAt(blocks, size_t(other.lightBlockOffset)));
    }

    // The tolerances let nearly equal objects share a batch: LOD fades of 0.50 and 0.55 pass, 0.50
    // and 0.60 do not. This makes the relation non-transitive, so it cannot serve as a sort key.
    // The lightmap rectangle is compared bit by bit, where 0 and -0 differ.
    bool Equals(const VertexLitStateKey& other, const std::vector<uint8_t>& blocks) const
    {
        return rendererType == other.rendererType && transformType == other.transformType &&
               material == other.material && shader == other.shader && SameLights(other, blocks) &&
               subShaderIndex == other.subShaderIndex && passIndex == other.passIndex &&
               std::fabs(invScale - other.invScale) <= 0.000001f &&
               std::fabs(lodFade - other.lodFade) <= 0.0625f && lightmapIndex == other.lightmapIndex &&
               std::memcmp(&lightmapScaleOffset, &other.lightmapScaleOffset, sizeof(Vector4f)) == 0 &&
               propertyBlockHash == other.propertyBlockHash;
    }
};
}

// Both orders share one key function; the boolean tells CompareRenderPasses whether those keys go
// before the distance or after it.
bool CompareVertexLitOpaque(const RenderObjectList& entries, const RenderPassEntry& a, const RenderPassEntry& b)
{
    return CompareRenderPasses(entries, a, b, true, &CompareVertexLitPassOrder);
}

bool CompareVertexLitTransparent(const RenderObjectList& entries, const RenderPassEntry& a,
                                 const RenderPassEntry& b)
{
    return CompareRenderPasses(entries, a, b, false, &CompareVertexLitPassOrder);
}

// Works in three stages over scratch vectors kept by the loop: collect object data and pass
// entries, sort the entries, then draw them. Entries refer to objects by index and objects to
// their lights by byte offset, so the vectors can grow while collecting without leaving stale
// pointers.
void VertexLitRenderLoopRender(RenderLoop& loop, const RenderObjectList& entries, bool isOpaque, bool linear,
                               bool clearCamera)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    Camera& camera = loop.GetCamera();
    // As in the forward loop: no device reports RGBM vertex lightmaps, soft vegetation is no option yet.
    const bool useRGBMVertexLightmaps = false;
    const uint32_t allowedOptions = 0;
    const CameraCullResults* results = loop.GetCullResults();
    const LightmapSettings* lightmaps = LightmapSettingsInstance();
    // Stands in when there are no cull results, so the light code below needs no null check.
    static const ActiveLights s_NoLights;
    const ActiveLights& activeLights = results != nullptr ? results->activeLights : s_NoLights;

    ForwardLoopScratch& scratch = loop.GetForwardScratch();
    std::vector<ForwardObjectData>& objects = scratch.objects;
    std::vector<RenderPassEntry>& passes = scratch.vertexLitPasses;
    std::vector<uint8_t>& lightBlocks = scratch.lightBlocks;
    objects.clear();
    passes.clear();
    lightBlocks.clear();
    objects.reserve(entries.Size());
    passes.reserve(entries.Size());
    // Room for five slots an object, one for the count and four for lights: 40 bytes with 8-byte
    // pointers. It is only an estimate, and a longer block makes the vector grow.
    lightBlocks.reserve(entries.Size() * (sizeof(const ActiveLight*) * 5));
    // Computed once for all the lights, because the search for each object's lights reads these
    // terms again.
    MakeLightRankTerms(activeLights, scratch.rankTerms);
    for (uint32_t i = 0; i < entries.Size(); ++i)
    {
        const RenderObjectEntry& entry = entries[i];
        // Stricter than the forward loop: an index past the list, or without a texture, is unlit.
        const bool lightmapped = HasLightmapTexture(lightmaps, entry.lightmapIndex);
        // Has to come before any continue: objects[i] must stay parallel to entries[i], since a
        // pass entry's index is used for both. A skipped object keeps its slot but gets no pass
        // entries and so is never drawn.
        ForwardObjectData& object = AppendForwardObjectData(objects, entry);
        Fragmora::Shader* parsed = entry.shader->GetShaderLabShader();
        if (parsed == nullptr)
            continue;
        // -1 asks for a choice by render path, which depends on whether the object is lightmapped.
        // The range check after it covers a failed choice as well as a bad stored index.
        int subShader = entry.subShaderIndex;
        if (subShader == -1)
            subShader = parsed->GetRenderPathSubShader(lightmapped ? Fragmora::kPathVertexLitLightmapped
                                                                   : Fragmora::kPathVertexLit);
        if (subShader < 0 || subShader >= parsed->GetSubShaderCount())
            continue;
        object.subShaderIndex = subShader;
        const int32_t* indices = nullptr;
        int count = 0;
        NodeLightIndices(results, *entry.node, indices, count);
        object.lightBlockOffset =
            int32_t(FindVertexLightsForObject(lightBlocks, activeLights, scratch.rankTerms.data(), *entry.node,
                                                indices, count));

        const Fragmora::SubShader& sub = parsed->GetSubShader(subShader);
        // Counting stops at two, as all that matters is whether the object draws more than one
        // pass.
        int qualifying = 0;
        for (int p = 0; p < sub.GetPassCount() && qualifying < 2; ++p)
        {
            const Fragmora::Pass& pass = *sub.GetPass(p);
            qualifying += ShouldRenderVertexLitPass(allowedOptions, pass.GetRequiredOptions(), pass.GetLightMode(),
                                                    lightmapped, useRGBMVertexLightmaps)
                              ? 1
                              : 0;
        }
        const uint32_t multi = qualifying > 1 ? kVertexLitPassMultiFlag : 0;
        // Marks the first pass that qualifies, which need not be pass 0. If passes 1 and 2 of
        // three qualify, the entries are multi|first|1 and multi|2.
        uint32_t first = kVertexLitPassFirstFlag;
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            const Fragmora::Pass& pass = *sub.GetPass(p);
            if (!ShouldRenderVertexLitPass(allowedOptions, pass.GetRequiredOptions(), pass.GetLightMode(),
                                           lightmapped, useRGBMVertexLightmaps))
                continue;
            passes.push_back({int32_t(i), multi | first | uint32_t(p)});
            first = 0;
        }
    }
    // Passes of all objects are sorted together, so those of one object can end up far apart.
    std::sort(passes.begin(), passes.end(),
              [&](const RenderPassEntry& a, const RenderPassEntry& b)
              {
                  return isOpaque ? CompareVertexLitOpaque(entries, a, b) : CompareVertexLitTransparent(entries, a, b);
              });

    // Conversion on write is for linear rendering straight to the screen, not into a target
    // texture. It is switched off again after the last flush.
    const bool sRGBWrite = linear && camera.GetCurrentTargetTexture() == nullptr;
    device->SetViewMatrix(loop.GetWorldToCamera().GetPtr());
    device->SetSRGBWrite(sRGBWrite);
    if (clearCamera)
        camera.ClearCamera(false);

    BatchRenderer batcher;
    VertexLitStateKey previous;
    // Kept from draw to draw: while the state is unchanged the last pass's channels still apply.
    // If that pass could not be set they are null, and the draws that share its state are skipped
    // with it.
    const VertexChannelAssigns* channels = nullptr;
    QueueRenderables queues(loop);
    for (const RenderPassEntry& passEntry : passes)
    {
        const ForwardObjectData& data = objects[uint32_t(passEntry.objectIndex)];
        if (queues.IsLaterQueue(data.queue))
        {
            // Pending draws belong to the earlier queue and must reach the device before the next
            // queue is entered.
            batcher.Flush();
            queues.Enter(data.queue);
        }
        BaseRenderer& renderer = *data.renderer;
        const TransformInfo& transform = *data.transform;
        VertexLitStateKey key;
        key.rendererType = data.rendererType;
        key.transformType = transform.transformType;
        key.invScale = data.invScale;
        key.lodFade = data.lodFade;
        key.material = data.material;
        key.shader = data.shader;
        key.subShaderIndex = data.subShaderIndex;
        key.passIndex = VertexLitPassIndex(passEntry.passData);
        key.lightBlockOffset = data.lightBlockOffset;
        key.lightmapIndex = data.lightmapIndex;
        key.lightmapScaleOffset = data.lightmapScaleOffset;
        key.propertyBlockHash = data.propertyBlockHash;
        // An object drawing several passes never merges with itself unless statically batched.
        const bool stateChanged = (!data.staticallyBatched && (passEntry.passData & kVertexLitPassMultiFlag) != 0) ||
                                  !key.Equals(previous, lightBlocks);
        // The flush has to precede the state calls below, or the waiting objects would be drawn
        // with the next object's state. The previous key changes only here, so objects are
        // compared with the first of their batch: fades of 0.50, 0.55 and 0.60 split at the third
        // instead of drifting on.
        if (stateChanged)
        {
            batcher.Flush();
            previous = key;
        }
        device->SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        // The ambient light stays on the device until a script may have changed it; the settings
        // and the lightmaps are looked up again, as the callbacks may have destroyed them.
        if (queues.TakeStateMayHaveChanged())
        {
            if (const RenderSettings* now = GetRenderSettingsPtr())
                now->ApplyToShaders();
            lightmaps = LightmapSettingsInstance();
        }
        ApplyObjectScaleAndLODFade(*device, data.lodFade, data.invScale);
        // Runs for every draw that has such properties, and before SetPassWithShader so that the
        // values are in place when the pass is set.
        if (data.hasCustomProperties)
            renderer.ApplyCustomProperties(*data.material, data.shader, data.subShaderIndex);
        if (stateChanged)
        {
            ApplyLightmapState(lightmaps, data.lightmapIndex, data.lightmapScaleOffset, true);
            // The offset cannot be -1 here, as only objects whose light block was stored received
            // pass entries.
            const size_t block = size_t(data.lightBlockOffset);
            SetupVertexLights(VertexLightCountAt(lightBlocks, block), VertexLightsAt(lightBlocks, block));
            channels = data.material->SetPassWithShader(key.passIndex, data.shader, data.subShaderIndex);
        }
        if (channels != nullptr)
            batcher.Add(renderer, data.subsetIndex, channels, transform.worldMatrix, transform.transformType);
    }
    // The last batch has no following state change to push it out, and it must be drawn before
    // sRGB writing is turned off.
    batcher.Flush();
    device->SetSRGBWrite(false);
    device->SetViewMatrix(loop.GetWorldToCamera().GetPtr());
    queues.Finish();
}
