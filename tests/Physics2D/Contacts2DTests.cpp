// Contact reporting: the six messages to the four receivers, stays while a body is awake, silent
// touch-and-leave, triggers, rebuilds that keep the contact, disabling without an exit, the
// change-stops switch, the two sides' normals and velocities, and the record table's growth.

#include "Runtime/ObjectModel/GameObjects/SupportedMessages.h"
#include "tests/Physics2D/Physics2DTestSupport.h"

#include <box2d/box2d.h>

#include <algorithm>

using physics2dtest::Physics2DTest;
using physics2dtest::ProbeMessageNames;
using physics2dtest::ProbeMessages;

namespace
{
// In the order of the record table's buckets, so sorted for comparison.
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

size_t Count(const std::vector<std::string>& names, const std::string& name)
{
    return size_t(std::count(names.begin(), names.end(), name));
}

class Contacts2DTest : public Physics2DTest
{
protected:
    // A body whose collider sits on a child game object, so body and collider are two receivers.
    Rigidbody2D& AddBodyWithChildCollider(const char* name, const char* childName, const Vector3f& position)
    {
        GameObject& gameObject = Make(name, position);
        AddTo<Physics2DMessageProbe>(gameObject);
        Rigidbody2D& body = AddTo<Rigidbody2D>(gameObject);
        GameObject& child = Make(childName, position, &gameObject);
        AddTo<Physics2DMessageProbe>(child);
        AddTo<BoxCollider2D>(child);
        return body;
    }
};
} // namespace

TEST_F(Contacts2DTest, EnterReachesEachOfTheFourReceiversOnce)
{
    settings->SetGravity(Vector2f(0, 0));
    settings->AfterLoad(0);
    Rigidbody2D& left = AddBodyWithChildCollider("A", "a", Vector3f(-0.45f, 0, 0));
    Rigidbody2D& right = AddBodyWithChildCollider("B", "b", Vector3f(0.45f, 0, 0));
    (void)left, (void)right;
    Step();
    const std::vector<std::string> names = ProbeMessageNames();
    ASSERT_EQ(names.size(), 4u);
    for (const char* receiver : {"A", "a"})
        EXPECT_EQ(Count(names, std::string(receiver) + ".OnCollisionEnter2D(b)"), 1u) << receiver;
    for (const char* receiver : {"B", "b"})
        EXPECT_EQ(Count(names, std::string(receiver) + ".OnCollisionEnter2D(a)"), 1u) << receiver;

    // One game object with both: it hears the message once.
    ProbeMessages().clear();
    Rigidbody2D& one = AddBoxBody("one", Vector3f(5, 0, 0));
    Rigidbody2D& two = AddBoxBody("two", Vector3f(5.9f, 0, 0));
    (void)one, (void)two;
    Step();
    const std::vector<std::string> pair = ProbeMessageNames();
    EXPECT_EQ(Count(pair, "one.OnCollisionEnter2D(two)"), 1u);
    EXPECT_EQ(Count(pair, "two.OnCollisionEnter2D(one)"), 1u);
}

TEST_F(Contacts2DTest, StayWhileOneBodyIsAwakeNoneWhileBothSleep)
{
    settings->SetGravity(Vector2f(0, 0));
    settings->AfterLoad(0);
    Rigidbody2D& a = AddBoxBody("a", Vector3f(0, 0, 0));
    Rigidbody2D& b = AddBoxBody("b", Vector3f(0.9f, 0, 0));
    Step();
    ProbeMessages().clear();
    Step();
    EXPECT_EQ(Count(ProbeMessageNames(), "a.OnCollisionStay2D(b)"), 1u);
    ProbeMessages().clear();
    a.GetBody()->SetAwake(false);
    b.GetBody()->SetAwake(false);
    Step();
    EXPECT_TRUE(ProbeMessages().empty());

    // Against a static collider the stays go on even while the body sleeps.
    BoxCollider2D& wall = AddStaticBox("wall", Vector3f(-0.9f, 0, 0), Vector2f(1, 1));
    (void)wall;
    a.GetBody()->SetAwake(true);
    Step();
    ProbeMessages().clear();
    a.GetBody()->SetAwake(false);
    b.GetBody()->SetAwake(false);
    Step();
    EXPECT_EQ(Count(ProbeMessageNames(), "a.OnCollisionStay2D(wall)"), 1u);
    EXPECT_EQ(Count(ProbeMessageNames(), "a.OnCollisionStay2D(b)"), 0u);
}

