/*
 * Answers which components of a game object, its children or its parents match a managed class.
 * The class is first turned into a ComponentQueryClass, either an engine class ID or a script
 * class, and ComponentMatches tests components against it. FindFirst and CollectOn apply that test
 * to one game object, the two walks repeat CollectOn along the hierarchy, and the public functions
 * choose the query, the walk and the form of the result. Bundle lookups reuse the search through a
 * pair of callbacks, while adding a component goes through AddComponentChecked. A per-thread cache
 * of list field handles is kept between calls.
 */
#include "Runtime/Mono/ComponentQueries.h"

#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/Serialization/ScriptArrayConversion.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "libtavrec/api/RuntimeApi.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
const int kCameraClassID = 20;
const int kAnimationClassID = 111;

// A null type gives a null class, so callers choose what that means: AddComponentFromScriptType
// answers null, while the list and array functions raise an argument exception where they need the
// class.
TavrecClass* ClassOfSystemType(TavrecObjectHeader* systemType)
{
    return systemType != nullptr
               ? tavrec::api::ClassFromSystemType(reinterpret_cast<const tavrec::vm::corlib::SystemType*>(systemType))
               : nullptr;
}

bool ComponentMatches(GameObject& gameObject, int index, const ComponentQueryClass& query)
{
    // The class ID is read without fetching the component. For an engine query it decides alone,
    // so such a query resolves no reference for components that don't match.
    const int classID = gameObject.GetComponentClassIDAtIndex(index);
    if (query.kind == ComponentQueryClass::kEngineClass)
        return ComponentMatchesEngineClass(classID, query.classID);
    // Only behaviours carry a script class, so every other component is turned away before its
    // reference is resolved.
    if (classID != MonoBehaviour::kClassID)
        return false;
    Component* component = gameObject.GetComponentAtIndex(index); // resolves a lazily stored reference
    return component != nullptr && ComponentMatchesScriptClass(*component, classID, query.scriptClass);
}

// Writes out only on a match, so a caller that reads it without looking at the result must set it
// to null first, as the callers here do.
bool FindFirst(GameObject& gameObject, bool includeInactive, const ComponentQueryClass& query, Component** out)
{
    if (!includeInactive && !gameObject.IsActiveInHierarchy())
        return false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (ComponentMatches(gameObject, i, query))
        {
            *out = gameObject.GetComponentAtIndex(i);
            return true;
        }
    }
    return false;
}

bool CollectOn(GameObject& gameObject, bool includeInactive, const ComponentQueryClass& query, FoundComponents& found)
{
    if (!includeInactive && !gameObject.IsActiveInHierarchy())
        return false;
    bool any = false;
    // Matches are appended in component order behind whatever found already holds. The result
    // tells whether this object added one, not whether found has entries.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!ComponentMatches(gameObject, i, query))
            continue;
        // Asks for room once, at the first match of a query. Later objects of a walk find the
        // array filled and leave its growth to PushBack.
        if (found.Empty())
            found.Reserve(10);
        found.PushBack(gameObject.GetComponentAtIndex(i));
        any = true;
    }
    return any;
}

// Pre-order: the object, then each child's subtree in the stored order. Inactive objects are
// entered though their own components are skipped.
bool CollectInChildren(GameObject& gameObject, bool includeInactive, const ComponentQueryClass& query, FoundComponents& found)
{
    // In the loop below the recursive call stands left of the ||. The other way round, the first
    // match would short-circuit the call and the remaining children would never be visited.
    bool any = CollectOn(gameObject, includeInactive, query, found);
    if (Transform* transform = gameObject.FindTransform())
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (Transform* child = transform->GetChild(i))
                if (GameObject* childObject = child->GetGameObjectPtr())
                    any = CollectInChildren(*childObject, includeInactive, query, found) || any;
    return any;
}

