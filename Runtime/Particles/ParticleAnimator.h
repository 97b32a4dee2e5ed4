#pragma once
// ParticleAnimator: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class ParticleAnimator : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(ParticleAnimator, Component, 12)
public:
    using Super::Super;
};

void RegisterClassCallbacks_ParticleAnimator();
