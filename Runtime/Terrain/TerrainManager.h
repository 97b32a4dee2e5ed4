#pragma once
// TerrainManager: the terrain engine behind ITerrainManager, one per process between TerrainData's
// class initialisation and clean-up. So far it answers height queries and
// links terrain colliders to heightmaps; culling and the active
// terrains come with the terrain instances.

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
};

// Create the manager and install it as the ITerrainManager; destroy it and install none.
void InitializeTerrainManager();
void CleanupTerrainManager();
