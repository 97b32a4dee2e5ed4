/*
 * Draws a terrain's trees for one camera: near ones as meshes, far ones as billboards cut from the
 * imposter texture. Render() computes the distances, then Cull() walks the partition and sorts
 * trees into three lists: full trees, single billboards and whole leaves with a cached batch mesh.
 * Billboards are submitted to the camera at once, while PrepareMeshTrees() only fills in the
 * renderers that CollectTreeRenderers() hands out afterwards. Renderer ranges run parallel to the
 * database's instances, so edits must go through ReloadTrees() or InjectTree(). What a camera may
 * still draw is detached or retired first, and freed at the next cull.
 */
#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <utility>

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Intersection.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialProperties.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/TreeImposter.h"
#include "Runtime/Terrain/TreeWind.h"

namespace
{
constexpr float kTreeRendererPi = 3.14159265358979f;
// The squash a mesh tree keeps at the far end of the fade, where its billboard takes over.
constexpr float kTreeMinimumSquash = 0.04f;
// Degrees the strongest wind bends a tree of bend factor 1.
constexpr float kTreeWindBendDegrees = 7.0f;
// The vertex layout GenerateBillboardMesh() fills: pivot, colour, and two UV sets that carry the
// corner data.
constexpr uint32_t kBillboardChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) |
                                        (1u << kVertexChannelUV) | (1u << kVertexChannelUV2);

// Directions that point away from the camera's side of a leaf, by view cell: ascending keys along
// them put the farthest trees first.
constexpr float kTreeViewCellDirections[9][2] = {{-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {0, 0},
                                                  {1, 0}, {-1, -1}, {0, -1}, {1, -1}};

// Squared horizontal distance from p to the box: y is ignored.
float TreeSquaredHorizontalDistance(const AABB& box, const Vector3f& p)
{
    const Vector3f low = box.GetMin(), high = box.GetMax();
    // Each axis adds nothing while p lies within the box's range. For a box from 0 to 10 on both
    // axes, p at x = 13, z = -4 gives 9 + 16 = 25. The result stays squared, to be compared with
    // squared distances.
    const float dx = p.x < low.x ? low.x - p.x : (p.x > high.x ? p.x - high.x : 0.0f);
    const float dz = p.z < low.z ? low.z - p.z : (p.z > high.z ? p.z - high.z : 0.0f);
    return dx * dx + dz * dz;
}

uint8_t TreeColorChannel(uint8_t color, uint8_t lightmap)
{
    // The + 1 lets a lightmap of 255 leave the colour unchanged: 200 * 256 >> 8 = 200. It rounds
    // down, unlike the billboard version: colour 1 with lightmap 128 gives 0 here and 1 there.
    return uint8_t((uint32_t(color) * (uint32_t(lightmap) + 1u)) >> 8);
}

// (colour/255) * (lightmap colour/255) clamped, back to a byte rounding halves up.
uint8_t BillboardColorChannel(uint8_t color, uint8_t lightmap)
{
    const float product = std::clamp((float(color) / 255.0f) * (float(lightmap) / 255.0f), 0.0f, 1.0f);
    return uint8_t(std::floor(product * 255.0f + 0.5f));
}

ColorRGBAf TreeLinearIfProjectIs(const ColorRGBAf& color)
{
    return QueryPlayerColorSpace() == 1 ? GammaToLinearColor(color) : color;
}

// The six triangle indices of the tree with local number k.
void AppendBillboardTriangles(std::vector<uint16_t>& indices, uint32_t k)
{
    // Corner bit 0 means right and bit 1 means top, as GenerateBillboardMesh() writes them. Tree 3
    // gets 12, 13, 14 and 14, 13, 15: two triangles sharing the diagonal.
    const uint16_t first = uint16_t(4u * k);
    for (uint16_t offset : {0, 1, 2, 2, 1, 3})
        indices.push_back(uint16_t(first + offset));
}

// The trees of a list one billboard mesh draws: those the database still has, and of a list longer
// than 16-bit indices address its last ones (the nearest of a list sorted farthest first).
std::vector<int32_t> SelectBillboardTrees(const std::vector<int32_t>& trees, size_t instanceCount)
{
    // GenerateBillboardMesh() and OrderBillboardBatch() both number trees by their place in this
    // result. They must select alike, or the indices would name another tree's vertices.
    std::vector<int32_t> drawn;
    drawn.reserve(std::min(trees.size(), TreeRenderer::kMaxBillboardsPerMesh));
    for (int32_t index : trees)
        if (index >= 0 && size_t(index) < instanceCount)
            drawn.push_back(index);
    // Unknown trees are gone by now, so they take no room from trees that can be drawn.
    if (drawn.size() > TreeRenderer::kMaxBillboardsPerMesh)
        drawn.erase(drawn.begin(), drawn.end() - std::ptrdiff_t(TreeRenderer::kMaxBillboardsPerMesh));
    return drawn;
}

// Replaces the indices and leaves the vertices alone, which lets a batch be sorted again without
// being refilled.
void SetBillboardTriangles(Mesh& mesh, const std::vector<uint16_t>& indices)
{
    mesh.SetSubMeshCount(1, false);
    mesh.SetIndicesWithFlags(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles,
                             kIndices16Bit | kIndicesWholeMeshSubMesh);
}
} // namespace

// The renderer enters itself in the owner's list and leaves it on destruction, so the list holds
// only living renderers. The list must outlive the renderer, or Detach() must be called first.
TreeBillboardRenderer::TreeBillboardRenderer(std::vector<TreeBillboardRenderer*>& submitted) : m_Submitted(&submitted)
{
    submitted.push_back(this);
}

TreeBillboardRenderer::~TreeBillboardRenderer()
{
    if (m_Submitted != nullptr)
        m_Submitted->erase(std::remove(m_Submitted->begin(), m_Submitted->end(), this), m_Submitted->end());
}

void TreeBillboardRenderer::Detach()
{
    // With the link cut, the destructor no longer touches the list. That is also what allows
    // DetachSubmittedBillboards() to loop over the list while calling this.
    m_Submitted = nullptr;
    OnMeshLost();
}

void TreeRendererArena::MoveBlocksInto(std::vector<std::unique_ptr<std::byte[]>>& blocks)
{
    // Only the pointers change hands; the bytes stay where they are, so renderers built inside the
    // blocks keep their addresses.
    for (std::unique_ptr<std::byte[]>& block : m_Blocks)
        blocks.push_back(std::move(block));
    Reset();
}

