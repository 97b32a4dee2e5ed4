/*
 * Draws what one camera sees, from its cull results. Render has BuildEntries make an entry per
 * drawable material slot and split the entries by queue into an opaque and a transparent list; the
 * opaque list goes to the pre-pass, vertex-lit or forward loop, followed by the skybox, the
 * after-opaque image filters and the transparent list. Entries point into the cull results, which
 * must stay unchanged until drawing ends. Through QueueRenderables, other camera renderables such
 * as projectors are called as the drawing moves past their queue keys. Filter scripts can destroy
 * the camera and the loop, so a false result from RenderImageFilters ends the frame.
 */
#include "Runtime/Rendering/RenderLoop.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/CameraRender.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/LightManager.h"
#include "Runtime/Rendering/PrePassRenderLoop.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/ReplacementRender.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialProperties.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
bool IsFinite(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) != 0x7F800000u;
}

// The queue of a material slot: the material's own when set, else the drawn subshader's.
int EntryQueue(const Material& material, const Shader& shader, const Shader* replacement, int subShader)
{
    // A negative custom queue means none is set. A custom queue wins even under a replacement
    // shader: 3000 stays 3000 whatever the replacement's subshader says.
    if (material.GetCustomRenderQueue() >= 0)
        return material.GetCustomRenderQueue();
    // A replacement without a parsed form falls through to the queue of the material's own shader.
    if (replacement != nullptr)
        if (Fragmora::Shader* parsed = replacement->GetShaderLabShader())
            return parsed->GetSubShaderRenderQueue(subShader);
    if (Fragmora::Shader* parsed = shader.GetShaderLabShader())
        return parsed->GetDefaultRenderQueue();
    return 2000;
}
}

RenderLoop::RenderLoop(Camera& camera)
    : m_Camera(camera), m_OpaqueObjects(kMemDynamicArray), m_TransparentObjects(kMemDynamicArray)
{
    m_WorldToCamera.SetIdentity();
}

RenderLoop::~RenderLoop()
{
    // A filter's script may destroy the camera in the middle of its frame.
    ReleaseTempTextures();
}

// The loop takes over the release of the texture, so the caller must not release it as well. Null
// is ignored.
void RenderLoop::AddTempTexture(RenderTexture* texture)
{
    if (texture != nullptr)
        m_TempTextures.push_back(texture);
}

void RenderLoop::ReleaseTempTextures()
{
    for (RenderTexture* texture : m_TempTextures)
        RenderBufferManager::Get().ReleaseTempBuffer(texture);
    // Render ends with this call and the destructor repeats it; the emptied list keeps a texture
    // from being released twice.
    m_TempTextures.clear();
}

std::unique_ptr<CameraCullResults> RenderLoop::TakeCullResults()
{
    // The move leaves the member null, which lets KeepCullResults accept a record again. The
    // caller may receive null.
    return std::move(m_KeptCullResults);
}

void RenderLoop::KeepCullResults(std::unique_ptr<CameraCullResults> results)
{
    // A record already kept stays; the surplus one is destroyed with the parameter on return.
    if (m_KeptCullResults != nullptr || results == nullptr)
        return;
    // Only the arrays are worth keeping; the occlusion kit's buffers go now, as with a destroyed record.
    results->occlusion.reset();
    m_KeptCullResults = std::move(results);
}

void RenderLoop::PrepareFrame(bool skipQueueCallbacks, bool hasReplacementShader)
{
    m_WorldToCamera = m_Camera.GetWorldToCameraMatrix();
    m_CameraPosition = m_Camera.GetTransformPosition();
    m_TargetPixelRect = m_Camera.ComputeTargetPixelRect();
    const int sortMode = m_Camera.GetTransparencySortMode();
    // Mode 2 forces sorting by view depth and mode 1 sorting by distance from the camera; other
    // modes follow the camera's projection.
    m_SortOrthographic = sortMode == 2 ? true : sortMode == 1 ? false : m_Camera.GetOrthographic();
    m_SkipQueueCallbacks = skipQueueCallbacks;
    m_HasReplacementShader = hasReplacementShader;
    // The lists persist between frames, and their old entries point at nodes of earlier cull
    // results.
    m_OpaqueObjects.Clear();
    m_TransparentObjects.Clear();
}

