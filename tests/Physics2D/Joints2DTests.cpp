// The 2D joints: the Box2D joint each kind builds from its settings, limits put in order, maximum
// distance only, the wheel's axis, anchors under scale, rebuilds keeping the rest angle, world
// anchors, self-connection and bad anchors.

#include "Runtime/Physics/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics/Physics2D/WheelJoint2D.h"
#include "tests/Physics2D/Physics2DTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <box2d/box2d.h>

#include <cmath>
#include <functional>
#include <limits>

using physics2dtest::Physics2DTest;

namespace
{
// Radians in one degree: the joint settings take degrees while Box2D's getters answer in radians,
// so 30 degrees is compared as about 0.5236.
constexpr float kDegrees = 0.017453292f;
}

// The Box2D joint is fetched only after both setters have run, so the checks hold whether a setter
// edits the joint in place or replaces it.
TEST_F(Physics2DTest, HingeLimitsAreOrderedAndMotorIsInRadians)
{
    Rigidbody2D& body = AddBoxBody("hinged", Vector3f(0, 0, 0));
    HingeJoint2D& hinge = AddTo<HingeJoint2D>(body.GetGameObject());
    ASSERT_NE(hinge.GetJoint(), nullptr);
    // Without a connected body the hinge is tied to the world's shared ground body, which takes
    // Box2D's second place.
    EXPECT_EQ(hinge.GetJoint()->GetBodyB(), GetPhysics2DGroundBody());
    JointAngleLimits2D limits;
    // The limits come in the wrong order, 30 above -30, and are swapped on the way to Box2D, which
    // needs lower <= upper: it gets about -0.5236 and 0.5236.
    limits.m_LowerAngle = 30;
    limits.m_UpperAngle = -30;
    hinge.SetLimits(true, limits);
    JointMotor2D motor;
    motor.m_MotorSpeed = 90;
    motor.m_MaximumMotorForce = 5;
    hinge.SetMotor(true, motor);
    const auto* joint = static_cast<const b2RevoluteJoint*>(hinge.GetJoint());
    ASSERT_EQ(joint->GetType(), e_revoluteJoint);
    EXPECT_FLOAT_EQ(joint->GetLowerLimit(), -30 * kDegrees);
    EXPECT_FLOAT_EQ(joint->GetUpperLimit(), 30 * kDegrees);
    EXPECT_TRUE(joint->IsLimitEnabled());
    EXPECT_FLOAT_EQ(joint->GetMotorSpeed(), 90 * kDegrees);
    // Only the speed is converted, 90 degrees to about 1.5708 radians; the maximum force passes
    // through unchanged as a torque.
    EXPECT_FLOAT_EQ(joint->GetMaxMotorTorque(), 5);
}

// A slider does not swap reversed limits as a hinge does. The upper one is raised to the lower, so
// 2 and -1 become 2 and 2.
TEST_F(Physics2DTest, SliderUpperBelowLowerLoadsAsTheLowerAndAxisFollowsTheAngle)
{
    Rigidbody2D& body = AddBoxBody("slider", Vector3f(0, 0, 0));
    SliderJoint2D& slider = AddTo<SliderJoint2D>(body.GetGameObject());
    JointTranslationLimits2D limits;
    limits.m_LowerTranslation = 2;
    limits.m_UpperTranslation = -1;
    slider.SetLimits(true, limits);
    EXPECT_FLOAT_EQ(slider.GetLimits().m_UpperTranslation, 2.0f);
    // The axis is (cos, sin) of the angle, so 90 degrees gives (0, 1). The checks allow a small
    // error because the cosine of a rounded right angle is not exactly zero.
    slider.SetAngle(90);
    const auto* joint = static_cast<const b2PrismaticJoint*>(slider.GetJoint());
    ASSERT_EQ(joint->GetType(), e_prismaticJoint);
    EXPECT_FLOAT_EQ(joint->GetLowerLimit(), 2.0f);
    EXPECT_FLOAT_EQ(joint->GetUpperLimit(), 2.0f);
    EXPECT_NEAR(joint->GetLocalAxisA().x, 0.0f, 1e-6f);
    EXPECT_NEAR(joint->GetLocalAxisA().y, 1.0f, 1e-6f);
}

