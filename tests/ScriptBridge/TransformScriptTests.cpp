// OvrinEngine.Transform driven from managed code and read back from the engine: world and local
// values through the twins, translation and rotation in both spaces, look-at, re-parenting that
// keeps the world or the local pose, children by index and by enumerator, the has-changed byte,
// and refusals of bad receivers.

#include "Managed/Engine/EngineAssembly.h"
#include "Managed/Engine/Canvas/RectTransform.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"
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

// Each test holds two views of one object, the native transform and its managed wrapper. It writes
// through one and reads through the other, so a value that stays on one side fails the test.
class TransformScriptTest : public BridgeTest
{
protected:
    // The component pointer is dereferenced unchecked, which relies on every object from
    // MakeGameObject having a Transform.
    Transform& Made(const char* name) { return *MakeGameObject(name).QueryComponent<Transform>(); }
    // Tests compare the result by pointer with what the engine returns, as with GetChild, so they
    // rely on one transform giving the same wrapper on each call. For an object about to be
    // destroyed, call this first, while the native reference is still valid.
    static engine::Transform* Managed(Transform& transform)
    {
        return ManagedAs<engine::Transform>(ObjectToScriptingWrapper(&transform));
    }
};

::testing::AssertionResult Near(const Vector3f& got, const Vector3f& expected)
{
    // The tolerance is absolute and applies per component. A NaN makes its comparison false, so it
    // ends in the failure branch and never passes as near.
    if (std::fabs(got.x - expected.x) < 1e-4f && std::fabs(got.y - expected.y) < 1e-4f &&
        std::fabs(got.z - expected.z) < 1e-4f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}
// Turns the managed struct into the native one, so that a single pair of matchers serves values
// read from either side.
Vector3f Engine(engine::Vector3 v)
{
    return Vector3f(v.x, v.y, v.z);
}
// q and -q are the same rotation.
::testing::AssertionResult SameRotation(const Quaternionf& got, const Quaternionf& expected)
{
    // With got (0, 0, 0, -1) and expected (0, 0, 0, 1) the dot product is -1, so expected is
    // negated and all four differences are 0.
    const float sign = Dot(got, expected) < 0 ? -1.0f : 1.0f;
    // The test is written as not-less-than instead of greater-or-equal so that a NaN component
    // fails.
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(got[i] - sign * expected[i]) < 1e-5f))
            return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ", " << got.w
                                                 << ") is not (" << expected.x << ", " << expected.y << ", "
                                                 << expected.z << ", " << expected.w << ")";
    return ::testing::AssertionSuccess();
}
Quaternionf Engine(engine::Quaternion q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
// Takes degrees, while the engine function takes radians. AboutY(90) is about (0, 0.7071, 0,
// 0.7071), the sine and cosine of half the angle.
Quaternionf AboutY(float degrees)
{
    return AxisAngleToQuaternion(Vector3f(0, 1, 0), degrees * float(M_PI) / 180.0f);
}

TEST_F(TransformScriptTest, WorldAndLocalValuesReachTheEngine)
{
    Transform& parent = Made("parent");
    Transform& child = Made("child");
    // The child is attached while both are still at the origin, so moving and scaling the parent
    // afterwards leaves its local values untouched.
    child.SetParent(&parent);
    parent.SetPosition(Vector3f(10, 0, 0));
    parent.SetLocalScale(Vector3f(2, 2, 2));
    engine::Transform* managed = Managed(child);

    // The parent scales by 2 and then adds its position: x is 10 + 2 * 1 = 12, y is 2 * 2 = 4 and
    // z is 2 * 3 = 6.
    managed->set_localPosition(engine::Vector3{1, 2, 3});
    EXPECT_TRUE(Near(child.GetLocalPosition(), Vector3f(1, 2, 3)));
    EXPECT_TRUE(Near(Engine(managed->get_position()), Vector3f(12, 4, 6)));
    // Setting the world position solves for the local one: (0 - 10) / 2 = -5 on x, and 0 on the
    // other axes.
    managed->set_position(engine::Vector3{0, 0, 0});
    EXPECT_TRUE(Near(child.GetPosition(), Vector3f(0, 0, 0)));
    EXPECT_TRUE(Near(Engine(managed->get_localPosition()), Vector3f(-5, 0, 0)));
    managed->set_localScale(engine::Vector3{3, 1, 1});
    EXPECT_TRUE(Near(child.GetLocalScale(), Vector3f(3, 1, 1)));
    // With no rotation in the chain the scales multiply per axis: 2 * 3, 2 * 1 and 2 * 1.
    EXPECT_TRUE(Near(Engine(managed->get_lossyScale()), Vector3f(6, 2, 2)));
    // A point, unlike a direction, takes scale and position: local x of 1 becomes 1 * 3 * 2 = 6
    // away from the child's world position.
    EXPECT_TRUE(Near(Engine(managed->TransformPoint(engine::Vector3{1, 0, 0})), Engine(managed->get_position()) + Vector3f(6, 0, 0)));
    EXPECT_TRUE(Near(Engine(managed->InverseTransformPoint(managed->TransformPoint(engine::Vector3{1, 2, 3}))),
                     Vector3f(1, 2, 3)));
}

TEST_F(TransformScriptTest, TranslateMovesInWorldOrOwnAxes)
{
    Transform& turned = Made("turned");
    // A quarter turn about y sends local x to world -z and local z to world x. The two spaces
    // therefore give different results for the same vector.
    turned.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI / 2)));
    engine::Transform* managed = Managed(turned);
    // Self (the default): along the local x axis, which now points along world -z.
    managed->Translate(engine::Vector3{1, 0, 0});
    // The object started at the origin, so its position now equals the move itself.
    EXPECT_TRUE(Near(turned.GetPosition(), turned.TransformDirection(Vector3f(1, 0, 0))));
    EXPECT_TRUE(Near(turned.GetPosition(), Vector3f(0, 0, -1)));
    managed->Translate(engine::Vector3{1, 0, 0}, engine::Space::World);
    // The world move ignores the rotation and adds (1, 0, 0) to (0, 0, -1).
    EXPECT_TRUE(Near(turned.GetPosition(), Vector3f(1, 0, -1)));
    EXPECT_TRUE(Near(Engine(managed->TransformDirection(engine::Vector3{0, 0, 1})), Vector3f(1, 0, 0)));
    EXPECT_TRUE(Near(Engine(managed->InverseTransformDirection(engine::Vector3{1, 0, 0})), Vector3f(0, 0, 1)));
}

