#include "tests/Preload/PreloadTestSupport.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"

namespace ovrintest
{
void StartEngineForPreloadTests()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    InitEngineRuntimeOnce();
    InitializeEngine();
}
}
