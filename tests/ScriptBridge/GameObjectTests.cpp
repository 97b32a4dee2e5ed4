// OvrinEngine.GameObject and Component through their stubs and bindings: construction, the path
// search, layers, tags, activity and the component shortcuts.

#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/TagManager.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"

#include <string>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using engine::TypeObjectOf;
using tavrec::vm::New;
using tavrec::vm::Ref;

// Gives the managed wrapper of a native object. The cast to T is unchecked, so the caller must
// name a class that the wrapper really has.
template <class T = engine::Object> T* Managed(Object* object)
{
    return static_cast<T*>(ToManagedObject(ObjectToScriptingWrapper(object)));
}

// The reverse of Managed: the native object a wrapper is bound to.
Object* Native(engine::Object* wrapper)
{
    return ScriptingObjectGetNativePointer(ToScriptingObject(wrapper));
}

// A null string becomes visible text, so a failed comparison prints it instead of converting a
// null pointer.
std::string Utf8(TavrecString* text)
{
    return text != nullptr ? ScriptingStringToUtf8(text) : "(null string)";
}

class GameObjectTest : public BridgeTest
{
protected:
    GameObject& Child(const char* name, GameObject& parent)
    {
        GameObject& child = MakeGameObject(name);
        // The parent is set before activation, so the child becomes active already in its place in
        // the hierarchy.
        child.QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>());
        child.Activate();
        return child;
    }
    GameObject& Active(GameObject& gameObject)
    {
        gameObject.Activate();
        return gameObject;
    }
    // Records a game object that a managed constructor made, and returns the same reference so
    // that the call can wrap the construction.
    Ref<engine::GameObject> Owned(Ref<engine::GameObject> made)
    {
        m_Objects.push_back(made->GetInstanceID());
        return made;
    }
};

TEST_F(GameObjectTest, ConstructionMakesTheNewObjectTheWrapperOfAGameObjectWithATransform)
{
    Ref<engine::GameObject> unnamed = Owned(New<engine::GameObject>());
    auto* made = static_cast<GameObject*>(Native(unnamed));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), "New Game Object");
    EXPECT_NE(made->QueryComponent<Transform>(), nullptr);
    // The object made by New must itself be the cached wrapper. A second wrapper for the same game
    // object would break the identity comparisons used throughout these tests.
    EXPECT_EQ(made->GetCachedScriptObject(), ToScriptingObject(unnamed));
    EXPECT_EQ(unnamed->get_gameObject().Get(), unnamed.Get());
    // Compared as base Object pointers, because Managed returns that type by default.
    EXPECT_EQ(static_cast<engine::Object*>(unnamed->get_transform()),
              Managed(made->QueryComponent<Transform>()));

    Ref<engine::GameObject> named = Owned(New<engine::GameObject>(ScriptingStringNew("Lamp")));
    EXPECT_EQ(Utf8(named->get_name()), "Lamp");
    EXPECT_TRUE(named->get_activeSelf());
}