TEST_F(TransformScriptTest, RotationsAreStoredNormalisedAndReadInDegrees)
{
    Transform& parent = Made("parent");
    Transform& child = Made("child");
    child.SetParent(&parent);
    // The parent is turned so that the child's world and local rotations differ by 90 degrees, and
    // a mix-up of the two shows.
    parent.SetRotation(AboutY(90));
    engine::Transform* managed = Managed(child);

    // Each row is written through the managed setter and then read on both sides. The "long" row
    // has length 5, so 3 / 5 and 4 / 5 give 0.6 and 0.8. A quaternion too short to normalise
    // reliably becomes the identity: 5e-6 on z is not stretched to a half turn.
    const struct
    {
        const char* name;
        engine::Quaternion given;
        Quaternionf stored;
    } locals[] = {
        {"unit", {0, 0.6f, 0, 0.8f}, {0, 0.6f, 0, 0.8f}},
        {"long", {0, 3, 0, 4}, {0, 0.6f, 0, 0.8f}},
        {"zero", {0, 0, 0, 0}, {0, 0, 0, 1}},
        {"shorter than 1e-5", {0, 0, 5e-6f, 0}, {0, 0, 0, 1}},
    };
    for (const auto& row : locals)
    {
        managed->set_localRotation(row.given);
        EXPECT_TRUE(SameRotation(child.GetLocalRotation(), row.stored)) << row.name;
        EXPECT_TRUE(SameRotation(Engine(managed->get_localRotation()), row.stored)) << row.name;
    }
    managed->set_localRotation(engine::Quaternion{0, 0, 0, 1});
    // With an identity local rotation, what remains in world space is the parent's turn.
    EXPECT_TRUE(SameRotation(Engine(managed->get_rotation()), AboutY(90)));
    managed->set_rotation(engine::Quaternion{0, 0, 0, 1});
    // The world identity under a parent turned by 90 needs a local turn of -90 to cancel it.
    EXPECT_TRUE(SameRotation(child.GetLocalRotation(), AboutY(-90)));

    // Degrees, Z then X then Y; the world ones include the parent's turn.
    managed->set_eulerAngles(engine::Vector3{0, 90, 0});
    // The requested 90 degrees are exactly the parent's turn, so the local angles read back as
    // zero.
    EXPECT_TRUE(SameRotation(child.GetRotation(), AboutY(90)));
    EXPECT_TRUE(Near(Engine(managed->get_eulerAngles()), Vector3f(0, 90, 0)));
    EXPECT_TRUE(Near(Engine(managed->get_localEulerAngles()), Vector3f(0, 0, 0)));
    // The local 30 about x is applied before the parent's 90 about y. That matches the Z, X, Y
    // order, so the world angles read back as plain (30, 90, 0).
    managed->set_localEulerAngles(engine::Vector3{30, 0, 0});
    EXPECT_TRUE(Near(Engine(managed->get_eulerAngles()), Vector3f(30, 90, 0)));
    EXPECT_TRUE(Near(Engine(managed->get_localEulerAngles()), Vector3f(30, 0, 0)));

    Transform& plain = Made("plain");
    engine::Transform* unturned = Managed(plain);
    EXPECT_TRUE(Near(Engine(unturned->get_eulerAngles()), Vector3f(0, 0, 0)));
    EXPECT_TRUE(Near(Engine(unturned->get_forward()), Vector3f(0, 0, 1)));
    // The square roots of one half are the sine and cosine of 45 degrees, so this is a 90 degree
    // turn about y, which carries z onto x.
    unturned->set_rotation(engine::Quaternion{0, std::sqrt(0.5f), 0, std::sqrt(0.5f)});
    EXPECT_TRUE(Near(Engine(unturned->get_forward()), Vector3f(1, 0, 0)));
}

