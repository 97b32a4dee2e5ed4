// Contact and trigger reports as components receive them: the order of messages, both sides' view
// of a collision, static geometry, destruction from a handler, reports while time stands still, and
// the trigger cases of bodies on parents and triggers under bodies.

#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "tests/Physics/PhysicsMessageProbe.h"
#include "tests/Physics/PhysicsTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using physicstest::OnPhysicsProbeMessage;
using physicstest::ProbeMessage;
using physicstest::ProbeMessageNames;
using physicstest::ProbeMessages;

// Boxes are unit cubes, so two of them 0.99 apart overlap by 0.01, which is how the tests below
// bring bodies into touch.
class PhysicsReportTest : public physicstest::ProbedPhysicsTest
{
protected:
    // A box collider with a probe, and a body unless static.
    BoxCollider& AddProbedBox(const char* name, const Vector3f& position, bool withBody, GameObject* parent = nullptr)
    {
        BoxCollider& box = Add<BoxCollider>(name, position, parent);
        box.SetSize(Vector3f(1, 1, 1));
        // Static boxes get a probe as well, so their side of a contact or trigger is recorded too.
        AddTo<PhysicsMessageProbe>(box.GetGameObject());
        if (withBody)
            AddTo<Rigidbody>(box.GetGameObject());
        return box;
    }
    // Clears before stepping, so the result holds the messages of exactly this one step.
    std::vector<std::string> StepAndTake()
    {
        ProbeMessages().clear();
        manager->FixedUpdate();
        return ProbeMessageNames();
    }
};

TEST_F(PhysicsReportTest, TouchingForThreeStepsGivesEnterStayStayThenExitToBothBodiesFirstBodyFirst)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    BoxCollider& a = AddProbedBox("a", Vector3f(0, 0, 0), true);
    BoxCollider& b = AddProbedBox("b", Vector3f(0.99f, 0, 0), true);
    const std::vector<std::string> first = StepAndTake();
    ASSERT_EQ(first.size(), 2u);
    // First body first, each with the other as its collider.
    const bool aFirst = first[0] == "a.OnCollisionEnter(b)";
    EXPECT_EQ(first[aFirst ? 0 : 1], "a.OnCollisionEnter(b)");
    EXPECT_EQ(first[aFirst ? 1 : 0], "b.OnCollisionEnter(a)");
    for (int i = 0; i < 2; ++i)
    {
        // Hold them in touch.
        a.GetAttachedRigidbody()->SetVelocity(Vector3f(0, 0, 0));
        b.GetAttachedRigidbody()->SetVelocity(Vector3f(0, 0, 0));
        a.GetAttachedRigidbody()->SetPosition(Vector3f(0, 0, 0));
        b.GetAttachedRigidbody()->SetPosition(Vector3f(0.99f, 0, 0));
        const std::vector<std::string> stay = StepAndTake();
        const std::vector<std::string> expected = aFirst
                                                      ? std::vector<std::string>{"a.OnCollisionStay(b)", "b.OnCollisionStay(a)"}
                                                      : std::vector<std::string>{"b.OnCollisionStay(a)", "a.OnCollisionStay(b)"};
        // The enter was step 1, so the loop covers steps 2 and 3.
        EXPECT_EQ(stay, expected) << "step " << i + 2;
    }
    // Leaves a gap of 9 between the boxes, so the pair ends in the next step.
    b.GetAttachedRigidbody()->SetPosition(Vector3f(10, 0, 0));
    const std::vector<std::string> exit = StepAndTake();
    const std::vector<std::string> expected = aFirst
                                                  ? std::vector<std::string>{"a.OnCollisionExit(b)", "b.OnCollisionExit(a)"}
                                                  : std::vector<std::string>{"b.OnCollisionExit(a)", "a.OnCollisionExit(b)"};
    EXPECT_EQ(exit, expected);
    // An exit is sent once; a pair that has ended stays silent.
    EXPECT_TRUE(StepAndTake().empty());
}

