// One animator step over an emitter's full 16,250 legacy particles against a plain loop doing the same
// arithmetic over the same records: ageing, the colour table, damping, forces with random terms, the rotation
// field, motion, growth and the bounds.

#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/RegisterParticlesTypes.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"

#include <cmath>
#include <vector>

namespace
{
// Times the engine's particle animator against a handwritten loop. Both sides start from equal
// particles and keep their own state, which carries over from one run to the next. The loop's
// per-step factors are worked out once from the animator's settings and the fixed time step. At
// the end the two particle counts must agree, or the benchmark reports an error.
struct PlainParticle
{
    float px, py, pz, vx, vy, vz, size, rotation, angularVelocity, energy, startEnergy;
    uint32_t color;
};

// Xorshift generator with four words of state; each call shifts the words along and returns a
// float from 0 to 1 made from the low 23 bits.
struct PlainRand
{
    uint32_t x, y, z, w;
    float Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y, y = z, z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return float(w & 0x7FFFFFu) * 1.1920930e-7f;
    }
};

// What a user would write for the same step; colours mixed channel by channel.
__attribute__((noinline)) void PlainStep(std::vector<PlainParticle>& particles, PlainRand& rand, float dt,
                                         const uint32_t table[5], float damp, float grow, const float force[3],
                                         const float rndForce[3], const float omega[3], float bounds[6])
{
    // Inverted bounds let the first survivor set both ends; with no survivors they stay inverted.
    bounds[0] = bounds[1] = bounds[2] = INFINITY;
    bounds[3] = bounds[4] = bounds[5] = -INFINITY;
    for (size_t i = 0; i < particles.size();)
    {
        PlainParticle& p = particles[i];
        p.energy -= dt;
        // The negated test also removes a particle whose energy is NaN.
        if (!(p.energy > 0.0f))
        {
            // The last particle fills the gap and i stays put, so the moved one is still stepped
            // in this pass. Order is not kept.
            p = particles.back();
            particles.pop_back();
            continue;
        }
        // Maps remaining energy to a table position: energy 5 of 16 gives 1.25, so k is 1 and w is
        // 64. The cap just under 4 keeps k + 1 within the five entries.
        float t = std::min(p.energy * 4.0f / p.startEnergy, 4.0f - 1e-5f);
        const uint32_t k = uint32_t(t);
        const uint32_t w = uint32_t((t - float(k)) * 255.0f + 0.5f);
        uint32_t color = 0;
        for (int channel = 0; channel < 32; channel += 8)
        {
            const int a = int((table[k] >> channel) & 0xFF), b = int((table[k + 1] >> channel) & 0xFF);
            // Dividing by 256 with a weight of at most 255 stops just short of the next entry: 0
            // towards 255 at weight 255 gives 254.
            color |= uint32_t((a + (((b - a) * int(w)) >> 8)) & 0xFF) << channel;
        }
        p.color = color;
        const float rx = rand.Next(), ry = rand.Next(), rz = rand.Next();
        // Turns a draw from 0 to 1 into a factor from 1 down to -1, so the random force pushes
        // either way.
        float vx = p.vx * damp + force[0] + rndForce[0] * (1.0f - 2.0f * rx);
        float vy = p.vy * damp + force[1] + rndForce[1] * (1.0f - 2.0f * ry);
        float vz = p.vz * damp + force[2] + rndForce[2] * (1.0f - 2.0f * rz);
        // Cross product of omega and the damped, forced velocity. It is taken from the locals, so
        // no component is overwritten before the others have used it.
        const float cx = omega[1] * vz - omega[2] * vy, cy = omega[2] * vx - omega[0] * vz,
                    cz = omega[0] * vy - omega[1] * vx;
        p.vx = vx + cx, p.vy = vy + cy, p.vz = vz + cz;
        // Moves by the velocity just computed, and the bounds below then take the new position.
        p.px += p.vx * dt, p.py += p.vy * dt, p.pz += p.vz * dt;
        p.size *= grow;
        bounds[0] = std::min(bounds[0], p.px), bounds[1] = std::min(bounds[1], p.py), bounds[2] = std::min(bounds[2], p.pz);
        bounds[3] = std::max(bounds[3], p.px), bounds[4] = std::max(bounds[4], p.py), bounds[5] = std::max(bounds[5], p.pz);
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
}

void BM_LegacyAnimatorStep_VsPlainLoop(benchmark::State& state)
{
    StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterParticlesTypes});
    ParticleAnimator* animator = CreateObjectFromCode<ParticleAnimator>();
    animator->m_Damping = 0.9f;
    animator->m_SizeGrow = 0.1f;
    animator->m_Force = Vector3f(0.0f, -9.8f, 0.0f);
    animator->m_RndForce = Vector3f(1.0f, 1.0f, 1.0f);
    animator->m_WorldRotationAxis = Vector3f(0.0f, 1.0f, 0.0f);
    const float dt = 1e-4f; // nobody dies within the runs
    ParticleArray ours;
    std::vector<PlainParticle> peer(kMaxLegacyParticles);
    for (uint32_t i = 0; i < kMaxLegacyParticles; ++i)
    {
        Particle particle{};
        particle.position = Vector3f(float(i % 100), float(i % 37), 0.0f);
        particle.velocity = Vector3f(1.0f, float(i % 5), 0.0f);
        particle.size = 0.1f;
        // Energies run from 5 to 15, so the shortest life lasts about 50,000 steps of dt.
        particle.energy = 5.0f + float(i % 11);
        particle.startEnergy = 16.0f;
        ours.PushBack(particle);
        // Values follow the declaration order of PlainParticle, so reordering its fields would
        // silently change the data.
        peer[i] = {particle.position.x, particle.position.y, 0.0f, 1.0f, float(i % 5), 0.0f, 0.1f, 0.0f, 0.0f,
                   particle.energy, 16.0f, ~0u};
    }
    PrivateParticleInfo info;
    // Filled in reverse because the table position falls as energy runs out: a fresh particle
    // reads entries 3 and 4, which are the animator's colours 1 and 0.
    uint32_t table[5];
    for (int i = 0; i < 5; ++i)
        table[i] = animator->m_ColorAnimation[4 - i].GetPacked();
    PlainRand rand{2, 2 * 1812433253u + 1u, 0, 0};
    // Each word is seeded from the one before, so z must be set before w.
    rand.z = rand.y * 1812433253u + 1u;
    rand.w = rand.z * 1812433253u + 1u;
    const float force[3] = {0.0f, -9.8f * dt, 0.0f}, rndForce[3] = {dt, dt, dt}, omega[3] = {0.0f, dt, 0.0f};
    // Raising the factors to the power dt makes them compound to 0.9 and 1.1 over one unit of
    // time.
    const float damp = std::pow(0.9f, dt), grow = std::pow(1.1f, dt);
    float bounds[6];
    PairedSideBySide(
        state, 10, kMaxLegacyParticles, 1.5,
        [&] {
            animator->Update(ours, info, dt);
            KeepValue(info.aabb.GetMax().x);
        },
        [&] {
            PlainStep(peer, rand, dt, table, damp, grow, force, rndForce, omega, bounds);
            KeepValue(bounds[3]);
        });
    if (ours.Size() != peer.size())
        state.SkipWithError("the two steps kept different particles");
}
BENCHMARK(BM_LegacyAnimatorStep_VsPlainLoop)->Unit(benchmark::kMicrosecond);
} // namespace
