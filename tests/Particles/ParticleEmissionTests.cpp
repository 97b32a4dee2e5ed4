// Emission counts per interval, bursts, and the start values of the initial module.

#include "Runtime/ObjectModel/BaseClasses/IPhysics.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "tests/ObjectModel/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
ParticleSystemEmissionData RateData(float rate)
{
    ParticleSystemEmissionData data;
    data.rate.scalar = rate;
    return data;
}

// The totals start from 0 in each call and are dropped, so what links successive calls is state.
// The cycle length is fixed at 5. The step is passed as to - from, which is negative for a wrapped
// interval; the wrap test uses a rate of 0 and counts bursts alone.
uint32_t Count(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data, float from, float to,
               uint32_t room = 1000, Vector3f v = Vector3f(0, 0, 0))
{
    uint32_t total = 0, rate = 0;
    return EmissionModule::CalculateEmission(state, total, rate, data, v, from, to, to - from, 5.0f, room);
}

// Gives the gravity test a known downward vector through the physics interface.
class GravityPhysics : public IPhysics
{
public:
    Vector3f GetGravity() const override { return Vector3f(0.0f, -9.81f, 0.0f); }
};
} // namespace

TEST(ParticleEmission, RateCountsCarryTheirFraction)
{
    ParticleSystemEmissionState state;
    ParticleSystemEmissionData data = RateData(10.0f);
    std::vector<uint32_t> counts;
    // Each step adds 10 * 0.025 = 0.25 of a particle, so the fourth reaches a whole one and leaves
    // a fraction of about 0. This needs the same state in all four calls.
    for (int step = 0; step < 4; ++step)
        counts.push_back(Count(state, data, step * 0.025f, (step + 1) * 0.025f));
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 1}), counts);
    EXPECT_NEAR(0.0f, state.emitFraction, 1e-5);
    EXPECT_NEAR(1.0f / 0.25f, state.invEmitAmount, 1e-3);
}

TEST(ParticleEmission, BurstsFireAtTheirTimesAndOnTheWrap)
{
    ParticleSystemEmissionData data = RateData(0.0f);
    // burstCount decides how many of the slots are in use. The second burst sits at 5, the cycle
    // length passed by Count.
    data.burstCount = 2;
    data.burstTime[0] = 0.0f;
    data.burstParticleCount[0] = 7;
    data.burstTime[1] = 5.0f;
    data.burstParticleCount[1] = 100;
    ParticleSystemEmissionState state;
    // The start of the interval belongs to it, so a burst at exactly 0 fires in the first step,
    // and the next step, from 0.025, does not fire it again.
    EXPECT_EQ(7u, Count(state, data, 0.0f, 0.025f));
    // With no rate to derive a spacing from, a burst leaves the inverse amount at 1.
    EXPECT_EQ(1.0f, state.invEmitAmount);
    EXPECT_EQ(0u, Count(state, data, 0.025f, 0.05f));
    // Wrapping from 4.99 to 0.01: the burst at 0 and the one at exactly the cycle length.
    EXPECT_EQ(107u, Count(state, data, 4.99f, 0.01f));
}

TEST(ParticleEmission, DistanceCountsFollowTheEmitterAndNeverBurst)
{
    ParticleSystemEmissionData data = RateData(2.0f);
    data.type = kEmissionTypeDistance;
    data.burstCount = 1;
    ParticleSystemEmissionState state;
    // Time passes but the emitter stands still, so a distance rate yields nothing.
    EXPECT_EQ(0u, Count(state, data, 0.0f, 0.5f));
    // 4 units a second for 0.5 s at 2 a unit.
    EXPECT_EQ(4u, Count(state, data, 0.5f, 1.0f, 1000, Vector3f(0, 4, 0)));
}

