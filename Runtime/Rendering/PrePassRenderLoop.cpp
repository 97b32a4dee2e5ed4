/*
 * Draws a camera's opaque entries in stages: a base pass into a normals target, a lighting stage
 * into a light buffer, then a final pass that draws the same entries into the camera's target
 * using that buffer. The base pass writes a stencil reference for each object, built from the
 * layer table and the object's lighting state, and the lighting stage receives the same table.
 * Entries without a pre-pass subshader are set aside in order, and their depth may be added before
 * lighting. Both geometry passes walk one sorted list and merge runs of static batches, flushing
 * queued draws before the device state they depend on changes. Temporary textures are handed to
 * the render loop, which keeps them for the frame.
 */
#include "Runtime/Rendering/PrePassRenderLoop.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/CameraRender.h"
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightManager.h"
#include "Runtime/Rendering/LightProbes.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/RenderLoopHelpers.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/ReplacementRender.h"
#include "Runtime/Rendering/ShadowCasterCulling.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Fragmora/Pass.h"
#include "Runtime/Shaders/Fragmora/PassState.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialProperties.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Walks the layers from 0 up, so the result depends on the mask alone and not on the order of the
// lights. With layers 0, 2 and 5 in the mask, they get bits 3, 2 and 1 and count ends at 3.
void InitLayerStencilTable(LayerStencilTable& table, uint32_t mask)
{
    table.mask = mask;
    table.count = 0;
    for (int layer = 0; layer < 32; ++layer)
    {
        // -1 means the layer has no stencil bit, either because it is not in the mask or because
        // four lower layers took the bits first.
        table.stencilBit[layer] = -1;
        if ((mask & (1u << layer)) == 0)
            continue;
        // The lowest excluded layer takes bit 3, then 2, 1 and 0; the rest are lit by every light.
        if (table.count <= 3)
            table.stencilBit[layer] = 3 - table.count;
        // Counts past four on purpose of the table's contract: a mask of six layers gives count 6
        // while only four entries of stencilBit are non-negative.
        ++table.count;
    }
}

// Intersects the culling masks and inverts the result. Masks 0xFFFFFFFE and 0xFFFFFFFB leave
// 0xFFFFFFFA, so 0x5 is returned: layers 0 and 2. With no usable light the intersection stays full
// and no layer is excluded.
uint32_t PrePassExcludedLayers(const std::vector<Light*>& lights)
{
    uint32_t litByAll = ~0u;
    for (const Light* light : lights)
        if (light != nullptr && light->GetCullingMask() != 0)
            litByAll &= light->GetCullingMask();
    return ~litByAll;
}

// A strict ordering for std::sort: each key decides only when all keys before it are equal, and
// two fully equal entries compare false both ways. Sorting layer, order and queue come first
// because they fix the drawing order; the lightmap, batch and material keys then bring together
// entries that can share state.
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
    // Index 0 marks an object outside any static batch, so descending order puts the batched
    // objects first and keeps members of one batch next to each other, which the run merging in
    // both passes needs.
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex;
    // Pointers tell whether the materials differ, but the instance ID orders them, so the order
    // does not follow memory addresses.
    if (a.material != b.material)
        return a.materialInstanceID < b.materialInstanceID;
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance > b.sortDistance;
    return a.distanceSortOrder > b.distanceSortOrder;
}

// Gives 0xC0 for an object lit in real time only and 0x80 for one that is lightmapped or uses
// probes while they are in use. Being beyond the shadow distance adds 0x20, so a distant
// lightmapped object gets 0xA0.
int PrePassBaseStencilReference(bool probesInUse, bool usesLightProbes, bool lightmapped, bool withinShadowDistance)
{
    int reference = kPrePassCoveredBit | kPrePassRealtimeOnlyBit;
    if ((probesInUse && usesLightProbes) || lightmapped)
        reference = kPrePassCoveredBit;
    if (!withinShadowDistance)
        reference |= kPrePassBeyondShadowsBit;
    return reference;
}

