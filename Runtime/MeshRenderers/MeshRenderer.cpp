/*
 * Draws the mesh a MeshFilter hands to its renderer, alone or in batches. The renderer keeps the
 * resolved mesh and sits in that mesh's user list, and mesh and transform messages set flags that
 * CheckMeshForRendering acts on later. That method answers the shared mesh or, under non-uniform
 * scale, a private copy with the scale applied. RenderBatch walks a list of instances and splits
 * it into static runs, dynamic runs and single draws, each helper reporting how many instances it
 * used up.
 */
#include "Runtime/MeshRenderers/MeshRenderer.h"

#include "Runtime/MeshRenderers/MessageForwarding.h"
#include "Runtime/MeshRenderers/RendererAnimationBinding.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/MeshRenderers/MessageForwarding.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/BatchInstance.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/RenderLoopHelpers.h"
#include "Runtime/Shaders/PropertyOverrideBlock.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

OVRIN_IMPLEMENT_OBJECT_CLASS(MeshRenderer)

namespace
{
constexpr int kTransformChangedScale = 8;
constexpr float kScaleTolerance = 1e-5f;
constexpr unsigned kScaledMeshHideFlags = 13;
constexpr int kTopologyStrip = 1;
constexpr int kTopologyLineStrip = 4;

// Indices a sub-mesh adds to a batch: a strip's first instance one more, each further one three
// more (the degenerate joins).
uint32_t BatchIndexCount(const SubMesh& subMesh, bool first)
{
    if (subMesh.topology != kTopologyStrip)
        return subMesh.indexCount;
    // Strips of 10 and 20 indices thus count as 11 + 23 = 34.
    return subMesh.indexCount + (first ? 1 : 3);
}

MeshRenderer* RendererOf(const BatchInstance& instance)
{
    // An unchecked cast: it relies on the batch function being registered for kRendererTypeMesh,
    // so that the instances are mesh renderers.
    return static_cast<MeshRenderer*>(static_cast<Renderer*>(instance.renderer));
}

// What RenderBatch needs of an instance, looked up once. The device buffer is taken only where the
// instance draws from it: a dynamic batch copies the mesh's own vertices, so a mesh rewritten every
// frame and always batched is never uploaded.
struct InstanceMesh
{
    Mesh* mesh = nullptr;
    VBO* buffer = nullptr;
    const SubMesh* subMesh = nullptr;
    uint32_t usedChannels = 0;
};

InstanceMesh LookUp(const BatchInstance& instance, uint32_t channelMask)
{
    InstanceMesh found;
    found.mesh = RendererOf(instance)->GetMeshForRendering();
    if (found.mesh == nullptr)
        return found;
    found.subMesh = GetSubMeshClamped(*found.mesh, instance.subsetIndex);
    // The channels the shader asks for and the mesh really has; instances can share a batch only
    // when this mask is equal.
    found.usedChannels = channelMask & found.mesh->GetAvailableChannels();
    return found;
}

bool HasGeometry(const InstanceMesh& found)
{
    return found.mesh != nullptr && found.subMesh != nullptr;
}

// The instance's mesh in its device buffer, uploaded when it changed; false when it has none.
bool TakeBuffer(InstanceMesh& found, uint32_t channelMask)
{
    if (HasGeometry(found))
        found.buffer = found.mesh->GetSharedVBO(channelMask);
    return found.buffer != nullptr;
}

void SetRendererProperties(GfxDevice& device, const BatchInstance& instance)
{
    if (PropertyOverrideBlock* block = instance.renderer->GetCustomProperties())
        device.SetMaterialProperties(block->GetDeviceRecords());
}

// One drawable instance of a run whose first instance is first, its mesh and sub-mesh already
// looked up (clamped as DrawMeshSubsetRange clamps).
void DrawOne(GfxDevice& device, const BatchInstance& instance, const BatchInstance& first,
             const InstanceMesh& found, const VertexChannelAssigns& channels)
{
    // Takes the property block of the run's first instance, while the matrix and transform type
    // below are the instance's own.
    SetRendererProperties(device, first);
    device.SetWorldMatrixAndType(instance.worldMatrix.GetPtr(), instance.transformType);
    const SubMesh& part = *found.subMesh;
    found.buffer->DrawVBO(channels, part.firstByte, part.indexCount, part.topology, part.firstVertex,
                          part.vertexCount);
}

void DrawOneByOne(GfxDevice& device, const BatchInstance* instances, int count, const VertexChannelAssigns& channels)
{
    for (int i = 0; i < count; ++i)
    {
        InstanceMesh found = LookUp(instances[i], channels.sourceMask);
        if (TakeBuffer(found, channels.sourceMask))
            DrawOne(device, instances[i], instances[0], found, channels);
    }
}

// A run of statically batched instances of one mesh; answers how many instances it took.
int DrawStaticRun(GfxDevice& device, const BatchInstance* instances, int count, const VertexChannelAssigns& channels,
                  const InstanceMesh& first)
{
    const MeshRenderer& renderer = *RendererOf(instances[0]);
    const int key = renderer.GetStaticBatchIndex();
    uint32_t indexTotal = BatchIndexCount(*first.subMesh, true);
    int run = 1;
    for (; run < count; ++run)
    {
        const BatchInstance& next = instances[run];
        if (next.transformType != instances[0].transformType || RendererOf(next)->GetStaticBatchIndex() != key)
            break;
        InstanceMesh found = LookUp(next, channels.sourceMask);
        // One static batch draws from a single device buffer with one topology and one vertex
        // layout, so the first instance that differs in any of these ends the run. It is not lost:
        // RenderBatch starts again from it.
        if (!TakeBuffer(found, channels.sourceMask) || found.subMesh->topology != first.subMesh->topology || found.buffer != first.buffer ||
            found.usedChannels != first.usedChannels)
            break;
        const uint32_t added = BatchIndexCount(*found.subMesh, false);
        if (indexTotal + added > uint32_t(GetStaticBatchIndexLimit()))
            break;
        indexTotal += added;
    }
    // A single instance gains nothing from batching, and without indices in memory there is
    // nothing for StaticBatchMesh to read. The instances counted so far are drawn separately, and
    // the full run is still reported as used.
    if (run < 2 || first.mesh->GetIndexBuffer().empty())
    {
        DrawOneByOne(device, instances, run, channels);
        return run;
    }
    device.BeginStaticBatching(channels, first.subMesh->topology);
    for (int i = 0; i < run; ++i)
    {
        // Every instance of the run draws a sub-mesh of the first instance's mesh.
        const SubMesh* subMesh = GetSubMeshClamped(*first.mesh, instances[i].subsetIndex);
        // Indices are two bytes each, so the byte offset is halved: firstByte 600 starts at index
        // 300, counted from the pointer of sub-mesh 0.
        device.StaticBatchMesh(subMesh->firstVertex, subMesh->vertexCount, first.mesh->GetSubMeshIndexPointer(0),
                               subMesh->firstByte / 2, subMesh->indexCount);
    }
    device.EndStaticBatching(*first.buffer, instances[0].worldMatrix.GetPtr(), instances[0].transformType,
                             int(first.usedChannels));
    // Inserted after the batch has ended, so the fence the mesh keeps comes after the draw that
    // uses its buffer.
    first.mesh->SetRenderFence(device.InsertCPUFence());
    return run;
}

// A run of small meshes copied into one dynamic batch; answers how many instances it took.
int DrawDynamicRun(GfxDevice& device, const BatchInstance* instances, int count, const VertexChannelAssigns& channels,
                   const InstanceMesh& first)
{
    const uint32_t mask = channels.sourceMask;
    uint32_t vertexTotal = first.subMesh->vertexCount;
    uint32_t indexTotal = BatchIndexCount(*first.subMesh, true);
    int run = 1;
    for (; run < count; ++run)
    {
        const BatchInstance& next = instances[run];
        // An instance with a static batch index ends the run, leaving it to the static path of
        // RenderBatch.
        if (next.transformType != instances[0].transformType || RendererOf(next)->GetStaticBatchIndex() != 0)
            break;
        const InstanceMesh found = LookUp(next, mask);
        if (!HasGeometry(found) || found.subMesh->topology != first.subMesh->topology ||
            !CanDynamicBatchMesh(*found.mesh, mask, found.subMesh->vertexCount) || found.usedChannels != first.usedChannels)
            break;
        const uint32_t vertices = vertexTotal + found.subMesh->vertexCount;
        const uint32_t indices = indexTotal + BatchIndexCount(*found.subMesh, false);
        // The vertex total must stay below its limit, while the index total may reach its own. The
        // sums are tested before they are stored, so the totals still describe the accepted
        // instances when the loop breaks.
        if (vertices >= kDynamicBatchVertexLimit || indices > kDynamicBatchIndexLimit)
            break;
        vertexTotal = vertices;
        indexTotal = indices;
    }
    // Nothing to copy, but the run is still reported, so the caller moves past these instances.
    if (vertexTotal == 0 || indexTotal == 0)
        return run;
    if (run < 2)
    {
        // The looked-up entry has no device buffer yet, as dynamic candidates are tested without
        // one. A lone instance is drawn from its buffer, so it is fetched now.
        InstanceMesh alone = first;
        if (TakeBuffer(alone, mask))
            DrawOne(device, instances[0], instances[0], alone, channels);
        return run;
    }
    // Taken ahead of the batch so that each mesh can be marked while it is copied; the fence
    // itself is inserted after the batch ends.
    const uint32_t fence = device.GetNextCPUFence();
    device.BeginDynamicBatching(channels, first.usedChannels, vertexTotal, indexTotal, first.subMesh->topology);
    for (int i = 0; i < run; ++i)
    {
        const InstanceMesh found = LookUp(instances[i], mask);
        VertexBufferData vertices = {};
        // Asks for the first instance's channels, which the run check made equal for each instance
        // here.
        found.mesh->FillVertexBufferData(vertices, first.usedChannels);
        if (!VertexDataHoldsVertices(vertices, found.subMesh->firstVertex, found.subMesh->vertexCount,
                                     first.usedChannels))
        {
            ErrorStringObjectFormat(found.mesh->GetInstanceID(),
                                    "Mesh '%s' has a sub-mesh past its vertex data; it is left out of the batch",
                                    found.mesh->GetName());
            continue;
        }
        found.mesh->SetRenderFence(fence);
        device.DynamicBatchMesh(instances[i].worldMatrix.GetPtr(), vertices, found.subMesh->firstVertex,
                                found.subMesh->vertexCount, found.mesh->GetSubMeshIndexPointer(0),
                                found.subMesh->firstByte / 2, found.subMesh->indexCount);
    }
    // The whole run shares this type, since a differing one ends it. The change below clears the
    // two low bits and sets the second: type 5 becomes 6, while type 4 stays as it is.
    int transformType = instances[run - 1].transformType;
    // Batched vertices are in world space already: a uniform scale is handed on as non-uniform, so
    // that the device renormalises the normals.
    if ((transformType & 1) != 0)
        transformType = (transformType & ~3) | 2;
    device.EndDynamicBatching(transformType);
    device.InsertCPUFence();
    return run;
}

void HandMeshToRenderer(MeshFilter& filter, bool onlyWhenDifferent)
{
    // The filter must be attached to a game object, as the pointer is used unchecked. With
    // onlyWhenDifferent set, a renderer that already refers to the same mesh is left alone.
    auto* renderer = static_cast<MeshRenderer*>(filter.GetGameObjectPtr()->FindComponentOfClassID(MeshRenderer::kClassID));
    if (renderer != nullptr && (!onlyWhenDifferent || !(renderer->GetSharedMeshPPtr() == filter.GetSharedMeshPPtr())))
        renderer->SetCachedMesh(filter.GetSharedMeshPPtr());
}

void InitializeMeshRendererClass()
{
    AddMeshFilterHandOff(&HandMeshToRenderer);
    SetBatchRenderFunction(kRendererTypeMesh, &MeshRenderer::RenderBatch);
    if (MessageRegistry* registry = MessageRegistry::Get())
    {
        registry->RegisterHandler(MeshRenderer::kClassID, kMsgOnTransformChanged, &ForwardIntegerMessage<MeshRenderer, &MeshRenderer::OnTransformChanged>,
                                  kMessageParameterInteger);
        registry->RegisterHandler(MeshRenderer::kClassID, kMsgOnDidModifyMeshBounds,
                                  &ForwardMessage<MeshRenderer, &MeshRenderer::OnMeshBoundsChanged>, 0);
        registry->RegisterHandler(MeshRenderer::kClassID, kMsgOnDidModifyMeshDelete,
                                  &ForwardMessage<MeshRenderer, &MeshRenderer::OnMeshDeleted>, 0);
        registry->RegisterHandler(MeshRenderer::kClassID, kMsgOnDidModifyMesh,
                                  &ForwardMessage<MeshRenderer, &MeshRenderer::OnMeshChanged>, 0);
    }
}
}

