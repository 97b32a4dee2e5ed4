#include "Runtime/Terrain/TerrainRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/MeshTexture/Mesh/VertexData.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Memory/FixedBlockPool.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/PatchIndices.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
constexpr int kPatchVertexCount = Heightmap::kPatchSize * Heightmap::kPatchSize;
// Position, normal and texture coordinate, interleaved.
constexpr uint32_t kPatchVertexStride = 32;


// One-frame patch renderers come from a pool of their own, made on first use and kept.
FixedBlockPool& QuadTreeNodeRendererPool()
{
    static FixedBlockPool* s_Pool = [] {
        auto* pool = new FixedBlockPool(false, "QuadTreeNodeRenderer", sizeof(QuadTreeNodeRenderer), 65536, kMemTerrain);
        RegisterFixedBlockPool(pool);
        return pool;
    }();
    return *s_Pool;
}
} // namespace

TerrainRenderer::TerrainRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_Position(position), m_TerrainData(terrainData), m_LightmapIndex(lightmapIndex)
{
    if (TerrainData* data = m_TerrainData.Resolve())
    {
        m_Scale = data->GetHeightmap().GetScale();
        m_Levels = data->GetHeightmap().GetLevels();
    }
    m_SplatMaterials = std::make_unique<SplatMaterials>(m_TerrainData);
    BuildNodes();
}

TerrainRenderer::~TerrainRenderer()
{
    DetachSubmittedRenderers();
    m_SplatMaterials.reset();
    for (QuadTreeNode& node : m_Nodes)
        ReleaseVertexBuffer(node);
    DeleteFreeVertexBuffers();
}

bool TerrainRenderer::HasPatchesOf(const Heightmap& heightmap) const
{
    // The renderer indexes its own copy of the levels: a heightmap of another shape waits for
    // ReloadAll, and one not set yet (no samples, no per-patch data) has nothing to draw.
    const size_t patches = static_cast<size_t>(Heightmap::PatchCountForLevels(m_Levels));
    return heightmap.GetLevels() == m_Levels && m_Levels >= 0 && m_Levels <= Heightmap::kMaxLevels &&
           heightmap.GetPrecomputedErrors().size() == patches && heightmap.GetMinMaxPatchHeights().size() == patches &&
           heightmap.GetHeights().size() ==
               static_cast<size_t>(heightmap.GetWidth()) * static_cast<size_t>(heightmap.GetHeight()) &&
           !heightmap.GetHeights().empty();
}

int TerrainRenderer::PatchIndex(int x, int y, int level) const
{
    int index = x + y * (1 << (m_Levels - level));
    for (int i = 0; i < level; ++i)
        index += 1 << (2 * (m_Levels - i));
    return index;
}

void TerrainRenderer::DetachSubmittedRenderers()
{
    for (QuadTreeNodeRenderer* renderer : std::vector<QuadTreeNodeRenderer*>(m_Submitted))
        renderer->SetNode(nullptr, nullptr);
    m_Submitted.clear();
}

void TerrainRenderer::BuildNodes()
{
    DetachSubmittedRenderers();
    m_Nodes.clear();
    TerrainData* data = m_TerrainData.Resolve();
    if (data == nullptr)
        return;
    const Heightmap& heightmap = data->GetHeightmap();
    if (!HasPatchesOf(heightmap))
        return;
    m_Nodes.assign(static_cast<size_t>(PatchIndex(0, 0, m_Levels) + 1), QuadTreeNode{});
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int side = 1 << (m_Levels - level);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                QuadTreeNode& node = NodeAt(x, y, level);
                node.x = x;
                node.y = y;
                node.level = level;
                node.maximumError = heightmap.GetPrecomputedError(x, y, level);
                node.worldBounds = heightmap.GetPatchBounds(x, y, level);
                node.worldBounds.GetCenter() += m_Position;
            }
    }
}

void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right,
                                   TerrainRenderer* bottom)
{
    m_Left = left;
    m_Top = top;
    m_Right = right;
    m_Bottom = bottom;
}

