// The velocity and force modules against the arithmetic written out here, on copies of the same arrays.

#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/VelocityModule.h"

#include "tests/Particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void MakeParticles(ParticleSystemParticles& ps, uint32_t count)
{
    ASSERT_TRUE(ps.Resize(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        ps.position[i] = ps.velocity[i] = ps.animatedVelocity[i] = Vector3f(0, 0, 0);
        ps.startLifetime[i] = 2.0f;
        ps.lifetime[i] = 2.0f - 0.1f * float(i);
        ps.randomSeed[i] = 1000u + i * 7919u;
    }
}

using particletest::SetConstant;
using particletest::SetTwoScalars;

void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
} // namespace

TEST(ParticleMotionModules, VelocityAddsToAnimatedVelocityOnly)
{
    ParticleSystemReadOnlyState roState;
    ParticleSystemState state;
    VelocityModule module;
    SetConstant(module.x, 2.0f);
    SetConstant(module.y, 0.0f);
    SetConstant(module.z, 0.0f);
    ParticleSystemParticles ps;
    MakeParticles(ps, 3);
    module.Update(roState, state, ps, 0, 3);
    for (uint32_t i = 0; i < 3; ++i)
    {
        ExpectVectorNear(Vector3f(2, 0, 0), ps.animatedVelocity[i], 0.0f);
        ExpectVectorNear(Vector3f(0, 0, 0), ps.velocity[i], 0.0f);
    }

    // A world-space simulation turned 90 degrees about y: local +x is world -z.
    roState.moveWithTransform = false;
    state.emitterMatrix.SetTR(Vector3f(5, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI / 2)));
    MakeParticles(ps, 1);
    module.Update(roState, state, ps, 0, 1);
    ExpectVectorNear(Vector3f(0, 0, -2), ps.animatedVelocity[0], 1e-6f);
}

TEST(ParticleMotionModules, ForceIntegratesIntoVelocityWithTheParticlesFixedBlend)
{
    ParticleSystemReadOnlyState roState;
    ParticleSystemState state;
    ForceModule module;
    SetConstant(module.x, 0.0f);
    SetTwoScalars(module.y, -4.0f, 2.0f);
    SetConstant(module.z, 0.0f);
    ParticleSystemParticles ps;
    MakeParticles(ps, 8);
    module.Update(roState, state, ps, 0, 8, 0.1f);
    ParticleSystemParticles again;
    MakeParticles(again, 8);
    for (int step = 0; step < 2; ++step)
        module.Update(roState, state, again, 0, 8, 0.05f);
    for (uint32_t i = 0; i < 8; ++i)
    {
        Rand rand(ps.randomSeed[i] + ForceModule::kRandomOffset);
        rand.GetFloat();
        float r = rand.GetFloat();
        float expected = ((1.0f - r) * -4.0f + r * 2.0f) * 0.1f;
        EXPECT_NEAR(expected, ps.velocity[i].y, 1e-6) << i;
        // The same blend in every step.
        EXPECT_NEAR(ps.velocity[i].y, again.velocity[i].y, 1e-6) << i;
        EXPECT_EQ(0.0f, ps.animatedVelocity[i].y);
    }

    // A local force on a world-space system turned 90 degrees about y pushes along world -z.
    SetConstant(module.x, 1.0f);
    SetConstant(module.y, 0.0f);
    roState.moveWithTransform = false;
    state.emitterMatrix.SetTR(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI / 2)));
    MakeParticles(ps, 1);
    module.Update(roState, state, ps, 0, 1, 1.0f);
    ExpectVectorNear(Vector3f(0, 0, -1), ps.velocity[0], 1e-6f);

    // Fresh draws every step from the module's own generator.
    module.randomizePerFrame = true;
    SetTwoScalars(module.x, 0.0f, 1.0f);
    MakeParticles(ps, 1);
    module.Update(roState, state, ps, 0, 1, 1.0f);
    Vector3f firstStep = ps.velocity[0];
    module.Update(roState, state, ps, 0, 1, 1.0f);
    EXPECT_NE(2.0f * firstStep.z, ps.velocity[0].z);
}