// An index past the end takes the last sub-mesh: with two sub-meshes, index 5 gives sub-mesh 1. A
// negative index or a mesh without sub-meshes gives null, which callers must test.
const SubMesh* GetSubMeshClamped(const Mesh& mesh, int index)
{
    const uint32_t count = mesh.GetSubMeshCount();
    if (count == 0 || index < 0)
        return nullptr;
    return &mesh.GetSubMesh(std::min(uint32_t(index), count - 1));
}

// Batching copies vertices and indices from memory, so compressed streams and missing indices rule
// a mesh out. The last test limits the copied data: 100 vertices with mask 13, which has three
// bits set, count as 300.
bool CanDynamicBatchMesh(const Mesh& mesh, uint32_t channelMask, uint32_t vertexCount)
{
    if (mesh.GetStreamCompression() != 0 || mesh.GetIndexBuffer().empty() || vertexCount > kDynamicBatchMaxMeshVertices)
        return false;
    return vertexCount * uint32_t(std::popcount(channelMask)) <= kDynamicBatchMaxVertexChannels;
}

MeshRenderer::MeshRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(label, mode), m_MeshUserNode(this)
{
    m_RendererType = kRendererTypeMesh;
}

MeshRenderer::~MeshRenderer()
{
    FreeScaledMesh();
    // Leaves the mesh's user list, which would otherwise keep a node inside a destroyed renderer.
    m_MeshUserNode.RemoveFromList();
}

