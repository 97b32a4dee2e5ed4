// Sub-emitters: which references count, the birth window, death emissions at the parent's last place and
// heading, the queue that carries job-thread sub-emissions to the main thread, and chains that lead back.

#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "tests/Particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using particletest::PlaceParticle;

class ParticleSubEmitterTest : public particletest::ParticleSceneTest
{
protected:
    // A system that emits nothing by itself, simulates in world space and starts particles straight ahead.
    ParticleSystem& MakeSystem(const char* name)
    {
        ParticleSystem& system = AddStoppedSystem(name);
        system.GetReadOnlyState().moveWithTransform = false;
        system.GetReadOnlyState().randomSeed = 9;
        system.GetInitialModule().ResetSeed(system.GetReadOnlyState());
        system.GetShapeModule().enabled = false;
        system.GetEmissionModule().GetEmissionData().rate.scalar = 0.0f;
        system.GetEmissionModule().CheckConsistency();
        return system;
    }

    // A sub-emitter with a burst of count at time 0 and no rate.
    ParticleSystem& MakeBurstTarget(const char* name, uint16_t count)
    {
        ParticleSystem& target = MakeSystem(name);
        ParticleSystemEmissionData& emission = target.GetEmissionModule().GetEmissionData();
        emission.burstCount = 1;
        emission.burstParticleCount[0] = count;
        emission.burstTime[0] = 0.0f;
        return target;
    }

};
} // namespace

TEST_F(ParticleSubEmitterTest, OnlyReferencesThatResolveCount)
{
    ParticleSystem& parent = MakeSystem("parent");
    ParticleSystem& second = MakeSystem("second");
    ParticleSystem& gone = MakeSystem("gone");
    SubModule& sub = parent.GetSubModule();
    sub.enabled = true;
    sub.references[kSubEmitterBirth][1] = &second;
    sub.references[kSubEmitterDeath][0] = &gone;
    sub.references[kSubEmitterDeath][1] = &second;
    m_Systems.pop_back();
    DestroyObjectImmediate(&gone.GetGameObject());

    EXPECT_EQ(1, sub.GetSubEmitterCount(kSubEmitterBirth));
    EXPECT_EQ(0, sub.GetSubEmitterCount(kSubEmitterCollision));
    EXPECT_EQ(1, sub.GetSubEmitterCount(kSubEmitterDeath));
    EXPECT_EQ(0, sub.GetSubEmitterCount(3));
    ParticleSystem* all[6];
    EXPECT_EQ(2, sub.GetSubEmitterPtrs(all));
    EXPECT_EQ(&second, all[0]);
    EXPECT_EQ(&second, all[1]);
    EXPECT_EQ(nullptr, all[2]);

    EXPECT_EQ(2u, parent.BuildSubEmitterData());
    ASSERT_EQ(1u, parent.GetState().subEmitters[kSubEmitterBirth].Size());
    EXPECT_EQ(&second, parent.GetState().subEmitters[kSubEmitterBirth][0].system);
    // The sub-emitter emits only for its parent from now on.
    EXPECT_TRUE(second.GetState().isSubEmitter);
    EXPECT_TRUE(second.GetState().stopEmitting);
    parent.ClearSubEmitterData();
}

TEST_F(ParticleSubEmitterTest, BirthsEmitWhileTheParticlesAgeLiesInTheSubEmittersCycle)
{
    ParticleSystem& parent = MakeSystem("parent");
    ParticleSystem& target = MakeSystem("target");
    target.GetEmissionModule().GetEmissionData().rate.scalar = 100.0f;
    target.GetEmissionModule().CheckConsistency();
    target.GetReadOnlyState().startDelay = 0.5f;
    target.GetReadOnlyState().looping = false;
    target.GetReadOnlyState().lengthInSec = 1.0f;
    parent.GetSubModule().enabled = true;
    parent.GetSubModule().references[kSubEmitterBirth][0] = &target;
    parent.PrepareUpdate(0.1f, false);
    ASSERT_EQ(1, parent.GetParticles().numEmitAccumulators);

    // Ages at the end of a step of 0.1: the cycle time at its start is age - 0.1 - 0.5.
    // 100 a second over the step, cut where the sub-emitter's cycle ends.
    struct Case
    {
        float age;
        uint32_t emitted;
    };
    const Case cases[] = {{0.3f, 0}, {0.65f, 10}, {1.55f, 5}, {1.7f, 0}};
    for (const Case& c : cases)
    {
        ParticleSystemParticles& ps = parent.GetParticles();
        ps.Resize(0);
        PlaceParticle(ps, Vector3f(0, 0, 0), Vector3f(0, 0, 1), 2.0f, 2.0f - c.age);
        target.GetStagingParticles().Resize(0);
        parent.GetSubModule().Update(parent, parent.GetState(), ps, 0, 1, 0.1f);
        EXPECT_NEAR(double(c.emitted), double(target.GetStagingParticles().Size()), 1.0) << c.age;
        if (c.emitted == 0)
            EXPECT_EQ(0u, target.GetStagingParticles().Size()) << c.age;
        // The fraction left over is carried in the particle's accumulator.
        EXPECT_GE(ps.emitAccumulator[0][0], 0.0f);
        EXPECT_LT(ps.emitAccumulator[0][0], 1.0f);
    }
    parent.GetParticles().Resize(0);
    parent.FinalizeUpdate();
}

