#pragma once
// The terrain engine as cameras, physics and navigation see it; the terrain asset (a TerrainData)
// is passed as an object, as the areas below the terrain cannot name it.
// The module owns the object and clears the slot before deleting it; callers fetch the pointer
// each time and do nothing when it is null (the module is not part of the build or not started).

#include <cstdint>
#include <vector>

#include "Runtime/ObjectModel/Math/Vector3.h"

class AABB;
class Camera;
class Collider;
class Object;
class TerrainInstance;
struct SceneNode;
namespace PhysicsKit
{
class HeightField;
}

// A placed tree as the terrain collider sees it: its position in the terrain's unit box, its scales
// and its prototype's prefab (a game object by instance ID, 0 for none).
struct TerrainTreeInstance
{
    Vector3f position;
    float widthScale;
    float heightScale;
    int32_t prefabID;
};

class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;
    // The physics height field of terrainData's heightmap; null for no terrain or without physics.
    virtual PhysicsKit::HeightField* GetHeightField(const Object* terrainData) const
    {
        (void)terrainData;
        return nullptr;
    }
    // The kit material index of the heightmap's physic material, 0 without one.
    virtual int GetMaterialIndex(const Object* terrainData) const
    {
        (void)terrainData;
        return 0;
    }
    // The terrain's size in world units; zero for no terrain.
    virtual Vector3f GetTerrainSize(const Object* terrainData) const
    {
        (void)terrainData;
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    // The height under point's x,z of terrainData (a TerrainData) placed with its origin at origin:
    // false when it is no terrain or the point lies outside it.
    virtual bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& origin,
                                       const Vector3f& point, float& height) const
    {
        (void)terrainData;
        (void)origin;
        (void)point;
        (void)height;
        return false;
    }
    // A collider is rebuilt with terrainData's height field: linked first in the heightmap's list
    // (moved from any other), and let go of before the heightmap goes. Nothing for no terrain.
    virtual void LinkCollider(const Object* terrainData, Collider* collider)
    {
        (void)terrainData;
        (void)collider;
    }
    virtual void UnlinkCollider(const Object* terrainData, Collider* collider)
    {
        (void)terrainData;
        (void)collider;
    }
    // The asset's trees in order; none for no terrain.
    virtual void GetTreeInstances(const Object* terrainData, std::vector<TerrainTreeInstance>& trees) const
    {
        (void)terrainData;
        trees.clear();
    }
    // Before the camera culls its scene (culling mask not 0): every enabled terrain the camera sees
    // picks its patches and hands them to the camera's one-frame renderers.
    virtual void CullAllTerrains(Camera& camera, uint32_t cullingMask)
    {
        (void)camera;
        (void)cullingMask;
    }
    virtual void SetLightmapIndexOnAllTerrains(int index) { (void)index; }
    // Enabled terrains in enabling order; the last enabled is the active terrain.
    virtual void AddTerrain(TerrainInstance* terrain) { (void)terrain; }
    virtual void RemoveTerrain(TerrainInstance* terrain) { (void)terrain; }
    virtual TerrainInstance* GetActiveTerrain() const { return nullptr; }
    virtual const std::vector<TerrainInstance*>* GetActiveTerrains() const { return nullptr; }
    virtual void UnloadTerrainsFromGfxDevice() {}
    virtual void ReloadTerrainsToGfxDevice() {}
    // The trees' one-frame scene nodes and bounds for the camera's culling input.
    virtual void CollectTreeRenderers(Camera& camera, std::vector<SceneNode>& nodes, std::vector<AABB>& bounds)
    {
        (void)camera;
        (void)nodes;
        (void)bounds;
    }
};

// The process-wide slot: null until the module's start-up sets it.
ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* instance);