TEST_F(Contacts2DTest, TouchAndLeaveWithinOneStepIsSilent)
{
    settings->SetGravity(Vector2f(0, 0));
    settings->AfterLoad(0);
    Rigidbody2D& a = AddBoxBody("a", Vector3f(0, 0, 0));
    AddBoxBody("b", Vector3f(0.9f, 0, 0));
    // The contact begins and ends before any report.
    GetPhysics2DWorld()->Step(0.02f, 8, 3);
    a.GetBody()->SetTransform(b2Vec2(-10, 0), 0);
    GetPhysics2DWorld()->Step(0.02f, 8, 3);
    Step();
    EXPECT_TRUE(ProbeMessages().empty());
}

TEST_F(Contacts2DTest, TriggerCarriesTheOtherColliderAndExitsWhenLeft)
{
    Rigidbody2D& body = AddBoxBody("body", Vector3f(0, 0, 0));
    body.SetGravityScale(0.0f);
    BoxCollider2D& zone = AddStaticBox("zone", Vector3f(0, 0, 0), Vector2f(3, 3));
    zone.SetIsTrigger(true);
    Step();
    EXPECT_EQ(Sorted(ProbeMessageNames()),
              (std::vector<std::string>{"body.OnTriggerEnter2D(zone)", "zone.OnTriggerEnter2D(body)"}));
    ProbeMessages().clear();
    TransformOf(body).SetPosition(Vector3f(10, 0, 0));
    Step();
    EXPECT_EQ(Count(ProbeMessageNames(), "body.OnTriggerExit2D(zone)"), 1u);
    EXPECT_EQ(Count(ProbeMessageNames(), "zone.OnTriggerExit2D(body)"), 1u);
}

TEST_F(Contacts2DTest, RebuildKeepsStayAndDisablingSendsNoExit)
{
    settings->SetGravity(Vector2f(0, 0));
    settings->AfterLoad(0);
    AddBoxBody("a", Vector3f(0, 0, 0));
    BoxCollider2D& wall = AddStaticBox("wall", Vector3f(0.9f, 0, 0), Vector2f(1, 1));
    Step();
    ProbeMessages().clear();
    // A script moves the touching wall a little: its fixture is rebuilt, the contact goes on.
    TransformOf(wall).SetPosition(Vector3f(0.91f, 0, 0));
    Step();
    EXPECT_EQ(Sorted(ProbeMessageNames()),
              (std::vector<std::string>{"a.OnCollisionStay2D(wall)", "wall.OnCollisionStay2D(a)"}));
    ProbeMessages().clear();
    // Moved away: one exit at the next report.
    TransformOf(wall).SetPosition(Vector3f(5, 0, 0));
    Step();
    EXPECT_EQ(Count(ProbeMessageNames(), "a.OnCollisionExit2D(wall)"), 1u);
    TransformOf(wall).SetPosition(Vector3f(0.9f, 0, 0));
    Step();
    ProbeMessages().clear();
    wall.SetEnabled(false);
    Step(2);
    EXPECT_TRUE(ProbeMessages().empty());
}

