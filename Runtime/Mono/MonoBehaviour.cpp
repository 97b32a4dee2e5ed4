#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(MonoBehaviour)

MonoScript* MonoBehaviour::GetScript() const
{
    return ObjectCast<MonoScript>(m_ScriptInstanceID != 0 ? Object::FindOrLoadByInstanceID(m_ScriptInstanceID)
                                                           : nullptr);
}

ScriptingClass* MonoBehaviour::GetScriptClass() const
{
    if (MonoScript* script = GetScript())
        return script->GetScriptClass();
    return m_InstanceClass;
}

void MonoBehaviour::SetScript(MonoScript* script)
{
    m_ScriptInstanceID = script != nullptr ? script->GetInstanceID() : 0;
    SetScriptClassAndInstance(script != nullptr ? script->GetScriptClass() : nullptr);
}

void MonoBehaviour::SetScriptClassAndInstance(ScriptingClass* klass)
{
    m_InstanceClass = klass;
}

void MonoBehaviour::ReloadScript(MonoBehaviour& target, MonoBehaviour& source)
{
    if (MonoScript* script = source.GetScript())
        target.SetScript(script);
    else
        target.SetScriptClassAndInstance(source.m_InstanceClass);
}

std::string MonoBehaviour::GetScriptClassNameString() const
{
    if (MonoScript* script = GetScript())
        return script->GetScriptClassName();
    return ScriptingClassName(m_InstanceClass);
}

std::string MonoBehaviour::GetScriptFullName() const
{
    ScriptingClass* klass = GetScriptClass();
    const std::string nameSpace = ScriptingClassNamespace(klass);
    const std::string name = ScriptingClassName(klass);
    return nameSpace.empty() ? name : nameSpace + "." + name;
}

void RegisterClassCallbacks_MonoBehaviour()
{
    RegisterClassCallbacks(MonoBehaviour::kClassID, &MonoBehaviour::RegisterClass, nullptr, nullptr, nullptr);
}
