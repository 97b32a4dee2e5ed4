// Wheel colliders: the kit wheel's description (dimensions from the y scale, the light-wheel mass,
// flags and material), its setters and re-posing, the missing-body and material messages, the
// tire-curve rules, the size taken from the renderer, and cars riding their suspension.

#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"
#include "tests/Physics/PhysicsTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using physicstest::PhysicsKitTest;
using physicstest::PhysicsTest;

// Looked up as a substring of the captured log, so the wording must stay in step with the message
// the wheel reports.
constexpr const char* kNeedsBody = "WheelCollider requires an attached Rigidbody to function.";
constexpr const char* kIllegal = "This collider has some illegal parameters.";

class WheelTest : public PhysicsTest
{
protected:
    // A wheel on a body of its own game object, at position.
    WheelCollider& AddWheelWithBody(const char* name, const Vector3f& position = Vector3f(0, 5, 0))
    {
        // The body goes on before the wheel, because a wheel looks for its body as it is created.
        // The other way round it would get no shape and log kNeedsBody.
        GameObject& gameObject = Scene().MakeActive(name);
        gameObject.QueryComponent<Transform>()->SetPosition(position);
        AddTo<Rigidbody>(gameObject);
        return AddTo<WheelCollider>(gameObject);
    }
    static Transform& TransformOf(Component& component) { return *component.QueryComponent<Transform>(); }
};

TEST_F(WheelTest, TheDescriptionTakesTheYScaleTheLightWheelAndTheFrictionlessMaterial)
{
    struct Case
    {
        const char* name;
        Vector3f scale;
        float radius, distance;
        float effectiveRadius, effectiveTravel;
    };
    // Radius and distance are multiplied by the absolute y scale and then raised to at least 1e-5.
    // For y = -2, 0.5 becomes 1.0 and 0.2 becomes 0.4; for y = 0 both products are 0 and end at
    // 1e-5.
    const Case cases[] = {
        {"scale (2, 3, 4): only y counts", Vector3f(2, 3, 4), 0.5f, 0.2f, 1.5f, 0.6f},
        {"a negative y scale gives the same size", Vector3f(1, -2, 1), 0.5f, 0.2f, 1.0f, 0.4f},
        {"radius 0 becomes the smallest length", Vector3f(1, 1, 1), 0.0f, 0.0f, 1e-5f, 1e-5f},
        {"a zero y scale too", Vector3f(1, 0, 1), 0.5f, 0.2f, 1e-5f, 1e-5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WheelCollider& wheel = AddWheelWithBody(c.name);
        TransformOf(wheel).SetLocalScale(c.scale);
        wheel.SetRadius(c.radius);
        wheel.SetSuspensionDistance(c.distance);
        wheel.Rebuild();
        PhysicsKit::Shape* shape = wheel.GetShape();
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->GetType(), PhysicsKit::kShapeWheel);
        EXPECT_FLOAT_EQ(shape->GetRadius(), c.effectiveRadius);
        EXPECT_FLOAT_EQ(shape->GetSuspensionTravel(), c.effectiveTravel);
        EXPECT_EQ(shape->GetWheelFlags(), 6u);
        EXPECT_EQ(shape->GetMaterial(), 2u);
        EXPECT_FALSE(shape->IsTrigger());
        EXPECT_EQ(wheel.GetAttachedRigidbody(), wheel.QueryComponent<Rigidbody>());
    }

    // Reset's values reach the kit as they are.
    WheelCollider& reset = AddWheelWithBody("reset");
    // The reset wheel has scale 1 and no setter was called on it, so what the shape holds here
    // comes from the component's defaults alone.
    const PhysicsKit::Shape& shape = *reset.GetShape();
    EXPECT_EQ(shape.GetInverseWheelMass(), 1.0f);
    EXPECT_EQ(shape.GetSuspension().spring, 1.0f);
    EXPECT_EQ(shape.GetSuspension().damper, 0.0f);
    EXPECT_EQ(shape.GetSuspension().targetValue, 0.0f);
    for (const PhysicsKit::TireFunctionDesc& curve :
         {shape.GetLongitudalTireForceFunction(), shape.GetLateralTireForceFunction()})
    {
        EXPECT_EQ(curve.extremumSlip, 1.0f);
        EXPECT_EQ(curve.extremumValue, 20000.0f);
        EXPECT_EQ(curve.asymptoteSlip, 2.0f);
        EXPECT_EQ(curve.asymptoteValue, 10000.0f);
        EXPECT_EQ(curve.stiffnessFactor, 1.0f);
    }
    EXPECT_EQ(shape.GetMotorTorque(), 0.0f);
    EXPECT_EQ(shape.GetBrakeTorque(), 0.0f);
    EXPECT_EQ(shape.GetSteerAngle(), 0.0f);
}