TEST_F(Contacts2DTest, ChangeStopsCallbacksOnAndOff)
{
    for (bool stops : {true, false})
    {
        settings->SetChangeStopsCallbacks(stops);
        settings->SetGravity(Vector2f(0, 0));
        settings->AfterLoad(0);
        ProbeMessages().clear();
        Rigidbody2D& a = AddBoxBody("a", Vector3f(20, 0, 0));
        Rigidbody2D& b = AddBoxBody("b", Vector3f(20.9f, 0, 0));
        // The first receiver deactivates its partner.
        bool acted = false;
        physics2dtest::OnProbeMessage() = [&](Physics2DMessageProbe&, const physics2dtest::ProbeMessage&) {
            if (acted)
                return;
            acted = true;
            GameObject& first = ProbeMessages().front().receiver == "a" ? b.GetGameObject() : a.GetGameObject();
            first.Deactivate(0);
        };
        Step();
        physics2dtest::OnProbeMessage() = nullptr;
        EXPECT_EQ(ProbeMessages().size(), stops ? 1u : 2u) << stops;
        a.GetGameObject().Deactivate(0);
        b.GetGameObject().Deactivate(0);
        Step();
    }
}

TEST_F(Contacts2DTest, TheTwoSidesSeeOppositeNormalsAndVelocities)
{
    settings->SetGravity(Vector2f(0, 0));
    settings->AfterLoad(0);
    Rigidbody2D& a = AddBoxBody("a", Vector3f(0, 0, 0));
    Rigidbody2D& b = AddBoxBody("b", Vector3f(1.1f, 0, 0));
    a.SetVelocity(Vector2f(6, 0));
    b.SetVelocity(Vector2f(-2, 0));
    Step(3);
    const physics2dtest::ProbeMessage* toA = nullptr;
    const physics2dtest::ProbeMessage* toB = nullptr;
    for (const physics2dtest::ProbeMessage& message : ProbeMessages())
        if (message.message == std::string("OnCollisionEnter2D"))
            (message.receiver == "a" ? toA : toB) = &message;
    ASSERT_NE(toA, nullptr);
    ASSERT_NE(toB, nullptr);
    EXPECT_GT(toA->collision.pointCount, 0);
    EXPECT_FLOAT_EQ(toA->collision.normal.x, -toB->collision.normal.x);
    EXPECT_FLOAT_EQ(toA->collision.normal.y, -toB->collision.normal.y);
    EXPECT_FLOAT_EQ(toA->collision.relativeVelocity.x, -toB->collision.relativeVelocity.x);
    // Each side's normal points from the other collider towards it; a's relative velocity is its own
    // minus b's, so positive along x.
    EXPECT_LT(toA->collision.normal.x, 0.0f);
    EXPECT_GT(toA->collision.relativeVelocity.x, 0.0f);
}

TEST_F(Contacts2DTest, RecordTableGrowsAtTheSeventeenthRecord)
{
    // The pair keys need colliders with instance IDs only.
    std::vector<BoxCollider2D*> colliders;
    for (int i = 0; i < 18; ++i)
    {
        colliders.push_back(&AddStaticBox("c", Vector3f(float(i) * 10, 100, 0), Vector2f(1, 1)));
        ASSERT_NE(colliders.back()->GetContactID(), 0);
    }
    ContactPairTable table;
    for (int i = 0; i < 16; ++i)
        table.Insert(ContactPairTable::MakeKey(colliders[size_t(i)], colliders[size_t(i) + 1]));
    EXPECT_EQ(table.BucketCount(), 32u);
    table.Insert(ContactPairTable::MakeKey(colliders[16], colliders[17]));
    EXPECT_EQ(table.BucketCount(), 64u);
    EXPECT_EQ(table.Size(), 17u);
    // Either order names the same record; erasing leaves the others found.
    EXPECT_NE(table.Find(ContactPairTable::MakeKey(colliders[3], colliders[2])), nullptr);
    table.Erase(ContactPairTable::MakeKey(colliders[2], colliders[3]));
    EXPECT_EQ(table.Find(ContactPairTable::MakeKey(colliders[2], colliders[3])), nullptr);
    for (int i = 3; i < 17; ++i)
        EXPECT_NE(table.Find(ContactPairTable::MakeKey(colliders[size_t(i)], colliders[size_t(i) + 1])), nullptr) << i;
    // Erasing most shrinks the table at the next insertion.
    for (int i = 3; i < 16; ++i)
        table.Erase(ContactPairTable::MakeKey(colliders[size_t(i)], colliders[size_t(i) + 1]));
    table.Insert(ContactPairTable::MakeKey(colliders[0], colliders[17]));
    EXPECT_EQ(table.BucketCount(), 32u);
    EXPECT_EQ(table.Size(), 4u);
}