void RenderLoop::BuildEntries(const CameraCullResults& results)
{
    Shader* replacement = results.replacementShader.Resolve();
    // Render has already set m_SkipQueueCallbacks; passing it in keeps that value.
    PrepareFrame(m_SkipQueueCallbacks, replacement != nullptr);
    // Renderers come in runs of one material: the material, its shader, queue and instance IDs are
    // resolved once per run (once resolved, nothing here runs code that could destroy or change them).
    int32_t lastReferenceID = 0;
    Material* lastReferenced = nullptr;
    struct MaterialRun
    {
        const Material* material = nullptr;
        Shader* shader = nullptr; // null: the material's slots draw nothing
        int subShader = -1;
        int16_t queue = 0;
        int32_t shaderInstanceID = 0;
        int32_t materialInstanceID = 0;
    } run;
    for (const VisibleNode& node : results.nodes)
    {
        BaseRenderer* renderer = node.renderer;
        // A zero scale makes the inverse scale infinite: nothing to draw.
        if (renderer == nullptr || !IsFinite(node.transform.invScale))
            continue;
        const Vector3f& center = node.transform.worldAABB.GetCenter();
        // Row 2 of the matrix applied to the centre. View space looks along negative z, so a
        // centre 10 units ahead has viewZ = -10 and a viewDepth of 10.
        const float viewZ = m_WorldToCamera.Get(2, 0) * center.x + m_WorldToCamera.Get(2, 1) * center.y +
                            m_WorldToCamera.Get(2, 2) * center.z + m_WorldToCamera.Get(2, 3);
        const Vector3f offset = center - m_CameraPosition;
        // Both forms are larger for nearer objects. The perspective one is the negated squared
        // distance, which orders like the distance without a square root: an offset of (3, 4, 0)
        // gives -25.
        const float distance =
            m_SortOrthographic ? viewZ : -(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        // A positive fudge makes the object count as farther away: 5 turns -25 into -30. In
        // perspective it therefore acts in squared units.
        const float sortDistance = distance - renderer->GetSortingFudge();
        // Slots is the renderer itself, as a Renderer when it is one (its slot reads are then direct).
        const auto addSlots = [&](const auto& slots)
        {
            const int materialCount = slots.GetMaterialCount();
            for (int slot = 0; slot < materialCount; ++slot)
            {
                const PPtr<Material> reference = slots.GetMaterial(slot);
                // ID 0 is also the starting value of lastReferenceID, so it never counts as a
                // match and is resolved each time.
                if (reference.GetInstanceID() != lastReferenceID || lastReferenceID == 0)
                {
                    lastReferenceID = reference.GetInstanceID();
                    lastReferenced = reference.Resolve();
                }
                Material* material = lastReferenced;
                // An empty slot is drawn with the default diffuse material and is skipped just
                // when that is missing too.
                if (material == nullptr)
                    material = Material::GetDefaultDiffuseMaterial();
                if (material == nullptr)
                    continue;
                // The resolved material is compared, not the reference, so neighbouring empty
                // slots share one run through the default material.
                if (material != run.material)
                {
                    // Starting from a fresh record keeps the previous material's shader from
                    // carrying over when nothing below fills it in.
                    run = MaterialRun();
                    run.material = material;
                    Shader* shader = material->GetShader();
                    int subShader = -1;
                    // Under a replacement, -1 means that no subshader fits this material and its
                    // slots are left out. Without one, -1 is simply the value the entries carry.
                    if (shader != nullptr && replacement != nullptr)
                        subShader = ReplacementSubShader(
                            *shader, {replacement, results.replacementTagID, results.hasReplacementTag});
                    if (shader != nullptr && (replacement == nullptr || subShader != -1))
                    {
                        run.shader = replacement != nullptr ? replacement : shader;
                        run.subShader = subShader;
                        run.queue = int16_t(EntryQueue(*material, *shader, replacement, subShader));
                        run.shaderInstanceID = run.shader->GetInstanceID();
                        run.materialInstanceID = material->GetInstanceID();
                    }
                }
                if (run.shader == nullptr)
                    continue;
                // The border queue itself, kLastOpaqueQueue, still counts as opaque.
                RenderObjectList& list =
                    run.queue > kLastOpaqueQueue ? m_TransparentObjects : m_OpaqueObjects;
                RenderObjectEntry* added = list.EmplaceBack();
                // When no entry can be added, this slot is dropped and the others go on.
                if (added == nullptr)
                    continue;
                RenderObjectEntry& entry = *added;
                entry.material = material;
                entry.queue = run.queue;
                entry.subsetIndex = uint16_t(slots.GetSubsetIndex(slot));
                entry.subShaderIndex = int16_t(run.subShader);
                entry.materialIndex = uint16_t(slot);
                entry.lightmapIndex = renderer->GetLightmapIndexByte();
                entry.distanceSortOrder = uint16_t(slots.GetDistanceSortingOrder());
                entry.staticBatchIndex = slots.GetStaticBatchIndex();
                entry.sortDistance = sortDistance;
                entry.viewDepth = -viewZ;
                // The address matters as well as the contents: NodeLightIndices derives the node's
                // index from it, so this must point into results.nodes and not at a copy.
                entry.node = &node;
                entry.shader = run.shader;
                entry.shaderInstanceID = run.shaderInstanceID;
                entry.materialInstanceID = run.materialInstanceID;
                const int32_t sortingKey = renderer->GetSortingKey();
                // The key packs the layer in its low and the order in its high 16 bits, both
                // signed: 0x00020001 is layer 1, order 2, and 0xFFFF0000 is layer 0, order -1.
                entry.sortingLayer = int16_t(sortingKey & 0xFFFF);
                entry.sortingOrder = int16_t(uint32_t(sortingKey) >> 16);
            }
        };
        // The cast relies on IsSceneRenderer being true just for objects that really are a
        // Renderer.
        if (renderer->IsSceneRenderer())
            addSlots(static_cast<const Renderer&>(*renderer));
        else
            addSlots(*renderer);
    }
}

void RenderLoop::Render(int renderingPath, const CameraCullResults& results, bool skipQueueCallbacks)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    const bool wireframe = device->GetWireframe();
    m_CullResults = &results;
    m_SkipQueueCallbacks = skipQueueCallbacks;
    BuildEntries(results);
    const bool linear = QueryPlayerColorSpace() == 1;

    // Any path other than forward and pre-pass is drawn vertex-lit.
    const bool vertexLit = renderingPath != kRenderPathForward && renderingPath != kRenderPathPrePass;
    // QueueRenderables reads this span, whose end is exclusive, so it has to be set before a loop
    // runs.
    m_QueueStart = 0;
    m_QueueEnd = kLastOpaqueQueue + 1;
    PrePassResults prePass;
    if (renderingPath == kRenderPathPrePass)
    {
        RenderObjectList leftover(kMemDynamicArray);
        PrePassRenderLoop::Render(*this, m_OpaqueObjects, leftover, results.activeLights, linear, prePass);
        // Objects the pre-pass loop hands back are drawn forward. The first true below skips the
        // depth texture for them, so they are added to the depth-normals texture alone.
        if (!leftover.Empty())
        {
            ForwardRenderLoopRender(*this, leftover, true, linear, false);
            RenderPrePassDepthTextures(prePass, leftover, true, true);
        }
    }
    else if (vertexLit)
        VertexLitRenderLoopRender(*this, m_OpaqueObjects, true, linear, true);
    else
        ForwardRenderLoopRender(*this, m_OpaqueObjects, true, linear, true);

    // In linear colour space sRGB writing is switched on around the skybox alone.
    device->SetSRGBWrite(linear);
    m_Camera.RenderSkybox();
    device->SetSRGBWrite(false);

    // The filters' scripts may destroy the camera, and this loop with it.
    if (!RenderImageFilters(m_Camera.GetCurrentTargetTexture(), true))
    {
        // After a false result this loop may no longer exist, so just locals are used here.
        // Temporary textures are then left to the destructor.
        device->SetWireframe(wireframe);
        return;
    }

    // Transparent objects of the pre-pass path draw with the forward loop.
    m_QueueStart = kLastOpaqueQueue + 1;
    m_QueueEnd = kTransparentQueueEnd;
    if (vertexLit)
        VertexLitRenderLoopRender(*this, m_TransparentObjects, false, linear, false);
    else
        ForwardRenderLoopRender(*this, m_TransparentObjects, false, linear, false);
    // On the other paths prePass was not filled in; without a depth texture the call returns at
    // once.
    RenderPrePassDepthTextures(prePass, m_TransparentObjects, false, false);

    // The results belong to the caller. A null pointer also stops QueueRenderables from calling
    // anything.
    m_CullResults = nullptr;
    ReleaseTempTextures();
    device->SetWireframe(wireframe);
}

