#include "Runtime/Terrain/TerrainModule.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Tree.h"

static void RegisterTerrainModuleClasses(void* /*context*/)
{
    RegisterClassCallbacks_TerrainData();
    RegisterClassCallbacks_Tree();
}

void AddTerrainModule()
{
    AddEngineModule(EngineModuleEntry{&RegisterTerrainModuleClasses, nullptr});
}