TEST_F(PhysicsReportTest, EachSideSeesTheOtherNormalsTowardsItselfAndStaticGeometryAsNoBody)
{
    // The floor's top lies at -0.5 + 0.5 = 0, exactly where the box's underside starts, and the
    // downward velocity keeps the two pressed together.
    AddProbedBox("floor", Vector3f(0, -0.5f, 0), false).SetSize(Vector3f(20, 1, 20));
    BoxCollider& box = AddProbedBox("box", Vector3f(0, 0.5f, 0), true);
    Rigidbody& body = *box.GetAttachedRigidbody();
    body.SetVelocity(Vector3f(0, -1, 0));
    // Holds copies of names and vectors, because the collision may not be touched once the hook
    // has returned.
    struct Seen
    {
        std::string receiver;
        bool otherBody;
        Vector3f relativeVelocity;
        Vector3f normal;
        std::string thisCollider, otherCollider;
    };
    std::vector<Seen> seen;
    OnPhysicsProbeMessage() = [&](PhysicsMessageProbe&, const ProbeMessage& message) {
        const Collision& collision = *message.collision;
        // Contact 0 is read below, so there must be at least one. A failed assertion leaves only
        // the lambda; the size check after the step then catches the missing entry.
        ASSERT_GT(collision.GetContactCount(), 0u);
        seen.push_back({message.receiver, collision.GetOtherBody() != nullptr, collision.GetRelativeVelocity(),
                        collision.GetNormal(0), collision.GetThisCollider(0)->GetGameObject().GetName(),
                        collision.GetOtherCollider(0)->GetGameObject().GetName()});
    };
    // The velocity is read after the step, because the reports carry velocities as the solver left
    // them, not the -1 set before it.
    const Vector3f velocityAtReport = [&] {
        manager->FixedUpdate();
        return body.GetVelocity();
    }();
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& side : seen)
    {
        // The floor has no body and counts as at rest: the box sees 0 - v and the floor sees v -
        // 0, so the two sides have opposite signs.
        const bool isBox = side.receiver == "box";
        EXPECT_EQ(side.otherBody, !isBox) << side.receiver; // the floor has no body
        EXPECT_EQ(side.thisCollider, side.receiver);
        EXPECT_EQ(side.otherCollider, isBox ? "floor" : "box");
        // Towards the receiver: up into the box, down into the floor.
        EXPECT_NEAR(side.normal.y, isBox ? 1.0f : -1.0f, 1e-4f) << side.receiver;
        // The other's velocity minus the receiver's.
        const Vector3f expected = isBox ? -velocityAtReport : velocityAtReport;
        EXPECT_NEAR(side.relativeVelocity.y, expected.y, 1e-5f) << side.receiver;
    }
}

TEST_F(PhysicsReportTest, AnImmediateDestroyInOnCollisionEnterIsRefusedAndDispatchGoesOn)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    AddProbedBox("a", Vector3f(0, 0, 0), true);
    AddProbedBox("b", Vector3f(0.99f, 0, 0), true);
    // Tries both forms of destruction on every message. With two messages, each refusal must be
    // logged twice.
    OnPhysicsProbeMessage() = [](PhysicsMessageProbe& probe, const ProbeMessage&) {
        DestroyObjectImmediate(probe.QueryComponent<Rigidbody>());
        DestroyObjectImmediate(&probe.GetGameObject());
    };
    ovrintest::LogCapture log;
    const std::vector<std::string> messages = StepAndTake();
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(log.CountMessagesContaining("Destroying components immediately is not permitted"), 2u);
    EXPECT_EQ(log.CountMessagesContaining("Destroying GameObjects immediately is not permitted"), 2u);
    // The ban holds for the dispatch alone and must be lifted afterwards, or ordinary code could
    // no longer destroy anything at once.
    EXPECT_FALSE(GetDisallowImmediateDestroy());
}

// Two separate pairs touch in one step. One loses a member in the middle of dispatch, and the
// other shows that the remaining reports still go out.
TEST_F(PhysicsReportTest, AHandlerThatDestroysTheOtherSideLaterStopsItsMessagesNotTheDispatch)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    AddProbedBox("a", Vector3f(0, 0, 0), true);
    AddProbedBox("b", Vector3f(0.99f, 0, 0), true);
    AddProbedBox("c", Vector3f(10, 0, 0), true);
    AddProbedBox("d", Vector3f(10.99f, 0, 0), true);
    // The first receiver destroys its other side for good, as the end of the frame would.
    bool destroyed = false;
    OnPhysicsProbeMessage() = [&](PhysicsMessageProbe& probe, const ProbeMessage& message) {
        // Acts once, on whichever of a and b is told first; messages to c and d pass through
        // untouched.
        if (destroyed || (probe.GetGameObject().GetName() != std::string("a") && message.receiver != "b"))
            return;
        destroyed = true;
        Collider* other = message.collision->GetOtherCollider();
        // Immediate destruction is barred during dispatch, so the ban is lifted for this one call
        // and put back for the handlers still to come.
        SetDisallowImmediateDestroy(false);
        DestroyObjectImmediate(&other->GetGameObject());
        SetDisallowImmediateDestroy(true);
    };
    // Four messages were due. One receiver is gone before its turn, which leaves one from the
    // first pair and two from the second.
    const std::vector<std::string> messages = StepAndTake();
    // The destroyed side gets nothing more; the other pair still hears of its touch.
    EXPECT_EQ(messages.size(), 3u);
    EXPECT_NE(std::find(messages.begin(), messages.end(), "c.OnCollisionEnter(d)"), messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), "d.OnCollisionEnter(c)"), messages.end());
}

