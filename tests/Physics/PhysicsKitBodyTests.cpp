// The physics kit's bodies: free fall against the integrator's closed form, resting contact and
// sleep, kinematic moves, forces, contact and trigger reports, and a stack stepped side by side
// with raw Bullet.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "tests/Physics/PhysicsTestSupport.h"
#include "tests/Physics/RawBulletPyramid.h"
#include "tests/Support/LogCapture.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace
{
using namespace PhysicsKit;
using PhysicsKit::RaycastHit;
using physicstest::PhysicsKitTest;

// Seconds per step, so 50 steps make one second.
constexpr float kStep = 0.02f;

// What a scene reported, one entry per callback.
struct RecordingReport : ContactReport, TriggerReport
{
    // The points are copied, but the actors are kept as plain pointers, which must not be followed
    // once the actor is released.
    void OnContactNotify(const ContactPair& pair, uint32_t events) override
    {
        contacts.push_back({pair.actors[0], pair.actors[1], events, pair.points});
    }
    void OnTrigger(Shape& triggerShape, Shape& otherShape, uint32_t status) override
    {
        triggers.push_back({&triggerShape, &otherShape, status});
    }
    struct Contact
    {
        Actor* first;
        Actor* second;
        uint32_t events;
        std::vector<ContactPoint> points;
    };
    struct Trigger
    {
        Shape* trigger;
        Shape* other;
        uint32_t status;
    };
    // Both lists grow over all steps until a test clears them.
    std::vector<Contact> contacts;
    std::vector<Trigger> triggers;
};

// The report is a member, so it stays alive through TearDown while the scene may still hold its
// address. Gravity is a round -10, which keeps the expected numbers simple.
class PhysicsKitBodyTest : public PhysicsKitTest
{
protected:
    void SetUp() override
    {
        PhysicsKitTest::SetUp();
        scene->SetGravity({0, -10, 0});
        scene->SetUserContactReport(&report);
        scene->SetUserTriggerReport(&report);
        // Actor group 1 reports start, end and touch with everything.
        for (uint16_t group = 0; group < 3; ++group)
            scene->SetActorGroupPairFlags(1, group, kNotifyOnStartTouch | kNotifyOnEndTouch | kNotifyOnTouch);
    }
    // FetchResults(true) waits for the step to end, so when this returns the poses are final and
    // the step's reports have been recorded.
    void Step(int count = 1, float seconds = kStep)
    {
        for (int i = 0; i < count; ++i)
        {
            scene->Simulate(seconds);
            scene->FetchResults(true);
        }
    }
    // The scene is given addresses of the local sphere and of the body, which may be the temporary
    // from the default argument. Both live until CreateActor has returned. The result is null when
    // the scene refuses the description.
    Actor* AddSphereBody(const Vec3& position, float radius, const BodyDesc& body = BodyDesc{})
    {
        SphereShapeDesc sphere;
        sphere.radius = radius;
        ActorDesc actor;
        actor.globalPose.position = position;
        actor.body = &body;
        actor.shapes.push_back(&sphere);
        return scene->CreateActor(actor);
    }
    // Centre at -0.5 and half height 0.5 put the top face at y = 0. Without a body the ground is
    // static.
    Actor* AddGround() { return AddBox({0, -0.5f, 0}, {20, 0.5f, 20}); }

    RecordingReport report;
};

TEST_F(PhysicsKitBodyTest, FreeFallFollowsTheSemiImplicitEulerClosedForm)
{
    // Velocity first, then position: after n steps v = g n dt and y = y0 + g dt^2 n (n + 1) / 2.
    BodyDesc body;
    body.angularDamping = 0.0f;
    Actor* actor = AddSphereBody({0, 100, 0}, 0.5f, body);
    ASSERT_NE(actor, nullptr);
    ASSERT_TRUE(actor->IsDynamic());
    for (int n = 1; n <= 100; ++n)
    {
        Step();
        // After one step this gives 100 - 0.004 = 99.996, after a hundred 100 - 20.2 = 79.8.
        // Moving by the old velocity first would give n (n - 1) and end at 80.2, far outside the
        // tolerance.
        const double expectedY = 100.0 - 10.0 * kStep * kStep * n * (n + 1) / 2.0;
        const double expectedV = -10.0 * kStep * n;
        ASSERT_NEAR(actor->GetGlobalPose().position.y, expectedY, 2e-4) << "step " << n;
        ASSERT_NEAR(actor->GetLinearVelocity().y, expectedV, 2e-5) << "step " << n;
        ASSERT_EQ(actor->GetGlobalPose().position.x, 0.0f);
    }
}

TEST_F(PhysicsKitBodyTest, GravityOffFrozenAxesAndKinematicBodiesDoNotFall)
{
    struct Row
    {
        const char* what;
        uint32_t flags;
        bool falls;
    };
    // Freezing works per axis, so a body frozen along x must still fall. The flags replace the
    // descriptor's defaults as a whole, which is why the plain row names one too.
    const Row rows[] = {
        {"plain", kBodyVisualization, true},
        {"gravity disabled", kBodyDisableGravity, false},
        {"frozen along y", kBodyFrozenPosY, false},
        {"frozen along x", kBodyFrozenPosX, true},
        {"kinematic", kBodyKinematic, false},
    };
    for (const Row& row : rows)
    {
        BodyDesc body;
        body.flags = row.flags;
        Actor* actor = AddSphereBody({0, 10, 0}, 0.5f, body);
        Step(10);
        EXPECT_EQ(actor->GetGlobalPose().position.y < 10.0f, row.falls) << row.what;
        // Released so that the next row's sphere does not start inside this one.
        scene->ReleaseActor(*actor);
    }
}

TEST_F(PhysicsKitBodyTest, ABoxRestsOnTheGroundFallsAsleepAndReportsStartTouchThenEnd)
{
    Actor* ground = AddGround();
    BodyDesc body;
    // Centre 0.5 and half height 0.5 put the box exactly on the ground, so contact begins at once.
    Actor* box = AddBox({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 0, {0, 0, 0, 1}, &body);
    ASSERT_NE(box, nullptr);
    // Before the first step, since group 1 is what makes the pair report and the start of the
    // touch is reported once.
    box->SetGroup(1);
    // The second argument is the mass the body ends up with.
    box->UpdateMassFromShapes(0.0f, 1.0f);
    Step(150);
    EXPECT_NEAR(box->GetGlobalPose().position.y, 0.5f, 0.02f);
    EXPECT_LT(std::fabs(box->GetLinearVelocity().y), 0.05f);
    EXPECT_TRUE(box->IsSleeping());
    ASSERT_FALSE(report.contacts.empty());
    EXPECT_EQ(report.contacts[0].events, kNotifyOnStartTouch);
    // From the second report on there may be nothing but touches. An end or a second start would
    // mean the resting box lost contact for a moment.
    for (size_t i = 1; i < report.contacts.size(); ++i)
        ASSERT_EQ(report.contacts[i].events, kNotifyOnTouch) << i;
    // The ground is the second side: its normal points up into the box.
    const RecordingReport::Contact& first = report.contacts[0];
    // The test accepts the pair in either order. The normal points towards the first actor, so it
    // is +1 in y when the box comes first and -1 when the ground does.
    const bool boxFirst = first.first == box;
    EXPECT_EQ(boxFirst ? first.second : first.first, ground);
    ASSERT_FALSE(first.points.empty());
    EXPECT_NEAR(first.points[0].normal.y, boxFirst ? 1.0f : -1.0f, 1e-4f);
    report.contacts.clear();
    box->SetGlobalPosition({0, 50, 0});
    // The box is asleep by now, so it is woken before the step that has to notice the lost
    // contact.
    box->WakeUp(0.4f);
    Step();
    ASSERT_EQ(report.contacts.size(), 1u);
    EXPECT_EQ(report.contacts[0].events, kNotifyOnEndTouch);
    // Nothing touches any more, so the end carries no points.
    EXPECT_TRUE(report.contacts[0].points.empty());
}

TEST_F(PhysicsKitBodyTest, PairsOfUnreportingGroupsAndReleasedActorsReportNothing)
{
    AddGround();
    Actor* quiet = AddSphereBody({0, 0.5f, 0}, 0.5f);
    Step(3);
    EXPECT_TRUE(report.contacts.empty()); // group 0 with group 0
    Actor* loud = AddSphereBody({5, 0.5f, 0}, 0.5f);
    loud->SetGroup(1);
    Step();
    // One actor in group 1 is enough for the pair to report. The two spheres are 5 apart, so the
    // ground is the single thing this one touches.
    ASSERT_EQ(report.contacts.size(), 1u);
    report.contacts.clear();
    // Releasing an actor in contact must not send an end report, which would name an actor that is
    // gone.
    scene->ReleaseActor(*loud);
    Step();
    EXPECT_TRUE(report.contacts.empty());
    (void)quiet;
}

TEST_F(PhysicsKitBodyTest, ATriggerReportsEnterStayAndLeaveAndNeverPushes)
{
    BoxShapeDesc zone;
    zone.dimensions = {2, 0.5f, 2};
    // Added to the default flags, which stay set.
    zone.shapeFlags |= kShapeTriggerEnable;
    ActorDesc zoneActor;
    zoneActor.shapes.push_back(&zone);
    Actor* trigger = scene->CreateActor(zoneActor);
    ASSERT_NE(trigger, nullptr);
    BodyDesc body;
    body.linearVelocity = {0, -5, 0};
    // The ball's underside starts at 0.95, above the zone's top at 0.5, so the ball is seen to
    // enter and does not begin inside.
    Actor* ball = AddSphereBody({0, 1.2f, 0}, 0.25f, body);
    std::vector<uint32_t> statuses;
    for (int i = 0; i < 40; ++i)
    {
        Step();
        // Moved over after each step, so the statuses of all 40 steps stand in the order they
        // happened.
        for (const RecordingReport::Trigger& entry : report.triggers)
        {
            EXPECT_EQ(entry.trigger, trigger->GetShapes()[0]);
            EXPECT_EQ(entry.other, ball->GetShapes()[0]);
            statuses.push_back(entry.status);
        }
        report.triggers.clear();
    }
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses.front(), kShapeTriggerOnEnter);
    EXPECT_EQ(statuses.back(), kShapeTriggerOnLeave);
    // Written as i + 1 < size so that the last entry, the leave, is left out without subtracting
    // from an unsigned size.
    for (size_t i = 1; i + 1 < statuses.size(); ++i)
        EXPECT_EQ(statuses[i], kShapeTriggerOnStay);
    // It fell straight through.
    EXPECT_LT(ball->GetGlobalPose().position.y, -1.0f);
}

TEST_F(PhysicsKitBodyTest, KinematicMovesReachTheirTargetAndPushWhatIsInTheWay)
{
    BodyDesc kinematic;
    kinematic.flags |= kBodyKinematic;
    Actor* paddle = AddBox({0, 0, 0}, {0.5f, 0.5f, 0.5f}, 0, {0, 0, 0, 1}, &kinematic);
    BodyDesc free;
    free.flags |= kBodyDisableGravity;
    Actor* ball = AddSphereBody({1.2f, 0, 0}, 0.25f, free);
    for (int i = 1; i <= 20; ++i)
    {
        // The target moves 0.05 per step. The paddle's face is half a unit ahead of its centre and
        // the ball's near side is at 0.95, so they meet at about the ninth step, when the centre
        // reaches 0.45.
        paddle->MoveGlobalPosition({0.05f * i, 0, 0});
        Step();
        // Checked after each single step: the move is complete within the step that follows it,
        // and the ball in the way does not hold the paddle back.
        ASSERT_NEAR(paddle->GetGlobalPose().position.x, 0.05f * i, 1e-5f);
    }
    EXPECT_GT(ball->GetGlobalPose().position.x, 1.2f);
    // A move of a body that is not kinematic is refused.
    ovrintest::LogCapture log;
    ball->MoveGlobalPosition({9, 9, 9});
    EXPECT_TRUE(log.HasMessageContaining("a move needs a kinematic body"));
}

TEST_F(PhysicsKitBodyTest, ForcesFollowTheirModesAndLocalOnesTheBodysAxes)
{
    BodyDesc body;
    body.mass = 2.0f;
    body.flags |= kBodyDisableGravity;
    body.angularDamping = 0.0f;
    struct Row
    {
        const char* what;
        ForceMode mode;
        bool local;
        float expectedVelocityX; // after one step of a (0, 0, 4) push on a body turned +90 about Y
        float expectedVelocityZ;
    };
    // With mass 2 and a push of 4, a force gives 4 / 2 * 0.02 = 0.04 and an acceleration, which
    // ignores mass, 4 * 0.02 = 0.08. An impulse gives 4 / 2 = 2 and a velocity change the full 4,
    // both regardless of the step length.
    const Row rows[] = {
        {"force", kForce, false, 0.0f, 4.0f / 2.0f * kStep},
        {"acceleration", kAcceleration, false, 0.0f, 4.0f * kStep},
        {"impulse", kImpulse, false, 0.0f, 2.0f},
        {"velocity change", kVelocityChange, false, 0.0f, 4.0f},
        {"local velocity change", kVelocityChange, true, 4.0f, 0.0f},
        {"local impulse", kImpulse, true, 2.0f, 0.0f},
    };
    // The sine and cosine of 45 degrees, which as y and w of a quaternion make a turn of 90
    // degrees about Y. It takes the body's z axis to the world's x axis, where the local pushes
    // must show.
    const float half = std::sqrt(0.5f);
    for (const Row& row : rows)
    {
        Actor* actor = AddSphereBody({0, 0, 0}, 0.5f, body);
        actor->SetGlobalOrientationQuat({0, half, 0, half});
        if (row.local)
            actor->AddLocalForce({0, 0, 4}, row.mode, true);
        else
            actor->AddForce({0, 0, 4}, row.mode, true);
        Step();
        EXPECT_NEAR(actor->GetLinearVelocity().x, row.expectedVelocityX, 1e-4f) << row.what;
        EXPECT_NEAR(actor->GetLinearVelocity().z, row.expectedVelocityZ, 1e-4f) << row.what;
        scene->ReleaseActor(*actor);
    }
    // Kinematic bodies take no push.
    BodyDesc kinematic = body;
    kinematic.flags |= kBodyKinematic;
    Actor* still = AddSphereBody({0, 0, 0}, 0.5f, kinematic);
    still->AddForce({0, 0, 4}, kVelocityChange, true);
    // Read without a step, since the push itself would already have changed the velocity.
    EXPECT_EQ(still->GetLinearVelocity().z, 0.0f);
}

TEST_F(PhysicsKitBodyTest, BadBodyValuesAreRefusedAndNothingNonFiniteReachesBullet)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* what;
        // Writes the bad value into one field. The lambdas below capture nothing, so they convert
        // to this plain function pointer.
        void (*spoil)(BodyDesc&, float);
        bool negativeRefused;
    };
    const Row rows[] = {
        {"mass", [](BodyDesc& d, float v) { d.mass = v; }, true},
        {"linear damping", [](BodyDesc& d, float v) { d.linearDamping = v; }, true},
        {"angular damping", [](BodyDesc& d, float v) { d.angularDamping = v; }, true},
        {"velocity", [](BodyDesc& d, float v) { d.linearVelocity.x = v; }, false},
        {"inertia", [](BodyDesc& d, float v) { d.massSpaceInertia.y = v; }, true},
    };
    ovrintest::LogCapture log;
    for (const Row& row : rows)
        for (float value : {nan, inf, -1.0f})
        {
            // A negative velocity is an ordinary one, so that row tries just NaN and infinity.
            if (value < 0.0f && !row.negativeRefused)
                continue;
            BodyDesc body;
            row.spoil(body, value);
            EXPECT_EQ(AddSphereBody({0, 0, 0}, 0.5f, body), nullptr) << row.what << " " << value;
        }
    Actor* actor = AddSphereBody({0, 3, 0}, 0.5f);
    // The same values again through the setters of a live actor. None of them may stick, as the
    // mass, damping and pose checks below show.
    for (float value : {nan, inf})
    {
        actor->SetMass(value);
        actor->SetLinearDamping(value);
        actor->SetAngularDamping(value);
        actor->SetLinearVelocity({value, 0, 0});
        actor->AddForce({0, value, 0}, kForce, true);
        actor->AddTorque({0, value, 0}, kImpulse, true);
        actor->MoveGlobalPosition({value, 0, 0});
    }
    actor->SetMass(0.0f);
    // Outside the named modes, so it has to be refused with a message and not taken for one of
    // them.
    actor->AddForce({1, 0, 0}, static_cast<ForceMode>(9), true);
    EXPECT_EQ(actor->GetMass(), 1.0f);
    EXPECT_EQ(actor->GetLinearDamping(), 0.0f);
    // One step, so that a bad value that had slipped through would have spread into the pose.
    Step();
    const Pose pose = actor->GetGlobalPose();
    EXPECT_TRUE(std::isfinite(pose.position.x) && std::isfinite(pose.position.y) && std::isfinite(pose.rotation.w));
    EXPECT_TRUE(log.HasMessageContaining("unknown force mode"));
}