void* TreeRendererArena::Allocate(size_t size, size_t alignment)
{
    // Rounds the used size up to the alignment: 100 used bytes with alignment 16 give (115 / 16) *
    // 16 = 112. A request that does not fit opens a new block and leaves the rest of the old one
    // unused; one larger than a block yields null.
    size_t offset = (m_Used + alignment - 1) / alignment * alignment;
    if (m_Blocks.empty() || offset + size > kBlockSize)
    {
        if (size > kBlockSize)
            return nullptr;
        m_Blocks.push_back(std::make_unique<std::byte[]>(kBlockSize));
        offset = 0;
    }
    m_Used = offset + size;
    return m_Blocks.back().get() + offset;
}

TreeRenderer::TreeRenderer(PPtr<TerrainData> terrainData, const Vector3f& terrainPosition, int lightmapIndex)
    : m_TerrainData(terrainData), m_LightmapIndex(lightmapIndex)
{
    TerrainData* data = terrainData.Resolve();
    if (data == nullptr)
        return;
    TreeDatabase& database = data->GetTreeDatabase();
    const std::vector<TreePrototypeData>& prototypes = database.GetPrototypeData();
    // One prototype with materials is enough. Otherwise m_Usable stays false, GetDatabase()
    // returns null and the other methods do nothing.
    m_Usable = std::any_of(prototypes.begin(), prototypes.end(),
                           [](const TreePrototypeData& prototype) { return !prototype.materials.empty(); });
    if (!m_Usable)
        return;
    m_TerrainSize = data->GetHeightmap().GetSize();
    m_TerrainPosition = terrainPosition;
    m_Imposter = std::make_unique<TreeImposter>(database);
    Shader* shader = FindTerrainEngineShader("Hidden/TerrainEngine/BillboardTree");
    if (shader == nullptr)
    {
        ReportMissingTerrainEngineShaders();
        shader = FindTerrainEngineShader("Diffuse");
    }
    // Created after the imposter, because SetBillboardTexture() puts the imposter's texture into
    // it.
    m_BillboardMaterial = PPtr<Material>(Material::CreateMaterialForShader(shader, kHideAndDontSave));
    SetBillboardTexture();
    if (!database.GetInstances().empty() && !prototypes.empty())
    {
        BuildPartition();
        // Called in ascending order for every tree, as each call appends the range that belongs to
        // the next index.
        for (size_t i = 0; i < database.GetInstances().size(); ++i)
            CreateTreeRenderers(int32_t(i));
    }
}

TreeRenderer::~TreeRenderer()
{
    // The order matters: submitted billboards let go of their meshes before these are deleted, and
    // the batch meshes are dropped while the partition still owns the leaves that m_VisibleBatches
    // points to.
    DetachSubmittedBillboards();
    DropBatchMeshes();
    Object::DeleteObject(m_SingleBillboardMesh.Resolve());
    Object::DeleteObject(m_BillboardMaterial.Resolve());
    DeleteTreeRenderers();
    FreeRetiredTreeRenderers();
    m_Imposter.reset();
    m_Partition.Reset();
}

void TreeRenderer::DetachSubmittedBillboards()
{
    for (TreeBillboardRenderer* renderer : m_SubmittedBillboards)
        renderer->Detach();
    m_SubmittedBillboards.clear();
}

// Takes the mesh renderers out of use without freeing them. CollectTreeRenderers() has handed out
// raw pointers to them, so they lose their mesh now but stay in memory, along with the arena
// blocks they live in, until the next Cull().
void TreeRenderer::RetireTreeRenderers()
{
    for (SceneNode& node : m_SceneNodes)
        if (auto* renderer = static_cast<TreeMeshIntermediateRenderer*>(node.renderer))
        {
            renderer->OnMeshLost();
            m_RetiredRenderers.push_back(renderer);
        }
    m_Arena.MoveBlocksInto(m_RetiredBlocks);
    m_SceneNodes.clear();
    m_NodeBounds.clear();
    m_RendererRanges.clear();
    m_PreparedTrees.clear();
}

void TreeRenderer::FreeRetiredTreeRenderers()
{
    // Released before the blocks are cleared, since the objects lie inside that memory.
    for (TreeMeshIntermediateRenderer* renderer : m_RetiredRenderers)
        renderer->Release();
    m_RetiredRenderers.clear();
    m_RetiredBlocks.clear();
}

TerrainData* TreeRenderer::GetTerrainData() const
{
    return m_TerrainData.Resolve();
}

Mesh* TreeRenderer::GetSingleBillboardMesh() const
{
    return m_SingleBillboardMesh.Resolve();
}

Material* TreeRenderer::GetBillboardMaterial() const
{
    return m_BillboardMaterial.Resolve();
}

TreeDatabase* TreeRenderer::GetDatabase() const
{
    // The terrain data is resolved on each call because it can be destroyed at any time. Callers
    // treat null as nothing to draw.
    TerrainData* data = m_Usable ? m_TerrainData.Resolve() : nullptr;
    return data != nullptr ? &data->GetTreeDatabase() : nullptr;
}

// To be called whenever the imposter or its texture object is replaced; the material would
// otherwise keep naming the old texture.
void TreeRenderer::SetBillboardTexture()
{
    Material* material = m_BillboardMaterial.Resolve();
    const int32_t mainTexID = Fragmora::PropertyID("_MainTex");
    if (material != nullptr && material->HasProperty(mainTexID))
        material->SetTexture(mainTexID, m_Imposter != nullptr ? m_Imposter->GetTexture() : nullptr);
}

void TreeRenderer::BuildPartition()
{
    TreeDatabase* database = GetDatabase();
    if (database == nullptr || database->GetInstances().empty())
    {
        m_Partition.Reset();
        return;
    }
    // The assignment destroys the old leaves. Callers must also clear m_VisibleBatches, which
    // holds plain pointers to them.
    m_Partition = TreeBinaryTree::Create(*database, m_TerrainPosition, m_TerrainSize, kMaxTreesPerLeaf);
}

void TreeRenderer::DropBatchMeshes()
{
    for (TreeBinaryNode* leaf : m_VisibleBatches)
        if (leaf->batchState != 0)
            leaf->DiscardBatch();
    m_VisibleBatches.clear();
}

