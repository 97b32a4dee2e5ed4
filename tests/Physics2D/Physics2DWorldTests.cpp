// The 2D layer's start-up, its settings and materials, and the fixed step: write-back in depth
// order, sleeping and disabled bodies, tilted transforms, the non-finite reset, interpolation and
// extrapolation under a test clock.

#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics2D.h"
#include "Runtime/Physics/Physics2D/PhysicsMaterial2D.h"
#include "tests/Physics2D/Physics2DTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ManagerTestSupport.h"

#include <box2d/box2d.h>

#include <cmath>
#include <limits>

using physics2dtest::Physics2DTest;

namespace
{
// NaN compares unequal to everything, itself included, so the tests use it only as an input and
// check for the finite value that replaces it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

Quaternionf AboutZ(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(0, 0, std::sin(half), std::cos(half));
}
} // namespace

TEST_F(Physics2DTest, StartUpMakesTheWorldGroundBodyAndFillsTheSlot)
{
    // The core reaches the 2D layer through this slot, so it must hold the same object as the
    // fixture's manager pointer.
    EXPECT_EQ(GetIPhysics2D(), manager);
    b2Body* ground = GetPhysics2DGroundBody();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->GetType(), b2_staticBody);
    // With the ground at the origin and unrotated, a shape attached to it can be given in world
    // coordinates.
    EXPECT_EQ(ground->GetPosition(), b2Vec2(0, 0));
    // The sixteen classes are known; the abstract ones make no objects.
    for (int classID : {19, 50, 53, 58, 60, 69, 61, 68, 230, 229, 231, 232, 233, 234, 235, 62})
        EXPECT_NE(FindClassCallbacks(classID), nullptr) << classID;
    // This reference is taken before the clean-up and used after it, so the entries have to
    // outlive the manager.
    const Physics2DLoopEntries& entries = GetPhysics2DLoopEntries();
    EXPECT_NE(entries.fixedUpdate, nullptr);
    EXPECT_NE(entries.interpolate, nullptr);
    // Data stored under the switch's old name reads into the new one.
    const RenamedFieldRegistry::OldNames* old =
        RenamedFieldRegistry::Get()->Find("Physics2DSettings", "m_ChangeStopsCallbacks");
    // Asserted rather than expected, because the pointer is dereferenced on the next line. The
    // lookup goes by the new field name and yields the set of old ones.
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->count("m_DeleteStopsCallbacks"), 1u);
    // Clean-up empties the core's slot; the next start-up fills it again.
    CleanupPhysics2D();
    EXPECT_EQ(GetIPhysics2D(), nullptr);
    EXPECT_EQ(GetPhysics2DWorld(), nullptr);
    entries.fixedUpdate(); // nothing without a manager
    InitializePhysics2D();
    // The fixture's pointer dates from before the clean-up, so it is fetched again before anything
    // else goes through it.
    manager = GetPhysics2DManager();
    EXPECT_EQ(GetIPhysics2D(), manager);
    // The new world has not seen the settings yet; AfterLoad is the call that hands them over, as
    // the gravity test below shows.
    settings->AfterLoad(0);
}