TEST_F(PhysicsKitBodyTest, MassFromShapesSpreadsOverSolidShapesOnly)
{
    BodyDesc body;
    Actor* actor = AddBox({0, 0, 0}, {1, 0.5f, 0.25f}, 0, {0, 0, 0, 1}, &body);
    ASSERT_TRUE(actor->UpdateMassFromShapes(0.0f, 12.0f));
    // A solid box: m (b^2 + c^2) / 12 about each axis of full edges (2, 1, 0.5).
    const Vec3 inertia = actor->GetMassSpaceInertiaTensor();
    // The box was given as half extents (1, 0.5, 0.25). With mass 12 the division by 12 cancels,
    // leaving 1.25, 4.25 and 5.
    EXPECT_NEAR(inertia.x, 12.0f * (1.0f + 0.25f) / 12.0f, 1e-5f);
    EXPECT_NEAR(inertia.y, 12.0f * (4.0f + 0.25f) / 12.0f, 1e-5f);
    EXPECT_NEAR(inertia.z, 12.0f * (4.0f + 1.0f) / 12.0f, 1e-5f);
    EXPECT_EQ(actor->GetMass(), 12.0f);
    // A trigger is not solid, so the actor's one shape no longer counts and there is nothing to
    // spread the mass over.
    actor->GetShapes()[0]->SetFlag(kShapeTriggerEnable, true);
    ovrintest::LogCapture log;
    EXPECT_FALSE(actor->UpdateMassFromShapes(0.0f, 12.0f));
}