void TreeRenderer::CreateTreeRenderers(int32_t tree)
{
    // The empty range is added before any early return. A tree without prototype or mesh thus
    // keeps its slot, and m_RendererRanges[i] still belongs to tree i.
    m_RendererRanges.emplace_back(-1, 0);
    TreeDatabase* database = GetDatabase();
    if (database == nullptr || size_t(tree) >= database->GetInstances().size())
        return;
    const TreeInstance& instance = database->GetInstances()[size_t(tree)];
    const std::vector<TreePrototypeData>& prototypes = database->GetPrototypeData();
    if (instance.index < 0 || size_t(instance.index) >= prototypes.size())
        return;
    const TreePrototypeData& prototype = prototypes[size_t(instance.index)];
    Mesh* mesh = prototype.mesh.Resolve();
    if (mesh == nullptr)
        return;
    // The matrix holds the position alone. The tree's scale reaches the shader as "_Scale" in
    // PrepareMeshTrees(), so the box has to be scaled by hand here.
    Matrix4x4f matrix;
    matrix.SetTranslate(TreeBinaryNode::WorldPosition(instance, m_TerrainPosition, m_TerrainSize));
    const AABB& meshBounds = mesh->GetBounds();
    const Vector3f& c = meshBounds.GetCenter();
    const Vector3f& e = meshBounds.GetExtent();
    // With centre y 3, half height 5 and height scale 2, the centre moves to 3 + 10 - 5 = 8 and
    // the half height to 10: the bottom stays at -2 and the top rises from 8 to 18.
    const float ws = instance.widthScale, hs = instance.heightScale;
    // The box keeps its bottom at the pivot's height and grows upward with the tree.
    const AABB local(Vector3f(c.x, c.y + hs * e.y - e.y, c.z), Vector3f(ws * e.x, hs * e.y, ws * e.z));
    // One renderer for each submesh that has a material: three submeshes with two materials give
    // two. Their nodes are stored in a row, so a first index and a count describe the tree.
    const int32_t count = int32_t(std::min<size_t>(mesh->GetSubMeshCount(), prototype.materials.size()));
    m_RendererRanges.back() = {int32_t(m_SceneNodes.size()), count};
    for (int32_t j = 0; j < count; ++j)
    {
        void* memory = m_Arena.Allocate(sizeof(TreeMeshIntermediateRenderer), alignof(TreeMeshIntermediateRenderer));
        auto* renderer = new (memory) TreeMeshIntermediateRenderer();
        renderer->Initialize(matrix, mesh, local, prototype.materials[size_t(j)], 0, false, false, j);
        SceneNode node;
        node.renderer = renderer;
        node.layer = 0;
        node.occlusionIndex = -1;
        m_SceneNodes.push_back(node);
        // Kept in step with m_SceneNodes: both are read with the same index.
        m_NodeBounds.push_back(renderer->GetWorldAABB());
    }
}

// Releases the renderers at once, unlike RetireTreeRenderers(), and so is only for a time when no
// camera will draw the collected nodes any more.
void TreeRenderer::DeleteTreeRenderers()
{
    for (SceneNode& node : m_SceneNodes)
        if (node.renderer != nullptr)
            static_cast<TreeMeshIntermediateRenderer*>(node.renderer)->Release();
    m_SceneNodes.clear();
    m_NodeBounds.clear();
    m_RendererRanges.clear();
    m_PreparedTrees.clear();
    m_Arena.Reset();
}

TreeMeshIntermediateRenderer* TreeRenderer::GetTreeRenderer(size_t sceneNode) const
{
    return sceneNode < m_SceneNodes.size() ? static_cast<TreeMeshIntermediateRenderer*>(m_SceneNodes[sceneNode].renderer)
                                           : nullptr;
}

void TreeRenderer::ReloadTrees()
{
    if (GetDatabase() == nullptr)
        return;
    // Comes before the new partition, which takes the batch meshes of the old leaves with it.
    DetachSubmittedBillboards();
    BuildPartition();
    // The partition's nodes went with it: the list names none of them any more.
    m_VisibleBatches.clear();
    // The old renderers are retired, not released: this may be called while a camera still holds
    // their nodes.
    RetireTreeRenderers();
    m_FullTrees.clear();
    m_SingleBillboards.clear();
    const size_t trees = GetDatabase()->GetInstances().size();
    for (size_t i = 0; i < trees; ++i)
        CreateTreeRenderers(int32_t(i));
}

void TreeRenderer::InjectTree()
{
    TreeDatabase* database = GetDatabase();
    if (database == nullptr || database->GetInstances().empty())
        return;
    // A leaf taking the tree, or a new partition, deletes batch meshes a camera may still draw.
    DetachSubmittedBillboards();
    TreeBinaryNode* root = m_Partition.GetRoot();
    // Only the last instance is offered to the existing leaves. Without a root, or when no leaf
    // takes the tree, the whole partition is built again.
    if (root == nullptr || !root->TryAddLastTree(m_TerrainPosition, m_TerrainSize, kMaxTreesPerLeaf))
    {
        m_VisibleBatches.clear();
        BuildPartition();
    }
    // Trees the renderer has not seen yet (the ranges run behind the database) get theirs in order.
    while (m_RendererRanges.size() < database->GetInstances().size())
        CreateTreeRenderers(int32_t(m_RendererRanges.size()));
}

TreeDrawDistances TreeRenderer::ComputeDistances(float billboardDistance, float treeDistance, float crossFadeLength,
                                                 bool billboardsAvailable)
{
    TreeDrawDistances distances;
    if (billboardsAvailable)
    {
        // The fade begins at the billboard distance and never runs past the tree distance.
        // Distances 50 and 200 with a fade of 5 give meshes up to 55; 198 and 200 shorten the fade
        // to 2 and end it at 200. A negative fade counts as 0.
        const float start = std::min(billboardDistance, treeDistance);
        distances.crossFadeLength = crossFadeLength < 0.0f ? 0.0f : std::min(crossFadeLength, treeDistance - start);
        distances.squaredTreeDistance = treeDistance * treeDistance;
        distances.fullTreeEnd = start + distances.crossFadeLength;
    }
    else
    {
        // Both limits are equal here, so WalkNode() finds no tree beyond the full distance and
        // yields no billboards: trees past the billboard distance are not drawn at all.
        distances.squaredTreeDistance = billboardDistance * billboardDistance;
        distances.crossFadeLength = 0.0f;
        distances.fullTreeEnd = billboardDistance;
    }
    distances.squaredFullTreeDistance = distances.fullTreeEnd * distances.fullTreeEnd;
    return distances;
}

