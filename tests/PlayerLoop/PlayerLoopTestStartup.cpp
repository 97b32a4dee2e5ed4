// The player's tests start the engine through the player's own start-up, every area registered by
// its composition, with a persistent manager and the core's probe classes.

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "tests/Support/EngineTestSupport.h"

void ovrintest::StartEngineForTests()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    InitEngineRuntimeOnce();
    CreatePersistentManager();
    RegisterObjectModelTestProbes();
    InitializeEngine();
}
