// The networking tests start the object model (for the observed Transforms), the game managers
// (the input manager's quit flag), the networking classes and the core's probes.

#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/Networking/RegisterNetworkingTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "tests/Support/EngineTestSupport.h"

void ovrintest::StartEngineForTests()
{
    StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterNetworkingTypes,
                      &ovrintest::RegisterObjectModelTestProbes});
}