float TreeRenderer::ComputeFade(const TreeDrawDistances& distances, float squaredDistance)
{
    // Keeps a fade of no length from dividing by zero; every full tree then counts as fully shown.
    if (std::fabs(distances.crossFadeLength) < 1e-6f)
        return 1.0f;
    // Goes from 1 where the fade begins to 0 at its end. With an end of 55 and a length of 5, a
    // tree at 52.5 gets x = 0.5 and fade 0.5, one at 54 gets x = 0.2 and fade 0.104.
    const float x =
        std::clamp((distances.fullTreeEnd - std::sqrt(squaredDistance)) / distances.crossFadeLength, 0.0f, 1.0f);
    return 3.0f * x * x - 2.0f * x * x * x;
}

int TreeRenderer::ComputeViewCell(const AABB& box, const Vector3f& p)
{
    const Vector3f low = box.GetMin(), high = box.GetMax();
    // Numbers a 3 by 3 grid around the box, columns by rising x and rows by falling z, matching
    // kTreeViewCellDirections. For a box from 0 to 10, a camera at x = 15, z = 5 is in column 2,
    // row 1: cell 5. Cell 4 is the box itself.
    const int column = p.x <= low.x ? 0 : (p.x <= high.x ? 1 : 2);
    const int row = p.z > high.z ? 0 : (p.z > low.z ? 1 : 2);
    return column + 3 * row;
}

Matrix4x4f TreeRenderer::ComputeBendMatrix(const Vector4f& wind, float bend, const Vector3f& position, float time)
{
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    // The steady part of the bend turns about the horizontal axis at right angles to the wind.
    // Wind of length 1 along +x gives the axis (0, 0, -1) and 7 degrees times the bend factor,
    // leaning the tree towards +x. The length test avoids dividing by zero in still air.
    const float length = std::sqrt(wind.x * wind.x + wind.z * wind.z);
    if (length > 1e-5f)
        rotation = AxisAngleToQuaternion(Vector3f(wind.z / length, 0.0f, -wind.x / length),
                                         kTreeWindBendDegrees * bend * length * kTreeRendererPi / 180.0f);
    // The position enters the noise along with the time, so trees in different places sway out of
    // step.
    const float noiseX = WindNoise(position.x * 0.22f - time * 4.7f, position.x * 9.005f);
    const float noiseZ = WindNoise(position.z * 0.22f - time * 4.3f, position.z * 9.005f);
    const float k = bend * wind.w * kTreeRendererPi / 180.0f;
    // Without wind the sway is no rotation at all, whatever the noise says.
    if (k != 0.0f)
        rotation = rotation * QuaternionFromEuler(Vector3f(0.7f * k * (noiseX + 0.69f) / 1.483f, 0.0f,
                                                           0.5f * k * (noiseZ + 0.69f) / 1.483f));
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(0.0f, 0.0f, 0.0f), rotation, Vector3f(1.0f, 1.0f, 1.0f));
    return matrix;
}

void TreeRenderer::SetTreeLights(const std::vector<Light*>& lights)
{
    Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal();
    if (global == nullptr)
        return;
    static const char* const kDirections[4] = {"_TerrainTreeLightDirections0", "_TerrainTreeLightDirections1",
                                               "_TerrainTreeLightDirections2", "_TerrainTreeLightDirections3"};
    static const char* const kColors[4] = {"_TerrainTreeLightColors0", "_TerrainTreeLightColors1",
                                           "_TerrainTreeLightColors2", "_TerrainTreeLightColors3"};
    // Four global slots exist; further lights are ignored. The list must not hold null pointers,
    // since each used one is dereferenced.
    const size_t used = std::min<size_t>(4, lights.size());
    for (size_t i = 0; i < used; ++i)
    {
        const Light& light = *lights[i];
        Vector3f direction(0.0f, 0.0f, 1.0f);
        if (const GameObject* gameObject = light.GetGameObjectPtr())
            if (const Transform* transform = gameObject->FindTransform())
                direction = RotateVectorByQuat(transform->GetRotation(), direction);
        // Negated, so the vector points from the tree towards the light.
        global->SetVectorComponents(Fragmora::PropertyID(kDirections[i]), -direction.x, -direction.y, -direction.z,
                                    0.0f);
        // The intensity is multiplied in before the conversion to linear, so it is converted along
        // with the colour.
        const float intensity = light.GetIntensity();
        const ColorRGBAf& raw = light.GetColor();
        const ColorRGBAf color = TreeLinearIfProjectIs(
            ColorRGBAf(raw.r * intensity, raw.g * intensity, raw.b * intensity, raw.a * intensity));
        global->SetVectorComponents(Fragmora::PropertyID(kColors[i]), color.r, color.g, color.b, color.a);
    }
    // Globals keep their values between renders, so unused slots are set to black. With two
    // lights, slots 2 and 3 are cleared; their old directions may stay, as a black light adds
    // nothing.
    for (size_t i = used; i < 4; ++i)
        global->SetVectorComponents(Fragmora::PropertyID(kColors[i]), 0.0f, 0.0f, 0.0f, 0.0f);
}