const HeightmapNeighbourhood& TerrainRenderer::GetNeighbourhood()
{
    TerrainData* data = m_TerrainData.Resolve();
    m_Neighbourhood.heightmap = data != nullptr ? &data->GetHeightmap() : nullptr;
    // One step across each border is all the normals read.
    auto linkOf = [](TerrainRenderer* neighbour) -> const HeightmapNeighbourhood* {
        if (neighbour == nullptr)
            return nullptr;
        TerrainData* neighbourData = neighbour->m_TerrainData.Resolve();
        neighbour->m_Neighbourhood.heightmap = neighbourData != nullptr ? &neighbourData->GetHeightmap() : nullptr;
        return &neighbour->m_Neighbourhood;
    };
    m_Neighbourhood.left = linkOf(m_Left);
    m_Neighbourhood.right = linkOf(m_Right);
    m_Neighbourhood.top = linkOf(m_Top);
    m_Neighbourhood.bottom = linkOf(m_Bottom);
    return m_Neighbourhood;
}

float TerrainRenderer::ComputeDistanceFactor(float fieldOfViewDegrees, float nearClip, float pixelHeight,
                                             float pixelError)
{
    const float t = std::tan(fieldOfViewDegrees * 0.5f / 360.0f * 2.0f * 3.14159265358979f);
    // A pixel error of 0 gives +infinity: every patch splits to the finest level allowed.
    return (nearClip / std::fabs(nearClip * t)) / (2.0f * pixelError / pixelHeight);
}

void TerrainRenderer::SelectLOD(Camera& camera, int maximumLOD, float pixelError, float basemapDistance)
{
    const float distanceFactor = ComputeDistanceFactor(camera.GetFieldOfView(), camera.GetNear(),
                                                       camera.ComputePixelRect().height, pixelError);
    Vector3f position;
    if (GameObject* gameObject = camera.GetGameObjectPtr())
        if (Transform* transform = gameObject->FindTransform())
            position = transform->GetPosition();
    SelectLOD(position, distanceFactor, maximumLOD, basemapDistance);
}

void TerrainRenderer::SelectLOD(const Vector3f& cameraPosition, float distanceFactor, int maximumLOD,
                                float basemapDistance)
{
    m_MaximumLevel = maximumLOD < 0 ? 0 : std::min(maximumLOD, m_Levels);
    m_DistanceFactor = distanceFactor;
    m_CameraPosition = cameraPosition;
    m_BasemapDistanceSqr = basemapDistance * basemapDistance;
    if (!m_Nodes.empty())
        SelectNode(m_Nodes.back());
}

float TerrainRenderer::SquaredDistanceTo(const AABB& bounds) const
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float excess = std::fabs(m_CameraPosition[axis] - bounds.GetCenter()[axis]) - bounds.GetExtent()[axis];
        if (excess > 0.0f)
            sum += excess * excess;
    }
    return sum;
}

void TerrainRenderer::SelectNode(QuadTreeNode& node)
{
    const float distanceSqr = SquaredDistanceTo(node.worldBounds);
    const float error = node.maximumError * m_DistanceFactor;
    if (distanceSqr > error * error || node.level <= m_MaximumLevel)
    {
        MakeDrawnLeaf(node);
        return;
    }
    node.state = kQuadTreeNodeSplit;
    for (int child = 0; child < 4; ++child)
        SelectNode(NodeAt(2 * node.x + (child & 1), 2 * node.y + (child >> 1), node.level - 1));
}

void TerrainRenderer::MakeDrawnLeaf(QuadTreeNode& node)
{
    node.state = kQuadTreeNodeDrawn;
    if (SquaredDistanceTo(node.worldBounds) < m_BasemapDistanceSqr)
        node.flags |= kQuadTreeNodeNear;
    else
        node.flags &= static_cast<uint8_t>(~kQuadTreeNodeNear);
    CoverDescendants(node);
}

void TerrainRenderer::CoverDescendants(QuadTreeNode& node)
{
    if (node.level == 0)
        return;
    for (int child = 0; child < 4; ++child)
    {
        QuadTreeNode& descendant = NodeAt(2 * node.x + (child & 1), 2 * node.y + (child >> 1), node.level - 1);
        // A subtree already covered stays covered below.
        if (descendant.state == kQuadTreeNodeCovered)
            continue;
        descendant.state = kQuadTreeNodeCovered;
        CoverDescendants(descendant);
    }
}