bool CollectInParents(GameObject& gameObject, bool includeInactive, const ComponentQueryClass& query, FoundComponents& found)
{
    bool any = false;
    // The object itself is the first level. An inactive level adds nothing when includeInactive is
    // false, but the climb still goes on to its parent.
    for (GameObject* level = &gameObject; level != nullptr;)
    {
        // The call comes before the || so that each level is collected even after an earlier one
        // matched.
        any = CollectOn(*level, includeInactive, query, found) || any;
        Transform* transform = level->FindTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        // A level without a transform, a root, or a parent without a game object gives null here
        // and ends the climb.
        level = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return any;
}

ComponentQueryClass EngineQuery(int classID)
{
    // ComponentMatches returns before it reads scriptClass for this kind, so null is enough.
    return {ComponentQueryClass::kEngineClass, classID, nullptr};
}

// A null klass is allowed: ComponentMatchesScriptClass answers false for it, so the query matches
// nothing.
ComponentQueryClass ScriptQuery(TavrecClass* klass)
{
    return {ComponentQueryClass::kScriptClass, MonoBehaviour::kClassID, klass};
}

TavrecClass* ManagedComponentClass()
{
    MonoManager* manager = AccessMonoManager();
    // The common classes stand in when there is no manager or it has no class for the ID.
    ScriptingClass* klass = manager != nullptr ? manager->ClassIDToScriptingClass(Component::kClassID) : nullptr;
    return klass != nullptr ? klass->managed : GetCommonScriptingClasses().component;
}

// Takes the class as const void* to fit the callback pair in AssetBundle::TypeMatch. The test is
// on the wrapper's managed class, so an object without a wrapper doesn't match.
bool WrapperIsOfClass(Object& object, const void* klass)
{
    ScriptingObject* wrapper = ObjectToScriptingWrapper(&object);
    return wrapper != nullptr &&
           tavrec::api::ClassIsSubclassOf(tavrec::api::ObjectClass(ToManagedObject(wrapper)), static_cast<TavrecClass*>(const_cast<void*>(klass)), true);
}

Component* ComponentOfClass(GameObject& gameObject, const void* klass)
{
    // Must start as null, since the search leaves it alone for a null class or when nothing
    // matches.
    Component* component = nullptr;
    FindComponentOfScriptingClass(gameObject, static_cast<TavrecClass*>(const_cast<void*>(klass)), &component);
    return component;
}

AssetBundle::TypeMatch ScriptTypeMatch(TavrecClass* klass)
{
    // The class travels as an opaque pointer beside both callbacks, and each casts it back to
    // TavrecClass. Anything else put there would be misread.
    return {&WrapperIsOfClass, &ComponentOfClass, klass};
}

// A query's matches on the stack while they fit: most game objects hold a handful of components,
// and a temporary allocation per query was a fifth of an event dispatch.
constexpr uint32_t kInlineFoundSlots = 16;
using InlineFoundSlots = std::array<Component*, kInlineFoundSlots>;

// Gives the slot itself, not a copy, so callers can assign to it or take its address. The index
// must be below the array's length.
TavrecObjectHeader*& ReferenceSlot(TavrecArray* array, uint32_t index)
{
    return *static_cast<TavrecObjectHeader**>(ScriptArrayElementAddress(array, int32_t(index)));
}
}

ComponentQueryClass ResolveComponentQueryClass(TavrecClass* klass)
{
    // No engine class is an interface: the layout passes ask for theirs of every element.
    if (tavrec::api::ClassIsInterface(klass))
        return ScriptQuery(klass);
    MonoManager* manager = AccessMonoManager();
    // Without a manager the ID is -1, so the class is treated as a script class. An ID of 20, for
    // example, becomes {kEngineClass, 20, null}.
    const int classID = manager != nullptr ? manager->ScriptingClassToClassID(klass) : -1;
    if (classID >= 0)
        return EngineQuery(classID);
    return ScriptQuery(klass);
}

