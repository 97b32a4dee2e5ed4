// The core's scripting start-up step with what the player's composition gives it: the engine's
// bindings and its module list.

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Utilities/ScriptingServices.h"
#include "Runtime/PlayerLoop/Player/RegisterAllClasses.h"

#include <gtest/gtest.h>

TEST(ScriptingServicesTests, StartUpRunsTheModuleInitialisers)
{
    const EngineModuleCollector previous = SetEngineModuleCollector(&CollectEngineModules);
    StartScriptBindings();
    EXPECT_EQ(GetEngineModuleCount(), 7);
    SetEngineModuleCollector(previous);
}