// Adds the layer's bit to the base reference: 0xC0 with stencilBit 3 becomes 0xC8. A layer outside
// 0 to 31, or one without a bit, leaves the reference unchanged; the range test has to come before
// the array access.
int PrePassLayerStencilReference(int reference, const LayerStencilTable& table, int layer)
{
    if (layer >= 0 && layer < 32 && table.stencilBit[layer] >= 0)
        reference |= 1 << table.stencilBit[layer];
    return reference;
}

namespace
{
constexpr int kPointFilter = 0;
constexpr int kDepthBufferFormat = 2; // 24-bit depth with stencil
constexpr float kTransparentBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// Missing render settings give black with zero alpha, so callers need no null check of their own.
ColorRGBAf AmbientColor(bool toLinear)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    const ColorRGBAf ambient = settings != nullptr ? settings->m_AmbientLight : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    return toLinear ? GammaToLinearColor(ambient) : ambient;
}

// A temporary target of the camera's pixel size, point filtered and created, kept until the end of
// the camera's frame; null when the pool cannot make it.
RenderTexture* TakeFrameTexture(RenderLoop& loop, int colorFormat, int depthFormat, int flags = 0)
{
    RenderTexture* texture =
        RenderBufferManager::Get().GetTempBuffer(-1, -1, depthFormat, colorFormat, flags, kTempBufferReadWriteLinear);
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(kPointFilter);
    if (!texture->IsCreated())
        texture->Create();
    // From here the loop holds the texture for the frame, so callers must not release it
    // themselves.
    loop.AddTempTexture(texture);
    return texture;
}

// A null target stands for the back buffer. The base pass binds this surface beside its own
// normals colour, so the depth and stencil it writes land in the camera target's buffers and not
// in a separate one.
RenderSurfaceHandle DepthSurfaceOf(const RenderTexture* target)
{
    return target != nullptr ? target->GetDepthSurface() : CurrentGfxDevice()->GetBackBufferDepthSurface();
}

// An index already stored in the entry wins; -1 means it has to be looked up. The base and final
// passes both ask here, so they agree on which entries are drawn by this loop and which are left
// over. The entry's shader must not be null.
int PrePassSubShader(const RenderObjectEntry& entry)
{
    if (entry.subShaderIndex != -1)
        return entry.subShaderIndex;
    const Fragmora::Shader* parsed = entry.shader->GetShaderLabShader();
    return parsed != nullptr ? parsed->GetRenderPathSubShader(Fragmora::kPathLightPrePass) : -1;
}

// A true result also proves that the object is a Renderer. The final pass relies on this for its
// static_cast, so the dynamic_cast must not be weakened to a test of the type number alone.
bool UsesLightProbes(const BaseRenderer& renderer)
{
    if (renderer.GetRendererType() == kRendererTypeIntermediateMesh)
        return false;
    const Renderer* probeLit = dynamic_cast<const Renderer*>(&renderer);
    return probeLit != nullptr && probeLit->GetUseLightProbes();
}

// A probe object without baked positions counts as absent. A true result also means GetLightProbes
// returned a non-null pointer, which the final pass depends on before it interpolates.
bool ProbesPresent()
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && !probes->bakedPositions.empty();
}

void GrowBy(MinMaxBox& box, const AABB& bounds)
{
    box.Encapsulate(bounds);
}

// The values a run of statically batched objects shares: while they hold, the pass is not applied again.
struct RunKey
{
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    int transformType = -1;
    float invScale = 0.0f;
    float lodFade = 0.0f;
    uint32_t propertyBlockHash = 0;
    uint16_t lightmapIndex = 0;
    Vector4f scaleOffset{0.0f, 0.0f, 0.0f, 0.0f};
    bool valid = false;
};