bool ComponentMatchesEngineClass(int componentClassID, int wantedClassID)
{
    if (componentClassID == wantedClassID)
        return true;
    // The exact match was handled above. With 20 wanted, a component of any other ID ends here,
    // even if its class derives from 20.
    if (wantedClassID == kCameraClassID || wantedClassID == kAnimationClassID)
        return false;
    return IsDerivedFromClassID(componentClassID, wantedClassID);
}

bool ComponentMatchesScriptClass(Component& component, int componentClassID, TavrecClass* wanted)
{
    // The class ID check is what makes the cast below valid: the component is treated as a
    // MonoBehaviour on the strength of that ID alone.
    if (componentClassID != MonoBehaviour::kClassID || wanted == nullptr)
        return false;
    ScriptingClass* scriptClass = static_cast<MonoBehaviour&>(component).GetScriptClass();
    // A behaviour whose script class or managed class is missing matches nothing. The pointer
    // comparison comes first and spares the hierarchy check for the exact class.
    return scriptClass != nullptr && scriptClass->managed != nullptr &&
           (scriptClass->managed == wanted || tavrec::api::ClassIsSubclassOf(scriptClass->managed, wanted, true));
}

bool FindComponentOfEngineClass(GameObject& gameObject, bool includeInactive, int classID, Component** out)
{
    return FindFirst(gameObject, includeInactive, EngineQuery(classID), out);
}

// Takes klass as a script class without resolving it. An engine class such as Transform's finds no
// transform this way, because only behaviours are compared; FindComponentOfScriptingClass resolves
// the class first.
bool FindComponentOfScriptClass(GameObject& gameObject, bool includeInactive, TavrecClass* klass, Component** out)
{
    return FindFirst(gameObject, includeInactive, ScriptQuery(klass), out);
}

bool CollectComponentsOfEngineClass(GameObject& gameObject, bool includeInactive, int classID, FoundComponents& found)
{
    return CollectOn(gameObject, includeInactive, EngineQuery(classID), found);
}

bool CollectComponentsOfScriptClass(GameObject& gameObject, bool includeInactive, TavrecClass* klass, FoundComponents& found)
{
    return CollectOn(gameObject, includeInactive, ScriptQuery(klass), found);
}

// The class ID is wrapped in a query once and the same query serves the whole subtree.
bool CollectComponentsOfEngineClassInChildren(GameObject& gameObject, bool includeInactive, int classID, FoundComponents& found)
{
    return CollectInChildren(gameObject, includeInactive, EngineQuery(classID), found);
}

bool CollectComponentsOfScriptClassInChildren(GameObject& gameObject, bool includeInactive, TavrecClass* klass, FoundComponents& found)
{
    return CollectInChildren(gameObject, includeInactive, ScriptQuery(klass), found);
}

bool CollectComponentsOfEngineClassInParents(GameObject& gameObject, bool includeInactive, int classID, FoundComponents& found)
{
    return CollectInParents(gameObject, includeInactive, EngineQuery(classID), found);
}

bool CollectComponentsOfScriptClassInParents(GameObject& gameObject, bool includeInactive, TavrecClass* klass, FoundComponents& found)
{
    return CollectInParents(gameObject, includeInactive, ScriptQuery(klass), found);
}

void FindComponentOfScriptingClass(GameObject& gameObject, TavrecClass* klass, Component** out)
{
    // The class is resolved on every call, which costs an interface check and a manager lookup.
    // Loops over many objects can resolve once and use FindComponentOfQueryClass.
    if (klass != nullptr)
        FindFirst(gameObject, true, ResolveComponentQueryClass(klass), out);
}

bool FindComponentOfQueryClass(GameObject& gameObject, const ComponentQueryClass& query, Component** out)
{
    return FindFirst(gameObject, true, query, out);
}

