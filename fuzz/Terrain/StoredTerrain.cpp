// A terrain asset and a terrain collider read from arbitrary bytes as loading reads them (heights,
// per-patch arrays, splats, alphamaps, tree and detail members of any counts), the collider placed
// on the asset, one physics step beside a falling sphere, one culling pass of a renderer of the
// asset from a camera placed by the input, the tree partition over the stored trees with one tree
// added to it, a tree renderer over them (the stored prototypes drawing a mesh prefab of the
// target's) culling once, taking in an added tree and culling again, every detail patch built in
// every mode, 100 height samples and ray casts, then the asset
// destroyed under its collider. No input may crash or read outside an array, and no
// non-finite value may reach Bullet: the kit aborts on one here.

#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/BaseClasses/ITerrainManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Ray.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/TerrainCollider.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "fuzz/Physics/PhysicsFuzzStart.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"

#include <algorithm>
#include <vector>

namespace
{
struct World
{
    PhysicsManager* manager;
    TerrainCollider* collider;
    GameObject* treePrefab;
    // Held here as well as by the prefab (which names them by ID), so that they are not leaks.
    Mesh* treeMesh;
    Material* treeMaterial;
};

// A tree prefab: a mesh of one sub-mesh drawn with one material.
GameObject* MakeStoredTerrainTreePrefab(Mesh*& mesh, Material*& material)
{
    GameObject& prefab = fuzzscene::MakeActive("tree");
    mesh = CreateObjectFromCode<Mesh>();
    const Vector3f corners[3] = {Vector3f(-1, 0, -1), Vector3f(1, 4, 1), Vector3f(0, 2, 0)};
    mesh->SetVertices(corners, 3);
    const uint32_t triangle[3] = {0, 1, 2};
    mesh->SetTriangles(triangle, 3, 0, kPrimitiveTriangles);
    fuzzscene::AddTo<MeshFilter>(prefab).SetSharedMesh(PPtr<Mesh>(mesh));
    MeshRenderer& renderer = fuzzscene::AddTo<MeshRenderer>(prefab);
    renderer.SetMaterialCount(1);
    material = Material::CreateMaterialForShader(nullptr, 0);
    renderer.SetMaterialAtIndex(PPtr<Material>(material), 0);
    return &prefab;
}

World& StartOnce()
{
    static World world = []
    {
        StartPhysicsForFuzzing([] {
            RegisterMeshRenderersTypes();
            AddTerrainModule();
        });
        World made{CreateObjectFromCode<PhysicsManager>(), nullptr, nullptr, nullptr, nullptr};
        made.treePrefab = MakeStoredTerrainTreePrefab(made.treeMesh, made.treeMaterial);
        SetGameManagerSlot(kPhysicsManagerSlot, made.manager);
        made.collider = &fuzzscene::AddTo<TerrainCollider>(fuzzscene::MakeActive("terrain"));
        GameObject& ball = fuzzscene::MakeActive("ball");
        ball.QueryComponent<Transform>()->SetPosition(Vector3f(4, 30, 4));
        fuzzscene::AddTo<SphereCollider>(ball);
        fuzzscene::AddTo<Rigidbody>(ball);
        return made;
    }();
    return world;
}
// A tree of the input: any position, scales and prototype index.
TreeInstance TakeStoredTerrainTree(const uint8_t*& data, size_t& size)
{
    TreeInstance tree;
    tree.position = TakeFuzzVector(data, size);
    tree.widthScale = fuzzinput::Take<float>(data, size);
    tree.heightScale = fuzzinput::Take<float>(data, size);
    tree.index = fuzzinput::Take<int32_t>(data, size);
    return tree;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& world = StartOnce();
    // The alphamaps the asset's after-load step makes are objects of their own, not the asset's.
    std::vector<int> texturesBefore;
    Object::FindInstanceIDsOfClassID(Texture2D::kClassID, &texturesBefore, true);
    TerrainData& asset = *CreateObjectFromCode<TerrainData>();
    fuzzscene::ReadPiece(asset, data, size, 0);
    TerrainCollider& collider = *world.collider;
    fuzzscene::ReadPiece(collider, data, size);
    collider.GetGameObject().QueryComponent<Transform>()->SetPosition(TakeFuzzVector(data, size));
    collider.SetTerrainData(asset.GetInstanceID());
    GetPhysicsLoopEntries().fixedUpdate();

    {
        // One culling pass: patches chosen, repaired and submitted, then the one-frame list let go.
        TerrainRenderer renderer(PPtr<TerrainData>(&asset), TakeFuzzVector(data, size), -1);
        renderer.SelectLOD(TakeFuzzVector(data, size), fuzzinput::Take<float>(data, size),
                           fuzzinput::Take<int32_t>(data, size), fuzzinput::Take<float>(data, size));
        renderer.EnforceNeighborLevels();
        renderer.Render(nullptr, fuzzinput::Take<int32_t>(data, size), true, nullptr);
        GetRendererScene().GetIntermediateRenderers().Clear();
    }

    {
        TreeDatabase& trees = asset.GetTreeDatabase();
        const Vector3f terrainPosition = TakeFuzzVector(data, size);
        const Vector3f terrainSize = asset.GetHeightmap().GetSize();
        TreeBinaryTree partition = TreeBinaryTree::Create(trees, terrainPosition, terrainSize, 500);
        const TreeInstance added = TakeStoredTerrainTree(data, size);
        if (trees.AddTree(added))
            partition.GetRoot()->TryAddLastTree(terrainPosition, terrainSize, 500);
    }

    {
        // The stored prototypes draw the target's prefab, so that the renderer has trees to sort.
        TreeDatabase& trees = asset.GetTreeDatabase();
        for (TreePrototype& prototype : trees.GetPrototypes())
            prototype.prefab = PPtr<GameObject>(world.treePrefab);
        trees.RefreshPrototypes();
        TreeRenderer renderer(PPtr<TerrainData>(&asset), TakeFuzzVector(data, size), -1);
        Plane planes[6];
        for (Plane& plane : planes)
            plane = Plane(TakeFuzzVector(data, size), fuzzinput::Take<float>(data, size));
        const float billboard = fuzzinput::Take<float>(data, size), distance = fuzzinput::Take<float>(data, size);
        renderer.SetDistances(
            TreeRenderer::ComputeDistances(billboard, distance, fuzzinput::Take<float>(data, size), true));
        renderer.Cull(TakeFuzzVector(data, size), planes);
        const TreeInstance added = TakeStoredTerrainTree(data, size);
        if (trees.AddTree(added))
            renderer.InjectTree();
        renderer.Cull(TakeFuzzVector(data, size), planes);
        std::vector<SceneNode> nodes;
        std::vector<AABB> bounds;
        renderer.CollectTreeRenderers(nodes, bounds);
        fuzzinput::Require(nodes.size() == bounds.size());
    }

    {
        // Every stored patch built in every mode at a density of the input, after the prototypes.
        DetailDatabase& details = asset.GetDetailDatabase();
        details.EnsurePrototypesCurrent();
        const float density = fuzzinput::Take<float>(data, size);
        const Vector3f terrainSize = asset.GetHeightmap().GetSize();
        for (int z = 0; z < details.GetPatchCount(); ++z)
            for (int x = 0; x < details.GetPatchCount(); ++x)
                for (int mode = 0; mode < 3; ++mode)
                    if (Mesh* mesh = details.MakePatchMesh(x, z, terrainSize, mode, density))
                    {
                        fuzzinput::Require(mesh->GetVertexCount() <= DetailDatabase::kMaxPatchVertices);
                        Object::DeleteObject(mesh);
                    }
    }

    const ITerrainManager* terrains = GetITerrainManager();
    fuzzinput::Require(terrains != nullptr);
    const Vector3f origin = collider.GetGameObject().QueryComponent<Transform>()->GetPosition();
    for (int i = 0; i < 100; ++i)
    {
        const float u = fuzzinput::Take<float>(data, size), v = fuzzinput::Take<float>(data, size);
        const Vector3f normal = asset.GetHeightmap().GetInterpolatedNormal(u, v);
        float height = asset.GetHeightmap().GetInterpolatedHeight(u, v) + normal.y;
        terrains->GetInterpolatedHeight(&asset, origin, TakeFuzzVector(data, size), height);
    }
    const Ray ray(TakeFuzzVector(data, size), TakeFuzzVector(data, size));
    RaycastHit hit{};
    if (world.manager->RaycastClosest(ray, fuzzinput::Take<float>(data, size), hit, ~0u))
        fuzzinput::Require(hit.collider != nullptr);

    DestroyObjectImmediate(&asset);
    fuzzinput::Require(collider.GetShape() == nullptr);
    collider.SetTerrainData(0);
    std::vector<int> texturesAfter;
    Object::FindInstanceIDsOfClassID(Texture2D::kClassID, &texturesAfter, true);
    for (int id : texturesAfter)
        if (!std::binary_search(texturesBefore.begin(), texturesBefore.end(), id))
            Object::DestroyByInstanceID(id);
    return 0;
}