void MeshRenderer::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::Deactivate(int mode)
{
    Super::Deactivate(mode);
    FreeScaledMesh();
}

void MeshRenderer::SetCachedMesh(PPtr<Mesh> mesh)
{
    m_MeshReference = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_MeshReference.Resolve();
    // Handing over the same mesh again changes nothing, so the static batch and any scaled copy
    // survive.
    if (mesh == m_CachedMesh)
        return;
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices(); // it leaves any static batch of the old mesh
    // Both flags are needed: one makes the next check look at the scale, the other stops it from
    // reusing a copy made from the old mesh.
    m_ScaleCheckPending = true;
    m_MeshChanged = true;
    m_CachedMesh = mesh;
    MarkTransformChanged();
    // The node is a member and can sit in one list at a time, so it leaves the old mesh before
    // joining the new one.
    m_MeshUserNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddUser(m_MeshUserNode);
}

Mesh* MeshRenderer::CheckMeshForRendering()
{
    if (m_CachedMesh == nullptr)
        return nullptr;
    // A copy destroyed by another is made again.
    if (m_ScaledMesh != nullptr && m_ScaledMesh->mesh.Get() == nullptr)
    {
        m_ScaledMesh.reset();
        m_ScaleCheckPending = true;
    }
    // The answer stands until a scale or mesh change sets the flag. A renderer with subset
    // indices, as in a static batch, does not get its scale examined here.
    if (!m_ScaleCheckPending || !GetSubsetIndices().empty())
        return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh.Get() : m_CachedMesh;
    m_ScaleCheckPending = false;
    Transform* transform = GetRenderingTransform();
    Matrix4x4f world, scale;
    float uniformScale = 1.0f;
    const int kind = transform != nullptr ? int(transform->GetWorldMatrixAndScaleKind(world, scale, uniformScale)) : 0;
    // Only non-uniform scale needs a copy; without a transform kind is 0 and the shared mesh is
    // used. An empty mesh has no vertices to transform.
    if ((kind & kTransformNonUniformScale) == 0 || m_CachedMesh->GetVertexCount() == 0)
    {
        FreeScaledMesh();
        m_MeshChanged = false;
        return m_CachedMesh;
    }
    if (m_ScaledMesh != nullptr && !m_MeshChanged)
    {
        bool same = true;
        // Compares all sixteen elements, so a scale of 1.000005 against a stored 1 keeps the copy.
        // This spares a rebuild when a transform reports a scale change that hardly alters the
        // matrix.
        for (int i = 0; i < 16; ++i)
            same &= std::fabs(m_ScaledMesh->scale.GetPtr()[i] - scale.GetPtr()[i]) <= kScaleTolerance;
        if (same)
            return m_ScaledMesh->mesh.Get();
    }
    if (m_ScaledMesh == nullptr)
    {
        Mesh* copy = CreateObjectFromCode<Mesh>(kMemBaseObject, 4);
        copy->SetHideFlags(kScaledMeshHideFlags);
        m_ScaledMesh = std::make_unique<ScaledMesh>();
        m_ScaledMesh->mesh.Reset(copy);
    }
    m_MeshChanged = false;
    // Remembers the scale the copy is made with, for the comparison at the next check. The
    // existing mesh object is refilled, so it is created just once as long as it lives.
    m_ScaledMesh->scale = scale;
    Mesh* copy = m_ScaledMesh->mesh.Get();
    copy->CopyTransformedFrom(*m_CachedMesh, scale);
    return copy;
}

