// The drawing side of a canvas: the render list rebuilt from the hierarchy (masks and nested
// canvases in place), the absolute depths, the preparation that syncs renderers and rebuilds
// batches, the bounds, and the two roads to the screen (one-frame renderers handed to cameras, or
// the overlay drawn directly).

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/TagManager.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/IntermediateRenderer.h"
#include "Runtime/Rendering/RenderLoopHelpers.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialProperties.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasManager.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "Runtime/UICanvas/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace
{
// Orders sibling nested canvases by sorting layer (outside overlay mode), then sorting order, then
// their place in the parent's render list. The draw loops take m_NestedCanvases one after another
// in this order as they meet placeholders, so it decides which nested canvas fills which gap.
bool CompareNestedCanvases(const Canvas* a, const Canvas* b)
{
    if (a->GetEffectiveRenderMode() != kRenderModeScreenSpaceOverlay &&
        a->GetSortingLayerValue() != b->GetSortingLayerValue())
        return a->GetSortingLayerValue() < b->GetSortingLayerValue();
    if (a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    const float orderA = a->GetNestedOrder();
    const float orderB = b->GetNestedOrder();
    // A nested order of -1 means that the last list rebuild gave the canvas no placeholder. Such a
    // canvas goes behind the placed ones: 3 against -1 is true, -1 against 3 is false. Two at -1
    // compare as equal both ways, as std::sort requires.
    if (orderA == -1.0f || orderB == -1.0f)
        return orderA != -1.0f && orderB == -1.0f;
    return orderA < orderB;
}

// The collected renderers, kept between rebuilds so that a rebuild allocates only when it grows.
ComponentPtrArray& CollectedRenderers()
{
    // One array serves every canvas, so a rebuild clears it on entry and again when done. No
    // renderer pointer may be read from it between rebuilds.
    static ComponentPtrArray renderers;
    return renderers;
}

bool IsFiniteBox(const AABB& box)
{
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) && std::isfinite(e.x) &&
           std::isfinite(e.y) && std::isfinite(e.z);
}
} // namespace

// Fills the placeholder that keeps a nested canvas's place among its parent's entries, with the
// nested rect as its area. Without a transform the matrix falls back to identity, and without a
// RectTransform the rect is a zero one.
void Canvas::FillNestedCanvasEntry(Canvas& nested, CanvasRenderEntry& entry, int32_t position)
{
    InitRenderEntry(entry);
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    if (Transform* transform = nested.QueryComponent<Transform>())
        transform->GetLocalToWorldMatrix(localToWorld);
    Matrix4x4f::MultiplyAffine(nested.m_RenderData.canvasMatrix, localToWorld, entry.canvasMatrix);
    Rectf rect(0, 0, 0, 0);
    if (RectTransform* rectTransform = nested.QueryComponent<RectTransform>())
        rect = rectTransform->GetRect();
    // A rect may have a negative width or height, so the corners are sorted: x 10 with width -4
    // gives a minimum of 6 and a maximum of 10.
    entry.localBoundsMin = Vector3f(std::min(rect.x, rect.x + rect.width), std::min(rect.y, rect.y + rect.height), 0);
    entry.localBoundsMax = Vector3f(std::max(rect.x, rect.x + rect.width), std::max(rect.y, rect.y + rect.height), 0);
    // The box is passed on as centre and half size (6 to 10 becomes centre 8, extent 2). All
    // corners are transformed, so a rotated rect still gets an axis-aligned box that encloses it.
    AABB box;
    TransformAABBCorners(AABB((entry.localBoundsMin + entry.localBoundsMax) * 0.5f,
                              (entry.localBoundsMax - entry.localBoundsMin) * 0.5f),
                         entry.canvasMatrix, box);
    const Vector3f min = box.GetMin();
    const Vector3f max = box.GetMax();
    entry.canvasRect = Rectf(min.x, min.y, max.x - min.x, max.y - min.y);
    entry.isNestedCanvas = 1;
    entry.orderIndex = position;
}

