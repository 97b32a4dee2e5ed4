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

inline void StartFrameScriptsForBench(std::vector<std::string> assemblies)
{
    StartScriptingRuntime();
    MonoManager* manager = CreateObjectFromCode<MonoManager>();
    manager->SetAssemblyNames(std::move(assemblies));
    SetGameManagerSlot(kMonoManagerSlot, manager);
    manager->AfterLoad(0);
    SetGameManagerSlot(kTimeManagerSlot, CreateObjectFromCode<TimeManager>());
    SetGameManagerSlot(kDelayedCallManagerSlot, CreateObjectFromCode<DelayedCallManager>());
}
