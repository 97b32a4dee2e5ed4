// The game managers' tests start the core and the game managers, with the core's probe classes.

#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "tests/Support/EngineTestSupport.h"

void ovrintest::StartEngineForTests()
{
    StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterObjectModelTestProbes});
}
