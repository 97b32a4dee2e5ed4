// The rotation, clamp velocity and external forces modules: their edge cases, their consistency checks on
// load, the wind zones they gather, and all of them run in the component's order against a numpy model of the
// same arithmetic on a copy of the same arrays.

#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Particles/Modules/ModuleCurves.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Rendering/WindZone.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include "tests/Particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using particletest::SetConstant;
using particletest::SetTwoScalars;

// top * t over [0, 1]: two keys with the slopes that make the cubic a line.
AnimationCurve Ramp(float top)
{
    AnimationCurve ramp;
    KeyframeTpl<float> a(0.0f, 0.0f), b(1.0f, top);
    // The keys are one unit apart, so a slope of top is exactly the rise over the run: with top 3
    // the curve reads 1.5 at 0.5. Another key distance would need the slopes divided by it.
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = top;
    ramp.AddKey(a);
    ramp.AddKey(b);
    return ramp;
}

// The curve itself keeps height 1 and the height goes into the scalar, so SetRamp(curve, 4) reads
// 4 x 0.5 = 2 at time 0.5.
void SetRamp(MinMaxCurve& curve, float scale)
{
    curve.minMaxState = kMMCCurve;
    curve.scalar = scale;
    curve.maxCurve = Ramp(1.0f);
    // Built last, from the state, scalar and keys set above. The flag records whether the fast
    // polynomial form took the curve, and clearing it makes a module evaluate the general form
    // instead.
    curve.isOptimizedCurve = curve.BuildOptimized();
}

// A random blend between the ramps lo * t and hi * t.
void SetTwoRamps(MinMaxCurve& curve, float lo, float hi)
{
    curve.minMaxState = kMMCTwoCurves;
    // With a scalar of 1 the ramps carry their own heights, so lo and hi are the values at time 1.
    // For lo 0, hi 3 and a blend of 0.5 the result at time 0.5 is 0.75.
    curve.scalar = 1.0f;
    curve.minCurve = Ramp(lo);
    curve.maxCurve = Ramp(hi);
    curve.isOptimizedCurve = curve.BuildOptimized();
}

// count particles at rest with lifetimes 2 and ages from 0 in steps of 0.05.
void MakeParticles(ParticleSystemParticles& ps, uint32_t count, bool rotationalSpeed = true)
{
    // A failed ASSERT returns from this helper and not from the test that called it, which then
    // goes on with the set as it is.
    ASSERT_TRUE(ps.Resize(count));
    // The rotational speed array is optional, and a set that already has it keeps it when it is
    // refilled. Passing false leaves a fresh set without the array but does not take it away from
    // one that has it.
    if (rotationalSpeed && !ps.usesRotationalSpeed)
        ps.SetUsesRotationalSpeed();
    for (uint32_t i = 0; i < count; ++i)
    {
        ps.position[i] = ps.velocity[i] = ps.animatedVelocity[i] = Vector3f(0, 0, 0);
        ps.rotation[i] = 0.0f;
        ps.startLifetime[i] = 2.0f;
        // Lifetime counts down, so the age is (start - lifetime) / start: particle 3 has 1.7 of 2
        // left, an age of 0.15. From index 20 on nothing would be left, so a larger set needs
        // lifetimes of its own.
        ps.lifetime[i] = 2.0f - 0.1f * float(i);
        // Fixed and distinct seeds make the per-particle random blends differ between particles
        // yet repeat from run to run.
        ps.randomSeed[i] = 1000u + i * 7919u;
        if (ps.usesRotationalSpeed)
            ps.rotationalSpeed[i] = 0.0f;
    }
}

// The tolerance holds for each component on its own, not for the length of the difference. A
// tolerance of 0 asks for equal values, and a NaN component fails.
void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// The turn takes local +x to world -z and local +z to world +x, and so world +z to local -x. The
// expected values of the clamp and wind tests follow from these signs.
Matrix4x4f TurnedAboutY(const Vector3f& position)
{
    Matrix4x4f m;
    m.SetTR(position, AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI / 2)));
    return m;
}
} // namespace

// --- Rotation ---

