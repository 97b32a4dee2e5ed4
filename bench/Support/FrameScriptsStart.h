#pragma once
// What the frame benchmarks start after their engine areas: the script runtime with a scripting
// manager listing the assemblies (the engine API first), the clock and the delayed calls
// (coroutines wait there).

#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"

#include <string>
#include <vector>

// The script runtime and the scripting manager listing the assemblies. The manager is made before
// the runtime starts, so that its first AfterLoad (made from code) waits for its list rather than
// reporting it empty.
inline void StartScriptsForBench(std::vector<std::string> assemblies)
{
    MonoManager* manager = CreateObjectFromCode<MonoManager>();
    manager->SetAssemblyNames(std::move(assemblies));
    StartScriptingRuntime();
    SetGameManagerSlot(kMonoManagerSlot, manager);
    manager->AfterLoad(0);
}

inline void StartFrameScriptsForBench(std::vector<std::string> assemblies)
{
    StartScriptsForBench(std::move(assemblies));
    SetGameManagerSlot(kTimeManagerSlot, CreateObjectFromCode<TimeManager>());
    SetGameManagerSlot(kDelayedCallManagerSlot, CreateObjectFromCode<DelayedCallManager>());
}