// Collects the renderers below this canvas, attaches them in hierarchy order with mask ends and
// nested placeholders between them, then sorts the nested canvases and numbers the depths. The
// sort needs the nested orders given during the walk, and AssignDepths needs the sorted list, so
// these steps can't be swapped.
void Canvas::RebuildRenderList()
{
    ComponentPtrArray& renderers = CollectedRenderers();
    renderers.Clear();
    if (GameObject* gameObject = GetGameObjectPtr())
        CollectComponentsOfClassRecursive(*gameObject, CanvasRenderer::kClassID, renderers);
    CanvasRenderData::DetachAll(m_RenderData);
    // The reset lets the walk below tell the first renderer of a nested canvas from later ones. A
    // nested canvas that the walk doesn't place keeps -1.
    for (Canvas* nested : m_NestedCanvases)
        nested->m_NestedOrder = -1.0f;
    int32_t placed = 0;
    // Masks still open, innermost last. Closing from the back makes the mask-end entries mirror
    // the starts: A then B opened gives B's end before A's.
    std::vector<CanvasRenderer*> masks;
    auto closeMask = [&]() {
        masks.back()->AttachToCanvas(*this, kCanvasEntryMaskEnd);
        masks.pop_back();
    };
    for (size_t i = 0; i < renderers.Size(); ++i)
    {
        auto* renderer = static_cast<CanvasRenderer*>(renderers[i]);
        Transform* transform = renderer->QueryComponent<Transform>();
        // Closes the masks whose subtree the walk has left. With mask M, its child A and M's
        // sibling B, M stays open for A and gets its end entry just before B is attached. A second
        // renderer on the mask's own transform is not inside it, and a missing transform on either
        // side closes the mask too.
        while (!masks.empty() && masks.back() != renderer)
        {
            Transform* maskTransform = masks.back()->QueryComponent<Transform>();
            if (maskTransform != nullptr && transform != nullptr && transform->IsChildOf(*maskTransform) &&
                transform != maskTransform)
                break;
            closeMask();
        }
        int32_t mode = kCanvasEntryNormal;
        if (renderer->GetIsMask())
        {
            masks.push_back(renderer);
            mode = kCanvasEntryMask;
        }
        Canvas* found = renderer->AttachToCanvas(*this, mode);
        if (found == nullptr || found == this)
            continue;
        // The nested canvas directly below this one that the renderer belongs to.
        Canvas* nested = found;
        // Climbs from the renderer's own canvas to the ancestor right below this one. For this >
        // N1 > N2 and a renderer in N2, it goes from N2 to N1 and stops. If the chain ends without
        // meeting this canvas, the test below drops it.
        while (nested->m_ParentCanvas != nullptr && nested->m_ParentCanvas != this)
            nested = nested->m_ParentCanvas;
        // One placeholder per nested canvas, at its first renderer. A canvas that overrides
        // sorting gets none, since it isn't drawn at its hierarchy position.
        if (nested->m_ParentCanvas != this || nested->m_OverrideSorting || nested->m_NestedOrder != -1.0f)
            continue;
        // The size is read before AppendEntry grows the list, so position is the index of the new
        // placeholder.
        const int32_t position = int32_t(m_RenderData.entries.size());
        FillNestedCanvasEntry(*nested, CanvasRenderList::AppendEntry(m_RenderData.entries), position);
        nested->m_NestedOrder = float(placed++);
    }
    // Masks whose subtree reaches the end of the walk have met no later renderer to close them.
    while (!masks.empty())
        closeMask();
    renderers.Clear();
    std::sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), &CompareNestedCanvases);
    AssignDepths();
    m_RenderData.batchesDirty = true;
    m_RenderData.listDirty = false;
}

// Numbering restarts at 0 from the sorting canvas, not from this one, because a changed renderer
// count here shifts the depth of everything that follows under the same sorting canvas.
void Canvas::AssignDepths()
{
    int32_t depth = 0;
    GetSortingCanvas().AssignDepthsRecursive(depth);
}