TEST(ParticleRotationModules, AddToTheClearedRotationalSpeedOnlyWhereTheSetKeepsIt)
{
    ParticleSystemReadOnlyState roState;
    ParticleSystemState state;
    InitialModule initial;
    RotationModule rotation;
    SetConstant(rotation.curve, 2.0f);
    ParticleSystemParticles ps;
    MakeParticles(ps, 4);
    for (int step = 0; step < 3; ++step)
    {
        // The initial module's update clears the rotational speed and the rotation module then
        // adds to it. Without the clearing the three steps would read 2, 4 and 6.
        initial.Update(roState, state, ps, 0, 4, 0.02f);
        rotation.Update(ps, 0, 4);
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(2.0f, ps.rotationalSpeed[i]) << step;
    }

    // Two constants: each particle keeps its own blend in every step.
    SetTwoScalars(rotation.curve, -1.0f, 3.0f);
    // The first step's values, compared exactly with the second's: the blend depends on the seed
    // and the module's offset, not on the step.
    std::vector<float> first;
    for (int step = 0; step < 2; ++step)
    {
        initial.Update(roState, state, ps, 0, 4, 0.02f);
        rotation.Update(ps, 0, 4);
        for (uint32_t i = 0; i < 4; ++i)
        {
            // The expected blend is rebuilt from the same seed and offset as the module's. For r =
            // 0.5 it is 0.5 x -1 + 0.5 x 3 = 1.
            float r = ParticleRandom01(ps.randomSeed[i], RotationModule::kRandomOffset);
            EXPECT_FLOAT_EQ((1.0f - r) * -1.0f + r * 3.0f, ps.rotationalSpeed[i]);
            if (step == 0)
                first.push_back(ps.rotationalSpeed[i]);
            else
                EXPECT_EQ(first[i], ps.rotationalSpeed[i]);
        }
    }

    // A set without the rotational speed array: both modules must return without writing to it and
    // without switching it on.
    ParticleSystemParticles without;
    MakeParticles(without, 2, false);
    rotation.Update(without, 0, 2);
    RotationBySpeedModule bySpeed;
    bySpeed.Update(without, 0, 2);
    EXPECT_FALSE(without.usesRotationalSpeed);
    EXPECT_EQ(0u, without.rotationalSpeed.Size());
}

// The range (1, 3) makes the curve time (speed - 1) / 2, held to [0, 1], and the ramp of height 4
// turns that into the rotational speed added. The set starts at zero, so the first update's
// results are the added amounts themselves.
TEST(ParticleRotationModules, BySpeedMapsTheSpeedThroughItsRange)
{
    RotationBySpeedModule module;
    module.range = Vector2f(1.0f, 3.0f);
    SetRamp(module.curve, 4.0f);
    ParticleSystemParticles ps;
    MakeParticles(ps, 4);
    // Speed 0.5 maps to 0, 2 to 0.5 and 10 to 1; the speed is that of velocity + animatedVelocity.
    ps.velocity[0] = Vector3f(0.5f, 0, 0);
    ps.velocity[1] = Vector3f(0, 1, 0);
    // Each part alone has speed 1 and would map to time 0. Their sum has speed 2, so a result of 2
    // shows that both parts were counted.
    ps.animatedVelocity[1] = Vector3f(0, 1, 0);
    ps.velocity[2] = Vector3f(0, 0, -10);
    ps.velocity[3] = Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    module.Update(ps, 0, 4);
    EXPECT_NEAR(0.0f, ps.rotationalSpeed[0], 1e-6);
    EXPECT_NEAR(2.0f, ps.rotationalSpeed[1], 1e-6);
    EXPECT_NEAR(4.0f, ps.rotationalSpeed[2], 1e-6);
    EXPECT_NEAR(0.0f, ps.rotationalSpeed[3], 1e-6); // a NaN speed reads curve time 0

    // A constant ignores the speed.
    SetConstant(module.curve, 1.5f);
    // Nothing clears the array between the two updates, so the constant goes on top of the earlier
    // results: 0 + 1.5 and 4 + 1.5.
    module.Update(ps, 0, 4);
    EXPECT_NEAR(1.5f, ps.rotationalSpeed[0], 1e-6);
    EXPECT_NEAR(5.5f, ps.rotationalSpeed[2], 1e-6);
}

// The closed form takes no steps and needs no rotational speed array. It adds the start lifetime
// times the integral of the curve from 0 to the normalised age: here the age is (4 - 3) / 4 =
// 0.25, so 0.5 grows by 4 x 0.5 to 2.5.
TEST(ParticleRotationModules, ClosedFormAddsTheIntegratedRotation)
{
    RotationModule module;
    SetConstant(module.curve, 2.0f);
    ParticleSystemParticles ps;
    MakeParticles(ps, 1, false);
    ps.startLifetime[0] = 4.0f;
    ps.lifetime[0] = 3.0f;
    ps.rotation[0] = 0.5f;
    module.UpdateProcedural(ps);
    EXPECT_NEAR(2.5f, ps.rotation[0], 1e-6); // 4 x the integral of 2 over [0, 0.25]

    // A ramp 3t integrates to 1.5 a^2, blended per particle with the min side (the zero curve).
    SetTwoRamps(module.curve, 0.0f, 3.0f);
    // If the build had not taken the ramps, the check below would exercise the general form twice
    // and leave the fast one untested.
    ASSERT_TRUE(module.curve.isOptimizedCurve);
    ps.rotation[0] = 0.0f;
    ps.lifetime[0] = 2.0f; // age 0.5
    module.UpdateProcedural(ps);
    float r = ParticleRandom01(ps.randomSeed[0], RotationModule::kRandomOffset);
    // At age 0.5 the integral of 3t is 1.5 x 0.25 = 0.375, and the start lifetime of 4 makes it
    // 1.5. The zero side adds nothing, so r scales the whole: r = 0.4 gives 0.6.
    EXPECT_NEAR(4.0f * r * 1.5f * 0.25f, ps.rotation[0], 1e-5);

    // The general polynomial form gives the same for a curve the fast form does not take.
    RotationModule general = module;
    // The copy holds the same curves with the flag cleared. The rotation goes back to 0 before the
    // call because the closed form adds to what is there.
    general.curve.isOptimizedCurve = false;
    ps.rotation[0] = 0.0f;
    general.UpdateProcedural(ps);
    EXPECT_NEAR(4.0f * r * 1.5f * 0.25f, ps.rotation[0], 1e-5);
}

