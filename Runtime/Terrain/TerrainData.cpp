#include "Runtime/Terrain/TerrainData.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(TerrainData)

void RegisterClassCallbacks_TerrainData()
{
    RegisterClassCallbacks(TerrainData::kClassID, &TerrainData::RegisterClass, nullptr, nullptr, nullptr);
}
