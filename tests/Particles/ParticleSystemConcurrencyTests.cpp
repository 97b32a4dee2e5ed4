// Many particle systems simulated as jobs while the main thread goes on with its late updates: the main thread
// touches only what the jobs do not, and finishing the jobs hands it complete, deterministic sets.

#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ParticleSystemConcurrency, JobsRunWhileTheMainThreadRunsLateUpdate)
{
    ovrintest::StartEngineForTests();
    const bool hadScheduler = GetJobScheduler() != nullptr;
    if (!hadScheduler)
        CreateJobScheduler();
    {
        ovrintest::TestScene scene;
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < 24; ++i)
        {
            GameObject& gameObject = scene.MakeActive("effect");
            ParticleSystem& system = scene.AddComponent<ParticleSystem>(gameObject);
            system.Stop();
            system.Clear(false);
            system.GetReadOnlyState().randomSeed = 7;
            system.GetInitialModule().ResetSeed(system.GetReadOnlyState());
            system.GetShapeModule().ResetSeed(system.GetReadOnlyState());
            system.GetEmissionModule().GetEmissionData().rate.scalar = 500.0f;
            system.GetEmissionModule().CheckConsistency();
            system.Play(true);
            systems.push_back(&system);
        }
        std::vector<float> lateUpdateWork(1000, 0.0f);
        for (int frame = 0; frame < 30; ++frame)
        {
            ParticleSystem::BeginUpdateAll(0.02f);
            // The late updates: main-thread work on data of its own while group B runs.
            for (float& value : lateUpdateWork)
                value += 1.0f;
            ParticleSystem::EndUpdateAll(0.02f);
        }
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
    if (!hadScheduler)
        DestroyJobScheduler();
}