// --- Clamp velocity ---

TEST(ParticleClampVelocity, PullsTheExcessByDampenOncePerStep)
{
    ParticleSystemReadOnlyState roState;
    ParticleSystemState state;
    // The expected value is that of velocity + animatedVelocity after the update, since the limit
    // applies to the sum.
    struct Case
    {
        bool separateAxis;
        float dampen;
        Vector3f velocity, animated, expectedTotal;
    };
    // A speed s over the limit of 5 becomes s x (1 - dampen) + 5 x dampen along the same
    // direction. Per axis the rule works on the magnitude and the sign is put back: at dampen 0.5,
    // -7 goes to -6 and 9 to 7, while 2 is under the limit and stays.
    const Case cases[] = {
        {false, 1.0f, Vector3f(0, 8, 0), Vector3f(0, 0, 0), Vector3f(0, 5, 0)},
        {false, 0.0f, Vector3f(0, 8, 0), Vector3f(0, 0, 0), Vector3f(0, 8, 0)},
        {false, 0.5f, Vector3f(6, 0, 8), Vector3f(0, 0, 0), Vector3f(4.5f, 0, 6)}, // 10 -> 7.5
        {false, 1.0f, Vector3f(0, 3, 0), Vector3f(0, 0, 4), Vector3f(0, 3, 4)},    // under the limit
        {false, 1.0f, Vector3f(0, 1, 0), Vector3f(0, 6, 0), Vector3f(0, 5, 0)},    // the total is clamped
        // A total of at most 1e-5 ends at zero.
        {false, 1.0f, Vector3f(0, 0, 2e-6f), Vector3f(0, 0, 3e-6f), Vector3f(0, 0, 0)},
        {true, 1.0f, Vector3f(-7, 2, 9), Vector3f(0, 0, 0), Vector3f(-5, 2, 5)},
        {true, 0.5f, Vector3f(-7, 2, 9), Vector3f(0, 0, 0), Vector3f(-6, 2, 7)},
    };
    for (const Case& c : cases)
    {
        ClampVelocityModule module;
        module.separateAxis = c.separateAxis;
        module.dampen = c.dampen;
        SetConstant(module.magnitude, 5.0f);
        // All four limits are 5, so a case's result depends on which rule separateAxis picks and
        // not on which curve is read.
        SetConstant(module.x, 5.0f);
        SetConstant(module.y, 5.0f);
        SetConstant(module.z, 5.0f);
        ParticleSystemParticles ps;
        MakeParticles(ps, 1);
        ps.velocity[0] = c.velocity;
        ps.animatedVelocity[0] = c.animated;
        module.Update(roState, state, ps, 0, 1);
        ExpectVectorNear(c.expectedTotal, ps.velocity[0] + ps.animatedVelocity[0], 1e-5f);
        // The correction goes into velocity alone. For velocity 1 and animated 6 the total becomes
        // 5 with velocity at -1, while the animated part must stay exactly as it was.
        ExpectVectorNear(c.animated, ps.animatedVelocity[0], 0.0f);
    }

    // Dampen 0.5 halves the excess every step, whatever the step's length: 13 -> 9 -> 7 -> 6.
    ClampVelocityModule module;
    module.dampen = 0.5f;
    SetConstant(module.magnitude, 5.0f);
    ParticleSystemParticles ps;
    MakeParticles(ps, 1);
    ps.velocity[0] = Vector3f(13, 0, 0);
    // Each pass starts from the last one's result. The excess over 5 goes 8, 4, 2, 1, and the
    // update takes no time step that could change this.
    for (float expected : {9.0f, 7.0f, 6.0f})
    {
        module.Update(roState, state, ps, 0, 1);
        EXPECT_NEAR(expected, ps.velocity[0].x, 1e-5);
    }
}