// Numbers this canvas's renderers and those of its nested canvases in one running count. A gap
// between position and a handle's entryIndex is taken as nested canvases. With handles at entries
// 0 and 2 and a nested canvas of two renderers, the first handle gets 0, the nested ones 1 and 2,
// and the second handle 3.
void Canvas::AssignDepthsRecursive(int32_t& depth)
{
    size_t position = 0;
    size_t next = 0;
    for (CanvasRenderDataHandle* handle : m_RenderData.handles)
    {
        // A null handle still takes up a list position, so it is counted, but it uses no depth.
        if (handle == nullptr)
        {
            ++position;
            continue;
        }
        while (position < size_t(handle->entryIndex) && next < m_NestedCanvases.size())
        {
            m_NestedCanvases[next++]->AssignDepthsRecursive(depth);
            ++position;
        }
        handle->absoluteDepth = depth++;
        ++position;
    }
    // Nested canvases that no gap before a handle took up, such as those behind the last handle,
    // are numbered at the end.
    while (next < m_NestedCanvases.size())
        m_NestedCanvases[next++]->AssignDepthsRecursive(depth);
}

// Brings the list, the renderer data and the batches up to date, in that order, and answers
// whether there is any sub-mesh to walk. Syncing before the flags are tested lets whatever a sync
// marks be handled in this same call. Tints are written in place only if nothing else calls for a
// rebuild, and a tint that can't be placed turns into a rebuild.
bool Canvas::Prepare()
{
    const float alpha = GetCanvasGroupAlpha();
    if (m_RenderData.listDirty)
        RebuildRenderList();
    if (CanvasManager* manager = GetCanvasManager())
        manager->ProcessDirtyRenderers(this);
    // A new canvas alpha tints every entry anew: that, like any change but a tint, rebuilds.
    const bool sameAlpha = alpha == m_BuiltAlpha || (std::isnan(alpha) && std::isnan(m_BuiltAlpha));
    if (!m_RenderData.batchesDirty && sameAlpha && !m_RenderData.retintEntries.empty() &&
        !RetintChangedEntries(alpha))
        m_RenderData.batchesDirty = true;
    m_RenderData.retintEntries.clear();
    if (m_RenderData.batchesDirty || !sameAlpha)
    {
        // An alpha of 0, below 0 or NaN fails the comparison, so the canvas is built from no
        // entries. The NaN case in sameAlpha keeps such a canvas from being rebuilt on each call.
        const int32_t count = alpha > 0.0f ? int32_t(m_RenderData.entries.size()) : 0;
        CanvasBatchBuilder::Rebuild(m_RenderData.entries.data(), count, alpha, m_Batches, &m_EntryPlacements);
        m_BuiltAlpha = alpha;
        m_RenderData.batchesDirty = false;
        // The cached bounds of the canvases above include this one, so they go stale along with
        // it.
        SetBoundsDirtyUpwards();
    }
    // Sub-meshes marked as skipped count as well, so a canvas with nothing but placeholders still
    // goes through the loop that draws its nested canvases.
    size_t subMeshes = 0;
    for (const auto& [index, record] : m_Batches)
        subMeshes += record.GetSubMeshCount();
    return subMeshes > 0;
}

// Writes changed colours into the meshes of the last build. Stopping halfway with false leaves
// some entries tinted already, which does no harm because Prepare then rebuilds everything.
bool Canvas::RetintChangedEntries(float alpha)
{
    if (!(alpha > 0.0f))
        return true; // nothing was built to tint
    for (int32_t index : m_RenderData.retintEntries)
    {
        // The cast turns a negative index into a huge one, so a single comparison per array covers
        // both ends of the range.
        if (size_t(index) >= m_RenderData.entries.size() || size_t(index) >= m_EntryPlacements.size())
            return false;
        if (!CanvasBatchBuilder::Retint(m_RenderData.entries[size_t(index)], m_EntryPlacements[size_t(index)], alpha,
                                        m_Batches))
            return false;
    }
    return true;
}

// Joins the boxes of this canvas's own meshes, leaving nested canvases out. With no records the
// result is the empty box that the join started from.
AABB Canvas::GetLocalBatchBounds() const
{
    MinMaxAABB box;
    for (const auto& [index, record] : m_Batches)
        box = MinMaxAABB::FromUnion(box, MinMaxAABB(CanvasBatchBuilder::GetBatchMeshBounds(record)));
    return box.ToAABB();
}