void RenderLoop::RenderPrePassDepthTextures(const PrePassResults& prePass, const RenderObjectList& entries,
                                            bool skipDepthTexture, bool opaquePass)
{
    RenderTexture* depthTexture = prePass.depthTexture.Get();
    // The depth texture gates both parts: without it the depth-normals texture is not drawn
    // either.
    if (depthTexture == nullptr || entries.Empty())
        return;
    Camera& camera = m_Camera;
    const int setupFlags = opaquePass ? kRenderFlagSetTarget : kRenderFlagSetTarget | kRenderFlagFiltersFinalTarget;
    RenderTexture* target = camera.GetCurrentTargetTexture();
    // Depth comes from the camera's current target, or from the back buffer when there is no
    // target or it has no depth surface.
    RenderSurfaceHandle depth = target != nullptr ? target->GetDepthSurface() : nullptr;
    if (depth == nullptr)
        if (GfxDevice* device = CurrentGfxDevice())
            depth = device->GetBackBufferDepthSurface();
    // Bit 1 asks for the depth texture and bit 2 for depth-normals; mode 3 asks for both.
    const uint32_t mode = camera.GetDepthTextureMode();
    if (!skipDepthTexture && GetGraphicsCaps().hasNativeDepthTexture && (mode & 1u) != 0)
        if (Shader* shader = Camera::GetDepthTextureShader())
        {
            // A texture with its own depth is bound whole; otherwise its colour surface is paired
            // with the depth the scene was drawn into.
            if (prePass.depthTextureOwnsDepth)
                RenderTexture::SetActive(depthTexture, 0, -1, 0);
            else
            {
                RenderSurfaceHandle colour = depthTexture->GetColorSurface();
                RenderTexture::SetActiveSurfaces(1, &colour, depth, depthTexture, 0, -1, 0);
            }
            RenderEntriesWithReplacement(entries, *shader, "RenderType", m_WorldToCamera);
            // Activating the texture displaced the camera's target, and this sets the camera up
            // again for the drawing that follows.
            camera.SetupRender(setupFlags);
        }
    RenderTexture* depthNormalsTexture = prePass.depthNormalsTexture.Get();
    if (depthNormalsTexture != nullptr && (mode & 2u) != 0)
        if (Shader* shader = Camera::GetDepthNormalsTextureShader())
        {
            RenderSurfaceHandle colour = depthNormalsTexture->GetColorSurface();
            RenderTexture::SetActiveSurfaces(1, &colour, depth, depthNormalsTexture, 0, -1, 0);
            RenderEntriesWithReplacement(entries, *shader, "RenderType", m_WorldToCamera);
            camera.SetupRender(setupFlags);
        }
}

