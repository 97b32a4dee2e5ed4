// The canvas tests start the core and the canvas area, with the core's probe classes.

#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/UICanvas/UIModule.h"
#include "tests/Support/EngineTestSupport.h"

void ovrintest::StartEngineForTests()
{
    StartEngineAreas({&RegisterObjectModelTypes, &RegisterUIModule, &RegisterObjectModelTestProbes});
}
