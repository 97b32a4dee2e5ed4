// Component queries of scripts, the search of live objects by type and scriptable objects.

#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptableObjects.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "libtavrec/api/RuntimeApi.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace ovrintest
{
namespace
{
using tavrec::vm::ArrayOf;
using tavrec::vm::ClassOf;
using tavrec::vm::corlib::SystemType;
namespace engine = ovrinengine;

// Resolves the managed class of T to its type and then to the System.Type object that the queries
// take as their argument, so a test passes what a script would pass with typeof.
template <class T>
SystemType* TypeOf()
{
    return tavrec::api::TypeGetObject(tavrec::api::ClassType(ClassOf<T>()));
}

// The cast checks nothing, so the component handed in must be one that has a managed wrapper. A
// behaviour without a script has none.
engine::Component* Managed(Component& component)
{
    return reinterpret_cast<engine::Component*>(ObjectToScriptingWrapper(&component));
}

// "<game object>/<class>" of a component, the script class for behaviours; "" for null.
std::string NameOf(engine::Component* component)
{
    // Queries can return null or hold null elements. Turning them into "" lets the expected lists
    // and tables name them like any other result.
    if (component == nullptr)
        return std::string();
    // The name is read from the native object behind the wrapper, so a wrapper bound to the wrong
    // component shows up as a wrong name.
    auto* native = static_cast<Component*>(ScriptingObjectGetNativePointer(ToScriptingObject(component)));
    // The cast gives null for a component that is no behaviour, such as a transform. Its name then
    // comes from the native class, as in "B/Transform", while a behaviour on B gives
    // "B/QueryOther".
    auto* behaviour = ObjectCast<MonoBehaviour>(native);
    return std::string(native->GetGameObjectPtr()->GetName()) + "/" +
           (behaviour != nullptr ? behaviour->GetScriptClassNameString() : native->GetClassName());
}

// A template because the queries return differently typed arrays. Order, duplicates and null
// elements are kept, so one comparison with an Events list checks the count and the order too.
template <class Array>
Events Names(Array components)
{
    Events names;
    for (int32_t i = 0; i < components->Length(); ++i)
        names.push_back(NameOf(components->Get(i)));
    return names;
}

// Fixture for queries that start at one component or game object. The tree is built by MakeTree
// rather than in SetUp, so a test that needs another layout can do without it.
class QueryTest : public BridgeTest
{
protected:
    // A(B(D), C): each carries a QueryDerived, B also a QueryOther and a behaviour without script.
    void MakeTree()
    {
        // The letter gives the slot: "A" goes to nodes[0] and "D" to nodes[3]. The tests use these
        // numbers throughout.
        for (const char* name : {"A", "B", "C", "D"})
            nodes[name[0] - 'A'] = &MakeGameObject(name);
        auto parent = [this](int child, int parentIndex) {
            nodes[child]->QueryComponent<Transform>()->SetParent(nodes[parentIndex]->QueryComponent<Transform>());
        };
        // The order of these calls sets the order of the siblings. B is put under A before C, so a
        // depth-first walk visits B and its child D before it reaches C.
        parent(1, 0);
        parent(3, 1);
        parent(2, 0);
        // The transform is component 0 of each object, so this script becomes component 1, the
        // default index of Behaviour().
        for (GameObject* node : nodes)
            AddScript(*node, Script("QueryDerived"));
        // Component 2 of B. Only B has this class, which lets a test tell a search of one object
        // from a search of its children.
        AddScript(*nodes[1], Script("QueryOther"));
        // Created natively and added without ever being given a script, so it has no managed class
        // to wrap. It ends up as component 3 of B, behind the two scripted behaviours.
        auto* scriptless = CreateObjectFromCode<MonoBehaviour>();
        nodes[1]->AddComponentInternal(*scriptless);
        // Drops the events recorded while the tree was built, so a test starts with an empty
        // record.
        TakeEvents();
    }
    // The index counts components and not behaviours: 0 is the transform, 1 the QueryDerived and,
    // on B, 2 the QueryOther. An index that names no behaviour makes the cast null, and the result
    // is dereferenced at once.
    MonoBehaviour& Behaviour(int node, int index = 1) { return *ObjectCast<MonoBehaviour>(nodes[node]->GetComponentAtIndex(index)); }

    GameObject* nodes[4] = {};
};

TEST_F(QueryTest, ChildrenComeDepthFirstAndParentsFromTheObjectUpToItsRoot)
{
    MakeTree();
    engine::Component* a = Managed(Behaviour(0));
    // After the type, the flags say in this order: type the array by the asked class, go beyond
    // the object itself, include inactive objects, and walk up to the parents instead of down to
    // the children.
    EXPECT_EQ(Names(a->get_gameObject()->GetComponentsInternal(TypeOf<bridgetest::QueryBase>(), false, true, false, false)),
              (Events{"A/QueryDerived", "B/QueryDerived", "D/QueryDerived", "C/QueryDerived"}));
    engine::Component* d = Managed(Behaviour(3));
    // From D the walk goes to B and then A. C is a sibling of B and no ancestor of D, so it is
    // missing although it carries a match.
    EXPECT_EQ(Names(d->get_gameObject()->GetComponentsInternal(TypeOf<bridgetest::QueryBase>(), false, true, false, true)),
              (Events{"D/QueryDerived", "B/QueryDerived", "A/QueryDerived"}));
    // An engine class matches derived engine classes: every behaviour, the scriptless one too,
    // which has no wrapper and so stands as null.
    EXPECT_EQ(Names(Managed(Behaviour(1))->get_gameObject()->GetComponentsInternal(TypeOf<engine::Behaviour>(), false, false, true, false)),
              (Events{"B/QueryDerived", "B/QueryOther", ""}));
    // The transforms of A, C and D stay out because the flag for going beyond the object is false.
    EXPECT_EQ(Names(Managed(Behaviour(1))->get_gameObject()->GetComponentsInternal(TypeOf<engine::Transform>(), false, false, true, false)), (Events{"B/Transform"}));
    // A script base class finds the derived script; the exact class finds only its own.
    EXPECT_EQ(Names(Managed(Behaviour(1))->get_gameObject()->GetComponentsInternal(TypeOf<bridgetest::QueryOther>(), false, false, true, false)), (Events{"B/QueryOther"}));
    // B carries two scripts, but QueryOther does not derive from QueryBase, so one match remains.
    EXPECT_EQ(Names(Managed(Behaviour(1))->get_gameObject()->GetComponentsInternal(TypeOf<bridgetest::QueryBase>(), false, false, true, false)), (Events{"B/QueryDerived"}));
    // A has no QueryOther itself, so the search goes down to B. Comparing pointers also shows that
    // the query hands out the wrapper the component already has and not a second one.
    EXPECT_EQ(a->GetComponentInChildren(TypeOf<bridgetest::QueryOther>()), Managed(Behaviour(1, 2)));
    // The same type asked of A alone gives null, since GetComponent does not look at children.
    EXPECT_EQ(a->GetComponent(TypeOf<bridgetest::QueryOther>()), nullptr);
}

// Each row looks up a name on B, which carries a match of both kinds, so the answer shows which of
// the two lookups won.
TEST_F(QueryTest, ByNameEngineComponentClassesComeBeforeScriptClassesOfTheirScriptAssets)
{
    MakeTree();
    // The scripting manager knows these scripts by class name.
    MonoScript& camera = Script("Camera"); // a script class named like the engine's Camera
    // QueryDerived is left out on purpose of this list. The row "QueryBase" still finds it,
    // because the name only has to lead to a class and the components are then matched by
    // inheritance.
    for (MonoScript* script : {&Script("QueryBase"), &Script("QueryOther"), &camera})
        AccessMonoManager()->RegisterScript(*script);
    // B now really carries a script called Camera. If script names were tried first, the row
    // "Camera" would find it; the expected "" shows that the engine class was taken and that B has
    // no such component.
    AddScript(*nodes[1], camera);
    // The prefix "OvrinEngine." does not tie a name to the engine's classes: with it, "Transform"
    // still finds the engine component and "QueryOther" still finds the script.
    const struct
    {
        const char* name;
        const char* found; // "" for none
    } cases[] = {
        {"Transform", "B/Transform"},
        {"OvrinEngine.Transform", "B/Transform"},
        // An engine class matches derived classes: the first behaviour.
        {"Behaviour", "B/QueryDerived"},
        {"MonoBehaviour", "B/QueryDerived"},
        {"QueryOther", "B/QueryOther"},
        // A script base class finds the script derived from it.
        {"QueryBase", "B/QueryDerived"},
        // The engine's Camera is looked up, not the script of that name.
        {"Camera", ""},
        {"OvrinEngine.QueryOther", "B/QueryOther"},
        // Not a component class, no script of the name, nothing at all.
        {"GameObject", ""},
        {"NoSuchClass", ""},
        {"", ""},
        {"OvrinEngine.", ""},
    };
    // NameOf turns a null result into "", so rows that expect nothing need no branch of their own.
    for (const auto& row : cases)
        EXPECT_EQ(NameOf(reinterpret_cast<engine::Component*>(ScriptingGetComponentByName(*nodes[1], row.name))),
                  row.found)
            << row.name;
}

// The match is the same QueryDerived in both rows. Only the flag changes, so a difference in the
// array's class can come from nothing else.
TEST_F(QueryTest, ArraysAreOfComponentUnlessTypedAndOfTheAskedClassWhenTyped)
{
    MakeTree();
    engine::Component* b = Managed(Behaviour(1));
    TavrecClass* componentClass = ClassOf<engine::Component>();
    const struct
    {
        bool typed;
        // The typed row expects QueryBase, the class asked for, and not QueryDerived, the class of
        // the component that was found.
        TavrecClass* element;
    } cases[] = {{false, componentClass}, {true, ClassOf<bridgetest::QueryBase>()}};
    for (const auto& row : cases)
    {
        auto array = b->get_gameObject()->GetComponentsInternal(TypeOf<bridgetest::QueryBase>(), row.typed, false, true, false);
        // Compares the class of the array object itself. Checking the elements would not tell the
        // rows apart, as both arrays hold the same component.
        EXPECT_EQ(tavrec::api::ObjectClass(array), tavrec::api::ArrayClassOf(row.element, 1)) << row.typed;
        // The flag must change the type of the array and not the set of matches.
        EXPECT_EQ(array->Length(), 1);
    }
}

// D is the one to be switched off because it is a leaf: no other object becomes inactive along
// with it, so exactly one name drops out of the lists.
TEST_F(QueryTest, InactiveObjectsAreSearchedOnlyWhenAskedOrBySingleGetComponent)
{
    MakeTree();
    nodes[3]->SetActive(false);
    engine::Component* a = Managed(Behaviour(0));
    // The fourth argument is false here, and D is missing between B and C. The next call differs
    // in that argument alone and brings D back at its old place.
    EXPECT_EQ(Names(a->get_gameObject()->GetComponentsInternal(TypeOf<bridgetest::QueryBase>(), false, true, false, false)),
              (Events{"A/QueryDerived", "B/QueryDerived", "C/QueryDerived"}));
    EXPECT_EQ(Names(a->get_gameObject()->GetComponentsInternal(TypeOf<bridgetest::QueryBase>(), false, true, true, false)),
              (Events{"A/QueryDerived", "B/QueryDerived", "D/QueryDerived", "C/QueryDerived"}));
    engine::Component* d = Managed(Behaviour(3));
    // The single form finds the component on its inactive object, and finds it as the very wrapper
    // the call was made on.
    EXPECT_EQ(d->GetComponent(TypeOf<bridgetest::QueryBase>()), d);
    // The array form skips an inactive object even when it is the one asked, so the result is an
    // empty array and not null. With the inactive flag set, the next line gets the one match.
    EXPECT_EQ(d->get_gameObject()->GetComponentsInternal(TypeOf<bridgetest::QueryBase>(), false, false, false, false)->Length(), 0);
    EXPECT_EQ(d->get_gameObject()->GetComponentsInternal(TypeOf<bridgetest::QueryBase>(), false, false, true, false)->Length(), 1);
}

// A component's GetComponents into a list: its own game object's matches, inactive or not, no
// children's.
TEST_F(QueryTest, AComponentsListFormTakesItsOwnGameObjectOnly)
{
    MakeTree();
    nodes[3]->SetActive(false);
    auto list = tavrec::vm::New<bridgetest::ComponentList>();
    // A has matching children and still gives one result, since this form does not go down the
    // tree.
    Managed(Behaviour(0))->GetComponents(TypeOf<bridgetest::QueryBase>(), list);
    ASSERT_EQ(list->_size, 1);
    EXPECT_EQ(NameOf(list->_items->Get(0)), "A/QueryDerived");
    // The same list is used again. Its size must be 1 and not 2, so a query replaces the former
    // contents and does not append. D is inactive at this point and is found all the same.
    Managed(Behaviour(3))->GetComponents(TypeOf<engine::Behaviour>(), list);
    ASSERT_EQ(list->_size, 1);
    EXPECT_EQ(NameOf(list->_items->Get(0)), "D/QueryDerived");
}

// Covers both ways of filling a list: into the array it already has when the matches fit, and into
// a new one when they do not.
TEST_F(QueryTest, TheListFormReusesALongEnoughArrayAndClearsTheRest)
{
    MakeTree();
    engine::Component* a = Managed(Behaviour(0));
    auto list = tavrec::vm::New<bridgetest::ComponentList>();
    // Eight slots for four transforms, so the array is long enough and has four slots left over.
    auto items = ArrayOf<tavrec::vm::Ref<engine::Component>>::New(8);
    // Every slot gets a reference, so one that the query neither fills nor clears would still hold
    // A's behaviour afterwards.
    for (int32_t i = 0; i < 8; ++i)
        items->Data()[i] = a;
    list->_items = items;
    list->_size = 8; // a list that held eight
    // A known start value, so that the steps of the counter can be checked: 5 becomes 6 with the
    // first query and 7 with the second.
    list->_version = 5;
    // Both flags are true: go down to the children and include inactive objects. The four matches
    // are the transforms of A, B, D and C.
    a->GetComponentsForListInternal(TypeOf<engine::Transform>(), TypeOf<engine::Component>(), true, true, list);
    // Same array object as before: four matches fit into eight slots, so nothing is allocated.
    EXPECT_EQ(list->_items.Get(), items);
    EXPECT_EQ(list->_size, 4);
    EXPECT_EQ(list->_version, 6);
    // The slots behind the new size must be null. An old reference left there would be invisible
    // through the list and yet keep its object reachable.
    for (int32_t i = 4; i < 8; ++i)
        EXPECT_EQ(items->Data()[i].Get(), nullptr) << i;
    // The walk is depth first, A, B, D, C, so the last of the four is the transform of C, which is
    // nodes[2] and not nodes[3].
    EXPECT_EQ(static_cast<Object*>(ScriptingObjectGetNativePointer(ToScriptingObject(items->Data()[3].Get()))),
              nodes[2]->QueryComponent<Transform>());

    // More than the array holds: a new array of exactly that many.
    for (GameObject* node : nodes)
        for (int i = 0; i < 3; ++i)
            AddScript(*node, Script("QueryOther"));
    // MakeTree gave B one QueryOther and the loop added three to each of four objects: 1 + 4 * 3 =
    // 13, more than the eight slots.
    a->GetComponentsForListInternal(TypeOf<bridgetest::QueryOther>(), TypeOf<engine::Component>(), true, true, list);
    EXPECT_NE(list->_items.Get(), items);
    // Length and size are both 13, so the new array has no spare slots.
    EXPECT_EQ(list->_items->Length(), 13);
    EXPECT_EQ(list->_size, 13);
    EXPECT_EQ(list->_version, 7);
}

// More matches on one object than a query holds on the stack: every one, in component order, in
// both the list and the array form.
TEST_F(QueryTest, ManyMatchesOnOneObjectComeAllInComponentOrder)
{
    constexpr int kBehaviours = 40;
    GameObject& many = MakeGameObject("Many");
    // Two unrelated script classes take turns, so the search for their common engine class has to
    // keep them interleaved; results grouped by script would fail the comparison below.
    for (int i = 0; i < kBehaviours; ++i)
        AddScript(many, Script(i % 2 == 0 ? "QueryDerived" : "QueryOther"));
    TakeEvents();
    // Component 0 is the transform, so the first behaviour is component 1.
    engine::Component* first = Managed(*many.GetComponentAtIndex(1));
    auto list = tavrec::vm::New<bridgetest::ComponentList>();
    first->GetComponents(TypeOf<engine::Behaviour>(), list);
    auto array = first->get_gameObject()->GetComponentsInternal(TypeOf<engine::Behaviour>(), false, false, true, false);
    // These two stop the test when they fail, because the loop below reads 40 elements from both
    // results.
    ASSERT_EQ(list->_size, kBehaviours);
    ASSERT_EQ(array->Length(), kBehaviours);
    for (int32_t i = 0; i < kBehaviours; ++i)
    {
        // Shifted by one for the transform: result 0 is component 1 and result 39 is component 40.
        Component* expected = many.GetComponentAtIndex(i + 1);
        EXPECT_EQ(ScriptingObjectGetNativePointer(ToScriptingObject(list->_items->Get(i).Get())), expected) << i;
        EXPECT_EQ(ScriptingObjectGetNativePointer(ToScriptingObject(array->Get(i).Get())), expected) << i;
    }
}

// The methods are called through the scripting invocation and not directly, so the exception comes
// back as an object whose text can be compared.
TEST_F(QueryTest, ANullTypeOrListRaisesAnArgumentException)
{
    MakeTree();
    MonoBehaviour& behaviour = Behaviour(0);
    TavrecClass* componentClass = ClassOf<engine::Component>();
    const struct
    {
        const char* method;
        int arguments;
        const char* message;
    } cases[] = {
        {"GetComponent", 1, "Type cannot be null."},
        {"GetComponentsForListInternal", 5, "The results list cannot be null"},
    };
    for (const auto& row : cases)
    {
        // The method is looked up by name and number of arguments, so the count in each row has to
        // fit the managed signature.
        ScriptingInvocation invocation(ScriptingFindMethod(componentClass, row.method, row.arguments));
        invocation.object = behaviour.GetInstance();
        // The exception is the expected result here, so it is not to be written to the log.
        invocation.logException = false;
        // Builds both argument lists in one loop. With one argument, i = 0 falls through to the
        // last branch and passes a null type. With five, the arguments are the Transform type, the
        // Component type, false, false and a null list.
        for (int i = 0; i < row.arguments; ++i)
            if (i == 0 && row.arguments > 1)
                invocation.AddObject(ToScriptingObject(TypeOf<engine::Transform>()));
            else if (i == 1)
                invocation.AddObject(ToScriptingObject(TypeOf<engine::Component>()));
            else if (i < row.arguments - 1 && row.arguments > 1)
                invocation.AddBoolean(false);
            else
                invocation.AddObject(nullptr);
        TavrecException* exception = nullptr;
        invocation.Invoke(&exception);
        // Stops here when nothing was raised, since the next line formats the exception.
        ASSERT_NE(exception, nullptr) << row.method;
        EXPECT_EQ(FormatScriptingException(exception), std::string("ArgumentException: ") + row.message);
    }
}

// Fixture for searches over the live objects. Scriptable objects hang on no game object, so the
// fixture notes the ones a test makes and destroys them itself at the end.
class SearchTest : public BridgeTest
{
protected:
    void TearDown() override
    {
        // Works with IDs and not with pointers because a test may have destroyed an object
        // already. Its ID then finds nothing and is skipped, where a stored pointer would dangle.
        for (int32_t id : m_Created)
            if (Object* object = Object::FindByInstanceIDLocked(id))
                DestroyObjectImmediate(object);
        BridgeTest::TearDown();
    }
    // Hands its argument back, so it can be wrapped around a creation call. Null passes through
    // unrecorded, which lets tests of a refused creation use it too.
    engine::ScriptableObject* Keep(engine::ScriptableObject* object)
    {
        if (object != nullptr)
            m_Created.push_back(object->GetInstanceID());
        return object;
    }
    std::vector<int32_t> m_Created;
};

TEST_F(SearchTest, FindObjectsOfTypeLeavesOutInactiveAndStoredObjectsWhichTheAllFormKeeps)
{
    GameObject& active = MakeGameObject("active");
    GameObject& inactive = MakeGameObject("inactive");
    GameObject& stored = MakeGameObject("stored");
    GameObject& hidden = MakeGameObject("hidden");
    // Three objects match QueryBase and differ only in state. The fourth carries QueryOther, so it
    // stays out of those searches and is asked for on its own.
    AddScript(active, Script("QueryDerived"));
    // The extra arguments set this behaviour apart from the one on "active": the plain search
    // leaves it out and the All form finds it.
    AddScript(inactive, Script("QueryDerived"), true, false);
    AddScript(stored, Script("QueryDerived"));
    AddScript(hidden, Script("QueryOther"));
    // The flag is set on the behaviour, the object being searched for, and not on its game object.
    stored.GetComponentAtIndex(1)->SetPersistentFlag(true);
    // This flag has the same effect on a search: the plain form returns nothing for QueryOther,
    // while the All form finds it.
    hidden.GetComponentAtIndex(1)->SetHideFlags(kDontSave);
    Keep(engine::ScriptableObject::CreateInstanceFromType(TypeOf<bridgetest::Settings>()));

    // A scriptable object is hosted by a native behaviour that has no game object. The cast to
    // Component therefore succeeds and the missing owner is what gives it away.
    auto names = [](tavrec::vm::ArrayRef<engine::Object> found) {
        Events result;
        for (int32_t i = 0; i < found->Length(); ++i)
        {
            Object* native = ScriptingObjectGetNativePointer(ToScriptingObject(found->Get(i)));
            auto* component = ObjectCast<Component>(native);
            GameObject* owner = component != nullptr ? component->GetGameObjectPtr() : nullptr;
            result.push_back(owner != nullptr ? owner->GetName() : "(scriptable)");
        }
        return result;
    };
    // Ascending instance IDs: objects made at run time count down, so the newest comes first.
    EXPECT_EQ(names(engine::Object::FindObjectsOfType(TypeOf<bridgetest::QueryBase>())), (Events{"active"}));
    // The objects were made in the order active, inactive, stored, and the result lists them the
    // other way round.
    EXPECT_EQ(names(engine::Resources::FindObjectsOfTypeAll(TypeOf<bridgetest::QueryBase>())), (Events{"stored", "inactive", "active"}));
    // A scriptable object needs no game object; its host's managed class is no MonoBehaviour.
    EXPECT_EQ(names(engine::Object::FindObjectsOfType(TypeOf<engine::MonoBehaviour>())), (Events{"active"}));
    // The opposite of the search before it: the behaviours on game objects stay out, because their
    // managed classes do not derive from ScriptableObject.
    EXPECT_EQ(names(engine::Object::FindObjectsOfType(TypeOf<engine::ScriptableObject>())), (Events{"(scriptable)"}));
    EXPECT_EQ(names(engine::Resources::FindObjectsOfTypeAll(TypeOf<bridgetest::QueryOther>())), (Events{"hidden"}));
    // The single form follows the same rule as FindObjectsOfType, so the flagged behaviour is no
    // match and the result is null.
    EXPECT_EQ(engine::Object::FindObjectOfType(TypeOf<bridgetest::QueryOther>()), nullptr);
    // Takes back the flag set above, so the behaviour is an ordinary scene object again when the
    // test ends.
    stored.GetComponentAtIndex(1)->SetPersistentFlag(false);
}

// Both behaviours sit on the same active object and differ only in having a script, so nothing
// else can explain why one is found and the other is not.
TEST_F(SearchTest, ABehaviourWithoutAScriptIsNeverFoundNorGivenAWrapper)
{
    GameObject& gameObject = MakeGameObject("mixed");
    MonoBehaviour& scripted = AddScript(gameObject, Script("QueryOther"));
    auto* scriptless = CreateObjectFromCode<MonoBehaviour>();
    gameObject.AddComponentInternal(*scriptless);
    // The two searches share one signature, so both run through the same checks.
    for (auto search : {&engine::Object::FindObjectsOfType, &engine::Resources::FindObjectsOfTypeAll})
    {
        auto found = search(TypeOf<engine::MonoBehaviour>());
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < found->Length(); ++i)
            ids.push_back(found->Get(i)->GetInstanceID());
        // Looks for the two IDs and does not compare the length, so other behaviours alive at the
        // time do not matter.
        EXPECT_NE(std::find(ids.begin(), ids.end(), scripted.GetInstanceID()), ids.end());
        EXPECT_EQ(std::find(ids.begin(), ids.end(), scriptless->GetInstanceID()), ids.end());
    }
    // Checked after both searches: neither of them created a wrapper for it while walking past.
    EXPECT_EQ(scriptless->GetCachedScriptObject(), nullptr);
}

TEST_F(SearchTest, ManagedClassesMapToTheEngineClassTheyStandForAndScriptableObjectsToBehaviours)
{
    // The expected class is the nearest engine class at or above the managed one. A script class
    // therefore gives "MonoBehaviour", and so does ScriptableObject, whose instances are hosted by
    // native behaviours.
    const struct
    {
        TavrecClass* klass;
        const char* engineClass; // null: none
    } cases[] = {
        {ClassOf<engine::Object>(), "Object"},
        {ClassOf<engine::Component>(), "Component"},
        {ClassOf<engine::Transform>(), "Transform"},
        {ClassOf<engine::MonoBehaviour>(), "MonoBehaviour"},
        {ClassOf<bridgetest::QueryDerived>(), "MonoBehaviour"},
        {ClassOf<engine::ScriptableObject>(), "MonoBehaviour"},
        {ClassOf<bridgetest::Settings>(), "MonoBehaviour"},
        {ClassOf<bridgetest::NotABehaviour>(), nullptr},
        {nullptr, nullptr},
    };
    const MonoManager& manager = *AccessMonoManager();
    for (const auto& row : cases)
    {
        // A class outside the engine's objects and a null class are both reported as -1.
        const int expected = row.engineClass != nullptr ? Object::ClassNameToID(row.engineClass) : -1;
        // Only for the failure message; the null row has no class to ask for a name.
        const char* name = row.klass != nullptr ? tavrec::api::ClassName(row.klass) : "null";
        EXPECT_EQ(ScriptingClassToNativeClassID(row.klass), expected) << name;
    }
    // Only an engine class's own mirror has an exact class ID.
    EXPECT_EQ(manager.ScriptingClassToClassID(ClassOf<engine::Transform>()), Object::ClassNameToID("Transform"));
    // The exact lookup does not climb to a base class, so the two classes that mapped to
    // "MonoBehaviour" above have no ID here.
    EXPECT_EQ(manager.ScriptingClassToClassID(ClassOf<bridgetest::QueryDerived>()), -1);
    EXPECT_EQ(manager.ScriptingClassToClassID(ClassOf<engine::ScriptableObject>()), -1);

    // A search for scriptable objects walks the behaviours alone: other objects get no wrapper.
    GameObject& bystander = MakeGameObject("bystander");
    Keep(engine::ScriptableObject::CreateInstanceFromType(TypeOf<bridgetest::Settings>()));
    // Needed for the checks after the search: had the object a wrapper beforehand, they would say
    // nothing about the search.
    ASSERT_EQ(bystander.GetCachedScriptObject(), nullptr);
    // The one match is the Settings object made above.
    EXPECT_EQ(engine::Resources::FindObjectsOfTypeAll(TypeOf<engine::ScriptableObject>())->Length(), 1);
    EXPECT_EQ(bystander.GetCachedScriptObject(), nullptr);
    EXPECT_EQ(bystander.QueryComponent<Transform>()->GetCachedScriptObject(), nullptr);
}

TEST_F(SearchTest, ATypeOutsideTheEngineObjectsIsRefusedWithItsName)
{
    // Has to exist before the searches, as it is their messages that are checked.
    LogCapture log;
    EXPECT_EQ(engine::Object::FindObjectsOfType(TypeOf<bridgetest::NotABehaviour>()), nullptr);
    EXPECT_TRUE(log.HasMessageContaining("FindAllObjectsOfType: The type has to be derived from OvrinEngine.Object. Type is NotABehaviour."));
    // Calls the native search directly with a null type, which has its own message because there
    // is no class name to report.
    EXPECT_EQ(FindObjectsOfTypeFromScript(nullptr, kFindActiveSceneObjects), nullptr);
    EXPECT_TRUE(log.HasMessageContaining("FindAllObjectsOfType: Invalid Type"));
}

TEST_F(SearchTest, ASearchOfManyObjectsGivesThemAllInOrder)
{
    std::vector<int32_t> ids;
    // Many more objects than the other tests use, so that a result that is cut short or put
    // together out of order would show.
    for (int i = 0; i < 600; ++i)
    {
        GameObject& gameObject = MakeGameObject("many");
        ids.push_back(AddScript(gameObject, Script("QueryOther")).GetInstanceID());
    }
    // IDs count down as objects are made, so they were collected from high to low. The search
    // returns them ascending.
    std::sort(ids.begin(), ids.end());
    auto found = engine::Object::FindObjectsOfType(TypeOf<bridgetest::QueryOther>());
    // Stops on a wrong count, because the loop reads 600 elements.
    ASSERT_EQ(found->Length(), 600);
    for (int32_t i = 0; i < 600; ++i)
        EXPECT_EQ(found->Get(i)->GetInstanceID(), ids[size_t(i)]) << i;
}

TEST_F(SearchTest, CreateInstanceWakesTheObjectAndDestructionEndsIt)
{
    engine::ScriptableObject* settings = Keep(engine::ScriptableObject::CreateInstanceFromType(TypeOf<bridgetest::Settings>()));
    ASSERT_NE(settings, nullptr);
    // Both messages have arrived by the time the creation call returns, Awake first.
    EXPECT_EQ(TakeEvents(), (Events{"Settings.Awake", "Settings.OnEnable"}));
    // The native side of a scriptable object is a MonoBehaviour, here without a game object.
    // Destroying this host is what ends the managed object.
    auto* host = ObjectCast<MonoBehaviour>(ScriptingObjectGetNativePointer(ToScriptingObject(settings)));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetGameObjectPtr(), nullptr);
    EXPECT_TRUE(Frame().empty()); // no update lists without a game object
    // The ID noted by Keep no longer finds an object after this, so TearDown passes over it.
    DestroyObjectImmediate(host);
    EXPECT_EQ(TakeEvents(), (Events{"Settings.OnDisable", "Settings.OnDestroy"}));
    EXPECT_EQ(engine::ScriptableObject::CreateInstanceFromType(nullptr), nullptr);
}