void TreeRenderer::Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance,
                          float treeDistance, float crossFadeLength, int layer)
{
    TreeDatabase* database = GetDatabase();
    if (m_Partition.GetRoot() == nullptr || database == nullptr)
        return;
    const int32_t cameraID = camera.GetInstanceID();
    // Render textures became usable or stopped being so since the imposter was built. It is made
    // anew, and the material must then receive the new texture.
    if (m_Imposter == nullptr || RenderTexture::IsUsable() != m_Imposter->IsActive())
    {
        m_Imposter = std::make_unique<TreeImposter>(*database);
        SetBillboardTexture();
    }
    const bool billboards = m_Imposter->IsActive();
    // Must precede Cull(), which sorts the trees by these distances.
    m_Distances = ComputeDistances(billboardDistance, treeDistance, crossFadeLength, billboards);
    Plane planes[kPlaneFrustumCount];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
    Cull(camera.GetTransformPosition(), planes);
    SetTreeLights(lights);
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->ApplyToShaders();
    if (billboards && m_Imposter->UpdateForCamera(camera))
        SetBillboardTexture();
    // Drawing the imposter may run code that destroys objects, the camera included.
    Camera* still = ResolveInstanceIDAs<Camera>(cameraID);
    // The database is checked as well, because the terrain data may have gone the same way.
    if (still == nullptr || GetDatabase() == nullptr)
        return;
    // Follows UpdateForCamera(), as it reads the axes and angles of the latest pictures, and
    // precedes the draws, which copy the properties.
    UpdateBillboardCameraProperties(*still);
    // If the trees were reloaded while the imposter was drawn, this list is empty and names no
    // destroyed leaves.
    for (TreeBinaryNode* leaf : m_VisibleBatches)
        if (Mesh* mesh = leaf->batchMesh.Resolve())
            DrawBillboardMesh(*mesh, layer, *still);
    if (billboards && !m_SingleBillboards.empty())
        DrawSingleBillboards(layer, *still);
    PrepareMeshTrees(*still, layer, billboards);
}

void TreeRenderer::Cull(const Vector3f& cameraPosition, const Plane planes[6])
{
    if (GetDatabase() == nullptr)
        return;
    // A new frame of this camera: what the last one kept for it is drawn.
    DetachSubmittedBillboards();
    // Retired renderers were kept only for nodes handed out earlier, so they can be freed now.
    FreeRetiredTreeRenderers();
    // Batch meshes last only while their leaf stays in view. The leaves of the last cull are
    // marked -1, PrepareBillboardBatch() sets those it meets again back to 1, and whatever is
    // still -1 after the walk loses its mesh. State 0 means there is no mesh.
    std::vector<TreeBinaryNode*> previous;
    previous.swap(m_VisibleBatches);
    for (TreeBinaryNode* leaf : previous)
        if (leaf->batchState == 1)
            leaf->batchState = -1;
    m_FullTrees.clear();
    m_SingleBillboards.clear();
    WalkNode(m_Partition.GetRoot(), cameraPosition, planes);
    for (TreeBinaryNode* leaf : previous)
        if (leaf->batchState == -1)
            leaf->DiscardBatch();
    const std::vector<TreeInstance>& instances = GetDatabase()->GetInstances();
    // Farthest first, using the distances WalkNode() has just written. It is also the order
    // SelectBillboardTrees() relies on when it cuts an overlong list from the front.
    std::sort(m_SingleBillboards.begin(), m_SingleBillboards.end(), [&instances](int32_t a, int32_t b) {
        return instances[size_t(a)].temporaryDistance > instances[size_t(b)].temporaryDistance;
    });
}

void TreeRenderer::WalkNode(TreeBinaryNode* node, const Vector3f& p, const Plane planes[6])
{
    if (node == nullptr)
        return;
    // The distance to the box is never more than that to a pivot inside it, so one test can reject
    // a whole branch.
    const float d2 = TreeSquaredHorizontalDistance(node->bounds, p);
    if (d2 > m_Distances.squaredTreeDistance)
        return;
    // Only leaves list trees; a node without any is split further.
    if (node->trees.empty())
    {
        // The far side first, so that batches are collected back to front.
        const bool cameraOnNonPositive = node->splitPlane.GetDistanceToPoint(p) <= 0.0f;
        WalkNode(cameraOnNonPositive ? node->positive.get() : node->nonPositive.get(), p, planes);
        WalkNode(cameraOnNonPositive ? node->nonPositive.get() : node->positive.get(), p, planes);
        return;
    }
    TreeDatabase& database = *GetDatabase();
    // The leaf reaches into mesh range, so its trees are sorted one by one. With full trees up to
    // 55, a leaf 40 away may hold a tree at 50 that becomes a mesh and one at 58 that becomes a
    // single billboard. A leaf 60 away is drawn as one batch.
    if (d2 <= m_Distances.squaredFullTreeDistance)
    {
        std::vector<TreeInstance>& instances = database.GetInstances();
        for (int32_t index : node->trees)
        {
            if (size_t(index) >= instances.size())
                continue;
            TreeInstance& tree = instances[size_t(index)];
            const Vector3f q = TreeBinaryNode::WorldPosition(tree, m_TerrainPosition, m_TerrainSize);
            const float t2 = (q.x - p.x) * (q.x - p.x) + (q.z - p.z) * (q.z - p.z);
            // Stored for the sort in Cull() and for the fade in PrepareMeshTrees().
            tree.temporaryDistance = t2;
            if (!(t2 < m_Distances.squaredTreeDistance))
                continue;
            // No frustum test for mesh trees: their bounds are handed out with their nodes by
            // CollectTreeRenderers().
            if (t2 < m_Distances.squaredFullTreeDistance)
            {
                m_FullTrees.push_back(index);
                continue;
            }
            // Starts as a point at the pivot and is grown to the tree's size for the frustum test.
            AABB box(q, Vector3f::zero);
            TreeBinaryNode::EncapsulateTree(box, tree, database.GetPrototypeData(), m_TerrainPosition, m_TerrainSize);
            if (IntersectAABBFrustum(box, planes))
                m_SingleBillboards.push_back(index);
        }
        return;
    }
    // A leaf outside the view is not marked as used again, so Cull() drops its batch mesh.
    if (!IntersectAABBFrustum(node->bounds, planes))
        return;
    node->viewCell = ComputeViewCell(node->bounds, p);
    PrepareBillboardBatch(*node);
    // The triangles are sorted again only when the camera enters another cell around the leaf, not
    // each frame.
    if (node->viewCell != node->sortedViewCell)
        OrderBillboardBatch(*node);
}

void TreeRenderer::PrepareBillboardBatch(TreeBinaryNode& leaf)
{
    // The second test covers a mesh that was destroyed from outside while the leaf still counted
    // it as present.
    if (leaf.batchState == 0 || leaf.batchMesh.Resolve() == nullptr)
    {
        Object::DeleteObject(leaf.batchMesh.Resolve());
        Mesh* mesh = CreateObjectFromCode<Mesh>(kMemTerrain);
        mesh->SetHideFlags(kDontSave);
        mesh->SetName("tree billboard");
        leaf.batchMesh = PPtr<Mesh>(mesh);
        // Vertices only. The triangles come from OrderBillboardBatch(), and the -1 below, which no
        // view cell equals, makes WalkNode() call it.
        GenerateBillboardMesh(*mesh, leaf.trees, false);
        leaf.sortedViewCell = -1;
    }
    leaf.batchState = 1;
    m_VisibleBatches.push_back(&leaf);
}

