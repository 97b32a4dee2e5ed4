#include "Runtime/Mono/CommonScriptingClasses.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "libtavrec/api/RuntimeApi.h"

#include <cstring>

namespace
{
// Answers before any lookup, and keeps the last lookup's answers once their manager is gone.
CommonScriptingClasses s_Unowned;
const CommonScriptingClasses* s_Published = &s_Unowned;
std::vector<std::string> s_NotFound;
bool s_RequiredFound = false;

enum class EntryKind
{
    kClass,
    kMethod,
    kAttribute,
};

struct CommonEntry
{
    EntryKind kind;
    TavrecClass* CommonScriptingClasses::*classSlot;
    ScriptingMethod CommonScriptingClasses::*methodSlot;
    const char* nameSpace;
    const char* className;
    const char* methodName;
    CommonEntryPresence presence;
};

#define OVRIN_COMMON_CLASS_ROW(member, nameSpace, name, presence)                                                             \
    {EntryKind::kClass, &CommonScriptingClasses::member, nullptr, nameSpace, name, nullptr, CommonEntryPresence::presence},
#define OVRIN_COMMON_METHOD_ROW(member, nameSpace, className, methodName, presence)                                           \
    {EntryKind::kMethod, nullptr, &CommonScriptingClasses::member, nameSpace, className, methodName, CommonEntryPresence::presence},
#define OVRIN_COMMON_ATTRIBUTE_ROW(member, name, presence)                                                                    \
    {EntryKind::kAttribute, &CommonScriptingClasses::member, nullptr, kEngineNamespace, name, nullptr, CommonEntryPresence::presence},

const CommonEntry kCommonEntries[] = {
    OVRIN_COMMON_SCRIPTING_ENTRIES(OVRIN_COMMON_CLASS_ROW, OVRIN_COMMON_METHOD_ROW, OVRIN_COMMON_ATTRIBUTE_ROW)};

#undef OVRIN_COMMON_CLASS_ROW
#undef OVRIN_COMMON_METHOD_ROW
#undef OVRIN_COMMON_ATTRIBUTE_ROW

constexpr const char* kCoreLibraryAssembly = "mscorlib.dll";

// The core library's entries are those of its namespaces.
const char* AssemblyFileOf(const char* nameSpace)
{
    return std::strncmp(nameSpace, "System", 6) == 0 ? kCoreLibraryAssembly : kEngineAssembly;
}

bool LogsWhenMissing(CommonEntryPresence presence)
{
    return presence == CommonEntryPresence::kRequired || presence == CommonEntryPresence::kPlain;
}

std::string EntryName(const CommonEntry& entry)
{
    std::string name = std::string("[") + AssemblyFileOf(entry.nameSpace) + "]" + entry.nameSpace + "." + entry.className;
    if (entry.methodName != nullptr)
        name += std::string("::") + entry.methodName;
    return name;
}

// Fills the entry's slot; answers whether it was found.
bool LookUp(CommonScriptingClasses& record, const CommonEntry& entry)
{
    const char* assemblyFile = AssemblyFileOf(entry.nameSpace);
    const bool logs = LogsWhenMissing(entry.presence);
    switch (entry.kind)
    {
    case EntryKind::kClass:
        record.*entry.classSlot = logs ? FindScriptingClassOrLog(assemblyFile, entry.nameSpace, entry.className)
                                         : ScriptingFindClass(entry.nameSpace, entry.className);
        return record.*entry.classSlot != nullptr;
    case EntryKind::kAttribute:
        record.*entry.classSlot = ScriptingFindEngineClass(entry.className, !logs);
        return record.*entry.classSlot != nullptr;
    case EntryKind::kMethod:
        record.*entry.methodSlot = logs ? FindScriptingMethodOrLog(assemblyFile, entry.nameSpace, entry.className, entry.methodName)
                                          : FindScriptingMethodByFullName(assemblyFile, entry.nameSpace, entry.className, entry.methodName, 0);
        return record.*entry.methodSlot != nullptr;
    }
    return false;
}
}

const CommonScriptingClasses& GetCommonScriptingClasses()
{
    return *s_Published;
}

void PublishCommonScriptingClasses(const CommonScriptingClasses& record)
{
    s_Published = &record;
}

void RetractCommonScriptingClasses(const CommonScriptingClasses& record)
{
    if (s_Published != &record)
        return;
    s_Unowned = record;
    s_Published = &s_Unowned;
}

const std::vector<std::string>& GetCommonScriptingEntriesNotFound()
{
    return s_NotFound;
}

bool HasRequiredCommonScriptingEntries()
{
    return s_RequiredFound;
}

TavrecClass* FindScriptingClassOrLog(const char* assemblyFile, const char* nameSpace, const char* name)
{
    TavrecClass* klass = ScriptingFindClass(nameSpace, name);
    if (klass == nullptr)
        LogEngineMessage(FormatLogMessage("Unable to find type [%s]%s.%s", assemblyFile, nameSpace, name).c_str(), 0, "", 34,
                         kLogModeError);
    return klass;
}

ScriptingMethod FindScriptingMethodByFullName(const char*, const char* nameSpace, const char* className, const char* methodName,
                                              uint32_t flags)
{
    TavrecClass* klass = ScriptingFindClass(nameSpace, className);
    return klass != nullptr ? ScriptingFindMethod(klass, methodName, -1, flags) : nullptr;
}

ScriptingMethod FindScriptingMethodOrLog(const char* assemblyFile, const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingMethod method = FindScriptingMethodByFullName(assemblyFile, nameSpace, className, methodName, 0);
    if (method == nullptr)
        LogEngineMessage(FormatLogMessage("Unable to find method %s in [%s]%s.%s", methodName, assemblyFile, nameSpace, className).c_str(),
                         0, "", 20, kLogModeError);
    return method;
}

// One pass over every entry, with no early exit.
void MonoManager::LookupCommonClassesAndMethods()
{
    CommonScriptingClasses& record = m_CommonScriptingClasses;
    record = CommonScriptingClasses();
    s_NotFound.clear();
    s_RequiredFound = true;
    for (const CommonEntry& entry : kCommonEntries)
    {
        if (LookUp(record, entry))
            continue;
        s_NotFound.push_back(EntryName(entry));
        if (entry.presence == CommonEntryPresence::kRequired)
            s_RequiredFound = false;
    }
    if (record.single != nullptr)
        record.singleArray = tavrec::api::ArrayClassOf(record.single, 1);
    PublishCommonClasses();
}