TEST(ParticleEmission, UnboundedRatesCountOnlyTheRoomLeft)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (float rate : {inf, std::numeric_limits<float>::quiet_NaN(), 1e30f})
    {
        // A fresh state for each rate keeps one case's carried fraction out of the next.
        ParticleSystemEmissionState state;
        uint32_t count = Count(state, RateData(rate), 0.0f, 1.0f, 50);
        // One above the room of 50 is tolerated.
        EXPECT_LE(count, 51u) << rate;
        // The fraction is carried into the next step, where a NaN or infinity would spoil every
        // later count.
        EXPECT_TRUE(std::isfinite(state.emitFraction)) << rate;
    }
    ParticleSystemEmissionState state;
    EXPECT_EQ(0u, Count(state, RateData(inf), 0.0f, 1.0f, 0));
}

TEST(ParticleEmission, ConsistencyAndLoadRepairBadValues)
{
    EmissionModule module;
    module.GetEmissionData().rate.scalar = -3.0f;
    module.GetEmissionData().burstCount = 2;
    module.GetEmissionData().burstTime[0] = -1.0f;
    // Slot 2 lies beyond burstCount = 2, so its -1 has to survive the check.
    module.GetEmissionData().burstTime[2] = -1.0f; // unused slot, left alone
    module.CheckConsistency();
    EXPECT_EQ(0.0f, module.GetEmissionData().rate.scalar);
    EXPECT_EQ(0.0f, module.GetEmissionData().burstTime[0]);
    EXPECT_EQ(-1.0f, module.GetEmissionData().burstTime[2]);

    // Set after CheckConsistency, so the bad count goes into the write. The round trip has to
    // bring it back as 4.
    module.GetEmissionData().burstCount = 200;
    std::vector<uint8_t> bytes = serializetest::WriteField(module);
    EmissionModule read;
    serializetest::ReadField(bytes, read);
    EXPECT_EQ(4, read.GetEmissionData().burstCount);
    EXPECT_EQ(module.GetEmissionData().rate.scalar, read.GetEmissionData().rate.scalar);
    // The reader ends up with a usable optimized curve without the test building one.
    EXPECT_TRUE(read.GetEmissionData().rate.isOptimizedCurve);
}

TEST(ParticleInitial, StartUsesTwoDrawsAParticleAndRepeatsAfterAReseed)
{
    ParticleSystemReadOnlyState roState;
    roState.randomSeed = 1234;
    InitialModule module;
    module.startSize.minMaxState = kMMCTwoScalars;
    // Edits a key directly, so the optimized form is rebuilt on the next line. The size then runs
    // from 0 to 2 with the random draw.
    module.startSize.maxCurve.m_Curve[0].value = 2.0f;
    module.startSize.isOptimizedCurve = module.startSize.BuildOptimized();
    module.ResetSeed(roState);
    ParticleSystemParticles ps;
    // Switched on ahead of Resize because the checks below read axisOfRotation for each particle.
    ps.SetUsesAxisOfRotation();
    ASSERT_TRUE(ps.Resize(3));
    module.Start(roState, ps, Matrix4x4f::identity, 0, 0.0f);

    // Replays the module's generator from the same seed. The order counts: first the float for the
    // start values, then the integer kept as the particle's own seed. An extra draw in Start would
    // shift every later particle.
    Rand reference(1234);
    for (uint32_t i = 0; i < 3; ++i)
    {
        float r = reference.GetFloat();
        EXPECT_FLOAT_EQ(2.0f * r, ps.size[i]) << i;
        EXPECT_EQ(reference.Get(), ps.randomSeed[i]) << i;
        EXPECT_EQ(1.0f, ps.velocity[i].z);
        EXPECT_EQ(1.0f, ps.axisOfRotation[i].z);
        EXPECT_EQ(1.0f, ps.lifetime[i]);
    }
    // Copied out because the second Start writes over the same particles.
    std::vector<uint32_t> seeds(ps.randomSeed.begin(), ps.randomSeed.end());
    module.ResetSeed(roState);
    module.Start(roState, ps, Matrix4x4f::identity, 0, 0.0f);
    EXPECT_EQ(seeds, std::vector<uint32_t>(ps.randomSeed.begin(), ps.randomSeed.end()));
}

