#pragma once
// Starts, once per process, what tests of managed components stand on: the engine areas of the test
// program (its StartEngineForTests), the script runtime expecting the named assemblies, the scripting
// manager over their files, the clock and the delayed calls that destroying from scripts goes through.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "libtavrec/vm/Runtime.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace ovrintest
{
inline void StartScriptedEngineOnce(std::initializer_list<const char*> assemblies)
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    StartEngineForTests();
    StartScriptingRuntime();
    tavrec::vm::Runtime::ExpectAssemblies(assemblies);
    MonoManager* manager = nullptr;
    {
        LogCapture quiet; // made before its assembly list is set, it reports the list empty
        manager = CreateObjectFromCode<MonoManager>();
    }
    std::vector<std::string> files;
    for (const char* assembly : assemblies)
        files.push_back(std::string(assembly) + ".dll");
    manager->SetAssemblyNames(files);
    SetGameManagerSlot(kMonoManagerSlot, manager);
    manager->AfterLoad(0);
    SetGameManagerSlot(kTimeManagerSlot, CreateObjectFromCode<TimeManager>());
    SetGameManagerSlot(kDelayedCallManagerSlot, CreateObjectFromCode<DelayedCallManager>());
    // The first game object reports the component rules between classes the program does not register.
    LogCapture quietRules;
    ovrinengine::Object::DestroyImmediate(tavrec::vm::New<ovrinengine::GameObject>());
}
}