// The light pre-pass subshader's passes of one light mode, in pass order.
template <class Visit> void ForEachPassOfMode(const RenderObjectEntry& entry, int subShader, int lightMode, Visit visit)
{
    const Fragmora::Shader* parsed = entry.shader->GetShaderLabShader();
    if (parsed == nullptr || subShader < 0 || subShader >= parsed->GetSubShaderCount())
        return;
    const Fragmora::SubShader& sub = parsed->GetSubShader(subShader);
    for (int p = 0; p < sub.GetPassCount(); ++p)
        if (sub.GetPass(p)->GetLightMode() == lightMode)
            visit(p);
}

// Step 8 of the loop on devices without depth textures of their own: the base passes once more into
// a depth texture.
RenderTexture* RenderSeparateDepth(RenderLoop& loop, const RenderObjectList& entries)
{
    RenderTexture* depth = TakeFrameTexture(loop, kRTFormatDepth, kDepthBufferFormat);
    if (depth == nullptr)
        return nullptr;
    GfxDevice& device = *CurrentGfxDevice();
    RenderTexture::SetActive(depth, 0, -1, 0);
    device.Clear(7, kTransparentBlack, 1.0f, 0);
    device.SetViewMatrix(loop.GetWorldToCamera().GetPtr());
    for (const RenderObjectEntry& entry : entries)
    {
        const Fragmora::Shader* parsed = entry.shader->GetShaderLabShader();
        const int subShader = parsed != nullptr ? parsed->GetRenderPathSubShader(Fragmora::kPathLightPrePass) : -1;
        if (subShader == -1)
            continue;
        BaseRenderer& renderer = *entry.node->renderer;
        ApplyObjectScaleAndLODFade(device, entry.node->lodFade, entry.node->transform.invScale);
        renderer.ApplyCustomProperties(*entry.material, entry.shader, subShader);
        ForEachPassOfMode(entry, subShader, Fragmora::kLightModePrepassBase,
                          [&](int pass)
                          {
                              // A null result means that the pass supplies no vertex channels to
                              // draw with, so the object is skipped for this pass.
                              if (const VertexChannelAssigns* channels =
                                      entry.material->SetPassWithShader(pass, entry.shader, subShader))
                              {
                                  SetDeviceWorldMatrixAndType(entry.node->transform.worldMatrix,
                                                              entry.node->transform.transformType);
                                  renderer.Render(entry.subsetIndex, *channels);
                              }
                          });
    }
    return depth;
}
} // namespace