TEST_F(WheelTest, AMassOfZeroLoadedGivesTheLightWheelAndTheSetterStoresTheSmallestMass)
{
    WheelCollider& wheel = AddWheelWithBody("light");
    // 123.25 has an exact float representation, so its four bytes serve as a marker for finding
    // the mass in the serialized data.
    wheel.SetMass(123.25f);
    std::vector<uint8_t> bytes = ovrintest::WriteObject(wheel);
    const float marked = 123.25f, zero = 0.0f;
    auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const uint8_t*>(&marked),
                          reinterpret_cast<const uint8_t*>(&marked) + 4);
    ASSERT_NE(at, bytes.end());
    // The zero is patched into the bytes because SetMass would raise it to 1e-5, and a stored 0
    // could not be produced through the setter.
    std::memcpy(&*at, &zero, 4);
    // Loaded while the wheel has no shape: Create reads the stored 0.
    wheel.SetEnabled(false);
    // The bytes were written while the wheel was enabled, so reading them switches it on again,
    // and a shape is expected once AfterLoad has run.
    ovrintest::ReadObject(wheel, bytes);
    wheel.AfterLoad(0);
    EXPECT_EQ(wheel.GetMass(), 0.0f);
    ASSERT_NE(wheel.GetShape(), nullptr);
    // The shape gets 1 / 1e-5 = 100000 although the getter still reports the loaded 0: the
    // smallest mass is applied on the way to the kit, not to the stored field.
    EXPECT_EQ(wheel.GetShape()->GetInverseWheelMass(), 100000.0f);

    wheel.SetMass(2.0f);
    EXPECT_EQ(wheel.GetShape()->GetInverseWheelMass(), 0.5f);
    wheel.SetMass(0.0f);
    EXPECT_EQ(wheel.GetMass(), 1e-5f);
    EXPECT_FLOAT_EQ(wheel.GetShape()->GetInverseWheelMass(), 100000.0f);
}

TEST_F(WheelTest, TheStoredWheelKeepsItsFieldOrderAndReadsBackEveryField)
{
    WheelCollider& stored = AddWheelWithBody("stored");
    TypeTreeNode tree;
    GenerateObjectTypeTree(stored, tree, 0);
    EXPECT_EQ(tree.m_Type, "WheelCollider");
    std::vector<std::string> names;
    // The names are gathered in tree order and compared as a whole list, so a field that is added,
    // dropped or moved fails here, before it can change how stored wheels are read.
    for (const TypeTreeNode& child : tree.m_Children)
        names.push_back(child.m_Name);
    EXPECT_EQ(names, (std::vector<std::string>{"m_GameObject", "m_Center", "m_Radius", "m_SuspensionDistance",
                                               "m_SuspensionSpring", "m_Mass", "m_ForwardFriction",
                                               "m_SidewaysFriction", "m_Enabled"}));
    for (const TypeTreeNode& child : tree.m_Children)
    {
        SCOPED_TRACE(child.m_Name);
        // For the friction curves the 0x800 bit sits on each of the five values and not on the
        // curve node itself. The suspension spring below is the reverse case, with the bit on its
        // own node.
        if (child.m_Type == "WheelFrictionCurve")
        {
            EXPECT_EQ(child.m_MetaFlags & 0x800u, 0u);
            ASSERT_EQ(child.m_Children.size(), 5u);
            EXPECT_EQ(child.m_Children[4].m_Name, "stiffnessFactor");
            for (const TypeTreeNode& value : child.m_Children)
                EXPECT_EQ(value.m_MetaFlags & 0x800u, 0x800u);
        }
        if (child.m_Name == "m_SuspensionSpring")
        {
            EXPECT_EQ(child.m_Type, "JointSpring");
            EXPECT_EQ(child.m_MetaFlags & 0x800u, 0x800u);
        }
        if (child.m_Name == "m_Center")
            EXPECT_EQ(child.m_MetaFlags & 0x200000u, 0x200000u);
        if (child.m_Name == "m_Enabled")
            EXPECT_EQ(child.m_MetaFlags & 0x101u, 0x101u);
    }

    stored.SetCenter(Vector3f(1, 2, 3));
    stored.SetRadius(0.7f);
    stored.SetSuspensionDistance(0.25f);
    stored.SetSuspensionSpring(JointSpring{300, 30, 0.5f});
    stored.SetMass(4.0f);
    // The two friction curves differ in every one of their five values, so a reader that swapped
    // them, or read one of them twice, would fail the comparisons below.
    stored.SetForwardFriction(WheelFrictionCurve{0.5f, 100, 1.5f, 50, 2});
    stored.SetSidewaysFriction(WheelFrictionCurve{0.25f, 200, 0.75f, 60, 3});
    stored.SetEnabled(false);
    // The target is a fresh wheel that has had no setter called, so the values compared below can
    // only have come out of the bytes.
    WheelCollider& read = Scene().MakeDetached<WheelCollider>();
    ovrintest::ReadObject(read, ovrintest::WriteObject(stored));
    EXPECT_EQ(read.GetCenter(), Vector3f(1, 2, 3));
    EXPECT_EQ(read.GetRadius(), 0.7f);
    EXPECT_EQ(read.GetSuspensionDistance(), 0.25f);
    EXPECT_EQ(read.GetSuspensionSpring().spring, 300.0f);
    EXPECT_EQ(read.GetSuspensionSpring().damper, 30.0f);
    EXPECT_EQ(read.GetSuspensionSpring().targetPosition, 0.5f);
    EXPECT_EQ(read.GetMass(), 4.0f);
    EXPECT_TRUE(read.GetForwardFriction() == (WheelFrictionCurve{0.5f, 100, 1.5f, 50, 2}));
    EXPECT_TRUE(read.GetSidewaysFriction() == (WheelFrictionCurve{0.25f, 200, 0.75f, 60, 3}));
    EXPECT_FALSE(read.GetEnabled());
}