ScriptingObject* ScriptingFindComponentOfClass(GameObject& gameObject, TavrecClass* klass)
{
    Component* component = nullptr;
    FindComponentOfScriptingClass(gameObject, klass, &component);
    // Component is still null here for a null class or when nothing matched, and it is passed on
    // like that.
    return ObjectToScriptingWrapper(component);
}

ScriptingObject* ScriptingGetComponentOfType(GameObject& gameObject, TavrecObjectHeader* systemType)
{
    if (systemType == nullptr)
        ScriptingThrowArgument("Type cannot be null.");
    // A type that isn't null but has no class raises nothing: the class is null, the search is
    // skipped and the result is null.
    return ScriptingFindComponentOfClass(gameObject, ClassOfSystemType(systemType));
}

ScriptingObject* AddComponentFromScriptType(GameObject& gameObject, TavrecObjectHeader* systemType)
{
    TavrecClass* klass = ClassOfSystemType(systemType);
    if (klass == nullptr)
        return nullptr;
    // Taken before anything is added, because gameObject may no longer be alive when the error is
    // logged.
    const int32_t gameObjectID = gameObject.GetInstanceID();
    std::string errorText;
    Component* added = nullptr;
    // Classes strictly below MonoBehaviour take the script path. All others, and every class when
    // behaviourClass is null, take the else branch, which finds the engine class ID by the managed
    // class's bare name and passes no script class.
    TavrecClass* behaviourClass = GetCommonScriptingClasses().monoBehaviour;
    // A script class; MonoBehaviour itself is the engine API's class of the engine's behaviour.
    if (behaviourClass != nullptr && klass != behaviourClass && tavrec::api::ClassIsSubclassOf(klass, behaviourClass, false))
    {
        ScriptingClass* scriptClass = ScriptingClassFor(klass);
        MonoManager* manager = AccessMonoManager();
        // The script asset has to exist before AddComponentChecked runs, so it is made here for a
        // class that has none yet.
        if (manager != nullptr && manager->FindScriptByClass(scriptClass) == nullptr)
            MonoScript::CreateForClass(klass);
        added = AddComponentChecked(gameObject, MonoBehaviour::kClassID, scriptClass, errorText);
    }
    else
        added = AddComponentChecked(gameObject, Object::ClassNameToID(tavrec::api::ClassName(klass)), nullptr,
                                    errorText);
    if (added != nullptr)
        return ObjectToScriptingWrapper(added);
    // Adding runs script code, which may have destroyed the game object (or the new component:
    // no refusal then, nothing to log).
    if (!errorText.empty())
    {
        // Looks the object up again by ID instead of touching gameObject. If it is gone, the
        // message is logged with context 0.
        const int32_t context = Object::FindOrLoadByInstanceID(gameObjectID) != nullptr ? gameObjectID : 0;
        LogEngineMessage(errorText.c_str(), 0, __FILE__, __LINE__, kLogModeNote, context);
    }
    return nullptr;
}

Component* FindComponentByClassName(GameObject& gameObject, const std::string& className)
{
    static const char kEnginePrefix[] = "OvrinEngine.";
    // Leaves out the terminating null. The prefix is 12 characters, so "OvrinEngine.Camera"
    // becomes "Camera", and the bare prefix becomes an empty name, which finds nothing.
    const size_t prefixLength = sizeof(kEnginePrefix) - 1;
    const std::string name = className.compare(0, prefixLength, kEnginePrefix) == 0 ? className.substr(prefixLength) : className;
    Component* component = nullptr;
    const int classID = name.empty() ? -1 : Object::ClassNameToID(name);
    // A name of an engine class that isn't a component falls through to the script lookup instead
    // of ending the search.
    if (classID > 0 && IsDerivedFromClassID(classID, Component::kClassID))
    {
        // Once the name is an engine component class the answer is final: a script of the same
        // name isn't tried, even when the object has no such component.
        FindFirst(gameObject, true, EngineQuery(classID), &component);
        return component;
    }
    MonoManager* manager = AccessMonoManager();
    MonoScript* script = manager != nullptr && !name.empty() ? manager->FindScriptByClassName(name) : nullptr;
    ScriptingClass* scriptClass = script != nullptr ? script->GetScriptClass() : nullptr;
    // The script class is used directly, with no ResolveComponentQueryClass, since it comes from a
    // script asset.
    if (scriptClass != nullptr && scriptClass->managed != nullptr)
        FindFirst(gameObject, true, ScriptQuery(scriptClass->managed), &component);
    return component;
}

