// The generic component lookups of Component and GameObject: each form's flags over inactive
// children and parents, derived classes, exact engine classes, and empty results as arrays of T.

#include "Managed/ClassLibrary/Collections.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "libtavrec/api/RuntimeApi.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Tavrec/ThrownBy.h"

#include <functional>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using bridgetest::QueryBase;
using tavrec::vm::ClassOf;
using tavrec::vm::Ref;
using QueryList = tavrec::vm::corlib::List<Ref<QueryBase>>;

template <class T = engine::Object> T* Managed(Object* object)
{
    return static_cast<T*>(ToManagedObject(ObjectToScriptingWrapper(object)));
}

// The game object name of a component wrapper.
std::string OwnerOf(TavrecObjectHeader* component)
{
    auto* native = static_cast<::Component*>(ScriptingObjectGetNativePointer(ToScriptingObject(component)));
    return native->GetGameObjectPtr()->GetName();
}

// The game object names of the components, in order.
template <class T> std::string Owners(Ref<tavrec::vm::ArrayOf<Ref<T>>> array)
{
    std::string names;
    for (int32_t i = 0; i < array->Length(); ++i)
        names += (i == 0 ? "" : " ") + OwnerOf(array->Get(i));
    return names;
}

std::string Owners(Ref<QueryList> list)
{
    std::string names;
    for (int32_t i = 0; i < list->Count(); ++i)
        names += (i == 0 ? "" : " ") + OwnerOf(list->Get(i));
    return names;
}

template <class T> bool IsArrayOf(Ref<tavrec::vm::ArrayOf<Ref<T>>> array)
{
    return tavrec::api::ObjectClass(array.Get()) == tavrec::api::ArrayClassOf(ClassOf<T>(), 1);
}

class GenericLookupTest : public BridgeTest
{
protected:
    // A(B(D), C), B inactive; each carries a QueryDerived.
    void SetUp() override
    {
        BridgeTest::SetUp();
        for (const char* name : {"A", "B", "C", "D"})
            nodes[name[0] - 'A'] = &MakeGameObject(name);
        auto parent = [this](int child, int parentIndex) {
            nodes[child]->QueryComponent<Transform>()->SetParent(
                nodes[parentIndex]->QueryComponent<Transform>());
        };
        parent(1, 0);
        parent(3, 1);
        parent(2, 0);
        for (GameObject* node : nodes)
            AddScript(*node, Script("QueryDerived"), true, false);
        for (GameObject* node : nodes)
            node->Activate();
        nodes[1]->SetActive(false);
        TakeEvents();
    }
    engine::GameObject* Node(char name) { return Managed<engine::GameObject>(nodes[name - 'A']); }
    engine::Component* TransformOf(char name)
    {
        return Managed<engine::Component>(nodes[name - 'A']->QueryComponent<Transform>());
    }

    GameObject* nodes[4] = {};
};

TEST_F(GenericLookupTest, ChildrenFormsSkipInactiveGameObjectsUnlessAskedAndKeepDepthFirstOrder)
{
    EXPECT_EQ(Owners(Node('A')->GetComponentsInChildren<QueryBase>()), "A C");
    EXPECT_EQ(Owners(Node('A')->GetComponentsInChildren<QueryBase>(true)), "A B D C");
    EXPECT_EQ(Owners(TransformOf('A')->GetComponentsInChildren<QueryBase>()), "A C");
    EXPECT_EQ(Owners(TransformOf('A')->GetComponentsInChildren<QueryBase>(true)), "A B D C");
    EXPECT_TRUE(IsArrayOf(Node('A')->GetComponentsInChildren<QueryBase>()));

    auto list = tavrec::vm::New<QueryList>();
    TransformOf('A')->GetComponentsInChildren<QueryBase>(true, list);
    EXPECT_EQ(Owners(list), "A B D C");
    TransformOf('A')->GetComponentsInChildren<QueryBase>(list); // the old entries go
    EXPECT_EQ(Owners(list), "A C");
}

TEST_F(GenericLookupTest, ParentsFormWalksUpAndSkipsInactiveAncestorsUnlessAsked)
{
    auto list = tavrec::vm::New<QueryList>();
    Node('D')->GetComponentsInParent<QueryBase>(false, list);
    EXPECT_EQ(Owners(list), "A");
    Node('D')->GetComponentsInParent<QueryBase>(true, list);
    EXPECT_EQ(Owners(list), "D B A");
}