void MeshRenderer::FreeScaledMesh()
{
    m_ScaledMesh.reset(); // deletes the copy if it still lives
    // With no copy and no check pending, CheckMeshForRendering answers the shared mesh until the
    // flag is set again.
    m_ScaleCheckPending = false;
}

void MeshRenderer::UpdateLocalAABB()
{
    AABB& bounds = m_TransformInfo.localAABB;
    if (m_CachedMesh == nullptr)
    {
        bounds = AABB::zero;
        return;
    }
    // Without subset indices the renderer draws the mesh as a whole, so the mesh's own bounds
    // serve.
    if (GetSubsetIndices().empty())
    {
        bounds = m_CachedMesh->GetBounds();
        return;
    }
    // A mesh without sub-meshes draws nothing, so it bounds nothing.
    if (GetMaterialCount() == 1)
    {
        const SubMesh* subMesh = GetSubMeshClamped(*m_CachedMesh, GetSubsetIndex(0));
        bounds = subMesh != nullptr ? subMesh->localAABB : AABB::zero;
        return;
    }
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Starts inside out so that the first box sets both corners. Boxes centred at 0 and 4 with
    // extent 1 give low -1 and high 5 on that axis, hence centre 2 and extent 3.
    Vector3f low(kInfinity, kInfinity, kInfinity), high(-kInfinity, -kInfinity, -kInfinity);
    bool any = false;
    for (int i = 0; i < GetMaterialCount(); ++i)
    {
        const SubMesh* subMesh = GetSubMeshClamped(*m_CachedMesh, GetSubsetIndex(i));
        if (subMesh == nullptr)
            continue;
        any = true;
        const AABB& box = subMesh->localAABB;
        low = Min(low, box.GetCenter() - box.GetExtent());
        high = Max(high, box.GetCenter() + box.GetExtent());
    }
    bounds = any ? AABB((low + high) * 0.5f, (high - low) * 0.5f) : AABB::zero;
}

