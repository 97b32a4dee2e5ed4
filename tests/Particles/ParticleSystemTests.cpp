// The particle system component: its life cycle, sub-steps, emission into the set, ageing and death, and the
// frame's update over the list with and without the job threads.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Exercises a ParticleSystem on live game objects by two routes: calling Update on one system with
// a chosen time step, or running the frame's BeginUpdateAll and EndUpdateAll pair over the systems
// in the update list. MakeSystem adds and seeds a system, Configure gives it random ranges and a
// burst, and Snapshot flattens the particle arrays so that two runs can be compared byte by byte.
// Settings are written straight into the state and the modules, usually followed by
// CheckConsistency, and Play then starts or resumes the cycle.
class ParticleSystemTest : public ::testing::Test
{
protected:
    // gtest calls SetUp before each test, so StartEngineForTests has to bear repeated calls in one
    // process. m_Scene is a member and is constructed before this runs, so its constructor cannot
    // count on a started engine.
    void SetUp() override { ovrintest::StartEngineForTests(); }

    ParticleSystem& MakeSystem(const char* name, uint32_t seed = 99)
    {
        GameObject& gameObject = m_Scene.MakeActive(name);
        ParticleSystem& system = m_Scene.AddComponent<ParticleSystem>(gameObject);
        // The system already plays on awake when AddComponent returns, so a seed written to the
        // state now comes late for generators that are already set up. Both modules are reseeded
        // from it, otherwise two systems with equal seeds could still differ.
        system.GetReadOnlyState().randomSeed = seed;
        system.GetInitialModule().ResetSeed(system.GetReadOnlyState());
        system.GetShapeModule().ResetSeed(system.GetReadOnlyState());
        return system;
    }

    // Gives the system a rate, random start values and a burst so that the arrays have something to differ in.
    static void Configure(ParticleSystem& system)
    {
        InitialModule& initial = system.GetInitialModule();
        // Only the upper ends of the two ranges are set here; the lower ends keep their defaults.
        initial.startSize.minMaxState = kMMCTwoScalars;
        initial.startSize.maxCurve.m_Curve[0].value = 3.0f;
        initial.startSpeed.minMaxState = kMMCTwoScalars;
        initial.startSpeed.maxCurve.m_Curve[0].value = 5.0f;
        // At 200 particles a second, a life of 0.5 s keeps about 100 alive at once. The
        // bit-for-bit test needs this to get past its floor of 50.
        initial.startLifetime.scalar = 0.5f;
        initial.CheckConsistency();
        ParticleSystemEmissionData& emission = system.GetEmissionModule().GetEmissionData();
        emission.rate.scalar = 200.0f;
        emission.burstCount = 1;
        emission.burstParticleCount[0] = 10;
        system.GetEmissionModule().CheckConsistency();
    }

    ovrintest::TestScene m_Scene;
};

std::vector<uint8_t> Snapshot(const ParticleSystemParticles& ps)
{
    std::vector<uint8_t> bytes;
    auto add = [&](const auto& array) {
        const uint8_t* data = reinterpret_cast<const uint8_t*>(array.Data());
        bytes.insert(bytes.end(), data, data + array.Size() * sizeof(array[0]));
    };
    add(ps.position);
    add(ps.velocity);
    add(ps.size);
    add(ps.color);
    add(ps.randomSeed);
    add(ps.lifetime);
    add(ps.startLifetime);
    add(ps.rotation);
    return bytes;
}
} // namespace

// The frame time is cut into the fewest equal steps that stay within 0.03 s. For 0.1 s three steps
// would be too long at 0.033, so four of 0.025 are used; 0.02 and 0.03 fit in a single step.
TEST(ParticleSystemSteps, SubStepsAreAtMostThirtyMilliseconds)
{
    EXPECT_FLOAT_EQ(0.025f, ParticleSystem::SubStepLength(0.1f, false));
    EXPECT_FLOAT_EQ(0.02f, ParticleSystem::SubStepLength(0.02f, false));
    EXPECT_FLOAT_EQ(0.03f, ParticleSystem::SubStepLength(0.03f, false));
    // Just over three steps gives four equal ones.
    EXPECT_NEAR(0.0225f, ParticleSystem::SubStepLength(0.09f + 1e-6f, false), 1e-6);
}

