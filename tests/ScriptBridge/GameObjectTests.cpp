// OvrinEngine.GameObject and Component through their stubs and bindings: construction, the path
// search, layers, tags, activity and the component shortcuts.

#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/TagManager.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"

#include <string>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using tavrec::vm::New;
using tavrec::vm::Ref;

template <class T = engine::Object> T* Managed(Object* object)
{
    return static_cast<T*>(ToManagedObject(ObjectToScriptingWrapper(object)));
}

Object* Native(engine::Object* wrapper)
{
    return ScriptingObjectGetNativePointer(ToScriptingObject(wrapper));
}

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
        child.QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>());
        child.Activate();
        return child;
    }
    GameObject& Active(GameObject& gameObject)
    {
        gameObject.Activate();
        return gameObject;
    }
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
    EXPECT_EQ(made->GetCachedScriptObject(), ToScriptingObject(unnamed));
    EXPECT_EQ(unnamed->get_gameObject().Get(), unnamed.Get());
    EXPECT_EQ(static_cast<engine::Object*>(unnamed->get_transform()),
              Managed(made->QueryComponent<Transform>()));

    Ref<engine::GameObject> named = Owned(New<engine::GameObject>(ScriptingStringNew("Lamp")));
    EXPECT_EQ(Utf8(named->get_name()), "Lamp");
    EXPECT_TRUE(named->get_activeSelf());
}

TEST_F(GameObjectTest, FindWalksPathsOfActiveGameObjects)
{
    GameObject& foo = Active(MakeGameObject("Foo"));
    GameObject& bar = Child("Bar", foo);
    GameObject& fooBar = Active(MakeGameObject("FooBar"));
    GameObject& hidden = Child("Hidden", foo);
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
    for (const auto& row : cases)
        EXPECT_EQ(engine::GameObject::Find(ScriptingStringNew(row.path)).Get(),
                  row.found != nullptr ? Managed(row.found) : nullptr)
            << row.path;
    EXPECT_EQ(engine::GameObject::Find(nullptr).Get(), nullptr);
}

TEST_F(GameObjectTest, FindGivesUpPastTwoThousandLevels)
{
    GameObject* level = &Active(MakeGameObject("Deep"));
    std::string path = "Deep";
    std::string pathTo1999;
    for (int depth = 1; depth <= 2001; ++depth)
    {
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
    TagManager::ResetDefaultTagsAndLayers();
    GameObject& gameObject = MakeGameObject("tagged");
    auto* wrapper = Managed<engine::GameObject>(&gameObject);
    const std::string name(TagManager::TagToName(gameObject.GetTag()));
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(Utf8(wrapper->get_tag()), name);
    EXPECT_TRUE(wrapper->CompareTag(ScriptingStringNew(name.c_str())));

    std::string message;
    EXPECT_EQ(ThrownBy([&] { wrapper->CompareTag(ScriptingStringNew("NoSuchTag")); }, &message),
              "OvrinException");
    EXPECT_EQ(message, "Tag: NoSuchTag is not defined!");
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
    EXPECT_TRUE(child->get_activeSelf());
    EXPECT_FALSE(child->get_activeInHierarchy());
    EXPECT_FALSE(parentWrapper->get_activeSelf());
}

TEST_F(GameObjectTest, ShortcutsTakeTheCameraExactlyAndRenderersOfDerivedClasses)
{
    GameObject& viewer =
        *CreateGameObjectWithComponentList("viewer", 0, 0, "Transform", "Camera", "MeshRenderer", nullptr);
    m_Objects.push_back(viewer.GetInstanceID());
    auto* wrapper = Managed<engine::GameObject>(&viewer);
    Component* camera = viewer.FindComponentOfClassID(Object::ClassNameToID("Camera"));
    Component* meshRenderer = viewer.FindComponentOfClassID(Object::ClassNameToID("MeshRenderer"));
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(meshRenderer, nullptr);
    EXPECT_EQ(static_cast<engine::Object*>(wrapper->get_camera()), Managed(camera));
    EXPECT_EQ(static_cast<engine::Object*>(wrapper->get_renderer()), Managed(meshRenderer));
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
    EXPECT_EQ(ThrownBy([&] { looseWrapper->get_transform(); }), "OvrinException");
}
}
}
