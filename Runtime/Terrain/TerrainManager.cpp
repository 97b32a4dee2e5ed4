#include "Runtime/Terrain/TerrainManager.h"

#include <algorithm>
#include <limits>

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TreeRenderer.h"

namespace
{
bool DrawsTrees(const TerrainInstance& terrain)
{
    return (terrain.editorRenderFlags & kTerrainRenderTrees) != 0 && terrain.drawTreesAndFoliage &&
           double(terrain.treeDistance) > 0.001;
}

bool DrawsDetails(const TerrainInstance& terrain)
{
    return (terrain.editorRenderFlags & kTerrainRenderDetails) != 0 && terrain.drawTreesAndFoliage &&
           double(terrain.detailObjectDistance) > 0.001;
}

const TerrainInstance::CameraRenderers* FindCameraRenderers(const TerrainInstance& terrain, const Camera& camera)
{
    for (const TerrainInstance::CameraRenderers& entry : terrain.GetCameraRenderers())
        if (entry.cameraID == camera.GetInstanceID())
            return &entry;
    return nullptr;
}

TreeRenderer* FindTreeRenderer(const TerrainInstance& terrain, const Camera& camera)
{
    const TerrainInstance::CameraRenderers* entry = FindCameraRenderers(terrain, camera);
    return entry != nullptr ? entry->trees.get() : nullptr;
}

DetailRenderer* FindDetailRenderer(const TerrainInstance& terrain, const Camera& camera)
{
    const TerrainInstance::CameraRenderers* entry = FindCameraRenderers(terrain, camera);
    return entry != nullptr ? entry->details.get() : nullptr;
}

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

void TerrainManager::AddTerrain(TerrainInstance* terrain)
{
    if (terrain == nullptr)
        return;
    if (std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), terrain) == m_ActiveTerrains.end())
        m_ActiveTerrains.push_back(terrain);
    m_ActiveTerrain = terrain;
}

void TerrainManager::RemoveTerrain(TerrainInstance* terrain)
{
    const auto found = std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), terrain);
    if (found != m_ActiveTerrains.end())
        m_ActiveTerrains.erase(found);
    m_VisibleTerrains.erase(std::remove(m_VisibleTerrains.begin(), m_VisibleTerrains.end(), terrain),
                            m_VisibleTerrains.end());
    if (m_ActiveTerrain == terrain)
        m_ActiveTerrain = nullptr;
}

void TerrainManager::SetLightmapIndexOnAllTerrains(int index)
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
        terrain->SetLightmapIndex(index);
}

void TerrainManager::UnloadTerrainsFromGfxDevice()
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
        for (const TerrainInstance::CameraRenderers& entry : terrain->GetCameraRenderers())
            entry.heightmap->UnloadBuffers();
}

void TerrainManager::CullAllTerrains(Camera& camera, uint32_t cullingMask)
{
    m_VisibleTerrains.clear();
    const int frame = GetPolledTime().GetFrameCount();
    // Every step below works on a copy of the list and the instance may have gone from the active
    // list: nothing here runs scripts, but a renderer's upload may touch objects.
    for (TerrainInstance* terrain : std::vector<TerrainInstance*>(m_ActiveTerrains))
    {
        if (!terrain->IsOnLayerOf(cullingMask))
            continue;
        m_VisibleTerrains.push_back(terrain);
        const Vector3f position = terrain->GetPosition();
        if (!(position == terrain->GetCachedPosition()))
        {
            terrain->SetCachedPosition(position);
            terrain->Flush();
        }
        terrain->CollectUnusedRenderers(frame);
        terrain->ApplyDelayedChanges();
        TerrainInstance::CameraRenderers* renderers = terrain->GetRenderers(camera, frame);
        if (renderers == nullptr)
            continue;
        if (TerrainData* data = terrain->GetTerrainData())
            data->GetSplatDatabase().RebuildBaseMapIfDirty();
        if ((terrain->editorRenderFlags & kTerrainRenderHeightmap) != 0)
        {
            // Height map alone: every patch near, so drawn with the splat passes.
            const float basemapDistance = terrain->editorRenderFlags == kTerrainRenderHeightmap
                                              ? std::numeric_limits<float>::max()
                                              : terrain->basemapDistance;
            renderers->heightmap->SelectLOD(camera, terrain->heightmapMaximumLOD, terrain->heightmapPixelError,
                                            basemapDistance);
        }
    }
    auto drawnHeightmap = [&camera](TerrainInstance* terrain) -> TerrainRenderer* {
        if (terrain == nullptr || (terrain->editorRenderFlags & kTerrainRenderHeightmap) == 0)
            return nullptr;
        return terrain->FindTerrainRenderer(camera);
    };
    for (TerrainInstance* terrain : m_VisibleTerrains)
        if (TerrainRenderer* renderer = drawnHeightmap(terrain))
            renderer->SetNeighbors(drawnHeightmap(terrain->GetLeft()), drawnHeightmap(terrain->GetTop()),
                                   drawnHeightmap(terrain->GetRight()), drawnHeightmap(terrain->GetBottom()));
    for (TerrainInstance* terrain : m_VisibleTerrains)
        if (TerrainRenderer* renderer = drawnHeightmap(terrain))
            renderer->EnforceNeighborLevels();
    std::vector<Light*> lights;
    // Drawing may run code that disables a terrain: each is looked up in the visible list again.
    for (size_t i = 0; i < m_VisibleTerrains.size(); ++i)
    {
        TerrainInstance* terrain = m_VisibleTerrains[i];
        const GameObject* gameObject = terrain->GetGameObject();
        const int layer = gameObject != nullptr ? static_cast<int>(gameObject->GetLayer()) : 0;
        GetLightManager().CollectLightsForObject(lights, kLightDirectional, layer);
        if (TerrainRenderer* renderer = drawnHeightmap(terrain))
            renderer->Render(&camera, layer, terrain->castShadows, terrain->materialTemplate.Resolve());
        auto stillVisible = [&] { return i < m_VisibleTerrains.size() && m_VisibleTerrains[i] == terrain; };
        if (stillVisible() && DrawsTrees(*terrain))
            if (TreeRenderer* trees = FindTreeRenderer(*terrain, camera))
                trees->Render(camera, lights, terrain->treeBillboardDistance, terrain->treeDistance,
                              terrain->treeCrossFadeLength, layer);
        if (!stillVisible() || !DrawsDetails(*terrain))
            continue;
        if (DetailRenderer* details = FindDetailRenderer(*terrain, camera))
            details->Render(camera, terrain->detailObjectDistance, layer, terrain->detailObjectDensity,
                            terrain->collectDetailPatches);
    }
}

void TerrainManager::CollectTreeRenderers(Camera& camera, std::vector<SceneNode>& nodes, std::vector<AABB>& bounds)
{
    const int frame = GetPolledTime().GetFrameCount();
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        if (!DrawsTrees(*terrain))
            continue;
        TerrainInstance::CameraRenderers* renderers = terrain->GetRenderers(camera, frame);
        if (renderers != nullptr && renderers->trees != nullptr)
            renderers->trees->CollectTreeRenderers(nodes, bounds);
    }
}

void InitializeTerrainManager()
{
    SetITerrainManager(new TerrainManager);
}

TerrainManager* GetTerrainManager()
{
    return dynamic_cast<TerrainManager*>(GetITerrainManager());
}

void CleanupTerrainManager()
{
    ITerrainManager* manager = GetITerrainManager();
    SetITerrainManager(nullptr);
    delete manager;
}