TEST_F(ParticleSystemTest, PlayPauseAndStop)
{
    ParticleSystem& system = MakeSystem("life");
    // Added to an active game object in a playing world, it plays on awake.
    EXPECT_TRUE(system.IsPlaying());
    system.Stop();
    system.Clear(false);
    EXPECT_FALSE(system.IsAlive());
    system.GetReadOnlyState().startDelay = 0.5f;
    system.Play(true);
    EXPECT_TRUE(system.IsPlaying());
    // Play loads the countdown from startDelay, which is why the delay is set before the call.
    EXPECT_EQ(0.5f, system.GetState().delayRemaining);
    EXPECT_GE(system.GetListIndex(), 0);
    // Values a fresh start would not leave behind: a restart gives t = 0 and a delay of 0.5, so
    // finding 1.25 and 0 after the next Play proves that it resumed.
    system.GetState().t = 1.25f;
    system.GetState().delayRemaining = 0.0f;
    system.Pause();
    EXPECT_TRUE(system.IsPaused());
    // A list index of -1 means that the system is not in the update list; pausing takes it out, so
    // frame updates pass it by.
    EXPECT_EQ(-1, system.GetListIndex());
    system.Play(true);
    // Resuming a paused system keeps its cycle time and delay.
    EXPECT_EQ(1.25f, system.GetState().t);
    EXPECT_EQ(0.0f, system.GetState().delayRemaining);
    system.Stop();
    EXPECT_TRUE(system.GetState().stopEmitting);
    system.Play(true);
    // From stopped the cycle restarts.
    EXPECT_EQ(0.0f, system.GetState().t);
    EXPECT_EQ(0.5f, system.GetState().delayRemaining);
    EXPECT_FALSE(system.GetState().stopEmitting);
    // Stop ends emission and Clear removes the particles. With both done nothing is left to
    // simulate, so the system no longer counts as playing and is out of the list.
    system.Stop();
    system.Clear(false);
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_EQ(-1, system.GetListIndex());
}

TEST_F(ParticleSystemTest, RateAndBurstEmitOverTheSubSteps)
{
    ParticleSystem& system = MakeSystem("rate");
    system.GetEmissionModule().GetEmissionData().rate.scalar = 10.0f;
    system.GetEmissionModule().CheckConsistency();
    system.Play(true);
    // The 0.1 s runs as four sub-steps of 0.025 s, each worth 0.25 of a particle at a rate of 10.
    // The fractions must carry over from one sub-step to the next to add up to one particle;
    // rounding each step down would emit none.
    system.Update(system.GetParticles(), 0.1f, false, false, 0);
    EXPECT_EQ(1u, system.GetParticles().Size());
    EXPECT_NEAR(0.1f, system.GetState().t, 1e-6);
    EXPECT_NEAR(0.0f, system.GetState().accumulatedDt, 1e-6);

    // A burst of 10 into room for 5.
    ParticleSystem& capped = MakeSystem("capped");
    capped.GetInitialModule().maxNumParticles = 5;
    ParticleSystemEmissionData& emission = capped.GetEmissionModule().GetEmissionData();
    // With no rate the burst is the only source, so the count of 5 shows the cap cutting the 10
    // short.
    emission.rate.scalar = 0.0f;
    emission.burstCount = 1;
    emission.burstParticleCount[0] = 10;
    capped.GetEmissionModule().CheckConsistency();
    capped.Play(true);
    capped.Update(capped.GetParticles(), 0.02f, false, false, 0);
    EXPECT_EQ(5u, capped.GetParticles().Size());

    // Emission switched off counts nothing, and blocks closed-form simulation.
    ParticleSystem& off = MakeSystem("off");
    off.Play(true);
    off.SetEnableEmission(false);
    EXPECT_TRUE(off.GetState().proceduralBlocked);
    // A burst is armed as well as the rate, so zero particles means that the switch holds back
    // both.
    off.GetEmissionModule().GetEmissionData().burstCount = 1;
    off.Update(off.GetParticles(), 0.1f, false, false, 0);
    EXPECT_EQ(0u, off.GetParticles().Size());
}

