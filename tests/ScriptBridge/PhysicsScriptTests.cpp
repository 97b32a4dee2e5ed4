// The physics classes driven from managed code against the real physics world: ray casts through the
// camera's road, all hits as arrays, the colliders' and rigid body's members, the 2D queries of an
// empty and of a live 2D world, the managed Collision2D, and refusals of bad receivers.

#include "Managed/Engine/Physics/Physics.h"
#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics2D.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsRaycast.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/TerrainCollider.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "tests/ScriptBridge/BridgeScripts.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Tavrec/ThrownBy.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;

// Puts real components on game objects, wraps them, and compares what managed calls return with
// the native component and, for joints and wheels, with the kit object beneath it. One fixture
// supplies the physics manager, the ray-cast service and the helpers that make active components
// and wrappers, and every group of tests builds on it. Collision and controller-hit records are
// filled by hand and given to the converters, so those tests need no simulated contact. Where a
// result depends on simulation the test calls FixedUpdate itself. Tables of signatures check that
// the listed internal calls can be found in the VM by name.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Base of all the physics tests here. It works with a manager that is already present or brings
// its own, and removes only what it brought.
class PhysicsScriptTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        // A failed assertion leaves SetUp at this point with m_Manager still null, so TearDown
        // then touches no manager slot.
        ASSERT_NE(GetPhysicsSDK(), nullptr);
        // An existing manager stays in place and m_Manager stays null, which tells TearDown that
        // the manager is not this fixture's to delete.
        if (PeekPhysicsManager() == nullptr)
        {
            m_Manager = CreateObjectFromCode<PhysicsManager>();
            SetGameManagerSlot(kPhysicsManagerSlot, m_Manager);
        }
        // The ray-cast service in its slot, whatever a test before put there.
        CreatePhysicsRaycast();
    }
    void TearDown() override
    {
        if (m_Manager != nullptr)
        {
            // The slot is emptied before the object is deleted, so that no lookup through the slot
            // can reach a deleted manager.
            SetGameManagerSlot(kPhysicsManagerSlot, nullptr);
            Object::DeleteObject(m_Manager);
        }
        BridgeTest::TearDown();
    }

    // Order matters here: the object is parented, then placed, then given its component, and
    // activated last, so the component comes alive with its final parent and position.
    template <class T>
    T& AddActive(const char* name, const Vector3f& position, GameObject* parent = nullptr)
    {
        GameObject& gameObject = MakeGameObject(name);
        if (parent != nullptr)
            gameObject.QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
        gameObject.QueryComponent<Transform>()->SetPosition(position);
        std::string error;
        // The class name comes from T itself, so the component added and the type it is cast to
        // agree.
        auto* component = static_cast<T*>(AddComponentByClassName(gameObject, T::GetClassStringStatic(), error));
        gameObject.Activate();
        return *component;
    }
    // The caller names the managed class, and it may be a base: a box collider is wrapped as
    // engine::Collider where it is compared with a getter that returns that type.
    template <class Managed>
    static Managed* Wrap(Object& object)
    {
        return ManagedAs<Managed>(ObjectToScriptingWrapper(&object));
    }
    static engine::Ray MakeRay(engine::Vector3 origin, engine::Vector3 direction)
    {
        // The managed constructor is the method Ctor, so the ray is zeroed first and then
        // constructed by an explicit call.
        engine::Ray ray{};
        ray.Ctor(origin, direction);
        return ray;
    }

private:
    // Set only when SetUp created the manager, and so also the sign that TearDown must delete it.
    PhysicsManager* m_Manager = nullptr;
};

// Uses one box through hits, a mask that excludes it, an unbounded range, directions without a
// usable length, and a move of the box.
TEST_F(PhysicsScriptTest, ARayFromTheCameraHitsTheBoxOnItsLayer)
{
    // A box of default size 1 centred at z = 5 has its near face at z = 4.5, which gives the
    // distance and the point expected below.
    BoxCollider& box = AddActive<BoxCollider>("box", Vector3f(0, 0, 5));
    box.GetGameObject().SetLayer(5);
    engine::RaycastHit hit{};
    // The direction has length 10 on purpose. A distance measured in units of that vector would be
    // 0.45 instead of 4.5. The mask 1 << 5 has only the bit of the box's layer.
    ASSERT_TRUE(engine::Physics::Raycast(engine::Vector3{0, 0, 0}, engine::Vector3{0, 0, 10}, hit, 100.0f, 1 << 5));
    EXPECT_FLOAT_EQ(hit.get_distance(), 4.5f) << "along the normalised direction";
    EXPECT_FLOAT_EQ(hit.get_point().z, 4.5f);
    EXPECT_FLOAT_EQ(hit.get_normal().z, -1.0f);
    EXPECT_EQ(ScriptingWrapperTo<Collider>(ToScriptingObject(hit.get_collider().Get())), &box);
    // A mask of 0 matches no layer. The same hit variable is passed again, so the null collider
    // checked next shows that a miss overwrites the result of the earlier hit.
    EXPECT_FALSE(engine::Physics::Raycast(engine::Vector3{0, 0, 0}, engine::Vector3{0, 0, 1}, hit, 100.0f, 0));
    EXPECT_EQ(hit.get_collider().Get(), nullptr);
    // The range may be infinite, and a mask of -1 has every layer bit set.
    ASSERT_TRUE(engine::Physics::Raycast(MakeRay({0, 0, 0}, {0, 0, 1}), hit, kInf, -1)) << "an unbounded ray";
    // Neither a zero vector nor one of length 1e-6 gives a direction to cast along; both must be a
    // plain miss with an empty hit.
    for (engine::Vector3 direction : {engine::Vector3{0, 0, 0}, engine::Vector3{0, 0, 1e-6f}})
    {
        EXPECT_FALSE(engine::Physics::Raycast(engine::Vector3{0, 0, 0}, direction, hit, 100.0f, -1));
        EXPECT_EQ(hit.get_collider().Get(), nullptr);
    }
    // No physics step runs between the move and the query, so the query has to see the transform's
    // new position by itself. At x = 10 the box spans 9.5 to 10.5, clear of the ray.
    box.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(10, 0, 5));
    EXPECT_FALSE(engine::Physics::Raycast(engine::Vector3{0, 0, 0}, engine::Vector3{0, 0, 1}, hit, 100.0f, -1))
        << "moved away";
}

// A script can take Length of the result without a null check: the misses give arrays of length 0,
// not null.
TEST_F(PhysicsScriptTest, AllHitsAreAnArrayEmptyForNone)
{
    // Boxes centred at z = 3, 6 and 9, all on the ray's line.
    for (int i = 1; i <= 3; ++i)
        AddActive<BoxCollider>("box", Vector3f(0, 0, 3.0f * float(i)));
    auto hits = engine::Physics::RaycastAll(MakeRay({0, 0, 0}, {0, 0, 1}), kInf, -1);
    ASSERT_NE(hits.Get(), nullptr);
    ASSERT_EQ(hits->Length(), 3);
    // Each entry only has to carry a box collider; the order of the hits is not part of the
    // expectation.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(ScriptingWrapperTo<BoxCollider>(ToScriptingObject((*hits)[i].get_collider().Get())), nullptr);
    // The same origin looking the other way, where no box stands.
    auto none = engine::Physics::RaycastAll(engine::Vector3{0, 0, 0}, engine::Vector3{0, 0, -1}, kInf, -1);
    ASSERT_NE(none.Get(), nullptr);
    EXPECT_EQ(none->Length(), 0);
    // A zero direction takes the same road as a miss and also gives an empty array.
    auto nowhere = engine::Physics::RaycastAll(engine::Vector3{0, 0, 0}, engine::Vector3{0, 0, 0}, kInf, -1);
    ASSERT_NE(nowhere.Get(), nullptr);
    EXPECT_EQ(nowhere->Length(), 0);
}

