#include "Runtime/Particles/ParticleEmitter.h"

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/GlobalCallbacks.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/WorldParticleCollider.h"

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(ParticleEmitter)

namespace
{
constexpr float kMinEmitterDelta = 1e-4f;
constexpr float kMaxParticleEnergy = 1e20f;

List<ParticleEmitter>& EmitterList()
{
    // Never destroyed: class clean-up and objects dying at exit still reach it after statics go.
    static List<ParticleEmitter>& list = *new List<ParticleEmitter>;
    return list;
}

// Life as stored: negative (or not a number) is none, the rest at most 1e20.
float ClampEnergy(float energy)
{
    return energy >= 0.0f ? std::min(energy, kMaxParticleEnergy) : 0.0f;
}

// How many particles the storage must hold before an emission; a count that is not a finite,
// non-negative number reserves nothing (a damaged file must not reach the unsigned conversion).
uint32_t EmissionReserve(float count, float cap, float rounding)
{
    if (!(count >= 0.0f))
        return 0;
    if (count > float(kMaxLegacyParticles))
        return static_cast<uint32_t>(cap);
    return static_cast<uint32_t>(count + rounding);
}

void ReseedParticleEmitterRand()
{
    ParticleEmitterRand().Reseed();
}

void RegisterEmitterReseed()
{
    GetGlobalCallbacks()[kGlobalCallbacksDidLoadLevel].Register(&ReseedParticleEmitterRand);
}

void UnregisterEmitterReseed()
{
    GetGlobalCallbacks()[kGlobalCallbacksDidLoadLevel].Unregister(&ReseedParticleEmitterRand);
    EmitterList().Clear();
}
}

LegacyParticleRand& ParticleEmitterRand()
{
    static LegacyParticleRand rand(5);
    return rand;
}

ParticleEmitter::ParticleEmitter(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Particles(kMemParticles), m_EmitterNode(this)
{
}

ParticleEmitter::~ParticleEmitter() = default; // the node unlinks itself

template <class TransferFunction> void ParticleEmitter::TransferEmitterFields(TransferFunction& transfer)
{
    constexpr uint32_t kMetaEmitterSetting = 0x800;
    transfer.SetVersion(2);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaHidden);
    transfer.Transfer(m_Emit, "m_Emit", kMetaEmitterSetting);
    transfer.Align();
    transfer.Transfer(m_MinSize, "minSize", kMetaEmitterSetting);
    transfer.Transfer(m_MaxSize, "maxSize", kMetaEmitterSetting);
    transfer.Transfer(m_MinEnergy, "minEnergy", kMetaEmitterSetting);
    transfer.Transfer(m_MaxEnergy, "maxEnergy", kMetaEmitterSetting);
    transfer.Transfer(m_MinEmission, "minEmission", kMetaEmitterSetting);
    transfer.Transfer(m_MaxEmission, "maxEmission", kMetaEmitterSetting);
    transfer.Transfer(m_WorldVelocity, "worldVelocity", kMetaEmitterSetting);
    transfer.Transfer(m_LocalVelocity, "localVelocity", kMetaEmitterSetting);
    transfer.Transfer(m_RndVelocity, "rndVelocity", kMetaEmitterSetting);
    transfer.Transfer(m_EmitterVelocityScale, "emitterVelocityScale");
    transfer.Transfer(m_TangentVelocity, "tangentVelocity");
    transfer.Transfer(m_AngularVelocity, "angularVelocity", kMetaEmitterSetting);
    transfer.Transfer(m_RndAngularVelocity, "rndAngularVelocity", kMetaEmitterSetting);
    transfer.Transfer(m_RndRotation, "rndRotation", kMetaEmitterSetting);
    transfer.Transfer(m_UseWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(m_OneShot, "m_OneShot");
}

template <class TransferFunction> void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferEmitterFields(transfer);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(ParticleEmitter)
OVRIN_INSTANTIATE_TRANSFER(ParticleEmitter)

void ParticleEmitter::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    const bool active = IsActiveInHierarchy();
    if (active)
        ResetEmitterPosition();
    if (m_OneShot)
        ClearParticles();
    SetInEmitterList(active);
}

void ParticleEmitter::Deactivate(int mode)
{
    Super::Deactivate(mode);
    m_PrivateInfo.hasEmitted = false;
    SetInEmitterList(false);
}