TEST_F(PhysicsKitBodyTest, ABodysShapesComeAndGoAndRaysFindTheirOwnPoses)
{
    BodyDesc body;
    body.flags |= kBodyDisableGravity;
    Actor* actor = AddSphereBody({0, 0, 0}, 0.5f, body);
    BoxShapeDesc offset;
    offset.dimensions = {0.5f, 0.5f, 0.5f};
    // Relative to the actor, so once the actor stands at (0, 2, 0) the box is centred at (3, 2, 0)
    // with its top at 2.5. The sphere of radius 0.5 does not reach the ray at x = 3.
    offset.localPose.position = {3, 0, 0};
    Shape* box = actor->CreateShape(offset);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(actor->GetNbShapes(), 2u);
    actor->SetGlobalPosition({0, 2, 0});
    RaycastHit hit;
    Shape* found = scene->RaycastClosestShape({3, 10, 0}, {0, -1, 0}, kAllShapes, hit, 0xFFFFFFFFu, 100.0f, kRaycastAll);
    EXPECT_EQ(found, box);
    EXPECT_NEAR(hit.worldImpact.y, 2.5f, 1e-5f);
    EXPECT_NEAR(box->GetGlobalPose().position.x, 3.0f, 1e-6f);
    // The box pointer must not be used after this. The same ray now has to find nothing.
    actor->ReleaseShape(*box);
    EXPECT_EQ(actor->GetNbShapes(), 1u);
    EXPECT_EQ(scene->RaycastClosestShape({3, 10, 0}, {0, -1, 0}, kAllShapes, hit, 0xFFFFFFFFu, 100.0f, kRaycastAll),
              nullptr);
}

