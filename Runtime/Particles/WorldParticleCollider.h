#pragma once
// WorldParticleCollider: bounces the legacy emitter's particles on the same game object off the colliders of
// the world, one ray per moving particle along its motion this frame. The emitter calls it after the
// animator.

#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Rendering/Camera.h" // BitField

class WorldParticleCollider : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(WorldParticleCollider, Component, 76)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    void Reset() override;

    void Update(ParticleArray& particles, PrivateParticleInfo& info, float dt);

    float m_BounceFactor = 0.5f;        // share of the velocity kept by a bounce
    float m_CollisionEnergyLoss = 0.0f; // seconds of life taken by each collision
    BitField m_CollidesWith;
    bool m_SendCollisionMessage = false;
    float m_MinKillVelocity = 0.0f; // slower particles die after a bounce
};

void RegisterClassCallbacks_WorldParticleCollider();