ScriptingObject* ScriptingGetComponentByName(GameObject& gameObject, const std::string& className)
{
    return ObjectToScriptingWrapper(FindComponentByClassName(gameObject, className));
}

TavrecClass* CollectComponentsOfType(GameObject& gameObject, TavrecObjectHeader* systemType, bool typedArray, bool recursive,
                                     bool includeInactive, bool searchParents, FoundComponents& found)
{
    TavrecClass* klass = ClassOfSystemType(systemType);
    if (klass != nullptr)
    {
        // Resolved once here, so a walk over a large hierarchy doesn't repeat the lookup for each
        // object.
        const ComponentQueryClass query = ResolveComponentQueryClass(klass);
        // searchParents counts only when recursive is set; without it just this object is
        // searched.
        if (!recursive)
            CollectOn(gameObject, includeInactive, query, found);
        else if (searchParents)
            CollectInParents(gameObject, includeInactive, query, found);
        else
            CollectInChildren(gameObject, includeInactive, query, found);
    }
    // With typedArray set this is null for a type without a class, which callers can use to tell a
    // bad type from an empty result.
    return typedArray ? klass : ManagedComponentClass();
}

TavrecArray* GetComponentsOfTypeAsArray(GameObject& gameObject, TavrecObjectHeader* systemType, bool typedArray, bool recursive,
                                        bool includeInactive, bool searchParents)
{
    FoundComponents found(kMemTempAlloc);
    InlineFoundSlots inlineSlots;
    // Starts empty with room for 16 on the stack. The slots must outlive every use of found, so
    // both live in this function.
    found.Borrow(inlineSlots.data(), 0, kInlineFoundSlots);
    TavrecClass* elementClass = CollectComponentsOfType(gameObject, systemType, typedArray, recursive, includeInactive, searchParents, found);
    // With typedArray set, a null type ends here. Without it the element class is Component, so a
    // null type gives an empty array instead.
    if (elementClass == nullptr)
        ScriptingThrowArgument("Type cannot be null.");
    // Made after collecting, when the number of matches is known, so the array has no spare slots.
    TavrecArray* array = ScriptingArrayNew(elementClass, sizeof(void*), found.Size());
    for (uint32_t i = 0; i < found.Size(); ++i)
        ReferenceSlot(array, i) = ToManagedObject(ObjectToScriptingWrapper(found[i]));
    return array;
}

