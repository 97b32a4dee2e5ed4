#pragma once
// TerrainRenderer: the height field of one terrain drawn for one camera as a quad tree of 17 x 17
// patches. Each frame it picks the patches whose error seen from the camera fits the pixel error
// budget, repairs the choice so that no two bordering patches differ by more than one level (also
// across linked terrains), stitches the edges that meet a coarser patch, and hands each drawn
// patch to the camera as one-frame renderers, one per material pass. A patch keeps its vertex
// buffer while it stays drawn; the buffers of patches no longer drawn are reused.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/Rendering/IntermediateRenderer.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatMaterials.h"

class Camera;
class Material;
class QuadTreeNodeRenderer;
class TerrainData;
class VBO;

enum QuadTreeNodeState : int32_t
{
    kQuadTreeNodeCovered = 0, // an ancestor is drawn
    kQuadTreeNodeSplit = 1,   // the children decide
    kQuadTreeNodeDrawn = 2,
};

enum QuadTreeNodeFlags : uint8_t
{
    kQuadTreeNodeNear = 1,          // within the base-map distance: drawn with the splat passes
    kQuadTreeNodeVerticesStale = 2,
    kQuadTreeNodeIndicesStale = 4,
};

// The arguments of a patch's draw call.
struct PatchDrawRange
{
    int32_t firstIndex = 0;
    int32_t indexCount = 0;
    int32_t topology = 1; // triangle strip
    int32_t firstVertex = 0;
    int32_t vertexCount = 289;
};

struct QuadTreeNode
{
    VBO* vertexBuffer = nullptr;
    PatchDrawRange drawRange;
    AABB localBounds;
    int32_t edgeMask = -1;
    float maximumError = 1.0f;
    int32_t state = kQuadTreeNodeCovered;
    int32_t previousState = kQuadTreeNodeCovered;
    int32_t x = 0, y = 0, level = 0;
    AABB worldBounds;
    uint8_t flags = 0;
};

class TerrainRenderer
{
public:
    TerrainRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex);
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);
    TerrainRenderer* GetLeft() const { return m_Left; }
    TerrainRenderer* GetRight() const { return m_Right; }
    TerrainRenderer* GetTop() const { return m_Top; }
    TerrainRenderer* GetBottom() const { return m_Bottom; }

    // Pixels of error one unit of a patch's error covers at unit distance: h / (2 * pixelError * |tan(fov / 2)|)
    // for a positive near plane; infinite for a pixel error of 0.
    static float ComputeDistanceFactor(float fieldOfViewDegrees, float nearClip, float pixelHeight, float pixelError);
    void SelectLOD(Camera& camera, int maximumLOD, float pixelError, float basemapDistance);
    // The same from the camera's position and distance factor. A negative maximum LOD allows full
    // detail; one above the levels draws the root only.
    void SelectLOD(const Vector3f& cameraPosition, float distanceFactor, int maximumLOD, float basemapDistance);
    // After every terrain of the camera ran SelectLOD: opens coarser patches, across the linked
    // terrains too, until no drawn patch borders one more than a level coarser.
    void EnforceNeighborLevels();
    // Submits the drawn patches to the camera's one-frame list (the scene's without a camera).
    void Render(Camera* camera, int layer, bool castShadows, Material* templateMaterial);

    // The node at (x, y, level), following a neighbour link when x or y is one step outside.
    QuadTreeNode* FindNode(int x, int y, int level);
    QuadTreeNode* FindNode(int x, int y, int level, TerrainRenderer*& owner);
    // Bit d (0 left, 1 right, 2 top, 3 bottom) set unless the same-level neighbour is covered.
    int ComputeEdgeMask(const QuadTreeNode& node);

    void RefreshPrecomputedErrors();
    void RefreshBounds();
    // After the heightmap changed shape: every buffer released, the materials and nodes made again.
    void ReloadAll();
    // Device loss: every buffer back to the device; each patch refills a new one when drawn next.
    void UnloadBuffers();
    VBO* AcquireVertexBuffer();
    // Fills a node's buffer as its stale flags ask (vertices, then indices) and clears them; false
    // when there is nothing to draw (no buffer, or the asset gone or reshaped).
    bool UpdateNodeBuffers(QuadTreeNode& node);

    TerrainData* GetTerrainData() const { return m_TerrainData.Resolve(); }
    const Vector3f& GetPosition() const { return m_Position; }
    int GetLevels() const { return m_Levels; }
    int GetMaximumLevel() const { return m_MaximumLevel; }
    float GetDistanceFactor() const { return m_DistanceFactor; }
    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }
    std::vector<QuadTreeNode>& GetNodes() { return m_Nodes; }
    size_t GetFreeVertexBufferCount() const { return m_FreeVertexBuffers.size(); }
    SplatMaterials& GetSplatMaterials() { return *m_SplatMaterials; }
    // The heightmap links the patch normals follow across the borders.
    const HeightmapNeighbourhood& GetNeighbourhood();

