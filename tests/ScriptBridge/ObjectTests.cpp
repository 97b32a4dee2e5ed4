// OvrinEngine.Object through its stubs and bindings: equality of live, other, destroyed and null
// references, cloning, scripted destruction, names and the display text.

#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "libtavrec/gc/Root.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Tavrec/ThrownBy.h"

#include <string>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using tavrec::vm::Ref;

// Goes from the native object to its scripting wrapper and from there to the managed header. The
// last cast is unchecked, so the result is only usable as an engine Object, and it comes back as a
// bare pointer that roots nothing.
engine::Object* Managed(Object* object)
{
    return static_cast<engine::Object*>(ToManagedObject(ObjectToScriptingWrapper(object)));
}

// A null string turns into a text of its own, so a failed expectation prints something readable
// and a null can't pass for an empty name.
std::string Utf8(TavrecString* text)
{
    return text != nullptr ? ScriptingStringToUtf8(text) : "(null string)";
}

class ObjectTest : public BridgeTest
{
protected:
    // The wrapper of a game object destroyed at once.
    engine::Object* Destroyed(const char* name)
    {
        GameObject& gameObject = MakeGameObject(name);
        // The wrapper has to be fetched before the next line: once the object is destroyed, the
        // reference to it dangles and only the wrapper can still be handed to the test.
        engine::Object* wrapper = Managed(&gameObject);
        DestroyObjectImmediate(&gameObject);
        return wrapper;
    }
};