void TreeRenderer::OrderBillboardBatch(TreeBinaryNode& leaf)
{
    leaf.sortedViewCell = leaf.viewCell;
    ++m_BatchOrderings;
    const std::vector<TreeInstance>& instances = GetDatabase()->GetInstances();
    const std::vector<int32_t> drawn = SelectBillboardTrees(leaf.trees, instances.size());
    const size_t count = drawn.size();
    std::vector<std::pair<float, uint32_t>> keys(count);
    // Keeps the direction table's index in range.
    const int cell = std::clamp(leaf.viewCell, 0, 8);
    for (size_t k = 0; k < count; ++k)
    {
        // Sorts along the direction away from the camera. In cell 5 the camera is on the +x side
        // and the key is x, so a tree at 0.1 is drawn before one at 0.6. Only the order along that
        // direction counts, not the true distance.
        const Vector3f& position = instances[size_t(drawn[k])].position;
        keys[k] = {cell == 4 ? 0.0f
                             : kTreeViewCellDirections[cell][0] * position.x + kTreeViewCellDirections[cell][1] * position.z,
                   uint32_t(k)};
    }
    // Cell 4 has no direction, so the list's own order stays. The stable sort likewise keeps trees
    // of equal keys in list order.
    if (cell != 4)
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<uint16_t> indices;
    indices.reserve(count * 6);
    for (const auto& key : keys)
        AppendBillboardTriangles(indices, key.second);
    if (Mesh* mesh = leaf.batchMesh.Resolve())
        SetBillboardTriangles(*mesh, indices);
}

void TreeRenderer::GenerateBillboardMesh(Mesh& mesh, const std::vector<int32_t>& treeList, bool buildTriangles) const
{
    const TreeDatabase* database = GetDatabase();
    if (database == nullptr)
        return;
    const std::vector<TreeInstance>& instances = database->GetInstances();
    const std::vector<TreePrototypeData>& prototypes = database->GetPrototypeData();
    const std::vector<Rectf>* areas = m_Imposter != nullptr ? &m_Imposter->GetAreas() : nullptr;
    const std::vector<int32_t> drawn = SelectBillboardTrees(treeList, instances.size());
    const size_t count = drawn.size();
    // Stands in for a tree whose prototype is unknown: its sizes are 1 and its texture area is
    // empty, so the tree still fills its four vertices and the numbering holds.
    const TreePrototypeData fallback;
    std::vector<Vector3f> positions(count * 4);
    std::vector<ColorRGBA32> colors(count * 4);
    std::vector<Vector2f> uv0(count * 4), uv1(count * 4);
    AABB bounds = AABB::zero;
    for (size_t k = 0; k < count; ++k)
    {
        const TreeInstance& tree = instances[size_t(drawn[k])];
        const bool hasPrototype = tree.index >= 0 && size_t(tree.index) < prototypes.size();
        const TreePrototypeData& prototype = hasPrototype ? prototypes[size_t(tree.index)] : fallback;
        const Rectf area = areas != nullptr && hasPrototype && size_t(tree.index) < areas->size()
                               ? (*areas)[size_t(tree.index)]
                               : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        const float h = prototype.treeHeight, v = prototype.treeVisibleHeight, wd = prototype.treeWidth;
        const float ws = tree.widthScale, hs = tree.heightScale;
        // The picture is as tall as the larger side, so the quad must be too. Height 10, width 4
        // and visible height 9 at scale 1 give -1 and 9. Height 4, width 10 and visible height 4
        // give -3 and 7. Both match what DrawPrototype() pictured.
        const float s = std::max(h, wd);
        const float below = -hs * ((h - v) + (s - h) / 2.0f), above = hs * (v + (s - h) / 2.0f);
        const Vector3f world = TreeBinaryNode::WorldPosition(tree, m_TerrainPosition, m_TerrainSize);
        const ColorRGBA32 color(BillboardColorChannel(tree.color.r, tree.lightmapColor.r),
                                BillboardColorChannel(tree.color.g, tree.lightmapColor.g),
                                BillboardColorChannel(tree.color.b, tree.lightmapColor.b),
                                BillboardColorChannel(tree.color.a, tree.lightmapColor.a));
        for (size_t corner = 0; corner < 4; ++corner)
        {
            const bool right = (corner & 1) != 0, top = (corner & 2) != 0;
            // All four corners share the pivot. Their offsets travel in the second UV set, across
            // and up, so the same vertices serve any viewing angle; the first set holds the
            // texture's x and a signed half size.
            positions[4 * k + corner] = world;
            colors[4 * k + corner] = color;
            uv0[4 * k + corner] = Vector2f(right ? area.x + area.width : area.x, (top ? 0.5f : -0.5f) * ws * s);
            uv1[4 * k + corner] = Vector2f((right ? 0.5f : -0.5f) * ws * wd, top ? above : below);
        }
        const AABB box(Vector3f(world.x, world.y + hs * (v - h / 2.0f), world.z),
                       Vector3f(0.5f * ws * wd, 0.5f * hs * h, 0.5f * ws * wd));
        // The first box replaces the empty one instead of joining it, or the bounds would stretch
        // to the world's origin.
        if (k == 0)
            bounds = box;
        else
        {
            bounds.Encapsulate(box.GetMin());
            bounds.Encapsulate(box.GetMax());
        }
    }
    // Indices of an earlier fill may name vertices beyond the new count: dropped first.
    mesh.SetSubMeshCount(1, false);
    mesh.SetIndicesWithFlags(nullptr, 0, 0, kPrimitiveTriangles, kIndices16Bit | kIndicesWholeMeshSubMesh);
    // With no trees the mesh shrinks to zero vertices and the uploads are skipped.
    const uint32_t vertices = uint32_t(count * 4);
    mesh.ResizeVertices(vertices, kBillboardChannels, mesh.GetStreamsLayout(), mesh.GetChannelFormats());
    if (vertices > 0)
    {
        mesh.SetVertices(positions.data(), vertices);
        mesh.SetColors32(colors.data(), vertices);
        mesh.SetUV(0, uv0.data(), vertices);
        mesh.SetUV(1, uv1.data(), vertices);
    }
    // Set by hand: the vertices hold only pivots, so bounds taken from them would miss the height
    // and width of the trees.
    mesh.SetBounds(bounds);
    mesh.SetChannelsDirty(mesh.GetAvailableChannels(), false);
    if (!buildTriangles)
        return;
    std::vector<uint16_t> indices;
    indices.reserve(count * 6);
    for (size_t k = 0; k < count; ++k)
        AppendBillboardTriangles(indices, uint32_t(k));
    SetBillboardTriangles(mesh, indices);
}