// Writes go through the managed wrapper and are read from the native collider, or the other way
// round, so a binding that reached the wrong member would show.
TEST_F(PhysicsScriptTest, ColliderMembersReachTheEngine)
{
    BoxCollider& box = AddActive<BoxCollider>("box", Vector3f(1, 2, 3));
    auto* managed = Wrap<engine::BoxCollider>(box);
    EXPECT_TRUE(managed->get_enabled());
    // Disabling a collider drops its kit shape; it does not merely set a flag.
    managed->set_enabled(false);
    EXPECT_FALSE(box.GetEnabled());
    EXPECT_EQ(box.GetShape(), nullptr);
    // With the shape gone there are no bounds to clamp to, so the far query point at z = 10 gives
    // the object's own position.
    const engine::Vector3 point = managed->ClosestPointOnBounds(engine::Vector3{1, 2, 10});
    EXPECT_EQ(Vector3f(point.x, point.y, point.z), Vector3f(1, 2, 3)) << "no shape: the transform's position";
    managed->set_enabled(true);
    managed->set_center(engine::Vector3{0, 1, 0});
    EXPECT_EQ(managed->get_center().y, 1.0f);
    managed->set_size(engine::Vector3{2, 2, 2});
    EXPECT_EQ(box.GetSize(), Vector3f(2, 2, 2));
    // The object stands at (1, 2, 3). A centre of (0, 1, 0) and a size of 2 put the box around (1,
    // 3, 3), from z = 2 to z = 4, so the point at z = 10 is clamped to 4.
    EXPECT_FLOAT_EQ(managed->ClosestPointOnBounds(engine::Vector3{1, 3, 10}).z, 4.0f);
    managed->set_isTrigger(true);
    EXPECT_TRUE(box.GetIsTrigger());
    // Neither the box's object nor a parent has a rigid body, which scripts see as null.
    EXPECT_EQ(managed->get_attachedRigidbody().Get(), nullptr);

    SphereCollider& sphere = AddActive<SphereCollider>("sphere", Vector3f(0, 0, 0));
    auto* managedSphere = Wrap<engine::SphereCollider>(sphere);
    managedSphere->set_radius(2.0f);
    managedSphere->set_center(engine::Vector3{0, 0, 1});
    EXPECT_EQ(sphere.GetRadius(), 2.0f);
    EXPECT_EQ(sphere.GetCenter(), Vector3f(0, 0, 1));

    TerrainCollider& terrain = AddActive<TerrainCollider>("terrain", Vector3f(0, 0, 0));
    // A null reference from a script is stored as instance id 0.
    Wrap<engine::TerrainCollider>(terrain)->set_terrainData(nullptr);
    EXPECT_EQ(terrain.GetTerrainDataID(), 0);
}

// The child collider has no body of its own and must find the one on its parent.
TEST_F(PhysicsScriptTest, ARigidBodyKeepsItsFlagsAndAChildColliderFindsIt)
{
    // Built by hand and not through AddActive, because the test needs the game object itself as
    // the child's parent.
    GameObject& parent = MakeGameObject("body");
    std::string error;
    auto& body = *static_cast<Rigidbody*>(AddComponentByClassName(parent, "Rigidbody", error));
    parent.Activate();
    BoxCollider& child = AddActive<BoxCollider>("child", Vector3f(0, 0, 0), &parent);
    auto* managedBody = Wrap<engine::Rigidbody>(body);
    EXPECT_EQ(ScriptingWrapperTo<Rigidbody>(ToScriptingObject(
                  Wrap<engine::Collider>(child)->get_attachedRigidbody().Get())),
              &body);
    managedBody->set_useGravity(false);
    EXPECT_FALSE(body.GetUseGravity());
    // A Boolean byte of 2 is true.
    using SetIsKinematic = engine::Rigidbody::Calls::set_isKinematic;
    // The call is looked up by signature and made through a raw function pointer, which lets the
    // test hand over a byte that is neither 0 nor 1. A binding that compared the byte with 1 would
    // read it as false.
    reinterpret_cast<SetIsKinematic::Function>(const_cast<void*>(tavrec::vm::InternalCalls::FindByName(
        SetIsKinematic::signature)))(managedBody, engine::ManagedBoolean::FromByte(2));
    EXPECT_TRUE(body.GetIsKinematic());
    // Half of 90 degrees has sine and cosine 0.7071, so this is a quarter turn about y. It is set
    // on the transform and read through the body.
    parent.QueryComponent<Transform>()->SetRotation(Quaternionf(0, 0.70710677f, 0, 0.70710677f));
    EXPECT_NEAR(managedBody->get_rotation().y, 0.70710677f, 1e-6f);
    // The body is kinematic by now and no step follows, so the two calls are exercised on their
    // own.
    managedBody->MovePosition(engine::Vector3{1, 0, 0});
    managedBody->MoveRotation(engine::Quaternion{0, 0, 0, 1});
}

// One contact record is converted twice, once for each receiver. Both views must name the opposite
// collider and body, with the vectors turned to suit the receiver.
TEST_F(PhysicsScriptTest, ACollisionReachesScriptsAsTheOtherSidesView)
{
    BoxCollider& mover = AddActive<BoxCollider>("mover", Vector3f(0, 0, 0));
    std::string error;
    auto& body = *static_cast<Rigidbody*>(AddComponentByClassName(mover.GetGameObject(), "Rigidbody", error));
    BoxCollider& floor = AddActive<BoxCollider>("floor", Vector3f(0, -1, 0));
    // Side 0 is the mover with its body, side 1 the floor. The floor's body id stays at the zero
    // of the initialiser, which stands for no body.
    ContactRecord record{};
    record.bodyIDs[0] = body.GetInstanceID();
    record.colliderIDs[0] = mover.GetInstanceID();
    record.colliderIDs[1] = floor.GetInstanceID();
    record.relativeVelocity = Vector3f(0, -2, 0);
    record.points.push_back({{mover.GetInstanceID(), floor.GetInstanceID()}, Vector3f(0, -0.5f, 0), Vector3f(0, 1, 0)});
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    // What one receiver is expected to see. The perspective is the receiver's own index in the
    // record, so "other" means the opposite index.
    struct Row
    {
        uint8_t perspective;
        Object* other;
        Object* otherBody;
        float relativeVelocityY;
        float normalY;
        Object* thisCollider;
    };
    // Side 0 sees the recorded velocity of -2 negated to 2 and the normal of 1 unchanged. Side 1
    // sees the velocity as recorded and the normal negated to -1.
    const Row rows[] = {{0, &floor, nullptr, 2.0f, 1.0f, &mover}, {1, &mover, &body, -2.0f, -1.0f, &floor}};
    for (const Row& row : rows)
    {
        // The collision is a small view made of a pointer to the record and a side; the record
        // itself is shared by both rows and must outlive the conversion.
        Collision collision{&record, row.perspective};
        auto* managed = static_cast<engine::Collision*>(
            static_cast<TavrecObjectHeader*>(physics->ConvertCollision(&collision)));
        ASSERT_NE(managed, nullptr);
        // Compared by address: wrapping the same native object again has to give the same managed
        // object, or scripts could not compare references.
        EXPECT_EQ(managed->get_collider().Get(), Wrap<engine::Collider>(*static_cast<Collider*>(row.other)));
        if (row.otherBody == nullptr)
            EXPECT_EQ(managed->get_rigidbody().Get(), nullptr);
        else
            EXPECT_EQ(managed->get_rigidbody().Get(), Wrap<engine::Rigidbody>(*row.otherBody));
        EXPECT_EQ(managed->get_relativeVelocity().y, row.relativeVelocityY);
        auto contacts = managed->get_contacts();
        ASSERT_EQ(contacts->Length(), 1);
        EXPECT_EQ(contacts->Data()[0].get_normal().y, row.normalY);
        // Only the direction depends on the receiver; the contact point is the same from both
        // sides.
        EXPECT_EQ(contacts->Data()[0].get_point().y, -0.5f);
        EXPECT_EQ(contacts->Data()[0].get_thisCollider().Get(), Wrap<engine::Collider>(*static_cast<Collider*>(row.thisCollider)));
    }
    // The other side's game object: the body's, else the collider's.
    Collision fromFloor{&record, 1};
    // Seen from the floor, the other side is the mover, which carries both the body and the
    // collider on one game object.
    auto* managed = static_cast<engine::Collision*>(static_cast<TavrecObjectHeader*>(physics->ConvertCollision(&fromFloor)));
    EXPECT_EQ(managed->get_gameObject().Get(), ManagedAs<engine::GameObject>(ObjectToScriptingWrapper(&mover.GetGameObject())));
}

