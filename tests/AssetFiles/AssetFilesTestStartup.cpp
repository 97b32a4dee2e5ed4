// The file layer's tests start the core, the game managers and the file layer, with the core's probe
// classes; the serialization tests register probes of their own instead (StartSerializationRuntime).

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "tests/Support/EngineTestSupport.h"

void ovrintest::StartEngineForTests()
{
    StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                      &RegisterObjectModelTestProbes});
}