// The total velocity is turned into the limits' axes, clamped there and turned back. Dampen keeps
// its default here, and the expected values rely on it taking out the whole excess.
TEST(ParticleClampVelocity, PerAxisLimitsInTheEmittersAxesAndFixedPerParticle)
{
    // A world-space system turned 90 degrees about y: its local x axis is world -z.
    ParticleSystemReadOnlyState roState;
    roState.moveWithTransform = false;
    ParticleSystemState state;
    // The offset must not show in the results: a velocity is a direction, so only the turn applies
    // to it.
    state.emitterMatrix = TurnedAboutY(Vector3f(3, 0, 0));
    ClampVelocityModule module;
    module.separateAxis = true;
    SetConstant(module.x, 2.0f);
    SetConstant(module.y, 100.0f);
    SetConstant(module.z, 100.0f);
    ParticleSystemParticles ps;
    MakeParticles(ps, 1);
    // World z 10 is local x -10. The x limit of 2 makes it -2, which turns back to world z 2.
    ps.velocity[0] = Vector3f(0, 0, 10);
    module.Update(roState, state, ps, 0, 1);
    ExpectVectorNear(Vector3f(0, 0, 2), ps.velocity[0], 1e-5f);

    // The same limits given in world axes leave z alone and clamp world x.
    module.inWorldSpace = true;
    ps.velocity[0] = Vector3f(-9, 0, 10);
    module.Update(roState, state, ps, 0, 1);
    ExpectVectorNear(Vector3f(-2, 0, 10), ps.velocity[0], 1e-5f);

    // Two constants give each particle its own limits, the same in every step: r1, r2, r3 of the seed.
    module.inWorldSpace = false;
    // A local simulation already keeps velocities in the emitter's axes, so the limits meet the
    // components directly although the emitter matrix is still turned.
    roState.moveWithTransform = true;
    SetTwoScalars(module.x, 1.0f, 2.0f);
    SetTwoScalars(module.y, 3.0f, 4.0f);
    // A magnitude limit of zero would stop the particles if it were read, so the results also show
    // that it is ignored with separate axes.
    SetTwoScalars(module.magnitude, 0.0f, 0.0f);
    MakeParticles(ps, 3);
    for (int step = 0; step < 2; ++step)
    {
        // Restored before each step. Otherwise the second step would start from velocities already
        // at their limits and show nothing about its own.
        for (uint32_t i = 0; i < 3; ++i)
            ps.velocity[i] = Vector3f(50, 50, 50);
        module.Update(roState, state, ps, 0, 3);
        for (uint32_t i = 0; i < 3; ++i)
        {
            float r[3];
            ParticleRandom3(ps.randomSeed[i], ClampVelocityModule::kRandomOffset, r);
            // Limits one apart make the blend lo + r: for r = 0.25 the x limit is 1.25 and the y
            // limit 3.25. The z limit is still the constant 100.
            EXPECT_FLOAT_EQ(1.0f + r[0], ps.velocity[i].x);
            EXPECT_FLOAT_EQ(3.0f + r[1], ps.velocity[i].y);
            EXPECT_FLOAT_EQ(50.0f, ps.velocity[i].z); // under its limit
        }
    }
}