TEST_F(ParticleSystemTest, ALifetimeOfExactlyZeroSurvivesTheStep)
{
    ParticleSystem& system = MakeSystem("age");
    system.GetEmissionModule().enabled = false;
    system.Play(true);
    ParticleSystemParticles& ps = system.GetParticles();
    ASSERT_TRUE(ps.Resize(2));
    // Emission is off, so the two particles are placed by hand. The arrays that matter for moving
    // and ageing are filled, so the result does not rest on what Resize leaves in new slots.
    for (uint32_t i = 0; i < 2; ++i)
    {
        ps.position[i] = ps.velocity[i] = ps.animatedVelocity[i] = Vector3f(0, 0, 0);
        ps.startLifetime[i] = 1.0f;
    }
    ps.velocity[0] = Vector3f(0, 4, 0);
    ps.lifetime[0] = 0.025f;
    ps.lifetime[1] = 0.025f + 0.000001f - 0.000002f; // below 0 by about a millionth after the step
    // 0.025 s fits in one sub-step. The first particle lands on exactly 0 and stays, the second
    // falls just below and is removed, so a particle dies when its lifetime is under 0, not at 0.
    // The survivor moved 4 * 0.025 = 0.1 up.
    system.Update(ps, 0.025f, false, false, 0);
    ASSERT_EQ(1u, ps.Size());
    EXPECT_EQ(0.0f, ps.lifetime[0]);
    EXPECT_FLOAT_EQ(0.1f, ps.position[0].y);
}

TEST_F(ParticleSystemTest, SpeedZeroLeavesEverythingAsItWas)
{
    ParticleSystem& system = MakeSystem("still");
    system.GetReadOnlyState().speed = 0.0f;
    system.Play(true);
    // A marker value: had the update recomputed the bounds of this empty system, the 7 would be
    // gone.
    system.GetState().boundsMax = Vector3f(7, 7, 7);
    system.Update(system.GetParticles(), 0.1f, false, false, 0);
    EXPECT_EQ(0.0f, system.GetState().accumulatedDt);
    EXPECT_EQ(7.0f, system.GetState().boundsMax.x);
}

TEST_F(ParticleSystemTest, ANonLoopingSystemStopsEmittingAndEndsWithItsLastParticle)
{
    ParticleSystem& system = MakeSystem("once");
    system.GetReadOnlyState().looping = false;
    system.GetReadOnlyState().lengthInSec = 0.2f;
    system.GetInitialModule().startLifetime.scalar = 0.15f;
    system.GetInitialModule().CheckConsistency();
    system.GetEmissionModule().GetEmissionData().rate.scalar = 100.0f;
    system.GetEmissionModule().CheckConsistency();
    // The system has been playing since it was added, so it is stopped first to make Play begin a
    // new cycle with the settings above.
    system.Stop();
    system.Play(true);
    // Four frames of 0.05 s cover the 0.2 s length, so emission has ended. The particles emitted
    // during the last 0.15 s are still alive, and they keep the system playing.
    for (int frame = 0; frame < 4; ++frame)
    {
        ParticleSystem::BeginUpdateAll(0.05f);
        ParticleSystem::EndUpdateAll(0.05f);
    }
    EXPECT_TRUE(system.GetState().stopEmitting);
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_GT(system.GetParticles().Size(), 0u);
    // Another 0.2 s outlasts the 0.15 s lifetime, so the last particle dies and the system drops
    // out of the list by itself, without a call to Stop.
    for (int frame = 0; frame < 4; ++frame)
    {
        ParticleSystem::BeginUpdateAll(0.05f);
        ParticleSystem::EndUpdateAll(0.05f);
    }
    EXPECT_EQ(0u, system.GetParticles().Size());
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_EQ(-1, system.GetListIndex());
}

TEST_F(ParticleSystemTest, APausedFrameDeltaSchedulesNothing)
{
    ParticleSystem& system = MakeSystem("paused-time");
    Configure(system);
    system.Play(true);
    // A delta this small counts as paused time. The system has a rate and a burst ready, yet
    // neither particles nor cycle time may change.
    ParticleSystem::BeginUpdateAll(0.00005f);
    ParticleSystem::EndUpdateAll(0.00005f);
    EXPECT_EQ(0u, system.GetParticles().Size());
    EXPECT_EQ(0.0f, system.GetState().t);
    system.Stop();
    system.Clear(false);
}