TEST_F(ObjectTest, EqualityCountsDestroyedAndNullReferencesAsNull)
{
    GameObject& liveObject = MakeGameObject("live");
    engine::Object* live = Managed(&liveObject);
    engine::Object* other = Managed(&MakeGameObject("other"));
    // Only the ID leaves the lambda. The object is looked up again by it below, and the ID is
    // needed at the end, when the object itself is gone.
    const int32_t destroyedID = [&]
    {
        GameObject& gone = MakeGameObject("gone");
        return gone.GetInstanceID();
    }();
    // Resolves the ID while the object still lives; one line later the lookup would have nothing
    // to wrap.
    engine::Object* destroyed = Managed(Object::FindByInstanceIDLocked(destroyedID));
    DestroyObjectImmediate(Object::FindByInstanceIDLocked(destroyedID));
    // A second dead object with an ID of its own, so two different destroyed references can be
    // compared with each other.
    engine::Object* destroyedToo = Destroyed("gone too");
    // A second wrapper naming the live object (only the engine's own is cached).
    auto* sameID =
        static_cast<engine::Object*>(ToManagedObject(NewScriptingWrapperForClassID(liveObject.GetClassID())));
    // Gives the fresh wrapper the live object's ID. The two are now separate managed objects
    // naming one native object, which tells comparison by ID from comparison by address.
    ScriptingObjectSetInstanceID(ToScriptingObject(sameID), liveObject.GetInstanceID());

    // The references by index, rooted: the second wrapper of the live object is cached nowhere.
    const tavrec::gc::Root<engine::Object> refs[] = {nullptr, live, sameID, other, destroyed, destroyedToo};
    // These values index refs, so their order must follow the array's: kNull is 0 for the nullptr
    // entry, kDestroyedToo is 5 for the last one. An entry added to one has to be added to the
    // other at the same place.
    enum
    {
        kNull,
        kLive,
        kSameID,
        kOther,
        kDestroyed,
        kDestroyedToo
    };
    // Each row holds two indices into refs and the expected result of ==; != is expected to be its
    // opposite. Mixed pairs of null, live and destroyed stand in both orders, because an operator
    // could treat its left and right side differently.
    const struct
    {
        const char* name;
        int x;
        int y;
        bool equal;
    } cases[] = {
        {"live, itself", kLive, kLive, true},
        {"live, another wrapper of its ID", kLive, kSameID, true},
        {"live, other", kLive, kOther, false},
        {"live, null", kLive, kNull, false},
        {"null, live", kNull, kLive, false},
        {"destroyed, null", kDestroyed, kNull, true},
        {"null, destroyed", kNull, kDestroyed, true},
        {"destroyed, destroyed other", kDestroyed, kDestroyedToo, true},
        {"destroyed, itself", kDestroyed, kDestroyed, true},
        {"another wrapper of the live ID, itself", kSameID, kSameID, true},
        {"destroyed, live", kDestroyed, kLive, false},
        {"live, destroyed", kLive, kDestroyed, false},
        {"null, null", kNull, kNull, true},
    };
    // For "destroyed, null" this compares refs[4] with refs[0]: op_Equality must give true,
    // op_Inequality false, and the two other routes true as well.
    for (const auto& row : cases)
    {
        EXPECT_EQ(engine::Object::op_Equality(refs[row.x].Get(), refs[row.y].Get()), row.equal) << row.name;
        EXPECT_EQ(engine::Object::op_Inequality(refs[row.x].Get(), refs[row.y].Get()), !row.equal)
            << row.name;
        // A body's == and != on the references (Ref) give the same, and so does native code's.
        EXPECT_EQ(bridgetest::TargetChecks::Same(refs[row.x].Get(), refs[row.y].Get()), row.equal) << row.name;
        EXPECT_EQ(Ref<engine::Object>(refs[row.x].Get()) == Ref<engine::Object>(refs[row.y].Get()), row.equal)
            << row.name;
    }
    // A body's null tests: a destroyed object is null as op_Implicit says, an object of a
    // destroyed one is still its class (Is), and ReferenceEquals still sees the wrapper.
    for (int x : {kNull, kLive, kSameID, kDestroyed})
    {
        // The second wrapper counts as alive although the engine doesn't cache it, since its ID
        // leads to a living object.
        const bool alive = x == kLive || x == kSameID;
        engine::Object* target = refs[x].Get();
        EXPECT_EQ(bridgetest::TargetChecks::IsNull(target), !alive) << x;
        EXPECT_EQ(bridgetest::TargetChecks::IsNotNull(target), alive) << x;
        EXPECT_EQ(static_cast<bool>(Ref<engine::Object>(target)), alive) << x;
        EXPECT_EQ(tavrec::vm::Is<engine::Object>(target), x != kNull) << x;
        bridgetest::TargetChecks::kept = target;
        // The expected mask is 10 for a live target and 5 for a null or destroyed one. The two
        // share no bit, so a result that mixes both outcomes matches neither.
        const int32_t tests = alive ? 2 | 8 : 1 | 4;
        EXPECT_EQ(bridgetest::TargetChecks::KeptTests(), tests) << x;
        // Repeats the tests on a reference read from a list element instead of a static field;
        // where the reference is stored must not change the answer.
        auto targets = tavrec::vm::New<tavrec::vm::corlib::List<Ref<engine::Object>>>();
        targets->Add(target);
        EXPECT_EQ(bridgetest::TargetChecks::ElementTests(targets, 0), tests) << x;
    }
    // The field is static and would otherwise go on holding the loop's last target after this
    // test.
    bridgetest::TargetChecks::kept = nullptr;
    EXPECT_FALSE(tavrec::vm::ReferenceEquals(destroyed, nullptr));
    EXPECT_TRUE(engine::Object::op_Implicit(live));
    EXPECT_FALSE(engine::Object::op_Implicit(destroyed));
    EXPECT_FALSE(engine::Object::op_Implicit(nullptr));

    // Equals: an argument of another class compares as null.
    TavrecObjectHeader* text = ScriptingStringNew("not an object");
    EXPECT_FALSE(live->Equals(text));
    // The string counts as null and so does the destroyed object, hence they are equal, while the
    // live object above is not equal to the same string.
    EXPECT_TRUE(destroyed->Equals(text));
    EXPECT_TRUE(destroyed->Equals(nullptr));
    EXPECT_TRUE(live->Equals(sameID));

    // A destroyed wrapper keeps its instance ID.
    EXPECT_EQ(destroyed->GetInstanceID(), destroyedID);
    // The hash code is the instance ID itself, for a destroyed object as for a live one.
    EXPECT_EQ(destroyed->GetHashCode(), destroyedID);
    EXPECT_EQ(live->GetHashCode(), liveObject.GetInstanceID());
}

// The guard scripts write, `if (target == null) return;`, stops at a destroyed game object.
TEST_F(ObjectTest, ABodysGuardStopsAtADestroyedGameObject)
{
    GameObject& liveObject = MakeGameObject("hero");
    // Both wrappers are rooted because they are used again after calls that return managed
    // strings.
    tavrec::gc::Root<engine::GameObject> live(static_cast<engine::GameObject*>(Managed(&liveObject)));
    tavrec::gc::Root<engine::GameObject> destroyed(static_cast<engine::GameObject*>(Destroyed("boss")));
    EXPECT_EQ(Utf8(bridgetest::TargetChecks::NameOrGone(live.Get())), "hero");
    EXPECT_EQ(Utf8(bridgetest::TargetChecks::NameOrGone(destroyed.Get())), "gone");
    // A plain null and a destroyed object take the same way out of the guard, so the body never
    // asks a dead object for its name.
    EXPECT_EQ(Utf8(bridgetest::TargetChecks::NameOrGone(nullptr)), "gone");
    EXPECT_TRUE(bridgetest::TargetChecks::Tests(live.Get()));
    EXPECT_FALSE(bridgetest::TargetChecks::Tests(destroyed.Get()));
    EXPECT_FALSE(bridgetest::TargetChecks::Tests(nullptr));
}

