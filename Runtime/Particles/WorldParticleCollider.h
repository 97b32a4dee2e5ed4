#pragma once
// WorldParticleCollider: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class WorldParticleCollider : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(WorldParticleCollider, Component, 76)
public:
    using Super::Super;
};

void RegisterClassCallbacks_WorldParticleCollider();
