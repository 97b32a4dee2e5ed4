// The IMGUI tests start the core with its probe classes; the GUI's behaviours are probes.

#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "tests/Support/EngineTestSupport.h"

void ovrintest::StartEngineForTests()
{
    StartEngineAreas({&RegisterObjectModelTypes, &RegisterObjectModelTestProbes});
}
