#pragma once
// ParticleEmitter: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class ParticleEmitter : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(ParticleEmitter, Component, 88)
public:
    using Super::Super;
};

void RegisterClassCallbacks_ParticleEmitter();
