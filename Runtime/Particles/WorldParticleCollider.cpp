/*
 * Tests particles that have already moved this frame against the world, bounces those that hit,
 * and removes those that ran out of energy or speed. Update does the work in world space and
 * writes results back in the particle's own space. It can also send a message to both game objects
 * for each hit, and since receivers may destroy the collider or the emitter, everything needed
 * afterwards is held by instance ID and checked again before the loop goes on.
 */
#include "Runtime/Particles/WorldParticleCollider.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"

#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(WorldParticleCollider)

namespace
{
// Shorter motions cast no ray, which also keeps the division that yields the ray direction away
// from zero.
constexpr float kMinMotion = 1e-5f;

// Sends "OnParticleCollision" from one game object to the other, both named by instance ID (either may be
// gone after the message before it).
void SendCollisionMessage(int32_t receiverID, int32_t argumentID)
{
    GameObject* receiver = ResolveInstanceIDAs<GameObject>(receiverID);
    GameObject* argument = ResolveInstanceIDAs<GameObject>(argumentID);
    if (receiver == nullptr || argument == nullptr)
        return;
    MessageData data = {GameObject::kClassID, reinterpret_cast<intptr_t>(argument), nullptr};
    receiver->SendMessageToComponents(kMsgOnParticleCollision, data);
}

// Whether the collider and the emitter whose particles it walks both survived a message.
bool StillOwnsParticles(int32_t colliderID, const ParticleArray& particles)
{
    WorldParticleCollider* collider = ResolveInstanceIDAs<WorldParticleCollider>(colliderID);
    GameObject* gameObject = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
    ParticleEmitter* emitter =
        gameObject != nullptr ? gameObject->QueryComponent<ParticleEmitter>() : nullptr;
    // The address is compared because the game object may by now have a different emitter with its
    // own array. The array itself is not read here, so the test works even when it is already
    // gone.
    return emitter != nullptr && &emitter->GetParticles() == &particles;
}
}

template <class TransferFunction> void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(m_CollidesWith, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    transfer.Align();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(WorldParticleCollider)

void WorldParticleCollider::Reset()
{
    Super::Reset();
    m_BounceFactor = 0.5f;
    m_CollisionEnergyLoss = 0.0f;
    m_CollidesWith.m_Bits = ~0u;
    m_SendCollisionMessage = false;
    m_MinKillVelocity = 0.0f;
}

void WorldParticleCollider::Update(ParticleArray& particles, PrivateParticleInfo& info, float dt)
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    // Local particles are taken to world space by the emitter's position and rotation (not its scale).
    const bool local = !info.useWorldSpace && transform != nullptr;
    Vector3f origin(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::identity;
    if (local)
        transform->GetPositionAndRotation(origin, rotation);
    const Quaternionf inverse = Inverse(rotation);
    const float minKillSquared = m_MinKillVelocity * m_MinKillVelocity;
    const int32_t ownID = gameObject != nullptr ? gameObject->GetInstanceID() : 0;
    const int32_t selfID = GetInstanceID();

    // The index advances inside the body, because a removal has to visit the same place again.
    for (uint32_t i = 0; i < particles.Size();)
    {
        // Fetched anew for each particle, as messages run between them. If it is gone, the
        // remaining particles are left untouched.
        IRaycast* raycast = GetIRaycast();
        if (raycast == nullptr)
            return;
        Particle& particle = particles[i];
        Vector3f position = particle.position;
        Vector3f velocity = particle.velocity;
        if (local)
        {
            position = RotateVectorByQuat(rotation, position) + origin;
            // A velocity is a direction, so it is rotated but not offset by the origin.
            velocity = RotateVectorByQuat(rotation, velocity);
        }
        const Vector3f motion = velocity * dt;
        const float length = Magnitude(motion);
        RayHit hit;
        // The ray runs from where the particle was before this step to half its size beyond where
        // it is now. At height 0.05, falling at 10 with dt 0.02 and size 0.2, it starts at 0.25
        // and ends at -0.05, so a floor at 0 is hit. The negated comparison also skips a NaN
        // length.
        if (!(length >= kMinMotion) ||
            !raycast->Raycast(position - motion, motion / length, length + particle.size * 0.5f,
                              m_CollidesWith.m_Bits, hit))
        {
            ++i;
            continue;
        }
        velocity = velocity * m_BounceFactor;
        // Mirrors the velocity about the surface. Falling at 10 with a bounce factor of 0.5 gives
        // -5 along the normal, and subtracting twice that leaves +5.
        velocity = velocity - hit.normal * (2.0f * Dot(velocity, hit.normal));
        position = hit.point + hit.normal * (particle.size * 0.51f); // just off the surface
        if (local)
        {
            position = RotateVectorByQuat(inverse, position - origin);
            velocity = RotateVectorByQuat(inverse, velocity);
        }
        particle.position = position;
        particle.velocity = velocity;
        particle.energy -= m_CollisionEnergyLoss;
        // Decided before any message is sent, while the members of this object can still be read.
        // The rotation back to local space keeps the speed, so the limit holds in either space. A
        // limit of 0 kills nothing by speed.
        const bool dies = !(particle.energy > 0.0f) || SqrMagnitude(velocity) < minKillSquared;

        if (m_SendCollisionMessage)
        {
            // The receivers must not change the particles; they may destroy objects, so both sides go by ID.
            Component* collider = ResolveInstanceIDAs<Component>(hit.colliderInstanceID);
            GameObject* other = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
            if (other != nullptr && ownID != 0)
            {
                const int32_t otherID = other->GetInstanceID();
                SendCollisionMessage(ownID, otherID);
                SendCollisionMessage(otherID, ownID);
            }
            // The ownership test must come first: the array may be read, and the loop continued,
            // only after it passes.
            if (!StillOwnsParticles(selfID, particles) || i >= particles.Size())
                return;
        }
        if (dies)
        {
            // Removal by moving the last particle here, which changes the order. With 5 particles
            // and index 1 dying, particle 4 moves to place 1 and still gets its own ray.
            particles[i] = particles.Back();
            particles.PopBack();
            continue; // the moved particle is processed in this place
        }
        // Only bounced survivors were moved by this code, so only they can need the bounds
        // enlarged.
        info.aabb.Encapsulate(particles[i].position);
        ++i;
    }
}

void RegisterClassCallbacks_WorldParticleCollider()
{
    RegisterClassCallbacks(WorldParticleCollider::kClassID, &WorldParticleCollider::RegisterClass, nullptr,
                           nullptr, nullptr);
}