TEST_F(WheelTest, TheBodyIsFoundTwoLevelsUpAndAMissingOneIsReported)
{
    GameObject& car = Scene().MakeActive("car");
    Rigidbody& body = AddTo<Rigidbody>(car);
    GameObject& axle = Scene().MakeActive("axle", &car);
    GameObject& hub = Scene().MakeActive("hub", &axle);
    // Neither the hub nor the axle has a body, so the search has to climb past both to reach the
    // one on the car.
    WheelCollider& wheel = AddTo<WheelCollider>(hub);
    ASSERT_NE(wheel.GetShape(), nullptr);
    EXPECT_EQ(&wheel.GetShape()->GetActor(), body.GetActor());
    EXPECT_EQ(wheel.GetAttachedRigidbody(), &body);
    EXPECT_EQ(body.GetActor()->GetMass(), 1.0f) << "a wheel is no solid: the body's mass is a point mass";

    // The capture has to exist before the wheel is added, since the message is logged during the
    // adding.
    ovrintest::LogCapture log;
    WheelCollider& alone = Add<WheelCollider>("no body");
    EXPECT_EQ(alone.GetShape(), nullptr);
    EXPECT_TRUE(log.HasMessageContaining(kNeedsBody)) << log.ConsoleText();
    EXPECT_FALSE(alone.GetIsTrigger());
    // The scene is asked for its static shapes only when there is an SDK; otherwise 0 stands in
    // for the count.
    EXPECT_EQ(PhysicsKit::GetSdk() != nullptr ? GetPhysicsScene()->GetNbStaticShapes() : 0u, 0u)
        << "a wheel never lives on a static actor";
    // Retried at the next creation event: a body added later carries it.
    AddTo<Rigidbody>(alone.GetGameObject());
    alone.Rebuild();
    // Switching off and on is a creation event. The assertion comes after it, so the test does not
    // pin down whether Rebuild alone would already have made the shape.
    alone.SetEnabled(false);
    alone.SetEnabled(true);
    EXPECT_NE(alone.GetShape(), nullptr);
}

TEST_F(WheelTest, AssigningAMaterialIsRefusedByName)
{
    WheelCollider& wheel = AddWheelWithBody("wheel");
    PhysicMaterial* material = CreateObjectFromCode<PhysicMaterial>();
    ovrintest::LogCapture log;
    wheel.SetMaterial(PPtr<PhysicMaterial>(material));
    EXPECT_TRUE(
        log.HasMessageContaining("Setting the Material property is not supported for Colliders of type WheelCollider."))
        << log.ConsoleText();
    // The shape keeps the same material index, 2, that the description test expects, so the
    // refused assignment changes nothing in the kit.
    EXPECT_EQ(wheel.GetShape()->GetMaterial(), 2u) << "the frictionless material stays";
    Object::DeleteObject(material);
}

