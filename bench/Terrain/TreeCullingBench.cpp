// One tree culling pass over 10,000 trees of a 2048-unit terrain for each point of a camera path,
// against the plain loop a user would write: every tree's world position, its squared horizontal
// distance against the same tree and full-tree distances, and the frustum test of its scaled box
// for every tree beyond the full-tree distance. Ours rejects whole partition nodes by distance and
// tests leaves, not trees, against the frustum (their billboard batches are kept between passes).

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Intersection.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/BenchScene.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr int kCulledTrees = 10000;
constexpr float kTreeCullingExtent = 2048.0f;
constexpr int kTreeCullingPathPoints = 32;

struct TreeCullingView
{
    Vector3f position;
    Plane planes[6];
};

struct TreeCullingScene
{
    MadeAssets assets;
    TerrainData* data = nullptr;
    std::unique_ptr<TreeRenderer> renderer;
    std::vector<TreeCullingView> path;
    TreeDrawDistances distances;
};

// A 60-degree view looking along yaw, level, from position: near 0.3, far 3000.
TreeCullingView MakeTreeCullingView(const Vector3f& position, float yaw)
{
    TreeCullingView view;
    view.position = position;
    const Vector3f forward(std::sin(yaw), 0.0f, std::cos(yaw));
    const Vector3f right(std::cos(yaw), 0.0f, -std::sin(yaw));
    const Vector3f up(0.0f, 1.0f, 0.0f);
    const float c = std::cos(0.5236f), s = std::sin(0.5236f);
    const Vector3f normals[6] = {right * c + forward * s, right * -c + forward * s, up * c + forward * s,
                                 up * -c + forward * s, forward, forward * -1.0f};
    for (int i = 0; i < 6; ++i)
    {
        float d = -Dot(normals[i], position);
        if (i == 4)
            d -= 0.3f;
        if (i == 5)
            d += 3000.0f;
        view.planes[i] = Plane(normals[i], d);
    }
    return view;
}

TreeCullingScene MakeTreeCullingScene()
{
    StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                              &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                              &RegisterMeshRenderersTypes, &AddPhysicsModule, &AddTerrainModule});
    TreeCullingScene made;
    made.data = made.assets.Add(CreateObjectFromCode<TerrainData>());
    made.data->GetHeightmap().SetScale(Vector3f(kTreeCullingExtent / 64.0f, 100.0f, kTreeCullingExtent / 64.0f));
    made.data->GetHeightmap().SetHeights(2, std::vector<int16_t>(65 * 65, 0));
    // One prototype: a tree 8 high and 4 wide drawn with one material.
    Mesh* mesh = made.assets.Add(CreateObjectFromCode<Mesh>());
    mesh->SetBounds(AABB(Vector3f(0.0f, 4.0f, 0.0f), Vector3f(2.0f, 4.0f, 2.0f)));
    GameObject* prefab = CreateObjectFromCode<GameObject>();
    prefab->AddComponentInternal(*CreateObjectFromCode<Transform>());
    MeshFilter* filter = CreateObjectFromCode<MeshFilter>();
    prefab->AddComponentInternal(*filter);
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    MeshRenderer* meshRenderer = CreateObjectFromCode<MeshRenderer>();
    prefab->AddComponentInternal(*meshRenderer);
    meshRenderer->SetMaterialCount(1);
    meshRenderer->SetMaterialAtIndex(PPtr<Material>(made.assets.Add(Material::CreateMaterialForShader(nullptr, 0))), 0);
    TreeDatabase& trees = made.data->GetTreeDatabase();
    trees.GetPrototypes().push_back(TreePrototype{PPtr<GameObject>(prefab), 1.0f});
    trees.RefreshPrototypes();
    // Scattered by a fixed generator: the same forest on every run.
    uint32_t state = 12345u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    for (int i = 0; i < kCulledTrees; ++i)
    {
        TreeInstance tree;
        tree.position = Vector3f(next(), 0.0f, next());
        tree.widthScale = 0.8f + 0.4f * next();
        tree.heightScale = 0.8f + 0.4f * next();
        trees.GetInstances().push_back(tree);
    }
    made.renderer = std::make_unique<TreeRenderer>(PPtr<TerrainData>(made.data), Vector3f::zero, -1);
    made.distances = TreeRenderer::ComputeDistances(50.0f, 2000.0f, 5.0f, true);
    made.renderer->SetDistances(made.distances);
    for (int i = 0; i < kTreeCullingPathPoints; ++i)
    {
        const float t = float(i) / float(kTreeCullingPathPoints);
        made.path.push_back(MakeTreeCullingView(
            Vector3f(kTreeCullingExtent * t, 30.0f, kTreeCullingExtent * (0.5f + 0.3f * std::sin(t * 6.28f))),
            t * 6.28f));
    }
    return made;
}

// Made by the benchmark's first run, gone after its last: the prototype with the scene, then the
// renderer, the mesh, the material and the terrain's data.
TreeCullingScene& StartTreeCullingOnce()
{
    return SceneKeptForThisBenchmark<TreeCullingScene>([] { return new TreeCullingScene(MakeTreeCullingScene()); });
}

// The plain loop: every tree's position, distances and, beyond the full-tree distance, its box.
size_t PlainTreeCullingPass(const TreeCullingScene& scene, const TreeCullingView& view, std::vector<int32_t>& full,
                            std::vector<int32_t>& billboards)
{
    full.clear();
    billboards.clear();
    const TreeDatabase& database = scene.data->GetTreeDatabase();
    const std::vector<TreeInstance>& instances = database.GetInstances();
    const std::vector<TreePrototypeData>& prototypes = database.GetPrototypeData();
    const Vector3f size = scene.data->GetHeightmap().GetSize();
    const float treeDistance = OpaqueValue(scene.distances.squaredTreeDistance);
    const float fullDistance = OpaqueValue(scene.distances.squaredFullTreeDistance);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const TreeInstance& tree = instances[i];
        const Vector3f q = TreeBinaryNode::WorldPosition(tree, Vector3f::zero, size);
        const float dx = q.x - view.position.x, dz = q.z - view.position.z;
        const float t2 = dx * dx + dz * dz;
        if (!(t2 < treeDistance))
            continue;
        if (t2 < fullDistance)
        {
            full.push_back(int32_t(i));
            continue;
        }
        AABB box(q, Vector3f::zero);
        TreeBinaryNode::EncapsulateTree(box, tree, prototypes, Vector3f::zero, size);
        if (IntersectAABBFrustum(box, view.planes))
            billboards.push_back(int32_t(i));
    }
    return full.size() + billboards.size();
}

void BM_TreeCullingPassOver10000Trees(benchmark::State& state)
{
    TreeCullingScene& scene = StartTreeCullingOnce();
    std::vector<int32_t> full, billboards;
    double drawn = 0;
    SideBySide(
        state, 1, 1.0,
        [&] {
            for (const TreeCullingView& view : scene.path)
            {
                scene.renderer->Cull(view.position, view.planes);
                KeepValue(scene.renderer->GetFullTrees().size() + scene.renderer->CountBillboards());
            }
        },
        [&] {
            for (const TreeCullingView& view : scene.path)
                drawn += double(PlainTreeCullingPass(scene, view, full, billboards));
        });
    state.counters["drawn_per_pass"] = drawn / double(state.iterations() * kTreeCullingPathPoints);
}
} // namespace

BENCHMARK(BM_TreeCullingPassOver10000Trees)->Unit(benchmark::kMillisecond);
