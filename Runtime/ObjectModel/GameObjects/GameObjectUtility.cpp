#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/ComponentRequirement.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/SpareBlocks.h"

#include <sparsehash/dense_hash_set>

#include <cstring>
#include <memory>
#include <algorithm>

namespace
{
constexpr uint16_t kMainCameraTag = 5;
constexpr const char* kEngineNamespacePrefix = "OvrinEngine.";
// Classes of higher areas that the rules below name, asked of the registry: unregistered, they
// match nothing.
constexpr const char* kCameraClassName = "Camera";
constexpr const char* kAssetBundleClassName = "AssetBundle";

// After-load modes of this file: woken as added to a running scene.
constexpr int kAfterLoadAdded = 4;
// Deactivation modes handed to components.
constexpr int kDeactivateSingleComponent = 2;
constexpr int kDeactivateDestroying = 3;

const char* const kDestroyedTwice =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char* const kGameObjectBeingActivated = "Cannot destroy GameObject while it is being activated or deactivated.";

const char* ClassName(int32_t classID)
{
    return Object::ClassIDToName(classID).c_str();
}

void LogDestroyRefusal(const std::string& message, int32_t contextID)
{
    OVRIN_LOG_AT_SITE(message.c_str(), kLogModeError, contextID);
}

Transform* ParentOf(GameObject& gameObject)
{
    Transform* transform = gameObject.FindTransform();
    return transform != nullptr ? transform->GetParent() : nullptr;
}

// The game objects of the transform's children, in child order, read at the time of the call.
// The game object whose hierarchy the transform is; null for a transform of none, or one its game
// object does not walk by (damaged data can give a game object a second, stray transform).
GameObject* HierarchyGameObject(Transform& transform)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->FindTransform() == &transform ? gameObject : nullptr;
}

void AppendChildGameObjects(GameObject& gameObject, std::vector<GameObject*>& children)
{
    if (Transform* transform = gameObject.FindTransform())
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (Transform* child = transform->GetChild(i))
                if (GameObject* childObject = HierarchyGameObject(*child))
                    children.push_back(childObject);
}

std::vector<GameObject*> ChildGameObjects(GameObject& gameObject)
{
    std::vector<GameObject*> children;
    AppendChildGameObjects(gameObject, children);
    return children;
}

// Pointers into one allocator's blocks share their low bits: mixed, they spread over the table.
struct ObjectAddressHash
{
    size_t operator()(const Object* object) const
    {
        uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(object));
        bits ^= bits >> 33;
        bits *= 0xff51afd7ed558ccdull;
        bits ^= bits >> 33;
        return size_t(bits);
    }
};

bool IsAbstractClass(int32_t classID)
{
    const ClassRecord* record = Object::FindClassRecord(classID);
    return record == nullptr || record->isAbstract;
}

constinit ScriptComponentHooks s_ScriptComponentHooks = {};

MonoScript* FindScriptAssetOfClass(ScriptingClass* scriptClass)
{
    auto find = s_ScriptComponentHooks.findScriptOfClass;
    return find != nullptr ? find(scriptClass) : nullptr;
}

ScriptingClass* ClassOfScriptAsset(MonoScript& script)
{
    auto classOfScript = s_ScriptComponentHooks.classOfScript;
    return classOfScript != nullptr ? classOfScript(script) : nullptr;
}

ScriptingClass* ScriptClassOf(Component& behaviour)
{
    auto scriptClassOf = s_ScriptComponentHooks.scriptClassOf;
    return scriptClassOf != nullptr ? scriptClassOf(behaviour) : nullptr;
}
}

// Adding components

Component* FindConflictingComponent(GameObject& gameObject, int32_t classID)
{
    const SortedClassIDList& conflicts = GetComponentConflicts(classID);
    if (conflicts.Empty())
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        for (int32_t conflict : conflicts)
            if (IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), conflict))
                return gameObject.GetComponentAtIndex(i);
    return nullptr;
}

bool CanAddComponentToGameObject(GameObject& gameObject, int32_t classID)
{
    if (gameObject.CountComponentsDerivedFrom(classID) != 0 && !AllowsMultipleComponents(classID))
        return false;
    return FindConflictingComponent(gameObject, classID) == nullptr;
}