void ParticleEmitter::SetInEmitterList(bool inList)
{
    if (inList == m_EmitterNode.IsInList())
        return;
    if (inList)
        EmitterList().PushBack(m_EmitterNode); // the walk goes oldest first
    else
        m_EmitterNode.RemoveFromList();
}

void ParticleEmitter::ClearParticles()
{
    m_Particles.Resize(0);
    SetInEmitterList(IsActiveInHierarchy());
}

void ParticleEmitter::UpdateAllEmitters()
{
    UpdateAllEmitters(GetTimeManager().GetDeltaTime());
}

void ParticleEmitter::UpdateAllEmitters(float dt)
{
    if (!(dt >= kMinEmitterDelta))
        return;
    // An emitter may leave the list, or destroy others, during its own update.
    EmitterList().VisitAllowingRemoval([dt](ParticleEmitter* emitter) { emitter->UpdateParticleSystem(dt); });
}

void ParticleEmitter::UpdateParticleSystem(float dt)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !IsActiveInHierarchy() || !m_Enabled)
        return;
    m_PrivateInfo.maxEmitterParticleSize = m_MaxSize;
    m_PrivateInfo.maxParticleSize = m_MaxSize;
    m_PrivateInfo.maxEnergy = ClampEnergy(m_MaxEnergy);
    m_PrivateInfo.useWorldSpace = m_UseWorldSpace;
    if (m_Emit)
        m_PrivateInfo.hasEmitted = true;
    m_PrivateInfo.isEmitting = m_Emit;

    // A spent one-shot effect about to destroy itself does not fire again.
    ParticleAnimator* animator = gameObject->QueryComponent<ParticleAnimator>();
    if (m_Emit && !(animator != nullptr && m_OneShot && m_Particles.Empty() &&
                    animator->ShouldAutodestruct(m_PrivateInfo)))
        TimedEmit(dt);
    if (animator != nullptr)
        animator->Update(m_Particles, m_PrivateInfo, dt);

    // The siblings are looked up again: an animator's or a receiver's work may have removed them.
    const int32_t selfID = GetInstanceID();
    gameObject = GetGameObjectPtr();
    if (WorldParticleCollider* collider =
            gameObject != nullptr ? gameObject->QueryComponent<WorldParticleCollider>() : nullptr)
    {
        collider->Update(m_Particles, m_PrivateInfo, dt);
        if (ObjectCast<ParticleEmitter>(Object::FindByInstanceIDUnlocked(selfID)) != this)
            return;
        gameObject = GetGameObjectPtr();
    }
    if (ParticleRenderer* renderer =
            gameObject != nullptr ? gameObject->QueryComponent<ParticleRenderer>() : nullptr)
        renderer->SetInUpdateList(true);
}

void ParticleEmitter::TimedEmit(float dt)
{
    // The storage grows before emitting and never shrinks, so appending allocates nothing.
    const uint32_t reserve = m_OneShot ? EmissionReserve(m_MaxEmission, 16250.5f, 0.5f)
                                       : EmissionReserve(m_MaxEmission * m_MaxEnergy, 16251.0f, 0.99999994f);
    m_Particles.Reserve(reserve);

    float rate = RangedRandom(ParticleEmitterRand().Get(), m_MinEmission, m_MaxEmission);
    rate = std::min(rate, float(reserve));
    uint32_t count = 0;
    if (!std::isfinite(rate) || rate < 0.0f)
        count = 0; // a damaged rate emits nothing
    else if (m_OneShot)
        count = m_Particles.Empty() ? static_cast<uint32_t>(rate + 0.5f) : 0;
    else
    {
        // The whole part is taken in floats: a long frame must not reach an unsigned conversion out of range.
        const float emitted = rate * dt + m_EmissionCarry;
        const float whole = std::floor(emitted);
        m_EmissionCarry = std::isfinite(emitted) ? emitted - whole : 0.0f;
        count = whole >= float(kMaxLegacyParticles) ? kMaxLegacyParticles : static_cast<uint32_t>(whole);
    }
    const uint32_t room = m_Particles.Capacity() - m_Particles.Size();
    count = std::min(count, room);

    if (m_UseWorldSpace)
    {
        m_PreviousEmitterPosition = m_EmitterPosition;
        Transform* transform = GetGameObject().FindTransform();
        m_EmitterPosition = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    }
    else
    {
        m_PreviousEmitterPosition = m_EmitterPosition = Vector3f(0.0f, 0.0f, 0.0f);
    }
    m_EmitDeltaTime = dt;
    if (count >= 1)
        Emit(count, dt > 1e-5f ? 1.0f / dt : 1.0f);
}

