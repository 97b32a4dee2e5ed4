// The terrain tests start the object model and the terrain module, and the core's probe classes.

#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "tests/Support/EngineTestSupport.h"

void ovrintest::StartEngineForTests()
{
    StartEngineAreas({&RegisterObjectModelTypes, &AddTerrainModule, &RegisterObjectModelTestProbes});
}