int CheckRequiredClassAddable(GameObject& gameObject, int32_t requiredClassID, std::string& errorText)
{
    if (!IsAbstractClass(requiredClassID))
        return 1;
    std::vector<int> concrete;
    Object::CollectDerivedClassIDs(requiredClassID, concrete, true);
    std::string list;
    for (int classID : concrete)
    {
        if (!list.empty())
            list += " or ";
        list += "'" + Object::ClassIDToName(classID) + "'";
    }
    errorText = FormatLogMessage("Adding component failed. Add required component of type %s to the game object '%s' first.",
                                 list.c_str(), gameObject.GetName());
    return 0;
}

int AddComponentResolvingRequirements(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass,
                                      AddComponentRequestList& creation, AddComponentRequestList& pending,
                                      std::string& errorText)
{
    const char* name = gameObject.GetName();
    if (!IsDerivedFromClassID(classID, Component::kClassID))
    {
        errorText = FormatLogMessage("Can't add component because '%s' is not derived from Component.", ClassName(classID));
        return 0;
    }
    if (Component* conflicting = FindConflictingComponent(gameObject, classID))
    {
        errorText = FormatLogMessage("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                                     ClassName(classID), name, conflicting->GetClassName().c_str());
        return 0;
    }
    if (!pending.Empty())
    {
        const SortedClassIDList& conflicts = GetComponentConflicts(classID);
        for (const AddComponentRequest& request : pending)
            for (int32_t conflict : conflicts)
                if (IsDerivedFromClassID(request.classID, conflict))
                {
                    errorText = FormatLogMessage("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                                 ClassName(classID), name, ClassName(conflict));
                    return 0;
                }
    }
    if (!CanAddComponentToGameObject(gameObject, classID))
    {
        errorText = FormatLogMessage("Can't add component '%s' to %s because such a component is already added to the game object!",
                                     ClassName(classID), name);
        return 0;
    }
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & kNotEditable) != 0)
    {
        errorText = FormatLogMessage("Can't add component '%s' to %s because the game object is a generated prefab and can only be modified through an AssetPostprocessor.",
                                     ClassName(classID), name);
        return 0;
    }
    if (IsAbstractClass(classID))
    {
        errorText = FormatLogMessage("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.",
                                     ClassName(classID), ClassName(classID));
        return 0;
    }

    pending.PushBack(AddComponentRequest{classID, scriptClass});

    for (int32_t required : GetComponentRequirements(classID))
    {
        if (gameObject.CountComponentsDerivedFrom(required) != 0)
            continue;
        bool planned = false;
        for (const AddComponentRequest& request : pending)
            planned = planned || IsDerivedFromClassID(request.classID, required);
        if (planned)
            continue;
        if (!CheckRequiredClassAddable(gameObject, required, errorText) ||
            !AddComponentResolvingRequirements(gameObject, required, nullptr, creation, pending, errorText))
            return 0;
    }

    if (classID == kMonoBehaviourClassID)
        if (auto checkScript = s_ScriptComponentHooks.checkScriptAddable;
            checkScript != nullptr && !checkScript(gameObject, scriptClass, creation, pending, errorText))
            return 0;

    creation.PushBack(AddComponentRequest{classID, scriptClass});
    return 1;
}

Component* AddComponentChecked(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass,
                               std::string& errorText)
{
    AddComponentRequestList creation(kMemTempAlloc);
    AddComponentRequestList pending(kMemTempAlloc);
    if (!AddComponentResolvingRequirements(gameObject, classID, scriptClass, creation, pending, errorText))
        return nullptr;
    const int32_t gameObjectID = gameObject.GetInstanceID();
    Component* created = nullptr;
    for (const AddComponentRequest& request : creation)
    {
        // Script code of an earlier creation may have destroyed the game object.
        GameObject* live = StillAlive<GameObject>(gameObjectID);
        if (live == nullptr)
            return nullptr;
        std::string creationError;
        created = AddComponentProduceForScript(*live, request.classID, request.scriptClass, &creationError);
        errorText += creationError;
    }
    return created;
}

