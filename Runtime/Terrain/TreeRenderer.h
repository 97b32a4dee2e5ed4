#pragma once
// TreeRenderer: one terrain's trees for one camera. Each frame it walks the tree partition from the
// camera, rejecting whole groups by horizontal distance and leaves by the view frustum: near trees
// become full meshes that bend in the wind and fade their squash across the cross-fade zone, leaves
// wholly beyond it are drawn as one billboard batch each, back to front, and the trees of leaves
// straddling it as single billboards sorted one by one. The mesh trees are not drawn here: the
// camera collects their prepared renderers with its scene.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Plane.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Math/Vector4.h"
#include "Runtime/Rendering/IntermediateRenderer.h"
#include "Runtime/Rendering/SceneNode.h"
#include "Runtime/Shaders/PropertyOverrideBlock.h"
#include "Runtime/Terrain/TreeBinaryTree.h"

class Camera;
class Light;
class Material;
class Mesh;
class TerrainData;
class TreeDatabase;
class TreeImposter;

// One sub-mesh of a planted tree, made once and reused every frame. Its storage is the tree
// renderer's arena, released all at once: neither destructor frees anything.
class TreeMeshIntermediateRenderer final : public MeshIntermediateRenderer
{
public:
    void SetLayer(int layer) { m_Layer = uint32_t(layer) > 31 ? 0 : uint32_t(layer); }
    void Release() override { this->~TreeMeshIntermediateRenderer(); }
};

// One billboard mesh's draw in a camera's one-frame list. It leaves the tree renderer's list when
// the camera releases it; the tree renderer detaches those still listed before it deletes their
// meshes (a script between culling and drawing may edit the trees).
class TreeBillboardRenderer final : public MeshIntermediateRenderer
{
public:
    explicit TreeBillboardRenderer(std::vector<TreeBillboardRenderer*>& submitted);
    ~TreeBillboardRenderer() override;
    void Release() override { delete this; }
    // The mesh is going: draw nothing, and no longer tell the list.
    void Detach();

private:
    std::vector<TreeBillboardRenderer*>* m_Submitted;
};

// Storage in 8,192-byte blocks handed out in order and given back only all together.
class TreeRendererArena
{
public:
    static constexpr size_t kBlockSize = 8192;
    void* Allocate(size_t size, size_t alignment);
    void Reset() { m_Blocks.clear(); m_Used = kBlockSize; }
    // Hands the blocks over to be freed later, and starts empty.
    void MoveBlocksInto(std::vector<std::unique_ptr<std::byte[]>>& blocks);
    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    std::vector<std::unique_ptr<std::byte[]>> m_Blocks;
    size_t m_Used = kBlockSize;
};

// The distances one frame draws with, from the billboard, tree and cross-fade settings.
struct TreeDrawDistances
{
    float squaredTreeDistance = 0.0f;
    float crossFadeLength = 0.0f;
    float fullTreeEnd = 0.0f;
    float squaredFullTreeDistance = 0.0f;
};

class TreeRenderer
{
public:
    static constexpr int kMaxTreesPerLeaf = 500;
    // 16-bit indices address four vertices for each of these; a mesh holds fewer than 65,536 vertices.
    static constexpr size_t kMaxBillboardsPerMesh = 16383;