QuadTreeNode* TerrainRenderer::FindNode(int x, int y, int level)
{
    TerrainRenderer* owner = nullptr;
    return FindNode(x, y, level, owner);
}

QuadTreeNode* TerrainRenderer::FindNode(int x, int y, int level, TerrainRenderer*& owner)
{
    owner = nullptr;
    if (level < 0)
        return nullptr;
    TerrainRenderer* renderer = this;
    // At most one border is crossed.
    for (int crossing = 0; crossing < 2; ++crossing)
    {
        if (renderer->m_Levels < level || renderer->m_Nodes.empty())
            return nullptr;
        const int n = 1 << (renderer->m_Levels - level);
        if (x >= 0 && x < n && y >= 0 && y < n)
        {
            owner = renderer;
            return &renderer->NodeAt(x, y, level);
        }
        if (crossing == 1)
            return nullptr;
        if (x == -1 && renderer->m_Left != nullptr)
        {
            renderer = renderer->m_Left;
            x = (1 << (renderer->m_Levels - level)) - 1;
        }
        else if (x == n && renderer->m_Right != nullptr)
        {
            renderer = renderer->m_Right;
            x = 0;
        }
        else if (y == n && renderer->m_Top != nullptr)
        {
            renderer = renderer->m_Top;
            y = 0;
        }
        else if (y == -1 && renderer->m_Bottom != nullptr)
        {
            renderer = renderer->m_Bottom;
            y = (1 << (renderer->m_Levels - level)) - 1;
        }
        else
            return nullptr;
        if (renderer->m_Levels < level)
            return nullptr;
    }
    return nullptr;
}

namespace
{
// Same-level neighbour offsets in direction order: left, right, top, bottom.
constexpr int kQuadTreeStepX[4] = {-1, 1, 0, 0};
constexpr int kQuadTreeStepY[4] = {0, 0, 1, -1};
} // namespace

void TerrainRenderer::EnforceNeighborLevels()
{
    if (!m_Nodes.empty())
        EnforceNode(m_Nodes.back());
}

void TerrainRenderer::EnforceNode(QuadTreeNode& node)
{
    if (node.state == kQuadTreeNodeCovered)
        return;
    if (node.state == kQuadTreeNodeSplit)
    {
        for (int child = 0; child < 4; ++child)
            EnforceNode(NodeAt(2 * node.x + (child & 1), 2 * node.y + (child >> 1), node.level - 1));
        return;
    }
    for (int direction = 0; direction < 4; ++direction)
    {
        TerrainRenderer* owner = nullptr;
        QuadTreeNode* neighbour =
            FindNode(node.x + kQuadTreeStepX[direction], node.y + kQuadTreeStepY[direction], node.level, owner);
        if (neighbour == nullptr || neighbour->state != kQuadTreeNodeCovered || neighbour->level >= owner->m_Levels)
            continue;
        QuadTreeNode& parent = owner->NodeAt(neighbour->x / 2, neighbour->y / 2, neighbour->level + 1);
        if (parent.state == kQuadTreeNodeCovered)
            owner->ForceIntoView(parent);
    }
}

void TerrainRenderer::ForceIntoView(QuadTreeNode& node)
{
    if (node.level >= m_Levels)
        return;
    QuadTreeNode& parent = NodeAt(node.x / 2, node.y / 2, node.level + 1);
    if (parent.state == kQuadTreeNodeCovered)
        ForceIntoView(parent);
    if (parent.state != kQuadTreeNodeDrawn)
        return;
    for (int child = 0; child < 4; ++child)
        MakeDrawnLeaf(NodeAt(2 * parent.x + (child & 1), 2 * parent.y + (child >> 1), parent.level - 1));
    parent.state = kQuadTreeNodeSplit;
    for (int child = 0; child < 4; ++child)
        EnforceNode(NodeAt(2 * parent.x + (child & 1), 2 * parent.y + (child >> 1), parent.level - 1));
}