Component* AddComponentProduce(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass,
                               MonoScript* scriptAsset, std::string* errorText)
{
    if (classID == Transform::kClassID && gameObject.FindComponentOfClassID(Transform::kClassID) != nullptr)
    {
        if (errorText != nullptr)
            *errorText = FormatLogMessage("Can't add a %s component because one is already added.",
                                          ClassName(Transform::kClassID));
        return nullptr;
    }
    Object* produced = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    Component* component = ObjectCast<Component>(produced);
    if (component == nullptr)
    {
        // A class that produces something other than a component is no component class.
        Object::DeleteObject(produced);
        if (errorText != nullptr)
            *errorText = FormatLogMessage("Can't add component because the component '%s' can't be produced.",
                                          ClassName(classID));
        return nullptr;
    }
    component->Reset();
    // Attaching runs handlers ("OnDidAddComponent", wake-ups) that may destroy the component or its
    // game object: from here on both are looked up again after every such step.
    const int32_t componentID = component->GetInstanceID();
    const int32_t gameObjectID = gameObject.GetInstanceID();
    gameObject.AddComponentInternal(*component);
    component = StillAlive<Component>(componentID);
    if (component == nullptr || StillAlive<GameObject>(gameObjectID) == nullptr)
        return nullptr;
    if (Component* behaviour = DynamicCastToMonoBehaviour(component))
        if (auto attachScript = s_ScriptComponentHooks.attachScript)
        {
            // Creating the script instance runs script code.
            attachScript(*behaviour, scriptClass, scriptAsset);
            component = StillAlive<Component>(componentID);
            if (component == nullptr)
                return nullptr;
        }
    component->Reset();
    component->PostReset();
    component = StillAlive<Component>(componentID);
    GameObject* liveGameObject = StillAlive<GameObject>(gameObjectID);
    if (component == nullptr || liveGameObject == nullptr)
        return nullptr;

    if (classID == Transform::kClassID || classID == kRectTransformClassID)
    {
        liveGameObject->EnsureUniqueTransform(classID == Transform::kClassID, true);
        // Merging may have deleted the new transform (a second one of the same class).
        component = StillAlive<Component>(componentID);
        if (component == nullptr)
            return nullptr;
    }
    component->AfterLoad(kAfterLoadAdded);
    return component;
}

Component* AddComponentProduceForScript(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass,
                                        std::string* errorText)
{
    return AddComponentProduce(gameObject, classID, scriptClass,
                               scriptClass != nullptr ? FindScriptAssetOfClass(scriptClass) : nullptr, errorText);
}

Component* AddComponentByClassName(GameObject& gameObject, const char* name, std::string& errorText)
{
    const size_t prefixLength = std::strlen(kEngineNamespacePrefix);
    if (std::strncmp(name, kEngineNamespacePrefix, prefixLength) == 0)
        name += prefixLength;
    const int classID = Object::ClassNameToID(name);
    if (classID != kNoClassID && IsDerivedFromClassID(classID, Component::kClassID))
        return AddComponentChecked(gameObject, classID, nullptr, errorText);
    auto findScript = s_ScriptComponentHooks.findScriptByClassName;
    if (MonoScript* script = findScript != nullptr ? findScript(name) : nullptr)
        return AddComponentChecked(gameObject, kMonoBehaviourClassID, ClassOfScriptAsset(*script), errorText);
    if (classID == kNoClassID)
        errorText = FormatLogMessage("Can't add component because class '%s' doesn't exist!", name);
    else
        errorText = FormatLogMessage("Can't add component because '%s' is not derived from Component.", name);
    return nullptr;
}

void AddComponentsByNameListV(GameObject& gameObject, const char* firstName, va_list furtherNames)
{
    const int32_t gameObjectID = gameObject.GetInstanceID();
    for (const char* name = firstName; name != nullptr; name = va_arg(furtherNames, const char*))
    {
        GameObject* live = StillAlive<GameObject>(gameObjectID);
        if (live == nullptr)
            return;
        std::string errorText;
        if (AddComponentByClassName(*live, name, errorText) == nullptr && !errorText.empty())
            ErrorString(errorText.c_str());
    }
}

void AddComponentsByNameList(GameObject& gameObject, const char* firstName, ...)
{
    va_list names;
    va_start(names, firstName);
    AddComponentsByNameListV(gameObject, firstName, names);
    va_end(names);
}

