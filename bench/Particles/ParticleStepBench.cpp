// One step of 10,000 particles through the initial, velocity, force, colour and size modules against a plain
// structure-of-arrays loop doing the same arithmetic (the same per-particle random blends, cubics and the
// two-key colour blend) on the same arrays.

#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/RenderValueModules.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "bench/Support/BenchRatio.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Times one simulation step plus the colour and size evaluation, once through the particle modules
// and once through two plain loops, then checks samples of both results. The setup gives both
// sides the same seeds, lifetimes, colours and sizes, and the plain side borrows the polynomials
// built for the modules' curves, so the curves must be built before they are copied. Animated
// velocity is rebuilt in each plain step while velocity accumulates from run to run. Colours and
// sizes go to separate output arrays, which leaves the starting values intact for the next run.
constexpr uint32_t kCount = 10000;
constexpr float kStep = 0.02f;

// A ramp from 0 to 1 over the particle's life: one optimized cubic segment.
void SetRamp(MinMaxCurve& curve, float scale)
{
    Keyframe keys[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    // Slopes of 1 at both ends make the cubic between (0, 0) and (1, 1) a straight line.
    keys[0].outSlope = keys[1].inSlope = 1.0f;
    curve.maxCurve.Assign(keys, keys + 2);
    curve.maxCurve.InvalidateCache();
    curve.minMaxState = kMMCCurve;
    curve.scalar = scale;
    // Built last, from the finished keys and scalar. The plain loops evaluate the resulting
    // segment with no further scaling, so they count on it already carrying the scale.
    curve.isOptimizedCurve = curve.BuildOptimized();
}

struct PlainParticles
{
    std::vector<float> vx, vy, vz, ax, ay, az, lifetime, startLifetime;
    std::vector<uint32_t> seed;
    std::vector<uint32_t> color;
    std::vector<float> size;
};

float Cubic(const Polynomial& p, float t)
{
    // Horner's form, with a on the cubed term and d the constant.
    return p.d + t * (p.c + t * (p.b + t * p.a));
}

// The peer: what a user would write over plain arrays for the same step.
__attribute__((noinline)) void PlainStep(PlainParticles& ps, const Polynomial velocityCurves[3],
                                         const Polynomial forceCurves[3], float dt)
{
    const size_t count = ps.vx.size();
    for (size_t i = 0; i < count; ++i)
    {
        // ax, ay and az are the counterpart of animatedVelocity. They must be cleared first
        // because the next loop adds to them; otherwise each run would pile onto the last.
        ps.ax[i] = ps.ay[i] = ps.az[i] = 0.0f;
    }
    for (size_t i = 0; i < count; ++i)
    {
        // Seeding from the particle's own seed gives it the same three numbers in every step. They
        // are drawn in x, y, z order, one per axis.
        Rand rand(ps.seed[i] + VelocityModule::kRandomOffset);
        float r0 = rand.GetFloat(), r1 = rand.GetFloat(), r2 = rand.GetFloat();
        // lifetime is the time remaining, so age runs from 0 at birth to 1 at death: 0.75 left of
        // 3 gives 0.75.
        float age = (ps.startLifetime[i] - ps.lifetime[i]) / ps.startLifetime[i];
        float vx = Cubic(velocityCurves[0], age), vy = Cubic(velocityCurves[1], age), vz = Cubic(velocityCurves[2], age);
        // Both ends of the blend are the same curve value, so the random weight changes the result
        // by rounding at most.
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

// The peer's colour over lifetime from white at 0 to a colour at 1, and size over lifetime by a cubic.
__attribute__((noinline)) void PlainRenderValues(const PlainParticles& ps, uint32_t endColor, const Polynomial& sizeCurve,
                                                 std::vector<uint32_t>& colors, std::vector<float>& sizes)
{
    const size_t count = ps.lifetime.size();
    // Comes to 256 + 1 = 257, which turns a 16-bit time into a blend weight of 0 to 256: key 32768
    // gives 128 and key 65535 gives 256.
    const uint32_t q = 0x1000000u / 65535u + 1u;
    for (size_t i = 0; i < count; ++i)
    {
        float age = (ps.startLifetime[i] - ps.lifetime[i]) / ps.startLifetime[i];
        // Clamped before the conversion below, since converting a negative float to an unsigned
        // integer is undefined.
        age = age > 0.0f ? age : 0.0f;
        uint32_t key = age > 1.0f ? 65535u : uint32_t(std::floor(age * 65535.0f + 0.5f));
        uint32_t f = std::min((q * key) >> 16, 256u);
        uint32_t c = ps.color[i], out = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            int32_t b = int32_t((endColor >> shift) & 0xFF);
            // Blends from 255 toward b in 8.8 fixed point. The difference is zero or negative,
            // hence the signed arithmetic, but the sum stays at or above zero. With b = 64 and f =
            // 128 it is 65280 - 24448 = 40832, and the shift leaves 159.
            uint32_t g = uint32_t((255 * 256 + (b - 255) * int32_t(f)) >> 8);
            // Adding 1 to g lets 255 act as exactly one: the channel passes unchanged, while g = 0
            // yields 0.
            out |= (((g + 1) * ((c >> shift) & 0xFF)) >> 8) << shift;
        }
        colors[i] = out;
    }
    for (size_t i = 0; i < count; ++i)
    {
        float age = (ps.startLifetime[i] - ps.lifetime[i]) / ps.startLifetime[i];
        float r = ParticleRandom01(ps.seed[i], SizeModule::kRandomOffset);
        float value = Cubic(sizeCurve, age);
        value = (1.0f - r) * value + r * value;
        // A negative curve value gives size 0 rather than a flipped quad.
        sizes[i] = ps.size[i] * (value > 0.0f ? value : 0.0f);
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
    ColorModule color;
    SizeModule size;
    color.enabled = size.enabled = true;
    const uint32_t endColor = 0x80FF4020u;
    color.gradient.minMaxState = kMMGGradient;
    {
        ColorRGBA32 keys[2] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32::FromPacked(endColor)};
        uint16_t times[2] = {0, 65535};
        // The end alpha comes from the same packed colour as the end key, because the plain loop
        // blends all four bytes of endColor alike.
        uint8_t alphas[2] = {255, keys[1].a};
        color.gradient.maxGradient.SetColorKeys(keys, times, 2);
        color.gradient.maxGradient.SetAlphaKeys(alphas, times, 2);
    }
    SetRamp(size.curve, 1.5f);

    ParticleSystemParticles ps;
    ps.Resize(kCount);
    PlainParticles plain;
    for (auto* array : {&plain.vx, &plain.vy, &plain.vz, &plain.ax, &plain.ay, &plain.az, &plain.lifetime,
                        &plain.startLifetime})
        array->resize(kCount);
    plain.seed.resize(kCount);
    plain.color.resize(kCount);
    plain.size.resize(kCount);
    std::vector<ColorRGBA32> oursColors(kCount);
    std::vector<float> oursSizes(kCount);
    std::vector<uint32_t> peerColors(kCount);
    std::vector<float> peerSizes(kCount);
    for (uint32_t i = 0; i < kCount; ++i)
    {
        ps.velocity[i] = ps.animatedVelocity[i] = Vector3f(0, 0, 0);
        ps.startLifetime[i] = plain.startLifetime[i] = 3.0f;
        // Spreads the ages over the whole curve: particle 0 has age 1, particle 5000 age 0.5, and
        // the last one is almost new.
        ps.lifetime[i] = plain.lifetime[i] = 3.0f * float(i) / kCount;
        // The multiplier is odd, so the product, wrapping modulo 2^32, differs for every i.
        ps.randomSeed[i] = plain.seed[i] = i * 2654435761u;
        ps.color[i] = ColorRGBA32::FromPacked(plain.color[i] = 0xFF00FF00u | i);
        ps.size[i] = plain.size[i] = 1.0f + float(i % 7);
    }
    // Copied only after SetRamp has built the segments.
    const Polynomial velocityCurves[3] = {velocity.x.polyCurves.max.segment0, velocity.y.polyCurves.max.segment0,
                                          velocity.z.polyCurves.max.segment0};
    const Polynomial forceCurves[3] = {force.x.polyCurves.max.segment0, force.y.polyCurves.max.segment0,
                                       force.z.polyCurves.max.segment0};

    PairedSideBySide(
        state, 20, kCount, 1.5,
        [&] {
            // Runs first, matching the clearing loop that opens PlainStep; velocity and force
            // follow in the plain loop's order.
            initial.Update(roState, simState, ps, 0, kCount, kStep);
            velocity.Update(roState, simState, ps, 0, kCount);
            force.Update(roState, simState, ps, 0, kCount, kStep);
            // The colour and size modules work on these copies, refilled on each run so that one
            // run's result never becomes the next one's input.
            std::copy(ps.color.begin(), ps.color.end(), oursColors.begin());
            std::copy(ps.size.begin(), ps.size.end(), oursSizes.begin());
            color.Update(ps, oursColors.data(), 0, kCount);
            size.Update(ps, oursSizes.data(), 0, kCount);
            KeepValue(ps.velocity[kCount - 1].x);
            KeepValue(oursSizes[kCount - 1]);
        },
        [&] {
            PlainStep(plain, velocityCurves, forceCurves, kStep);
            PlainRenderValues(plain, endColor, size.curve.polyCurves.max.segment0, peerColors, peerSizes);
            KeepValue(plain.vx[kCount - 1]);
            KeepValue(peerSizes[kCount - 1]);
        });
    // Animated velocity is compared because the plain side rebuilds it each step, so the number of
    // timed runs does not matter.
    if (std::abs(ps.animatedVelocity[kCount / 2].y - plain.ay[kCount / 2]) > 1e-4f)
        state.SkipWithError("the two loops computed different velocities");
    // Samples 104 particles. Colours must match exactly, being integer arithmetic once the age is
    // quantised; sizes are floats and get a tolerance.
    for (uint32_t i = 0; i < kCount; i += 97)
        if (oursColors[i].GetPacked() != peerColors[i] || std::abs(oursSizes[i] - peerSizes[i]) > 1e-4f)
        {
            state.SkipWithError("the two loops computed different colours or sizes");
            break;
        }
}
BENCHMARK(BM_StepTenThousandParticles_VsPlainArrayLoop)->Unit(benchmark::kMicrosecond);
} // namespace
