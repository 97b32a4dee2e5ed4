/*
 * Places each new particle at a random point of an ellipsoid shell and adds velocity around and
 * away from its centre. SetupParticles fills the records from firstIndex to the end of the array.
 * Emitters of this class draw from one shared generator, reseeded by a level-load callback, so
 * adding or reordering draws changes every later particle.
 */
#include "Runtime/Particles/EllipsoidParticleEmitter.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/GlobalCallbacks.h"

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(EllipsoidParticleEmitter)

namespace
{
constexpr float kMinTangentLength = 1e-5f;

// v divided by length, or zero when that length is too short to give a direction.
Vector3f DivideOrZero(const Vector3f& v, float length)
{
    // The cutoff also rules out a division by zero for a point at the centre or on an axis.
    return length > kMinTangentLength ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

void ReseedEllipsoidEmitterRand()
{
    EllipsoidEmitterRand().Reseed();
}

void RegisterEllipsoidReseed()
{
    GetGlobalCallbacks()[kGlobalCallbacksDidLoadLevel].Register(&ReseedEllipsoidEmitterRand);
}

void UnregisterEllipsoidReseed()
{
    GetGlobalCallbacks()[kGlobalCallbacksDidLoadLevel].Unregister(&ReseedEllipsoidEmitterRand);
}
}

LegacyParticleRand& EllipsoidEmitterRand()
{
    static LegacyParticleRand rand(3);
    return rand;
}

template <class TransferFunction> void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid", 0x800);
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(EllipsoidParticleEmitter)

void EllipsoidParticleEmitter::SetupParticles(ParticleArray& particles, const Vector3f& velocity,
                                              const Matrix3x3f& rotation, uint32_t firstIndex)
{
    Rand& rand = EllipsoidEmitterRand().Get();
    const float dt = GetEmitDeltaTime();
    PrivateParticleInfo& info = GetPrivateInfo();
    for (uint32_t i = firstIndex; i < particles.Size(); ++i)
    {
        Particle& particle = particles[i];
        InitParticleEnergy(rand, particle, dt);
        const Vector3f base = SpawnBasePosition(rand, velocity, dt);

        // A uniform height and a uniform angle spread points evenly over the unit sphere.
        const float u = RangedRandom(rand, -1.0f, 1.0f);
        const float theta = RangedRandom(rand, 0.0f, kLegacyTwoPi);
        // The cube root turns a volume fraction into a radius, so points do not crowd at the
        // centre. A minimum of 0.125 gives radii from 0.5 to 1.
        const float rho = std::pow(RangedRandom(rand, m_MinEmitterRange, 1.0f), 0.333333343f);
        // Radius of the horizontal circle at height u. The max keeps rounding from handing sqrt a
        // negative number.
        const float ring = rho * std::sqrt(std::max(0.0f, 1.0f - u * u));
        const Vector3f offset(m_Ellipsoid.x * ring * std::cos(theta), m_Ellipsoid.y * ring * std::sin(theta),
                              m_Ellipsoid.z * rho * u);
        particle.position = base + rotation.MultiplyVector3(offset);
        particle.velocity = velocity;
        FinishParticle(rand, particle, rotation);

        // Around the centre and away from it, from the unrotated offset.
        const Vector3f t1 = DivideOrZero(Vector3f(offset.z, 0.0f, -offset.x),
                                         std::sqrt(offset.z * offset.z + offset.x * offset.x));
        const Vector3f t2 = DivideOrZero(Vector3f(offset.x, 0.0f, -offset.y),
                                         std::sqrt(offset.x * offset.x + offset.y * offset.y));
        // Direction from the centre, which on unequal half-axes is not the surface normal.
        const Vector3f n = DivideOrZero(offset, Magnitude(offset));
        // Added after FinishParticle, so whatever velocity that call left is kept.
        particle.velocity += rotation.MultiplyVector3(t1 * m_TangentVelocity.x + t2 * m_TangentVelocity.y +
                                                      n * m_TangentVelocity.z);
        // Only grows the box, so the bounds keep covering particles spawned earlier.
        info.aabb.Encapsulate(particle.position);
    }
}

void RegisterClassCallbacks_EllipsoidParticleEmitter()
{
    RegisterClassCallbacks(EllipsoidParticleEmitter::kClassID, &EllipsoidParticleEmitter::RegisterClass,
                           &RegisterEllipsoidReseed, nullptr, &UnregisterEllipsoidReseed);
}