namespace
{
GameObject* CreateGameObjectWithComponents(const std::string& name, bool activate, int hideFlags,
                                           const char* firstComponentName, va_list furtherNames)
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>(kMemBaseObject, kAfterLoadAdded);
    if (gameObject == nullptr)
        return nullptr;
    if (hideFlags != 0)
        gameObject->SetHideFlags(unsigned(hideFlags));
    gameObject->SetName(name.c_str());
    if (activate)
        gameObject->Activate();
    const int32_t gameObjectID = gameObject->GetInstanceID();
    AddComponentsByNameListV(*gameObject, firstComponentName, furtherNames);
    return StillAlive<GameObject>(gameObjectID);
}
}

GameObject* CreateActiveGameObjectWithComponents(const std::string& name, const char* firstComponentName, ...)
{
    va_list names;
    va_start(names, firstComponentName);
    GameObject* gameObject = CreateGameObjectWithComponents(name, true, 0, firstComponentName, names);
    va_end(names);
    return gameObject;
}

GameObject* CreateGameObjectWithComponentList(const std::string& name, int activate, int hideFlags,
                                              const char* firstComponentName, ...)
{
    va_list names;
    va_start(names, firstComponentName);
    GameObject* gameObject = CreateGameObjectWithComponents(name, activate == 1, hideFlags, firstComponentName, names);
    va_end(names);
    return gameObject;
}

GameObject* CreateGameObjectFromScript(const char* name)
{
    return CreateActiveGameObjectWithComponents(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

Component* DynamicCastToMonoBehaviour(Object* object)
{
    return object != nullptr && IsDerivedFromClassID(object->GetCachedClassID(), kMonoBehaviourClassID)
               ? static_cast<Component*>(object)
               : nullptr;
}

Component* DynamicCastToComponent(Object* object)
{
    return ObjectCast<Component>(object);
}

// Removing and destroying

void GetComponentDisplayName(std::string& out, Component& component)
{
    auto scriptClassName = s_ScriptComponentHooks.scriptClassName;
    if (Component* behaviour = DynamicCastToMonoBehaviour(&component); behaviour != nullptr && scriptClassName != nullptr)
        out = scriptClassName(*behaviour) + " (Script)";
    else
        out = component.GetClassName();
}

int CanRemoveComponent(Component& component, std::string& errorText)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) == -1)
        return 0;
    const int32_t classID = component.GetClassID();
    if (classID == Transform::kClassID)
    {
        errorText = FormatLogMessage("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                                     gameObject->GetName());
        return 0;
    }
    // Only exact class IDs depend: a requirement on an abstract base never blocks removal.
    ScriptingClass* scriptClass = classID == kMonoBehaviourClassID ? ScriptClassOf(component) : nullptr;
    std::string dependents;
    int sameKind = 0;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const int32_t otherClassID = gameObject->GetComponentClassIDAtIndex(i);
        if (GetComponentRequirements(otherClassID).Contains(classID))
        {
            if (!dependents.empty())
                dependents += ", ";
            dependents += Object::ClassIDToName(otherClassID);
        }
        if (classID == kMonoBehaviourClassID)
        {
            Component* other = DynamicCastToMonoBehaviour(gameObject->GetComponentAtIndex(i));
            sameKind += other != nullptr && scriptClass != nullptr && ScriptClassOf(*other) == scriptClass ? 1 : 0;
        }
        else
            sameKind += otherClassID == classID ? 1 : 0;
    }
    if (!dependents.empty() && sameKind < 2)
    {
        std::string displayName;
        GetComponentDisplayName(displayName, component);
        errorText = FormatLogMessage("Can't remove %s because %s depends on it", displayName.c_str(), dependents.c_str());
        return 0;
    }
    errorText.clear();
    return 1;
}