// AddComponent by type: an engine API class as its engine class, a script class through a script
// asset made for it; a refusal returns null and logs its text with the game object as context.
TEST_F(GameObjectTest, AddComponentAddsEngineAndScriptClassesAndLogsRefusals)
{
    // The game object is active before anything is added, so an added script gets Awake and
    // OnEnable at once, as the event check below expects.
    GameObject& native = Active(MakeGameObject("Adder"));
    auto* adder = Managed<engine::GameObject>(&native);
    // Drops whatever was recorded so far, so the later comparison sees only the two lines of the
    // added Recorder.
    TakeEvents();

    Ref<engine::Camera> camera;
    Ref<bridgetest::Recorder> recorder;
    MonoManager* manager = AccessMonoManager();
    {
        LogCapture log;
        camera = adder->AddComponent<engine::Camera>();
        ASSERT_NE(camera.Get(), nullptr);
        EXPECT_EQ(Native(camera), native.FindComponentOfClassID(Object::ClassNameToID("Camera")));
        EXPECT_EQ(adder->get_camera().Get(), camera.Get());

        // No script asset exists for the class before the add. The same lookup after it finds one,
        // which shows that AddComponent made it.
        EXPECT_EQ(manager->FindScriptByClass(ScriptingClassFor(tavrec::vm::ClassOf<bridgetest::Recorder>())),
                  nullptr);
        recorder = adder->AddComponent<bridgetest::Recorder>();
        ASSERT_NE(recorder.Get(), nullptr);
        EXPECT_EQ(TakeEvents(), (Events{"Adder.Awake", "Adder.OnEnable"}));
        MonoScript* script =
            manager->FindScriptByClass(ScriptingClassFor(tavrec::vm::ClassOf<bridgetest::Recorder>()));
        ASSERT_NE(script, nullptr);
        m_Objects.push_back(script->GetInstanceID()); // with its hold on the class's script cache
        EXPECT_EQ(static_cast<MonoBehaviour*>(Native(recorder))->GetScript(), script);
        // Checked inside the block, so the capture covers both successful adds and ends before the
        // refusals open their own.
        EXPECT_EQ(log.EntryCount(), 0u);
    }

    const struct
    {
        const char* name;
        tavrec::vm::corlib::SystemType* (*type)(); // the type asked for, made when asked
        const char* logged;                        // nullptr: nothing
    } refusals[] = {
        {"a second Transform", &TypeObjectOf<engine::Transform>,
         "Can't add component 'Transform' to Adder because such a component is already added to the game "
         "object!"},
        {"no component class", &TypeObjectOf<engine::GameObject>,
         "Can't add component because 'GameObject' is not derived from Component."},
        // A managed class no engine class is named after nor a script: no class to add.
        {"no engine class", &TypeObjectOf<engine::YieldInstruction>,
         "Can't add component because '' is not derived from Component."},
        {"a null type", [] { return static_cast<tavrec::vm::corlib::SystemType*>(nullptr); }, nullptr},
    };
    for (const auto& row : refusals)
    {
        // A fresh capture for each row lets the count below be exactly one entry, untouched by the
        // rows before.
        LogCapture refused;
        EXPECT_EQ(adder->AddComponent(row.type()).Get(), nullptr) << row.name;
        const auto entries = refused.Entries();
        // A null type is refused silently. The loop moves on here because there is no entry to
        // index.
        if (row.logged == nullptr)
        {
            EXPECT_TRUE(entries.empty()) << row.name;
            continue;
        }
        ASSERT_EQ(entries.size(), 1u) << row.name;
        EXPECT_EQ(entries[0].message, row.logged) << row.name;
        // The instance ID ties the message to the game object that refused the component, not to
        // the requested type.
        EXPECT_EQ(entries[0].instanceID, native.GetInstanceID()) << row.name;
    }
    // The generic form casts by rule A: a component of another class would be null.
    EXPECT_EQ(adder->AddComponent<engine::Transform>().Get(), nullptr);
}

TEST_F(GameObjectTest, ConstructionWithComponentsAddsEachAndANullArrayRaisesAfterTheGameObject)
{
    // The array has to be filled before the constructor call, which reads the component types from
    // it.
    auto types = tavrec::vm::ArrayOf<Ref<tavrec::vm::corlib::SystemType>>::New(2);
    types->Data()[0] = TypeObjectOf<engine::Camera>();
    types->Data()[1] = TypeObjectOf<engine::Light>();
    Ref<engine::GameObject> made = Owned(New<engine::GameObject>(ScriptingStringNew("Rig"), types));
    EXPECT_NE(made->get_camera().Get(), nullptr);
    EXPECT_NE(made->get_light().Get(), nullptr);

    // Declared outside the lambda so that it survives the exception and the half-finished game
    // object can still be examined.
    ScriptingObject* wrapper = nullptr;
    EXPECT_EQ(ThrownBy(
                  [&]
                  {
                      // The wrapper is created first and the constructor body is called by hand.
                      // With New, the exception would come before any reference was returned.
                      auto bare =
                          static_cast<engine::GameObject*>(ToManagedObject(NewScriptingWrapperForClassID(1)));
                      wrapper = ToScriptingObject(bare);
                      bare->CtorBody(ScriptingStringNew("Bare"), nullptr);
                  }),
              "NullReferenceException");
    ASSERT_NE(wrapper, nullptr);
    // A nonzero ID shows that the native game object was already bound when the null array raised.
    // It also has to be recorded for cleanup, since Owned was never reached.
    ASSERT_NE(ScriptingObjectGetInstanceID(wrapper), 0);
    m_Objects.push_back(ScriptingObjectGetInstanceID(wrapper));
    // The name was applied before the component array was touched.
    EXPECT_STREQ(ScriptingWrapperTo<GameObject>(wrapper)->GetName(), "Bare");
}

