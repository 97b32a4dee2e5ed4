// The physics kit's capsule controllers: stepping up to the step offset and no higher, sliding
// along walls, the slope limit, the collision flags, hit reports and refused input.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "tests/Physics/PhysicsTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace PhysicsKit;
using physicstest::PhysicsKitTest;

// Walks capsule controllers over a flat ground box and a few obstacles, then compares their end
// positions, move flags and reported hits with values worked out from the capsule's size. The
// fixture makes the ground for each test and points each controller from AddController at one
// shared hit log, so a test that makes several moves clears the log before the move it wants to
// judge. Walk repeats one small move, and Foot turns the centre that a controller reports back
// into a foot height. Tests that loop over cases release the controller and any obstacle at the
// end of each pass, so that the next case starts from the same scene.
constexpr float kRadius = 0.5f;
constexpr float kHeight = 1.0f;
constexpr float kSkin = 0.08f;
constexpr uint32_t kAllGroups = 0xFFFFFFFFu;
constexpr float kPi = 3.14159265358979f;

// Keeps a copy of each shape hit, readable after Move has returned, and a pointer pair for each
// controller hit. The pairs hold bare pointers, which dangle once a controller in them is
// released.
struct HitLog : ControllerHitReport
{
    uint32_t OnShapeHit(const ControllerShapeHit& hit) override
    {
        shapeHits.push_back(hit);
        return 0;
    }
    uint32_t OnControllerHit(Controller& controller, Controller& other) override
    {
        controllerHits.push_back({&controller, &other});
        return 0;
    }
    std::vector<ControllerShapeHit> shapeHits;
    std::vector<std::pair<Controller*, Controller*>> controllerHits;
};