namespace
{
// A transform destroyed on its own must leave no link to freed memory behind.
void DeleteComponent(Component& component)
{
    if (Transform* transform = ObjectCast<Transform>(&component))
        transform->UnlinkFromHierarchy();
    Object::DeleteObject(&component);
}

void DestroyComponentImmediate(Component& component, int skipDependencyCheck)
{
    auto isDestroying = s_ScriptComponentHooks.isDestroying;
    if (Component* behaviour = DynamicCastToMonoBehaviour(&component);
        behaviour != nullptr && isDestroying != nullptr && isDestroying(*behaviour))
    {
        LogDestroyRefusal(kDestroyedTwice, 0);
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        component.PrepareForGameObjectDestroy();
        DeleteComponent(component);
        return;
    }
    if (GetDisallowImmediateDestroy())
    {
        LogDestroyRefusal("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
                          component.GetInstanceID());
        return;
    }
    if (gameObject->IsDestroying())
    {
        LogDestroyRefusal(kDestroyedTwice, 0);
        return;
    }
    if (gameObject->IsActivating())
    {
        LogDestroyRefusal("Cannot destroy Component while GameObject is being activated or deactivated.",
                          gameObject->GetInstanceID());
        return;
    }
    std::string errorText;
    if (!skipDependencyCheck && !CanRemoveComponent(component, errorText))
    {
        LogDestroyRefusal(errorText, component.GetInstanceID());
        return;
    }
    if (component.GetClassID() == kRectTransformClassID)
    {
        LogDestroyRefusal(FormatLogMessage("Can't destroy RectTransform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the RectTransform component is not allowed.",
                                           gameObject->GetName()),
                          component.GetInstanceID());
        return;
    }

    const int32_t componentID = component.GetInstanceID();
    if (gameObject->IsActiveInHierarchy())
    {
        component.Deactivate(kDeactivateSingleComponent);
        if (StillAlive<Component>(componentID) != &component)
            return;
    }
    component.PrepareForGameObjectDestroy();
    if (StillAlive<Component>(componentID) != &component)
        return;
    // The callbacks may have detached the component or destroyed its game object.
    gameObject = component.GetGameObjectPtr();
    const int index = gameObject != nullptr ? gameObject->GetComponentIndex(&component) : -1;
    if (index == -1)
        LogDestroyRefusal("Component Removing internal failure", 0);
    else
        gameObject->RemoveComponentAtIndex(index);
    DeleteComponent(component);
}

void DestroyGameObjectChecked(GameObject& gameObject)
{
    if (GetDisallowImmediateDestroy())
    {
        LogDestroyRefusal("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
                          gameObject.GetInstanceID());
        return;
    }
    if (gameObject.IsDestroying())
    {
        LogDestroyRefusal(kDestroyedTwice, 0);
        return;
    }
    Transform* parent = ParentOf(gameObject);
    GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    if (gameObject.IsActivating() || (parentObject != nullptr && parentObject->IsActivating()))
    {
        LogDestroyRefusal(kGameObjectBeingActivated, gameObject.GetInstanceID());
        return;
    }
    DestroyGameObjectImmediate(gameObject);
}

// Detaches the transform from its parent, with the parent told, and leaves it a root.
void DetachFromParent(GameObject& gameObject)
{
    if (Transform* transform = gameObject.FindTransform())
        transform->RemoveFromParent(true);
}

// What the collect pass gathers. pending holds the child lists of the levels being walked, each
// read before its children are walked, so one vector serves the whole subtree; ids holds each
// batch entry's instance ID, read while the object is at hand, and persistentIDs those of the
// entries the persistent manager has a record of, forgotten a chunk at a time: one hold of its lock
// for many objects, while the chunk's objects are still in the cache (a second pass over a large
// hierarchy cost more than the lock).
struct DestroyCollection
{
    std::vector<Object*> batch;
    std::vector<int32_t> ids;
    std::vector<int32_t> persistentIDs;
    std::vector<GameObject*> pending;

