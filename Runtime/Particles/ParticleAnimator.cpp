#include "Runtime/Particles/ParticleAnimator.h"

#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/GlobalCallbacks.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(ParticleAnimator)

namespace
{
// Already due: the object goes at the next pass of delayed calls.
constexpr float kDestroyAtOnce = -100.0f;
constexpr float kLastColorKey = 4.0f - 1e-5f;

void ReseedParticleAnimatorRand()
{
    ParticleAnimatorRand().Reseed();
}

void RegisterAnimatorReseed()
{
    GetGlobalCallbacks()[kGlobalCallbacksDidLoadLevel].Register(&ReseedParticleAnimatorRand);
}

void UnregisterAnimatorReseed()
{
    GetGlobalCallbacks()[kGlobalCallbacksDidLoadLevel].Unregister(&ReseedParticleAnimatorRand);
}

float ClampDamping(float damping)
{
    return damping < 0.0f ? 0.0f : (damping > 1.0f ? 1.0f : damping);
}

// Removes particle i by moving the last one over it.
void RemoveParticle(ParticleArray& particles, uint32_t i)
{
    particles[i] = particles.Back();
    particles.PopBack();
}
}

LegacyParticleRand& ParticleAnimatorRand()
{
    static LegacyParticleRand rand(2);
    return rand;
}

uint32_t MixPackedColors(uint32_t a, uint32_t b, uint32_t w)
{
    const uint32_t redBlue =
        ((a & 0x00FF00FFu) + ((((b & 0x00FF00FFu) - (a & 0x00FF00FFu)) * w) >> 8)) & 0x00FF00FFu;
    const uint32_t greenAlpha =
        ((a & 0xFF00FF00u) + (((b >> 8) & 0x00FF00FFu) - ((a & 0xFF00FF00u) >> 8)) * w) & 0xFF00FF00u;
    return redBlue | greenAlpha;
}

ParticleAnimator::ParticleAnimator(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    const uint8_t alphas[kColorKeyCount] = {10, 180, 255, 180, 10};
    for (int i = 0; i < kColorKeyCount; ++i)
        m_ColorAnimation[i] = ColorRGBA32(255, 255, 255, alphas[i]);
}

template <class TransferFunction> void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    static const char* const kColorNames[kColorKeyCount] = {"colorAnimation[0]", "colorAnimation[1]",
                                                            "colorAnimation[2]", "colorAnimation[3]",
                                                            "colorAnimation[4]"};
    Super::Transfer(transfer);
    transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
    transfer.Align();
    for (int i = 0; i < kColorKeyCount; ++i)
        transfer.Transfer(m_ColorAnimation[i], kColorNames[i]);
    transfer.Transfer(m_WorldRotationAxis, "worldRotationAxis");
    transfer.Transfer(m_LocalRotationAxis, "localRotationAxis");
    transfer.Transfer(m_SizeGrow, "sizeGrow");
    transfer.Transfer(m_RndForce, "rndForce");
    transfer.Transfer(m_Force, "force");
    transfer.Transfer(m_Damping, "damping");
    m_Damping = ClampDamping(m_Damping);
    transfer.Transfer(m_StopSimulation, "stopSimulation");
    // Stored as a flag; at run time it also remembers whether particles have existed.
    bool autodestruct = m_Autodestruct != kAutodestructOff;
    transfer.Transfer(autodestruct, "autodestruct");
    if constexpr (TransferFunction::IsReading())
        SetAutodestruct(autodestruct);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(ParticleAnimator)

bool ParticleAnimator::ShouldAutodestruct(const PrivateParticleInfo& info) const
{
    return m_Autodestruct != kAutodestructOff && IsWorldPlaying() &&
           (m_Autodestruct == kAutodestructHadParticles || (info.hasEmitted && !info.isEmitting));
}

void ParticleAnimator::Update(ParticleArray& particles, PrivateParticleInfo& info, float dt)
{
    if (particles.Empty())
    {
        if (ShouldAutodestruct(info) && GetGameObjectPtr() != nullptr)
            DestroyObjectDelayed(GetGameObjectPtr(), kDestroyAtOnce);
        return;
    }
    if (m_Autodestruct == kAutodestructArmed)
        m_Autodestruct = kAutodestructHadParticles;
    if (m_StopSimulation)
        return;
    info.aabb.Init();

    // The rotation field in the space the particles live in.
    Vector3f omega = m_LocalRotationAxis;
    if (Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().FindTransform() : nullptr)
    {
        const Quaternionf rotation = transform->GetRotation();
        omega = info.useWorldSpace
                    ? m_WorldRotationAxis + RotateVectorByQuat(rotation, m_LocalRotationAxis)
                    : m_LocalRotationAxis + RotateVectorByQuat(Inverse(rotation), m_WorldRotationAxis);
    }
    else
        omega = m_WorldRotationAxis + m_LocalRotationAxis;
    const Vector3f omegaStep = omega * dt;
    const Vector3f forceStep = m_Force * dt;
    const Vector3f rndForceStep = m_RndForce * dt;
    const float damp = std::pow(ClampDamping(m_Damping), dt);
    const float grow = std::pow(1.0f + m_SizeGrow, dt);
    // Death first: the table runs from the last key at energy 0 to the first at full energy.
    uint32_t table[kColorKeyCount];
    for (int i = 0; i < kColorKeyCount; ++i)
        table[i] = m_ColorAnimation[kColorKeyCount - 1 - i].GetPacked();
    Rand& rand = ParticleAnimatorRand().Get();

    for (uint32_t i = 0; i < particles.Size();)
    {
        __builtin_prefetch(particles.Data() + std::min(i + 8, particles.Size() - 1));
        Particle& particle = particles[i];
        particle.energy -= dt;
        if (!(particle.energy > 0.0f))
        {
            RemoveParticle(particles, i);
            continue; // the moved particle is processed in this place
        }
        if (m_DoesAnimateColor)
        {
            float t = particle.energy * 4.0f / particle.startEnergy;
            // A life without a start (energy 0 at spawn) gives an infinite or undefined t: the birth colour.
            if (!(t < kLastColorKey))
                t = kLastColorKey;
            const uint32_t k = static_cast<uint32_t>(t);
            const uint32_t w = static_cast<uint32_t>((t - float(k)) * 255.0f + 0.5f);
            particle.color = ColorRGBA32::FromPacked(MixPackedColors(table[k], table[k + 1], w));
        }
        const float rx = rand.GetFloat();
        const float ry = rand.GetFloat();
        const float rz = rand.GetFloat();
        Vector3f v = particle.velocity * damp + forceStep +
                     Vector3f(rndForceStep.x * (1.0f - 2.0f * rx), rndForceStep.y * (1.0f - 2.0f * ry),
                              rndForceStep.z * (1.0f - 2.0f * rz));
        v = v + Cross(omegaStep, v);
        particle.velocity = v;
        particle.position += v * dt;
        particle.size *= grow;
        info.aabb.Encapsulate(particle.position);
        particle.rotation += particle.angularVelocity * dt;
        ++i;
    }
    if (m_SizeGrow >= 0.0f)
        info.maxParticleSize = info.maxEmitterParticleSize * std::pow(1.0f + m_SizeGrow, info.maxEnergy);
}

void RegisterClassCallbacks_ParticleAnimator()
{
    RegisterClassCallbacks(ParticleAnimator::kClassID, &ParticleAnimator::RegisterClass,
                           &RegisterAnimatorReseed, nullptr, &UnregisterAnimatorReseed);
}