TEST_F(SearchTest, CreateInstanceByNameRefusesMissingAndBehaviourScripts)
{
    MonoManager& manager = *AccessMonoManager();
    // The class lies in the namespace Game, yet the row below asks for plain "Settings": the
    // lookup goes by class name.
    manager.RegisterScript(Script("Settings", "BridgeTests.dll", "Game"));
    // Registered so that the name is found and the refusal comes from its base class and not from
    // a missing script.
    manager.RegisterScript(Script("QueryOther"));
    LogCapture log;
    const struct
    {
        const char* name;
        const char* error; // null: created
    } cases[] = {
        {"Settings", nullptr},
        {"NoSuchScript", "Instance of NoSuchScript couldn't be created because there is no script with that name."},
        {"QueryOther", "Instance of QueryOther couldn't be created. The the script class needs to derive from ScriptableObject."},
    };
    for (const auto& row : cases)
    {
        // Cleared for each row, so a message left by the row before can neither satisfy a check
        // nor spoil the count of zero.
        log.Clear();
        engine::ScriptableObject* made = Keep(engine::ScriptableObject::CreateInstance(tavrec::vm::String::New(row.name)));
        // The object must be null exactly in the rows that expect an error.
        EXPECT_EQ(made == nullptr, row.error != nullptr) << row.name;
        if (row.error != nullptr)
            EXPECT_TRUE(log.HasMessageContaining(row.error)) << row.name;
        else
            EXPECT_EQ(log.EntryCount(), 0u) << row.name;
    }
    // A name holding a NUL names no script, not the one its text before the NUL spells.
    static const std::u16string kWithNul = std::u16string(u"Settings") + u'\0' + u"Evil";
    log.Clear();
    // The length is passed along, so all 13 units reach the managed string. A lookup that stopped
    // at the NUL would find the registered Settings and create it.
    EXPECT_EQ(engine::ScriptableObject::CreateInstance(tavrec::vm::String::NewFromUtf16(kWithNul.data(), int32_t(kWithNul.size()))), nullptr);
    // The NUL appears in the message as the UTF-8 bytes of the replacement character. The literal
    // is split because the E of "Evil" is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_TRUE(log.HasMessageContaining("Instance of Settings\xEF\xBF\xBD" "Evil couldn't be created because there is no script with that name."));
}

