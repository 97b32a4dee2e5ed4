// Many particle systems simulated as jobs while the main thread goes on with its late updates: the main thread
// touches only what the jobs do not, and finishing the jobs hands it complete, deterministic sets.

#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "tests/Particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The systems' jobs on the job threads, whose scheduler the test starts when there is none.
class ParticleSystemConcurrency : public particletest::ParticleSceneTest
{
protected:
    void SetUp() override
    {
        ParticleSceneTest::SetUp();
        m_HadScheduler = GetJobScheduler() != nullptr;
        if (!m_HadScheduler)
            CreateJobScheduler();
    }
    void TearDown() override
    {
        ParticleSceneTest::TearDown();
        if (!m_HadScheduler)
            DestroyJobScheduler();
    }

    // Frames of 0.02 s, each with main-thread work of its own between the jobs' start and their end.
    void RunFrames(int count, std::vector<float>& lateUpdateWork)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            ParticleSystem::BeginUpdateAll(0.02f);
            for (float& value : lateUpdateWork)
                value += 1.0f;
            ParticleSystem::EndUpdateAll(0.02f);
        }
    }

    bool m_HadScheduler = false;
};
} // namespace

TEST_F(ParticleSystemConcurrency, JobsRunWhileTheMainThreadRunsLateUpdate)
{
    {
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < 24; ++i)
        {
            ParticleSystem& system = AddStoppedSystem("effect");
            system.GetReadOnlyState().randomSeed = 7;
            system.GetInitialModule().ResetSeed(system.GetReadOnlyState());
            system.GetShapeModule().ResetSeed(system.GetReadOnlyState());
            system.GetEmissionModule().GetEmissionData().rate.scalar = 500.0f;
            system.GetEmissionModule().CheckConsistency();
            system.Play(true);
            systems.push_back(&system);
        }
        // The late updates: main-thread work on data of its own while group B runs.
        std::vector<float> lateUpdateWork(1000, 0.0f);
        RunFrames(30, lateUpdateWork);
        const DynamicArray<uint32_t>& firstSeeds = systems[0]->GetParticles().randomSeed;
        std::vector<uint32_t> expected(firstSeeds.begin(), firstSeeds.end());
        ASSERT_GT(expected.size(), 100u);
        for (ParticleSystem* system : systems)
        {
            const DynamicArray<uint32_t>& seeds = system->GetParticles().randomSeed;
            EXPECT_EQ(expected, std::vector<uint32_t>(seeds.begin(), seeds.end()));
            system->Stop();
            system->Clear(false);
        }
        EXPECT_EQ(30.0f, lateUpdateWork[999]);
    }
}

namespace
{
// A ground at y = 0 for every segment that crosses it; the jobs of several systems call it at once, and it
// keeps nothing between calls.
class GroundWorld : public IRaycast
{
public:
    int BatchRaycast(const BatchedRaycast* segments, int count, BatchedRaycastHit* hits, uint32_t, bool) override
    {
        int written = 0;
        for (int i = 0; i < count; ++i)
        {
            const Vector3f& a = segments[i].from;
            const Vector3f& b = segments[i].to;
            if (a.y > 0.0f && b.y <= 0.0f)
                hits[written++] = {i, a + (b - a) * (a.y / (a.y - b.y)), Vector3f(0, 1, 0), 5, 6};
        }
        return written;
    }
};
} // namespace

TEST_F(ParticleSystemConcurrency, CollidingSystemsAndTheirSubEmissionsWhileTheMainThreadWorks)
{
    GroundWorld world;
    SetIRaycast(&world);
    GetParticleSystemHooks().particleRaycastBudget = [] { return 200; };
    {
        ParticleSystem& target = AddStoppedSystem("sparks");
        target.GetEmissionModule().GetEmissionData().rate.scalar = 0.0f;
        target.GetEmissionModule().GetEmissionData().burstCount = 1;
        target.GetEmissionModule().GetEmissionData().burstParticleCount[0] = 2;
        target.GetEmissionModule().CheckConsistency();
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < 16; ++i)
        {
            ParticleSystem& system = AddStoppedSystem("fountain");
            GameObject& gameObject = system.GetGameObject();
            gameObject.FindTransform()->SetPosition(Vector3f(float(i), 2.0f, 0.0f));
            system.GetReadOnlyState().moveWithTransform = false;
            system.GetInitialModule().startSpeed.scalar = 8.0f;
            system.GetInitialModule().startLifetime.scalar = 0.4f;
            system.GetInitialModule().CheckConsistency();
            // Straight down onto the ground.
            system.GetShapeModule().enabled = false;
            gameObject.FindTransform()->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.5707964f));
            system.GetEmissionModule().GetEmissionData().rate.scalar = 300.0f;
            system.GetEmissionModule().CheckConsistency();
            CollisionModule& collision = system.GetCollisionModule();
            collision.enabled = true;
            collision.type = kCollisionWorld;
            collision.quality = i % 3;
            collision.collisionMessages = true;
            system.GetSubModule().enabled = true;
            system.GetSubModule().references[kSubEmitterDeath][0] = &target;
            system.GetSubModule().references[kSubEmitterCollision][0] = &target;
            system.Play(false);
            systems.push_back(&system);
        }
        std::vector<float> lateUpdateWork(1000, 0.0f);
        RunFrames(30, lateUpdateWork);
        // The sub-emissions the jobs queued reached the target on the main thread.
        EXPECT_GT(target.GetParticles().Size(), 0u);
        for (ParticleSystem* system : systems)
        {
            EXPECT_EQ(0u, system->GetState().deferredSubEmissions.Size());
            system->Stop();
            system->Clear(false);
        }
        target.Stop();
        target.Clear(false);
        EXPECT_EQ(30.0f, lateUpdateWork[999]);
    }
    GetParticleSystemHooks().particleRaycastBudget = nullptr;
    SetIRaycast(nullptr);
}