TEST_F(GameObjectTest, FindWalksPathsOfActiveGameObjects)
{
    GameObject& foo = Active(MakeGameObject("Foo"));
    GameObject& bar = Child("Bar", foo);
    // A root whose name begins with "Foo" and ends with "Bar": the search must compare whole
    // names, so "Foo" may not match it, nor may "FooBar" match the path Foo/Bar.
    GameObject& fooBar = Active(MakeGameObject("FooBar"));
    GameObject& hidden = Child("Hidden", foo);
    // Child activated it, so it is switched off again here. Its parent stays active, which leaves
    // its own state as the reason why neither "Foo/Hidden" nor "Hidden" finds it.
    hidden.SetActive(false);
    const struct
    {
        const char* path;
        GameObject* found;
    } cases[] = {
        {"Foo", &foo},           {"/Foo", &foo},       {"Foo/Bar", &bar},
        {"/Foo/Bar", &bar},      {"Bar", &bar},        {"/Bar", nullptr},   // not a root
        {"FooBar", &fooBar},     {"Foo/Bar/..", &foo}, {"Foo/..", nullptr}, // a root has no parent
        {"Foo/Hidden", nullptr}, {"Hidden", nullptr},  {"", nullptr},
        {"/", nullptr},          {"Nothing", nullptr},
    };
    // A plain name such as "Bar" matches at any depth, while a leading slash accepts only a root
    // as the first name. A ".." steps back to the parent, so "Foo/Bar/.." ends at Foo.
    for (const auto& row : cases)
        EXPECT_EQ(engine::GameObject::Find(ScriptingStringNew(row.path)).Get(),
                  row.found != nullptr ? Managed(row.found) : nullptr)
            << row.path;
    // A null path gives null, as an unknown one does, and does not raise.
    EXPECT_EQ(engine::GameObject::Find(nullptr).Get(), nullptr);
}

TEST_F(GameObjectTest, FindGivesUpPastTwoThousandLevels)
{
    GameObject* level = &Active(MakeGameObject("Deep"));
    std::string path = "Deep";
    std::string pathTo1999;
    // After step n the path holds n + 1 names. The path kept at 1999 therefore has 2000 names and
    // is found, while the full one has 2002 and is not. The length between them, 2001 names, is
    // not tested.
    for (int depth = 1; depth <= 2001; ++depth)
    {
        // Each level is active, so a failed search can't be put down to an inactive game object on
        // the way.
        level = &Child("n", *level);
        path += "/n";
        if (depth == 1999)
            pathTo1999 = path;
    }
    EXPECT_NE(engine::GameObject::Find(ScriptingStringNew(pathTo1999.c_str())).Get(), nullptr);
    EXPECT_EQ(engine::GameObject::Find(ScriptingStringNew(path.c_str())).Get(), nullptr);
}

TEST_F(GameObjectTest, LayersOutsideTheRangeAreRefusedWithALoggedError)
{
    auto* wrapper = Managed<engine::GameObject>(&MakeGameObject("layered"));
    wrapper->set_layer(5);
    EXPECT_EQ(wrapper->get_layer(), 5);
    // The two values just outside the range, one at each end. The layer must still read 5 after
    // each, so a refused call leaves the old one in place.
    for (int32_t refused : {32, -1})
    {
        LogCapture log;
        wrapper->set_layer(refused);
        EXPECT_EQ(log.CountMessagesContaining("The layer needs to be in the range [0...31]"), 1u) << refused;
        EXPECT_EQ(wrapper->get_layer(), 5) << refused;
    }
}