void GetComponentsOfTypeIntoList(GameObject& gameObject, TavrecObjectHeader* systemType, TavrecObjectHeader* listElementType,
                                 bool recursive, bool includeInactive, bool searchParents, TavrecObjectHeader* list)
{
    if (list == nullptr)
        ScriptingThrowArgument("The results list cannot be null");
    // The last list class's fields, looked up by name once: callers fill lists of one class in a row.
    struct ListFields
    {
        TavrecClass* listClass = nullptr;
        const TavrecField* items = nullptr;
        const TavrecField* size = nullptr;
        const TavrecField* version = nullptr;
    };
    // One cache per thread, so threads filling lists of different classes don't replace each
    // other's entry and no lock is needed.
    thread_local ListFields fields;
    TavrecClass* listClass = tavrec::api::ObjectClass(list);
    // Only a change of list class repeats the three lookups. Failed lookups are cached as null
    // too, and the check below rejects them on each call.
    if (fields.listClass != listClass)
        fields = ListFields{listClass, tavrec::api::ClassFieldByName(listClass, "_items"),
                            tavrec::api::ClassFieldByName(listClass, "_size"), tavrec::api::ClassFieldByName(listClass, "_version")};
    const TavrecField* itemsField = fields.items;
    const TavrecField* sizeField = fields.size;
    const TavrecField* versionField = fields.version;
    TavrecClass* elementClass = ClassOfSystemType(listElementType);
    if (itemsField == nullptr || sizeField == nullptr || versionField == nullptr || elementClass == nullptr)
        ScriptingThrowArgument("The results list must be a List of components");
    FoundComponents found(kMemTempAlloc);
    InlineFoundSlots inlineSlots;
    found.Borrow(inlineSlots.data(), 0, kInlineFoundSlots);
    // The returned class is ignored: a new array takes its element class from listElementType, the
    // list's own type, which may differ from the type searched for.
    CollectComponentsOfType(gameObject, systemType, true, recursive, includeInactive, searchParents, found);
    char* base = reinterpret_cast<char*>(list);
    // A reference to the field inside the list, so assigning a new array below replaces the list's
    // own.
    auto*& items = *reinterpret_cast<TavrecArray**>(base + tavrec::api::FieldOffset(itemsField));
    const uint32_t count = found.Size();
    // A missing or short array is replaced by one of exactly count slots. The old contents needn't
    // be copied, as every slot below count is written next.
    if (items == nullptr || ScriptingArrayLength(items) < count)
        items = ScriptingArrayNew(elementClass, sizeof(void*), count);
    // References lie packed: the first slot's address once, not one element-size lookup a slot.
    const uint32_t length = ScriptingArrayLength(items);
    // An empty array has no first slot to address. Its length of 0 means count is 0 as well, so
    // neither loop uses the null pointer.
    TavrecObjectHeader** slots = length > 0 ? &ReferenceSlot(items, 0) : nullptr;
    for (uint32_t i = 0; i < count; ++i)
        slots[i] = ToManagedObject(ObjectToScriptingWrapper(found[i]));
    // A list keeps its slots past its size null: only those the last contents used are cleared, not
    // the whole of a pooled list's array that once held a large query (every query paid for it).
    int32_t& size = *reinterpret_cast<int32_t*>(base + tavrec::api::FieldOffset(sizeField));
    // Old size 5, array length 8 and 2 matches give used 5, so slots 2 to 4 are cleared and 5 to 7
    // left alone. The clamps keep a negative size or one beyond the array from reaching outside
    // it.
    const uint32_t used = std::min(uint32_t(std::max(size, 0)), length);
    for (uint32_t i = count; i < used; ++i)
        slots[i] = nullptr;
    // Written only after the clearing, which needs the old size. Raising _version, even for an
    // empty result, makes an enumerator still open on the list fail at its next step.
    size = int32_t(count);
    *reinterpret_cast<int32_t*>(base + tavrec::api::FieldOffset(versionField)) += 1;
}

Object* LoadNamedOfScriptType(const AssetBundle& bundle, const std::string& name, TavrecClass* klass)
{
    // A null class answers null without asking the bundle.
    return klass != nullptr ? bundle.LoadNamed(name, ScriptTypeMatch(klass)) : nullptr;
}

void LoadAllOfScriptType(const AssetBundle& bundle, TavrecClass* klass, std::vector<Object*>& result)
{
    // Leaves result as it was for a null class.
    if (klass != nullptr)
        bundle.LoadAllOfType(ScriptTypeMatch(klass), result);
}

Object* ObjectOrComponentOfScriptClass(Object& object, TavrecClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    // The object itself goes first, so asking a game object for its own class gives the object and
    // not one of its components.
    if (WrapperIsOfClass(object, klass))
        return &object;
    GameObject* gameObject = ObjectCast<GameObject>(&object);
    // The component search includes inactive game objects.
    return gameObject != nullptr ? ComponentOfClass(*gameObject, klass) : nullptr;
}
