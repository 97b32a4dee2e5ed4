#include "Runtime/Mono/MonoManager.h"

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(MonoManager)

void MonoManager::RegisterScript(const MonoScript& script)
{
    m_Scripts.insert(script.GetInstanceID());
}

template <class Matches>
MonoScript* MonoManager::FindFirstScript(Matches matches)
{
    for (auto entry = m_Scripts.begin(); entry != m_Scripts.end();)
    {
        MonoScript* script = PPtr<MonoScript>(*entry).Resolve();
        if (script == nullptr)
        {
            entry = m_Scripts.erase(entry);
            continue;
        }
        if (matches(*script))
            return script;
        ++entry;
    }
    return nullptr;
}

MonoScript* MonoManager::FindScriptByClass(const ScriptingClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    return FindFirstScript([klass](MonoScript& script) { return script.GetScriptClass() == klass; });
}

MonoScript* MonoManager::FindScriptByClassName(const std::string& className)
{
    return FindFirstScript([&](MonoScript& script) { return script.GetScriptClassName() == className; });
}

MonoScript* MonoManager::FindScript(const std::string& className, const std::string& nameSpace,
                                    const std::string& assemblyName)
{
    return FindFirstScript([&](MonoScript& script) {
        return script.GetScriptClassName() == className && script.GetNameSpace() == nameSpace &&
               script.GetAssemblyName() == assemblyName;
    });
}

ScriptingClass* MonoManager::GetCommonClass(int classID) const
{
    auto found = m_CommonClasses.find(classID);
    return found != m_CommonClasses.end() ? found->second : nullptr;
}

ScriptingClass* MonoManager::GetScriptTypeDisallowingMultiple(const ScriptingClass* klass)
{
    for (const ScriptingClass* level = klass; level != nullptr; level = level->parent)
        if (level->disallowMultiple)
            return const_cast<ScriptingClass*>(level);
    return nullptr;
}

std::vector<ScriptingClass*> MonoManager::GetRequiredComponents(const ScriptingClass* klass)
{
    std::vector<ScriptingClass*> required;
    for (const ScriptingClass* level = klass; level != nullptr; level = level->parent)
        required.insert(required.end(), level->requiredComponents.begin(), level->requiredComponents.end());
    return required;
}

MonoManager* AccessMonoManager()
{
    GameManager* manager = GetGameManagerBySlot(kMonoManagerSlot);
    return manager != nullptr && manager->IsDerivedFrom<MonoManager>() ? static_cast<MonoManager*>(manager) : nullptr;
}

void RegisterClassCallbacks_MonoManager()
{
    RegisterClassCallbacks(MonoManager::kClassID, &MonoManager::RegisterClass, nullptr, nullptr, nullptr);
}