TEST_F(GameObjectTest, UndefinedTagsRaise)
{
    // Restores the default tag table first, so tags defined elsewhere can't influence the names
    // looked up here.
    TagManager::ResetDefaultTagsAndLayers();
    GameObject& gameObject = MakeGameObject("tagged");
    auto* wrapper = Managed<engine::GameObject>(&gameObject);
    const std::string name(TagManager::TagToName(gameObject.GetTag()));
    // An empty name would let the two checks below pass without showing anything.
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(Utf8(wrapper->get_tag()), name);
    EXPECT_TRUE(wrapper->CompareTag(ScriptingStringNew(name.c_str())));

    std::string message;
    EXPECT_EQ(ThrownBy([&] { wrapper->CompareTag(ScriptingStringNew("NoSuchTag")); }, &message),
              "OvrinException");
    EXPECT_EQ(message, "Tag: NoSuchTag is not defined!");
    // Set on the native object, which accepts a number that has no tag behind it. Reading the tag
    // then raises with a different message from comparing against an unknown name.
    gameObject.SetTag(20001);
    EXPECT_EQ(ThrownBy([&] { wrapper->get_tag(); }, &message), "OvrinException");
    EXPECT_EQ(message, "GameObject has undefined tag!");
}

TEST_F(GameObjectTest, ActivityFollowsTheParent)
{
    GameObject& parent = Active(MakeGameObject("parent"));
    auto* child = Managed<engine::GameObject>(&Child("child", parent));
    auto* parentWrapper = Managed<engine::GameObject>(&parent);
    EXPECT_TRUE(child->get_activeInHierarchy());
    parentWrapper->SetActive(false);
    // Deactivating the parent leaves the child's own flag alone. Only its state in the hierarchy
    // changes.
    EXPECT_TRUE(child->get_activeSelf());
    EXPECT_FALSE(child->get_activeInHierarchy());
    EXPECT_FALSE(parentWrapper->get_activeSelf());
}

TEST_F(GameObjectTest, ShortcutsTakeTheCameraExactlyAndRenderersOfDerivedClasses)
{
    // The component names form a variable argument list that ends at the nullptr.
    GameObject& viewer =
        *CreateGameObjectWithComponentList("viewer", 0, 0, "Transform", "Camera", "MeshRenderer", nullptr);
    m_Objects.push_back(viewer.GetInstanceID());
    auto* wrapper = Managed<engine::GameObject>(&viewer);
    Component* camera = viewer.FindComponentOfClassID(Object::ClassNameToID("Camera"));
    Component* meshRenderer = viewer.FindComponentOfClassID(Object::ClassNameToID("MeshRenderer"));
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(meshRenderer, nullptr);
    EXPECT_EQ(static_cast<engine::Object*>(wrapper->get_camera()), Managed(camera));
    // The game object has a MeshRenderer and the shortcut asks for a renderer, so the lookup must
    // accept derived classes.
    EXPECT_EQ(static_cast<engine::Object*>(wrapper->get_renderer()), Managed(meshRenderer));
    // A shortcut for a component that is absent gives null and does not raise.
    EXPECT_EQ(wrapper->get_light().Get(), nullptr);
    EXPECT_EQ(wrapper->get_rigidbody().Get(), nullptr);

    // The same through a component of the game object.
    auto* transform = Managed<engine::Component>(viewer.QueryComponent<Transform>());
    EXPECT_EQ(static_cast<engine::Object*>(transform->get_camera()), Managed(camera));
    EXPECT_EQ(static_cast<engine::Object*>(transform->get_renderer()), Managed(meshRenderer));
    EXPECT_EQ(static_cast<engine::Object*>(transform->get_gameObject()), wrapper);
    EXPECT_EQ(transform->get_collider().Get(), nullptr);

    // Without a game object: gameObject is null, every other binding raises.
    auto* loose = CreateObjectFromCode<Transform>();
    m_Objects.push_back(loose->GetInstanceID());
    auto* looseWrapper = Managed<engine::Component>(loose);
    EXPECT_EQ(looseWrapper->get_gameObject().Get(), nullptr);
    std::string message;
    EXPECT_EQ(ThrownBy([&] { looseWrapper->get_camera(); }, &message), "OvrinException");
    EXPECT_EQ(message, "The component is not attached to any game object!");
    // Raises even though the component is itself a Transform: the lookup goes through the game
    // object, which it lacks.
    EXPECT_EQ(ThrownBy([&] { looseWrapper->get_transform(); }), "OvrinException");
}