void TreeRenderer::UpdateBillboardCameraProperties(Camera& camera)
{
    const Vector3f position = camera.GetTransformPosition();
    if (m_Imposter == nullptr || !m_Imposter->IsActive())
        return;
    // The axes are those the pictures were drawn with, not the viewer's own, which may have turned
    // by less than the redraw angle since. Only the position is the viewer's.
    const Matrix4x4f& basis = m_Imposter->GetCameraToWorld();
    float first = 0.0f, second = 0.0f;
    m_Imposter->ComputeBillboardTilt(first, second);
    m_BillboardProperties.Clear();
    const float right[4] = {basis.Get(0, 0), basis.Get(1, 0), basis.Get(2, 0), 0.0f};
    // The spare fourth components carry the tilt factors: the second goes with the up axis, the
    // first with the camera position.
    const float up[4] = {basis.Get(0, 1), basis.Get(1, 1), basis.Get(2, 1), second};
    const float front[4] = {basis.Get(0, 2), basis.Get(1, 2), basis.Get(2, 2), 0.0f};
    const float eye[4] = {position.x, position.y, position.z, first};
    const float distances[4] = {m_Distances.squaredTreeDistance, 0.0f, 0.0f, 0.0f};
    m_BillboardProperties.AddVector(Fragmora::PropertyID("_TreeBillboardCameraRight"), right);
    m_BillboardProperties.AddVector(Fragmora::PropertyID("_TreeBillboardCameraUp"), up);
    m_BillboardProperties.AddVector(Fragmora::PropertyID("_TreeBillboardCameraFront"), front);
    m_BillboardProperties.AddVector(Fragmora::PropertyID("_TreeBillboardCameraPos"), eye);
    m_BillboardProperties.AddVector(Fragmora::PropertyID("_TreeBillboardDistances"), distances);
}

void TreeRenderer::DrawBillboardMesh(Mesh& mesh, int layer, Camera& camera)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    // Its constructor enters it in m_SubmittedBillboards, through which it is detached before the
    // mesh changes or goes. The matrix is the identity because the vertices are already in world
    // space.
    auto* renderer = new TreeBillboardRenderer(m_SubmittedBillboards);
    renderer->Initialize(identity, &mesh, mesh.GetBounds(), m_BillboardMaterial, layer, true, true, 0);
    camera.GetIntermediateRenderers().Add(renderer, layer);
    // The one-frame renderer outlives nothing of ours but may outlive this frame's block: a copy.
    renderer->GetEmbeddedPropertyBlock() = m_BillboardProperties;
    renderer->UseEmbeddedPropertyBlock();
}

void TreeRenderer::DrawSingleBillboards(int layer, Camera& camera)
{
    Mesh* mesh = m_SingleBillboardMesh.Resolve();
    // Made on first use and again if something destroyed it. One mesh serves all single billboards
    // and is refilled on each render.
    if (mesh == nullptr)
    {
        mesh = CreateObjectFromCode<Mesh>(kMemTerrain);
        mesh->SetHideFlags(kDontSave);
        mesh->MarkDynamic();
        m_SingleBillboardMesh = PPtr<Mesh>(mesh);
    }
    // The list is already sorted farthest first, so the triangles are built in list order.
    GenerateBillboardMesh(*mesh, m_SingleBillboards, true);
    DrawBillboardMesh(*mesh, layer, camera);
}

size_t TreeRenderer::CountBillboards() const
{
    // Applies the same limit per mesh as SelectBillboardTrees(), so trees cut from an overlong
    // list are not counted.
    size_t count = std::min(m_SingleBillboards.size(), kMaxBillboardsPerMesh);
    for (const TreeBinaryNode* leaf : m_VisibleBatches)
        count += std::min(leaf->trees.size(), kMaxBillboardsPerMesh);
    return count;
}