TEST_F(TransformScriptTest, RotateTurnsAboutLocalOrWorldAxes)
{
    Transform& turned = Made("turned");
    engine::Transform* managed = Managed(turned);
    // Twice 90 about the local y axis is one half turn.
    managed->Rotate(engine::Vector3{0, 90, 0});
    managed->Rotate(engine::Vector3{0, 90, 0});
    // At 180 degrees w is close to 0 and its sign can fall either way, a case SameRotation
    // accepts.
    EXPECT_TRUE(SameRotation(turned.GetLocalRotation(), AboutY(180)));
    EXPECT_TRUE(Near(turned.TransformDirection(Vector3f(0, 0, 1)), Vector3f(0, 0, -1)));

    // Self turns about the object's own axes (the turn applied first), World about the world's.
    Transform& self = Made("self");
    // Both objects start with the same tilt about x, so the space argument alone separates their
    // results.
    Transform& world = Made("world");
    for (Transform* t : {&self, &world})
        t->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), float(M_PI / 2)));
    Managed(self)->Rotate(engine::Vector3{0, 90, 0}, engine::Space::Self);
    Managed(world)->Rotate(engine::Vector3{0, 90, 0}, engine::Space::World);
    // In a quaternion product the right factor acts first. Starting from z, the Self order turns
    // it to x, where the tilt leaves it; the World order tilts it to -y, where the turn about y
    // leaves it.
    const Quaternionf tilt = AxisAngleToQuaternion(Vector3f(1, 0, 0), float(M_PI / 2));
    EXPECT_TRUE(SameRotation(self.GetRotation(), tilt * AboutY(90)));
    EXPECT_TRUE(SameRotation(world.GetRotation(), AboutY(90) * tilt));
}

