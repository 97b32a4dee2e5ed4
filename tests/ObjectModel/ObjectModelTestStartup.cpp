// The core's tests start the core alone, with their probe classes.

#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "tests/Support/EngineTestSupport.h"

void ovrintest::StartEngineForTests()
{
    StartEngineAreas({&RegisterObjectModelTypes, &RegisterObjectModelTestProbes});
}
