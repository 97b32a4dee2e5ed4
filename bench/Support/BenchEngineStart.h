#pragma once
// Starts the engine from the registrations of the areas a benchmark links, lowest first, as the
// player's start-up does: once per process.

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"

#include <initializer_list>

inline void StartEngineAreasForBench(std::initializer_list<void (*)()> registrations)
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    InitEngineRuntimeOnce();
    for (void (*registration)() : registrations)
        registration();
    // The areas that register as engine modules added their entries: their classes register now.
    if (GetEngineModuleCount() > 0)
        InitializeModules(nullptr);
    RunClassRegistrationCallbacks();
    MessageRegistry::Create();
    InitManagerClassIDTable();
    RunClassInitializeCallbacks();
    MessageRegistry::Get()->Build();
}
