#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <memory>
#include <vector>

namespace
{
// Indexed by class ID; exists from the first registration until the clean-up callbacks have run.
std::unique_ptr<std::vector<ClassCallbacksRecord>> s_ClassCallbacks;

struct EngineModuleTable
{
    EngineModuleEntry entries[kMaxEngineModules];
    int count;
};
constinit EngineModuleTable s_Modules = {};
constinit EngineModuleCollector s_ModuleCollector = nullptr;

void CollectModulesIfEmpty()
{
    if (s_Modules.count == 0 && s_ModuleCollector != nullptr)
        s_ModuleCollector();
}

// Calls the chosen callback of every class in ascending class-ID order. The vector is looked up
// again after every call: a callback may register more classes, growing or replacing it.
void RunClassCallbacks(ClassCallback ClassCallbacksRecord::*which)
{
    for (size_t classID = 0; s_ClassCallbacks != nullptr && classID < s_ClassCallbacks->size(); ++classID)
    {
        ClassCallback callback = (*s_ClassCallbacks)[classID].*which;
        if (callback != nullptr)
            callback();
    }
}
}

void RegisterClassCallbacks(int classID, ClassCallback registerClass, ClassCallback initialize,
                            ClassCallback postInitialize, ClassCallback cleanup)
{
    if (classID < 0 || classID >= kClassCount)
    {
        ErrorString(FormatLogMessage("ClassID: %d is out of range for class registration", classID).c_str());
        return;
    }
    if (s_ClassCallbacks == nullptr)
        s_ClassCallbacks = std::make_unique<std::vector<ClassCallbacksRecord>>();
    if (s_ClassCallbacks->size() <= static_cast<size_t>(classID))
        s_ClassCallbacks->resize(classID + 1, ClassCallbacksRecord{});
    ClassCallbacksRecord& record = (*s_ClassCallbacks)[classID];
    if (record.registerClass != nullptr || record.initialize != nullptr || record.postInitialize != nullptr ||
        record.cleanup != nullptr)
    {
        LogEngineMessage(
            FormatLogMessage("ClassID: %d is already registered. ClassID's have to be unique", classID).c_str(), 0,
            __FILE__, __LINE__, kLogMaskCriticalError);
    }
    record = ClassCallbacksRecord{registerClass, initialize, postInitialize, cleanup};
}

const ClassCallbacksRecord* FindClassCallbacks(int classID)
{
    if (s_ClassCallbacks == nullptr || classID < 0 || static_cast<size_t>(classID) >= s_ClassCallbacks->size())
        return nullptr;
    const ClassCallbacksRecord& record = (*s_ClassCallbacks)[classID];
    bool empty = record.registerClass == nullptr && record.initialize == nullptr &&
                 record.postInitialize == nullptr && record.cleanup == nullptr;
    return empty ? nullptr : &record;
}

void RunClassRegistrationCallbacks()
{
    RunClassCallbacks(&ClassCallbacksRecord::registerClass);
    Object::BuildDerivedClassMatrix();
}

void RunClassInitializeCallbacks()
{
    RunClassCallbacks(&ClassCallbacksRecord::initialize);
}

void RunClassPostInitializeCallbacks()
{
    RunClassCallbacks(&ClassCallbacksRecord::postInitialize);
}

void RunClassCleanupCallbacks()
{
    RunClassCallbacks(&ClassCallbacksRecord::cleanup);
    s_ClassCallbacks.reset();
}

void AddEngineModule(const EngineModuleEntry& entry)
{
    if (s_Modules.count >= kMaxEngineModules)
    {
        ErrorString(FormatLogMessage("The engine module table holds %d modules; a further module was refused",
                                     kMaxEngineModules)
                        .c_str());
        return;
    }
    s_Modules.entries[s_Modules.count++] = entry;
}

EngineModuleCollector SetEngineModuleCollector(EngineModuleCollector collector)
{
    EngineModuleCollector previous = s_ModuleCollector;
    s_ModuleCollector = collector;
    return previous;
}

void InitializeModules(void* context)
{
    CollectModulesIfEmpty();
    for (int i = 0; i < s_Modules.count; ++i)
    {
        if (s_Modules.entries[i].registerClasses != nullptr)
            s_Modules.entries[i].registerClasses(context);
    }
}

void RunEngineModuleInits()
{
    CollectModulesIfEmpty();
    for (int i = 0; i < s_Modules.count; ++i)
    {
        if (s_Modules.entries[i].initialize != nullptr)
            s_Modules.entries[i].initialize();
    }
}

int GetEngineModuleCount()
{
    return s_Modules.count;
}
