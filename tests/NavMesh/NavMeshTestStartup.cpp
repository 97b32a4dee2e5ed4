// The navigation tests start the object model and the navigation module, and the core's probe
// classes.

#include "Runtime/NavMesh/NavMeshModule.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "tests/Support/EngineTestSupport.h"

void ovrintest::StartEngineForTests()
{
    StartEngineAreas({&RegisterObjectModelTypes, &AddNavMeshModule, &RegisterObjectModelTestProbes});
}
