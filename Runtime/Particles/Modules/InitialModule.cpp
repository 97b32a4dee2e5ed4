#include "Runtime/Particles/Modules/InitialModule.h"

#include "Runtime/ObjectModel/BaseClasses/IPhysics.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>

void InitialModule::ResetSeed(const ParticleSystemReadOnlyState& roState)
{
    random.Seed(roState.randomSeed != 0 ? roState.randomSeed : uint32_t(NextRandomSeed()));
}

void InitialModule::Start(const ParticleSystemReadOnlyState& roState, ParticleSystemParticles& ps,
                          const Matrix4x4f& matrix, uint32_t first, float emissionTime)
{
    float t = emissionTime / roState.lengthInSec;
    Vector3f direction = matrix.GetAxisZ();
    Vector3f origin = matrix.GetPosition();
    for (uint32_t i = first; i < ps.Size(); ++i)
    {
        uint32_t draw = random.Get();
        float r = Rand::ToFloat(draw);
        // max with the value second takes a NaN as 0.
        float size = std::max(startSize.Evaluate(t, r), 0.0f);
        float lifetime = std::max(startLifetime.Evaluate(t, r), 0.0f);
        ps.position[i] = origin;
        ps.velocity[i] = direction;
        ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        ps.lifetime[i] = lifetime;
        ps.startLifetime[i] = lifetime;
        ps.size[i] = size;
        ps.rotation[i] = startRotation.Evaluate(t, r);
        if (ps.usesRotationalSpeed)
            ps.rotationalSpeed[i] = 0.0f;
        ps.color[i] = startColor.Evaluate(t, Rand::ToByte(draw));
        ps.randomSeed[i] = random.Get();
        if (ps.usesAxisOfRotation)
            ps.axisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
        for (int a = 0; a < ps.numEmitAccumulators; ++a)
            ps.emitAccumulator[a][i] = 0.0f;
    }
}

Vector3f InitialModule::GetGravity(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state) const
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f gravity = physics->GetGravity() * gravityModifier;
    if (roState.moveWithTransform)
    {
        Matrix4x4f inverse;
        state.emitterMatrix.InvertAffine(inverse); // zeroed when singular, so no gravity
        gravity = inverse.MultiplyVector3(gravity);
    }
    return gravity;
}

void InitialModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                           ParticleSystemParticles& ps, uint32_t first, uint32_t end, float dt) const
{
    Vector3f dv = GetGravity(roState, state) * dt;
    if (SqrMagnitude(dv) >= 9.999999e-9f)
        for (uint32_t i = first; i < end; ++i)
            ps.velocity[i] = ps.velocity[i] + dv;
    for (uint32_t i = first; i < end; ++i)
        ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
    if (ps.usesRotationalSpeed)
        for (uint32_t i = first; i < end; ++i)
            ps.rotationalSpeed[i] = 0.0f;
}

void InitialModule::CheckConsistency()
{
    float lifetime = startLifetime.scalar;
    startLifetime.scalar = lifetime >= 0.05f ? std::min(lifetime, 100000.0f) : 0.05f;
    startLifetime.isOptimizedCurve = startLifetime.BuildOptimized();
    startSize.scalar = startSize.scalar > 0.0f ? startSize.scalar : 0.0f;
    startSize.isOptimizedCurve = startSize.BuildOptimized();
    if (maxNumParticles > kMaxParticlesCap)
    {
        WarningStringFormat("A particle system asks for %d particles; it keeps at most %d.", maxNumParticles,
                    kMaxParticlesCap);
        maxNumParticles = kMaxParticlesCap;
    }
    maxNumParticles = std::max(maxNumParticles, 0);
}
