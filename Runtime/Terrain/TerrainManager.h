#pragma once
// TerrainManager: the terrain engine behind ITerrainManager, one per process between TerrainData's
// class initialisation and clean-up. It keeps the enabled terrains, drives their level-of-detail
// selection and drawing for each camera, answers height queries and links terrain colliders to
// heightmaps.

#include <vector>

#include "Runtime/ObjectModel/BaseClasses/ITerrainManager.h"

class TerrainManager final : public ITerrainManager
{
public:
    PhysicsKit::HeightField* GetHeightField(const Object* terrainData) const override;
    int GetMaterialIndex(const Object* terrainData) const override;
    Vector3f GetTerrainSize(const Object* terrainData) const override;
    // False for an object that is no TerrainData and for a point outside the terrain (u or v beyond
    // [0, 1], NaN included); the far edges are inside.
    bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& origin, const Vector3f& point,
                               float& height) const override;
    void LinkCollider(const Object* terrainData, Collider* collider) override;
    void UnlinkCollider(const Object* terrainData, Collider* collider) override;
    void GetTreeInstances(const Object* terrainData, std::vector<TerrainTreeInstance>& trees) const override;
    // Per camera: every terrain's LOD selection, then the neighbour links, then the repair across
    // them, then each terrain drawn, its height field and then its trees.
    void CullAllTerrains(Camera& camera, uint32_t cullingMask) override;
    // Before the camera culls its scene: the mesh trees every terrain's tree renderer prepared.
    void CollectTreeRenderers(Camera& camera, std::vector<SceneNode>& nodes, std::vector<AABB>& bounds) override;
    void SetLightmapIndexOnAllTerrains(int index) override;
    // A terrain enabled again keeps its place in the list and becomes the active terrain.
    void AddTerrain(TerrainInstance* terrain) override;
    // Removing the active terrain leaves none active, whatever else stays enabled.
    void RemoveTerrain(TerrainInstance* terrain) override;
    TerrainInstance* GetActiveTerrain() const override { return m_ActiveTerrain; }
    const std::vector<TerrainInstance*>* GetActiveTerrains() const override { return &m_ActiveTerrains; }
    void UnloadTerrainsFromGfxDevice() override;
    const std::vector<TerrainInstance*>& GetVisibleTerrains() const { return m_VisibleTerrains; }

private:
    std::vector<TerrainInstance*> m_VisibleTerrains;
    std::vector<TerrainInstance*> m_ActiveTerrains;
    TerrainInstance* m_ActiveTerrain = nullptr;
};

// Create the manager and install it as the ITerrainManager; destroy it and install none.
void InitializeTerrainManager();
void CleanupTerrainManager();
// The registered manager as the terrain area's own type, or null.
TerrainManager* GetTerrainManager();