TEST_F(Contacts2DTest, IgnoredPairsNeverTouchUntilOneSideIsDeactivated)
{
    settings->SetGravity(Vector2f(0, 0));
    settings->AfterLoad(0);
    Rigidbody2D& a = AddBoxBody("a", Vector3f(40, 0, 0));
    Rigidbody2D& b = AddBoxBody("b", Vector3f(40.5f, 0, 0));
    BoxCollider2D* colliderA = a.QueryComponent<BoxCollider2D>();
    BoxCollider2D* colliderB = b.QueryComponent<BoxCollider2D>();
    EXPECT_FALSE(manager->IgnoreCollision(colliderA, colliderA, true));
    ASSERT_TRUE(manager->IgnoreCollision(colliderB, colliderA, true));
    EXPECT_TRUE(manager->IsCollisionIgnored(colliderA, colliderB));
    Step(2);
    EXPECT_TRUE(ProbeMessages().empty());
    // Deactivating a collider forgets its pairs: back, they touch.
    a.GetGameObject().Deactivate(0);
    EXPECT_FALSE(manager->IsCollisionIgnored(colliderA, colliderB));
    a.GetGameObject().Activate();
    Step();
    EXPECT_EQ(Count(ProbeMessageNames(), "a.OnCollisionEnter2D(b)"), 1u);
}

// A pair that no side hears is neither measured nor reported; a receiver that comes while its body
// sleeps on a static collider (so no pre-solve measures the contact again) gets the contact's
// points and normal with its first stay all the same. A native class with a handler of its own
// (the probe) hears as a script does.
TEST_F(Contacts2DTest, AReceiverAddedWhileItsBodySleepsGetsTheContactsGeometry)
{
    GameObject& floor = Make("floor", Vector3f(0, -0.5f, 0));
    AddTo<BoxCollider2D>(floor).SetSize(Vector2f(10, 1));
    GameObject& box = Make("box", Vector3f(0, 0.5f, 0));
    Rigidbody2D& body = AddTo<Rigidbody2D>(box);
    AddTo<BoxCollider2D>(box);
    EXPECT_EQ(box.GetSupportedMessages() & kSupportsCollision2D, 0u);
    Step(3);
    EXPECT_TRUE(ProbeMessages().empty());

    body.GetBody()->SetAwake(false);
    AddTo<Physics2DMessageProbe>(box);
    EXPECT_NE(box.GetSupportedMessages() & kSupportsCollision2D, 0u);
    Step();
    ASSERT_FALSE(body.GetBody()->IsAwake());
    ASSERT_EQ(ProbeMessageNames(), std::vector<std::string>{"box.OnCollisionStay2D(floor)"});
    const Collision2DView& seen = ProbeMessages()[0].collision;
    ASSERT_EQ(seen.pointCount, 2);
    EXPECT_NEAR(seen.normal.x, 0.0f, 1e-5f);
    EXPECT_NEAR(seen.normal.y, 1.0f, 1e-5f);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(seen.points[i].x, 0.0f, 0.5f + 1e-3f) << i;
        EXPECT_NEAR(seen.points[i].y, 0.0f, 0.02f) << i;
    }
}