    void Add(Object& object)
    {
        batch.push_back(&object);
        ids.push_back(object.GetInstanceID());
        if (!object.IsPersistent())
            return;
        persistentIDs.push_back(ids.back());
        if (persistentIDs.size() == kForgetChunk)
            ForgetPersistent();
    }
    // A repeated object is listed twice and forgotten once: the first forget clears its persistence.
    void ForgetPersistent()
    {
        if (auto forget = GetObjectLoadingHooks().forgetObjects; forget != nullptr && !persistentIDs.empty())
            forget(persistentIDs.data(), persistentIDs.size(), 1);
        persistentIDs.clear();
    }

private:
    static constexpr size_t kForgetChunk = 64;
};

// A destroy's lists, kept on the thread from one destroy to the next: each made and freed its
// three. A handler a destroy runs may destroy another hierarchy, which takes lists of its own; lists
// grown past a large batch are freed rather than kept at their peak.
class DestroyCollectionLease
{
public:
    DestroyCollectionLease() : m_Collection(t_Spares.Take())
    {
        if (m_Collection == nullptr)
            m_Collection = std::make_unique<DestroyCollection>();
    }
    ~DestroyCollectionLease()
    {
        if (m_Collection->batch.capacity() > kLargestKept || m_Collection->pending.capacity() > kLargestKept)
            return;
        m_Collection->batch.clear();
        m_Collection->ids.clear();
        m_Collection->persistentIDs.clear();
        m_Collection->pending.clear();
        t_Spares.Keep(m_Collection);
    }
    DestroyCollectionLease(const DestroyCollectionLease&) = delete;
    DestroyCollectionLease& operator=(const DestroyCollectionLease&) = delete;
    DestroyCollection& Get() { return *m_Collection; }

private:
    static constexpr size_t kLargestKept = 4096;
    static inline thread_local SpareBlocks<std::unique_ptr<DestroyCollection>, 2> t_Spares;
    std::unique_ptr<DestroyCollection> m_Collection;
};

void CollectHierarchyForDestroy(GameObject& gameObject, DestroyCollection& collection)
{
    if (gameObject.IsActivating())
    {
        // The subtree the count pass skipped stays alive, as a root of its own.
        DetachFromParent(gameObject);
        LogDestroyRefusal(kGameObjectBeingActivated, gameObject.GetInstanceID());
        return;
    }
    std::vector<GameObject*>& pending = collection.pending;
    const size_t first = pending.size();
    AppendChildGameObjects(gameObject, pending);
    const size_t end = pending.size();
    for (size_t i = first; i < end; ++i)
        CollectHierarchyForDestroy(*pending[i], collection);
    pending.resize(first);
    // Damaged data can leave a second transform on a game object, or a child transform without a
    // game object: neither goes with the hierarchy, and nothing may stay linked to what is freed.
    Transform* hierarchy = gameObject.FindTransform();
    for (int i = 0; hierarchy != nullptr && i < hierarchy->GetChildrenCount(); ++i)
        if (Transform* child = hierarchy->GetChild(i); child != nullptr && HierarchyGameObject(*child) == nullptr)
            child->SetParentInternal(nullptr);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Component* component = gameObject.GetComponentAtIndex(i))
        {
            if (Transform* transform = ObjectCast<Transform>(component); transform != nullptr && transform != hierarchy)
                transform->UnlinkFromHierarchy();
            collection.Add(*component);
        }
    collection.Add(gameObject);
}

// Distinct instance IDs prove a batch free of repeats (one object has one ID). A bitmap over their
// range answers that with no table probe per object; for a spread too wide for one (a read object's
// ID beside a made component's), a small batch's IDs sorted on the stack do; else it says nothing.
bool InstanceIDsAreDistinct(const std::vector<int32_t>& ids)
{
    if (ids.empty())
        return true;
    const auto [lowest, highest] = std::minmax_element(ids.begin(), ids.end());
    const uint64_t range = uint64_t(int64_t(*highest) - int64_t(*lowest)) + 1;
    if (range > 64 * uint64_t(ids.size()))
    {
        constexpr size_t kSortedOnStack = 64;
        if (ids.size() > kSortedOnStack)
            return false;
        int32_t sorted[kSortedOnStack];
        std::copy(ids.begin(), ids.end(), sorted);
        std::sort(sorted, sorted + ids.size());
        return std::adjacent_find(sorted, sorted + ids.size()) == sorted + ids.size();
    }
    // The usual batch (a game object or a small hierarchy) fits a bitmap on the stack.
    constexpr size_t kStackWords = 32;
    const size_t words = size_t((range + 63) / 64);
    uint64_t stackWords[kStackWords] = {};
    std::vector<uint64_t> heapWords(words > kStackWords ? words : 0);
    uint64_t* seen = words > kStackWords ? heapWords.data() : stackWords;
    for (int32_t id : ids)
    {
        const uint64_t bit = uint64_t(int64_t(id) - int64_t(*lowest));
        const uint64_t mask = uint64_t(1) << (bit % 64);
        if ((seen[size_t(bit / 64)] & mask) != 0)
            return false;
        seen[size_t(bit / 64)] |= mask;
    }
    return true;
}