// Calls the installed converter directly with a filled record, so no controller has to be moved
// into a wall.
TEST_F(PhysicsScriptTest, AControllerHitReachesScriptsWithTheTouchedCollider)
{
    CharacterController& controller = AddActive<CharacterController>("player", Vector3f(0, 0, 0));
    BoxCollider& wall = AddActive<BoxCollider>("wall", Vector3f(0, 0, 2));
    std::string error;
    // The body sits on the wall, not on the controller, so the rigid body read by the script must
    // come from the touched side.
    auto& body = *static_cast<Rigidbody*>(AddComponentByClassName(wall.GetGameObject(), "Rigidbody", error));
    ControllerHitConverter convert = GetControllerHitConverter();
    ASSERT_NE(convert, nullptr) << "the bindings install the converter";
    // The record's values run in the order collider, point, normal, move direction and move
    // length, and each is given a number that tells it apart in the checks below.
    const ControllerHitRecord record{&wall, Vector3f(0, 0.5f, 1.5f), Vector3f(0, 0, -1), Vector3f(0, 0, 1), 0.75f};
    auto* managed = ManagedAs<engine::ControllerColliderHit>(convert(controller, record));
    ASSERT_NE(managed, nullptr);
    EXPECT_EQ(managed->get_controller().Get(), Wrap<engine::Collider>(controller));
    EXPECT_EQ(managed->get_collider().Get(), Wrap<engine::Collider>(wall));
    EXPECT_EQ(managed->get_rigidbody().Get(), Wrap<engine::Rigidbody>(body));
    // The game object is that of the touched collider, not of the controller that did the moving.
    EXPECT_EQ(managed->get_gameObject().Get(), ManagedAs<engine::GameObject>(ObjectToScriptingWrapper(&wall.GetGameObject())));
    EXPECT_EQ(managed->get_point().z, 1.5f);
    EXPECT_EQ(managed->get_normal().z, -1.0f);
    EXPECT_EQ(managed->get_moveDirection().z, 1.0f);
    EXPECT_EQ(managed->get_moveLength(), 0.75f);
    // Against static geometry there is no body.
    BoxCollider& floor = AddActive<BoxCollider>("floor", Vector3f(0, -2, 0));
    const ControllerHitRecord onFloor{&floor, Vector3f(0, -1.5f, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), 0.1f};
    // A second conversion with a different record, so a body kept over from the wall would be
    // noticed here.
    managed = ManagedAs<engine::ControllerColliderHit>(convert(controller, onFloor));
    ASSERT_NE(managed, nullptr);
    EXPECT_EQ(managed->get_rigidbody().Get(), nullptr);
}

// A miss is returned as a zeroed hit, and reading its collider, body and transform must give null
// instead of raising.
TEST_F(PhysicsScriptTest, TheEmptyTwoDimensionalWorldHitsNothing)
{
    engine::RaycastHit2D hit = engine::Physics2D::Raycast(engine::Vector2{0, 0}, engine::Vector2{1, 0}, kInf, -1);
    EXPECT_EQ(hit.get_collider().Get(), nullptr);
    EXPECT_EQ(hit.get_point().x, 0.0f);
    EXPECT_EQ(hit.get_fraction(), 0.0f);
    EXPECT_EQ(hit.get_rigidbody().Get(), nullptr);
    EXPECT_EQ(hit.get_transform().Get(), nullptr);
    auto all = engine::Physics2D::RaycastAll(engine::Vector2{0, 0}, engine::Vector2{1, 0}, kInf, -1);
    ASSERT_NE(all.Get(), nullptr);
    EXPECT_EQ(all->Length(), 0);
    // An array without room is a valid argument: the call returns the number of entries filled,
    // here 0.
    auto empty = tavrec::vm::ArrayOf<engine::RaycastHit2D>::New(0);
    EXPECT_EQ(engine::Physics2D::GetRayIntersectionNonAlloc(MakeRay({0, 0, 0}, {0, 0, 1}), empty, kInf, -1), 0);
    EXPECT_EQ(engine::Physics2D::OverlapPoint(engine::Vector2{0, 0}, -1).Get(), nullptr);
}

// Ray, intersection and point queries must find the same collider, and then one 2D contact record
// is converted for each of its two sides.
TEST_F(PhysicsScriptTest, TheTwoDimensionalQueriesAnswerFromTheLiveWorld)
{
    ASSERT_NE(GetPhysics2DManager(), nullptr);
    // A box of default size 1 at x = 5 has its left face at x = 4.5. Its z of 2 matters only for
    // the ray in depth further down.
    BoxCollider2D& wall = AddActive<BoxCollider2D>("wall", Vector3f(5, 0, 2));
    std::string error;
    // The body is added after the collider is already active, so the collider has to pick it up
    // afterwards; the assertion below stops the test if it has not.
    Rigidbody2D& body = *static_cast<Rigidbody2D*>(
        AddComponentByClassName(wall.GetGameObject(), Rigidbody2D::GetClassStringStatic(), error));
    body.SetGravityScale(0.0f);
    ASSERT_EQ(wall.GetAttachedRigidbody(), &body);

    engine::RaycastHit2D hit = engine::Physics2D::Raycast(engine::Vector2{0, 0}, engine::Vector2{1, 0}, kInf, -1);
    EXPECT_EQ(hit.get_collider().Get(), Wrap<engine::Collider2D>(wall));
    EXPECT_EQ(hit.get_rigidbody().Get(), Wrap<engine::Rigidbody2D>(body));
    EXPECT_FLOAT_EQ(hit.get_point().x, 4.5f);
    EXPECT_FLOAT_EQ(hit.get_fraction(), 4.5f); // along the unit direction for a ray without an end
    // With an end at distance 10 the fraction is a share of the length: 4.5 / 10 = 0.45, where the
    // ray without an end gave 4.5 itself.
    auto all = engine::Physics2D::RaycastAll(engine::Vector2{0, 0}, engine::Vector2{1, 0}, 10.0f, -1);
    ASSERT_EQ(all->Length(), 1);
    EXPECT_FLOAT_EQ(all->Data()[0].get_fraction(), 0.45f);
    // Layer 0 only: the mask without bit 0 hits nothing.
    EXPECT_EQ(engine::Physics2D::Raycast(engine::Vector2{0, 0}, engine::Vector2{1, 0}, kInf, ~1).get_collider().Get(),
              nullptr);
    // Room for one entry. The ray starts at z = -10 and runs along z through (5, 0), crossing the
    // wall in depth instead of in the 2D plane.
    auto one = tavrec::vm::ArrayOf<engine::RaycastHit2D>::New(1);
    EXPECT_EQ(engine::Physics2D::GetRayIntersectionNonAlloc(MakeRay({5, 0, -10}, {0, 0, 1}), one, kInf, -1), 1);
    EXPECT_EQ(one->Data()[0].get_collider().Get(), Wrap<engine::Collider2D>(wall));
    EXPECT_EQ(engine::Physics2D::OverlapPoint(engine::Vector2{5, 0}, -1).Get(), Wrap<engine::Collider2D>(wall));
    EXPECT_EQ(Wrap<engine::Collider2D>(wall)->get_attachedRigidbody().Get(), Wrap<engine::Rigidbody2D>(body));

    // A collision record as the side-B receiver sees it, and as side A does.
    BoxCollider2D& floor = AddActive<BoxCollider2D>("floor", Vector3f(5, -1, 2));
    // Side A is the wall with its body, side B the floor without one. Only the first of the
    // manifold's points is filled, which pointCount says.
    ContactRecord2D record;
    record.rigidbodyA = &body;
    record.colliderA = &wall;
    record.colliderB = &floor;
    record.pointCount = 1;
    record.worldManifold.normal.Set(0, -1);
    record.worldManifold.points[0].Set(5, -0.5f);
    record.relativeVelocity = Vector2f(0, 3);
    IPhysics2D* physics = GetIPhysics2D();
    ASSERT_NE(physics, nullptr);
    // reportingToA has not been set yet, so this is B's view: the other side is the wall, and the
    // normal and the velocity come through as recorded.
    auto* toB = ManagedAs<engine::Collision2D>(
        ToScriptingObject(static_cast<TavrecObjectHeader*>(physics->ConvertCollision2D(&record))));
    ASSERT_NE(toB, nullptr);
    EXPECT_EQ(toB->get_collider().Get(), Wrap<engine::Collider2D>(wall));
    EXPECT_EQ(toB->get_rigidbody().Get(), Wrap<engine::Rigidbody2D>(body));
    EXPECT_EQ(toB->get_gameObject().Get(), ManagedAs<engine::GameObject>(ObjectToScriptingWrapper(&wall.GetGameObject())));
    ASSERT_EQ(toB->get_contacts()->Length(), 1);
    EXPECT_EQ(toB->get_contacts()->Data()[0].get_point().y, -0.5f);
    EXPECT_EQ(toB->get_contacts()->Data()[0].get_normal().y, -1.0f);
    EXPECT_EQ(toB->get_contacts()->Data()[0].get_otherCollider().Get(), Wrap<engine::Collider2D>(floor));
    EXPECT_EQ(toB->get_relativeVelocity().y, 3.0f);
    // The same record turned round: the floor becomes the other side, without a body, and the
    // normal -1 and velocity 3 change sign to 1 and -3.
    record.reportingToA = true;
    auto* toA = ManagedAs<engine::Collision2D>(
        ToScriptingObject(static_cast<TavrecObjectHeader*>(physics->ConvertCollision2D(&record))));
    EXPECT_EQ(toA->get_collider().Get(), Wrap<engine::Collider2D>(floor));
    EXPECT_EQ(toA->get_rigidbody().Get(), nullptr);
    EXPECT_EQ(toA->get_contacts()->Data()[0].get_normal().y, 1.0f);
    EXPECT_EQ(toA->get_relativeVelocity().y, -3.0f);
    // Leaves the 2D world empty again, as the test of the empty world needs it in whatever order
    // the tests run.
    DestroyObjectImmediate(&wall.GetGameObject());
    DestroyObjectImmediate(&floor.GetGameObject());
}