// Dampen has to lie in [0, 1] and the limits at or above 0. A dampen of 3 would take a speed of 10
// with limit 5 to 10 x -2 + 15 = -5, reversing it. A NaN fails ordinary comparisons, so it has its
// own cases, and both fields turn it into 0.
TEST(ParticleClampVelocity, ConsistencyKeepsDampenAndLimitsInRange)
{
    struct Case
    {
        float dampen, scalar, expectedDampen, expectedScalar;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {{3.0f, -2.0f, 1.0f, 0.0f},
                          {-1.0f, 4.0f, 0.0f, 4.0f},
                          {0.25f, nan, 0.25f, 0.0f},
                          {nan, 1.0f, 0.0f, 1.0f}};
    for (const Case& c : cases)
    {
        ClampVelocityModule module;
        module.dampen = c.dampen;
        // Writing the scalar directly leaves the polynomials as they were, so the consistency
        // check has to bring them up to date as well as the scalar.
        module.magnitude.scalar = module.x.scalar = module.y.scalar = module.z.scalar = c.scalar;
        module.CheckConsistency();
        EXPECT_EQ(c.expectedDampen, module.dampen);
        for (const MinMaxCurve* curve : {&module.x, &module.y, &module.z, &module.magnitude})
        {
            EXPECT_EQ(c.expectedScalar, curve->scalar);
            EXPECT_EQ(c.expectedScalar, curve->polyCurves.max.Evaluate(0.5f)); // the fast form follows
        }
    }
}

// --- External forces ---

TEST(ParticleExternalForces, DirectionalAndSphericalZones)
{
    ParticleSystemReadOnlyState roState;
    roState.moveWithTransform = false;
    ParticleSystemState state;
    state.boundsMin = Vector3f(-20, -20, -20);
    state.boundsMax = Vector3f(20, 20, 20);
    ExternalForcesModule module;
    module.multiplier = 0.5f;
    const float dt = 0.02f;

    // Strength 2 times the multiplier 0.5 is 1, so a step adds exactly dt along the zone's
    // direction. Position and radius play no part in this mode: particle 1, far outside the
    // bounds, gets the same push.
    state.windZones.PushBack({Vector3f(7, 7, 7), Vector3f(0, 0, 1), kWindZoneDirectional, 0.0f, 2.0f});
    ParticleSystemParticles ps;
    MakeParticles(ps, 3);
    ps.position[1] = Vector3f(100, -40, 3);
    module.Update(roState, state, ps, 0, 3, dt);
    for (uint32_t i = 0; i < 3; ++i)
        ExpectVectorNear(Vector3f(0, 0, dt), ps.velocity[i], 1e-7f);

    // Radius 10 at the origin, strength 4 x 0.5: nothing at 10 or beyond, 0.75 x s x dt toward it at 5,
    // nothing at its centre; unknown modes blow nothing.
    state.windZones.Resize(0);
    // The falloff is 1 - (distance / radius) squared: at distance 5 of 10 that is 1 - 0.25 = 0.75.
    // A positive strength pulls toward the centre, and at the centre itself there is no direction
    // to pull in.
    state.windZones.PushBack({Vector3f(0, 0, 0), Vector3f(0, 0, 1), kWindZoneSpherical, 10.0f, 4.0f});
    // It shares the sphere's place, radius and strength, so taking it for a sphere would show as a
    // doubled pull on particle 2.
    state.windZones.PushBack({Vector3f(0, 0, 0), Vector3f(0, 0, 1), 7, 10.0f, 4.0f});
    // Refilling also puts the velocities back to zero. The expected values below are the gain of
    // this one update.
    MakeParticles(ps, 4);
    ps.position[0] = Vector3f(0, 10, 0);
    ps.position[1] = Vector3f(0, 0, -15);
    ps.position[2] = Vector3f(5, 0, 0);
    module.Update(roState, state, ps, 0, 4, dt);
    ExpectVectorNear(Vector3f(0, 0, 0), ps.velocity[0], 1e-7f);
    ExpectVectorNear(Vector3f(0, 0, 0), ps.velocity[1], 1e-7f);
    ExpectVectorNear(Vector3f(-0.75f * 2.0f * dt, 0, 0), ps.velocity[2], 1e-7f);
    ExpectVectorNear(Vector3f(0, 0, 0), ps.velocity[3], 0.0f);

    // A sphere that misses the system's bounds is skipped for every particle, wherever they are.
    state.boundsMin = Vector3f(50, 50, 50);
    state.boundsMax = Vector3f(60, 60, 60);
    MakeParticles(ps, 1);
    // The same place got a pull above, so a zero here comes from the bounds and not from the
    // particle's distance: the sphere reaches 10 from the origin and the box starts at 50.
    ps.position[0] = Vector3f(5, 0, 0);
    module.Update(roState, state, ps, 0, 1, dt);
    ExpectVectorNear(Vector3f(0, 0, 0), ps.velocity[0], 0.0f);

    // A local simulation sees the zones in its emitter's axes: world +z is local -x for an emitter turned 90
    // degrees about y, and the sphere's centre turns with it.
    roState.moveWithTransform = true;
    state.emitterMatrix = TurnedAboutY(Vector3f(0, 0, 0));
    // The box has to meet the sphere again, or the spherical part of the expected sum would be
    // missing. Being a cube about the origin, it is unchanged by the quarter turn.
    state.boundsMin = Vector3f(-20, -20, -20);
    state.boundsMax = Vector3f(20, 20, 20);
    state.windZones.Resize(0);
    state.windZones.PushBack({Vector3f(0, 0, 0), Vector3f(0, 0, 1), kWindZoneDirectional, 0.0f, 2.0f});
    state.windZones.PushBack({Vector3f(0, 0, 5), Vector3f(0, 0, 1), kWindZoneSpherical, 10.0f, 2.0f});
    MakeParticles(ps, 1);
    module.Update(roState, state, ps, 0, 1, dt);
    // Directional: local -x by 0.02; spherical: the centre at local (-5, 0, 0), at distance 5: 0.75 x 1 x dt.
    ExpectVectorNear(Vector3f(-dt - 0.75f * dt, 0, 0), ps.velocity[0], 1e-6f);
}

// Zones here are real components, since the gather reads each one's place and direction from its
// game object's transform and takes its order from the manager.
class ParticleWindZoneTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }

    // The order of calls matters to the tests: zones are gathered in the order in which they
    // joined the manager.
    WindZone& MakeZone(const char* name, const Vector3f& position)
    {
        GameObject& gameObject = m_Scene.MakeActive(name);
        gameObject.FindTransform()->SetPosition(position);
        return m_Scene.AddComponent<WindZone>(gameObject);
    }

    ovrintest::TestScene m_Scene;
};