// Damaged data can list a child twice: each object is destroyed once, at its first place.
void RemoveRepeatedObjects(std::vector<Object*>& batch, const std::vector<int32_t>& ids)
{
    if (InstanceIDsAreDistinct(ids))
        return;
    // An open-addressing set sized once: a node per object cost more than the destruction itself.
    google::dense_hash_set<Object*, ObjectAddressHash> listed(batch.size());
    listed.set_empty_key(nullptr);
    batch.erase(std::remove_if(batch.begin(), batch.end(), [&](Object* object) { return !listed.insert(object).second; }), batch.end());
}
}

void DestroyObjectImmediate(Object* object, int skipDependencyCheck)
{
    if (object == nullptr)
        return;
    if (Component* component = DynamicCastToComponent(object))
        DestroyComponentImmediate(*component, skipDependencyCheck);
    else if (GameObject* gameObject = ObjectCast<GameObject>(object))
        DestroyGameObjectChecked(*gameObject);
    else if (IsDerivedFromClassID(object->GetCachedClassID(), Object::ClassNameToID(kAssetBundleClassName)))
        LogDestroyRefusal("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an asset bundle.",
                          object->GetInstanceID());
    else
        Object::DeleteObject(object);
}

void DestroyGameObjectRecursive(GameObject& gameObject, int32_t& count)
{
    if (gameObject.IsActivating())
    {
        LogDestroyRefusal(kGameObjectBeingActivated, gameObject.GetInstanceID());
        return;
    }
    const int32_t gameObjectID = gameObject.GetInstanceID();
    gameObject.MarkDestroying();
    // A child's destroy step runs handlers that may destroy its siblings or move them away: the
    // children are walked from a snapshot of IDs, each looked up again.
    if (!IsStillAlive(&gameObject, gameObjectID))
        return;
    count += gameObject.GetComponentCount() + 1;
    Transform* transform = gameObject.FindTransform();
    if (transform == nullptr)
        return;
    const int32_t transformID = transform->GetInstanceID();
    InstanceIDList children;
    transform->GetChildIDs(children);
    for (int32_t childID : children)
    {
        if (!IsStillAlive(transform, transformID))
            return;
        // Only a child that is its game object's own transform brings that game object along: damaged
        // data can list a second transform of this very game object as a child.
        Transform* child = transform->FindLiveChild(childID);
        if (GameObject* childObject = child != nullptr ? HierarchyGameObject(*child) : nullptr)
            DestroyGameObjectRecursive(*childObject, count);
    }
}

void DestroyGameObjectImmediate(GameObject& gameObject)
{
    const int32_t gameObjectID = gameObject.GetInstanceID();
    gameObject.Deactivate(kDeactivateDestroying);
    if (StillAlive<GameObject>(gameObjectID) != &gameObject)
        return;
    int32_t count = 0;
    DestroyGameObjectRecursive(gameObject, count);
    if (StillAlive<GameObject>(gameObjectID) != &gameObject)
        return;
    DetachFromParent(gameObject);
    if (StillAlive<GameObject>(gameObjectID) != &gameObject)
        return;

    DestroyCollectionLease lease;
    DestroyCollection& collection = lease.Get();
    std::vector<Object*>& batch = collection.batch;
    batch.reserve(size_t(count));
    collection.ids.reserve(size_t(count));
    CollectHierarchyForDestroy(gameObject, collection);
    collection.ForgetPersistent();
    RemoveRepeatedObjects(batch, collection.ids);
    // One lock for the batch: the deepest descendants first, components before their game object.
    // The collect pass touched the objects long ago for a large batch: the one a few places ahead
    // is fetched while this one is destroyed.
    const size_t kPrefetchDistance = 8;
    LockObjectMutex();
    for (size_t i = 0; i < batch.size(); ++i)
    {
        if (i + kPrefetchDistance < batch.size())
            __builtin_prefetch(batch[i + kPrefetchDistance]);
        Object::NotifyDestroyAndUnregister(batch[i]);
        Object::DestroyAndFree(batch[i]);
    }
    UnlockObjectMutex();
}

// Searches, broadcast and display text