// The effective lengths' smallest-length clamp must not turn a NaN into a length.
TEST_F(WheelTest, ANonFiniteRadiusTravelOrScaleLeavesNoShape)
{
    // NaN makes every ordered comparison false. A clamp written as value > smallest ? value :
    // smallest would therefore return the smallest length and hide the bad input behind a
    // valid-looking wheel.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float radius, distance;
        Vector3f scale;
    };
    const Case cases[] = {
        {"a NaN radius", nan, 0.1f, Vector3f(1, 1, 1)},
        {"a NaN suspension distance", 0.5f, nan, Vector3f(1, 1, 1)},
        {"a NaN height scale", 0.5f, 0.1f, Vector3f(1, nan, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WheelCollider& wheel = AddWheelWithBody(c.name);
        // The values are set while the wheel is off and has no shape, so the creation in
        // SetEnabled(true) is what meets them. The log capture starts just before that, which ties
        // the message to the creation.
        wheel.SetEnabled(false);
        wheel.GetGameObject().QueryComponent<Transform>()->SetLocalScale(c.scale);
        wheel.SetRadius(c.radius);
        wheel.SetSuspensionDistance(c.distance);
        ovrintest::LogCapture log;
        wheel.SetEnabled(true);
        EXPECT_EQ(wheel.GetShape(), nullptr);
        EXPECT_TRUE(log.HasMessageContaining(kIllegal)) << log.ConsoleText();
    }
}

TEST_F(WheelTest, TireCurvesAndSuspensionsTheKitRefusesLeaveNoShape)
{
    struct Case
    {
        const char* name;
        WheelFrictionCurve curve;
        JointSpring spring;
        bool valid;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const WheelFrictionCurve good{1, 20000, 2, 10000, 1};
    const JointSpring spring{1, 0, 0};
    // The asymptote slip must be strictly greater than the extremum slip: 2 after 1 passes, 1
    // after 1 and 1 after 2 do not. Slips and values must be above 0, while stiffness, spring and
    // damper may be 0 but not negative.
    const Case cases[] = {
        {"the fitted curve", good, spring, true},
        {"stiffness 0 is allowed", {1, 20000, 2, 10000, 0}, spring, true},
        {"asymptote slip equal to the extremum slip", {1, 20000, 1, 10000, 1}, spring, false},
        {"asymptote slip below the extremum slip", {2, 20000, 1, 10000, 1}, spring, false},
        {"extremum slip 0", {0, 20000, 2, 10000, 1}, spring, false},
        {"extremum value 0", {1, 0, 2, 10000, 1}, spring, false},
        {"asymptote value 0", {1, 20000, 2, 0, 1}, spring, false},
        {"negative stiffness", {1, 20000, 2, 10000, -1}, spring, false},
        {"a NaN slip", {nan, 20000, 2, 10000, 1}, spring, false},
        {"a negative spring", good, {-1, 0, 0}, false},
        {"a negative damper", good, {1, -1, 0}, false},
        {"a NaN target", good, {1, 0, nan}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case runs once per axis on a new wheel, so a check made for only one of the two
        // curves would show up. The spring cases use the good curve and simply run twice.
        for (bool sideways : {false, true})
        {
            WheelCollider& wheel = AddWheelWithBody(c.name);
            wheel.SetEnabled(false);
            if (sideways)
                wheel.SetSidewaysFriction(c.curve);
            else
                wheel.SetForwardFriction(c.curve);
            wheel.SetSuspensionSpring(c.spring);
            ovrintest::LogCapture log;
            wheel.SetEnabled(true);
            EXPECT_EQ(wheel.GetShape() != nullptr, c.valid);
            // The comparison works both ways: a refused case must log the message, and an accepted
            // one must not.
            EXPECT_EQ(log.HasMessageContaining(kIllegal), !c.valid) << log.ConsoleText();
        }
    }

    // A live shape takes a finite curve the kit would refuse as it is, and steps without harm; one
    // that is not finite never reaches the kit.
    manager->SetGravity(Vector3f(0, -10, 0));
    // The floor's top is at y = 0. The live wheel starts at 0.9 with the default radius 1, so it
    // touches the floor from the first step and its tire curves come into use.
    AddBox("floor", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20));
    WheelCollider& live = AddWheelWithBody("live", Vector3f(0, 0.9f, 0));
    // Equal slips are refused at creation in the table above, yet the live shape is expected to
    // hold them. The setter on an existing shape checks for finite values only.
    live.SetForwardFriction(WheelFrictionCurve{1, 20000, 1, 10000, 1});
    EXPECT_EQ(live.GetShape()->GetLongitudalTireForceFunction().asymptoteSlip, 1.0f);
    {
        ovrintest::LogCapture log;
        live.SetSidewaysFriction(WheelFrictionCurve{nan, 1, 2, 1, 1});
        // The slip is still the default 1, so the NaN curve was dropped before it reached the
        // shape and the previous curve stays in force.
        EXPECT_EQ(live.GetShape()->GetLateralTireForceFunction().extremumSlip, 1.0f);
    }
    // Velocity along both x and z makes the wheel move forwards and sideways at once, so neither
    // friction direction is left idle during the steps.
    live.QueryComponent<Rigidbody>()->SetVelocity(Vector3f(3, 0, 2));
    for (int step = 0; step < 30; ++step)
        manager->FixedUpdate();
    const Vector3f position = TransformOf(live).GetPosition();
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
}

TEST_F(WheelTest, SettersPushTheirValuesAndWakeTheBody)
{
    WheelCollider& wheel = AddWheelWithBody("wheel");
    // With a y scale of 2 the stored and effective lengths differ: radius 0.25 must arrive as 0.5
    // and distance 0.125 as 0.25. A setter pushing the unscaled value would fail.
    TransformOf(wheel).SetLocalScale(Vector3f(1, 2, 1));
    Rigidbody& body = *wheel.QueryComponent<Rigidbody>();
    struct Step
    {
        const char* name;
        // The lambdas capture nothing and so convert to plain function pointers. All steps run on
        // the same wheel, and values set by earlier ones stay: the scale checks after the loop
        // build on radius 0.25 and distance 0.125.
        void (*change)(WheelCollider&);
        bool (*reached)(const PhysicsKit::Shape&);
    };
    const Step steps[] = {
        {"radius", [](WheelCollider& w) { w.SetRadius(0.25f); },
         [](const PhysicsKit::Shape& s) { return s.GetRadius() == 0.5f; }},
        {"suspension distance", [](WheelCollider& w) { w.SetSuspensionDistance(0.125f); },
         [](const PhysicsKit::Shape& s) { return s.GetSuspensionTravel() == 0.25f; }},
        {"suspension spring", [](WheelCollider& w) { w.SetSuspensionSpring(JointSpring{10, 2, 0.75f}); },
         [](const PhysicsKit::Shape& s) {
             return s.GetSuspension().spring == 10 && s.GetSuspension().damper == 2 &&
                    s.GetSuspension().targetValue == 0.75f;
         }},
        {"forward friction", [](WheelCollider& w) { w.SetForwardFriction(WheelFrictionCurve{0.5f, 7, 0.75f, 3, 2}); },
         [](const PhysicsKit::Shape& s) { return s.GetLongitudalTireForceFunction().extremumValue == 7; }},
        {"sideways friction", [](WheelCollider& w) { w.SetSidewaysFriction(WheelFrictionCurve{0.5f, 8, 0.75f, 3, 2}); },
         [](const PhysicsKit::Shape& s) { return s.GetLateralTireForceFunction().extremumValue == 8; }},
        {"mass", [](WheelCollider& w) { w.SetMass(4); },
         [](const PhysicsKit::Shape& s) { return s.GetInverseWheelMass() == 0.25f; }},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        // The body is put to sleep anew for each step, because the step before has woken it.
        // Without this only the first setter would be shown to wake it.
        body.Sleep();
        ASSERT_TRUE(body.IsSleeping());
        step.change(wheel);
        EXPECT_TRUE(step.reached(*wheel.GetShape()));
        EXPECT_FALSE(body.IsSleeping());
    }

    // A scale change resizes; a new center re-poses the shape on its body and wakes it.
    TransformOf(wheel).SetLocalScale(Vector3f(1, 4, 1));
    // The stored radius 0.25 times the new y scale 4 gives 1.0, and the distance 0.125 gives 0.5.
    // No Rebuild is called, so the scale change has to reach the existing shape by itself.
    EXPECT_FLOAT_EQ(wheel.GetShape()->GetRadius(), 1.0f);
    EXPECT_FLOAT_EQ(wheel.GetShape()->GetSuspensionTravel(), 0.5f);
    body.Sleep();
    wheel.SetCenter(Vector3f(0, 0.5f, 1));
    const PhysicsKit::Pose local = wheel.GetShape()->GetLocalPose();
    // The center is scaled per axis, unlike the radius and travel, which use y alone: y is 0.5 * 4
    // = 2 and z is 1 * 1 = 1.
    EXPECT_NEAR(local.position.y, 2.0f, 1e-5f);
    EXPECT_NEAR(local.position.z, 1.0f, 1e-5f);
    EXPECT_FALSE(body.IsSleeping());
}

TEST_F(WheelTest, AReparentedWheelStaysOnItsOldBodyUntilMadeAgain)
{
    GameObject& first = Scene().MakeActive("first");
    Rigidbody& firstBody = AddTo<Rigidbody>(first);
    GameObject& second = Scene().MakeActive("second");
    second.QueryComponent<Transform>()->SetPosition(Vector3f(5, 0, 0));
    Rigidbody& secondBody = AddTo<Rigidbody>(second);
    GameObject& hub = Scene().MakeActive("hub", &first);
    WheelCollider& wheel = AddTo<WheelCollider>(hub);
    ASSERT_EQ(wheel.GetAttachedRigidbody(), &firstBody);
    // Changing the parent does not make the shape again, so the wheel goes on reporting the first
    // body. Only Rebuild searches the new parents and finds the second one.
    TransformOf(wheel).SetParent(second.QueryComponent<Transform>());
    EXPECT_EQ(wheel.GetAttachedRigidbody(), &firstBody);
    wheel.Rebuild();
    EXPECT_EQ(wheel.GetAttachedRigidbody(), &secondBody);
}

TEST_F(WheelTest, AnAddedWheelIsSizedToTheRenderersBoundsOrTheMeshs)
{
    // Bounds with center (0, 0.2, 0) and extents (0.4, 0.35, 0.1).
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    // The y range from -0.15 to 0.55 gives center 0.2 and half height 0.35. The x extent is
    // larger, 0.4, so a radius taken from the widest axis would not match.
    const Vector3f corners[2] = {Vector3f(-0.4f, -0.15f, -0.1f), Vector3f(0.4f, 0.55f, 0.1f)};
    mesh->SetVertices(corners, 2);
    for (bool rendered : {true, false})
    {
        SCOPED_TRACE(rendered ? "a mesh renderer" : "a mesh filter alone");
        GameObject& gameObject = Scene().MakeActive("rendered");
        AddTo<Rigidbody>(gameObject);
        // The mesh, and the renderer where there is one, must be in place before the wheel is
        // added, because the wheel takes its size at that moment.
        AddTo<MeshFilter>(gameObject).SetSharedMesh(PPtr<Mesh>(mesh));
        if (rendered)
            AddTo<MeshRenderer>(gameObject);
        WheelCollider& wheel = AddTo<WheelCollider>(gameObject);
        EXPECT_NEAR(wheel.GetCenter().y, 0.2f, 1e-6f);
        EXPECT_EQ(wheel.GetCenter().x, 0.0f);
        EXPECT_FLOAT_EQ(wheel.GetRadius(), 0.35f);
        // The suspension distance is a tenth of the radius: 0.35 gives 0.035, and the plain
        // wheel's radius of 1 gives 0.1.
        EXPECT_FLOAT_EQ(wheel.GetSuspensionDistance(), 0.035f);
        EXPECT_TRUE(wheel.GetForwardFriction() == (WheelFrictionCurve{1, 20000, 2, 10000, 1}));
        EXPECT_TRUE(wheel.GetSidewaysFriction() == (WheelFrictionCurve{1, 20000, 2, 10000, 1}));
        ASSERT_NE(wheel.GetShape(), nullptr);
        EXPECT_FLOAT_EQ(wheel.GetShape()->GetRadius(), 0.35f);
    }
    WheelCollider& plain = AddWheelWithBody("plain");
    EXPECT_EQ(plain.GetCenter(), Vector3f(0, 0, 0));
    EXPECT_EQ(plain.GetRadius(), 1.0f);
    EXPECT_FLOAT_EQ(plain.GetSuspensionDistance(), 0.1f);
    Object::DeleteObject(mesh);
}

// A box car of four wheels at its corners over a floor, each wheel riding its suspension.
class CarTest : public WheelTest
{
protected:
    static constexpr float kRadius = 0.4f;
    static constexpr float kTravel = 0.3f;
    // The target is a fraction of the travel. The wheel centres should rest at 0.4 + 0.5 * 0.3 =
    // 0.55 above the ground.
    static constexpr float kTarget = 0.5f;

    Rigidbody& AddCar(const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity)
    {
        BoxCollider& chassis = Add<BoxCollider>("car", position);
        chassis.SetSize(Vector3f(2, 0.5f, 4));
        TransformOf(chassis).SetRotation(rotation);
        // The body is added before the hubs, so that each wheel created in the loop finds it on
        // its parent.
        Rigidbody& body = AddTo<Rigidbody>(chassis.GetGameObject());
        body.SetMass(100);
        for (const Vector3f corner : {Vector3f(-0.9f, 0, -1.5f), Vector3f(0.9f, 0, -1.5f), Vector3f(-0.9f, 0, 1.5f),
                                      Vector3f(0.9f, 0, 1.5f)})
        {
            GameObject& hub = Scene().MakeActive("wheel", &chassis.GetGameObject());
            // Position and rotation are set in the chassis's space, so the hubs take on its tilt.
            // The ramp test needs this, as its car is placed already rotated.
            hub.QueryComponent<Transform>()->SetLocalPosition(corner);
            hub.QueryComponent<Transform>()->SetLocalRotation(Quaternionf::identity);
            WheelCollider& wheel = AddTo<WheelCollider>(hub);
            wheel.SetRadius(kRadius);
            wheel.SetSuspensionDistance(kTravel);
            wheel.SetSuspensionSpring(JointSpring{5000, 600, kTarget});
            wheels.push_back(&wheel);
        }
        return body;
    }
    // Pointers to the wheels in corner order, filled by AddCar and not owned here; the tests read
    // contacts through them after stepping.
    std::vector<WheelCollider*> wheels;
};

TEST_F(CarTest, ACarAtRestSettlesAtTheSuspensionsRestTarget)
{
    manager->SetGravity(Vector3f(0, -10, 0));
    AddBox("floor", Vector3f(0, -0.5f, 0), Vector3f(50, 1, 50));
    // The wheels reach 0.4 + 0.3 = 0.7 down, so at 0.8 the car first drops a little before it
    // lands. At rest the chassis bottom is at 0.55 - 0.25 = 0.3, clear of the floor, so the wheels
    // alone carry the weight.
    Rigidbody& car = AddCar(Vector3f(0, 0.8f, 0));
    for (int step = 0; step < 250; ++step)
        manager->FixedUpdate();
    for (WheelCollider* wheel : wheels)
    {
        PhysicsKit::WheelContactData contact;
        ASSERT_TRUE(wheel->GetGroundHit(contact));
        // The contact position is a fraction of the travel and must equal the target to within
        // 0.01, with no allowance for sagging under the load.
        EXPECT_NEAR(contact.contactPosition, kTarget, 0.01f);
        // The weight of 100 * 10 = 1000 is shared by four wheels, 250 each, with a tenth of that
        // as tolerance.
        EXPECT_NEAR(contact.contactForce, 100.0f * 10.0f / 4.0f, 25.0f);
    }
    // The wheel centres stand at the rest target above the floor.
    EXPECT_NEAR(TransformOf(car).GetPosition().y, kRadius + kTarget * kTravel, 0.01f * kTravel);
    EXPECT_NEAR(TransformOf(car).GetPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(TransformOf(car).GetPosition().z, 0.0f, 1e-3f);
}

TEST_F(CarTest, ACarRollsDownARampOnItsFreeWheelsAndKeepsItsLine)
{
    manager->SetGravity(Vector3f(0, -10, 0));
    // A 10 degree ramp falling towards +z.
    const float angle = 10.0f / 180.0f * 3.1415927f;
    // A positive turn about x takes +z to (0, -sin, cos), so the ramp descends towards +z, which
    // is also the direction the wheels roll in.
    const Quaternionf tilt = AxisAngleToQuaternion(Vector3f(1, 0, 0), angle);
    BoxCollider& ramp = AddBox("ramp", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 200));
    TransformOf(ramp).SetRotation(tilt);
    const Vector3f down = RotateVectorByQuat(tilt, Vector3f(0, 0, 1));
    const Vector3f normal = RotateVectorByQuat(tilt, Vector3f(0, 1, 0));
    // The car is lifted along the ramp's normal and given the same tilt, so all four wheels meet
    // the surface together instead of one axle landing first.
    Rigidbody& car = AddCar(normal * 0.8f, tilt);
    for (int step = 0; step < 100; ++step)
        manager->FixedUpdate();
    // The first 100 steps let the car land and settle. Measuring starts only now, so the drop onto
    // the ramp does not count as movement along the normal.
    const Vector3f start = TransformOf(car).GetPosition();
    for (int step = 0; step < 100; ++step)
        manager->FixedUpdate();
    const Vector3f moved = TransformOf(car).GetPosition() - start;
    // Two seconds of g sin(10°): about 3.5 m/s more, on free wheels almost nothing is lost.
    const float along = Dot(moved, down);
    // Even from a standstill, two seconds at 10 * sin(10°), about 1.74, would cover 0.5 * 1.74 *
    // 4, about 3.5. The car is already rolling at the start, so 3 leaves room for losses.
    EXPECT_GT(along, 3.0f);
    EXPECT_NEAR(moved.x, 0.0f, 0.05f) << "no sideways drift";
    EXPECT_NEAR(Dot(moved, normal), 0.0f, 0.05f) << "still riding on the ramp";
    for (WheelCollider* wheel : wheels)
    {
        PhysicsKit::WheelContactData contact;
        EXPECT_TRUE(wheel->GetGroundHit(contact));
        EXPECT_GT(wheel->GetShape()->GetAxleSpeed(), 0.0f) << "rolling forwards";
    }
}

// The kit's own wheel, without the engine: tire curves and a braked wheel.
TEST_F(PhysicsKitTest, TireCurvesPeakAtTheExtremumAndStayFiniteWhenRefused)
{
    PhysicsKit::TireFunctionDesc curve;
    curve.extremumSlip = 1, curve.extremumValue = 10, curve.asymptoteSlip = 2, curve.asymptoteValue = 5,
    curve.stiffnessFactor = 2;
    EXPECT_TRUE(curve.IsValid());
    // Stiffness multiplies the curve's values: 10 * 2 = 20 at the extremum slip and 5 * 2 = 10
    // beyond the asymptote slip. A negative slip gives the same force with the opposite sign.
    EXPECT_FLOAT_EQ(curve.ForceAt(1.0f), 20.0f);
    EXPECT_FLOAT_EQ(curve.ForceAt(-1.0f), -20.0f);
    EXPECT_FLOAT_EQ(curve.ForceAt(3.0f), 10.0f);
    EXPECT_EQ(curve.ForceAt(0.0f), 0.0f);
    EXPECT_LT(curve.ForceAt(0.5f), 20.0f);
    EXPECT_GT(curve.ForceAt(1.5f), 10.0f);
    EXPECT_LT(curve.ForceAt(1.5f), 20.0f);
    PhysicsKit::TireFunctionDesc flat = curve;
    flat.asymptoteSlip = 1;
    // With an extremum slip of 0 a division by it has no finite result, and the largest float
    // times the value 10 overflows. ForceAt must still return finite numbers, since a live shape
    // can be handed a curve that IsValid refuses.
    flat.extremumSlip = 0;
    flat.stiffnessFactor = std::numeric_limits<float>::max();
    EXPECT_FALSE(flat.IsValid());
    for (float slip : {0.0f, 0.5f, 1.0f, 5.0f, -5.0f})
        EXPECT_TRUE(std::isfinite(flat.ForceAt(slip))) << slip;

    PhysicsKit::WheelShapeDesc wheel;
    EXPECT_TRUE(wheel.IsValid());
    wheel.radius = 0;
    EXPECT_FALSE(wheel.IsValid());
    // The radius is made valid again first, so that the inverse mass of 0 is the only thing left
    // to refuse.
    wheel.radius = 1, wheel.inverseWheelMass = 0;
    EXPECT_FALSE(wheel.IsValid());
}

TEST_F(PhysicsKitTest, ABrakedWheelHoldsItsBodyOnASlopeAndAFreeOneRolls)
{
    scene->SetGravity({0, -10, 0});
    const float angle = 0.15f;
    // The quaternion is written x, y, z, w with the half angle: a turn of 0.15 radians, about 8.6
    // degrees, about the x axis.
    const PhysicsKit::Quat tilt{std::sin(angle / 2), 0, 0, std::cos(angle / 2)};
    AddBox({0, -0.5f, 0}, {20, 0.5f, 100}, 0, tilt);
    float travelled[2] = {0, 0};
    for (int braked = 0; braked < 2; ++braked)
    {
        PhysicsKit::BodyDesc bodyDesc;
        bodyDesc.mass = 10;
        PhysicsKit::BoxShapeDesc box;
        box.dimensions = {1, 0.2f, 1};
        PhysicsKit::ActorDesc actorDesc;
        // The descriptor stores the addresses of bodyDesc and box, so both must still exist when
        // CreateActor reads them.
        actorDesc.body = &bodyDesc;
        // The second car stands 5 to the side. The first remains in the scene and is simulated
        // along with it, and the boxes are narrow enough not to touch.
        actorDesc.globalPose = PhysicsKit::Pose{tilt, {braked * 5.0f, 1.0f, 0}};
        actorDesc.shapes.push_back(&box);
        PhysicsKit::Actor* actor = scene->CreateActor(actorDesc);
        ASSERT_NE(actor, nullptr);
        for (float x : {-0.8f, 0.8f})
            for (float z : {-0.8f, 0.8f})
            {
                PhysicsKit::WheelShapeDesc wheel;
                wheel.radius = 0.3f;
                wheel.suspensionTravel = 0.3f;
                wheel.suspension = {2000, 200, 0.5f};
                // The same flags value that the engine's wheel component gives its shape, as the
                // description test checks.
                wheel.wheelFlags = 6;
                wheel.brakeTorque = braked != 0 ? 1000.0f : 0.0f;
                wheel.longitudalTireForceFunction = {1, 2000, 2, 1000, 1};
                wheel.lateralTireForceFunction = {1, 2000, 2, 1000, 1};
                wheel.localPose.position = {x, 0, z};
                ASSERT_NE(actor->CreateShape(wheel), nullptr);
            }
        const auto run = [&](int steps) {
            for (int step = 0; step < steps; ++step)
            {
                // FetchResults follows every Simulate, and poses are read only after it, once the
                // step's results are in.
                scene->Simulate(0.02f);
                scene->FetchResults(true);
            }
        };
        run(60); // landed on its wheels
        const PhysicsKit::Vec3 start = actor->GetGlobalPose().position;
        run(120);
        const PhysicsKit::Vec3 end = actor->GetGlobalPose().position;
        // The distance is taken in the y-z plane, along the slope. A free car could cover about
        // 0.5 * 1.49 * 2.4², some 4.3, in the 120 steps, so 1 and 0.1 separate the two outcomes
        // clearly.
        travelled[braked] = std::hypot(end.y - start.y, end.z - start.z);
    }
    EXPECT_GT(travelled[0], 1.0f) << "the free car rolls";
    EXPECT_LT(travelled[1], 0.1f) << "the braked car holds";
}
} // namespace

namespace
{
// A body of the kit scene with one wheel (radius 0.5, travel 0.5) at its origin, at height.
PhysicsKit::Actor* AddWheeledBody(PhysicsKit::Scene& scene, float height, const PhysicsKit::WheelShapeDesc& wheel)
{
    PhysicsKit::BodyDesc body;
    body.mass = 10;
    PhysicsKit::BoxShapeDesc box;
    box.dimensions = {0.2f, 0.2f, 0.2f};
    PhysicsKit::ActorDesc actor;
    actor.body = &body;
    actor.globalPose.position = {0, height, 0};
    actor.shapes.push_back(&box);
    // The wheel goes in after the box, and the tests rely on that order when they take it from
    // GetShapes()[1].
    actor.shapes.push_back(&wheel);
    return scene.CreateActor(actor);
}

PhysicsKit::WheelShapeDesc HalfMetreWheel()
{
    PhysicsKit::WheelShapeDesc wheel;
    wheel.radius = 0.5f;
    wheel.suspensionTravel = 0.5f;
    wheel.suspension = {100, 10, 0.5f};
    wheel.wheelFlags = 6;
    return wheel;
}
} // namespace

// The wheel's ray finds only solid shapes of other actors whose group meets the wheel's, within
// its travel and radius.
TEST_F(PhysicsKitTest, AWheelStandsOnlyOnSolidGroundItsGroupMeets)
{
    struct Case
    {
        const char* name;
        uint16_t groundGroup;
        bool groupsMeet, trigger;
        float height;
        bool grounded;
    };
    // The wheel reaches radius plus travel, 0.5 + 0.5 = 1, below its origin: ground at distance
    // 0.8 is found, at 1.2 it is not. The last two cases keep 0.8, so only the group or the
    // trigger flag can explain the missing contact.
    const Case cases[] = {
        {"ground within reach", 0, true, false, 0.8f, true},
        {"ground beyond travel and radius", 0, true, false, 1.2f, false},
        {"a group the wheel's does not meet", 5, false, false, 0.8f, false},
        {"a trigger", 0, true, true, 0.8f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case has a scene of its own, released at the end of the loop, so ground and
        // collision flags from one case cannot affect the next.
        PhysicsKit::Scene& own = *sdk->CreateScene(PhysicsKit::SceneDesc{});
        own.SetGroupCollisionFlag(0, 5, c.groupsMeet);
        PhysicsKit::BoxShapeDesc ground;
        // Box dimensions are half extents here: 0.5 around a centre at y = -0.5 puts the top at 0.
        ground.dimensions = {10, 0.5f, 10};
        ground.group = c.groundGroup;
        // The trigger bit is added to the default flags rather than replacing them, so the other
        // cases keep the defaults.
        ground.shapeFlags |= c.trigger ? PhysicsKit::kShapeTriggerEnable : 0u;
        PhysicsKit::ActorDesc groundActor;
        groundActor.globalPose.position = {0, -0.5f, 0};
        groundActor.shapes.push_back(&ground);
        ASSERT_NE(own.CreateActor(groundActor), nullptr);
        PhysicsKit::Actor* actor = AddWheeledBody(own, c.height, HalfMetreWheel());
        ASSERT_NE(actor, nullptr);
        own.Simulate(0.02f);
        own.FetchResults(true);
        PhysicsKit::WheelContactData contact;
        EXPECT_EQ(actor->GetShapes()[1]->GetContact(contact), c.grounded);
        if (c.grounded)
        {
            EXPECT_NEAR(contact.contactPoint.y, 0.0f, 0.03f);
            // The fraction of travel left open is (0.8 - 0.5) / 0.5 = 0.6. The tolerance covers
            // the small movement of the body in the one step.
            EXPECT_NEAR(contact.contactPosition, (c.height - 0.5f) / 0.5f, 0.05f);
        }
        sdk->ReleaseScene(own);
    }
}

// In the air the motor spins the wheel up by its torque over the disc's inertia, and the brake
// takes the spin away again.
TEST_F(PhysicsKitTest, InTheAirTheMotorSpinsTheWheelAndTheBrakeStopsIt)
{
    PhysicsKit::WheelShapeDesc spun = HalfMetreWheel();
    spun.motorTorque = 1.0f;
    spun.inverseWheelMass = 0.5f; // mass 2: inertia 0.5 r^2 m = 0.25
    // At a height of 100 there is nothing within the wheel's reach, so no ground force takes part
    // in its spin.
    PhysicsKit::Actor* actor = AddWheeledBody(*scene, 100.0f, spun);
    ASSERT_NE(actor, nullptr);
    PhysicsKit::Shape& wheel = *actor->GetShapes()[1];
    for (int step = 0; step < 10; ++step)
    {
        scene->Simulate(0.02f);
        scene->FetchResults(true);
    }
    // Ten steps of 0.02 s at torque 1 over inertia 0.25 add 0.08 each, 0.8 in all.
    EXPECT_NEAR(wheel.GetAxleSpeed(), 10 * 0.02f * 1.0f / 0.25f, 1e-4f);
    // The motor is switched off first so that the brake acts alone; one step at torque 1 then
    // takes 0.08 off, leaving 0.72.
    wheel.SetMotorTorque(0.0f);
    wheel.SetBrakeTorque(1.0f);
    scene->Simulate(0.02f);
    scene->FetchResults(true);
    EXPECT_NEAR(wheel.GetAxleSpeed(), 0.8f - 0.02f / 0.25f, 1e-4f);
    // Well before the body could fall asleep (and its wheels with it).
    wheel.SetBrakeTorque(10.0f);
    for (int step = 0; step < 2; ++step)
    {
        scene->Simulate(0.02f);
        scene->FetchResults(true);
    }
    // Torque 10 could take 0.8 off in a step, more than the 0.72 that is left. The brake must
    // therefore stop at exactly 0 and not turn the wheel backwards, and the second step shows that
    // it stays there.
    EXPECT_EQ(wheel.GetAxleSpeed(), 0.0f);
}