// Creates the objects with plain new, bypassing CreateInstance. The constructor itself then has to
// bind a native host, and the object must work as usual after the warning.
TEST_F(SearchTest, NewOfAScriptableObjectWarnsWithItsFullNameAndStillWorks)
{
    // One class has a namespace and one has none. The warning starts with the full name,
    // "Game.Settings", but ends with the short one, "new Settings"; for PlainSettings both are the
    // same.
    const struct
    {
        TavrecObjectHeader* (*make)();
        const char* warning;
        const char* awake;
    } cases[] = {
        {[]() -> TavrecObjectHeader* { return tavrec::vm::New<bridgetest::Settings>(); },
         "Game.Settings must be instantiated using the ScriptableObject.CreateInstance method instead of new Settings.", "Settings.Awake"},
        {[]() -> TavrecObjectHeader* { return tavrec::vm::New<bridgetest::PlainSettings>(); },
         "PlainSettings must be instantiated using the ScriptableObject.CreateInstance method instead of new PlainSettings.",
         "PlainSettings.Awake"},
    };
    for (const auto& row : cases)
    {
        LogCapture log;
        // Drops events left by the row before, so that the first event read below belongs to this
        // object.
        TakeEvents();
        auto* made = Keep(reinterpret_cast<engine::ScriptableObject*>(row.make()));
        EXPECT_TRUE(log.HasMessageContaining(row.warning)) << row.warning;
        // An ID other than zero shows that the constructor has already tied the object to a native
        // one.
        ASSERT_NE(made->GetInstanceID(), 0);
        auto* host = ObjectCast<MonoBehaviour>(Object::FindByInstanceIDLocked(made->GetInstanceID()));
        ASSERT_NE(host, nullptr);
        // The link holds in both directions: the host found through the object's ID points back to
        // this same managed object.
        EXPECT_EQ(host->GetInstance(), ToScriptingObject(made));
        EXPECT_EQ(TakeEvents().front(), row.awake);
    }
    // Made by CreateInstance, the constructor finds it bound and says nothing.
    LogCapture log;
    // PlainSettings warned when made with new in the loop, so the silence here is due to the way
    // it is made and not to the class.
    Keep(engine::ScriptableObject::CreateInstanceFromType(TypeOf<bridgetest::PlainSettings>()));
    EXPECT_FALSE(log.HasMessageContaining("must be instantiated"));
}
}
}