// The order of the stages matters: the base pass fills depth, stencil, normals and the receiver
// bounds, the leftover depth is added next, lighting consumes all of these, and the final pass
// reads the light buffer. The entries are sorted once, before the first pass, and both geometry
// passes depend on that order.
void PrePassRenderLoop::Render(RenderLoop& loop, RenderObjectList& entries, RenderObjectList& leftover,
                               const ActiveLights& lights, bool linear, PrePassResults& results)
{
    // Cleared before the device check, so a return without a device cannot leave textures of an
    // earlier frame in the results.
    results = PrePassResults();
    GfxDevice* devicePtr = CurrentGfxDevice();
    if (devicePtr == nullptr)
        return;
    GfxDevice& device = *devicePtr;
    Camera& camera = loop.GetCamera();
    std::sort(entries.begin(), entries.end(), ComparePrePassEntries);

    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    Vector4f fade, centreAndType;
    ComputeShadowFadeParams(camera, 1.0f, fade, centreAndType);
    builtins.vectors[kShaderVecLightmapFade] = fade;
    builtins.vectors[kShaderVecShadowFadeCenterAndType] = centreAndType;
    const ColorRGBAf ambient = AmbientColor(QueryPlayerColorSpace() == 1);
    builtins.vectors[kShaderVecAmbient] = Vector4f(ambient.r, ambient.g, ambient.b, ambient.a);

    // The target has to exist before its depth surface is taken for the base pass.
    RenderTexture* target = camera.GetCurrentTargetTexture();
    if (target != nullptr && !target->IsCreated())
        target->Create();

    // Built from all lights of the manager, not just the active ones passed in. The base pass and
    // the lighting stage must be given this same table, or a light would test bits that mean a
    // different layer.
    LayerStencilTable table;
    InitLayerStencilTable(table, PrePassExcludedLayers(GetLightManager().GetAllLights()));

    // The base pass and the lighting stage own the stencil buffer.
    Fragmora::SetShaderStencilStateEnabled(false);
    // Grows to enclose the shadow-receiving objects within the shadow distance, including the
    // leftover ones, and then goes to the lighting stage.
    MinMaxBox receivers;
    RenderTexture* normals = RenderBasePass(loop, entries, target, table, leftover, receivers);
    // The normals texture is published as the depth texture until one of the branches below
    // replaces it; depthTextureOwnsDepth stays false in that case.
    results.depthTexture.Set(normals);
    RenderSurfaceHandle depthColor = normals != nullptr ? normals->GetColorSurface() : nullptr;
    RenderSurfaceHandle depthSurface = DepthSurfaceOf(target);

    const int deviceType = device.GetRenderer();
    if (deviceType == kRendererGLES20 || deviceType == kRendererGLES20Desktop)
        if (RenderTexture* depth = RenderSeparateDepth(loop, entries))
        {
            // The surfaces are switched along with the published texture, so the leftover objects
            // below are drawn into the new depth texture and not into the camera target's depth.
            results.depthTexture.Set(depth);
            results.depthTextureOwnsDepth = true;
            depthColor = depth->GetColorSurface();
            depthSurface = depth->GetDepthSurface();
        }

    // The leftover objects' depth, for the main light's screen-space shadows or the camera's depth texture.
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool wantsDepthTexture = (camera.GetDepthTextureMode() & 1u) != 0;
    // The main light is the first record when hasMainLight is set; the test for an empty list
    // guards the access to element 0.
    const Light* mainLight = lights.hasMainLight && !lights.records.empty() ? lights.records[0].light : nullptr;
    const bool mainLightShadowed =
        mainLight != nullptr && mainLight->GetType() == kLightDirectional && mainLight->m_Shadows.m_Type != 0;
    // Runs before the lighting stage, which reads the depth texture. A camera that wants a depth
    // texture gets every leftover object; when the shadowed main light is the sole reason, just
    // those that receive shadows and have a forward subshader are drawn.
    if (caps.hasNativeDepthTexture && (mainLightShadowed || wantsDepthTexture) && !leftover.Empty())
        if (Shader* depthShader = Camera::GetDepthTextureShader())
        {
            RenderObjectList receiving(kMemDynamicArray);
            if (!wantsDepthTexture)
                for (const RenderObjectEntry& entry : leftover)
                {
                    const Fragmora::Shader* parsed = entry.shader->GetShaderLabShader();
                    if (entry.node->renderer->GetReceiveShadows() && parsed != nullptr &&
                        parsed->GetRenderPathSubShader(Fragmora::kPathForward) != -1)
                        receiving.PushBack(entry);
                }
            const RenderObjectList& drawn = wantsDepthTexture ? leftover : receiving;
            if (!drawn.Empty())
            {
                // Nothing is cleared here, so the leftover objects are depth tested against, and
                // added to, what the base pass already drew.
                RenderTexture::SetActiveSurfaces(1, &depthColor, depthSurface, target, 0, -1, 0);
                RenderEntriesWithReplacement(drawn, *depthShader, "RenderType", loop.GetWorldToCamera());
            }
        }

    // Resolved after the leftover objects are drawn, so that their depth is included. The format
    // follows the target's depth format, and if no texture can be had the earlier depth texture
    // stays published.
    if (deviceType == kRendererGLES30)
        if (RenderTexture* resolved = TakeFrameTexture(
                loop, kRTFormatDepth, target != nullptr ? target->GetDepthFormat() : kDepthBufferFormat, 4))
        {
            device.ResolveDepthIntoTexture(resolved->GetColorSurface(), resolved->GetDepthSurface());
            results.depthTexture.Set(resolved);
            results.depthTextureOwnsDepth = true;
        }

    // An output of the lighting stage: it starts null, is filled by RenderLighting, and is then
    // read by the final pass.
    RenderTexture* lightBuffer = nullptr;
    RenderLighting(loop, lights, target, results.depthTexture.Get(), normals, lightBuffer, fade, table, receivers,
                   results.mainShadowTexture);
    // Lighting is done with the stencil byte, so materials may apply their own stencil state again
    // in the final pass. This has to come after RenderLighting and before RenderFinalPass.
    Fragmora::SetShaderStencilStateEnabled(true);
    RenderFinalPass(loop, entries, target, lightBuffer, camera.IsHDRThisFrame(), linear);
    // Registered here, after the final pass has sampled it, because the lighting stage returns it
    // through a reference.
    loop.AddTempTexture(lightBuffer);

    // Bit 2 of the mode asks for the combined depth and normals texture; bit 1, tested above, asks
    // for depth alone. A camera may set both.
    if ((camera.GetDepthTextureMode() & 2u) != 0)
    {
        static int32_t s_CombineID = 0;
        Material* combine = BuiltinShaderMaterial(s_CombineID, "Hidden/Internal-CombineDepthNormals");
        if (combine != nullptr)
            if (RenderTexture* depthNormals = TakeFrameTexture(loop, kRTFormatARGB32, 0))
            {
                RenderTexture::SetActive(depthNormals, 0, -1, 0);
                const float flat[4] = {0.5f, 0.5f, 1.0f, 1.0f};
                device.Clear(1, flat, 1.0f, 0);
                // Bound again by the blit: outside a device frame its own frame start would leave the
                // back buffer bound.
                ImageFilters::Blit(nullptr, depthNormals, combine, 0, true);
                depthNormals->SetGlobalTexture("_CameraDepthNormalsTexture");
                results.depthNormalsTexture.Set(depthNormals);
            }
        // The camera's target is bound again whether or not the combined texture was made.
        RenderTexture::SetActive(target, 0, -1, 0);
    }
    // The stages may leave other values behind, so the camera's view and the default normalization
    // and culling side are set for whatever is drawn next.
    device.SetViewMatrix(loop.GetWorldToCamera().GetPtr());
    device.SetNormalizationBackface(0, false);
}