// A null receiver, a wrapper whose native object is gone and a wrapper of another class must all
// end in the same managed exception.
TEST_F(PhysicsScriptTest, NullDestroyedAndWrongReceiversRaise)
{
    BoxCollider& gone = AddActive<BoxCollider>("gone", Vector3f(0, 0, 0));
    // Wrapped before the destruction, since the test needs a managed object that remains after its
    // native collider is gone.
    auto* destroyed = Wrap<engine::BoxCollider>(gone);
    DestroyObjectImmediate(gone.GetGameObjectPtr());
    GameObject& other = MakeGameObject("other");
    std::string error;
    auto* sphere = static_cast<SphereCollider*>(AddComponentByClassName(other, "SphereCollider", error));
    // A sphere's wrapper passed where a box collider is expected.
    auto* wrong = reinterpret_cast<engine::BoxCollider*>(Wrap<engine::SphereCollider>(*sphere));
    // These are calls of the box collider's own, so a sphere's wrapper is as wrong a receiver as a
    // destroyed one. The class of the native object has to be checked, not just its presence.
    for (engine::BoxCollider* receiver : {destroyed, wrong})
        for (const auto& call : std::vector<std::function<void()>>{
                 [&] { receiver->get_center(); },
                 [&] { receiver->set_center(engine::Vector3{}); },
                 [&] { receiver->set_size(engine::Vector3{}); },
             })
            EXPECT_EQ(ThrownBy(call), "NullReferenceException");
    // The instance calls here belong to the base Collider, which a sphere would rightly answer, so
    // they are tried only on the destroyed wrapper. The Call(nullptr) forms hand the null receiver
    // straight to the binding.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { destroyed->get_enabled(); },
             [&] { destroyed->set_enabled(true); },
             [&] { destroyed->set_isTrigger(true); },
             [&] { destroyed->get_attachedRigidbody(); },
             [&] { destroyed->ClosestPointOnBounds(engine::Vector3{}); },
             [&] { engine::Collider::Calls::get_enabled::Call(nullptr); },
             [&] { engine::Rigidbody::Calls::set_useGravity::Call(nullptr, true); },
             [&] { engine::SphereCollider::Calls::set_radius::Call(nullptr, 1.0f); },
             [&] { engine::Collider2D::Calls::get_attachedRigidbody::Call(nullptr); },
         })
        EXPECT_EQ(ThrownBy(call), "NullReferenceException");
}
}
}

namespace ovrintest
{
namespace
{
// A call is found by its full signature text, so one differing character in a type name would
// leave it unbound. The failure message prints the signature that was not found.
TEST_F(PhysicsScriptTest, EveryPhysicsCallIsBoundUnderItsManagedSignature)
{
    const char* const names[] = {
        engine::Physics::Calls::INTERNAL_CALL_Internal_Raycast::signature,
        engine::Physics::Calls::INTERNAL_CALL_RaycastAll::signature,
        engine::Rigidbody::Calls::set_useGravity::signature,
        engine::Rigidbody::Calls::set_isKinematic::signature,
        engine::Rigidbody::Calls::INTERNAL_get_rotation::signature,
        engine::Rigidbody::Calls::INTERNAL_CALL_MovePosition::signature,
        engine::Rigidbody::Calls::INTERNAL_CALL_MoveRotation::signature,
        engine::Collider::Calls::get_enabled::signature,
        engine::Collider::Calls::set_enabled::signature,
        engine::Collider::Calls::get_attachedRigidbody::signature,
        engine::Collider::Calls::set_isTrigger::signature,
        engine::Collider::Calls::INTERNAL_CALL_ClosestPointOnBounds::signature,
        engine::BoxCollider::Calls::INTERNAL_get_center::signature,
        engine::BoxCollider::Calls::INTERNAL_set_center::signature,
        engine::BoxCollider::Calls::INTERNAL_set_size::signature,
        engine::SphereCollider::Calls::INTERNAL_set_center::signature,
        engine::SphereCollider::Calls::set_radius::signature,
        engine::TerrainCollider::Calls::set_terrainData::signature,
        engine::Physics2D::Calls::INTERNAL_CALL_Internal_Raycast::signature,
        engine::Physics2D::Calls::INTERNAL_CALL_RaycastAll::signature,
        engine::Physics2D::Calls::INTERNAL_CALL_GetRayIntersectionNonAlloc::signature,
        engine::Physics2D::Calls::INTERNAL_CALL_OverlapPoint::signature,
        engine::Collider2D::Calls::get_attachedRigidbody::signature,
    };
    // Pins the length of the table, so that a row lost in an edit does not quietly shrink the
    // check.
    EXPECT_EQ(std::size(names), 23u);
    for (const char* name : names)
        EXPECT_NE(tavrec::vm::InternalCalls::FindByName(name), nullptr) << name;
    // One signature is spelt out to fix the format. This static call names its receiver as the
    // first parameter, and the vector passed by reference ends in an ampersand.
    EXPECT_STREQ(engine::Collider::Calls::INTERNAL_CALL_ClosestPointOnBounds::signature,
                 "OvrinEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds(OvrinEngine.Collider,OvrinEngine.Vector3&)");
}
}
}

