#pragma once
// What the fuzz targets over the managed engine API share: the engine and the script runtime
// started with a scripting manager over the engine assembly and the managers a player always has,
// and the removal of every object an input made.

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fuzzengine
{
// What the runtime's start-up and its metadata allocate is reachable only through the collector's
// heap, which the leak checker does not scan: a target's __lsan_default_suppressions returns this.
// An interface call's cache keeps the entries it replaces for the process (another thread may
// still read one), unreachable once replaced.
inline constexpr char kScriptingLeakSuppressions[] =
    "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\nleak:tavrec::vm::MetadataCache::\n"
    "leak:StartScriptingRuntime\nleak:MonoManager::AfterLoad\nleak:tavrec::vm::VirtualCall<*>::InterfaceMethod\n";

// The scripting manager lists the assemblies (the engine API first).
inline void StartEngineWithScripting(std::vector<std::string> assemblies = {"OvrinEngine.dll"})
{
    SetPrintfHook(DiscardConsoleOutput);
    InitEngineRuntimeOnce();
    CreatePersistentManager();
    InitializeEngine();
    StartScriptingRuntime();
    auto* manager = CreateObjectFromCode<MonoManager>();
    manager->SetAssemblyNames(std::move(assemblies));
    SetGameManagerSlot(kMonoManagerSlot, manager);
    manager->AfterLoad(0);
    // The managers a player always has, which delayed calls and coroutines schedule on.
    SetGameManagerSlot(kTimeManagerSlot, CreateObjectFromCode<TimeManager>());
    SetGameManagerSlot(kDelayedCallManagerSlot, CreateObjectFromCode<DelayedCallManager>());
}

inline std::set<int32_t> LiveObjects()
{
    std::vector<Object*> live;
    Object::FindObjectsOfClassID(0, &live, false);
    std::set<int32_t> ids;
    for (Object* object : live)
        ids.insert(object->GetInstanceID());
    return ids;
}

// Removes what the input made (whatever a call bound to a wrapper included): game objects from
// their roots, then the rest.
inline void RemoveObjectsMadeSince(const std::set<int32_t>& before)
{
    const std::set<int32_t> after = LiveObjects();
    for (int32_t instanceID : after)
        if (!before.count(instanceID))
            if (auto* gameObject = ObjectCast<GameObject>(Object::FindByInstanceIDLocked(instanceID)))
                if (gameObject->FindTransform() == nullptr || gameObject->FindTransform()->GetParent() == nullptr)
                    DestroyObjectImmediate(gameObject);
    for (int32_t instanceID : after)
        if (!before.count(instanceID))
            if (Object* object = Object::FindByInstanceIDLocked(instanceID))
                DestroyObjectImmediate(object);
}
}