private:
    void BuildNodes();
    bool HasPatchesOf(const Heightmap& heightmap) const;
    int PatchIndex(int x, int y, int level) const;
    QuadTreeNode& NodeAt(int x, int y, int level) { return m_Nodes[static_cast<size_t>(PatchIndex(x, y, level))]; }
    float SquaredDistanceTo(const AABB& bounds) const;
    void SelectNode(QuadTreeNode& node);
    void MakeDrawnLeaf(QuadTreeNode& node);
    void CoverDescendants(QuadTreeNode& node);
    void EnforceNode(QuadTreeNode& node);
    void ForceIntoView(QuadTreeNode& node);
    void RenderNode(QuadTreeNode& node);
    void DrawNode(QuadTreeNode& node);
    void ReleaseSubtree(QuadTreeNode& node);
    void ReleaseChildSubtrees(QuadTreeNode& node);
    void ReleaseVertexBuffer(QuadTreeNode& node);
    void DeleteFreeVertexBuffers();
    // The one-frame renderers not yet drawn lose their node: the nodes are going or being rebuilt.
    void DetachSubmittedRenderers();
    friend class QuadTreeNodeRenderer;

    TerrainRenderer* m_Top = nullptr;
    TerrainRenderer* m_Right = nullptr;
    TerrainRenderer* m_Bottom = nullptr;
    TerrainRenderer* m_Left = nullptr;
    Vector3f m_Scale{1.0f, 1.0f, 1.0f};
    std::vector<QuadTreeNode> m_Nodes;
    int32_t m_Levels = 0;
    std::unique_ptr<SplatMaterials> m_SplatMaterials;
    Vector3f m_Position;
    bool m_CastShadows = false;
    Vector3f m_CameraPosition;
    int32_t m_MaximumLevel = 0;
    float m_DistanceFactor = 0.0f;
    float m_BasemapDistanceSqr = 0.0f;
    int32_t m_Layer = 0;
    Camera* m_Camera = nullptr;
    Material* m_BaseMapMaterial = nullptr;
    int32_t m_SplatPassCount = 0;
    Material* const* m_SplatPassMaterials = nullptr;
    PPtr<TerrainData> m_TerrainData;
    int32_t m_LightmapIndex = -1;
    std::vector<VBO*> m_FreeVertexBuffers;
    HeightmapNeighbourhood m_Neighbourhood;
    // Submitted and not yet released: a script between culling and drawing may flush the terrain.
    std::vector<QuadTreeNodeRenderer*> m_Submitted;
};

// The one-frame renderer of one patch and material pass: fills the patch's buffers as they are
// stale, then draws them. Its storage comes from a pool of its own.
class QuadTreeNodeRenderer : public MeshIntermediateRenderer
{
public:
    static QuadTreeNodeRenderer* Create(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Material> material,
                                        int layer, bool castShadows, bool receiveShadows, Camera* camera);
    ~QuadTreeNodeRenderer() override;
    // Ties the renderer to the node it draws; it draws nothing once its terrain renderer is gone.
    void SetNode(TerrainRenderer* renderer, QuadTreeNode* node);
    void Render(int subsetIndex, const VertexChannelAssigns& channels) override;
    void Release() override;

private:
    TerrainRenderer* m_TerrainRenderer = nullptr;
    QuadTreeNode* m_Node = nullptr;
};
