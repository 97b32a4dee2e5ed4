#include "Runtime/Terrain/TerrainManager.h"

#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// The asset's heightmap, or null when the object is no terrain asset.
Heightmap* HeightmapOf(const Object* terrainData)
{
    if (terrainData == nullptr || !terrainData->IsDerivedFrom<TerrainData>())
        return nullptr;
    return &const_cast<TerrainData*>(static_cast<const TerrainData*>(terrainData))->GetHeightmap();
}
} // namespace

PhysicsKit::HeightField* TerrainManager::GetHeightField(const Object* terrainData) const
{
    Heightmap* heightmap = HeightmapOf(terrainData);
    return heightmap != nullptr ? heightmap->GetNxHeightField() : nullptr;
}

int TerrainManager::GetMaterialIndex(const Object* terrainData) const
{
    const Heightmap* heightmap = HeightmapOf(terrainData);
    return heightmap != nullptr ? heightmap->GetMaterialIndex() : 0;
}

Vector3f TerrainManager::GetTerrainSize(const Object* terrainData) const
{
    const Heightmap* heightmap = HeightmapOf(terrainData);
    return heightmap != nullptr ? heightmap->GetSize() : Vector3f(0.0f, 0.0f, 0.0f);
}

void TerrainManager::LinkCollider(const Object* terrainData, Collider* collider)
{
    if (Heightmap* heightmap = HeightmapOf(terrainData))
        heightmap->LinkCollider(collider);
}

void TerrainManager::UnlinkCollider(const Object* terrainData, Collider* collider)
{
    if (Heightmap* heightmap = HeightmapOf(terrainData))
        heightmap->UnlinkCollider(collider);
}

void TerrainManager::GetTreeInstances(const Object* terrainData,
                                      std::vector<TerrainTreeInstance>& trees) const
{
    trees.clear();
    if (terrainData == nullptr || !terrainData->IsDerivedFrom<TerrainData>())
        return;
    TreeDatabase& database =
        const_cast<TerrainData*>(static_cast<const TerrainData*>(terrainData))->GetTreeDatabase();
    const std::vector<TreePrototype>& prototypes = database.GetPrototypes();
    trees.reserve(database.GetInstances().size());
    for (const TreeInstance& tree : database.GetInstances())
    {
        // A stored index may name no prototype: such a tree has no prefab.
        const bool known = tree.index >= 0 && static_cast<size_t>(tree.index) < prototypes.size();
        trees.push_back({tree.position, tree.widthScale, tree.heightScale,
                         known ? prototypes[static_cast<size_t>(tree.index)].prefab.GetInstanceID() : 0});
    }
}

bool TerrainManager::GetInterpolatedHeight(const Object* terrainData, const Vector3f& origin,
                                           const Vector3f& point, float& height) const
{
    const Heightmap* found = HeightmapOf(terrainData);
    if (found == nullptr)
        return false;
    const Heightmap& heightmap = *found;
    const Vector3f size = heightmap.GetSize();
    // Written as "inside" so that a NaN coordinate (or a zero-sized terrain) is outside.
    const float u = (point.x - origin.x) * (1.0f / size.x);
    if (!(u >= 0.0f && u <= 1.0f))
        return false;
    const float v = (point.z - origin.z) * (1.0f / size.z);
    if (!(v >= 0.0f && v <= 1.0f))
        return false;
    height = origin.y + heightmap.GetInterpolatedHeight(u, v);
    return true;
}

void InitializeTerrainManager()
{
    SetITerrainManager(new TerrainManager);
}

void CleanupTerrainManager()
{
    ITerrainManager* manager = GetITerrainManager();
    SetITerrainManager(nullptr);
    delete manager;
}