TEST_F(ParticleSystemTest, ASeededSystemRepeatsBitForBitWithJobsOrWithout)
{
    std::vector<uint8_t> direct;
    {
        ParticleSystem& system = MakeSystem("direct", 4242);
        Configure(system);
        system.Play(true);
        // 0.033 s is over the sub-step limit, so each frame runs as two steps of 0.0165 s. The job
        // run below uses the same delta, since another split of the time would give other
        // particles.
        for (int frame = 0; frame < 20; ++frame)
            system.Update(system.GetParticles(), 0.033f, false, false, 0);
        ASSERT_GT(system.GetParticles().Size(), 50u);
        // Snapshot copies the bytes, so this reference stays fixed although the system itself is
        // left playing during the frames below.
        direct = Snapshot(system.GetParticles());
    }
    // A scheduler that already exists is used and left in place; only one created here is
    // destroyed at the end.
    const bool hadScheduler = GetJobScheduler() != nullptr;
    if (!hadScheduler)
        CreateJobScheduler();
    std::vector<ParticleSystem*> systems;
    // Eight systems with one seed run side by side. Random state shared between them, or a result
    // that hangs on the order of the jobs, would make at least one differ from the direct run.
    for (int i = 0; i < 8; ++i)
    {
        ParticleSystem& system = MakeSystem("jobs", 4242);
        Configure(system);
        system.Play(true);
        systems.push_back(&system);
    }
    for (int frame = 0; frame < 20; ++frame)
    {
        ParticleSystem::BeginUpdateAll(0.033f);
        ParticleSystem::EndUpdateAll(0.033f);
    }
    for (ParticleSystem* system : systems)
    {
        EXPECT_EQ(direct, Snapshot(system->GetParticles()));
        system->Stop();
        system->Clear(false);
    }
    if (!hadScheduler)
        DestroyJobScheduler();
}

TEST_F(ParticleSystemTest, BoundsHoldTheParticlesWithTheSizeMargin)
{
    ParticleSystem& system = MakeSystem("bounds");
    system.GetInitialModule().startSize.scalar = 2.0f;
    system.GetInitialModule().CheckConsistency();
    // Bounds from the particles, not from the closed form's reach.
    system.GetState().proceduralBlocked = true;
    ParticleSystemParticles& ps = system.GetParticles();
    ASSERT_TRUE(ps.Resize(2));
    ps.position[0] = Vector3f(-1, 0, 3);
    ps.position[1] = Vector3f(4, -2, 1);
    system.UpdateBounds(ps);
    // The start size of 2 gives a margin of 1.42, or 0.71 of the size, a little over half the
    // diagonal of a square that wide. It comes from the module's start size, as the particles' own
    // sizes are not set here.
    EXPECT_FLOAT_EQ(-1.0f - 1.42f, system.GetState().boundsMin.x);
    EXPECT_FLOAT_EQ(3.0f + 1.42f, system.GetState().boundsMax.z);
    ps.Resize(0);
    // With no particles the bounds collapse to zero, and the margin is not added.
    system.UpdateBounds(ps);
    EXPECT_EQ(0.0f, system.GetState().boundsMax.x);
}

TEST_F(ParticleSystemTest, AHugeSpeedFromAFileRunsABoundedNumberOfSteps)
{
    ParticleSystem& system = MakeSystem("fast");
    system.GetEmissionModule().enabled = false;
    // Times 0.016 s this asks for 1.6e18 s of simulation, which no loop of 0.03 s steps could
    // finish. The update must still return, with less than one step of time left over and t within
    // the cycle.
    system.GetReadOnlyState().speed = 1e20f;
    system.Play(true);
    system.Update(system.GetParticles(), 0.016f, false, false, 0);
    EXPECT_LT(system.GetState().accumulatedDt, ParticleSystem::kMaxSubStep);
    EXPECT_LE(system.GetState().t, system.GetReadOnlyState().lengthInSec);

    // An endless start delay met by an endless frame of fixed steps: the time is dropped, nothing steps.
    system.Stop();
    system.GetReadOnlyState().startDelay = std::numeric_limits<float>::infinity();
    system.Play(true);
    // Infinity minus infinity is NaN, so subtracting the frame from the delay in the plain way
    // would poison the clock. The checks below would catch that, because comparisons with NaN
    // fail.
    system.Update(system.GetParticles(), std::numeric_limits<float>::infinity(), true, false, 0);
    EXPECT_EQ(0.0f, system.GetState().accumulatedDt);
    EXPECT_LE(system.GetState().t, system.GetReadOnlyState().lengthInSec);
}