TEST_F(Physics2DTest, DistanceJointsAndSpringsOverBox2DsDistanceJoint)
{
    struct Case
    {
        const char* name;
        // When true, the lower length drops to Box2D's smallest, so the bodies may come closer
        // than the set distance but not go beyond it.
        bool maxOnly;
        float minLength;
        float maxLength;
    };
    // Box2D keeps a minimum length of at least its linear slop.
    const Case cases[] = {{"fixed length", false, 2.0f, 2.0f}, {"maximum only", true, b2_linearSlop, 2.0f}};
    for (const Case& c : cases)
    {
        Rigidbody2D& body = AddBoxBody(c.name, Vector3f(0, 0, 0));
        DistanceJoint2D& distance = AddTo<DistanceJoint2D>(body.GetGameObject());
        distance.SetDistance(2.0f);
        distance.SetMaxDistanceOnly(c.maxOnly);
        const auto* joint = static_cast<const b2DistanceJoint*>(distance.GetJoint());
        ASSERT_EQ(joint->GetType(), e_distanceJoint) << c.name;
        EXPECT_FLOAT_EQ(joint->GetMinLength(), c.minLength) << c.name;
        EXPECT_FLOAT_EQ(joint->GetMaxLength(), c.maxLength) << c.name;
        // Zero stiffness means no spring acts: equal lengths hold the distance rigidly, and
        // unequal ones act as plain limits.
        EXPECT_FLOAT_EQ(joint->GetStiffness(), 0.0f) << c.name;
    }
    // Maximum only: a body falling from the anchor stops 2 below it, one pushed up stays closer.
    Rigidbody2D& rope = AddBoxBody("rope", Vector3f(10, 0, 0));
    DistanceJoint2D& tether = AddTo<DistanceJoint2D>(rope.GetGameObject());
    // The anchor is a world point at the body's own start, so the tether begins slack at length 0
    // and only tightens once the body has fallen 2. At x = 10 it also hangs clear of the boxes
    // made at the origin.
    tether.SetConnectedAnchor(Vector2f(10, 0));
    tether.SetDistance(2.0f);
    tether.SetMaxDistanceOnly(true);
    Step(150);
    EXPECT_NEAR(TransformOf(rope).GetPosition().y, -2.0f, 0.05f);

    Rigidbody2D& sprung = AddBoxBody("sprung", Vector3f(0, 5, 0));
    SpringJoint2D& spring = AddTo<SpringJoint2D>(sprung.GetGameObject());
    // The second value is the damping ratio and the third the frequency in hertz, as the call to
    // Box2D's helper below shows.
    spring.SetSpring(1.0f, 0.5f, 3.0f);
    const auto* joint = static_cast<const b2DistanceJoint*>(spring.GetJoint());
    float stiffness = 0, damping = 0;
    // Box2D's stiffness depends on the masses of both bodies, so the expected values are worked
    // out from the real ones. With a mass of 1, 3 Hz gives a stiffness of about 355.3 and, at
    // ratio 0.5, a damping of about 18.85.
    b2LinearStiffness(stiffness, damping, 3.0f, 0.5f, sprung.GetBody(), GetPhysics2DGroundBody());
    EXPECT_FLOAT_EQ(joint->GetStiffness(), stiffness);
    EXPECT_FLOAT_EQ(joint->GetDamping(), damping);
}

TEST_F(Physics2DTest, WheelNeedsAConnectedBodyAndItsAxisIsAtTheAngle)
{
    Rigidbody2D& car = AddBoxBody("car", Vector3f(0, 0, 0));
    Rigidbody2D& wheel = AddBoxBody("wheel", Vector3f(0, -1, 0));
    WheelJoint2D& joint = AddTo<WheelJoint2D>(car.GetGameObject());
    // A wheel does not fall back on the ground body as the hinge does; until a connected body is
    // set there is no Box2D joint, and the getter answers null.
    EXPECT_EQ(joint.GetJoint(), nullptr);
    joint.SetConnectedBody(PPtr<Rigidbody2D>(&wheel));
    ASSERT_NE(joint.GetJoint(), nullptr);
    auto* built = static_cast<b2WheelJoint*>(joint.GetJoint());
    // No angle has been set, so this is the default axis: straight up in the frame of the joint's
    // own body.
    EXPECT_NEAR(built->GetLocalAxisA().x, 0.0f, 1e-6f);
    EXPECT_NEAR(built->GetLocalAxisA().y, 1.0f, 1e-6f);
    EXPECT_EQ(built->GetBodyB(), wheel.GetBody());
}

TEST_F(Physics2DTest, AnchorsFollowScaleAndRebuildsKeepTheRestAngle)
{
    Rigidbody2D& body = AddBoxBody("arm", Vector3f(0, 0, 0));
    HingeJoint2D& hinge = AddTo<HingeJoint2D>(body.GetGameObject());
    hinge.SetAnchor(Vector2f(1, 0.5f));
    hinge.SetConnectedAnchor(Vector2f(3, 4));
    EXPECT_EQ(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetLocalAnchorA(), b2Vec2(1, 0.5f));
    // The world anchor of a joint without a connected body is in world coordinates.
    EXPECT_EQ(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetLocalAnchorB(), b2Vec2(3, 4));
    // The body's anchor is multiplied by its scale, (1, 0.5) by (2, 2) giving (2, 1). The joint is
    // fetched again each time because a change of the transform may replace it, leaving an older
    // pointer dangling.
    TransformOf(body).SetLocalScale(Vector3f(2, 2, 1));
    EXPECT_EQ(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetLocalAnchorA(), b2Vec2(2, 1));

    // Turned from outside: the rebuilt hinge keeps the rest angle of its first creation.
    const float rest = static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle();
    // A quaternion holds half the angle, so 0.4 here turns the body by 0.8 radians about z.
    TransformOf(body).SetRotation(Quaternionf(0, 0, std::sin(0.4f), std::cos(0.4f)));
    EXPECT_FLOAT_EQ(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), rest);
    // Reset forgets it.
    hinge.Reset();
    hinge.Recreate(false);
    // The angle is measured afresh as the ground's minus the body's: 0 - 0.8 = -0.8.
    EXPECT_NEAR(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), -0.8f, 1e-5f);
}