TEST_F(Physics2DTest, SettingsDefaultsAndClampsAsOneTable)
{
    // One row per tuning value: what a new object holds, what is written into it, and what remains
    // after the consistency check.
    struct Case
    {
        Physics2DSettings::Tuning which;
        float defaultValue;
        float stored;
        float loaded;
    };
    // The rows cover both limits and the values between. A velocity threshold of -5 rises to
    // 0.0001 and a correction of 2e6 drops to 1000000, while the penetration limit has its own
    // ceiling of 1. Infinity is not treated as a very large number: the Baumgarte scale goes back
    // to its default 0.2, not to a limit, and -infinity likewise gives the default 0.01.
    const Case cases[] = {
        {Physics2DSettings::kVelocityThreshold, 1.0f, -5.0f, 0.0001f},
        {Physics2DSettings::kMaxLinearCorrection, 0.2f, 2e6f, 1000000.0f},
        {Physics2DSettings::kMaxAngularCorrection, 8.0f, 0.0f, 0.0001f},
        {Physics2DSettings::kMaxTranslationSpeed, 100.0f, 5.0f, 5.0f},
        {Physics2DSettings::kMaxRotationSpeed, 360.0f, 1e9f, 1000000.0f},
        {Physics2DSettings::kMinPenetrationForPenalty, 0.01f, 2.0f, 1.0f},
        {Physics2DSettings::kBaumgarteScale, 0.2f, kInfinity, 0.2f},
        {Physics2DSettings::kBaumgarteTimeOfImpactScale, 0.75f, kNaN, 0.75f},
        {Physics2DSettings::kTimeToSleep, 0.5f, 0.25f, 0.25f},
        {Physics2DSettings::kLinearSleepTolerance, 0.01f, -kInfinity, 0.01f},
        {Physics2DSettings::kAngularSleepTolerance, 2.0f, 3.0f, 3.0f},
    };
    // The capture has to be in place before the loop. The rows holding infinity, NaN and -infinity
    // log one error each, which makes the 3 counted below.
    ovrintest::LogCapture log;
    for (const Case& c : cases)
    {
        // A new object for each row lets the default be read before any write, and keeps one row's
        // bad value from being reported again in the next.
        Physics2DSettings* fresh = CreateObjectFromCode<Physics2DSettings>();
        EXPECT_FLOAT_EQ(fresh->GetTuning(c.which), c.defaultValue) << c.which;
        fresh->SetTuning(c.which, c.stored);
        fresh->CheckConsistency();
        EXPECT_FLOAT_EQ(fresh->GetTuning(c.which), c.loaded) << c.which;
        Object::DeleteObject(fresh);
    }
    // A non-finite value becomes the default with an error, never a NaN that Box2D asserts on.
    EXPECT_EQ(log.CountMessagesContaining("must be finite"), 3u);
    EXPECT_EQ(settings->GetGravity(), Vector2f(0.0f, -9.81f));
    EXPECT_EQ(settings->GetVelocityIterations(), 8);
    EXPECT_EQ(settings->GetPositionIterations(), 3);
    EXPECT_TRUE(settings->GetRaycastsHitTriggers());
    EXPECT_TRUE(settings->GetRaycastsStartInColliders());
    EXPECT_FALSE(settings->GetChangeStopsCallbacks());
    ASSERT_EQ(settings->GetLayerCollisionMatrix().size(), 32u);
    // All 32 bits set in each of the 32 rows means that every pair of layers collides by default.
    for (uint32_t row : settings->GetLayerCollisionMatrix())
        EXPECT_EQ(row, 0xFFFFFFFFu);
}

// The settings are written out byte by byte in the order the loader reads them. A field added,
// removed or moved in the settings shifts everything after it, so this sequence has to change with
// it.
TEST_F(Physics2DTest, StoredSettingsLoadClampedWithEveryLayerRow)
{
    // The same count is stored for velocity and position iterations, so one expected value serves
    // both.
    struct Case
    {
        int32_t storedIterations;
        int loadedIterations;
    };
    // A damaged count would stall every step in the solver.
    const Case cases[] = {{0, 1}, {-5, 1}, {12, 12}, {0x7FFFFFFF, 1000}};
    for (const Case& c : cases)
    {
        ovrintest::ByteFixture bytes;
        bytes.Float(0).Float(-2);            // m_Gravity
        bytes.Int(0).Int(0);                 // m_DefaultMaterial
        bytes.Int(c.storedIterations).Int(c.storedIterations);
        // One float for each tuning value keeps the later fields at their right offsets; the 0.5
        // itself is not checked here.
        for (int i = 0; i < Physics2DSettings::kTuningCount; ++i)
            bytes.Float(0.5f);
        // The first and third flags are the opposite of their defaults (true and false), so the
        // checks below fail if the stored bytes were not read.
        bytes.Bool(false).Bool(true).Bool(true).Align(); // hit triggers, start inside, change stops
        // Row 0 is 0xFFFFFFF7, which clears bit 3 alone, and row 1 clears all its bits. The other
        // 30 rows are absent from the data and must come out as all ones.
        bytes.Int(2).Int(int32_t(0xFFFFFFF7u)).Int(0); // a matrix of two rows
        Physics2DSettings* loaded = CreateObjectFromCode<Physics2DSettings>();
        ovrintest::LoadFromBytes(*loaded, bytes.Bytes());
        EXPECT_EQ(loaded->GetVelocityIterations(), c.loadedIterations) << c.storedIterations;
        EXPECT_EQ(loaded->GetPositionIterations(), c.loadedIterations) << c.storedIterations;
        EXPECT_FALSE(loaded->GetRaycastsHitTriggers());
        EXPECT_TRUE(loaded->GetChangeStopsCallbacks());
        ASSERT_EQ(loaded->GetLayerCollisionMatrix().size(), 32u);
        EXPECT_TRUE(loaded->GetIgnoreLayerCollision(0, 3));
        EXPECT_TRUE(loaded->GetIgnoreLayerCollision(1, 20));
        // Layer 2 had no stored row, so this pair collides only if the missing rows were filled
        // with ones instead of zeros.
        EXPECT_FALSE(loaded->GetIgnoreLayerCollision(2, 20));
        Object::DeleteObject(loaded);
    }
}