TEST_F(ObjectTest, InstantiateRefusesNullAndDestroyedSourcesAndNamesTheClone)
{
    std::string message;
    // A null source is refused with an ArgumentException and a text, a destroyed one below with a
    // NullReferenceException whose message is empty.
    EXPECT_EQ(ThrownBy([] { engine::Object::Instantiate(nullptr); }, &message), "ArgumentException");
    EXPECT_EQ(message, "The thing you want to instantiate is null.");

    engine::Object* destroyed = Destroyed("gone");
    // Drops the first exception's text so that it can't be mistaken for the second one's.
    message.clear();
    EXPECT_EQ(ThrownBy([&] { engine::Object::Instantiate(destroyed); }, &message), "NullReferenceException");
    EXPECT_EQ(message, "");

    GameObject& box = MakeGameObject("Box");
    Ref<engine::Object> clone = engine::Object::Instantiate(Managed(&box));
    ASSERT_NE(clone.Get(), nullptr);
    // The clone was made by Instantiate and not by MakeGameObject, so its ID is added to the
    // fixture's list by hand.
    m_Objects.push_back(clone->GetInstanceID());
    EXPECT_NE(clone->GetInstanceID(), box.GetInstanceID());
    EXPECT_EQ(Utf8(clone->get_name()), "Box(Clone)");
    EXPECT_EQ(Utf8(Managed(&box)->get_name()), "Box");
}

// As a script places a copy: the copy of a child, with its own child, stands at the world position
// and rotation given, as a root; the source stays where it was.
TEST_F(ObjectTest, InstantiateAtAPoseTurnsAndPlacesTheCopyAndRefusesANullSource)
{
    std::string message;
    // This overload words its refusal differently from the one without a pose: "prefab" here,
    // "thing" there.
    EXPECT_EQ(ThrownBy([] { engine::Object::Instantiate(nullptr, engine::Vector3{}, engine::Quaternion::get_identity()); },
                       &message),
              "ArgumentException");
    EXPECT_EQ(message, "The prefab you want to instantiate is null.");
    message.clear();
    EXPECT_EQ(ThrownBy([&] { engine::Object::Instantiate(Destroyed("gone"), engine::Vector3{}, engine::Quaternion::get_identity()); },
                       &message),
              "NullReferenceException");

    GameObject& parent = MakeGameObject("Parent");
    // The parent stands far off so that a wrong space shows. The turret's world position is 100 +
    // 1 = 101 on x, and a copy that stayed under the parent with the pose taken as local would
    // land at x = 103 instead of 3.
    parent.QueryComponent<Transform>()->SetPosition(Vector3f(100.0f, 0.0f, 0.0f));
    GameObject& turret = MakeGameObject("Turret");
    turret.QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>());
    turret.QueryComponent<Transform>()->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    GameObject& barrel = MakeGameObject("Barrel");
    barrel.QueryComponent<Transform>()->SetParent(turret.QueryComponent<Transform>());
    barrel.QueryComponent<Transform>()->SetLocalPosition(Vector3f(0.0f, 0.0f, 2.0f));
    // A quarter turn about Y, as a script would write it.
    const engine::Quaternion quarterTurn{0.0f, 0.70710678f, 0.0f, 0.70710678f};
    Ref<engine::Object> copy = engine::Object::Instantiate(Managed(&turret), engine::Vector3{3.0f, 4.0f, 5.0f}, quarterTurn);
    ASSERT_NE(copy.Get(), nullptr);
    m_Objects.push_back(copy->GetInstanceID());
    EXPECT_EQ(Utf8(copy->get_name()), "Turret(Clone)");
    // Crosses back to the native side through the ID, so the hierarchy and pose are read from the
    // engine and not through the bindings under test.
    auto* copied = dynamic_cast<GameObject*>(Object::FindByInstanceIDLocked(copy->GetInstanceID()));
    ASSERT_NE(copied, nullptr);
    Transform& placed = *copied->QueryComponent<Transform>();
    EXPECT_EQ(placed.GetParent(), nullptr);
    const Vector3f position = placed.GetPosition();
    EXPECT_NEAR(position.x, 3.0f, 1e-5f);
    EXPECT_NEAR(position.y, 4.0f, 1e-5f);
    EXPECT_NEAR(position.z, 5.0f, 1e-5f);
    const Quaternionf rotation = placed.GetRotation();
    EXPECT_NEAR(rotation.y, 0.70710678f, 1e-5f);
    EXPECT_NEAR(rotation.w, 0.70710678f, 1e-5f);
    // The copied child turns with it: (0, 0, 2) about Y by a quarter is (2, 0, 0).
    ASSERT_EQ(placed.GetChildrenCount(), 1);
    const Vector3f barrelPosition = placed.GetChild(0)->GetPosition();
    // The turned offset (2, 0, 0) added to the copy's (3, 4, 5) gives (5, 4, 5). Had the child not
    // turned along, it would stand at (3, 4, 7).
    EXPECT_NEAR(barrelPosition.x, 5.0f, 1e-5f);
    EXPECT_NEAR(barrelPosition.y, 4.0f, 1e-5f);
    EXPECT_NEAR(barrelPosition.z, 5.0f, 1e-5f);
    EXPECT_EQ(turret.QueryComponent<Transform>()->GetPosition(), Vector3f(101.0f, 0.0f, 0.0f));
}