TEST_F(Physics2DTest, SelfConnectionWarnsAndBadAnchorsNeverReachBox2D)
{
    Rigidbody2D& body = AddBoxBody("self", Vector3f(0, 0, 0));
    // The capture must exist before the joint is added and connected, or the warning would be
    // missed.
    ovrintest::LogCapture log;
    HingeJoint2D& hinge = AddTo<HingeJoint2D>(body.GetGameObject());
    hinge.SetConnectedBody(PPtr<Rigidbody2D>(&body));
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    EXPECT_GE(log.CountMessagesContaining("Cannot create 2D joint on 'self' as it connects to itself."), 1u);

    Rigidbody2D& other = AddBoxBody("bad anchors", Vector3f(5, 0, 0));
    SliderJoint2D& slider = AddTo<SliderJoint2D>(other.GetGameObject());
    // The bad component is replaced before it is stored, so the getter already answers (0, 0).
    slider.SetAnchor(Vector2f(std::numeric_limits<float>::quiet_NaN(), 0));
    EXPECT_EQ(slider.GetAnchor(), Vector2f(0, 0));
    // Here the anchor itself is finite, but scaling it gives 1 times infinity. The check must
    // therefore also cover the scaled anchor, and no joint is built from it.
    TransformOf(other).SetLocalScale(Vector3f(std::numeric_limits<float>::infinity(), 1, 1));
    slider.SetAnchor(Vector2f(1, 0));
    EXPECT_EQ(slider.GetJoint(), nullptr);
    // Setting an angle must also work while there is no Box2D joint to update.
    slider.SetAngle(std::numeric_limits<float>::quiet_NaN());
    // The body with its joints goes; nothing dangles.
    DestroyObjectImmediate(&body);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    Step(2);
}

TEST_F(Physics2DTest, JointValuesThatAreNotFiniteTakeTheirDefaultsWithAnErrorNamingTheJoint)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        // Adds a joint with bad values to the game object and returns it, so the loop can compare
        // its instance ID with the one in the log.
        std::function<Joint2D&(GameObject&)> set;
        // A part of the expected error; it is cut short where one case should match several
        // errors.
        const char* message;
        size_t count;
    };
    const Case cases[] = {
        {"an anchor",
         [&](GameObject& g) -> Joint2D& {
             auto& slider = AddTo<SliderJoint2D>(g);
             slider.SetAnchor(Vector2f(nan, 0));
             // The connected anchor is bad too, yet the count stays 1, because the text looked for
             // matches just one error. This value is checked through its getter instead.
             slider.SetConnectedAnchor(Vector2f(0, inf));
             EXPECT_EQ(slider.GetAnchor(), Vector2f(0, 0));
             EXPECT_EQ(slider.GetConnectedAnchor(), Vector2f(0, 0));
             return slider;
         },
         "SliderJoint2D: the anchor must be finite", 1},
        {"a slider's angle",
         [&](GameObject& g) -> Joint2D& {
             auto& slider = AddTo<SliderJoint2D>(g);
             slider.SetAngle(nan);
             return slider;
         },
         "SliderJoint2D: the angle must be finite", 1},
        {"a spring's three values",
         [&](GameObject& g) -> Joint2D& {
             auto& spring = AddTo<SpringJoint2D>(g);
             // Each value is checked by itself, so three bad ones give three errors, all matched
             // by the shared beginning of the text.
             spring.SetSpring(nan, inf, -inf);
             return spring;
         },
         "SpringJoint2D: the ", 3},
        {"a hinge's motor",
         [&](GameObject& g) -> Joint2D& {
             auto& hinge = AddTo<HingeJoint2D>(g);
             JointMotor2D motor;
             // The text ends after "the m" so that it matches the errors for both the speed and
             // the maximum force.
             motor.m_MotorSpeed = nan;
             motor.m_MaximumMotorForce = inf;
             hinge.SetMotor(true, motor);
             return hinge;
         },
         "HingeJoint2D: the m", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rigidbody2D& body = AddBoxBody(c.what, Vector3f(0, 0, 0));
        // Starts after the body is made, so only what the joint logs is counted.
        ovrintest::LogCapture log;
        Joint2D& joint = c.set(body.GetGameObject());
        EXPECT_EQ(log.CountMessagesContaining(c.message), c.count) << log.ConsoleText();
        // Other messages may be logged as well, so only the errors about finite values have to
        // carry the joint's ID.
        for (const auto& entry : log.Entries())
            if (entry.message.find("must be finite") != std::string::npos)
                EXPECT_EQ(entry.instanceID, joint.GetInstanceID());
        // A step makes Box2D solve the joint with the defaults that replaced the bad values.
        Step(1);
    }
}