// The gather works out the strength once, from main wind and pulse, and turns the forward axis
// into a world direction. The test leans on the defaults too: the first zone's mode is directional
// and the second's main wind is 1.
TEST_F(ParticleWindZoneTest, TheGatherSnapshotsEveryZoneInTheManagersOrder)
{
    WindZone& first = MakeZone("first", Vector3f(1, 2, 3));
    first.m_WindMain = 2.0f;
    first.m_WindPulseMagnitude = 1.0f;
    WindZone& second = MakeZone("second", Vector3f(-4, 0, 0));
    second.m_Mode = kWindZoneSpherical;
    second.m_Radius = 7.0f;
    second.m_WindPulseMagnitude = 0.0f;
    // A quarter turn about y takes the forward axis (0, 0, 1) to (1, 0, 0), the direction expected
    // of the second entry.
    second.GetGameObject().FindTransform()->SetRotation(
        AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI / 2)));

    ParticleSystemState state;
    ExternalForcesModule::GatherWindZones(state);
    ASSERT_EQ(2u, state.windZones.Size());
    ExpectVectorNear(Vector3f(1, 2, 3), state.windZones[0].position, 1e-6f);
    ExpectVectorNear(Vector3f(0, 0, 1), state.windZones[0].direction, 1e-6f);
    EXPECT_EQ(kWindZoneDirectional, state.windZones[0].mode);
    // At time 0 the three cosines are 1 and the pulse weighs 0.333 each: 2 x 1.999.
    EXPECT_FLOAT_EQ(2.0f * (1.0f + 0.333f * 3.0f), state.windZones[0].strength);
    EXPECT_EQ(kWindZoneSpherical, state.windZones[1].mode);
    EXPECT_EQ(7.0f, state.windZones[1].radius);
    // With a pulse magnitude of 0 the strength is the main wind alone.
    EXPECT_EQ(1.0f, state.windZones[1].strength);
    ExpectVectorNear(Vector3f(1, 0, 0), state.windZones[1].direction, 1e-6f);

    // A disabled zone leaves the manager; enabled again it joins at the end.
    first.SetEnabled(false);
    // No release comes between the gathers, so the counts of 1 and then 2 show that each one
    // replaces the list and does not append to it.
    ExternalForcesModule::GatherWindZones(state);
    ASSERT_EQ(1u, state.windZones.Size());
    first.SetEnabled(true);
    ExternalForcesModule::GatherWindZones(state);
    ASSERT_EQ(2u, state.windZones.Size());
    EXPECT_EQ(kWindZoneSpherical, state.windZones[0].mode);
    ExternalForcesModule::ReleaseWindZones(state);
    EXPECT_EQ(0u, state.windZones.Size());
}

// The snapshot lives from PrepareUpdate to FinalizeUpdate, and the modules read it during Update,
// so the three calls have to come in this order.
TEST_F(ParticleWindZoneTest, ASystemGathersBeforeItsUpdateAndReleasesAfter)
{
    WindZone& zone = MakeZone("wind", Vector3f(0, 0, 0));
    zone.m_WindMain = 10.0f;
    zone.m_WindPulseMagnitude = 0.0f;
    GameObject& gameObject = m_Scene.MakeActive("effect");
    ParticleSystem& system = m_Scene.AddComponent<ParticleSystem>(gameObject);
    // In a world-space simulation the zone's +z push lands unturned in the particle's z velocity.
    system.GetReadOnlyState().moveWithTransform = false;
    system.GetExternalForcesModule().enabled = true;
    system.GetEmissionModule().GetEmissionData().burstCount = 1;
    system.GetEmissionModule().GetEmissionData().burstParticleCount[0] = 1;
    system.GetEmissionModule().CheckConsistency();
    // Without a start speed the final velocity comes from the wind alone.
    system.GetInitialModule().startSpeed.scalar = 0.0f;
    system.Play(false);
    system.PrepareUpdate(0.1f, false);
    EXPECT_EQ(1u, system.GetState().windZones.Size());
    system.Update(system.GetParticles(), 0.1f, false, false, 0);
    system.FinalizeUpdate();
    EXPECT_EQ(0u, system.GetState().windZones.Size());
    // The burst comes at the end of the first of four steps of 0.025 s and sees the other three: 10 x 0.075.
    ASSERT_EQ(1u, system.GetParticles().Size());
    // The module's multiplier keeps its default, which the expected value takes to be 1.
    EXPECT_NEAR(0.75f, system.GetParticles().velocity[0].z, 1e-5);
}

// --- The modules of a step against numpy ---