// Component.gameObject keeps the wrapper it found only while the component's and the game
// object's wrappers stay bound: after either object is destroyed it answers as the engine does.
TEST_F(GameObjectTest, ComponentGameObjectAnswersAsTheEngineAfterDestruction)
{
    GameObject& owner = *CreateGameObjectWithComponentList("owner", 0, 0, "Transform", "MeshRenderer", nullptr);
    // Recorded at once, before the ASSERT below can leave the test early.
    m_Objects.push_back(owner.GetInstanceID());
    auto* wrapper = Managed<engine::GameObject>(&owner);
    auto* transform = Managed<engine::Component>(owner.QueryComponent<Transform>());
    Component* renderer = owner.FindComponentOfClassID(Object::ClassNameToID("MeshRenderer"));
    ASSERT_NE(renderer, nullptr);
    auto* rendererWrapper = Managed<engine::Component>(renderer);
    for (engine::Component* component : {transform, rendererWrapper})
    {
        EXPECT_EQ(static_cast<engine::Object*>(component->get_gameObject()), wrapper);
        EXPECT_EQ(static_cast<engine::Object*>(component->get_gameObject()), wrapper); // the kept answer
    }

    // A component destroyed alone raises as its binding does; its game object's other components
    // still answer.
    DestroyObjectImmediate(renderer);
    // An answer was kept for this wrapper in the loop above. It must not be returned once the
    // component is gone, even though the game object still exists.
    EXPECT_EQ(ThrownBy([&] { rendererWrapper->get_gameObject(); }), "NullReferenceException");
    EXPECT_EQ(static_cast<engine::Object*>(transform->get_gameObject()), wrapper);

    DestroyObjectImmediate(&owner);
    // Destroying the owner takes its transform with it, so the wrapper that answered a moment ago
    // now raises too.
    EXPECT_EQ(ThrownBy([&] { transform->get_gameObject(); }), "NullReferenceException");
}

// Component.transform answers its transform's one wrapper each time, and after the component or
// the transform is destroyed it raises as the engine does.
TEST_F(GameObjectTest, ComponentTransformAnswersAsTheEngineAfterDestruction)
{
    GameObject& owner = *CreateGameObjectWithComponentList("owner", 0, 0, "Transform", "MeshRenderer", nullptr);
    m_Objects.push_back(owner.GetInstanceID());
    auto* transform = Managed<engine::Transform>(owner.QueryComponent<Transform>());
    Component* renderer = owner.FindComponentOfClassID(Object::ClassNameToID("MeshRenderer"));
    ASSERT_NE(renderer, nullptr);
    auto* rendererWrapper = Managed<engine::Component>(renderer);
    // The cast gives both list elements the same pointer type, which the braced list needs for its
    // type to be deduced.
    for (engine::Component* component : {static_cast<engine::Component*>(transform), rendererWrapper})
    {
        EXPECT_EQ(component->get_transform().Get(), transform);
        EXPECT_EQ(component->get_transform().Get(), transform); // the kept answer
    }

    DestroyObjectImmediate(renderer);
    // The transform is still alive here, so it is the destroyed renderer alone that makes the call
    // raise.
    EXPECT_EQ(ThrownBy([&] { rendererWrapper->get_transform(); }), "NullReferenceException");
    // A transform's own transform is itself, and losing a sibling component doesn't change that.
    EXPECT_EQ(transform->get_transform().Get(), transform);

    DestroyObjectImmediate(&owner);
    EXPECT_EQ(ThrownBy([&] { transform->get_transform(); }), "NullReferenceException");
}
}
}