TEST_F(PhysicsKitBodyTest, SavingABodyKeepsItsVelocityAndSleepForTheNextActor)
{
    Actor* actor = AddSphereBody({0, 0, 0}, 0.5f);
    actor->SetLinearVelocity({1, 2, 3});
    actor->RaiseBodyFlag(kBodyFrozenRotY);
    BodyDesc saved;
    actor->SaveBodyToDesc(saved);
    EXPECT_EQ(saved.linearVelocity.z, 3.0f);
    EXPECT_TRUE((saved.flags & kBodyFrozenRotY) != 0);
    Actor* again = AddSphereBody({0, 0, 0}, 0.5f, saved);
    EXPECT_EQ(again->GetLinearVelocity().y, 2.0f);
    again->PutToSleep();
    EXPECT_TRUE(again->IsSleeping());
    // Saved a second time, now asleep, so the actor made from the description starts asleep as
    // well.
    again->SaveBodyToDesc(saved);
    EXPECT_TRUE(AddSphereBody({5, 0, 0}, 0.5f, saved)->IsSleeping());
}

// A pyramid of boxes stepped through the kit and with the same raw Bullet calls: identical poses,
// and the touching pairs are the raw world's manifolds with points.
TEST_F(PhysicsKitBodyTest, APyramidMatchesRawBulletPoseForPoseAndPairForPair)
{
    constexpr int kSteps = 120;
    const std::vector<Vec3> positions = physicstest::PyramidPositions(6);
    scene->SetGravity({0, -10, 0});
    Actor* ground = AddBox({0, -0.5f, 0}, {200, 0.5f, 200});
    // Ground and boxes are all in group 1, so every touching pair is reported and can be compared
    // with the raw world.
    ground->SetGroup(1);
    std::vector<Actor*> bodies;
    for (const Vec3& position : positions)
    {
        BodyDesc body;
        Actor* actor = AddBox(position, {0.5f, 0.5f, 0.5f}, 0, {0, 0, 0, 1}, &body);
        actor->SetGroup(1);
        actor->UpdateMassFromShapes(0.0f, 1.0f);
        bodies.push_back(actor);
    }
    physicstest::RawBulletPyramid raw(positions, -10.0f, *sdk);
    // Ground at index 0, then the bodies in the order of the positions. The kit's list is built
    // the same way, so equal indices mean the same object in both worlds.
    std::vector<const btCollisionObject*> rawObjects{&raw.groundObject};
    for (auto& body : raw.bodies)
        rawObjects.push_back(body.get());
    std::vector<const Actor*> kitActors{ground};
    kitActors.insert(kitActors.end(), bodies.begin(), bodies.end());
    // An item that is not in the list gets the list's size as its index, which matches no object
    // in it.
    auto indexOf = [](const auto& list, const auto* item) {
        return static_cast<int>(std::find(list.begin(), list.end(), item) - list.begin());
    };
    for (int step = 0; step < kSteps; ++step)
    {
        // Cleared first, so the pairs compared below come from this step alone.
        report.contacts.clear();
        Step();
        raw.Step(kStep);
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            const Pose pose = bodies[i]->GetGlobalPose();
            const btTransform& transform = raw.bodies[i]->getWorldTransform();
            // Exact equality and no tolerance: the same Bullet calls on the same input give the
            // same bits, so an extra or reordered operation in the kit would show here.
            ASSERT_EQ(pose.position.x, transform.getOrigin().x()) << "step " << step << " body " << i;
            ASSERT_EQ(pose.position.y, transform.getOrigin().y()) << "step " << step << " body " << i;
            ASSERT_EQ(pose.position.z, transform.getOrigin().z()) << "step " << step << " body " << i;
            ASSERT_EQ(pose.rotation.w, transform.getRotation().w()) << "step " << step << " body " << i;
        }
        std::set<std::pair<int, int>> kitPairs, rawPairs;
        for (const RecordingReport::Contact& contact : report.contacts)
            if ((contact.events & kNotifyOnEndTouch) == 0)
            {
                const int a = indexOf(kitActors, contact.first), b = indexOf(kitActors, contact.second);
                // Smaller index first, since the two worlds may name the same pair in opposite
                // order.
                kitPairs.insert({std::min(a, b), std::max(a, b)});
            }
        for (int m = 0; m < raw.dispatcher.getNumManifolds(); ++m)
        {
            const btPersistentManifold* manifold = raw.dispatcher.getManifoldByIndexInternal(m);
            // Bullet also keeps manifolds for pairs that are merely near each other, and those
            // hold no points.
            if (manifold->getNumContacts() == 0)
                continue;
            const int a = indexOf(rawObjects, manifold->getBody0()), b = indexOf(rawObjects, manifold->getBody1());
            rawPairs.insert({std::min(a, b), std::max(a, b)});
        }
        ASSERT_EQ(kitPairs, rawPairs) << "step " << step;
    }
}
} // namespace