TEST_F(TransformScriptTest, LookAtPointsTheZAxis)
{
    Transform& looker = Made("looker");
    Transform& target = Made("target");
    looker.SetPosition(Vector3f(1, 0, 0));
    target.SetPosition(Vector3f(1, 0, 5));
    engine::Transform* managed = Managed(looker);
    // Begin facing along x, so that the identity found below must come from LookAt and not from
    // the starting state.
    managed->set_rotation(engine::Quaternion{0, std::sqrt(0.5f), 0, std::sqrt(0.5f)});
    managed->LookAt(Managed(target));
    // The target lies at (1, 0, 5) - (1, 0, 0) = (0, 0, 5), straight along world z.
    EXPECT_TRUE(SameRotation(looker.GetRotation(), Quaternionf::identity));
    // The argument is a world point, not a direction: from (1, 0, 0) it lies along +x.
    managed->LookAt(engine::Vector3{2, 0, 0});
    EXPECT_TRUE(Near(looker.TransformDirection(Vector3f(0, 0, 1)), Vector3f(1, 0, 0)));
    // With no up vector given, the object's y axis stays on world y.
    EXPECT_TRUE(Near(looker.TransformDirection(Vector3f(0, 1, 0)), Vector3f(0, 1, 0)));
    // Up along the direction: the shortest turn of z onto it.
    managed->LookAt(engine::Vector3{1, 7, 0}, engine::Vector3{0, 1, 0});
    // The direction is (0, 7, 0), parallel to the up vector, so up cannot fix the roll. Only the z
    // axis is checked here.
    EXPECT_TRUE(Near(looker.TransformDirection(Vector3f(0, 0, 1)), Vector3f(0, 1, 0)));
    // Its own position, a NaN point, a destroyed or null target: the rotation stays.
    const Quaternionf before = looker.GetRotation();
    // From here to the object is a zero vector, which names no direction.
    managed->LookAt(engine::Vector3{1, 0, 0});
    managed->LookAt(engine::Vector3{std::numeric_limits<float>::quiet_NaN(), 0, 0});
    // Fetch the wrapper before destroying the object, because the native reference is dead
    // afterwards while the wrapper can still be passed.
    engine::Transform* gone = Managed(target);
    DestroyObjectImmediate(target.GetGameObjectPtr());
    managed->LookAt(gone);
    managed->LookAt(nullptr, engine::Vector3{0, 1, 0});
    // The kept rotation faces up and is not the identity, so a call that reset the rotation
    // instead of ignoring its argument would fail here.
    EXPECT_TRUE(SameRotation(looker.GetRotation(), before));
}

TEST_F(TransformScriptTest, MatricesOfTheHierarchy)
{
    Transform& parent = Made("parent");
    Transform& child = Made("child");
    child.SetParent(&parent);
    parent.SetPosition(Vector3f(1, 2, 3));
    parent.SetRotation(AboutY(90));
    child.SetLocalScale(Vector3f(2, 2, 2));
    engine::Transform* managed = Managed(child);
    // The child sits at the parent's origin with scale 2. Point (1, 0, 0) scales to (2, 0, 0),
    // turns to (0, 0, -2) and moves by (1, 2, 3) to (1, 2, 1).
    engine::Matrix4x4 toWorld = managed->get_localToWorldMatrix();
    engine::Matrix4x4 toLocal = managed->get_worldToLocalMatrix();
    const Matrix4x4f expected = child.GetLocalToWorldMatrixByValue();
    // Comparing by flat index also checks that both matrix types store their elements in the same
    // order.
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(toWorld.get_Item(i), expected[i], 1e-6f) << i;
    EXPECT_TRUE(Near(Engine(toWorld.MultiplyPoint(engine::Vector3{1, 0, 0})), child.TransformPoint(Vector3f(1, 0, 0))));
    // The product is the identity only if the inverse undoes scale, turn and move together.
    EXPECT_TRUE(engine::Matrix4x4::op_Multiply(toWorld, toLocal).get_isIdentity());
}

