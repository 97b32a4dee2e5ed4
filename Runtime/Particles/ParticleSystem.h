#pragma once
// ParticleSystem: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class ParticleSystem : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(ParticleSystem, Component, 198)
public:
    using Super::Super;
};

void RegisterClassCallbacks_ParticleSystem();