int TerrainRenderer::ComputeEdgeMask(const QuadTreeNode& node)
{
    int mask = 0;
    for (int direction = 0; direction < 4; ++direction)
    {
        const QuadTreeNode* neighbour =
            FindNode(node.x + kQuadTreeStepX[direction], node.y + kQuadTreeStepY[direction], node.level);
        if (neighbour == nullptr || neighbour->state != kQuadTreeNodeCovered)
            mask |= 1 << direction;
    }
    return mask;
}

void TerrainRenderer::Render(Camera* camera, int layer, bool castShadows, Material* templateMaterial)
{
    m_Layer = layer;
    m_Camera = camera;
    m_CastShadows = castShadows;
    m_SplatPassMaterials = m_SplatMaterials->GetSplatMaterials(templateMaterial, m_SplatPassCount);
    m_BaseMapMaterial = m_SplatMaterials->GetBaseMapMaterial(templateMaterial);
    // A heightmap reshaped since the nodes were built is drawn again after ReloadAll.
    TerrainData* data = m_TerrainData.Resolve();
    if (!m_Nodes.empty() && data != nullptr && HasPatchesOf(data->GetHeightmap()))
        RenderNode(m_Nodes.back());
}

void TerrainRenderer::RenderNode(QuadTreeNode& node)
{
    if (node.state == kQuadTreeNodeDrawn)
    {
        const int mask = ComputeEdgeMask(node);
        if (node.previousState != kQuadTreeNodeDrawn)
        {
            ReleaseVertexBuffer(node);
            if (TerrainData* data = m_TerrainData.Resolve())
                node.localBounds = data->GetHeightmap().GetPatchBounds(node.x, node.y, node.level);
            node.flags |= kQuadTreeNodeVerticesStale | kQuadTreeNodeIndicesStale;
            node.edgeMask = mask;
        }
        else
        {
            // An error of +infinity marks a patch whose heights changed.
            if (node.maximumError == std::numeric_limits<float>::infinity())
                node.flags |= kQuadTreeNodeVerticesStale;
            if (mask != node.edgeMask)
            {
                node.flags |= kQuadTreeNodeIndicesStale;
                node.edgeMask = mask;
            }
        }
        DrawNode(node);
        if (node.previousState == kQuadTreeNodeSplit)
            ReleaseChildSubtrees(node);
    }
    else if (node.state == kQuadTreeNodeSplit)
    {
        if (node.previousState == kQuadTreeNodeDrawn)
            ReleaseVertexBuffer(node);
        for (int child = 0; child < 4; ++child)
            RenderNode(NodeAt(2 * node.x + (child & 1), 2 * node.y + (child >> 1), node.level - 1));
    }
    else
    {
        if (node.previousState == kQuadTreeNodeDrawn)
            ReleaseVertexBuffer(node);
        else if (node.previousState == kQuadTreeNodeSplit)
            ReleaseChildSubtrees(node);
    }
    node.previousState = node.state;
}

void TerrainRenderer::DrawNode(QuadTreeNode& node)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    const bool near = (node.flags & kQuadTreeNodeNear) != 0;
    const int passes = near ? m_SplatPassCount : 1;
    for (int pass = 0; pass < passes; ++pass)
    {
        Material* material = near ? m_SplatPassMaterials[pass] : m_BaseMapMaterial;
        QuadTreeNodeRenderer* renderer = QuadTreeNodeRenderer::Create(
            matrix, node.localBounds, PPtr<Material>(material), m_Layer, m_CastShadows, true, m_Camera);
        if (renderer == nullptr)
            return;
        renderer->SetNode(this, &node);
        renderer->SetLightmapIndex(m_LightmapIndex);
    }
}

void TerrainRenderer::ReleaseChildSubtrees(QuadTreeNode& node)
{
    if (node.level == 0)
        return;
    for (int child = 0; child < 4; ++child)
        ReleaseSubtree(NodeAt(2 * node.x + (child & 1), 2 * node.y + (child >> 1), node.level - 1));
}

void TerrainRenderer::ReleaseSubtree(QuadTreeNode& node)
{
    if (node.previousState == kQuadTreeNodeSplit)
        ReleaseChildSubtrees(node);
    else if (node.previousState == kQuadTreeNodeDrawn)
        ReleaseVertexBuffer(node);
    node.previousState = kQuadTreeNodeCovered;
}

