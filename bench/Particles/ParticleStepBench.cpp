// One simulation step of 10,000 particles through the initial, velocity and force modules against a plain
// structure-of-arrays loop doing the same arithmetic (the same per-particle random blends and cubics) on the
// same arrays.

#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "bench/Support/BenchRatio.h"

#include <vector>

namespace
{
constexpr uint32_t kCount = 10000;
constexpr float kStep = 0.02f;

// A ramp from 0 to 1 over the particle's life: one optimized cubic segment.
void SetRamp(MinMaxCurve& curve, float scale)
{
    Keyframe keys[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    keys[0].outSlope = keys[1].inSlope = 1.0f;
    curve.maxCurve.Assign(keys, keys + 2);
    curve.maxCurve.InvalidateCache();
    curve.minMaxState = kMMCCurve;
    curve.scalar = scale;
    curve.isOptimizedCurve = curve.BuildOptimized();
}

struct PlainParticles
{
    std::vector<float> vx, vy, vz, ax, ay, az, lifetime, startLifetime;
    std::vector<uint32_t> seed;
};

float Cubic(const Polynomial& p, float t)
{
    return p.d + t * (p.c + t * (p.b + t * p.a));
}

// The peer: what a user would write over plain arrays for the same step.
__attribute__((noinline)) void PlainStep(PlainParticles& ps, const Polynomial velocityCurves[3],
                                         const Polynomial forceCurves[3], float dt)
{
    const size_t count = ps.vx.size();
    for (size_t i = 0; i < count; ++i)
    {
        ps.ax[i] = ps.ay[i] = ps.az[i] = 0.0f;
    }
    for (size_t i = 0; i < count; ++i)
    {
        Rand rand(ps.seed[i] + VelocityModule::kRandomOffset);
        float r0 = rand.GetFloat(), r1 = rand.GetFloat(), r2 = rand.GetFloat();
        float age = (ps.startLifetime[i] - ps.lifetime[i]) / ps.startLifetime[i];
        float vx = Cubic(velocityCurves[0], age), vy = Cubic(velocityCurves[1], age), vz = Cubic(velocityCurves[2], age);
        ps.ax[i] += (1.0f - r0) * vx + r0 * vx;
        ps.ay[i] += (1.0f - r1) * vy + r1 * vy;
        ps.az[i] += (1.0f - r2) * vz + r2 * vz;
    }
    for (size_t i = 0; i < count; ++i)
    {
        Rand rand(ps.seed[i] + ForceModule::kRandomOffset);
        float r0 = rand.GetFloat(), r1 = rand.GetFloat(), r2 = rand.GetFloat();
        float age = (ps.startLifetime[i] - ps.lifetime[i]) / ps.startLifetime[i];
        float fx = Cubic(forceCurves[0], age), fy = Cubic(forceCurves[1], age), fz = Cubic(forceCurves[2], age);
        ps.vx[i] += ((1.0f - r0) * fx + r0 * fx) * dt;
        ps.vy[i] += ((1.0f - r1) * fy + r1 * fy) * dt;
        ps.vz[i] += ((1.0f - r2) * fz + r2 * fz) * dt;
    }
}

void BM_StepTenThousandParticles_VsPlainArrayLoop(benchmark::State& state)
{
    ParticleSystemReadOnlyState roState;
    ParticleSystemState simState;
    InitialModule initial;
    VelocityModule velocity;
    ForceModule force;
    velocity.enabled = force.enabled = true;
    for (MinMaxCurve* curve : {&velocity.x, &velocity.y, &velocity.z})
        SetRamp(*curve, 2.0f);
    for (MinMaxCurve* curve : {&force.x, &force.y, &force.z})
        SetRamp(*curve, -3.0f);

    ParticleSystemParticles ps;
    ps.Resize(kCount);
    PlainParticles plain;
    for (auto* array : {&plain.vx, &plain.vy, &plain.vz, &plain.ax, &plain.ay, &plain.az, &plain.lifetime,
                        &plain.startLifetime})
        array->resize(kCount);
    plain.seed.resize(kCount);
    for (uint32_t i = 0; i < kCount; ++i)
    {
        ps.velocity[i] = ps.animatedVelocity[i] = Vector3f(0, 0, 0);
        ps.startLifetime[i] = plain.startLifetime[i] = 3.0f;
        ps.lifetime[i] = plain.lifetime[i] = 3.0f * float(i) / kCount;
        ps.randomSeed[i] = plain.seed[i] = i * 2654435761u;
    }
    const Polynomial velocityCurves[3] = {velocity.x.polyCurves.max.segment0, velocity.y.polyCurves.max.segment0,
                                          velocity.z.polyCurves.max.segment0};
    const Polynomial forceCurves[3] = {force.x.polyCurves.max.segment0, force.y.polyCurves.max.segment0,
                                       force.z.polyCurves.max.segment0};

    PairedSideBySide(
        state, 20, kCount, 1.5,
        [&] {
            initial.Update(roState, simState, ps, 0, kCount, kStep);
            velocity.Update(roState, simState, ps, 0, kCount);
            force.Update(roState, simState, ps, 0, kCount, kStep);
            KeepValue(ps.velocity[kCount - 1].x);
        },
        [&] {
            PlainStep(plain, velocityCurves, forceCurves, kStep);
            KeepValue(plain.vx[kCount - 1]);
        });
    if (std::abs(ps.animatedVelocity[kCount / 2].y - plain.ay[kCount / 2]) > 1e-4f)
        state.SkipWithError("the two loops computed different velocities");
}
BENCHMARK(BM_StepTenThousandParticles_VsPlainArrayLoop)->Unit(benchmark::kMicrosecond);
} // namespace