TEST(ParticleInitial, GravityFollowsTheEmitterInLocalSpace)
{
    ParticleSystemReadOnlyState roState;
    ParticleSystemState state;
    InitialModule module;
    module.gravityModifier = 1.0f;
    // No physics interface is set yet, so gravity is zero despite the modifier of 1.
    EXPECT_EQ(0.0f, SqrMagnitude(module.GetGravity(roState, state)));

    GravityPhysics physics;
    SetIPhysics(&physics);
    Quaternionf turn = AxisAngleToQuaternion(Vector3f(0, 0, 1), float(M_PI / 2));
    // The emitter is turned 90 degrees about z, so world down becomes local -x: (0, -9.81, 0)
    // turns into (-9.81, 0, 0). The translation must not affect a direction.
    state.emitterMatrix.SetTR(Vector3f(3, 4, 5), turn);
    Vector3f local = module.GetGravity(roState, state);
    EXPECT_NEAR(-9.81f, local.x, 1e-5);
    EXPECT_NEAR(0.0f, local.y, 1e-5);
    // Simulated in world space, the vector is no longer turned into the emitter's frame.
    roState.moveWithTransform = false;
    EXPECT_NEAR(-9.81f, module.GetGravity(roState, state).y, 1e-5);

    // A tiny step adds nothing but still clears the per-step sums.
    ParticleSystemParticles ps;
    ps.SetUsesRotationalSpeed();
    ASSERT_TRUE(ps.Resize(1));
    ps.velocity[0] = Vector3f(1, 1, 1);
    ps.animatedVelocity[0] = Vector3f(2, 2, 2);
    ps.rotationalSpeed[0] = 3.0f;
    // The velocity change would be about 9.81 * 1e-5 * 0.001 = 9.8e-8. Floats just below 1 are
    // about 6e-8 apart, so an unchanged 1 means the step was skipped, not rounded away.
    module.gravityModifier = 1e-5f;
    module.Update(roState, state, ps, 0, 1, 0.001f);
    EXPECT_EQ(1.0f, ps.velocity[0].y);
    EXPECT_EQ(0.0f, ps.animatedVelocity[0].y);
    EXPECT_EQ(0.0f, ps.rotationalSpeed[0]);
    // The interface pointer is global and physics is a local, so it is cleared before the object
    // goes away.
    SetIPhysics(nullptr);
}

TEST(ParticleInitial, ConsistencyClampsLoadedValues)
{
    // Lifetimes are held between 0.05 and 100000 and the particle limit between 0 and the cap. NaN
    // compares false with both bounds, so it has its own row and must end at the lower one.
    struct Case
    {
        float lifetime;
        int32_t maxParticles;
        float expectLifetime;
        int32_t expectMax;
    } cases[] = {{0.0f, -5, 0.05f, 0}, {1e9f, 2000000000, 100000.0f, InitialModule::kMaxParticlesCap},
                 {std::numeric_limits<float>::quiet_NaN(), 10, 0.05f, 10}};
    for (const Case& c : cases)
    {
        InitialModule module;
        module.startLifetime.scalar = c.lifetime;
        module.startSize.scalar = -1.0f;
        module.maxNumParticles = c.maxParticles;
        module.CheckConsistency();
        EXPECT_EQ(c.expectLifetime, module.startLifetime.scalar);
        EXPECT_EQ(0.0f, module.startSize.scalar);
        EXPECT_EQ(c.expectMax, module.maxNumParticles);
    }
}

TEST(ParticleInitial, SurvivesAWriteAndRead)
{
    InitialModule module;
    module.gravityModifier = 0.5f;
    module.startColor.minMaxState = kMMGTwoColors;
    std::vector<uint8_t> bytes = serializetest::WriteField(module);
    InitialModule read;
    // The reader must consume exactly the bytes written; a different count would misplace whatever
    // follows in a larger stream.
    EXPECT_EQ(bytes.size(), serializetest::ReadField(bytes, read));
    EXPECT_EQ(0.5f, read.gravityModifier);
    EXPECT_EQ(kMMGTwoColors, read.startColor.minMaxState);
}