TEST_F(ParticleSystemTest, SettingsSurviveAWriteAndReadAndAreRepairedOnRead)
{
    ParticleSystem& written = MakeSystem("written", 31);
    written.GetReadOnlyState().lengthInSec = 3.5f;
    written.GetReadOnlyState().looping = false;
    written.GetInitialModule().gravityModifier = 0.5f;
    // Far over the cap and written without CheckConsistency, so that the read has something to
    // repair.
    written.GetInitialModule().maxNumParticles = 5000000;
    written.GetEmissionModule().GetEmissionData().rate.scalar = 12.0f;
    written.GetEmissionModule().GetEmissionData().burstCount = 3;
    std::vector<uint8_t> bytes;
    WriteObjectToBuffer(written, bytes, kTransferObjectCopy);

    // Made with the default seed 99, so finding 31 afterwards shows that the value came from the
    // buffer.
    ParticleSystem& read = MakeSystem("read");
    ReadObjectFromBuffer(read, bytes, kTransferObjectCopy);
    EXPECT_EQ(3.5f, read.GetReadOnlyState().lengthInSec);
    EXPECT_FALSE(read.GetReadOnlyState().looping);
    EXPECT_EQ(31u, read.GetReadOnlyState().randomSeed);
    EXPECT_EQ(0.5f, read.GetInitialModule().gravityModifier);
    EXPECT_EQ(InitialModule::kMaxParticlesCap, read.GetInitialModule().maxNumParticles);
    EXPECT_EQ(12.0f, read.GetEmissionModule().GetEmissionData().rate.scalar);
    EXPECT_EQ(3, read.GetEmissionModule().GetEmissionData().burstCount);
    EXPECT_TRUE(read.GetState().proceduralBlocked);
}

TEST_F(ParticleSystemTest, RenderValuesCarryTheSheetPositionsOnlyWhileTheSheetAnimates)
{
    ParticleSystem& system = MakeSystem("sheet");
    ParticleSystemParticles& ps = system.GetParticles();
    ASSERT_TRUE(ps.Resize(3));
    for (uint32_t i = 0; i < 3; ++i)
    {
        ps.color[i] = ColorRGBA32(1, 2, 3, 4);
        ps.size[i] = 1.5f;
        ps.startLifetime[i] = 2.0f;
        ps.lifetime[i] = 1.0f;
        ps.randomSeed[i] = i;
    }
    UVModule& sheet = system.GetUVModule();
    sheet.tilesX = 3;
    sheet.tilesY = 2;
    sheet.frameOverTime.scalar = 0.25f;
    std::vector<ColorRGBA32> colors(3);
    // The -1 marks slots that have not been written. With the range 1 to 3 the first slot keeps
    // it, so the end index is exclusive and entries outside the range stay untouched.
    std::vector<float> sizes(3), positions(3, -1.0f);
    int32_t x, y;
    system.GetNumTiles(x, y);
    EXPECT_EQ(1, x * y);
    system.ComputeRenderValues(ps, colors.data(), sizes.data(), positions.data(), 1, 3);
    EXPECT_EQ((std::vector<float>{-1.0f, 0.0f, 0.0f}), positions);
    // Until here the sheet counted as a single tile and its positions came out as 0. Enabling it
    // brings in the 3 by 2 tiles and the constant frame value 0.25.
    sheet.enabled = true;
    system.GetNumTiles(x, y);
    EXPECT_EQ(3, x);
    EXPECT_EQ(2, y);
    system.ComputeRenderValues(ps, colors.data(), sizes.data(), positions.data(), 0, 3);
    EXPECT_EQ(std::vector<float>(3, 0.25f), positions);
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), colors[2]);
    EXPECT_EQ(1.5f, sizes[0]);
    ps.Resize(0);
}

TEST_F(ParticleSystemTest, AResetSystemBringsItsRendererWithoutAMaterial)
{
    ParticleSystem& system = MakeSystem("reset");
    ASSERT_EQ(nullptr, system.GetGameObject().QueryComponent<ParticleSystemRenderer>());
    system.Reset();
    ParticleSystemRenderer* renderer = system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(nullptr, renderer);
    // Reset added this renderer, not m_Scene.AddComponent, so the scene has to be told about it.
    m_Scene.Track(*renderer);
    // The renderer has one material slot that holds nothing, which is not the same as having no
    // slots.
    ASSERT_EQ(1, renderer->GetMaterialCount());
    EXPECT_TRUE(renderer->GetMaterial(0).IsNull());
    // A second reset keeps the one renderer.
    system.Reset();
    EXPECT_EQ(renderer, system.GetGameObject().QueryComponent<ParticleSystemRenderer>());
}
