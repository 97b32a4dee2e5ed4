#pragma once
// Behaviour: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class Behaviour : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Behaviour, Component, 8)
public:
    using Super::Super;

    // The enabled byte; behaviours start enabled.
    bool GetEnabled() const { return m_Enabled != 0; }
    void SetEnabled(bool enabled) { m_Enabled = enabled ? 1 : 0; }

private:
    uint8_t m_Enabled = 1;
};

void RegisterClassCallbacks_Behaviour();