TEST_F(ObjectTest, DestroyWithoutDelayTurnsBehavioursOffAtOnceAndRemovesAtTheFrameEnd)
{
    GameObject& parent = MakeGameObject("parent");
    GameObject& child = MakeGameObject("child");
    GameObject& grandchild = MakeGameObject("grandchild");
    child.QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>());
    grandchild.QueryComponent<Transform>()->SetParent(child.QueryComponent<Transform>());
    MonoBehaviour& onParent = AddScript(parent, Script("Recorder"));
    MonoBehaviour& onChild = AddScript(child, Script("Recorder"));
    MonoBehaviour& onGrandchild = AddScript(grandchild, Script("Recorder"));
    // Kept as a number because the reference to parent is no longer valid after the frame in which
    // the object is removed.
    const int32_t parentID = parent.GetInstanceID();

    // The call itself switches off the scripts on the object and its direct children, but the
    // object can still be found by its ID until Frame has run.
    engine::Object::Destroy(Managed(&parent));
    EXPECT_FALSE(onParent.GetEnabled());
    EXPECT_FALSE(onChild.GetEnabled());
    EXPECT_TRUE(onGrandchild.GetEnabled()); // only direct children
    EXPECT_NE(Object::FindByInstanceIDLocked(parentID), nullptr);
    Frame();
    EXPECT_EQ(Object::FindByInstanceIDLocked(parentID), nullptr);

    // Destroying null is silently accepted by both calls; "nothing" is what ThrownBy returns when
    // no exception came out.
    EXPECT_EQ(ThrownBy([] { engine::Object::Destroy(nullptr); }), "nothing");
    EXPECT_EQ(ThrownBy([] { engine::Object::DestroyImmediate(nullptr); }), "nothing");
}

TEST_F(ObjectTest, NamesAndTheDisplayText)
{
    // Built from a list of component names closed by nullptr, because this test needs a Camera
    // component to wrap.
    GameObject& camera =
        *CreateGameObjectWithComponentList("Main Camera", 0, 0, "Transform", "Camera", nullptr);
    m_Objects.push_back(camera.GetInstanceID());
    engine::Object* cameraWrapper = Managed(camera.FindComponentOfClassID(Object::ClassNameToID("Camera")));
    ASSERT_NE(cameraWrapper, nullptr);
    // The text joins the game object's name with the full class name of the wrapper, so the
    // component and its game object differ only in the parentheses.
    EXPECT_EQ(Utf8(cameraWrapper->ToString()), "Main Camera (OvrinEngine.Camera)");
    EXPECT_EQ(Utf8(Managed(&camera)->ToString()), "Main Camera (OvrinEngine.GameObject)");

    engine::Object* renamed = Managed(&MakeGameObject("before"));
    renamed->set_name(ScriptingStringNew("after"));
    EXPECT_EQ(Utf8(renamed->get_name()), "after");

    engine::Object* destroyed = Destroyed("gone");
    // The display text of a destroyed object is the word "null" and doesn't throw, whereas reading
    // or setting its name does.
    EXPECT_EQ(Utf8(destroyed->ToString()), "null");
    EXPECT_EQ(ThrownBy([&] { destroyed->get_name(); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([&] { destroyed->set_name(ScriptingStringNew("x")); }), "NullReferenceException");
}
}
}