namespace ovrintest
{
namespace
{
// Scripts give angles in degrees and the kit holds radians; the joint tests state their expected
// radians with this.
constexpr float kPi = 3.1415927f;

// Takes a fresh copy of the kit joint's state at every call, so a check made after a setter sees
// that setter's effect.
PhysicsKit::RevoluteJointDesc KitDesc(const HingeJoint& hinge)
{
    PhysicsKit::RevoluteJointDesc desc;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. Without a kit joint the failure is recorded and a default descriptor returned.
    EXPECT_NE(hinge.GetKitJoint(), nullptr);
    if (hinge.GetKitJoint() != nullptr)
        hinge.GetKitJoint()->SaveToDesc(desc);
    return desc;
}

// Each member reaches the component, and a simulating kit joint at once: the connected body, the
// break limits, and the hinge's motor, limits and spring with their switches.
TEST_F(PhysicsScriptTest, JointMembersReachTheComponentAndItsSimulatingKitJoint)
{
    Rigidbody& frame = AddActive<Rigidbody>("frame", Vector3f(0, 5, 0));
    HingeJoint& hinge = AddActive<HingeJoint>("door", Vector3f(0, 0, 0));
    // The kit joint exists before any setter runs, so the checks below show changes reaching a
    // live joint and not values picked up at creation.
    hinge.Create();
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    auto* managed = Wrap<engine::HingeJoint>(hinge);

    EXPECT_EQ(managed->get_connectedBody().Get(), nullptr);
    managed->set_connectedBody(Wrap<engine::Rigidbody>(frame));
    EXPECT_EQ(hinge.GetConnectedBody(), &frame);
    EXPECT_EQ(ScriptingWrapperTo<Rigidbody>(ToScriptingObject(managed->get_connectedBody().Get())), &frame);
    // Actor 1 is the connected side. After the null assignment below it is null again, which
    // stands for the world.
    EXPECT_EQ(KitDesc(hinge).actor[1], frame.GetActor());
    managed->set_connectedBody(nullptr);
    EXPECT_EQ(hinge.GetConnectedBody(), nullptr);
    EXPECT_EQ(KitDesc(hinge).actor[1], nullptr) << "tied to the world again";

    managed->set_axis(engine::Vector3{0, 0, 1});
    managed->set_anchor(engine::Vector3{0, 1, 0});
    EXPECT_EQ(hinge.GetAxis(), Vector3f(0, 0, 1));
    EXPECT_EQ(hinge.GetAnchor(), Vector3f(0, 1, 0));
    EXPECT_EQ(managed->get_axis().z, 1.0f);
    EXPECT_EQ(managed->get_anchor().y, 1.0f);
    // Index 0 is the joint's own body, in whose space the anchor is given.
    EXPECT_FLOAT_EQ(KitDesc(hinge).localAnchor[0].y, 1.0f);

    // The component keeps infinity, so scripts read back what they wrote, while the kit receives
    // the largest finite float instead.
    managed->set_breakForce(kInf);
    managed->set_breakTorque(7.0f);
    EXPECT_EQ(managed->get_breakForce(), kInf);
    EXPECT_EQ(managed->get_breakTorque(), 7.0f);
    EXPECT_EQ(KitDesc(hinge).maxForce, std::numeric_limits<float>::max());
    EXPECT_EQ(KitDesc(hinge).maxTorque, 7.0f);

    engine::JointMotor motor{};
    motor.targetVelocity = 180.0f;
    motor.force = 5.0f;
    motor.freeSpin = true;
    managed->set_motor(motor);
    managed->set_useMotor(true);
    engine::JointLimits limits{};
    // min = 30 and max = -30. Component and getter keep them as written, and only the kit's copy
    // is put in order: low becomes -30 degrees, or -0.5236 radians. The bounce given with 30 goes
    // with it to the high side.
    limits.min = 30.0f; // the wrong way round: the kit gets them exchanged
    limits.minBounce = 0.25f;
    limits.max = -30.0f;
    managed->set_limits(limits);
    managed->set_useLimits(true);
    engine::JointSpring spring{};
    spring.spring = 2.0f;
    spring.damper = 3.0f;
    spring.targetPosition = 90.0f;
    managed->set_spring(spring);
    managed->set_useSpring(true);
    // The script's Boolean is stored in the component as the integer 1.
    EXPECT_EQ(hinge.m_Motor.freeSpin, 1);
    EXPECT_TRUE(hinge.m_UseMotor && hinge.m_UseLimits && hinge.m_UseSpring);
    EXPECT_TRUE(managed->get_useMotor() && managed->get_useLimits() && managed->get_useSpring());
    const engine::JointMotor readMotor = managed->get_motor();
    EXPECT_TRUE(readMotor.targetVelocity == 180.0f && readMotor.force == 5.0f && readMotor.freeSpin);
    const engine::JointLimits readLimits = managed->get_limits();
    EXPECT_TRUE(readLimits.min == 30.0f && readLimits.minBounce == 0.25f && readLimits.max == -30.0f);
    EXPECT_EQ(managed->get_spring().targetPosition, 90.0f);

    // Taken once after all the setters, so the three enabling flags and their values are checked
    // together.
    const PhysicsKit::RevoluteJointDesc desc = KitDesc(hinge);
    EXPECT_EQ(desc.flags, uint32_t(PhysicsKit::kRevoluteLimitEnabled | PhysicsKit::kRevoluteMotorEnabled |
                                   PhysicsKit::kRevoluteSpringEnabled));
    // 180 degrees per second is pi radians per second; in the same way the spring's target of 90
    // degrees is pi / 2 below.
    EXPECT_NEAR(desc.motor.velTarget, kPi, 1e-5f);
    EXPECT_EQ(desc.motor.maxForce, 5.0f);
    EXPECT_EQ(desc.motor.freeSpin, 1u);
    EXPECT_NEAR(desc.limit.low.value, -0.5236f, 1e-4f);
    EXPECT_EQ(desc.limit.high.restitution, 0.25f);
    EXPECT_NEAR(desc.spring.targetValue, kPi / 2, 1e-5f);

    // Switching the limits off clears that one flag on the live joint.
    managed->set_useLimits(false);
    EXPECT_EQ(KitDesc(hinge).flags & PhysicsKit::kRevoluteLimitEnabled, 0u);
}

// A motorised hinge read from a script turns at the motor's velocity, in degrees per second; a
// hinge without a kit joint reads 0.
TEST_F(PhysicsScriptTest, AHingesAngleAndVelocityAreReadInDegrees)
{
    HingeJoint& hinge = AddActive<HingeJoint>("wheel", Vector3f(0, 0, 0));
    auto* managed = Wrap<engine::HingeJoint>(hinge);
    // Deactivating the object takes the kit joint away while the component stays, which is the
    // state in which both readings have to be 0.
    hinge.GetGameObject().SetActive(false);
    EXPECT_EQ(hinge.GetKitJoint(), nullptr);
    EXPECT_EQ(managed->get_angle(), 0.0f);
    EXPECT_EQ(managed->get_velocity(), 0.0f);
    hinge.GetGameObject().SetActive(true);
    // Without gravity the motor alone turns the wheel, so the speed can settle at the motor's
    // target.
    GetPhysicsManager().SetGravity(Vector3f(0, 0, 0));
    managed->set_axis(engine::Vector3{0, 0, 1});
    engine::JointMotor motor{};
    motor.targetVelocity = 90.0f;
    motor.force = 100.0f;
    managed->set_motor(motor);
    managed->set_useMotor(true);
    // In this test the axis and motor are set before the joint is created, so creation itself has
    // to carry them over.
    hinge.Create();
    float angle = 0.0f;
    // The angle is read after every step and the last reading is the one kept.
    for (int step = 0; step < 30; ++step)
    {
        GetPhysicsManager().FixedUpdate();
        angle = managed->get_angle();
    }
    EXPECT_NEAR(managed->get_velocity(), 90.0f, 1.0f);
    // Only the sizes are compared. JointDegrees turns the kit's radians into the degrees that
    // scripts see.
    EXPECT_NEAR(std::fabs(angle), JointDegrees(std::fabs(hinge.GetKitJoint()->GetAngle())), 1e-3f);
    // Shows that the wheel has really turned over the 30 steps, beyond merely reporting a speed.
    EXPECT_GT(std::fabs(angle), 20.0f);
}

// Loaded past its break force, the joint's script hears "OnJointBreak" once with the force, and the
// joint is gone.
TEST_F(PhysicsScriptTest, AScriptHearsItsJointBreakWithTheForce)
{
    GetPhysicsManager().SetGravity(Vector3f(0, -10, 0));
    HingeJoint& hinge = AddActive<HingeJoint>("lamp", Vector3f(0, 5, 0));
    // The receiver sits on the same game object as the joint, which is where the message is sent.
    AddScript(hinge.GetGameObject(), Script("JointBreakReceiver"));
    auto* managed = Wrap<engine::HingeJoint>(hinge);
    managed->set_anchor(engine::Vector3{0, 1, 0});
    managed->set_breakForce(1.0f); // the body weighs 10
    hinge.Create();
    // Saved before the steps: once the joint breaks, the reference is dead and only the id can
    // still be asked about.
    const int32_t id = hinge.GetInstanceID();
    // Drops whatever adding the script may have recorded, so the size checked below counts this
    // joint's messages alone.
    bridgetest::BridgeEvents().clear();
    // Two steps, so that a message sent a second time for the broken joint would be caught by the
    // size check.
    GetPhysicsManager().FixedUpdate();
    GetPhysicsManager().FixedUpdate();
    ASSERT_EQ(bridgetest::BridgeEvents().size(), 1u);
    const std::string prefix = "lamp.OnJointBreak ";
    // rfind from position 0 finds the prefix only at the very start of the text; the rest of the
    // event is the force, parsed as a number below.
    ASSERT_EQ(bridgetest::BridgeEvents()[0].rfind(prefix, 0), 0u) << bridgetest::BridgeEvents()[0];
    EXPECT_GE(std::stof(bridgetest::BridgeEvents()[0].substr(prefix.size())), 0.02f * 0.999f);
    EXPECT_EQ(StillAlive<HingeJoint>(id), nullptr);
}

// The hinge's own calls must refuse a destroyed wrapper, a null one and a wrapper of another joint
// kind.
TEST_F(PhysicsScriptTest, JointCallsOnNullDestroyedAndWrongReceiversRaise)
{
    HingeJoint& gone = AddActive<HingeJoint>("gone", Vector3f(0, 0, 0));
    auto* destroyed = Wrap<engine::HingeJoint>(gone);
    // Only the component is destroyed here; its game object stays.
    DestroyObjectImmediate(&gone);
    FixedJoint& fixed = AddActive<FixedJoint>("weld", Vector3f(5, 0, 0));
    // A fixed joint's wrapper passed where a hinge is expected.
    auto* wrong = reinterpret_cast<engine::HingeJoint*>(Wrap<engine::FixedJoint>(fixed));
    // Both receivers must raise for the hinge's own members. The fixed joint is alive, so for it
    // the class alone decides.
    for (engine::HingeJoint* receiver : {destroyed, wrong})
        for (const auto& call : std::vector<std::function<void()>>{
                 [&] { receiver->get_motor(); },
                 [&] { receiver->set_motor(engine::JointMotor{}); },
                 [&] { receiver->set_limits(engine::JointLimits{}); },
                 [&] { receiver->set_spring(engine::JointSpring{}); },
                 [&] { receiver->set_useMotor(true); },
                 [&] { receiver->get_angle(); },
             })
            EXPECT_EQ(ThrownBy(call), "NullReferenceException");
    // Members of the base Joint are tried on the destroyed wrapper and on null, not on the fixed
    // joint, for which they are valid.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { destroyed->get_connectedBody(); },
             [&] { destroyed->set_axis(engine::Vector3{}); },
             [&] { destroyed->set_breakForce(1.0f); },
             [&] { engine::Joint::Calls::get_breakTorque::Call(nullptr); },
             [&] { engine::HingeJoint::Calls::get_velocity::Call(nullptr); },
         })
        EXPECT_EQ(ThrownBy(call), "NullReferenceException");
    // The fixed joint, a Joint, answers the base's calls.
    auto* base = Wrap<engine::Joint>(fixed);
    base->set_breakTorque(3.0f);
    EXPECT_EQ(fixed.GetBreakTorque(), 3.0f);
}