void MeshRenderer::Render(int subsetIndex, const VertexChannelAssigns& channels)
{
    Mesh* mesh = GetMeshForRendering();
    GfxDevice* device = CurrentGfxDevice();
    if (mesh == nullptr || device == nullptr)
        return;
    if (PropertyOverrideBlock* block = GetCustomProperties())
        device->SetMaterialProperties(block->GetDeviceRecords());
    DrawMeshSubset(channels, *mesh, subsetIndex);
}

uint32_t MeshRenderer::GetMeshKey() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetRuntimeMeshID() : 0;
}

int MeshRenderer::GetStaticBatchIndexOfSubsets() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetInstanceID() : 0;
}

bool MeshRenderer::CanJoinBatch(bool dynamicBatching) const
{
    return GetStaticBatchIndex() != 0 || dynamicBatching;
}

void MeshRenderer::OnTransformChanged(int changeMask)
{
    // Moving or turning the object leaves a scaled copy valid, since only the scale matrix goes
    // into it; the bounds need refreshing in either case.
    if ((changeMask & kTransformChangedScale) != 0)
        m_ScaleCheckPending = true;
    MarkTransformChanged();
}

void MeshRenderer::OnMeshBoundsChanged()
{
    MarkTransformChanged();
}

void MeshRenderer::OnMeshChanged()
{
    // Forces the copy to be refilled even if the scale is unchanged, because its vertices came
    // from the old mesh data.
    m_MeshChanged = true;
    m_ScaleCheckPending = true;
    MarkTransformChanged();
}