bool RenderLoop::RenderImageFilters(RenderTexture* target, bool opaqueOnly)
{
    Camera& camera = m_Camera;
    // The filters get the camera's ID and not a pointer, as their scripts may destroy it.
    const int32_t cameraID = camera.GetInstanceID();
    const bool usesTexture = camera.NeedsImageFilterTexture();
    // Nothing to run: no device calls at all.
    if (m_ImageFilters.Empty() && !usesTexture)
        return true;
    // A camera that drew straight onto the back buffer hands its picture over by a copy (none for a
    // group without filters: the final group's copy would replace it).
    const bool grab = !m_ImageFilters.Empty() && !usesTexture && camera.GetTargetTexture() == nullptr &&
                      camera.GetCurrentTargetTexture() == nullptr;
    const bool groupEmpty = (opaqueOnly ? m_ImageFilters.GetAfterOpaque() : m_ImageFilters.GetFinal()).empty();
    if (grab && !groupEmpty)
        if (RenderTexture* source = opaqueOnly ? m_ImageFilters.GetFirstTexture()
                                               : m_ImageFilters.GetTargetAfterOpaque(usesTexture, true))
        {
            const RectInt rect = RoundRectToIntRect(camera.ComputePixelRect(false));
            if (RenderTexture::CreateIfNeeded(source) != nullptr)
            {
                // The copy is cut to the texture's size: a 1920 wide view into a 1024 wide texture
                // copies 1024 columns.
                source->GrabFromFramebuffer(rect.x, rect.y, std::min(rect.width, source->GetWidth()),
                                            std::min(rect.height, source->GetHeight()));
                if (GfxDevice* device = CurrentGfxDevice())
                    source->CorrectTexelSizeSign(device->UsesOpenGLTextureCoords());
            }
        }
    // On false neither the camera nor this loop may be touched again, so the return comes before
    // the next use of camera.
    if (!m_ImageFilters.Run(cameraID, target, usesTexture, opaqueOnly, grab, camera.IsHDRThisFrame()))
        return false;
    // Later drawing has to land in the texture the final filters start from. With grab the camera
    // stays on the back buffer, which is copied again for the final group.
    if (opaqueOnly && !grab)
        if (RenderTexture* next = m_ImageFilters.GetTargetAfterOpaque(usesTexture, true))
            camera.SetCurrentTargetTexture(next);
    return true;
}

