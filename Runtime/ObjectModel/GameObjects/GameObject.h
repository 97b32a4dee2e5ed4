#pragma once
// GameObject: the node of every scene. It owns an ordered list of components (its transform first
// once loaded or checked), a layer, a tag and its own active flag, and caches whether it is active in
// the hierarchy. Activation walks the transform's children and wakes or deactivates the components
// whose state changed. Messages reach each component whose class handles them, as the message
// registry decides; the game object keeps the OR of its components' supported-message masks. Game
// objects active in the hierarchy are linked in two process-wide lists, tagged and untagged.

#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Serialize/StoredFormReader.h"
#include "Runtime/ObjectModel/BaseClasses/EditorExtension.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/Utilities/ConstantString.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

#include <cstdint>
#include <utility>

class ObjectBuckets;
class Transform;

// One entry of the component list: the class ID taken when the entry was made, and the component.
using ComponentPair = std::pair<int32_t, LazyRef<Component>>;

const uint8_t kActiveNotComputed = 255;

class GameObject : public EditorExtension
{
    OVRIN_DECLARE_OBJECT_CLASS(GameObject, EditorExtension, 1)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    // The read of Transfer, into a game object just made for it, from its stored form in place
    // (see StoredFormReader); false, and the game object unchanged, when the form does not fill the bytes.
    static bool ReadStoredForm(Object& object, StoredFormReader& reader);
    GameObject(MemoryLabel label, ObjectCreationMode mode);
    // Unlinks from the active list; the components are not touched.
    ~GameObject() override;

    // Updates the message mask and relinks in the active list.
    void AfterLoad(int mode) override;
    // Load repair: drops components that cannot be loaded or belong elsewhere, fixes broken back
    // references and makes sure exactly one transform sits first.
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    // Also on every component, in list order.
    void SetHideFlags(unsigned flags) override;

    // Component queries; each resolves the entry it returns.
    int GetComponentCount() const { return int(m_Components.Size()); }
    // No range check: callers pass an index below the count.
    Component* GetComponentAtIndex(int index) const { return m_Components[uint32_t(index)].second.Get(); }
    int GetComponentClassIDAtIndex(int index) const { return m_Components[uint32_t(index)].first; }
    // The entries as stored (unresolved references stay unresolved).
    const DynamicArray<ComponentPair>& GetComponentEntries() const { return m_Components; }
    // -1 when the component is not listed.
    int GetComponentIndex(const Component* component) const;
    // The first entry whose class is exactly classID.
    Component* FindComponentOfClassID(int classID) const;
    // The first entry whose class is classID or derives from it.
    Component* FindComponentDerivedFrom(int classID) const;
    // The first Transform or RectTransform.
    Transform* FindTransform() const;
    // Counts without resolving.
    int CountComponentsDerivedFrom(int classID) const;
    template <class T>
    T* QueryComponent() const
    {
        return static_cast<T*>(FindComponentDerivedFrom(T::kClassID));
    }

    // List edits. AddComponentToList only appends and links (no AfterLoad, message or mask update).
    void AddComponentToList(Component& component);
    // Appends and attaches: hide flags, link, AfterLoad (8 when active, else 0), "OnDidAddComponent",
    // mask update.
    void AddComponentInternal(Component& component);
    // Erases the entry, unlinks its component and updates the mask; the component is not destroyed.
    void RemoveComponentAtIndex(int index);
    // Drops the entry without touching its component.
    void EraseComponentEntry(int index);
    void SwapComponentEntries(int a, int b);

    // Activation.
    bool IsSelfActive() const { return m_IsActive; }
    bool IsActiveInHierarchy();
    void SetActive(bool value);
    void Activate();
    void Deactivate(int mode);
    // One activation pass over this game object and its transform descendants.
    void ActivateAwakeRecursively(int mode);
    // Reruns the activation pass when the active state had been computed (the parent changed).
    void UpdateActiveAfterParentChange();
    void MarkDestroying();
    bool IsDestroying() const { return m_IsDestroying; }
    bool IsActivating() const { return m_IsActivating; }

    // Messages.
    void SendMessageToComponents(const MessageIdentifier& message, MessageData& data);
    void RecomputeSupportedMessages();
    void UpdateSupportedMessages();
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }

    uint32_t GetLayer() const { return m_Layer; }
    // 32 or more is refused with an error; "OnLayersChanged" is sent even when the layer is unchanged.
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    // Stores the tag and moves an active game object into the list that matches it.
    void SetTag(uint16_t tag);
    void SetIsStatic(bool) {}

    // Unlinks, then appends to the tagged or untagged list when active in the hierarchy.
    void RelinkInActiveList();
    bool IsInActiveList() const { return m_ActiveListNode.IsInList(); }
    // Unlinks for good when the lists go: from then on the lists no longer follow this one.
    void LeaveActiveLists();
    // A game object made for a load is counted off the lists once registered on its own; one
    // registered with its batch is covered by the batch (ObjectBuckets) until woken.
    static void NoteRegisteredAlone(Object& object);

    // Exactly one component of class 4 or 224, at index 0 (see the rules in the .cpp).
    void EnsureUniqueTransform(bool preferLater, bool evenIfPersistent);

