// Prewarm, fast-forward, the closed-form placement against stepped simulation, and culling while invisible.

#include "Runtime/Particles/ParticleSystem.h"
#include "tests/Particles/ParticleTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace
{
class ParticleProceduralTest : public particletest::ParticleSceneTest
{
protected:
    // A stopped looping system of 5 s with particles of 2 s at a rate of 50 and a burst, seeded.
    ParticleSystem& MakeSystem(const char* name)
    {
        ParticleSystem& system = AddStoppedSystem(name);
        ParticleSystemReadOnlyState& ro = system.GetReadOnlyState();
        ro.randomSeed = 31;
        ro.lengthInSec = 5.0f;
        InitialModule& initial = system.GetInitialModule();
        initial.startLifetime.scalar = 2.0f;
        initial.startSpeed.scalar = 3.0f;
        initial.CheckConsistency();
        ParticleSystemEmissionData& emission = system.GetEmissionModule().GetEmissionData();
        emission.rate.scalar = 50.0f;
        emission.burstCount = 1;
        emission.burstParticleCount[0] = 7;
        emission.burstTime[0] = 0.5f;
        system.GetEmissionModule().CheckConsistency();
        system.GetState().supportsProcedural = system.SupportsProcedural();
        return system;
    }
};

// The particles by seed: stepped simulation reorders them when some die.
std::map<uint32_t, uint32_t> BySeed(const ParticleSystemParticles& ps)
{
    std::map<uint32_t, uint32_t> index;
    for (uint32_t i = 0; i < ps.Size(); ++i)
        index[ps.randomSeed[i]] = i;
    return index;
}
} // namespace

TEST_F(ParticleProceduralTest, PlayPrewarmsALoopingSystemAndThenRestartsItsCycle)
{
    ParticleSystem& system = MakeSystem("prewarmed");
    system.GetReadOnlyState().prewarm = true;
    system.GetReadOnlyState().startDelay = 1.0f;
    // x = 0, L = 2: start -2, so the prewarm starts at t = 3 with the fraction pre-rolled backwards.
    float simulateTime = -1.0f;
    ASSERT_TRUE(system.ComputePrewarmStart(0.0f, simulateTime));
    EXPECT_FLOAT_EQ(2.0f, simulateTime);
    EXPECT_FLOAT_EQ(3.0f, system.GetState().t);

    system.Play(true);
    const ParticleSystemState& state = system.GetState();
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_GT(system.GetParticles().Size(), 50u);
    EXPECT_EQ(0.0f, state.t);
    EXPECT_EQ(0, state.loopCount);
    EXPECT_EQ(0.0f, state.accumulatedDt);
    EXPECT_EQ(0.0f, state.emissionState.emitFraction);
    EXPECT_EQ(0.0f, state.delayRemaining); // no start delay after a prewarm
    EXPECT_GE(system.GetListIndex(), 0);
    // Every prewarmed particle is alive and no older than its life.
    for (uint32_t i = 0; i < system.GetParticles().Size(); ++i)
    {
        EXPECT_GE(system.GetParticles().lifetime[i], 0.0f);
        EXPECT_LE(system.GetParticles().lifetime[i], 2.0f);
    }
}

