// The networking tests start the object model (for the observed Transforms) and the core's probes.

#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "tests/Support/EngineTestSupport.h"

void ovrintest::StartEngineForTests()
{
    StartEngineAreas({&RegisterObjectModelTypes, &ovrintest::RegisterObjectModelTestProbes});
}