void TreeRenderer::PrepareMeshTrees(Camera& camera, int layer, bool billboardsAvailable)
{
    m_PreparedTrees.clear();
    TreeDatabase* database = GetDatabase();
    if (database == nullptr)
        return;
    const std::vector<TreeInstance>& instances = database->GetInstances();
    const std::vector<TreePrototypeData>& prototypes = database->GetPrototypeData();
    Vector3f forward(0.0f, 0.0f, 1.0f);
    if (const GameObject* gameObject = camera.GetGameObjectPtr())
        if (const Transform* transform = gameObject->FindTransform())
            forward = RotateVectorByQuat(transform->GetRotation(), forward);
    // A factor of 1 leaves the squash offset below unscaled when there are no billboards to match.
    float unusedFirst = 0.0f, imposterFactor = 1.0f;
    if (billboardsAvailable && m_Imposter != nullptr)
        m_Imposter->ComputeBillboardTilt(unusedFirst, imposterFactor);
    // Read once, so that all trees of this render sway at the same moment.
    const float time = float(GetPolledTime().GetCurTime());
    const int32_t bendID = Fragmora::PropertyID("_TerrainEngineBendTree");
    const int32_t colorID = Fragmora::PropertyID("_Color");
    const int32_t cutoffID = Fragmora::PropertyID("_Cutoff");
    const int32_t scaleID = Fragmora::PropertyID("_Scale");
    const int32_t squashNormalID = Fragmora::PropertyID("_SquashPlaneNormal");
    const int32_t squashAmountID = Fragmora::PropertyID("_SquashAmount");
    const int32_t windID = Fragmora::PropertyID("_Wind");
    // By position: the wind's query may run code that reloads the trees and empties the list.
    for (size_t full = 0; full < m_FullTrees.size(); ++full)
    {
        const int32_t index = m_FullTrees[full];
        // The cast turns a negative index into a huge one, so a single comparison rejects both
        // ends. The two lists can differ in length when trees were added without InjectTree().
        if (size_t(index) >= m_RendererRanges.size() || size_t(index) >= instances.size())
            continue;
        const auto [firstNode, nodeCount] = m_RendererRanges[size_t(index)];
        // A copy: the wind's query below may run code that edits the lists.
        const TreeInstance tree = instances[size_t(index)];
        if (firstNode < 0 || nodeCount == 0 || tree.index < 0 || size_t(tree.index) >= prototypes.size())
            continue;
        Mesh* mesh = prototypes[size_t(tree.index)].mesh.Resolve();
        if (mesh == nullptr)
            continue;
        const Vector3f e = prototypes[size_t(tree.index)].bounds.GetExtent();
        const float t = ComputeFade(m_Distances, tree.temporaryDistance);
        // The mesh flattens as it fades: 1 at full fade, 0.52 halfway and 0.04 at the end.
        const float squash = t + kTreeMinimumSquash * (1.0f - t);
        const Vector3f q = TreeBinaryNode::WorldPosition(tree, m_TerrainPosition, m_TerrainSize);
        const float ws = tree.widthScale, hs = tree.heightScale;
        const int32_t meshID = mesh->GetInstanceID();
        const Vector4f wind = ComputeWindForce(AABB(q, Vector3f(ws * e.x, hs * e.y, ws * e.z)));
        // The terrain data is gone or another: the references taken above no longer hold, so the
        // loop must stop.
        if (GetDatabase() != database)
            return;
        // Looked up afresh: the prototype and its mesh must still be the ones the tree had.
        if (size_t(tree.index) >= database->GetPrototypeData().size() ||
            m_SceneNodes.size() < size_t(firstNode) + size_t(nodeCount))
            continue;
        const TreePrototypeData& prototype = database->GetPrototypeData()[size_t(tree.index)];
        if (ResolveInstanceIDAs<Mesh>(meshID) != mesh || prototype.mesh.Resolve() != mesh)
            continue;
        // The bend fades too, so the tree stands straight when its billboard, pictured unbent,
        // takes over.
        const float bend = t * prototype.bendFactor;
        const Matrix4x4f bendMatrix = ComputeBendMatrix(wind, bend, q, time);
        const ColorRGBAf color(float(TreeColorChannel(tree.color.r, tree.lightmapColor.r)) / 255.0f,
                               float(TreeColorChannel(tree.color.g, tree.lightmapColor.g)) / 255.0f,
                               float(TreeColorChannel(tree.color.b, tree.lightmapColor.b)) / 255.0f,
                               float(TreeColorChannel(tree.color.a, tree.lightmapColor.a)) / 255.0f);
        // The smallest of the lists, so that j is valid in each of them even if the prototype was
        // rebuilt with fewer materials.
        const size_t subMeshes = std::min({size_t(mesh->GetSubMeshCount()), prototype.materials.size(),
                                           prototype.materialColors.size(), size_t(nodeCount)});
        for (size_t j = 0; j < subMeshes; ++j)
        {
            auto* renderer = static_cast<TreeMeshIntermediateRenderer*>(m_SceneNodes[size_t(firstNode) + j].renderer);
            // A mesh destroyed and another in its place: the renderer follows the prototype's.
            if (renderer->GetMesh() != mesh)
                renderer->Initialize(renderer->GetTransformInfo().worldMatrix, mesh,
                                     renderer->GetTransformInfo().localAABB, prototype.materials[j], 0, false, false,
                                     int(j));
            PropertyOverrideBlock& block = renderer->GetEmbeddedPropertyBlock();
            block.Clear();
            block.AddMatrix(bendID, bendMatrix.GetPtr());
            const ColorRGBAf& tint = prototype.materialColors[j];
            block.AddColor(colorID, TreeLinearIfProjectIs(ColorRGBAf(color.r * tint.r, color.g * tint.g,
                                                                 color.b * tint.b, color.a * tint.a)));
            const float inverseCutoff = j < prototype.inverseAlphaCutoff.size() ? prototype.inverseAlphaCutoff[j] : 1.0f;
            // Turns the stored 0.5 / cutoff back into the cutoff: 0.3 was kept as 1.667 and comes
            // out as 0.3. The default of 1 gives 0.5.
            block.AddFloat(cutoffID, 0.5f / inverseCutoff);
            const float scale[4] = {ws, hs, ws, 1.0f};
            block.AddVector(scaleID, scale);
            const float squashNormal[4] = {forward.x, forward.y, forward.z,
                                           0.5f * prototype.treeWidth * ws * imposterFactor};
            block.AddVector(squashNormalID, squashNormal);
            block.AddFloat(squashAmountID, squash);
            const float windValue[4] = {wind.x, wind.y, wind.z, wind.w};
            block.AddVector(windID, windValue);
            renderer->SetLayer(layer);
            // Shadows are cast and received only before the fade begins; a partly flattened tree
            // does neither.
            renderer->SetCastShadows(t >= 1.0f);
            renderer->SetReceiveShadows(t >= 1.0f);
            renderer->SetLightmapIndex(m_LightmapIndex != -1 ? BaseRenderer::kLightmappedWithoutTexture : -1);
            renderer->UseEmbeddedPropertyBlock();
            // The node was created with layer 0, so the layer is written to both the renderer and
            // its node.
            m_SceneNodes[size_t(firstNode) + j].layer = layer;
        }
        // Reached only when the tree's renderers are set up, so skipped trees are not collected.
        m_PreparedTrees.push_back(index);
    }
}

void TreeRenderer::CollectTreeRenderers(std::vector<SceneNode>& nodes, std::vector<AABB>& bounds) const
{
    // Meant to run after Render(), which fills the list. The nodes are copied but point to
    // renderers owned here, which stay in memory until the next Cull() even if the trees are
    // reloaded meanwhile.
    for (int32_t index : m_PreparedTrees)
    {
        if (size_t(index) >= m_RendererRanges.size())
            continue;
        const auto [first, count] = m_RendererRanges[size_t(index)];
        if (first < 0)
            continue;
        for (int32_t j = 0; j < count; ++j)
        {
            nodes.push_back(m_SceneNodes[size_t(first + j)]);
            bounds.push_back(m_NodeBounds[size_t(first + j)]);
        }
    }
}
