#pragma once
// MonoBehaviour: the component that carries a script. It refers to its script asset and holds the
// script instance, here the class the instance was made of until the script runtime is linked.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

#include <cstdint>
#include <string>

class MonoScript;
struct ScriptingClass;

class MonoBehaviour : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour, 114)
public:
    using Super::Super;

    // The behaviour's script; 0 when it has none. Serialized with the scripting subsystem.
    int32_t GetScriptInstanceID() const { return m_ScriptInstanceID; }
    void SetScriptInstanceID(int32_t instanceID) { m_ScriptInstanceID = instanceID; }
    // The script asset, when the reference resolves.
    MonoScript* GetScript() const;

    // The class of the script asset's cache record; without an asset, the instance's class.
    ScriptingClass* GetScriptClass() const;
    // The class the script instance was made of; null without an instance.
    ScriptingClass* GetInstanceClass() const { return m_InstanceClass; }
    // Sets the script asset and creates the instance of its class (this runs script code).
    void SetScript(MonoScript* script);
    // Creates the instance of a class for a behaviour without a script asset.
    void SetScriptClassAndInstance(ScriptingClass* klass);
    // The source's script asset when it resolves, else the source's class.
    static void ReloadScript(MonoBehaviour& target, MonoBehaviour& source);

    // The class name of the script (from the asset, else from the instance).
    std::string GetScriptClassNameString() const;
    // Namespace, a dot and the class name; the class name alone without a namespace.
    std::string GetScriptFullName() const;

    // Destruction of the behaviour has begun.
    void PrepareForGameObjectDestroy() override { m_IsDestroying = true; }
    bool IsDestroying() const { return m_IsDestroying; }

private:
    int32_t m_ScriptInstanceID = 0;
    ScriptingClass* m_InstanceClass = nullptr;
    bool m_IsDestroying = false;
};

void RegisterClassCallbacks_MonoBehaviour();