void MeshRenderer::RenderBatch(const BatchInstance* instances, int count, const VertexChannelAssigns& channels)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr || count <= 0)
        return;
    SetRendererProperties(*device, instances[0]);
    const bool dynamicBatching = DynamicBatchingEnabled();
    // Each path moves at forward by at least one, because both run helpers count the first
    // instance; a helper that returned 0 would loop here forever.
    for (int at = 0; at < count;)
    {
        const BatchInstance& current = instances[at];
        InstanceMesh found = LookUp(current, channels.sourceMask);
        if (!HasGeometry(found))
        {
            ++at;
            continue;
        }
        // Tested before dynamic batching, so an instance with a static batch index never takes the
        // dynamic path. Without a device buffer it is passed over.
        if (RendererOf(current)->GetStaticBatchIndex() != 0)
        {
            if (TakeBuffer(found, channels.sourceMask))
                at += DrawStaticRun(*device, instances + at, count - at, channels, found);
            else
                ++at;
            continue;
        }
        const SubMesh& subMesh = *found.subMesh;
        // The run helper adds its first instance without testing it, so the limits for that one
        // are checked here. Line strips are kept out, as the index counts provide joins only for
        // kTopologyStrip.
        if (dynamicBatching && CanDynamicBatchMesh(*found.mesh, channels.sourceMask, subMesh.vertexCount) &&
            BatchIndexCount(subMesh, true) < kDynamicBatchIndexLimit && subMesh.topology != kTopologyLineStrip)
        {
            at += DrawDynamicRun(*device, instances + at, count - at, channels, found);
            continue;
        }
        // What fits neither kind of batch is drawn alone from its device buffer, with its own
        // property block.
        if (TakeBuffer(found, channels.sourceMask))
            DrawOne(*device, current, current, found, channels);
        ++at;
    }
}

void RegisterClassCallbacks_MeshRenderer()
{
    // The renderers' material-slot curves bind once the first renderer class of this area is up.
    RegisterClassCallbacks(MeshRenderer::kClassID, &MeshRenderer::RegisterClass, &InitializeMeshRendererClass,
                           &RegisterRendererAnimationBinding, &UnregisterRendererAnimationBinding);
}
