#include "Runtime/Terrain/TerrainData.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/Terrain/TerrainManager.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(TerrainData)

void RegisterClassCallbacks_TerrainData()
{
    // The terrain manager lives exactly as long as the class is initialised.
    RegisterClassCallbacks(TerrainData::kClassID, &TerrainData::RegisterClass, &InitializeTerrainManager,
                           nullptr, &CleanupTerrainManager);
}