// Draws normals into a new temporary while sharing the target's depth and stencil. On the way it
// fills leftover, in sorted order, and grows receivers. When the temporary cannot be made it
// returns null before either of them is touched.
RenderTexture* PrePassRenderLoop::RenderBasePass(RenderLoop& loop, const RenderObjectList& entries,
                                                 RenderTexture* target, const LayerStencilTable& table,
                                                 RenderObjectList& leftover, MinMaxBox& receivers)
{
    GfxDevice& device = *CurrentGfxDevice();
    Camera& camera = loop.GetCamera();
    const CameraCullResults* cull = loop.GetCullResults();
    // Without cull results the distance is 0, so just objects reaching to or behind the camera
    // plane count as being in range.
    const float shadowDistance = cull != nullptr ? cull->shadowCullData.shadowDistance : 0.0f;
    device.SetNormalizationBackface(0, false);

    // One state serves all objects, since the varying part, the reference, is passed with
    // SetStencilState. The write mask 0xEF keeps bit 0x10 untouched for the lighting stage's
    // volume mark.
    GfxStencilStateDescriptor baseDesc = {};
    baseDesc.enabled = 1;
    baseDesc.readMask = 0xFF;
    baseDesc.writeMask = kPrePassBaseWriteMask;
    baseDesc.frontComparison = baseDesc.backComparison = 8;
    baseDesc.frontPass = baseDesc.backPass = 2;
    const DeviceStencilState* baseStencil = device.CreateStencilState(&baseDesc);

    RenderTexture* normals = TakeFrameTexture(loop, kRTFormatARGB32, 0);
    if (normals == nullptr)
        return nullptr;
    // The surface flags and the clear mask must change together: with colourOnly the normals are
    // cleared but the depth already in the target is kept, so earlier drawing still hides these
    // objects.
    const bool colourOnly = camera.GetClearFlags() == 4;
    RenderSurfaceHandle colour = normals->GetColorSurface();
    RenderTexture::SetActiveSurfaces(1, &colour, DepthSurfaceOf(target), target, 0, -1, colourOnly ? 4 : 12);
    ClearRenderTargetOrViewport(colourOnly ? 1u : 7u, kTransparentBlack, 1.0f, 0);
    const Matrix4x4f& worldToCamera = loop.GetWorldToCamera();
    device.SetViewMatrix(worldToCamera.GetPtr());

    const LightmapSettings* lightmaps = LightmapSettingsInstance();
    const bool dual = lightmaps != nullptr && lightmaps->m_LightmapsMode == kDualLightmapsMode;
    // With dual lightmaps probe use is ignored here, so a probe-lit object without a lightmap
    // keeps the real-time-only bit.
    const bool probesInUse = ProbesPresent() && !dual;
    leftover.Reserve(entries.Size() / 16);

    BatchRenderer batcher;
    // This state lives across objects: previous holds the first object of the current run,
    // runCount the number of objects that joined after it, and the last pass, reference and
    // channels describe what is applied on the device.
    RunKey previous;
    int runCount = 0;
    int lastPass = -1;
    int lastReference = -1;
    const VertexChannelAssigns* channels = nullptr;
    for (const RenderObjectEntry& entry : entries)
    {
        const VisibleNode& node = *entry.node;
        BaseRenderer& renderer = *node.renderer;
        const int subShader = PrePassSubShader(entry);
        const Vector3f& extent = node.transform.worldAABB.GetExtent();
        // An object counts as in range when its nearest point is. The sum projects the box's half
        // size onto the view axis: at distance 50, a centre depth of 52 with a projected half size
        // of 3 gives 49, so the object is still in range.
        const bool inRange =
            entry.viewDepth <= shadowDistance || entry.viewDepth - (std::fabs(worldToCamera.Get(2, 0)) * extent.x +
                                                                    std::fabs(worldToCamera.Get(2, 1)) * extent.y +
                                                                    std::fabs(worldToCamera.Get(2, 2)) * extent.z) <=
                                                     shadowDistance;
        const bool receiver = inRange && renderer.GetReceiveShadows();
        if (subShader == -1)
        {
            if (receiver)
                GrowBy(receivers, node.transform.worldAABB);
            // Entries are appended in the order they are visited, so leftover needs no sort of its
            // own.
            leftover.PushBack(entry);
            continue;
        }
        const uint32_t blockHash = renderer.GetPropertyBlockHash();
        // The comparison is with the run's first object, as previous is not updated while a run
        // goes on, so small differences cannot add up along it. LOD fades may differ by less than
        // 0.0625 here; the final pass allows just 0.000001.
        if (renderer.GetStaticBatchIndex() != 0 && previous.valid && previous.material == entry.material &&
            previous.shader == entry.shader && previous.subShader == subShader &&
            previous.transformType == node.transform.transformType &&
            std::fabs(node.transform.invScale - previous.invScale) < 0.000001f &&
            std::fabs(node.lodFade - previous.lodFade) < 0.0625f && previous.propertyBlockHash == blockHash)
            ++runCount;
        else
        {
            // Queued draws must go out before the scale, fade and custom properties below change,
            // or they would be drawn with the next object's values.
            batcher.Flush();
            previous = {entry.material,
                        entry.shader,
                        subShader,
                        node.transform.transformType,
                        node.transform.invScale,
                        node.lodFade,
                        blockHash,
                        0,
                        {},
                        true};
            runCount = 0;
        }
        ApplyObjectScaleAndLODFade(device, node.lodFade, node.transform.invScale);
        renderer.ApplyCustomProperties(*entry.material, entry.shader, subShader);
        const int reference =
            PrePassBaseStencilReference(probesInUse, UsesLightProbes(renderer), renderer.IsLightmapped(), inRange);
        ForEachPassOfMode(entry, subShader, Fragmora::kLightModePrepassBase,
                          [&](int pass)
                          {
                              const int ref = PrePassLayerStencilReference(reference, table, renderer.GetLayer());
                              // The first two objects of a run apply the pass and later ones reuse
                              // it: runCount is 0 for the first, 1 for the second and 2 for the
                              // third, which skips. With two base passes in the subshader the pass
                              // number changes at every visit, so each one is applied and nothing
                              // is skipped.
                              const bool apply = pass != lastPass || ref != lastReference || runCount <= 1;
                              if (pass != lastPass || ref != lastReference)
                              {
                                  // A new pass or stencil reference cannot share a batch with the
                                  // draws queued under the old one. Objects of one static batch
                                  // may still differ in layer, lightmapping or shadow range, and
                                  // this is where such a run is split.
                                  batcher.Flush();
                                  runCount = 0;
                              }
                              if (apply)
                              {
                                  device.SetStencilState(baseStencil, ref);
                                  channels = entry.material->SetPassWithShader(pass, entry.shader, subShader);
                                  lastPass = pass;
                                  lastReference = ref;
                              }
                              if (receiver)
                                  GrowBy(receivers, node.transform.worldAABB);
                              // channels keeps the value of the last applied pass, so when that
                              // pass gave null, the objects that reuse it are skipped too.
                              if (channels != nullptr)
                                  batcher.Add(renderer, entry.subsetIndex, channels, node.transform.worldMatrix,
                                              node.transform.transformType);
                          });
    }
    // Sends the last batch while its pass and stencil state are still set.
    batcher.Flush();
    return normals;
}