TEST_F(Physics2DTest, LayerPairIsIgnoredWhenEitherRowClearsTheBit)
{
    // Only row 3 clears bit 5: the pair is ignored in both orders, whichever fixture Box2D puts
    // first (reading row A alone would make 5 against 3 collide).
    std::vector<uint32_t> matrix(32, 0xFFFFFFFFu);
    settings->SetIgnoreLayerCollision(3, 5, false);
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(3, 5));
    settings->SetIgnoreLayerCollision(3, 5, true);
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(3, 5));
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(5, 3));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(3, 4));
    ovrintest::LogCapture log;
    // A layer number out of range answers false, the same as a colliding pair, and only the logged
    // message tells the two apart.
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(40, 3));
    EXPECT_EQ(log.CountMessagesContaining("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"), 1u);

    // Two boxes on those layers fall through each other.
    Rigidbody2D& falling = AddBoxBody("falling", Vector3f(0, 2, 0));
    // The floor spans y from -0.5 to 0.5, so a body that had landed on it could not get below -1.
    BoxCollider2D& floor = AddStaticBox("floor", Vector3f(0, 0, 0), Vector2f(10, 1));
    // The layers are set after the colliders exist but before the first step, so the filter has to
    // use the layers the objects have by then.
    falling.GetGameObject().SetLayer(5);
    floor.GetGameObject().SetLayer(3);
    Step(100);
    EXPECT_LT(TransformOf(falling).GetPosition().y, -1.0f);
}

// Putting a body to sleep by hand makes a wake-up visible: whatever is awake after AfterLoad was
// woken by the gravity change, since no step runs in between.
TEST_F(Physics2DTest, GravityZeroWakesNobodyAnyOtherWakesBodiesThatFeelIt)
{
    Rigidbody2D& feels = AddBoxBody("feels", Vector3f(0, 0, 0));
    Rigidbody2D& floats = AddBoxBody("floats", Vector3f(5, 0, 0));
    // A gravity scale of 0 means that no gravity can move this body, so there is no reason to wake
    // it.
    floats.SetGravityScale(0.0f);
    feels.GetBody()->SetAwake(false);
    floats.GetBody()->SetAwake(false);
    settings->SetGravity(Vector2f(0, 0));
    settings->AfterLoad(0);
    EXPECT_TRUE(feels.IsSleeping());
    settings->SetGravity(Vector2f(1, 0));
    settings->AfterLoad(0);
    EXPECT_FALSE(feels.IsSleeping());
    EXPECT_TRUE(floats.IsSleeping());
    // The setter and AfterLoad together must also reach the Box2D world, not just the settings
    // object.
    EXPECT_EQ(GetPhysics2DWorld()->GetGravity(), b2Vec2(1, 0));
}

TEST_F(Physics2DTest, MaterialClampsAndNonFiniteValues)
{
    struct Case
    {
        float stored;
        float loaded;
    };
    // Below the range gives 0, above it gives 100000, and NaN gives the default 0.4. The setter
    // does this on its own: no consistency check is called in the loop.
    const Case cases[] = {{-1.0f, 0.0f}, {0.3f, 0.3f}, {2e5f, 100000.0f}, {kNaN, 0.4f}};
    ovrintest::LogCapture log;
    for (const Case& c : cases)
    {
        PhysicsMaterial2D* material = CreateObjectFromCode<PhysicsMaterial2D>();
        EXPECT_FLOAT_EQ(material->GetFriction(), 0.4f);
        EXPECT_FLOAT_EQ(material->GetBounciness(), 0.0f);
        material->SetFriction(c.stored);
        EXPECT_FLOAT_EQ(material->GetFriction(), c.loaded) << c.stored;
        Object::DeleteObject(material);
    }
    EXPECT_EQ(log.CountMessagesContaining("friction must be finite"), 1u);
}