TEST_F(GenericLookupTest, SingleFormsTakeDerivedClassesAndTheOwnComponentsOfInactiveGameObjects)
{
    // B is inactive: its own components are found, the children form finds nothing there.
    EXPECT_EQ(Owners(Node('B')->GetComponents<QueryBase>()), "B");
    Ref<QueryBase> own = Node('B')->GetComponent<QueryBase>();
    ASSERT_NE(own.Get(), nullptr);
    EXPECT_EQ(tavrec::api::ObjectClass(own.Get()), ClassOf<bridgetest::QueryDerived>());
    EXPECT_EQ(Node('B')->GetComponentInChildren<QueryBase>().Get(), nullptr);
    EXPECT_EQ(TransformOf('B')->GetComponentInChildren<QueryBase>().Get(), nullptr);
    EXPECT_EQ(static_cast<engine::Object*>(TransformOf('B')->GetComponent<QueryBase>()), own.Get());
    EXPECT_EQ(Owners(TransformOf('B')->GetComponents<QueryBase>()), "B");
    EXPECT_EQ(static_cast<engine::Object*>(Node('A')->GetComponentInChildren<engine::Transform>()),
              TransformOf('A'));

    auto list = tavrec::vm::New<QueryList>();
    TransformOf('B')->GetComponents<QueryBase>(list);
    EXPECT_EQ(Owners(list), "B");
    Node('C')->GetComponents<QueryBase>(list);
    EXPECT_EQ(Owners(list), "C");
}

TEST_F(GenericLookupTest, EngineClassesMatchDerivedOnesButTheCameraOnlyItself)
{
    GameObject& viewer = *CreateGameObjectWithComponentList("viewer", 0, 0, "Transform", "Camera", nullptr);
    m_Objects.push_back(viewer.GetInstanceID());
    auto* wrapper = Managed<engine::GameObject>(&viewer);
    Component* camera = viewer.FindComponentOfClassID(Object::ClassNameToID("Camera"));
    EXPECT_EQ(static_cast<engine::Object*>(wrapper->GetComponent<engine::Camera>()), Managed(camera));
    EXPECT_EQ(static_cast<engine::Object*>(wrapper->GetComponent<engine::Behaviour>()), Managed(camera));
    EXPECT_EQ(wrapper->GetComponent<engine::Light>().Get(), nullptr);
    EXPECT_EQ(wrapper->GetComponent<engine::MonoBehaviour>().Get(), nullptr);
}

TEST_F(GenericLookupTest, EmptyResultsAreArraysOfTheTypeOfLengthZero)
{
    const auto none = Node('A')->GetComponents<engine::Camera>();
    ASSERT_NE(none.Get(), nullptr);
    EXPECT_EQ(none->Length(), 0);
    EXPECT_TRUE(IsArrayOf(none));
    const auto noneBelow = TransformOf('A')->GetComponentsInChildren<engine::Camera>(true);
    EXPECT_EQ(noneBelow->Length(), 0);
    EXPECT_TRUE(IsArrayOf(noneBelow));
    EXPECT_TRUE(IsArrayOf(TransformOf('A')->GetComponents<engine::Light>()));
}

TEST_F(GenericLookupTest, AComponentWithoutGameObjectRaisesByForm)
{
    auto* loose = CreateObjectFromCode<Transform>();
    m_Objects.push_back(loose->GetInstanceID());
    auto* component = Managed<engine::Component>(loose);
    auto list = tavrec::vm::New<QueryList>();
    const struct
    {
        const char* form;
        std::function<void()> call;
        const char* thrown;
    } cases[] = {
        {"GetComponent<T>()", [&] { component->GetComponent<QueryBase>(); }, "OvrinException"},
        {"GetComponents<T>()", [&] { component->GetComponents<QueryBase>(); }, "OvrinException"},
        {"GetComponents<T>(List)", [&] { component->GetComponents<QueryBase>(list); }, "OvrinException"},
        {"GetComponentInChildren<T>()", [&] { component->GetComponentInChildren<QueryBase>(); },
         "NullReferenceException"},
        {"GetComponentsInChildren<T>()", [&] { component->GetComponentsInChildren<QueryBase>(); },
         "NullReferenceException"},
        {"GetComponentsInChildren<T>(Boolean)", [&] { component->GetComponentsInChildren<QueryBase>(true); },
         "NullReferenceException"},
        {"GetComponentsInChildren<T>(Boolean,List)",
         [&] { component->GetComponentsInChildren<QueryBase>(true, list); }, "NullReferenceException"},
        {"GetComponentsInChildren<T>(List)", [&] { component->GetComponentsInChildren<QueryBase>(list); },
         "NullReferenceException"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(ThrownBy(row.call), row.thrown) << row.form;
}
}
}