namespace
{
// The step's modules in the component's order, in float32, the random values from the same xorshift128.
const char* const kStepModel = R"(
import numpy as np, sys
f32, u32 = np.float32, np.uint32
path, separate = sys.argv[1], sys.argv[2] == '1'
raw = np.fromfile(path, dtype=np.uint8)
n = int(raw[:4].view(np.uint32)[0])
fl = raw[4:].view(f32)
o = 0
def take(k):
    global o
    a = fl[o:o + k].copy(); o += k; return a
pos = take(3 * n).reshape(n, 3); vel = take(3 * n).reshape(n, 3); anim = take(3 * n).reshape(n, 3)
life = take(n); start = take(n); rot = take(n); seeds = take(n).view(u32)
emitter = take(16).reshape(4, 4).T      # column-major on the wire
bmin = take(3); bmax = take(3); dt = take(1)[0]
def rand3(offset):
    x = (seeds + u32(offset)).astype(u32)
    y = (x * u32(1812433253) + u32(1)).astype(u32)
    z = (y * u32(1812433253) + u32(1)).astype(u32)
    w = (z * u32(1812433253) + u32(1)).astype(u32)
    out = []
    for _ in range(3):
        t = x ^ (x << u32(11)); x, y, z = y, z, w
        w = w ^ (w >> u32(19)) ^ t ^ (t >> u32(8))
        out.append((w & u32(0x7FFFFF)).astype(f32) * f32(1.1920930e-7))
    return out
def blend(r, lo, hi): return (f32(1) - r) * f32(lo) + r * f32(hi)
def length(v): return np.sqrt(v[:, 0] * v[:, 0] + v[:, 1] * v[:, 1] + v[:, 2] * v[:, 2])
age = (start - life) / start
# rotation: two constants -1 and 3
rs = np.zeros(n, f32) + blend(rand3(0x6AED452E)[0], -1, 3)
# external forces in world space: a directional zone, then a spherical one that meets the bounds
vel = vel + np.array([0.6, 0, -0.8], f32) * f32(1.5) * dt
centre, radius, s = np.array([1, 2, 0], f32), f32(6), f32(-2.5)
to = centre - pos; dist = length(to)
u = np.where((dist > f32(1e-5))[:, None], to / np.where(dist > 0, dist, 1)[:, None], f32(0))
f = np.clip(dist / radius, f32(0), f32(1))
vel = vel + u * s * (f32(1) - f * f)[:, None] * dt
# clamp velocity, dampen 0.75
d = f32(0.75)
def pull(sp, lim): return np.where(sp > lim, sp * (f32(1) - d) + lim * d, sp)
total = vel + anim
if separate:
    r1, r2, r3 = rand3(0x13371337)
    limits = np.stack([blend(r1, 1, 2), np.zeros(n, f32) + f32(1.5), f32(2) * age * blend(r3, 0.5, 1)], 1)
    inv = np.linalg.inv(emitter.astype(np.float64)).astype(f32)[:3, :3]   # limits in local axes
    local = total @ inv.T
    sign = np.where(local < 0, f32(-1), f32(1))
    local = sign * pull(local * sign, limits)
    vel = local @ emitter[:3, :3].T - anim
else:
    limit = blend(rand3(0x13371337)[0], 1, 3)
    sp = length(total)
    dirn = np.where((sp > f32(1e-5))[:, None], total / np.where(sp > 0, sp, 1)[:, None], f32(0))
    vel = dirn * pull(sp, limit)[:, None] - anim
# rotation by speed over (0, 4): a ramp to 5
speed = length(vel + anim)
t = np.clip(speed * f32(0.25), f32(0), f32(1))
rs = rs + f32(5) * t
sys.stdout.buffer.write(vel.astype(f32).tobytes() + rs.astype(f32).tobytes())
)";

// Writes the bytes to a new file and returns its name, or an empty string when no file could be
// made. The pattern must end in six X characters, and the caller removes the file.
std::string WriteTemporary(const void* data, size_t size, const char* pattern)
{
    std::string path = pattern;
    // mkstemp writes the chosen name over the X characters, so it needs the string's own writable
    // buffer and not the pattern.
    int fd = mkstemp(path.data());
    if (fd < 0)
        return std::string();
    // The stream takes over the descriptor, so fclose closes both. It also flushes the data, which
    // has to be on file before another process reads it.
    FILE* file = fdopen(fd, "wb");
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path;
}
} // namespace