// One joint kind with its types hidden behind two functions, so that a single loop can run over
// kinds whose native and managed classes differ.
struct JointKindCase
{
    const char* name;
    // Adds the component to a new active object of the running test.
    Joint& (*add)(PhysicsScriptTest& test);
    // Gives the wrapper as the managed base, through which the loop sets the common members.
    engine::Joint* (*wrap)(Joint& joint);
};

// Derives from the fixture because AddActive and Wrap are protected there; the lambdas made in
// Case get at them as a member of this class.
class JointKindTest : public PhysicsScriptTest
{
public:
    // Builds the row for one pair of native and managed classes. The lambdas capture nothing,
    // which is what lets them become plain function pointers.
    template <class Native, class Managed>
    static JointKindCase Case(const char* name)
    {
        return {name, [](PhysicsScriptTest& test) -> Joint& {
                    // Protected members can be reached only through the derived type, hence the
                    // cast. It holds as long as the test passed in is a JointKindTest, as it is in
                    // the loop below.
                    return static_cast<JointKindTest&>(test).AddActive<Native>(Native::GetClassStringStatic(),
                                                                               Vector3f(0, 0, 0));
                },
                [](Joint& joint) -> engine::Joint* { return Wrap<Managed>(joint); }};
    }
};

// Every joint kind is seen from scripts as its own class, a Joint whose members reach it.
TEST_F(JointKindTest, EveryJointKindIsAManagedJoint)
{
    // A further joint kind takes one more row here.
    const JointKindCase cases[] = {
        Case<HingeJoint, engine::HingeJoint>("hinge"),
        Case<FixedJoint, engine::FixedJoint>("fixed"),
        Case<SpringJoint, engine::SpringJoint>("spring"),
        Case<CharacterJoint, engine::CharacterJoint>("character"),
        Case<ConfigurableJoint, engine::ConfigurableJoint>("configurable"),
    };
    for (const JointKindCase& c : cases)
    {
        // Names the kind in any failure below, since the expectations are the same for all of
        // them.
        SCOPED_TRACE(c.name);
        Joint& joint = c.add(*this);
        engine::Joint* managed = c.wrap(joint);
        ASSERT_NE(managed, nullptr);
        managed->set_breakTorque(4.0f);
        // 0.5 and 4 are exact floats, so the values can be compared for equality.
        managed->set_anchor(engine::Vector3{0, 0.5f, 0});
        EXPECT_EQ(joint.GetBreakTorque(), 4.0f);
        EXPECT_EQ(joint.GetAnchor(), Vector3f(0, 0.5f, 0));
        EXPECT_EQ(managed->get_breakTorque(), 4.0f);
    }
}

TEST_F(PhysicsScriptTest, EveryJointCallIsBoundUnderItsManagedSignature)
{
    using J = engine::Joint::Calls;
    using H = engine::HingeJoint::Calls;
    // Joint and hinge signatures in one table. The hinge's angle and velocity can only be read, so
    // they have no setter beside them.
    const char* const names[] = {
        J::get_connectedBody::signature,   J::set_connectedBody::signature,   J::INTERNAL_get_axis::signature,
        J::INTERNAL_set_axis::signature,   J::INTERNAL_get_anchor::signature, J::INTERNAL_set_anchor::signature,
        J::get_breakForce::signature,      J::set_breakForce::signature,      J::get_breakTorque::signature,
        J::set_breakTorque::signature,     H::INTERNAL_get_motor::signature,  H::INTERNAL_set_motor::signature,
        H::INTERNAL_get_limits::signature, H::INTERNAL_set_limits::signature, H::INTERNAL_get_spring::signature,
        H::INTERNAL_set_spring::signature, H::get_useMotor::signature,        H::set_useMotor::signature,
        H::get_useLimits::signature,       H::set_useLimits::signature,       H::get_useSpring::signature,
        H::set_useSpring::signature,       H::get_angle::signature,           H::get_velocity::signature,
    };
    for (const char* name : names)
        EXPECT_NE(tavrec::vm::InternalCalls::FindByName(name), nullptr) << name;
    // An instance call lists only its value parameter, not the receiver, in contrast to the static
    // INTERNAL_CALL form spelt out in the collider test.
    EXPECT_STREQ(J::set_connectedBody::signature, "OvrinEngine.Joint::set_connectedBody(OvrinEngine.Rigidbody)");
}
}
}

#include "Runtime/Physics/WheelCollider.h"

namespace ovrintest
{
namespace
{
// Each wheel member reaches the component and its kit wheel; the wheel reads grounded once a step
// found the floor under it.
TEST_F(PhysicsScriptTest, WheelMembersReachTheComponentAndItsKitWheel)
{
    // A slab one unit thick centred at y = -0.5, so its top lies at y = 0.
    BoxCollider& floor = AddActive<BoxCollider>("floor", Vector3f(0, -0.5f, 0));
    floor.SetSize(Vector3f(20, 1, 20));
    Rigidbody& body = AddActive<Rigidbody>("car", Vector3f(0, 0.3f, 0));
    std::string error;
    // Added to the object that already has the body; the assertion that follows requires the wheel
    // to have its kit shape at once, before any setter is tried.
    auto& wheel = *static_cast<WheelCollider*>(AddComponentByClassName(body.GetGameObject(), "WheelCollider", error));
    ASSERT_NE(wheel.GetShape(), nullptr) << error;
    auto* managed = Wrap<engine::WheelCollider>(wheel);
    ASSERT_NE(managed, nullptr);

    // With the car at y = 0.3 the wheel's centre is at 0.55 and its lowest point at 0.05. The
    // suspension can travel 0.2 further down, enough to meet the floor at 0.
    managed->set_center(engine::Vector3{0, 0.25f, 0});
    managed->set_radius(0.5f);
    managed->set_suspensionDistance(0.2f);
    engine::JointSpring spring{};
    spring.spring = 500.0f;
    spring.damper = 50.0f;
    spring.targetPosition = 0.5f;
    managed->set_suspensionSpring(spring);
    // The values run: extremum slip and value, asymptote slip and value, stiffness. The getters
    // and the kit shape are checked below on the second, fourth and fifth.
    engine::WheelFrictionCurve forward{1, 900, 2, 400, 1.5f};
    managed->set_forwardFriction(forward);
    engine::WheelFrictionCurve sideways{0.5f, 800, 1, 300, 2};
    managed->set_sidewaysFriction(sideways);
    // A mass of 0 would have no inverse. It is raised to 1e-5, which the kit shape holds as an
    // inverse mass of 100000.
    managed->set_mass(0.0f);

    EXPECT_EQ(wheel.GetCenter(), Vector3f(0, 0.25f, 0));
    EXPECT_EQ(managed->get_center().y, 0.25f);
    EXPECT_EQ(managed->get_radius(), 0.5f);
    EXPECT_EQ(managed->get_suspensionDistance(), 0.2f);
    EXPECT_EQ(managed->get_suspensionSpring().damper, 50.0f);
    EXPECT_EQ(managed->get_forwardFriction().extremumValue, 900.0f);
    EXPECT_EQ(managed->get_sidewaysFriction().stiffness, 2.0f);
    EXPECT_EQ(managed->get_mass(), 1e-5f) << "the smallest mass";
    // From here on the values are read from the kit's own wheel shape, to show that the setters
    // went beyond the component.
    const PhysicsKit::Shape& shape = *wheel.GetShape();
    EXPECT_EQ(shape.GetRadius(), 0.5f);
    EXPECT_EQ(shape.GetSuspensionTravel(), 0.2f);
    EXPECT_EQ(shape.GetSuspension().targetValue, 0.5f);
    EXPECT_EQ(shape.GetLongitudalTireForceFunction().stiffnessFactor, 1.5f);
    EXPECT_EQ(shape.GetLateralTireForceFunction().asymptoteValue, 300.0f);
    EXPECT_FLOAT_EQ(shape.GetInverseWheelMass(), 100000.0f);
    EXPECT_NEAR(shape.GetLocalPose().position.y, 0.25f, 1e-6f);

    // The grounded state is a result of the simulation: it reads false even though the floor is
    // already within reach.
    EXPECT_FALSE(managed->get_isGrounded()) << "no step has run";
    PhysicsManager* manager = PeekPhysicsManager();
    ASSERT_NE(manager, nullptr);
    // A single step is enough for the wheel to find the floor.
    manager->FixedUpdate();
    EXPECT_TRUE(managed->get_isGrounded());
}

TEST_F(PhysicsScriptTest, EveryWheelCallIsBoundUnderItsManagedSignature)
{
    using W = engine::WheelCollider::Calls;
    // Seven members with getter and setter, and the grounded state, which can only be read.
    const char* const names[] = {
        W::INTERNAL_get_center::signature,           W::INTERNAL_set_center::signature,
        W::get_radius::signature,                    W::set_radius::signature,
        W::get_suspensionDistance::signature,        W::set_suspensionDistance::signature,
        W::INTERNAL_get_suspensionSpring::signature, W::INTERNAL_set_suspensionSpring::signature,
        W::INTERNAL_get_forwardFriction::signature,  W::INTERNAL_set_forwardFriction::signature,
        W::INTERNAL_get_sidewaysFriction::signature, W::INTERNAL_set_sidewaysFriction::signature,
        W::get_mass::signature,                      W::set_mass::signature,
        W::get_isGrounded::signature,
    };
    for (const char* name : names)
        EXPECT_NE(tavrec::vm::InternalCalls::FindByName(name), nullptr) << name;
}
}
}