private:
    void ActivateAwakeRecursivelyInternal(int mode, ObjectBuckets& queue);
    // Whether an entry before index names the component (those entries are resolved).
    bool ListsComponentBefore(const Component& component, uint32_t index) const;
    // Whether the load repair's component passes would find nothing to repair or log (see the .cpp);
    // then also whether the list holds one transform, at index 0.
    bool ComponentsNeedNoRepair(bool& oneTransformFirst);
    // The load repair's component passes, out of line: their frame stays off the usual load's path.
    [[gnu::noinline]] void RepairComponents();

    DynamicArray<ComponentPair> m_Components;
    // The list's first storage: every game object has its transform, and most no more, so the
    // list takes a block of its own only when a second component joins.
    alignas(ComponentPair) unsigned char m_FirstComponentSlot[sizeof(ComponentPair)];
    uint32_t m_Layer = 0;
    uint16_t m_Tag = 0;
    bool m_IsActive = false;
    uint8_t m_ActiveCache = kActiveNotComputed;
    bool m_IsDestroying = false;
    bool m_IsActivating = false;
    // Followed from the first relink while the lists exist: from then on the cached state only
    // changes by an activation pass, which relinks, so the node is in a list exactly while this
    // game object is active in the hierarchy. Before that its state may be computed without a link.
    enum ActiveListsFollowing : uint8_t
    {
        kMadeForALoad, // not counted: nothing finds it before its registration
        kCountedOffTheLists,
        kFollowedByActiveLists,
    };
    ActiveListsFollowing m_ActiveListsFollowing = kCountedOffTheLists;
    uint32_t m_SupportedMessages = 0;
    ConstantString m_Name;
    ListNode<GameObject> m_ActiveListNode;
};

// The game objects active in the hierarchy, in the order they were (re)linked.
struct GameObjectLists
{
    List<GameObject> tagged;
    List<GameObject> untagged;
};

// Null before class initialisation and after clean-up.
GameObjectLists* GetGameObjectLists();

// Whether the lists hold every game object active in the hierarchy: none that can be found, on
// any thread, was made without being relinked since (as one made but not yet woken is).
bool ActiveListsHoldEveryActiveGameObject();
// A registered batch of loaded objects keeps the lists inexact until its game objects are woken:
// counted once for the batch, not once for each of them.
void HoldActiveListsInexactForBatch();
void ReleaseActiveListsHoldOfBatch();

// Here, where GameObject is complete: the load repair asks it of every component.
inline bool Component::IsAttachedTo(GameObject& gameObject)
{
    if (m_GameObject.IsResolved())
        return m_GameObject.GetIfResolved() == &gameObject;
    // Resolving finds the object the map holds under the ID first.
    const int32_t instanceID = gameObject.GetInstanceID();
    if (m_GameObject.GetInstanceID() != instanceID || Object::FindByInstanceIDUnlocked(instanceID) != &gameObject)
        return false;
    m_GameObject.Set(&gameObject);
    return true;
}

// Sends to one engine object when its class handles the message.
void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data);

// Script code run from a callback may destroy an object: whoever goes on using it afterwards checks
// that its ID still names it.
inline bool IsStillAlive(const Object* object, int32_t instanceID)
{
    return Object::FindByInstanceIDUnlocked(instanceID) == object;
}

// The object the instance ID names now, as T; null when it is gone or of another class.
template <class T>
T* StillAlive(int32_t instanceID)
{
    return ObjectCast<T>(Object::FindByInstanceIDUnlocked(instanceID));
}

// Instance IDs taken before a walk whose steps may run handlers: the walk looks each object up again
// instead of keeping pointers. The first few live on the stack.
class InstanceIDList
{
public:
    void Add(int32_t instanceID) { m_IDs.PushBack(instanceID); }
    bool Contains(int32_t instanceID) const
    {
        for (int32_t listed : m_IDs)
            if (listed == instanceID)
                return true;
        return false;
    }
    bool Empty() const { return m_IDs.Empty(); }
    const int32_t* begin() const { return m_IDs.begin(); }
    const int32_t* end() const { return m_IDs.end(); }

private:
    InlineDynamicArray<int32_t, 16> m_IDs;
};

// A MessageData carrying nothing.
inline MessageData MakeEmptyMessageData()
{
    return MessageData{0, 0, nullptr};
}

template <class T>
T* Component::QueryComponent() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<T>() : nullptr;
}

void RegisterClassCallbacks_GameObject();