TEST_F(ParticleSubEmitterTest, ADyingParticleEmitsItsDeathBurstWhereItWasAlongItsHeading)
{
    ParticleSystem& parent = MakeSystem("parent");
    ParticleSystem& target = MakeBurstTarget("target", 10);
    parent.GetSubModule().enabled = true;
    parent.GetSubModule().references[kSubEmitterDeath][0] = &target;
    parent.Play(false);
    parent.PrepareUpdate(0.02f, false);
    struct Case
    {
        Vector3f velocity;
        Vector3f heading; // of the emitted particles
    };
    // Along +z the up is +y, along +y it is +z; at rest the look rotation fails and the identity aims +z.
    const Case cases[] = {{Vector3f(0, 0, 4), Vector3f(0, 0, 1)},
                          {Vector3f(0, 3, 0), Vector3f(0, 1, 0)},
                          {Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
                          {Vector3f(-2, 0, 0), Vector3f(-1, 0, 0)}};
    for (const Case& c : cases)
    {
        ParticleSystemParticles& ps = parent.GetParticles();
        ps.Resize(0);
        PlaceParticle(ps, Vector3f(3, 4, 5), c.velocity, 1.0f, 0.01f);
        target.GetStagingParticles().Resize(0);
        parent.Update(ps, 0.02f, false, false, 0);
        EXPECT_EQ(0u, ps.Size());
        const ParticleSystemParticles& born = target.GetStagingParticles();
        ASSERT_EQ(10u, born.Size());
        const Vector3f last(3, 4, 5); // it died before moving in its last step
        for (uint32_t i = 0; i < born.Size(); ++i)
        {
            EXPECT_NEAR(0.0f, Magnitude(born.position[i] - last), 1e-4) << i;
            EXPECT_NEAR(0.0f, Magnitude(Normalize(born.velocity[i]) - c.heading), 1e-5) << i;
        }
    }
    // The target plays once particles reach its empty set.
    EXPECT_TRUE(target.IsPlaying());
    parent.FinalizeUpdate();
}

TEST_F(ParticleSubEmitterTest, JobsQueueTheirSubEmissionsForTheMainThread)
{
    const bool hadScheduler = GetJobScheduler() != nullptr;
    if (!hadScheduler)
        CreateJobScheduler();
    ParticleSystem& parent = MakeSystem("parent");
    ParticleSystem& target = MakeBurstTarget("target", 3);
    parent.GetSubModule().enabled = true;
    parent.GetSubModule().references[kSubEmitterDeath][0] = &target;
    parent.Play(false);
    for (int i = 0; i < 4; ++i)
        PlaceParticle(parent.GetParticles(), Vector3f(float(i), 0, 0), Vector3f(0, 1, 0), 1.0f, 0.005f);

    ParticleSystem::BeginUpdateAll(0.02f);
    ParticleSystem::EndUpdateAll(0.02f);
    // Queued by the job, emitted into the target's own set when the frame ended.
    EXPECT_EQ(0u, parent.GetParticles().Size());
    EXPECT_EQ(12u, target.GetParticles().Size());
    EXPECT_EQ(0u, target.GetStagingParticles().Size());
    EXPECT_EQ(0u, parent.GetState().deferredSubEmissions.Size());
    if (!hadScheduler)
        DestroyJobScheduler();
}

TEST_F(ParticleSubEmitterTest, ASystemThatNamesItselfDoesNotEmitIntoItselfWithoutEnd)
{
    ParticleSystem& system = MakeBurstTarget("self", 5);
    system.GetSubModule().enabled = true;
    system.GetSubModule().references[kSubEmitterBirth][0] = &system;
    system.GetSubModule().references[kSubEmitterDeath][0] = &system;
    system.GetInitialModule().maxNumParticles = 100000;
    system.Play(false);
    system.PrepareUpdate(0.02f, false);
    PlaceParticle(system.GetParticles(), Vector3f(0, 0, 0), Vector3f(0, 0, 1), 1.0f, 0.01f);
    system.Update(system.GetParticles(), 0.02f, false, false, 0);
    system.FinalizeUpdate();
    // One death burst of 5 (into the staging set, merged when the frame ended); the births of those stop at
    // the system itself.
    EXPECT_EQ(5u, system.GetParticles().Size());
}