// Bodies are listed in buckets by the depth of their transform, so that parents are written before
// children. The deepest object here has 69 ancestors, more than the last index of 63, and must
// share that last bucket instead of indexing past it.
TEST_F(Physics2DTest, SeventyLevelsDeepIsWrittenInTheLastBucket)
{
    GameObject* parent = nullptr;
    for (int depth = 0; depth < 70; ++depth)
        parent = &Make("level", Vector3f(0, 0, 0), parent);
    Rigidbody2D& deep = AddTo<Rigidbody2D>(*parent);
    Rigidbody2D& root = AddBoxBody("root", Vector3f(3, 0, 0));
    bool found = false;
    // Other bodies may share the last bucket, so the whole list is searched for the owner.
    for (ListNode<Rigidbody2D>* node = manager->GetBucket(63).First(); node != nullptr;
         node = manager->GetBucket(63).Next(*node))
        found |= node->GetOwner() == &deep;
    EXPECT_TRUE(found);
    EXPECT_NE(manager->GetBucket(0).First(), nullptr);
    EXPECT_EQ(manager->GetBucket(0).First()->GetOwner(), &root);
    Step();
    // Being listed is not enough: one step of gravity has to show up in the transform, which
    // proves that the last bucket is written back too.
    EXPECT_LT(TransformOf(deep).GetPosition().y, 0.0f);
}