TEST_F(ParticleProceduralTest, SimulateRestartsFastForwardsOrEndsWhatCannotBeAlive)
{
    // Non-looping, 2 s of emission and 5 s lives: after 10 s nothing is left.
    ParticleSystem& finished = MakeSystem("finished");
    finished.GetReadOnlyState().looping = false;
    finished.GetReadOnlyState().lengthInSec = 2.0f;
    finished.GetInitialModule().startLifetime.scalar = 5.0f;
    finished.GetInitialModule().CheckConsistency();
    finished.Simulate(10.0f, true);
    EXPECT_EQ(0u, finished.GetParticles().Size());
    EXPECT_FALSE(finished.IsAlive());

    // Without restart a paused system advances by the time in fixed steps and stays paused.
    ParticleSystem& paused = MakeSystem("paused");
    paused.Play(false);
    paused.Update(paused.GetParticles(), 0.1f, false, false, 0);
    paused.Pause();
    const float before = paused.GetState().t + paused.GetState().accumulatedDt;
    paused.Simulate(0.5f, false);
    // What is short of a whole step waits in the accumulated time.
    EXPECT_NEAR(before + 0.5f, paused.GetState().t + paused.GetState().accumulatedDt, 1e-4);
    EXPECT_TRUE(paused.IsPaused());
    EXPECT_LT(paused.GetListIndex(), 0);

    // A fixed step that cannot advance the times asked for is an error, and the system ends empty.
    ParticleSystem& huge = MakeSystem("huge");
    huge.GetInitialModule().startLifetime.scalar = 100000.0f;
    huge.GetInitialModule().CheckConsistency();
    huge.GetReadOnlyState().prewarm = true;
    ovrintest::LogCapture log;
    huge.Simulate(1e9f, true);
    EXPECT_TRUE(log.HasMessageContaining("Precision issue while prewarming particle system"));
    EXPECT_EQ(0u, huge.GetParticles().Size());
}

TEST_F(ParticleProceduralTest, ClosedFormPlacesParticlesWhereSteppingMovesThem)
{
    // Constant speeds, a sphere shape, a constant velocity over lifetime and a spin: stepping is exact there,
    // so the two must agree.
    std::vector<ParticleSystem*> pair;
    for (const char* name : {"closed", "stepped"})
    {
        ParticleSystem& system = MakeSystem(name);
        system.GetShapeModule().type = kShapeSphere;
        VelocityModule& velocity = system.GetVelocityModule();
        velocity.enabled = true;
        velocity.x.scalar = 0.5f;
        velocity.y.scalar = -1.0f;
        velocity.z.scalar = 0.25f;
        system.GetRotationModule().enabled = true;
        system.GetRotationModule().curve.scalar = 2.0f;
        system.GetState().supportsProcedural = system.SupportsProcedural();
        ASSERT_TRUE(system.CanUseProcedural());
        pair.push_back(&system);
    }
    for (int k = 0; k < 2; ++k)
    {
        ParticleSystem& system = *pair[size_t(k)];
        system.GetInitialModule().ResetSeed(system.GetReadOnlyState());
        system.GetShapeModule().ResetSeed(system.GetReadOnlyState());
        system.Play(false);
        float simulateTime = 0.0f;
        ASSERT_TRUE(system.ComputePrewarmStart(3.3f, simulateTime));
        system.SimulateSteps(simulateTime, true, k == 0, 0);
    }
    const ParticleSystemParticles& closed = pair[0]->GetParticles();
    const ParticleSystemParticles& stepped = pair[1]->GetParticles();
    ASSERT_GT(closed.Size(), 60u);
    ASSERT_EQ(stepped.Size(), closed.Size());
    std::map<uint32_t, uint32_t> steppedIndex = BySeed(stepped);
    for (uint32_t i = 0; i < closed.Size(); ++i)
    {
        auto found = steppedIndex.find(closed.randomSeed[i]);
        ASSERT_NE(found, steppedIndex.end()) << i;
        uint32_t j = found->second;
        float scale = std::max(1.0f, Magnitude(stepped.position[j]));
        EXPECT_NEAR(stepped.position[j].x, closed.position[i].x, 1e-4f * scale) << i;
        EXPECT_NEAR(stepped.position[j].y, closed.position[i].y, 1e-4f * scale) << i;
        EXPECT_NEAR(stepped.position[j].z, closed.position[i].z, 1e-4f * scale) << i;
        EXPECT_NEAR(stepped.lifetime[j], closed.lifetime[i], 1e-4f) << i;
        EXPECT_NEAR(stepped.rotation[j], closed.rotation[i], 1e-4f * std::max(1.0f, std::fabs(stepped.rotation[j])));
    }
}