class PhysicsKitControllerTest : public PhysicsKitTest
{
protected:
    // The ground's top at y = 0.
    void SetUp() override
    {
        // The base fixture goes first, since the scene and AddBox come from it.
        PhysicsKitTest::SetUp();
        ground = AddBox({0, -0.5f, 0}, {50, 0.5f, 50});
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use ground
        // without checking it again.
        ASSERT_NE(ground, nullptr);
    }
    // A capsule whose feet rest the skin width above the height y.
    Controller* AddController(float x, float footY, float z, float stepOffset = 0.4f, float slopeLimit = 0.7071f)
    {
        CapsuleControllerDesc desc;
        desc.position[0] = x;
        // The height is that of the cylinder between the two round ends, so a capsule is kHeight +
        // 2 * kRadius = 2 tall. With footY = 0 the centre lies at 0.08 + 0.5 + 0.5 = 1.08.
        desc.position[1] = footY + kSkin + kRadius + 0.5f * kHeight;
        desc.position[2] = z;
        desc.radius = kRadius;
        desc.height = kHeight;
        desc.skinWidth = kSkin;
        desc.stepOffset = stepOffset;
        desc.slopeLimit = slopeLimit;
        // The log is a member of the fixture, so it is still alive when TearDown releases the
        // scene with any controller left in it.
        desc.callback = &hits;
        return scene->CreateCapsuleController(desc);
    }
    static Vec3 Position(const Controller& controller)
    {
        double p[3];
        controller.GetPosition(p);
        return Vec3{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
    }
    // Undoes the sum in AddController but leaves the skin in: a controller resting on y = 0
    // answers kSkin, not 0.
    static float Foot(const Controller& controller) { return Position(controller).y - 0.5f * kHeight - kRadius; }
    // Moves with a little gravity each time; answers the flags of every move or-ed together.
    static uint32_t Walk(Controller& controller, const Vec3& perMove, int moves)
    {
        // A set bit means that at least one move touched something on that side, not that the last
        // one did. The minimum distance passed is 0, so that short moves are not dropped.
        uint32_t all = 0;
        for (int i = 0; i < moves; ++i)
            all |= controller.Move(perMove, kAllGroups, 0.0f);
        return all;
    }
    // A ramp rising along +X from x = 0 at the given angle, its surface through the origin.
    Actor* AddRamp(float degrees)
    {
        const float angle = degrees * kPi / 180.0f;
        // A quaternion turning about Z holds the sine and cosine of half the angle: for 30 degrees
        // these are sin 15 = 0.259 and cos 15 = 0.966.
        const float half = 0.5f * angle;
        // The box's top face passes through the origin: its centre lies half a thickness below it.
        const float thickness = 0.5f;
        // Goes 10 up the slope and then half a thickness back along the surface normal (-sin,
        // cos). At 30 degrees the centre is about (8.91, 4.57), and as the box reaches 10 each way
        // along the slope, its top face begins at the origin.
        const Vec3 centre{10.0f * std::cos(angle) + thickness * std::sin(angle),
                          10.0f * std::sin(angle) - thickness * std::cos(angle), 0.0f};
        return AddBox(centre, {10.0f, thickness, 5.0f}, 0, Quat{0, 0, std::sin(half), std::cos(half)});
    }

    Actor* ground = nullptr;
    HitLog hits;
};

TEST_F(PhysicsKitControllerTest, ClimbsAStepBelowTheStepOffsetAndNotOneAbove)
{
    struct Case
    {
        float stepHeight;
        bool climbs;
    };
    // The step offset is 0.4, so one step lies 0.1 below it and the other 0.1 above.
    for (const Case& c : {Case{0.3f, true}, Case{0.5f, false}})
    {
        SCOPED_TRACE(c.stepHeight);
        // Stands on the ground and spans x = 1.5 to 4.5.
        Actor* step = AddBox({3.0f, 0.5f * c.stepHeight, 0}, {1.5f, 0.5f * c.stepHeight, 5});
        ASSERT_NE(step, nullptr);
        Controller* controller = AddController(0, 0, 0, 0.4f);
        ASSERT_NE(controller, nullptr);
        // Thirty moves of 0.1 cover 3 units when nothing holds the capsule, which ends it over the
        // middle of the step. The small downward part keeps pressing it onto whatever it stands
        // on.
        const uint32_t flags = Walk(*controller, {0.1f, -0.05f, 0}, 30);
        const Vec3 end = Position(*controller);
        if (c.climbs)
        {
            EXPECT_NEAR(Foot(*controller), c.stepHeight + kSkin, 0.02f);
            EXPECT_NEAR(end.x, 3.0f, 0.01f);
        }
        else
        {
            EXPECT_NEAR(Foot(*controller), kSkin, 0.02f);
            // Held at the step's face by its edge (the rounded bottom touches it first).
            EXPECT_GT(end.x, 1.5f - kRadius - kSkin - 0.02f);
            // With the bound above, this places the centre between 0.9 and 1.0. A square-edged
            // shape would stop at 0.92, a skin width off the face.
            EXPECT_LT(end.x, 1.5f - kRadius);
            EXPECT_NE(flags & kControllerCollisionSides, 0u);
        }
        // A final push straight down shows that the capsule stands on something in both cases, be
        // it the step or the ground.
        EXPECT_NE(controller->Move({0, -0.05f, 0}, kAllGroups, 0.0f) & kControllerCollisionDown, 0u);
        scene->ReleaseController(*controller);
        scene->ReleaseActor(*step);
    }
}

TEST_F(PhysicsKitControllerTest, SlidesAlongAWall)
{
    // A wall whose face is the plane z = 2, facing -Z.
    ASSERT_NE(AddBox({0, 2, 2.5f}, {20, 2, 0.5f}), nullptr);
    Controller* controller = AddController(0, 0, 0);
    ASSERT_NE(controller, nullptr);
    // Each move heads diagonally into the wall. Over 40 moves both x and z are asked to go 4
    // units, but z can reach only 2 - 0.5 - 0.08 = 1.42.
    const uint32_t flags = Walk(*controller, {0.1f, -0.01f, 0.1f}, 40);
    const Vec3 end = Position(*controller);
    EXPECT_NE(flags & kControllerCollisionSides, 0u);
    EXPECT_NEAR(end.z, 2.0f - kRadius - kSkin, 0.02f);
    // Sliding keeps the motion along the wall.
    EXPECT_NEAR(end.x, 4.0f, 0.05f);
    EXPECT_NEAR(Foot(*controller), kSkin, 0.02f);
}

TEST_F(PhysicsKitControllerTest, TheSlopeLimitDecidesWhatCanBeClimbed)
{
    struct Case
    {
        float degrees;
        float slopeLimit; // the cosine
        bool climbs;
    };
    const float cos45 = std::cos(45.0f * kPi / 180.0f);
    // A slope can be climbed when the cosine of its angle is not below the limit. With cos45 =
    // 0.707, 30 degrees (0.866) passes and 60 degrees (0.5) does not; a limit of 1 refuses even 30
    // degrees, and a limit of 0 lets 60 through.
    for (const Case& c : {Case{30, cos45, true}, Case{60, cos45, false}, Case{30, 1.0f, false}, Case{60, 0.0f, true}})
    {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees, limit " << c.slopeLimit);
        Actor* ramp = AddRamp(c.degrees);
        ASSERT_NE(ramp, nullptr);
        // The step offset is 0, so that stepping up cannot carry the capsule onto a ramp the slope
        // limit forbids.
        Controller* controller = AddController(-2.0f, 0, 0, 0.0f, c.slopeLimit);
        ASSERT_NE(controller, nullptr);
        // The moves ask for 4 units in all, about half of which go on reaching the ramp's foot at
        // x = 0.
        Walk(*controller, {0.1f, -0.05f, 0}, 40);
        const float rise = Foot(*controller) - kSkin;
        if (c.climbs)
            EXPECT_GT(rise, 0.5f);
        else
            EXPECT_LT(rise, 0.05f);
        scene->ReleaseController(*controller);
        scene->ReleaseActor(*ramp);
    }
}

TEST_F(PhysicsKitControllerTest, TheCollisionFlagsOfAMove)
{
    // A ceiling whose underside is y = 3.
    ASSERT_NE(AddBox({20, 3.5f, 0}, {2, 0.5f, 2}), nullptr);
    struct Case
    {
        const char* what;
        Vec3 start; // x, foot y, z
        Vec3 move;
        uint32_t flags;
    };
    for (const Case& c : {
             Case{"resting, pushed down", {0, 0, 0}, {0, -0.1f, 0}, kControllerCollisionDown},
             Case{"in the air", {0, 5, 0}, {0, -0.1f, 0}, 0u},
             Case{"landing", {0, 0.05f, 0}, {0, -0.2f, 0}, kControllerCollisionDown},
             Case{"against the ceiling", {20, 0, 0}, {0, 3, 0}, kControllerCollisionUp},
             Case{"no motion", {0, 0, 0}, {0, 0, 0}, 0u},
         })
    {
        SCOPED_TRACE(c.what);
        Controller* controller = AddController(c.start.x, c.start.y, c.start.z);
        ASSERT_NE(controller, nullptr);
        // Compares the whole value instead of testing one bit, so an extra flag fails the case as
        // well.
        EXPECT_EQ(controller->Move(c.move, kAllGroups, 0.0f), c.flags);
        // The landing case starts 0.05 above its resting height and asks for 0.2 down, so the move
        // has to be cut short at the skin width.
        if (c.flags == kControllerCollisionDown)
            EXPECT_NEAR(Foot(*controller), kSkin, 0.01f);
        // The capsule's top starts at 2.08 and must stop a skin width under the ceiling, at 2.92,
        // after 0.84 of the 3 units asked for.
        if (c.flags == kControllerCollisionUp)
            EXPECT_NEAR(Foot(*controller) + kHeight + 2 * kRadius, 3.0f - kSkin, 0.02f);
        scene->ReleaseController(*controller);
    }
}

TEST_F(PhysicsKitControllerTest, ReportsEachTouchedShapeOncePerMoveAndControllersApart)
{
    Actor* wall = AddBox({0, 2, 2.5f}, {20, 2, 0.5f});
    Controller* other = AddController(-3, 0, 0);
    Controller* controller = AddController(0, 0, 0);
    ASSERT_NE(controller, nullptr);
    // The other capsule stands at x = -3, so this one should stop near -3 + 1 + 0.08 = -1.92
    // instead of going all the way to -5.
    controller->Move({-5, -0.05f, 0}, kAllGroups, 0.0f);
    ASSERT_EQ(hits.controllerHits.size(), 1u);
    // The moving controller comes first in the report and the one it ran into second.
    EXPECT_EQ(hits.controllerHits[0].first, controller);
    EXPECT_EQ(hits.controllerHits[0].second, other);
    // The capsules keep the skin width apart.
    EXPECT_NEAR(Position(*controller).x - Position(*other).x, 2 * kRadius + kSkin, 0.02f);

    hits.shapeHits.clear();
    hits.controllerHits.clear();
    // Leads away from the other capsule, into the wall and down onto the ground at once, so two
    // shapes and no controller should be reported.
    controller->Move({0.2f, -0.05f, 3}, kAllGroups, 0.0f);
    EXPECT_TRUE(hits.controllerHits.empty());
    ASSERT_EQ(hits.shapeHits.size(), 2u); // the wall and the ground
    // The order of the two reports is not relied on, so the shapes are searched for.
    std::vector<Shape*> touched{hits.shapeHits[0].shape, hits.shapeHits[1].shape};
    EXPECT_NE(std::find(touched.begin(), touched.end(), wall->GetShapes()[0]), touched.end());
    EXPECT_NE(std::find(touched.begin(), touched.end(), ground->GetShapes()[0]), touched.end());
    for (const ControllerShapeHit& hit : hits.shapeHits)
    {
        EXPECT_EQ(hit.controller, controller);
        EXPECT_GT(hit.length, 0.0f);
    }
    const ControllerShapeHit& wallHit = hits.shapeHits[0].shape == wall->GetShapes()[0] ? hits.shapeHits[0]
                                                                                           : hits.shapeHits[1];
    // The normal points out of the wall towards the capsule, and the contact point lies on the
    // wall's face, not on the capsule's skin.
    EXPECT_NEAR(wallHit.worldNormal.z, -1.0f, 1e-3f);
    EXPECT_NEAR(wallHit.worldPosition.z, 2.0f, 0.01f);

    // A group left out of the mask is passed through.
    hits.shapeHits.clear();
    hits.controllerHits.clear();
    const Vec3 before = Position(*controller);
    // Clearing bit 0 hides group 0, which holds both the wall and the ground. The capsule goes the
    // full 3 units, from about z = 1.42 to 4.42, beyond the wall's back at z = 3.
    controller->Move({0, 0, 3}, kAllGroups & ~1u, 0.0f);
    EXPECT_NEAR(Position(*controller).z, before.z + 3, 1e-4f);
    EXPECT_TRUE(hits.shapeHits.empty());
}

TEST_F(PhysicsKitControllerTest, CollisionOffAndTheMinimumDistance)
{
    ASSERT_NE(AddBox({0, 2, 2.5f}, {20, 2, 0.5f}), nullptr);
    Controller* controller = AddController(0, 0, 0);
    ASSERT_NE(controller, nullptr);
    const Vec3 start = Position(*controller);
    // The move is 0.05 long, less than the minimum distance of 0.1, so it is dropped and the
    // capsule stays put.
    EXPECT_EQ(controller->Move({0, 0, 0.05f}, kAllGroups, 0.1f), 0u);
    EXPECT_NEAR(Position(*controller).z, start.z, 1e-6f);
    controller->SetCollision(false);
    // With collision off the whole displacement is applied, down through the ground and on through
    // the wall, with no flags and no reports.
    EXPECT_EQ(controller->Move({0, -1, 5}, kAllGroups, 0.0f), 0u);
    EXPECT_NEAR(Position(*controller).z, start.z + 5, 1e-5f);
    EXPECT_NEAR(Position(*controller).y, start.y - 1, 1e-5f);
    EXPECT_TRUE(hits.shapeHits.empty());
    // The controller's actor has to follow it, or queries against the scene would find the capsule
    // in its old place.
    EXPECT_NEAR(controller->GetActor()->GetGlobalPose().position.z, start.z + 5, 1e-5f);
}

TEST_F(PhysicsKitControllerTest, RefusesNonFiniteInput)
{
    Controller* controller = AddController(0, 0, 0);
    ASSERT_NE(controller, nullptr);
    const Vec3 start = Position(*controller);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    {
        ovrintest::LogCapture log;
        EXPECT_EQ(controller->Move({nan, 0, 0}, kAllGroups, 0.0f), 0u);
        EXPECT_EQ(controller->Move({0, inf, 0}, kAllGroups, 0.0f), 0u);
        EXPECT_TRUE(log.HasMessageContaining("controller displacement is not finite"));
        // One bad component refuses the whole position; x and y are compared exactly with the
        // start further down.
        const double bad[3]{0, std::nan(""), 0};
        EXPECT_FALSE(controller->SetPosition(bad));
        controller->SetRadius(nan);
        controller->SetHeight(-1);
        EXPECT_TRUE(log.HasMessageContaining("controller height must be positive"));
    }
    EXPECT_EQ(Position(*controller).x, start.x);
    EXPECT_EQ(Position(*controller).y, start.y);
    EXPECT_EQ(controller->GetRadius(), kRadius);
    EXPECT_EQ(controller->GetHeight(), kHeight);

    struct Case
    {
        const char* what;
        void (*change)(CapsuleControllerDesc&);
    };
    for (const Case& c : {
             Case{"NaN position", [](CapsuleControllerDesc& d) { d.position[1] = std::nan(""); }},
             Case{"zero radius", [](CapsuleControllerDesc& d) { d.radius = 0; }},
             Case{"infinite height", [](CapsuleControllerDesc& d) { d.height = std::numeric_limits<float>::infinity(); }},
             Case{"slope limit above 1", [](CapsuleControllerDesc& d) { d.slopeLimit = 1.5f; }},
             Case{"negative skin", [](CapsuleControllerDesc& d) { d.skinWidth = -0.1f; }},
             Case{"negative step", [](CapsuleControllerDesc& d) { d.stepOffset = -1; }},
         })
    {
        SCOPED_TRACE(c.what);
        CapsuleControllerDesc desc;
        // Each case changes one field of a fresh default description, so the cases do not affect
        // one another.
        c.change(desc);
        ovrintest::LogCapture log;
        EXPECT_EQ(scene->CreateCapsuleController(desc), nullptr);
        EXPECT_TRUE(log.HasMessageContaining("the capsule controller description is not valid"));
    }
    // The controller made at the start is the one counted; the refused descriptions must add none.
    EXPECT_EQ(scene->GetNbControllers(), 1u);
}

TEST_F(PhysicsKitControllerTest, ReleasingTakesTheActorAndTheSceneReleasesTheRest)
{
    // The ground is already in the scene, so the counts are compared with this baseline instead of
    // with 0.
    const uint32_t actors = scene->GetNbActors();
    Controller* controller = AddController(0, 0, 0);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(scene->GetNbActors(), actors + 1);
    EXPECT_EQ(scene->ControllerOfActor(*controller->GetActor()), controller);
    // An actor that belongs to no controller answers null.
    EXPECT_EQ(scene->ControllerOfActor(*ground), nullptr);
    scene->ReleaseController(*controller);
    EXPECT_EQ(scene->GetNbActors(), actors);
    EXPECT_EQ(scene->GetNbControllers(), 0u);
    // One left for the scene's release in TearDown (ASan checks nothing leaks).
    ASSERT_NE(AddController(0, 0, 0), nullptr);
}
} // namespace
