#include "Runtime/Rendering/IntermediateRenderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/Memory/FixedBlockPool.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderLoopHelpers.h"
#include "Runtime/Rendering/RendererScene.h"

#include <new>

namespace
{
constexpr size_t kIntermediatePoolBubbleSize = 65536;
FixedBlockPool* s_MeshRendererPool = nullptr;
FixedBlockPool* s_SortedMeshRendererPool = nullptr;

template <class T, class... Args>
T* MakeFromPool(FixedBlockPool*& pool, Args&&... args)
{
    void* block = pool != nullptr ? pool->Allocate(sizeof(T)) : ::operator new(sizeof(T));
    return block != nullptr ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void ReturnToPool(FixedBlockPool* pool, T* renderer)
{
    renderer->~T();
    if (pool != nullptr)
        pool->Free(renderer);
    else
        ::operator delete(renderer);
}

IntermediateRenderers& ListFor(Camera* camera)
{
    return camera != nullptr ? camera->GetIntermediateRenderers() : GetRendererScene().GetIntermediateRenderers();
}
}

void InitIntermediateRendererPools()
{
    if (s_MeshRendererPool != nullptr)
        return;
    s_MeshRendererPool = new FixedBlockPool(false, "MeshIntermediateRenderer", sizeof(MeshIntermediateRenderer),
                                            kIntermediatePoolBubbleSize, kMemRenderer);
    s_SortedMeshRendererPool =
        new FixedBlockPool(false, "MeshIntermediateRendererWithDistanceSortingOrder",
                           sizeof(MeshIntermediateRendererWithDistanceSortingOrder), kIntermediatePoolBubbleSize,
                           kMemRenderer);
}

void CleanupIntermediateRendererPools()
{
    delete s_MeshRendererPool;
    delete s_SortedMeshRendererPool;
    s_MeshRendererPool = nullptr;
    s_SortedMeshRendererPool = nullptr;
}

IntermediateRenderer::~IntermediateRenderer()
{
    m_IsVisible = false;
    m_CustomProperties = nullptr;
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localAABB, PPtr<Material> material,
                                      int layer, bool castShadows, bool receiveShadows)
{
    m_Material = material;
    m_Layer = uint32_t(layer) > 31 ? 0 : uint32_t(layer);
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    m_TransformInfo.worldMatrix = matrix;
    float uniformScale = 1.0f;
    m_TransformInfo.transformType = int32_t(matrix.GetScaleKind(uniformScale, 0.00001f));
    m_TransformInfo.invScale = 1.0f / uniformScale;
    m_TransformInfo.localAABB = localAABB;
    TransformAABB(localAABB, matrix, m_TransformInfo.worldAABB);
    RendererBecameVisible();
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

void IntermediateRenderer::UseEmbeddedPropertyBlock()
{
    m_CustomProperties = &m_Properties;
    ComputePropertyBlockHash();
}

void MeshIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localAABB,
                                          PPtr<Material> material, int layer, bool castShadows, bool receiveShadows,
                                          int subMeshIndex)
{
    m_Mesh.Set(mesh);
    if (mesh != nullptr && (subMeshIndex < 0 || uint32_t(subMeshIndex) >= mesh->GetSubMeshCount()))
        subMeshIndex = 0;
    m_SubMeshIndex = subMeshIndex;
    IntermediateRenderer::Initialize(matrix, localAABB, material, layer, castShadows, receiveShadows);
}

void MeshIntermediateRenderer::Render(int, const VertexChannelAssigns& channels)
{
    Mesh* mesh = m_Mesh.Get();
    if (mesh == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        if (GfxDevice* device = CurrentGfxDevice())
            device->SetMaterialProperties(m_CustomProperties->GetDeviceRecords());
    DrawMeshSubset(channels, *mesh, m_SubMeshIndex);
}

void MeshIntermediateRenderer::OnMeshLost()
{
    m_Mesh.Set(nullptr);
}

Mesh* MeshIntermediateRenderer::GetMesh() const
{
    return m_Mesh.Get();
}

void MeshIntermediateRenderer::Release()
{
    ReturnToPool(s_MeshRendererPool, this);
}

void MeshIntermediateRendererWithDistanceSortingOrder::Release()
{
    ReturnToPool(s_SortedMeshRendererPool, this);
}

void IntermediateRenderers::Add(IntermediateRenderer* renderer, int layer)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer->GetWorldAABB());
}

void IntermediateRenderers::ClearFrom(size_t first)
{
    for (size_t i = first; i < m_Nodes.size(); ++i)
        static_cast<IntermediateRenderer*>(m_Nodes[i].renderer)->Release();
    if (first < m_Nodes.size())
    {
        m_Nodes.resize(first);
        m_Bounds.resize(first);
    }
}

void IntermediateRenderers::NotifyAll(int event)
{
    for (SceneNode& node : m_Nodes)
    {
        auto* renderer = static_cast<IntermediateRenderer*>(node.renderer);
        if (event == kIntermediateMeshLost)
            renderer->OnMeshLost();
        else if (event == kIntermediateMeshChanged)
            renderer->OnMeshChanged();
    }
}

MeshIntermediateRenderer* CreateMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material,
                                                         int layer, bool castShadows, bool receiveShadows,
                                                         int subMeshIndex, Camera* camera)
{
    const AABB bounds = mesh != nullptr ? mesh->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    auto* renderer = MakeFromPool<MeshIntermediateRenderer>(s_MeshRendererPool);
    if (renderer == nullptr)
        return nullptr;
    renderer->Initialize(matrix, mesh, bounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    ListFor(camera).Add(renderer, renderer->GetLayer());
    return renderer;
}

MeshIntermediateRenderer* CreateSortedMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, int16_t order,
                                                               const AABB& localAABB, PPtr<Material> material,
                                                               int layer, bool castShadows, bool receiveShadows,
                                                               int subMeshIndex, Camera* camera)
{
    auto* renderer = MakeFromPool<MeshIntermediateRendererWithDistanceSortingOrder>(s_SortedMeshRendererPool, order);
    if (renderer == nullptr)
        return nullptr;
    renderer->Initialize(matrix, mesh, localAABB, material, layer, castShadows, receiveShadows, subMeshIndex);
    ListFor(camera).Add(renderer, renderer->GetLayer());
    return renderer;
}