TEST_F(ParticleProceduralTest, WhatBlocksTheClosedForm)
{
    ParticleSystem& system = MakeSystem("blocked");
    EXPECT_TRUE(system.SupportsProcedural());
    auto blocksIt = [&](auto&& change) {
        ParticleSystem& other = MakeSystem("other");
        change(other);
        return !other.SupportsProcedural();
    };
    EXPECT_TRUE(blocksIt([](ParticleSystem& s) { s.GetCollisionModule().enabled = true; }));
    EXPECT_TRUE(blocksIt([](ParticleSystem& s) { s.GetReadOnlyState().moveWithTransform = false; }));
    EXPECT_TRUE(blocksIt([](ParticleSystem& s) { s.GetSubModule().enabled = true; }));
    EXPECT_TRUE(blocksIt([](ParticleSystem& s) { s.GetClampVelocityModule().enabled = true; }));
    EXPECT_TRUE(blocksIt([](ParticleSystem& s) { s.GetInitialModule().startLifetime.minMaxState = kMMCTwoScalars; }));
    EXPECT_TRUE(blocksIt([](ParticleSystem& s) {
        s.GetForceModule().enabled = true;
        s.GetForceModule().randomizePerFrame = true;
    }));
    EXPECT_FALSE(blocksIt([](ParticleSystem& s) { s.GetForceModule().enabled = true; }));

    // Turning emission off blocks it until the next restart.
    system.SetEnableEmission(false);
    EXPECT_FALSE(system.CanUseProcedural());

    // A system that cannot be restored in closed form is never culled.
    ParticleSystem& colliding = MakeSystem("colliding");
    colliding.GetCollisionModule().enabled = true;
    colliding.GetState().supportsProcedural = colliding.SupportsProcedural();
    colliding.Play(false);
    colliding.Update(colliding.GetParticles(), 0.6f, false, false, 0);
    ASSERT_GT(colliding.GetParticles().Size(), 0u);
    colliding.OnRendererBecameInvisible();
    EXPECT_FALSE(colliding.GetState().culled);
    EXPECT_GT(colliding.GetParticles().Size(), 0u);
}

TEST_F(ParticleProceduralTest, ACulledSystemIsRestoredWhenItBecomesVisible)
{
    ParticleSystem& culled = MakeSystem("culled");
    ParticleSystem& twin = MakeSystem("twin");
    culled.Play(false);
    for (int frame = 0; frame < 10; ++frame)
        culled.Update(culled.GetParticles(), 0.1f, false, false, 0);
    const float elapsed = culled.GetState().t + float(culled.GetState().loopCount) * 5.0f;

    culled.OnRendererBecameInvisible();
    EXPECT_TRUE(culled.GetState().culled);
    EXPECT_EQ(0u, culled.GetParticles().Size());
    EXPECT_LT(culled.GetListIndex(), 0);
    culled.OnRendererBecameVisible();
    EXPECT_FALSE(culled.GetState().culled);
    EXPECT_TRUE(culled.IsPlaying());
    EXPECT_GE(culled.GetListIndex(), 0);
    // Exactly what a fast-forward by the time it had run gives.
    twin.Simulate(elapsed, true);
    twin.Play(true);
    ASSERT_GT(twin.GetParticles().Size(), 0u);
    ASSERT_EQ(twin.GetParticles().Size(), culled.GetParticles().Size());
    for (uint32_t i = 0; i < twin.GetParticles().Size(); ++i)
    {
        EXPECT_EQ(twin.GetParticles().position[i], culled.GetParticles().position[i]) << i;
        EXPECT_EQ(twin.GetParticles().lifetime[i], culled.GetParticles().lifetime[i]) << i;
    }

    // Playing a culled system again (a restart: it was never paused) keeps it culled.
    culled.OnRendererBecameInvisible();
    culled.Play(false);
    EXPECT_TRUE(culled.GetState().culled);
    EXPECT_LT(culled.GetListIndex(), 0);
}