    // Draws nothing when no prototype of the database has a material to draw with.
    TreeRenderer(PPtr<TerrainData> terrainData, const Vector3f& terrainPosition, int lightmapIndex);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    // After trees were removed or changed: partition and tree renderers made again.
    void ReloadTrees();
    // Takes in the tree the database just appended, rebuilding the partition only when its leaf is full.
    void InjectTree();
    // The camera's frame: selection, tree lights, billboards drawn, mesh trees prepared.
    void Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance, float treeDistance,
                float crossFadeLength, int layer);
    // The selection alone, from a camera position and its frustum planes, with the distances of the
    // last SetDistances. Billboard batches are prepared and ordered as the frame needs them.
    void Cull(const Vector3f& cameraPosition, const Plane planes[6]);
    void SetDistances(const TreeDrawDistances& distances) { m_Distances = distances; }
    // Appends the scene nodes and world boxes of the mesh trees the last Render prepared.
    void CollectTreeRenderers(std::vector<SceneNode>& nodes, std::vector<AABB>& bounds) const;

    static TreeDrawDistances ComputeDistances(float billboardDistance, float treeDistance, float crossFadeLength,
                                              bool billboardsAvailable);
    // 1 nearer than the fade zone, falling smoothly to 0 at its far end.
    static float ComputeFade(const TreeDrawDistances& distances, float squaredDistance);
    // Where the camera stands around a box, seen from above: column + 3 * row, 4 above it.
    static int ComputeViewCell(const AABB& box, const Vector3f& cameraPosition);
    // The bend of a tree at a world position by the wind, its sway by the noise of the time.
    static Matrix4x4f ComputeBendMatrix(const Vector4f& wind, float bend, const Vector3f& position, float time);
    // The four tree lights as global shader properties; the slots past the lights turn black.
    static void SetTreeLights(const std::vector<Light*>& lights);
    // Fills a billboard mesh: four vertices per tree, triangles in list order when asked.
    void GenerateBillboardMesh(Mesh& mesh, const std::vector<int32_t>& trees, bool buildTriangles) const;

    TerrainData* GetTerrainData() const;
    bool CanDraw() const { return m_Usable; }
    const TreeBinaryTree& GetPartition() const { return m_Partition; }
    const TreeDrawDistances& GetDistances() const { return m_Distances; }
    const std::vector<int32_t>& GetFullTrees() const { return m_FullTrees; }
    const std::vector<TreeBinaryNode*>& GetVisibleBatches() const { return m_VisibleBatches; }
    const std::vector<int32_t>& GetSingleBillboards() const { return m_SingleBillboards; }
    // Trees drawn as billboards in the last frame, batched and single.
    size_t CountBillboards() const;
    // Trees drawn as meshes in the last frame.
    size_t CountMeshTrees() const { return m_PreparedTrees.size(); }
    const std::vector<std::pair<int32_t, int32_t>>& GetRendererRanges() const { return m_RendererRanges; }
    TreeMeshIntermediateRenderer* GetTreeRenderer(size_t sceneNode) const;
    Mesh* GetSingleBillboardMesh() const;
    TreeImposter* GetImposter() const { return m_Imposter.get(); }
    Material* GetBillboardMaterial() const;
    const PropertyOverrideBlock& GetBillboardProperties() const { return m_BillboardProperties; }
    // How many times a batch's triangles were ordered for a view cell (a measure for tests).
    int GetBatchOrderings() const { return m_BatchOrderings; }
    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }

private:
    TreeDatabase* GetDatabase() const;
    void CreateImposter();
    void SetBillboardTexture();
    void BuildPartition();
    void CreateTreeRenderers(int32_t tree);
    void DeleteTreeRenderers();
    void WalkNode(TreeBinaryNode* node, const Vector3f& cameraPosition, const Plane planes[6]);
    void PrepareBillboardBatch(TreeBinaryNode& leaf);
    void OrderBillboardBatch(TreeBinaryNode& leaf);
    void UpdateBillboardCameraProperties(Camera& camera);
    void DrawBillboardMesh(Mesh& mesh, int layer, Camera& camera);
    void DrawSingleBillboards(int layer, Camera& camera);
    void PrepareMeshTrees(Camera& camera, int layer, bool billboardsAvailable);
    void DropBatchMeshes();
    void DetachSubmittedBillboards();
    // The mesh trees a camera may still hold from its culling: drawn as nothing, freed next frame.
    void RetireTreeRenderers();
    void FreeRetiredTreeRenderers();

    PPtr<TerrainData> m_TerrainData;
    bool m_Usable = false;
    // Owned.
    PPtr<Material> m_BillboardMaterial;
    PropertyOverrideBlock m_BillboardProperties;
    Vector3f m_TerrainSize{0.0f, 0.0f, 0.0f};
    Vector3f m_TerrainPosition{0.0f, 0.0f, 0.0f};
    TreeBinaryTree m_Partition;
    TreeDrawDistances m_Distances;
    int32_t m_LightmapIndex = -1;
    // Owned, made on first use.
    PPtr<Mesh> m_SingleBillboardMesh;
    std::vector<int32_t> m_FullTrees;
    std::vector<TreeBinaryNode*> m_VisibleBatches;
    std::vector<int32_t> m_SingleBillboards;
    // The mesh trees Render prepared: those of the full list whose mesh still resolved.
    std::vector<int32_t> m_PreparedTrees;
    std::unique_ptr<TreeImposter> m_Imposter;
    TreeRendererArena m_Arena;
    std::vector<SceneNode> m_SceneNodes;
    std::vector<AABB> m_NodeBounds;
    // Per tree in database order: its first scene node and count; (-1, 0) without renderers.
    std::vector<std::pair<int32_t, int32_t>> m_RendererRanges;
    std::vector<TreeMeshIntermediateRenderer*> m_RetiredRenderers;
    std::vector<std::unique_ptr<std::byte[]>> m_RetiredBlocks;
    std::vector<TreeBillboardRenderer*> m_SubmittedBillboards;
    int m_BatchOrderings = 0;
};