// Joins the own box with those of all nested canvases, recursively, and keeps the result until
// m_BoundsDirty is set again. Every rebuild in Prepare must therefore mark the bounds dirty.
AABB Canvas::GetHierarchicalBounds()
{
    if (m_BoundsDirty)
    {
        MinMaxAABB box;
        if (!m_Batches.empty())
            box = MinMaxAABB(GetLocalBatchBounds());
        for (Canvas* nested : m_NestedCanvases)
            box = MinMaxAABB::FromUnion(box, MinMaxAABB(nested->GetHierarchicalBounds()));
        m_CachedBounds = box;
        m_BoundsDirty = false;
    }
    return m_CachedBounds.ToAABB();
}

// Hands the batches to a camera and draws nested canvases where their placeholders lie. The order
// counter is shared by reference through the recursion: own batch, placeholder, own batch with one
// nested batch gives 1, 2 and 3 when it starts at 0.
void Canvas::Draw(Camera* camera, uint16_t& order)
{
    const bool has = Prepare();
    if (!has && m_NestedCanvases.empty())
        return;
    // No sub-mesh means no placeholder to meet in the loop below, so the nested canvases are drawn
    // straight from the list.
    if (!has)
    {
        for (Canvas* nested : m_NestedCanvases)
            nested->Draw(camera, order);
        return;
    }
    GameObject* gameObject = GetGameObjectPtr();
    const int layer = gameObject != nullptr ? gameObject->GetLayer() : 0;
    const Matrix4x4f matrix = GetRootLocalToWorld();
    size_t next = 0;
    for (const auto& [index, record] : m_Batches)
        for (size_t i = 0; i < record.GetSubMeshCount(); ++i)
        {
            if (record.subMeshSkip[i] != 0)
            {
                if (next < m_NestedCanvases.size())
                    m_NestedCanvases[next++]->Draw(camera, order);
                continue;
            }
            ++order;
            AddBatchRenderer(record, int(i), matrix, layer, camera, order);
        }
}

// Queues one sub-mesh as a renderer. It takes its bounds from the root canvas and its sorting
// layer and order from the sorting canvas, so batches of nested canvases share those with their
// parents and differ by the order argument.
void Canvas::AddBatchRenderer(const CanvasBatchMesh& record, int subMesh, const Matrix4x4f& matrix, int layer,
                              Camera* camera, uint16_t order)
{
    // An override-sorting canvas can be drawn before its root was ever batched: its box is then
    // empty, and an empty box would give the renderer non-finite bounds. A zero box at the root's
    // origin keeps it finite; the renderer is culled by the camera like any other of that place.
    AABB bounds = GetRootCanvas().GetHierarchicalBounds();
    if (!IsFiniteBox(bounds))
        bounds = AABB::zero;
    MeshIntermediateRenderer* renderer = CreateSortedMeshIntermediateRenderer(
        matrix, record.mesh.Get(), int16_t(order), bounds, PPtr<Material>(record.subMeshMaterials[size_t(subMesh)]), layer,
        false, false, subMesh, camera);
    if (renderer == nullptr)
        return;
    // The block is copied into the renderer because the record owns the original and a later
    // rebuild may delete it.
    if (const PropertyOverrideBlock* block = record.subMeshProperties[size_t(subMesh)])
    {
        renderer->GetEmbeddedPropertyBlock() = *block;
        renderer->UseEmbeddedPropertyBlock();
    }
    Canvas& sorting = GetSortingCanvas();
    const int32_t layerValue = TagManager::SortingLayerValueFromUniqueID(sorting.m_SortingLayerID);
    // The sorting order fills the upper 16 bits and the layer value the lower 16: order 2 in layer
    // 1 gives 0x00020001. Going through uint16_t keeps a negative layer value from spilling its
    // sign bits into the upper half.
    renderer->SetSortingKey(int32_t((uint32_t(uint16_t(sorting.m_SortingOrder)) << 16) | uint32_t(uint16_t(layerValue))));
}