TEST_F(TransformScriptTest, TheEnumeratorReadsTheChildrenAtEachStep)
{
    Transform& parent = Made("parent");
    Transform* children[3] = {&Made("a"), &Made("b"), &Made("c")};
    // The order of these calls sets the child indices: a is 0, b is 1 and c is 2.
    for (Transform* child : children)
        child->SetParent(&parent);
    auto enumerator = Managed(parent)->GetEnumerator();
    std::string message;
    // Before the first MoveNext the enumerator stands in front of child 0, so Current fails just
    // as GetChild does for a bad index.
    EXPECT_EQ(ThrownBy([&] { enumerator->get_Current(); }, &message), "OvrinException");
    EXPECT_EQ(message, "Transform child out of bounds");
    tavrec::gc::ScannedVector<TavrecObjectHeader*> seen;
    while (enumerator->MoveNext())
    {
        seen.push_back(enumerator->get_Current().Get());
        // The child count drops from 3 to 2 after the first step. The second step still finds b
        // and the third ends the loop; an enumerator working from a copy would have returned
        // three.
        if (seen.size() == 1)
            Managed(*children[2])->SetParent(nullptr); // removed during the loop: the steps see it gone
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], Managed(*children[0]));
    EXPECT_EQ(seen[1], Managed(*children[1]));
    // Once MoveNext has returned false, the position is past the last child and Current raises
    // again.
    EXPECT_EQ(ThrownBy([&] { enumerator->get_Current(); }), "OvrinException");
    EXPECT_EQ(ThrownBy([&] { enumerator->Reset(); }), "NotSupportedException");
    auto none = Managed(*children[0])->GetEnumerator();
    EXPECT_FALSE(none->MoveNext());
    // SetAsFirstSibling reorders what the next enumeration sees.
    Managed(*children[1])->SetAsFirstSibling();
    // Only a and b are left under the parent, so b moves from index 1 to index 0.
    EXPECT_EQ(Managed(parent)->GetChild(0).Get(), Managed(*children[1]));
}

TEST_F(TransformScriptTest, SettingTheParentOfARectTransformWarnsEachTime)
{
    GameObject* ui = CreateGameObjectWithComponentList("ui", 0, 0, "RectTransform", nullptr);
    ASSERT_NE(ui, nullptr);
    Transform& parent = Made("parent");
    parent.SetPosition(Vector3f(3, 0, 0));
    Transform& rect = *ui->QueryComponent<Transform>();
    // The rect is placed before it gets a parent at (3, 0, 0). Keeping (1, 1, 1) in the world then
    // needs a local position of (-2, 1, 1), so a kept local pose would be noticed.
    rect.SetPosition(Vector3f(1, 1, 1));
    engine::Transform* managed = Managed(rect);
    // The native object is reached through its base type, so this confirms that the wrapper really
    // is a RectTransform, the type that warns.
    ASSERT_NE(tavrec::vm::As<engine::RectTransform>(managed), nullptr);
    const char* kWarning = "Parent of RectTransform is being set with parent property.";
    LogCapture log;
    managed->set_parent(Managed(parent));
    // The second call changes nothing in the hierarchy and must still warn, so the warning cannot
    // depend on the parent being different.
    managed->set_parent(Managed(parent));
    EXPECT_EQ(log.CountMessagesContaining(kWarning), 2u);
    EXPECT_EQ(rect.GetParent(), &parent);
    EXPECT_TRUE(Near(rect.GetPosition(), Vector3f(1, 1, 1)));
    // Each entry names the rect as its object. This has to run before the plain transform is used,
    // while the capture holds only the rect's messages.
    for (const CapturedLogEntry& entry : log.Entries())
        EXPECT_EQ(entry.instanceID, rect.GetInstanceID());
    // A plain transform does not warn.
    Managed(Made("plain"))->set_parent(Managed(parent));
    EXPECT_EQ(log.CountMessagesContaining(kWarning), 2u);
    DestroyObjectImmediate(ui);
}

TEST_F(TransformScriptTest, SetParentKeepsTheWorldOrTheLocalPose)
{
    Transform& parent = Made("parent");
    Transform& child = Made("child");
    parent.SetPosition(Vector3f(5, 0, 0));
    child.SetPosition(Vector3f(1, 1, 1));
    engine::Transform* managedChild = Managed(child);
    // The form with one argument keeps the world pose, which makes the local position (1, 1, 1) -
    // (5, 0, 0) = (-4, 1, 1).
    managedChild->SetParent(Managed(parent));
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(managedChild->get_parent().Get(), Managed(parent));
    EXPECT_TRUE(Near(child.GetPosition(), Vector3f(1, 1, 1)));
    // Back to a root keeping the local values, which become the world ones.
    managedChild->SetParent(nullptr, false);
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_EQ(managedChild->get_parent().Get(), nullptr);
    EXPECT_TRUE(Near(child.GetPosition(), Vector3f(-4, 1, 1)));
    // A destroyed parent makes a root.
    managedChild->SetParent(Managed(parent));
    Transform& gone = Made("gone");
    engine::Transform* goneWrapper = Managed(gone);
    DestroyObjectImmediate(gone.GetGameObjectPtr());
    // The child is under the parent again, so its pose at -4 is local -9. Passing true must keep
    // -4; keeping the local values would give -9.
    managedChild->SetParent(goneWrapper, true);
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_TRUE(Near(child.GetPosition(), Vector3f(-4, 1, 1)));
}

