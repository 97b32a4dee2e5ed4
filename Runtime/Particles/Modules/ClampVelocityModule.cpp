/*
 * Pulls each particle's total velocity, own plus animated, part of the way down to a curve-driven
 * limit. Update takes one of two paths: a single limit on the overall speed, or one limit per
 * axis, measured in the module's axes and carried back to simulation space. Both paths write the
 * result minus animatedVelocity, so the sum lands on the limited value. CheckConsistency keeps
 * dampen and the limits in the ranges that the pull relies on.
 */
#include "Runtime/Particles/Modules/ClampVelocityModule.h"

#include "Runtime/Particles/Modules/ModuleCurves.h"

namespace
{
// A non-negative speed above limit moves the fraction dampen of the way down to it.
inline float Pull(float speed, float limit, float dampen)
{
    // With speed 10, limit 4 and dampen 0.25 this gives 7.5 + 1 = 8.5.
    return speed > limit ? speed * (1.0f - dampen) + limit * dampen : speed;
}

// The same for a signed component, on its size.
inline float PullComponent(float c, float limit, float dampen)
{
    float sign = c < 0.0f ? -1.0f : 1.0f;
    return sign * Pull(c * sign, limit, dampen);
}

void ClampScalar(MinMaxCurve& curve)
{
    // The scalar is settled first because the fast form is rebuilt from the curve; a NaN scalar
    // becomes 0.
    curve.scalar = curve.scalar > 0.0f ? curve.scalar : 0.0f;
    curve.isOptimizedCurve = curve.BuildOptimized();
}
} // namespace

void ClampVelocityModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                 ParticleSystemParticles& ps, uint32_t first, uint32_t end) const
{
    if (!separateAxis)
    {
        ForEachCurveValue(magnitude, kRandomOffset, ps, first, end, AgeInput(ps),
                          [&](uint32_t i, float limit)
                          {
                              Vector3f v = ps.velocity[i] + ps.animatedVelocity[i];
                              float speed = Magnitude(v);
                              // Below the threshold the direction is zero, which avoids dividing
                              // by a tiny speed and brings the total velocity to zero.
                              Vector3f direction = speed > 1e-5f ? v / speed : Vector3f(0.0f, 0.0f, 0.0f);
                              ps.velocity[i] =
                                  direction * Pull(speed, limit, dampen) - ps.animatedVelocity[i];
                          });
        return;
    }
    Matrix4x4f toSimulation, toModule;
    bool convert = GetSpaceConversions(toSimulation, toModule, !roState.moveWithTransform, inWorldSpace,
                                       state.emitterMatrix);
    auto draw = [&](uint32_t i, float r[3]) { ParticleRandom3(ps.randomSeed[i], kRandomOffset, r); };
    ForEachAxesValue(
        x, y, z, ps, first, end, draw,
        [&](uint32_t i, const Vector3f& limit)
        {
            Vector3f v = ps.velocity[i] + ps.animatedVelocity[i];
            Vector3f u = convert ? toModule.MultiplyVector3(v) : v;
            u = Vector3f(PullComponent(u.x, limit.x, dampen), PullComponent(u.y, limit.y, dampen),
                         PullComponent(u.z, limit.z, dampen));
            ps.velocity[i] = (convert ? toSimulation.MultiplyVector3(u) : u) - ps.animatedVelocity[i];
        });
}

void ClampVelocityModule::CheckConsistency()
{
    dampen = dampen > 0.0f ? (dampen < 1.0f ? dampen : 1.0f) : 0.0f;
    ClampScalar(x);
    ClampScalar(y);
    ClampScalar(z);
    ClampScalar(magnitude);
}