void InvokeCameraRenderables(int from, int to, const CameraCullResults& results)
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr || from > to)
        return;
    const RenderManager::RenderableMap& map = manager->GetRenderables();
    // Both ends are inclusive. The list is a copy, because a callback may add or remove
    // renderables and so invalidate iterators into the map.
    std::vector<std::pair<int32_t, Renderable*>> due(map.lower_bound(from), map.upper_bound(to));
    for (const auto& entry : due)
    {
        // An earlier callback may have removed or destroyed this one, so its pointer is merely
        // compared until it is found under the same key. Renderables added meanwhile are not
        // called in this pass.
        const auto range = manager->GetRenderables().equal_range(entry.first);
        if (std::any_of(range.first, range.second,
                        [&](const auto& listed) { return listed.second == entry.second; }))
            entry.second->RenderRenderable(results);
    }
}

QueueRenderables::QueueRenderables(const RenderLoop& loop)
    : m_Loop(loop), m_InvokedUpTo(loop.GetQueueStart()), m_LastQueue(loop.GetQueueStart())
{
}

// Must be called with rising queues. From a start of 0, Enter(2000) calls keys 0 to 2000 and
// Enter(2450) calls 2001 to 2450. Entering the same queue again gives an empty range and calls
// nothing.
void QueueRenderables::Enter(int queue)
{
    if (!m_Loop.SkipsQueueCallbacks() && m_Loop.GetCullResults() != nullptr)
    {
        InvokeCameraRenderables(m_InvokedUpTo, queue, *m_Loop.GetCullResults());
        m_InvokedUpTo = queue + 1;
        // Renderables set device state of their own. The flag is raised even if none was due, as
        // the call does not report it.
        m_StateMayHaveChanged = true;
    }
    m_LastQueue = queue;
}

// Covers the keys after the last queue entered; when no object was drawn, that is the whole span.
// The queue end is exclusive, hence the -1.
void QueueRenderables::Finish()
{
    if (!m_Loop.SkipsQueueCallbacks() && m_Loop.GetCullResults() != nullptr)
        InvokeCameraRenderables(m_InvokedUpTo, m_Loop.GetQueueEnd() - 1, *m_Loop.GetCullResults());
}

// The reference points into the vector and is valid until the next append, which may move the
// elements.
ForwardObjectData& AppendForwardObjectData(std::vector<ForwardObjectData>& objects,
                                           const RenderObjectEntry& entry)
{
    BaseRenderer& renderer = *entry.node->renderer;
    ForwardObjectData& object = objects.emplace_back();
    object.invScale = entry.node->transform.invScale;
    object.lodFade = entry.node->lodFade;
    // Both start at -1; the entry's own subshader index is not copied.
    object.lightBlockOffset = -1;
    object.subShaderIndex = -1;
    object.renderer = &renderer;
    object.transform = &entry.node->transform;
    object.material = entry.material;
    object.shader = entry.shader;
    object.staticallyBatched = entry.staticBatchIndex != 0;
    // Scale 1 and offset 0 leave the lightmap coordinates of batched geometry as they are.
    object.lightmapScaleOffset =
        object.staticallyBatched ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : renderer.GetLightmapTilingOffset();
    object.propertyBlockHash = renderer.GetPropertyBlockHash();
    object.queue = entry.queue;
    object.subsetIndex = entry.subsetIndex;
    object.lightmapIndex = entry.lightmapIndex;
    object.rendererType = renderer.GetRendererType();
    object.hasCustomProperties = renderer.GetCustomProperties() != nullptr;
    return object;
}

// The lights of all nodes lie in one array, and node i owns the part from starts[i] up to starts[i
// + 1]. With starts {0, 2, 5}, node 1 has 3 indices beginning at position 2. One start more than
// there are nodes is needed for the last node's end; if the sizes disagree, the result is null and
// 0.
void NodeLightIndices(const CameraCullResults* results, const VisibleNode& node, const int32_t*& indices,
                      int& count)
{
    indices = nullptr;
    count = 0;
    if (results == nullptr || results->nodes.empty() ||
        results->lightIndexStarts.size() != results->nodes.size() + 1)
        return;
    const size_t index = size_t(&node - results->nodes.data());
    if (index >= results->nodes.size())
        return;
    indices = results->lightIndices.data() + results->lightIndexStarts[index];
    count = results->lightIndexStarts[index + 1] - results->lightIndexStarts[index];
}

// Render may run scripts that destroy the loop, so a caller must make sure it still exists before
// using it afterwards.
void DoRenderLoop(RenderLoop& loop, int renderingPath, const CameraCullResults& results,
                  bool skipQueueCallbacks)
{
    loop.Render(renderingPath, results, skipQueueCallbacks);
}
