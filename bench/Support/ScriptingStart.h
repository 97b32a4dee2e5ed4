#pragma once
// The engine and the script runtime started once per benchmark process, with a scripting manager
// listing the assemblies given (the engine API first).

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "bench/Support/FrameScriptsStart.h"

#include <string>
#include <vector>

// True on the first call, which started everything; later calls do nothing.
inline bool StartScriptingForBench(const std::vector<std::string>& assemblies)
{
    static bool s_Started = false;
    if (s_Started)
        return false;
    s_Started = true;
    InitEngineRuntimeOnce();
    CreatePersistentManager();
    InitializeEngine();
    StartScriptsForBench(assemblies);
    return true;
}