void BroadcastMessageToActiveObjects(const MessageIdentifier& message, MessageData& data)
{
    // In instance-ID order; IDs are unique, so sorting a list gives what a set would.
    std::vector<int32_t> active;
    if (ActiveListsHoldEveryActiveGameObject())
    {
        // The active lists, rather than a walk of every live object. One linked but not in the
        // instance-ID map is not found again below, as the walk would not have found it.
        const GameObjectLists& lists = *GetGameObjectLists();
        for (const List<GameObject>* list : {&lists.tagged, &lists.untagged})
            for (const ListNode<GameObject>* node = list->First(); node != nullptr; node = list->Next(*node))
                if (node->GetOwner()->IsActiveInHierarchy())
                    active.push_back(node->GetOwner()->GetInstanceID());
    }
    else
    {
        std::vector<Object*> gameObjects;
        Object::FindObjectsOfClassID(GameObject::kClassID, &gameObjects, false);
        active.reserve(gameObjects.size());
        for (Object* object : gameObjects)
            if (static_cast<GameObject*>(object)->IsActiveInHierarchy())
                active.push_back(object->GetInstanceID());
    }
    std::sort(active.begin(), active.end());
    for (int32_t instanceID : active)
    {
        GameObject* gameObject = StillAlive<GameObject>(instanceID);
        if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
            gameObject->SendMessageToComponents(message, data);
    }
}

void FindTaggedActiveGameObjects(int32_t tag, std::vector<GameObject*>& out)
{
    GameObjectLists* lists = GetGameObjectLists();
    if (lists == nullptr)
        return;
    for (ListNode<GameObject>* node = lists->tagged.First(); node != nullptr; node = lists->tagged.Next(*node))
        if (node->GetOwner()->GetTag() == tag)
            out.push_back(node->GetOwner());
}

Component* FindMainCameraComponent()
{
    const int cameraClassID = Object::ClassNameToID(kCameraClassName);
    if (cameraClassID == kNoClassID)
        return nullptr;
    std::vector<GameObject*> tagged;
    FindTaggedActiveGameObjects(kMainCameraTag, tagged);
    for (GameObject* gameObject : tagged)
    {
        Behaviour* camera = static_cast<Behaviour*>(gameObject->FindComponentOfClassID(cameraClassID));
        if (camera != nullptr && camera->GetEnabled())
            return camera;
    }
    return nullptr;
}

Component* FindComponentByClassOrScript(GameObject& gameObject, int32_t classID, MonoScript* scriptAsset)
{
    if (classID != kMonoBehaviourClassID)
        return gameObject.FindComponentDerivedFrom(classID);
    auto findBehaviour = s_ScriptComponentHooks.findBehaviourOfScript;
    return scriptAsset != nullptr && findBehaviour != nullptr ? findBehaviour(gameObject, *scriptAsset) : nullptr;
}

void CollectComponentsInChildren(GameObject& gameObject, bool includeInactive, int32_t classID, ComponentPtrArray& out)
{
    if (includeInactive || gameObject.IsActiveInHierarchy())
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            if (IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), classID))
                out.PushBack(gameObject.GetComponentAtIndex(i));
    for (GameObject* child : ChildGameObjects(gameObject))
        CollectComponentsInChildren(*child, includeInactive, classID, out);
}

void CollectComponentsOfClassRecursive(GameObject& gameObject, int32_t classID, ComponentPtrArray& out)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (gameObject.GetComponentClassIDAtIndex(i) == classID)
            out.PushBack(gameObject.GetComponentAtIndex(i));
    for (GameObject* child : ChildGameObjects(gameObject))
        CollectComponentsOfClassRecursive(*child, classID, out);
}

Component* FindComponentInParents(GameObject& gameObject, int32_t classID)
{
    for (Transform* level = gameObject.FindTransform(); level != nullptr; level = level->GetParent())
    {
        GameObject* levelObject = level->GetGameObjectPtr();
        if (levelObject == nullptr)
            continue;
        if (Component* found = levelObject->FindComponentOfClassID(classID))
            return found;
    }
    return nullptr;
}

void ToDisplayString(std::string& out, Object* object)
{
    if (object == nullptr)
    {
        out = "null";
        return;
    }
    std::string type;
    auto scriptFullName = s_ScriptComponentHooks.scriptFullName;
    if (object->GetCachedClassID() == kMonoBehaviourClassID && scriptFullName != nullptr)
        type = scriptFullName(*static_cast<Component*>(object));
    else
        type = std::string(kEngineNamespacePrefix) + object->GetClassName();
    out = FormatLogMessage("%s (%s)", object->GetName(), type.c_str());
}

ScriptComponentHooks& GetScriptComponentHooks()
{
    return s_ScriptComponentHooks;
}
