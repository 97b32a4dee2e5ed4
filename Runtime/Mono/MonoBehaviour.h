#pragma once
// MonoBehaviour: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class MonoBehaviour : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour, 114)
public:
    using Super::Super;

    // The behaviour's script; 0 when it has none. Serialized with the scripting subsystem.
    int32_t GetScriptInstanceID() const { return m_ScriptInstanceID; }
    void SetScriptInstanceID(int32_t instanceID) { m_ScriptInstanceID = instanceID; }

private:
    int32_t m_ScriptInstanceID = 0;
};

void RegisterClassCallbacks_MonoBehaviour();