TEST_F(Physics2DTest, SleepingAndDisabledBodiesAreNotWritten)
{
    Rigidbody2D& sleeping = AddBoxBody("sleeping", Vector3f(0, 0, 0));
    Rigidbody2D& disabled = AddBoxBody("disabled", Vector3f(5, 0, 0));
    sleeping.GetBody()->SetAwake(false);
    disabled.GetBody()->SetEnabled(false);
    // Moved behind the manager's back: an untouched transform keeps the moved value.
    sleeping.GetBody()->SetTransform(b2Vec2(1, 1), 0.0f);
    // Sleep is set again after the move, so the body enters the step asleep whatever the move did
    // to its state. Had it been written back, its transform would read (1, 1, 0).
    sleeping.GetBody()->SetAwake(false);
    Step(3);
    EXPECT_EQ(TransformOf(sleeping).GetPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(TransformOf(disabled).GetPosition(), Vector3f(5, 0, 0));
}

TEST_F(Physics2DTest, TiltedTransformKeepsItsTiltAndDepth)
{
    Rigidbody2D& body = AddBoxBody("tilted", Vector3f(0, 0, 4));
    // The sine and cosine take half the angle, so this is a tilt of 0.6 radians about x.
    const Quaternionf tilt(std::sin(0.3f), 0, 0, std::cos(0.3f)); // about x
    TransformOf(body).SetRotation(tilt);
    // The spin changes the body's angle during the step, so the write-back has a new rotation to
    // merge with the tilt.
    body.GetBody()->SetAngularVelocity(1.0f);
    body.SetGravityScale(0.0f);
    Step();
    const Quaternionf written = TransformOf(body).GetRotation();
    const float angle = body.GetBody()->GetAngle();
    // The expected value starts from the original tilt, not from the written rotation, so a lost
    // or distorted tilt shows up as a difference.
    const Quaternionf expected = ReplaceTwistAboutZ(tilt, angle);
    EXPECT_NEAR(written.x, expected.x, 1e-5f);
    EXPECT_NEAR(written.y, expected.y, 1e-5f);
    EXPECT_NEAR(written.z, expected.z, 1e-5f);
    EXPECT_NEAR(written.w, expected.w, 1e-5f);
    EXPECT_NEAR(AngleAboutZ(written), angle, 1e-5f);
    EXPECT_FLOAT_EQ(TransformOf(body).GetPosition().z, 4.0f);
}

TEST_F(Physics2DTest, NonFiniteSimulationResetsTheBodyWithOneWarning)
{
    Rigidbody2D& body = AddBoxBody("exploded", Vector3f(2, 3, 7));
    // What a solver blow-up leaves: Box2D itself never checks the velocities it integrates.
    body.GetBody()->SetLinearVelocity(b2Vec2(kInfinity, 0));
    // Box2D limits a step's translation by scaling the velocity by limit / length. For an infinite
    // velocity that ratio is 0, and infinity × 0 is NaN, so the position's x is NaN after the
    // step.
    ovrintest::LogCapture log;
    Step();
    EXPECT_EQ(log.CountMessagesContaining("Rigidbody2D reached a position or angle that is not a number"), 1u);
    // Only x and y come from the simulation and go back to 0; the depth of 7 belongs to the
    // transform and stays.
    EXPECT_EQ(TransformOf(body).GetPosition(), Vector3f(0, 0, 7));
    EXPECT_EQ(body.GetVelocity(), Vector2f(0, 0));
    EXPECT_NEAR(AngleAboutZ(TransformOf(body).GetRotation()), 0.0f, 1e-6f);
}

TEST_F(Physics2DTest, InterpolationClampsItsParameterExtrapolationDoesNot)
{
    settings->SetGravity(Vector2f(0, 0));
    settings->AfterLoad(0);
    Rigidbody2D& interpolated = AddBoxBody("interpolated", Vector3f(0, 0, 0));
    Rigidbody2D& extrapolated = AddBoxBody("extrapolated", Vector3f(0, 5, 0));
    Rigidbody2D& plain = AddBoxBody("plain", Vector3f(0, 10, 0));
    // 1 selects interpolation between the last two poses and 2 selects extrapolation from the
    // latest one; the third body keeps the default and must not react to Interpolate at all.
    interpolated.SetInterpolate(1);
    extrapolated.SetInterpolate(2);
    for (Rigidbody2D* body : {&interpolated, &extrapolated, &plain})
        body->SetVelocity(Vector2f(1, 0));
    // The first step builds the interpolated list; no body has a previous pose yet.
    Step();
    time->SetTime(0.0);
    manager->Interpolate();
    // Read after an Interpolate call that has nothing to blend from, so this is the plain pose of
    // the first step and serves as the blend's start.
    const float afterFirst = TransformOf(interpolated).GetPosition().x;
    EXPECT_FALSE(interpolated.HasPreviousPose());
    Step();
    EXPECT_TRUE(interpolated.HasPreviousPose());
    const float step = time->GetFixedDeltaTime();
    const float afterSecond = TransformOf(interpolated).GetPosition().x;
    const float plainX = TransformOf(plain).GetPosition().x;
    struct Case
    {
        double timeAfterStep; // in fixed steps
        float expectedInterpolated;
    };
    // The blend parameter is the time since the last fixed step divided by the step length. At
    // -0.5 it clamps to 0 and gives the older pose, at 0.5 it gives the midpoint, and at 2.0 it
    // clamps to 1 and gives the newer pose.
    const Case cases[] = {{-0.5, afterFirst}, {0.5, (afterFirst + afterSecond) * 0.5f}, {2.0, afterSecond}};
    for (const Case& c : cases)
    {
        time->SetTime(time->GetFixedTime() + c.timeAfterStep * step);
        manager->Interpolate();
        EXPECT_NEAR(TransformOf(interpolated).GetPosition().x, c.expectedInterpolated, 1e-5f) << c.timeAfterStep;
        // Both bodies start at x = 0 with speed 1, so the extrapolated one is at afterSecond plus
        // the elapsed time: two steps later it is two steps ahead, and at -0.5 it lies half a step
        // behind.
        EXPECT_NEAR(TransformOf(extrapolated).GetPosition().x, afterSecond + float(c.timeAfterStep) * step, 1e-5f)
            << c.timeAfterStep;
        EXPECT_FLOAT_EQ(TransformOf(plain).GetPosition().x, plainX);
    }
}

TEST_F(Physics2DTest, FixedStepOfTwoHundredthsMovesAtMostTwoUnits)
{
    // Box2D 2.4 compiles in a maximum translation of 2 units a step.
    settings->SetGravity(Vector2f(0, 0));
    settings->AfterLoad(0);
    Rigidbody2D& fast = AddBoxBody("fast", Vector3f(0, 0, 0));
    // 150 units a second over 0.02 s would be 3 units, so the limit of 2 has to act.
    fast.SetVelocity(Vector2f(150, 0));
    Step();
    EXPECT_FLOAT_EQ(TransformOf(fast).GetPosition().x, 2.0f);
}