// Draws the entries that the base pass accepted a second time, now into the camera's target with
// lightmaps, ambient and probe light. Runs are merged as in the base pass, but the key also covers
// the lightmap, and no stencil reference takes part.
void PrePassRenderLoop::RenderFinalPass(RenderLoop& loop, const RenderObjectList& entries, RenderTexture* target,
                                        RenderTexture* lightBuffer, bool hdr, bool linear)
{
    GfxDevice& device = *CurrentGfxDevice();
    Camera& camera = loop.GetCamera();
    device.SetNormalizationBackface(0, false);
    RenderTexture::SetActive(target, 0, -1, 0);
    // Conversion on write is used just for linear, non-HDR rendering into the back buffer or a
    // target marked for sRGB; it is turned off again at the end.
    device.SetSRGBWrite(!hdr && linear && (target == nullptr || target->GetSRGBReadWrite()));
    camera.ClearCamera(true);
    if (lightBuffer != nullptr)
        lightBuffer->SetGlobalTexture("_LightBuffer");
    // The keyword is global and outlives this camera, so it must be disabled as well as enabled;
    // otherwise an HDR camera would affect the next one.
    static const int hdrKeyword = ShaderKeywordMap::GetOrCreate("HDR_LIGHT_PREPASS_ON");
    if (hdr)
        GlobalShaderKeywords().Enable(hdrKeyword);
    else
        GlobalShaderKeywords().Disable(hdrKeyword);

    LightProbes* probes = GetLightProbes();
    const bool probesAvailable = ProbesPresent();
    // The ambient light as the constant term of the object's harmonics: (2 sqrt(pi)) times the colour.
    const ColorRGBAf ambientColour = AmbientColor(QueryPlayerColorSpace() == 1);
    // An ambient red of 0.2 becomes about 0.709 here.
    const float ambient[3] = {ambientColour.r * 3.5449078f, ambientColour.g * 3.5449078f, ambientColour.b * 3.5449078f};
    const LightmapSettings* lightmaps = LightmapSettingsInstance();

    BatchRenderer batcher;
    RunKey previous;
    int runCount = 0;
    int lastPass = -1;
    const VertexChannelAssigns* channels = nullptr;
    for (const RenderObjectEntry& entry : entries)
    {
        const int subShader = PrePassSubShader(entry);
        if (subShader == -1)
            continue;
        const VisibleNode& node = *entry.node;
        BaseRenderer& renderer = *node.renderer;
        const bool batched = renderer.GetStaticBatchIndex() != 0;
        // Batched objects take the identity tiling, so members of a batch compare equal and their
        // lightmap coordinates are used as stored in the mesh.
        const Vector4f scaleOffset = batched ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : renderer.GetLightmapTilingOffset();
        const uint32_t blockHash = renderer.GetPropertyBlockHash();
        // The offsets are compared byte for byte, with no tolerance. The lightmap index is part of
        // the key because the lightmap is bound just when the pass is applied, so an object with
        // another lightmap must start a new run.
        if (batched && previous.valid && previous.material == entry.material && previous.shader == entry.shader &&
            previous.subShader == subShader && previous.transformType == node.transform.transformType &&
            previous.lightmapIndex == entry.lightmapIndex &&
            std::memcmp(&previous.scaleOffset, &scaleOffset, sizeof(scaleOffset)) == 0 &&
            std::fabs(node.transform.invScale - previous.invScale) < 0.000001f &&
            std::fabs(node.lodFade - previous.lodFade) < 0.000001f && previous.propertyBlockHash == blockHash)
            ++runCount;
        else
        {
            batcher.Flush();
            previous = {entry.material,
                        entry.shader,
                        subShader,
                        node.transform.transformType,
                        node.transform.invScale,
                        node.lodFade,
                        blockHash,
                        entry.lightmapIndex,
                        scaleOffset,
                        true};
            runCount = 0;
        }
        ApplyObjectScaleAndLODFade(device, node.lodFade, node.transform.invScale);
        renderer.ApplyCustomProperties(*entry.material, entry.shader, subShader);
        ForEachPassOfMode(entry, subShader, Fragmora::kLightModePrepassFinal,
                          [&](int pass)
                          {
                              const bool apply = pass != lastPass || runCount <= 1;
                              if (pass != lastPass)
                              {
                                  batcher.Flush();
                                  runCount = 0;
                              }
                              if (apply)
                              {
                                  ApplyLightmapState(lightmaps, entry.lightmapIndex, scaleOffset, false);
                                  // Nine coefficients for each of three colour channels, cleared
                                  // at each application, so an object without probes carries
                                  // nothing over from the one before and gets ambient light alone.
                                  float sh[27] = {};
                                  if (probesAvailable && UsesLightProbes(renderer))
                                  {
                                      Renderer& probeLit = static_cast<Renderer&>(renderer);
                                      float weights[4] = {};
                                      float extrusion = 0.0f;
                                      int cell = -1;
                                      probes->GetInterpolatedProbe(
                                          probeLit.GetLightProbePosition(node.transform.worldAABB.GetCenter()),
                                          &probeLit, sh, cell, weights, extrusion);
                                  }
                                  // The first three values are the constant terms of red, green
                                  // and blue, so ambient is added on top of the probe light and
                                  // does not replace it.
                                  for (int channel = 0; channel < 3; ++channel)
                                      sh[channel] += ambient[channel];
                                  SetSHConstants(sh);
                                  channels = entry.material->SetPassWithShader(pass, entry.shader, subShader);
                                  lastPass = pass;
                              }
                              if (channels != nullptr)
                                  batcher.Add(renderer, entry.subsetIndex, channels, node.transform.worldMatrix,
                                              node.transform.transformType);
                          });
    }
    // The last batch has to be drawn before sRGB conversion is switched off, or its colours would
    // be written unconverted.
    batcher.Flush();
    device.SetSRGBWrite(false);
}