TEST_F(PhysicsReportTest, ReportsGoOnWhileTimeStandsStill)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    AddProbedBox("a", Vector3f(0, 0, 0), true);
    AddProbedBox("b", Vector3f(0.99f, 0, 0), true);
    // Uses up the enter messages, so the paused step can show only what a lasting touch gives.
    manager->FixedUpdate();
    ProbeMessages().clear();
    manager->SimulatePaused();
    EXPECT_EQ(ProbeMessages().size(), 2u);
    for (const ProbeMessage& message : ProbeMessages())
        EXPECT_EQ(message.message, "OnCollisionStay");
}

TEST_F(PhysicsReportTest, ATriggerEnteredByAChildColliderTellsTheTriggerAndTheChildsBody)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    BoxCollider& zone = AddProbedBox("zone", Vector3f(0, 0, 0), false);
    zone.SetIsTrigger(true);
    // The parent's own box spans 4.5 to 5.5 and stays clear of the zone, which ends at 0.5, so
    // only the child can enter it.
    BoxCollider& parent = AddProbedBox("parent", Vector3f(5, 0, 0), true);
    BoxCollider& child = AddProbedBox("child", Vector3f(0.5f, 0, 0), false, &parent.GetGameObject());
    // The child has no body of its own and belongs to its parent's. That is why the parent's probe
    // hears of the trigger below.
    ASSERT_EQ(child.GetAttachedRigidbody(), parent.GetAttachedRigidbody());
    const std::vector<std::string> first = StepAndTake();
    // The trigger is told first, with the collider that entered, then the game object that holds
    // the body. The child has a probe too but hears nothing while it is an ordinary collider.
    EXPECT_EQ(first, (std::vector<std::string>{"zone.OnTriggerEnter(child)", "parent.OnTriggerEnter(zone)"}));
    EXPECT_EQ(StepAndTake(), (std::vector<std::string>{"zone.OnTriggerStay(child)", "parent.OnTriggerStay(zone)"}));
    // Two triggers never report each other: the pair ends, and now that the child is a trigger
    // itself it hears of that too.
    child.SetIsTrigger(true);
    EXPECT_EQ(StepAndTake(), (std::vector<std::string>{"zone.OnTriggerExit(child)", "parent.OnTriggerExit(zone)",
                                                       "child.OnTriggerExit(zone)"}));
    EXPECT_TRUE(StepAndTake().empty());
}

TEST_F(PhysicsReportTest, ATriggerUnderABodyAlsoTellsTheBodysGameObject)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    BoxCollider& parent = AddProbedBox("carrier", Vector3f(0, 5, 0), true);
    BoxCollider& sensor = AddProbedBox("sensor", Vector3f(0, 0, 0), false, &parent.GetGameObject());
    // Reaches 1.5 from the origin, while the wall starts at z = 1.0, so the two overlap by 0.5.
    // The carrier's own box, at y = 5, touches neither.
    sensor.SetSize(Vector3f(3, 3, 3));
    sensor.SetIsTrigger(true);
    ASSERT_EQ(sensor.GetAttachedRigidbody(), parent.GetAttachedRigidbody());
    AddProbedBox("wall", Vector3f(0, 0, 1.5f), false);
    const std::vector<std::string> messages = StepAndTake();
    // Three receivers for one pair: the trigger, the wall, which has no body and is told itself,
    // and the carrier as holder of the trigger's body.
    EXPECT_EQ(messages, (std::vector<std::string>{"sensor.OnTriggerEnter(wall)", "wall.OnTriggerEnter(sensor)",
                                                  "carrier.OnTriggerEnter(wall)"}));
    EXPECT_EQ(StepAndTake(), (std::vector<std::string>{"sensor.OnTriggerStay(wall)", "wall.OnTriggerStay(sensor)",
                                                       "carrier.OnTriggerStay(wall)"}));
    // The sensor moves with the body: it sits 5 below the carrier, so it goes from y = 0 to 45,
    // far above the wall.
    parent.GetAttachedRigidbody()->SetPosition(Vector3f(0, 50, 0));
    EXPECT_EQ(StepAndTake(), (std::vector<std::string>{"sensor.OnTriggerExit(wall)", "wall.OnTriggerExit(sensor)",
                                                       "carrier.OnTriggerExit(wall)"}));
}
} // namespace