// Both ways of clamping run once. The inputs go to the script in one binary file, the modules
// update the arrays in place, and the script's results come back through a pipe to be compared
// particle by particle.
TEST(ParticleStepModules, AStepEqualsANumpyModelOfTheModulesInTheComponentsOrder)
{
    const uint32_t n = 257;
    // A fixed seed makes the inputs repeatable. The generator carries on into the second pass, so
    // the two ways of clamping see different particles.
    std::mt19937 random(62);
    std::uniform_real_distribution<float> spread(-6.0f, 6.0f), unit(0.05f, 1.0f);
    for (bool separate : {false, true})
    {
        ParticleSystemParticles ps;
        MakeParticles(ps, n);
        for (uint32_t i = 0; i < n; ++i)
        {
            ps.position[i] = Vector3f(spread(random), spread(random), spread(random));
            ps.velocity[i] = Vector3f(spread(random), spread(random), spread(random));
            ps.animatedVelocity[i] = Vector3f(spread(random), spread(random), spread(random)) * 0.25f;
            ps.startLifetime[i] = 1.0f + 3.0f * unit(random);
            // The factor lies between 0.05 and 1, so lifetimes stay above zero and at most equal
            // to the start, which keeps ages between 0 and 0.95.
            ps.lifetime[i] = ps.startLifetime[i] * unit(random);
            ps.randomSeed[i] = uint32_t(random());
        }
        // Particles sitting on the sphere's centre and at rest.
        ps.position[0] = Vector3f(1, 2, 0);
        ps.velocity[1] = Vector3f(0, 0, 0);
        ps.animatedVelocity[1] = Vector3f(0, 0, 0);

        ParticleSystemReadOnlyState roState;
        // In world space with a turned emitter, the separate limits need the matrix both ways
        // while the wind needs no turn.
        roState.moveWithTransform = false;
        ParticleSystemState state;
        state.emitterMatrix.SetTR(Vector3f(2, -1, 4),
                                  AxisAngleToQuaternion(Normalize(Vector3f(1, 2, 3)), 0.7f));
        // The model applies the sphere without testing bounds, so this box has to reach it. A box
        // that missed it would make the module skip a pull the model adds.
        state.boundsMin = Vector3f(-6, -6, -6);
        state.boundsMax = Vector3f(6, 6, 6);
        state.windZones.PushBack(
            {Vector3f(9, 9, 9), Vector3f(0.6f, 0, -0.8f), kWindZoneDirectional, 0.0f, 3.0f});
        // The negative strength blows away from the centre; with the multiplier it is the model's
        // -2.5, as 3 x 0.5 is its 1.5 for the directional zone.
        state.windZones.PushBack({Vector3f(1, 2, 0), Vector3f(0, 0, 1), kWindZoneSpherical, 6.0f, -5.0f});
        const float dt = 0.025f;

        RotationModule rotation;
        SetTwoScalars(rotation.curve, -1.0f, 3.0f);
        ExternalForcesModule external;
        external.multiplier = 0.5f;
        ClampVelocityModule clamp;
        clamp.separateAxis = separate;
        clamp.dampen = 0.75f;
        // The script repeats these limits, the dampen, the zones and the curve heights as
        // literals, so a change on one side needs the same change on the other.
        SetTwoScalars(clamp.magnitude, 1.0f, 3.0f);
        SetTwoScalars(clamp.x, 1.0f, 2.0f);
        SetConstant(clamp.y, 1.5f);
        SetTwoRamps(clamp.z, 1.0f, 2.0f); // 2t x blend(r3, 0.5, 1)
        RotationBySpeedModule bySpeed;
        bySpeed.range = Vector2f(0.0f, 4.0f);
        SetRamp(bySpeed.curve, 5.0f);

        // The wire: count, then the arrays as the model reads them.
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &n, 4);
        // Raw bytes go out without names or lengths, so the order and sizes of the calls below
        // must match the script's reads one for one.
        auto add = [&](const void* data, size_t size)
        {
            const uint8_t* p = static_cast<const uint8_t*>(data);
            bytes.insert(bytes.end(), p, p + size);
        };
        // The arrays are copied before the modules run, because the updates overwrite the
        // velocities the model has to start from.
        add(ps.position.Data(), 12 * n);
        add(ps.velocity.Data(), 12 * n);
        add(ps.animatedVelocity.Data(), 12 * n);
        add(ps.lifetime.Data(), 4 * n);
        add(ps.startLifetime.Data(), 4 * n);
        add(ps.rotation.Data(), 4 * n);
        // The seeds travel as raw bits among the floats, and the script views them as unsigned
        // integers again without converting.
        add(ps.randomSeed.Data(), 4 * n);
        add(state.emitterMatrix.GetPtr(), 64);
        add(&state.boundsMin, 12);
        add(&state.boundsMax, 12);
        add(&dt, 4);

        // The component's order: rotation, (velocity, force), external forces, clamp, rotation by speed.
        for (uint32_t i = 0; i < n; ++i)
            ps.rotationalSpeed[i] = 0.0f;
        // The order shows in the results: the clamp limits the velocity the wind has already
        // changed, and the rotation by speed reads the clamped one. The loop above clears the
        // rotational speed because both rotation modules add to it.
        rotation.Update(ps, 0, n);
        external.Update(roState, state, ps, 0, n, dt);
        clamp.Update(roState, state, ps, 0, n);
        bySpeed.Update(ps, 0, n);

        std::string data = WriteTemporary(bytes.data(), bytes.size(), "/tmp/ovrin-step-model-XXXXXX");
        std::string script =
            WriteTemporary(kStepModel, std::strlen(kStepModel), "/tmp/ovrin-step-script-XXXXXX");
        ASSERT_FALSE(data.empty() || script.empty());
        // The last argument picks the script's branch: 1 for limits per axis, 0 for one limit on
        // the speed.
        std::string command = "/usr/bin/python3 " + script + " " + data + (separate ? " 1" : " 0");
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        // Three floats of velocity per particle come first, then one rotational speed each: 4 x
        // 257 = 1028 floats.
        std::vector<float> model(4 * n);
        size_t got = std::fread(model.data(), 4, model.size(), pipe);
        // pclose waits for the script and returns its exit status, so the output is read before it
        // and the files are removed after it.
        EXPECT_EQ(0, pclose(pipe));
        std::remove(data.c_str());
        std::remove(script.c_str());
        // A script that failed or wrote too little stops the test here, before zeros left in the
        // vector are compared as results.
        ASSERT_EQ(model.size(), got);
        for (uint32_t i = 0; i < n; ++i)
        {
            const Vector3f expected(model[3 * i], model[3 * i + 1], model[3 * i + 2]);
            // The tolerance grows with the expected length and has a floor of 2e-5: a velocity of
            // length 8 may differ by 1.6e-4 in each component.
            const float tolerance = 2e-5f * std::max(1.0f, Magnitude(expected));
            EXPECT_NEAR(expected.x, ps.velocity[i].x, tolerance) << i << (separate ? " separate" : "");
            EXPECT_NEAR(expected.y, ps.velocity[i].y, tolerance) << i;
            EXPECT_NEAR(expected.z, ps.velocity[i].z, tolerance) << i;
            // The rotational speeds start after the 3n velocity floats, so particle 0's is at
            // index 771.
            EXPECT_NEAR(model[3 * n + i], ps.rotationalSpeed[i],
                        2e-5f * std::max(1.0f, std::fabs(model[3 * n + i])))
                << i;
        }
    }
}