void ParticleEmitter::Emit(uint32_t count, float invDeltaTime)
{
    if (count == 0)
        return;
    if (m_FirstFrame)
    {
        ResetEmitterPosition();
        m_FirstFrame = false;
    }
    const uint32_t oldSize = m_Particles.Size();
    const uint32_t newSize =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t(oldSize) + count, kMaxLegacyParticles));
    if (newSize <= oldSize)
        return;
    if (!m_Particles.Resize(newSize)) // all-zero records
        return;
    Vector3f velocity;
    Matrix3x3f rotation;
    ComputeEmitVelocityAndRotation(velocity, rotation, invDeltaTime);
    SetupParticles(m_Particles, velocity, rotation, oldSize);
}

void ParticleEmitter::ResetEmitterPosition()
{
    Transform* transform =
        m_UseWorldSpace && GetGameObjectPtr() != nullptr ? GetGameObject().FindTransform() : nullptr;
    m_EmitterPosition = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    m_PreviousEmitterPosition = m_EmitterPosition;
}

void ParticleEmitter::ComputeEmitVelocityAndRotation(Vector3f& velocity, Matrix3x3f& rotation,
                                                     float invDeltaTime)
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().FindTransform() : nullptr;
    if (m_UseWorldSpace)
    {
        if (transform != nullptr)
        {
            m_EmitterPosition = transform->GetPosition();
            QuaternionToMatrix3x3(transform->GetRotation(), rotation);
        }
        else
            rotation.SetIdentity();
        velocity = rotation.MultiplyVector3(m_LocalVelocity) + m_WorldVelocity +
                   (m_EmitterPosition - m_PreviousEmitterPosition) * invDeltaTime * m_EmitterVelocityScale;
    }
    else
    {
        rotation.SetIdentity();
        velocity =
            m_LocalVelocity +
            (transform != nullptr ? transform->InverseTransformDirection(m_WorldVelocity) : m_WorldVelocity);
    }
}

void ParticleEmitter::InitParticleEnergy(Rand& rand, Particle& particle, float dt) const
{
    const float energy = ClampEnergy(RangedRandom(rand, m_MinEnergy, m_MaxEnergy));
    // The extra frame is spent by the animator in the same frame.
    particle.energy = energy + dt + 0.001f;
    particle.startEnergy = energy;
}

Vector3f ParticleEmitter::SpawnBasePosition(Rand& rand, const Vector3f& velocity, float dt) const
{
    Vector3f position = m_PreviousEmitterPosition + velocity * RangedRandom(rand, 0.0f, dt);
    return position + (m_EmitterPosition - m_PreviousEmitterPosition) * rand.GetFloat();
}

void ParticleEmitter::FinishParticle(Rand& rand, Particle& particle, const Matrix3x3f& rotation) const
{
    // Uniform inside the ellipsoid with half-axes rndVelocity.
    const float u = RangedRandom(rand, -1.0f, 1.0f);
    const float theta = RangedRandom(rand, 0.0f, kLegacyTwoPi);
    const float rho = std::pow(rand.GetFloat(), 0.333333343f);
    const float ring = rho * std::sqrt(std::max(0.0f, 1.0f - u * u));
    const Vector3f random(m_RndVelocity.x * ring * std::cos(theta), m_RndVelocity.y * ring * std::sin(theta),
                          m_RndVelocity.z * rho * u);
    particle.velocity += rotation.MultiplyVector3(random);
    particle.rotation = m_RndRotation ? RangedRandom(rand, 0.0f, kLegacyTwoPi) : 0.0f;
    particle.angularVelocity =
        (m_AngularVelocity + RangedRandom(rand, -m_RndAngularVelocity, m_RndAngularVelocity)) / 360.0f *
        2.0f * 3.14159265f;
    particle.size = RangedRandom(rand, m_MinSize, m_MaxSize);
    particle.color = ColorRGBA32(255, 255, 255, 255);
}

void RegisterClassCallbacks_ParticleEmitter()
{
    RegisterClassCallbacks(ParticleEmitter::kClassID, &ParticleEmitter::RegisterClass, &RegisterEmitterReseed,
                           nullptr, &UnregisterEmitterReseed);
}
