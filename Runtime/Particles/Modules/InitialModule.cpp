/*
 * Gives new particles their starting state and opens each simulation step. Start fills slots that
 * already exist, while StartProcedural appends survivors of an emission record; both go through
 * DrawStartValues and WriteParticle, which take one number each from the shared generator. The
 * order of those calls therefore decides every later particle's values. Update adds gravity to the
 * persistent velocity and resets what is summed anew in each step.
 */
#include "Runtime/Particles/Modules/InitialModule.h"

#include "Runtime/ObjectModel/BaseClasses/IPhysics.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>

void InitialModule::ResetSeed(const ParticleSystemReadOnlyState& roState)
{
    random.Seed(roState.randomSeed != 0 ? roState.randomSeed : uint32_t(NextRandomSeed()));
}

InitialModule::StartValues InitialModule::DrawStartValues(float t)
{
    // One draw serves all four values, so they are correlated: a particle near the max of its size
    // curve is also near the max of its lifetime curve.
    uint32_t draw = random.Get();
    float r = Rand::ToFloat(draw);
    StartValues values;
    values.color = startColor.Evaluate(t, Rand::ToByte(draw));
    // max with the value second takes a NaN as 0.
    values.size = std::max(startSize.Evaluate(t, r), 0.0f);
    values.lifetime = std::max(startLifetime.Evaluate(t, r), 0.0f);
    values.rotation = startRotation.Evaluate(t, r);
    return values;
}

void InitialModule::WriteParticle(ParticleSystemParticles& ps, uint32_t i, const Matrix4x4f& matrix,
                                  const StartValues& values, float lifetime)
{
    ps.position[i] = matrix.GetPosition();
    // Only the matrix's Z axis goes in as velocity; startSpeed takes no part here.
    ps.velocity[i] = matrix.GetAxisZ();
    ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
    // The remaining life may be shorter than startLifetime; the normalized age is the difference
    // of the two over startLifetime.
    ps.lifetime[i] = lifetime;
    ps.startLifetime[i] = values.lifetime;
    ps.size[i] = values.size;
    ps.rotation[i] = values.rotation;
    // The optional arrays are written only when the set uses them.
    if (ps.usesRotationalSpeed)
        ps.rotationalSpeed[i] = 0.0f;
    ps.color[i] = values.color;
    ps.randomSeed[i] = random.Get();
    if (ps.usesAxisOfRotation)
        ps.axisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
    for (int a = 0; a < ps.numEmitAccumulators; ++a)
        ps.emitAccumulator[a][i] = 0.0f;
}

void InitialModule::Start(const ParticleSystemReadOnlyState& roState, ParticleSystemParticles& ps,
                          const Matrix4x4f& matrix, uint32_t first, float emissionTime)
{
    // Cycle time is normalized for the curves: 2.5 seconds into a 5 second cycle gives t = 0.5.
    float t = emissionTime / roState.lengthInSec;
    for (uint32_t i = first; i < ps.Size(); ++i)
    {
        StartValues values = DrawStartValues(t);
        WriteParticle(ps, i, matrix, values, values.lifetime);
    }
}

void InitialModule::StartProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                    ParticleSystemParticles& ps, const ProceduralEmissionRecord& record)
{
    const Matrix4x4f& matrix = roState.moveWithTransform ? Matrix4x4f::identity : state.emitterMatrix;
    float t = record.time / roState.lengthInSec;
    for (uint32_t k = 0; k < record.count; ++k)
    {
        StartValues values = DrawStartValues(t);
        // The first rateCount particles are spread over time, the rest share one birth moment.
        // With k = 2, emitFraction 0.25 and timeStep 0.1 the offset is 0.225; lifetime 5 and
        // record age 1 then leave 3.775.
        float offset = k < record.rateCount ? (float(k) + record.emitFraction) * record.timeStep : 0.0f;
        float remaining = values.lifetime - record.age - offset;
        // The negated test also drops a NaN, while a particle with exactly 0 left is kept.
        if (!(remaining >= 0.0f))
            continue;
        uint32_t i = ps.Size();
        // When the set cannot grow, the rest of the record is abandoned; particles already
        // appended stay.
        if (!ps.Resize(i + 1))
            return;
        WriteParticle(ps, i, matrix, values, remaining);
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
        // The inverse undoes scale as well as rotation: under an emitter scaled by 2, gravity of
        // -10 becomes -5 in local units.
        gravity = inverse.MultiplyVector3(gravity);
    }
    return gravity;
}

void InitialModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                           ParticleSystemParticles& ps, uint32_t first, uint32_t end, float dt) const
{
    Vector3f dv = GetGravity(roState, state) * dt;
    // A change shorter than about 0.0001 is skipped, which spares the loop when gravity is off.
    if (SqrMagnitude(dv) >= 9.999999e-9f)
        for (uint32_t i = first; i < end; ++i)
            ps.velocity[i] = ps.velocity[i] + dv;
    // Cleared even without gravity, or the sums would carry over from step to step.
    for (uint32_t i = first; i < end; ++i)
        ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
    if (ps.usesRotationalSpeed)
        for (uint32_t i = first; i < end; ++i)
            ps.rotationalSpeed[i] = 0.0f;
}

void InitialModule::CheckConsistency()
{
    float lifetime = startLifetime.scalar;
    // The comparison is false for NaN, which therefore becomes 0.05, as do 0 and negatives.
    startLifetime.scalar = lifetime >= 0.05f ? std::min(lifetime, 100000.0f) : 0.05f;
    // Rebuilt after the clamp, so the flag that selects the fast form belongs to the final scalar.
    startLifetime.isOptimizedCurve = startLifetime.BuildOptimized();
    startSize.scalar = startSize.scalar > 0.0f ? startSize.scalar : 0.0f;
    startSize.isOptimizedCurve = startSize.BuildOptimized();
    if (maxNumParticles > kMaxParticlesCap)
    {
        WarningStringFormat("A particle system asks for %d particles; it keeps at most %d.", maxNumParticles,
                    kMaxParticlesCap);
        maxNumParticles = kMaxParticlesCap;
    }
    // Negative counts become 0 without a warning.
    maxNumParticles = std::max(maxNumParticles, 0);
}
