#include "Runtime/PlayerLoop/Player/PlayerStartup.h"

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/GlobalCallbacks.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
bool s_RuntimeInitialized = false;
bool s_EngineInitialized = false;
bool s_EngineGraphicsInitialized = false;

const char* const kEngineVersion = "4.6.3p4 (66769f7e5263)";

// One line per class, indented under its base, children in ascending class-ID order.
void AppendClassSubtree(std::string& text, int classID, int depth)
{
    const ClassRecord* record = Object::FindClassRecord(classID);
    text.append(static_cast<size_t>(depth) * 2, ' ');
    text += FormatLogMessage("%s (%d)%s\n", record->name.c_str(), classID, record->isAbstract ? " abstract" : "");
    std::vector<int> derived;
    Object::CollectDerivedClassIDs(classID, derived, false);
    for (int child : derived)
    {
        if (child != classID && Object::GetBaseClassID(child) == classID)
            AppendClassSubtree(text, child, depth + 1);
    }
}
}

void InitEngineRuntimeOnce()
{
    if (s_RuntimeInitialized)
        return;
    s_RuntimeInitialized = true;
    RecordMainThreadID();
    InitMainThreadAllocators();
    RunRuntimeInitEntries();
    std::atexit(&ReleaseEngineRuntimeAtExit);
}

void ReleaseEngineRuntimeAtExit()
{
    if (!s_RuntimeInitialized)
        return;
    s_RuntimeInitialized = false;
    RunRuntimeCleanupEntries();
}

bool InitializeEngine()
{
    if (s_EngineInitialized)
        return true;
    s_EngineInitialized = true;
    RecordMainThreadID();
    RegisterAllClassCallbacks();
    RunClassRegistrationCallbacks();
    MessageRegistry::Create();
    InitManagerClassIDTable();
    InitScreenManager();
    RunClassInitializeCallbacks();
    // Stands in for graphics initialisation, which finalises the registry after the class
    // post-initialise callbacks once it exists.
    MessageRegistry::Get()->Build();
    return true;
}

bool InitializeEngineGraphics()
{
    if (s_EngineGraphicsInitialized)
        return true;
    LogPrintf("Initialize engine version: %s\n", kEngineVersion);
    RunClassPostInitializeCallbacks();
    s_EngineGraphicsInitialized = true;
    GetGlobalCallbacks()[kGlobalCallbacksGraphicsInitialized].Invoke();
    return true;
}

void CleanupEngine()
{
    if (!s_EngineInitialized)
        return;
    s_EngineInitialized = false;
    MessageRegistry::Cleanup();
    RunClassCleanupCallbacks();
    ReleaseScreenManager();
}

void ReportEngineClassesAndLabels()
{
    std::vector<int> classes;
    Object::CollectDerivedClassIDs(Object::kClassID, classes, false);
    std::string tree = FormatLogMessage("Registered engine classes: %d\n", static_cast<int>(classes.size()));
    AppendClassSubtree(tree, Object::kClassID, 0);
    LogString(tree.c_str());

    EngineMemoryManager& memory = EngineMemoryManager::Instance();
    std::string labels = FormatLogMessage("Memory labels: %d\n", static_cast<int>(kMemLabelCount));
    for (int32_t label = 0; label < kMemLabelCount; ++label)
    {
        const BaseAllocator* allocator = memory.AllocatorForLabel(label);
        labels += FormatLogMessage("%2d %s -> %s\n", static_cast<int>(label), GetMemoryLabelName(label),
                                   allocator != nullptr ? allocator->GetName() : "(none)");
    }
    LogString(labels.c_str());
}

int RunHeadlessPlayer()
{
    InitEngineRuntimeOnce();
    CreatePersistentManager();
    InitializeEngine();
    InitializeEngineGraphics();
    ReportEngineClassesAndLabels();
    CleanupEngine();
    DestroyPersistentManager();
    return 0;
}
