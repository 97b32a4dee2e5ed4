#include "Runtime/Mono/MonoManager.h"

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(MonoManager)

template <class Matches>
MonoScript* MonoManager::FindScript(Matches matches)
{
    for (size_t i = 0; i < m_Scripts.size();)
    {
        MonoScript* script = m_Scripts[i].Resolve();
        if (script == nullptr)
        {
            m_Scripts.erase(m_Scripts.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (matches(*script))
            return script;
        ++i;
    }
    return nullptr;
}

MonoScript* MonoManager::FindScriptByClass(const ScriptingClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    return FindScript([klass](MonoScript& script) { return script.GetScriptClass() == klass; });
}

MonoScript* MonoManager::FindScriptByPointer(const char* className)
{
    return FindScript([className](MonoScript& script) { return script.GetScriptClassName() == className; });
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
