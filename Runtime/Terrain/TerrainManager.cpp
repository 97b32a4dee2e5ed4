#include "Runtime/Terrain/TerrainManager.h"

#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/Terrain/TerrainData.h"

bool TerrainManager::GetInterpolatedHeight(const Object* terrainData, const Vector3f& origin,
                                           const Vector3f& point, float& height) const
{
    if (terrainData == nullptr || !terrainData->IsDerivedFrom<TerrainData>())
        return false;
    const Heightmap& heightmap = static_cast<const TerrainData*>(terrainData)->GetHeightmap();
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