namespace ovrintest
{
namespace
{
// The general form of KitDesc. The caller picks the descriptor type, and it has to fit the joint's
// kind: a spring joint saves to a distance descriptor, character and configurable joints to the
// six-axis one.
template <class Desc>
Desc KitDescOf(const Joint& joint)
{
    Desc desc;
    // Without a kit joint the failure is recorded and a descriptor as default-constructed comes
    // back, so the caller's checks go on.
    EXPECT_NE(joint.GetKitJoint(), nullptr);
    if (joint.GetKitJoint() != nullptr)
        joint.GetKitJoint()->SaveToDesc(desc);
    return desc;
}

// The spring, character and configurable joints' own members reach the component and a simulating
// kit joint at once.
TEST_F(PhysicsScriptTest, SpringJointMembersReachItsDistanceJoint)
{
    SpringJoint& joint = AddActive<SpringJoint>("spring", Vector3f(0, 0, 0));
    joint.Create();
    auto* managed = Wrap<engine::SpringJoint>(joint);
    managed->set_spring(7.0f);
    managed->set_damper(0.75f);
    // Minimum 1 and maximum 0.25 are the wrong way round. The component and the getters keep them
    // as written; only the descriptor gets them sorted, as 0.25 and 1.
    managed->set_minDistance(1.0f);
    managed->set_maxDistance(0.25f);
    EXPECT_EQ(joint.GetSpring(), 7.0f);
    EXPECT_EQ(managed->get_damper(), 0.75f);
    EXPECT_EQ(managed->get_minDistance(), 1.0f);
    EXPECT_EQ(managed->get_maxDistance(), 0.25f);
    const auto desc = KitDescOf<PhysicsKit::DistanceJointDesc>(joint);
    EXPECT_EQ(desc.spring.spring, 7.0f);
    EXPECT_EQ(desc.spring.damper, 0.75f);
    EXPECT_EQ(desc.minDistance, 0.25f) << "the range the right way round";
    EXPECT_EQ(desc.maxDistance, 1.0f);
}

// Twist and swing limits go in as degrees and arrive in the six-axis joint as radians, with their
// bounciness and damper alongside.
TEST_F(PhysicsScriptTest, CharacterJointMembersReachItsSixAxisJoint)
{
    CharacterJoint& joint = AddActive<CharacterJoint>("shoulder", Vector3f(0, 0, 0));
    joint.Create();
    auto* managed = Wrap<engine::CharacterJoint>(joint);
    managed->set_swingAxis(engine::Vector3{0, 0, 1});
    // In these limits the first value is the angle, the second the bounciness and the fourth the
    // damper. Low and high are exchanged on purpose.
    managed->set_lowTwistLimit(engine::SoftJointLimit{30, 0.1f, 0.2f, 0.3f});
    managed->set_highTwistLimit(engine::SoftJointLimit{-30, 0.4f, 0.5f, 0.6f});
    managed->set_swing1Limit(engine::SoftJointLimit{45, 0.7f, 0, 0});
    managed->set_swing2Limit(engine::SoftJointLimit{10, 0, 0, 0.8f});
    EXPECT_EQ(joint.GetSwingAxis(), Vector3f(0, 0, 1));
    EXPECT_EQ(managed->get_swingAxis().z, 1.0f);
    EXPECT_EQ(managed->get_lowTwistLimit().limit, 30.0f);
    EXPECT_EQ(managed->get_highTwistLimit().damper, 0.6f);
    EXPECT_EQ(managed->get_swing1Limit().bounciness, 0.7f);
    EXPECT_EQ(joint.m_Swing2Limit.damper, 0.8f);
    const auto desc = KitDescOf<PhysicsKit::D6JointDesc>(joint);
    // The lower angle, -30 degrees or -0.5236 radians, was given as the high limit. The whole
    // limit changes places with it, so its bounciness of 0.4 arrives on the low side too.
    EXPECT_NEAR(desc.twistLimit.low.value, -0.5236f, 1e-4f);
    EXPECT_EQ(desc.twistLimit.low.restitution, 0.4f) << "the side it came from";
    // 45 degrees is pi / 4.
    EXPECT_NEAR(desc.swing1Limit.value, kPi / 4, 1e-5f);
    EXPECT_EQ(desc.swing2Limit.damping, 0.8f);
    // Only the axis matters here and not its sense, so the sign is dropped.
    EXPECT_NEAR(std::fabs(desc.localNormal[0].z), 1.0f, 1e-5f) << "the swing axis is the frame's normal";
}

// Sets motions, limits, targets, drives and projection on a joint already created, then reads them
// back from one descriptor.
TEST_F(PhysicsScriptTest, ConfigurableJointMembersReachItsSixAxisJoint)
{
    Rigidbody& frame = AddActive<Rigidbody>("frame", Vector3f(0, 2, 0));
    ConfigurableJoint& joint = AddActive<ConfigurableJoint>("rig", Vector3f(0, 0, 0));
    joint.SetConnectedBody(&frame); // the bodies can then be swapped
    joint.Create();
    auto* managed = Wrap<engine::ConfigurableJoint>(joint);
    // Three motions are chosen and zMotion is left alone, so that it shows its default, Free,
    // below.
    managed->set_xMotion(engine::ConfigurableJointMotion::Locked);
    managed->set_yMotion(engine::ConfigurableJointMotion::Limited);
    managed->set_angularZMotion(engine::ConfigurableJointMotion::Locked);
    managed->set_linearLimit(engine::SoftJointLimit{1.5f, 0.1f, 0, 0});
    // Low 45 and high -45, exchanged as in the character joint: the kit's low side must hold -pi /
    // 4 and the bounciness 0.3 that came with -45.
    managed->set_lowAngularXLimit(engine::SoftJointLimit{45, 0.2f, 0, 0});
    managed->set_highAngularXLimit(engine::SoftJointLimit{-45, 0.3f, 0, 0});
    managed->set_targetPosition(engine::Vector3{1, 2, 3});
    // A unit quaternion, since 0.36 + 0.64 = 1, so normalising it would not alter the values
    // compared.
    managed->set_targetRotation(engine::Quaternion{0.6f, 0, 0, 0.8f});
    managed->set_targetVelocity(engine::Vector3{4, 5, 6});
    managed->set_targetAngularVelocity(engine::Vector3{7, 8, 9});
    // A drive is its mode, spring, damper and force limit. The descriptor is checked on the last
    // for the slerp drive, 7, and on the spring for the y drive, 1.
    managed->set_slerpDrive(engine::JointDrive{engine::JointDriveMode::Position, 5, 6, 7});
    managed->set_yDrive(engine::JointDrive{engine::JointDriveMode::Velocity, 1, 2, 3});
    managed->set_rotationDriveMode(engine::RotationDriveMode::Slerp);
    managed->set_projectionMode(engine::JointProjectionMode::PositionAndRotation);
    managed->set_projectionDistance(0.25f);
    managed->set_projectionAngle(180.0f);
    managed->set_configuredInWorldSpace(true);
    managed->set_secondaryAxis(engine::Vector3{0, 0, 1});
    EXPECT_EQ(joint.m_XMotion, 0);
    EXPECT_EQ(managed->get_yMotion(), engine::ConfigurableJointMotion::Limited);
    EXPECT_EQ(managed->get_zMotion(), engine::ConfigurableJointMotion::Free);
    EXPECT_EQ(managed->get_targetRotation().x, 0.6f);
    EXPECT_EQ(managed->get_slerpDrive().mode, engine::JointDriveMode::Position);
    EXPECT_EQ(managed->get_rotationDriveMode(), engine::RotationDriveMode::Slerp);
    EXPECT_TRUE(managed->get_configuredInWorldSpace());
    EXPECT_FALSE(managed->get_swapBodies());
    EXPECT_EQ(joint.GetSecondaryAxis(), Vector3f(0, 0, 1));
    const auto desc = KitDescOf<PhysicsKit::D6JointDesc>(joint);
    // Locked is 0 and Limited is 1 in the kit as well. The angular z motion arrives there as the
    // second swing.
    EXPECT_EQ(desc.xMotion, 0u);
    EXPECT_EQ(desc.yMotion, 1u);
    EXPECT_EQ(desc.swing2Motion, 0u);
    EXPECT_EQ(desc.linearLimit.value, 1.5f);
    EXPECT_NEAR(desc.twistLimit.low.value, -kPi / 4, 1e-5f);
    EXPECT_EQ(desc.twistLimit.low.restitution, 0.3f);
    EXPECT_EQ(desc.drivePosition.z, 3.0f);
    EXPECT_EQ(desc.driveOrientation.x, 0.6f);
    EXPECT_EQ(desc.driveLinearVelocity.y, 5.0f);
    EXPECT_EQ(desc.driveAngularVelocity.z, 9.0f);
    EXPECT_EQ(desc.slerpDrive.driveType, 1u);
    EXPECT_EQ(desc.slerpDrive.forceLimit, 7.0f);
    EXPECT_EQ(desc.yDrive.spring, 1.0f);
    EXPECT_EQ(desc.flags, 1u) << "the slerp drive";
    EXPECT_EQ(desc.projectionMode, 1u);
    EXPECT_EQ(desc.projectionDistance, 0.25f);
    // The projection angle is converted like the other angles: 180 degrees becomes pi.
    EXPECT_NEAR(desc.projectionAngle, kPi, 1e-5f);
    // Set after the descriptor was taken, so the checks above describe the joint with its bodies
    // in their usual order.
    managed->set_swapBodies(true);
    EXPECT_TRUE(joint.m_SwapBodies);
}

// Covers only the members that each of these three kinds adds; those of the common Joint are in
// the table shared with the hinge.
TEST_F(PhysicsScriptTest, EveryJointKindsOwnCallIsBound)
{
    const char* const names[] = {
        engine::SpringJoint::Calls::get_spring::signature,
        engine::SpringJoint::Calls::set_spring::signature,
        engine::SpringJoint::Calls::get_damper::signature,
        engine::SpringJoint::Calls::set_damper::signature,
        engine::SpringJoint::Calls::get_minDistance::signature,
        engine::SpringJoint::Calls::set_minDistance::signature,
        engine::SpringJoint::Calls::get_maxDistance::signature,
        engine::SpringJoint::Calls::set_maxDistance::signature,
        engine::CharacterJoint::Calls::INTERNAL_get_swingAxis::signature,
        engine::CharacterJoint::Calls::INTERNAL_set_swingAxis::signature,
        engine::CharacterJoint::Calls::INTERNAL_get_lowTwistLimit::signature,
        engine::CharacterJoint::Calls::INTERNAL_set_lowTwistLimit::signature,
        engine::CharacterJoint::Calls::INTERNAL_get_highTwistLimit::signature,
        engine::CharacterJoint::Calls::INTERNAL_set_highTwistLimit::signature,
        engine::CharacterJoint::Calls::INTERNAL_get_swing1Limit::signature,
        engine::CharacterJoint::Calls::INTERNAL_set_swing1Limit::signature,
        engine::CharacterJoint::Calls::INTERNAL_get_swing2Limit::signature,
        engine::CharacterJoint::Calls::INTERNAL_set_swing2Limit::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_get_secondaryAxis::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_set_secondaryAxis::signature,
        engine::ConfigurableJoint::Calls::get_xMotion::signature,
        engine::ConfigurableJoint::Calls::set_xMotion::signature,
        engine::ConfigurableJoint::Calls::get_yMotion::signature,
        engine::ConfigurableJoint::Calls::set_yMotion::signature,
        engine::ConfigurableJoint::Calls::get_zMotion::signature,
        engine::ConfigurableJoint::Calls::set_zMotion::signature,
        engine::ConfigurableJoint::Calls::get_angularXMotion::signature,
        engine::ConfigurableJoint::Calls::set_angularXMotion::signature,
        engine::ConfigurableJoint::Calls::get_angularYMotion::signature,
        engine::ConfigurableJoint::Calls::set_angularYMotion::signature,
        engine::ConfigurableJoint::Calls::get_angularZMotion::signature,
        engine::ConfigurableJoint::Calls::set_angularZMotion::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_get_linearLimit::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_set_linearLimit::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_get_lowAngularXLimit::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_set_lowAngularXLimit::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_get_highAngularXLimit::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_set_highAngularXLimit::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_get_angularYLimit::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_set_angularYLimit::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_get_angularZLimit::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_set_angularZLimit::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_get_targetPosition::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_set_targetPosition::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_get_targetRotation::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_set_targetRotation::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_get_targetVelocity::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_set_targetVelocity::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_get_targetAngularVelocity::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_set_targetAngularVelocity::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_get_xDrive::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_set_xDrive::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_get_yDrive::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_set_yDrive::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_get_zDrive::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_set_zDrive::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_get_angularXDrive::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_set_angularXDrive::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_get_angularYZDrive::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_set_angularYZDrive::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_get_slerpDrive::signature,
        engine::ConfigurableJoint::Calls::INTERNAL_set_slerpDrive::signature,
        engine::ConfigurableJoint::Calls::get_rotationDriveMode::signature,
        engine::ConfigurableJoint::Calls::set_rotationDriveMode::signature,
        engine::ConfigurableJoint::Calls::get_projectionMode::signature,
        engine::ConfigurableJoint::Calls::set_projectionMode::signature,
        engine::ConfigurableJoint::Calls::get_projectionDistance::signature,
        engine::ConfigurableJoint::Calls::set_projectionDistance::signature,
        engine::ConfigurableJoint::Calls::get_projectionAngle::signature,
        engine::ConfigurableJoint::Calls::set_projectionAngle::signature,
        engine::ConfigurableJoint::Calls::get_configuredInWorldSpace::signature,
        engine::ConfigurableJoint::Calls::set_configuredInWorldSpace::signature,
        engine::ConfigurableJoint::Calls::get_swapBodies::signature,
        engine::ConfigurableJoint::Calls::set_swapBodies::signature,
    };
    // Goes on after a miss, so one run reports every signature that is not bound.
    for (const char* name : names)
        EXPECT_NE(tavrec::vm::InternalCalls::FindByName(name), nullptr) << name;
    // An enum parameter appears in the signature under its own type name, not as the integer that
    // it carries.
    EXPECT_STREQ(engine::ConfigurableJoint::Calls::set_xMotion::signature,
                 "OvrinEngine.ConfigurableJoint::set_xMotion(OvrinEngine.ConfigurableJointMotion)");
}
}
}