void TerrainRenderer::ReleaseVertexBuffer(QuadTreeNode& node)
{
    if (node.vertexBuffer == nullptr)
        return;
    m_FreeVertexBuffers.push_back(node.vertexBuffer);
    node.vertexBuffer = nullptr;
    node.flags &= static_cast<uint8_t>(~(kQuadTreeNodeVerticesStale | kQuadTreeNodeIndicesStale));
}

VBO* TerrainRenderer::AcquireVertexBuffer()
{
    if (!m_FreeVertexBuffers.empty())
    {
        VBO* buffer = m_FreeVertexBuffers.back();
        m_FreeVertexBuffers.pop_back();
        return buffer;
    }
    GfxDevice* device = CurrentGfxDevice();
    return device != nullptr ? device->CreateVBO() : nullptr;
}

void TerrainRenderer::DeleteFreeVertexBuffers()
{
    GfxDevice* device = CurrentGfxDevice();
    for (VBO* buffer : m_FreeVertexBuffers)
        if (device != nullptr)
            device->DeleteVBO(buffer);
    m_FreeVertexBuffers.clear();
}

bool TerrainRenderer::UpdateNodeBuffers(QuadTreeNode& node)
{
    TerrainData* data = m_TerrainData.Resolve();
    if (data == nullptr || !HasPatchesOf(data->GetHeightmap()))
        return false;
    if (node.vertexBuffer == nullptr)
    {
        node.vertexBuffer = AcquireVertexBuffer();
        if (node.vertexBuffer == nullptr)
            return false;
        node.flags |= kQuadTreeNodeVerticesStale | kQuadTreeNodeIndicesStale;
    }
    if ((node.flags & kQuadTreeNodeVerticesStale) != 0)
    {
        const Heightmap& heightmap = data->GetHeightmap();
        std::vector<float> vertices(static_cast<size_t>(kPatchVertexCount) * kPatchVertexStride / sizeof(float));
        auto* base = reinterpret_cast<uint8_t*>(vertices.data());
        heightmap.FillPatchVertices(reinterpret_cast<Vector3f*>(base), kPatchVertexStride,
                                    reinterpret_cast<Vector3f*>(base + 12), kPatchVertexStride,
                                    reinterpret_cast<float*>(base + 24), kPatchVertexStride, node.x, node.y,
                                    node.level, &GetNeighbourhood());
        VertexBufferData buffer = {};
        const uint8_t offsets[kVertexChannelCount] = {0, 12, 0, 24, 24, 0};
        for (int channel : {kVertexChannelPosition, kVertexChannelNormal, kVertexChannelUV, kVertexChannelUV2})
        {
            ChannelInfo& info = buffer.channels[channel];
            info.stream = 0;
            info.offset = offsets[channel];
            info.format = kDefaultVertexChannelFormat[channel];
            info.dimension = kDefaultVertexChannelDimension[channel];
        }
        // The lightmap coordinates are the terrain's own 0..1 coordinates.
        buffer.streams[0].channelMask = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) |
                                        (1u << kVertexChannelUV) | (1u << kVertexChannelUV2);
        buffer.streams[0].stride = kPatchVertexStride;
        buffer.buffer = base;
        buffer.dataSize = static_cast<int>(kPatchVertexCount * kPatchVertexStride);
        buffer.vertexCount = kPatchVertexCount;
        node.vertexBuffer->UpdateVertexData(buffer);
        node.drawRange.vertexCount = kPatchVertexCount;
        node.localBounds = heightmap.GetPatchBounds(node.x, node.y, node.level);
        node.flags &= static_cast<uint8_t>(~kQuadTreeNodeVerticesStale);
    }
    if ((node.flags & kQuadTreeNodeIndicesStale) != 0)
    {
        const std::vector<uint16_t>& strip = GetPatchIndices(node.edgeMask);
        IndexBufferData indices{strip.data(), static_cast<int>(strip.size()), 1u << 1};
        node.vertexBuffer->UpdateIndexData(indices);
        node.drawRange.indexCount = static_cast<int32_t>(strip.size());
        node.drawRange.topology = 1;
        node.flags &= static_cast<uint8_t>(~kQuadTreeNodeIndicesStale);
    }
    return true;
}