TEST_F(TransformScriptTest, ChildrenByIndexAndTheHasChangedByte)
{
    Transform& parent = Made("parent");
    Transform& first = Made("first");
    Transform& second = Made("second");
    first.SetParent(&parent);
    second.SetParent(&parent);
    engine::Transform* managed = Managed(parent);
    EXPECT_EQ(managed->get_childCount(), 2);
    EXPECT_EQ(managed->GetChild(1).Get(), Managed(second));
    // Valid indices are 0 and 1. The list takes the nearest bad value on each side and the lowest
    // int32, which would expose a check that relies on arithmetic with the index.
    for (int32_t index : {-1, 2, std::numeric_limits<int32_t>::min()})
    {
        std::string message;
        EXPECT_EQ(ThrownBy([&] { managed->GetChild(index); }, &message), "OvrinException") << index;
        EXPECT_EQ(message, "Transform child out of bounds");
    }
    // With no children even index 0 equals the count and is out of range.
    EXPECT_EQ(ThrownBy([&] { Managed(first)->GetChild(0); }), "OvrinException");

    // Clear the flag first, so that the true read further down can only come from the raw byte.
    managed->set_hasChanged(false);
    EXPECT_FALSE(parent.GetHasChanged());
    // A Boolean byte of 2 (from data or reflection) is stored as true.
    using SetHasChanged = engine::Transform::Calls::set_hasChanged;
    // The registered internal call is looked up by signature and called directly, because the
    // ordinary setter is given a C++ bool and could not carry a 2.
    reinterpret_cast<SetHasChanged::Function>(const_cast<void*>(tavrec::vm::InternalCalls::FindByName(
        SetHasChanged::signature)))(managed, engine::ManagedBoolean::FromByte(2));
    EXPECT_TRUE(parent.GetHasChanged());
    EXPECT_TRUE(managed->get_hasChanged());
}

TEST_F(TransformScriptTest, BadReceiversRaiseAndBadFloatsFollowTheFloatRules)
{
    Transform& gone = Made("gone");
    engine::Transform* destroyed = Managed(gone);
    DestroyObjectImmediate(gone.GetGameObjectPtr());
    // A destroyed receiver raises on reads, writes and space conversions alike. Even
    // set_parent(nullptr) raises, though null is a valid parent for a live child; a destroyed
    // parent passed as the argument is accepted instead. The last entry passes whether
    // GetEnumerator or MoveNext raises.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { destroyed->get_position(); },
             [&] { destroyed->set_localPosition(engine::Vector3{}); },
             [&] { destroyed->TransformPoint(engine::Vector3{}); },
             [&] { destroyed->get_childCount(); },
             [&] { destroyed->Translate(engine::Vector3{1, 0, 0}); },
             [&] { destroyed->Rotate(engine::Vector3{1, 0, 0}); },
             [&] { destroyed->get_rotation(); },
             [&] { destroyed->get_localToWorldMatrix(); },
             [&] { destroyed->LookAt(engine::Vector3{1, 0, 0}); },
             [&] { destroyed->set_parent(nullptr); },
             [&] { destroyed->GetEnumerator()->MoveNext(); },
         })
        EXPECT_EQ(ThrownBy(call), "NullReferenceException");

    Transform& live = Made("live");
    engine::Transform* managed = Managed(live);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Position setters store non-finite values as given, unlike LookAt, which ignores a NaN point.
    // 3e38 is still finite, just under the float maximum of about 3.4e38.
    managed->set_localPosition(engine::Vector3{nan, std::numeric_limits<float>::infinity(), 3e38f});
    const engine::Vector3 read = managed->get_localPosition();
    EXPECT_TRUE(std::isnan(read.x));
    EXPECT_TRUE(std::isinf(read.y));
    // Exact equality is right here, because the value is stored and read back with no arithmetic
    // on it.
    EXPECT_EQ(read.z, 3e38f);
}
}
}