// Maps the screen rectangle to clip space, with the origin at the bottom left: on a width of 800,
// x 0 becomes -1, 400 becomes 0 and 800 becomes 1. Depths from -1000 to 1000 fit in the range. The
// root's transform is multiplied in here, which is why SetOverlayMatrices leaves world and view at
// identity.
Matrix4x4f Canvas::GetOverlayProjection()
{
    const float right = CanvasScreenWidth();
    const float top = CanvasScreenHeight();
    constexpr float zNear = -1000.0f, zFar = 1000.0f;
    Matrix4x4f ortho;
    for (int i = 0; i < 16; ++i)
        ortho[i] = 0.0f;
    ortho[0] = 2.0f / right;
    ortho[5] = 2.0f / top;
    ortho[10] = -2.0f / (zFar - zNear);
    ortho[12] = -right / right;
    ortho[13] = -top / top;
    ortho[14] = -(zFar + zNear) / (zFar - zNear);
    ortho[15] = 1.0f;
    m_OverlayProjection = ortho * GetRootLocalToWorld();
    return m_OverlayProjection;
}

void Canvas::SetOverlayMatrices()
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    device->SetProjectionMatrix(GetOverlayProjection());
    device->SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    device->SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

// Draws one sub-mesh at once on the current device, running the passes of the active sub-shader
// whose light mode is 0. A missing material, shader or device draws nothing.
void Canvas::DrawBatchSubMesh(const CanvasBatchMesh& record, int subMesh)
{
    Material* material = ResolveInstanceIDAs<Material>(record.subMeshMaterials[size_t(subMesh)]);
    GfxDevice* device = CurrentGfxDevice();
    // A mesh left empty by the vertex limit lists sub-meshes it does not have: nothing to draw.
    Mesh* mesh = record.mesh.Get();
    if (material == nullptr || device == nullptr || mesh == nullptr || uint32_t(subMesh) >= mesh->GetSubMeshCount())
        return;
    Shader* shader = material->GetShader();
    Fragmora::Shader* parsed = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (parsed == nullptr)
        return;
    const Fragmora::SubShader& active = parsed->GetActiveSubShader();
    for (int p = 0; p < active.GetPassCount(); ++p)
    {
        if (active.GetPass(p)->GetLightMode() != 0)
            continue;
        const VertexChannelAssigns* channels = material->SetPass(p, parsed->GetActiveSubShaderIndex());
        if (channels == nullptr)
            continue;
        // The overrides go in after SetPass so that they apply on top of what the material has
        // just set, and again for each pass because each one has its own SetPass.
        if (const PropertyOverrideBlock* block = record.subMeshProperties[size_t(subMesh)])
            device->SetMaterialProperties(block->GetDeviceRecords());
        DrawMeshSubset(*channels, *mesh, subMesh);
    }
}

// Walks batches and placeholders as Draw does, but draws immediately instead of queueing
// renderers. Without a device the canvases are still prepared.
void Canvas::DrawOverlayCanvas()
{
    const bool has = Prepare();
    if (!has && m_NestedCanvases.empty())
        return;
    GfxDevice* device = CurrentGfxDevice();
    if (device != nullptr)
        device->SetSRGBWrite(QueryPlayerColorSpace() == 1);
    if (!has)
        for (Canvas* nested : m_NestedCanvases)
            nested->DrawOverlayCanvas();
    else
    {
        size_t next = 0;
        for (const auto& [index, record] : m_Batches)
            for (size_t i = 0; i < record.GetSubMeshCount(); ++i)
            {
                if (record.subMeshSkip[i] != 0)
                {
                    if (next < m_NestedCanvases.size())
                        m_NestedCanvases[next++]->DrawOverlayCanvas();
                    continue;
                }
                // Set again for every sub-mesh, because a nested canvas drawn in between may have
                // left its own matrices on the device.
                SetOverlayMatrices();
                DrawBatchSubMesh(record, int(i));
            }
    }
    if (device != nullptr)
        device->SetSRGBWrite(false);
}
