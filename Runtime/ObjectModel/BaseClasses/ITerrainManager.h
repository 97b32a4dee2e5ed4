#pragma once
// The terrain engine as cameras and navigation see it; its operations come with the terrain engine.
// The module owns the object and clears the slot before deleting it; callers fetch the pointer
// each time and do nothing when it is null (the module is not part of the build or not started).

class Object;
struct Vector3f;

class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;
    // The height under point's x,z of terrainData (a TerrainData) placed with its origin at origin:
    // false when it is no terrain or the point lies outside it.
    virtual bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& origin, const Vector3f& point,
                                       float& height) const
    {
        (void)terrainData;
        (void)origin;
        (void)point;
        (void)height;
        return false;
    }
};

// The process-wide slot: null until the module's start-up sets it.
ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* instance);