void TerrainRenderer::RefreshPrecomputedErrors()
{
    TerrainData* data = m_TerrainData.Resolve();
    if (data == nullptr || !HasPatchesOf(data->GetHeightmap()))
        return;
    for (QuadTreeNode& node : m_Nodes)
        node.maximumError = data->GetHeightmap().GetPrecomputedError(node.x, node.y, node.level);
}

void TerrainRenderer::RefreshBounds()
{
    TerrainData* data = m_TerrainData.Resolve();
    if (data == nullptr || !HasPatchesOf(data->GetHeightmap()))
        return;
    for (QuadTreeNode& node : m_Nodes)
    {
        node.worldBounds = data->GetHeightmap().GetPatchBounds(node.x, node.y, node.level);
        node.worldBounds.GetCenter() += m_Position;
    }
}

void TerrainRenderer::ReloadAll()
{
    for (QuadTreeNode& node : m_Nodes)
        ReleaseVertexBuffer(node);
    m_SplatMaterials->Cleanup();
    if (TerrainData* data = m_TerrainData.Resolve())
    {
        m_Scale = data->GetHeightmap().GetScale();
        m_Levels = data->GetHeightmap().GetLevels();
    }
    m_SplatMaterials = std::make_unique<SplatMaterials>(m_TerrainData);
    BuildNodes();
}

void TerrainRenderer::UnloadBuffers()
{
    for (QuadTreeNode& node : m_Nodes)
    {
        ReleaseVertexBuffer(node);
        node.flags |= kQuadTreeNodeVerticesStale | kQuadTreeNodeIndicesStale;
    }
    DeleteFreeVertexBuffers();
}

QuadTreeNodeRenderer* QuadTreeNodeRenderer::Create(const Matrix4x4f& matrix, const AABB& localBounds,
                                                   PPtr<Material> material, int layer, bool castShadows,
                                                   bool receiveShadows, Camera* camera)
{
    void* block = QuadTreeNodeRendererPool().Allocate(sizeof(QuadTreeNodeRenderer));
    if (block == nullptr)
        return nullptr;
    auto* renderer = new (block) QuadTreeNodeRenderer();
    renderer->MeshIntermediateRenderer::Initialize(matrix, nullptr, localBounds, material, layer, castShadows,
                                                   receiveShadows, 0);
    IntermediateRenderers& list =
        camera != nullptr ? camera->GetIntermediateRenderers() : GetRendererScene().GetIntermediateRenderers();
    list.Add(renderer, layer);
    return renderer;
}

QuadTreeNodeRenderer::~QuadTreeNodeRenderer()
{
    SetNode(nullptr, nullptr);
}

void QuadTreeNodeRenderer::SetNode(TerrainRenderer* renderer, QuadTreeNode* node)
{
    if (m_TerrainRenderer != nullptr)
    {
        std::vector<QuadTreeNodeRenderer*>& submitted = m_TerrainRenderer->m_Submitted;
        submitted.erase(std::remove(submitted.begin(), submitted.end(), this), submitted.end());
    }
    m_TerrainRenderer = renderer;
    m_Node = node;
    if (renderer != nullptr)
        renderer->m_Submitted.push_back(this);
}

void QuadTreeNodeRenderer::Render(int, const VertexChannelAssigns& channels)
{
    if (m_TerrainRenderer == nullptr || m_Node == nullptr)
        return;
    if (!m_TerrainRenderer->UpdateNodeBuffers(*m_Node))
        return;
    if (m_CustomProperties != nullptr)
        if (GfxDevice* device = CurrentGfxDevice())
            device->SetMaterialProperties(m_CustomProperties->GetDeviceRecords());
    const PatchDrawRange& range = m_Node->drawRange;
    m_Node->vertexBuffer->DrawVBO(channels, static_cast<uint32_t>(range.firstIndex) * 2,
                                  static_cast<uint32_t>(range.indexCount), range.topology,
                                  static_cast<uint32_t>(range.firstVertex), static_cast<uint32_t>(range.vertexCount));
}

void QuadTreeNodeRenderer::Release()
{
    this->~QuadTreeNodeRenderer();
    QuadTreeNodeRendererPool().Free(this);
}
