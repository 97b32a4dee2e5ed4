#include "Runtime/ObjectModel/GameObjects/GameObject.h"

#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/NameTransfer.h"
#include "Runtime/ObjectModel/BaseClasses/WakeGuess.h"
#include "Runtime/ObjectModel/GameObjects/ComponentSearchEdits.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{
const unsigned kHideAndDontSaveFlags = 13;

GameObjectLists* s_GameObjectLists = nullptr;
// Live game objects counted off the lists (kCountedOffTheLists) and registered batches not yet
// woken; the loading thread makes game objects too.
std::atomic<int> s_GameObjectsOffTheLists{0};
std::atomic<int> s_BatchesAwaitingWake{0};

bool IsTransformClass(int classID)
{
    return classID == Transform::kClassID || classID == kRectTransformClassID;
}

// A literal message: no copy is made for an entry nobody sees.
void LogGameObjectError(const char* message, const GameObject& gameObject)
{
    LogEngineMessage(message, 0, __FILE__, __LINE__, kLogModeError, gameObject.GetInstanceID());
}

void CreateGameObjectLists()
{
    if (s_GameObjectLists == nullptr)
        s_GameObjectLists = new GameObjectLists();
}

void CleanupGameObjectClass()
{
    if (s_GameObjectLists != nullptr)
    {
        for (List<GameObject>* list : {&s_GameObjectLists->tagged, &s_GameObjectLists->untagged})
            while (ListNode<GameObject>* node = list->First())
                node->GetOwner()->LeaveActiveLists();
        delete s_GameObjectLists;
        s_GameObjectLists = nullptr;
    }
    MessageRegistry::Destroy();
}
}

OVRIN_IMPLEMENT_OBJECT_CLASS(GameObject)

GameObjectLists* GetGameObjectLists()
{
    return s_GameObjectLists;
}

bool ActiveListsHoldEveryActiveGameObject()
{
    return s_GameObjectLists != nullptr && s_GameObjectsOffTheLists.load(std::memory_order_acquire) == 0 &&
           s_BatchesAwaitingWake.load(std::memory_order_acquire) == 0;
}

void HoldActiveListsInexactForBatch()
{
    s_BatchesAwaitingWake.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseActiveListsHoldOfBatch()
{
    s_BatchesAwaitingWake.fetch_sub(1, std::memory_order_release);
}

GameObject::GameObject(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Components(kMemBaseObject), m_ActiveListNode(this)
{
    m_Components.Borrow(reinterpret_cast<ComponentPair*>(m_FirstComponentSlot), 0, 1);
    m_Name.InitEmpty();
    // One made for a load is counted at its registration, if alone (a locked add per object on the
    // loading path otherwise).
    if (mode == kCreateObjectFromNonMainThread)
        m_ActiveListsFollowing = kMadeForALoad;
    else
        s_GameObjectsOffTheLists.fetch_add(1, std::memory_order_relaxed);
}

GameObject::~GameObject()
{
    m_ActiveListNode.RemoveFromList();
    if (m_ActiveListsFollowing == kCountedOffTheLists)
        s_GameObjectsOffTheLists.fetch_sub(1, std::memory_order_relaxed);
}

void GameObject::NoteRegisteredAlone(Object& object)
{
    if (object.GetClassID() != kClassID)
        return;
    GameObject& gameObject = static_cast<GameObject&>(object);
    if (gameObject.m_ActiveListsFollowing != kMadeForALoad)
        return;
    gameObject.m_ActiveListsFollowing = kCountedOffTheLists;
    s_GameObjectsOffTheLists.fetch_add(1, std::memory_order_relaxed);
}

void GameObject::AfterLoad(int)
{
    UpdateSupportedMessages();
    RelinkInActiveList();
}

void GameObject::Reset()
{
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.Create(name, GetMemoryLabel());
}

void GameObject::SetHideFlags(unsigned flags)
{
    Super::SetHideFlags(flags);
    for (uint32_t i = 0; i < m_Components.Size(); ++i)
    {
        if (Component* component = m_Components[i].second.Get())
            component->SetHideFlags(flags);
    }
}

// Queries

int GameObject::GetComponentIndex(const Component* component) const
{
    if (component == nullptr)
        return -1;
    // An entry not yet resolved names the component by its ID: the object under that ID is it.
    const int32_t instanceID = component->GetInstanceID();
    for (uint32_t i = 0; i < m_Components.Size(); ++i)
    {
        const LazyRef<Component>& entry = m_Components[i].second;
        if (entry.IsResolved() ? entry.GetIfResolved() == component : entry.GetInstanceID() == instanceID)
            return int(i);
    }
    return -1;
}

Component* GameObject::FindComponentOfClassID(int classID) const
{
    for (const ComponentPair& entry : m_Components)
    {
        if (entry.first != classID)
            continue;
        Component* component = entry.second.Get();
        // The entry's class ID comes from data: the object's own class decides.
        if (component != nullptr && component->GetClassID() == classID)
            return component;
    }
    return nullptr;
}

Component* GameObject::FindComponentDerivedFrom(int classID) const
{
    for (const ComponentPair& entry : m_Components)
    {
        if (!IsDerivedFromClassID(entry.first, classID))
            continue;
        Component* component = entry.second.Get();
        if (component != nullptr && IsDerivedFromClassID(component->GetClassID(), classID))
            return component;
    }
    return nullptr;
}

Transform* GameObject::FindTransform() const
{
    for (const ComponentPair& entry : m_Components)
    {
        if (!IsTransformClass(entry.first))
            continue;
        // Nearly every game object's transform is a plain one: its class needs no lookup.
        Component* component = entry.second.Get();
        if (component != nullptr && component->GetCachedClassID() == Transform::kClassID)
            return static_cast<Transform*>(component);
        if (Transform* transform = ObjectCast<Transform>(component))
            return transform;
    }
    return nullptr;
}

int GameObject::CountComponentsDerivedFrom(int classID) const
{
    int count = 0;
    for (const ComponentPair& entry : m_Components)
    {
        if (IsDerivedFromClassID(entry.first, classID))
            ++count;
    }
    return count;
}

// List edits

void GameObject::AddComponentToList(Component& component)
{
    m_Components.PushBack(ComponentPair(component.GetClassID(), &component));
    NoteComponentSearchEdit();
    component.SetGameObjectInternal(this);
}

void GameObject::AddComponentInternal(Component& component)
{
    if (!m_Components.PushBack(ComponentPair(component.GetClassID(), &component)))
        return;
    NoteComponentSearchEdit();
    component.SetHideFlags(GetHideFlags());
    component.SetGameObjectInternal(this);
    const int32_t instanceID = GetInstanceID();
    const int32_t componentID = component.GetInstanceID();
    component.AfterLoad(IsActiveInHierarchy() ? 8 : 0);
    if (!IsStillAlive(this, instanceID))
        return;
    // A component that its own wake-up destroyed is not announced.
    if (IsStillAlive(&component, componentID))
    {
        MessageData data{Component::kClassID, reinterpret_cast<intptr_t>(&component), nullptr};
        SendMessageToComponents(kMsgOnDidAddComponent, data);
        if (!IsStillAlive(this, instanceID))
            return;
    }
    UpdateSupportedMessages();
}

void GameObject::RemoveComponentAtIndex(int index)
{
    Component* component = m_Components[uint32_t(index)].second.Get();
    m_Components.Erase(uint32_t(index));
    NoteComponentSearchEdit();
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);
    UpdateSupportedMessages();
}

void GameObject::EraseComponentEntry(int index)
{
    m_Components.Erase(uint32_t(index));
    NoteComponentSearchEdit();
}

void GameObject::SwapComponentEntries(int a, int b)
{
    std::swap(m_Components[uint32_t(a)], m_Components[uint32_t(b)]);
    NoteComponentSearchEdit();
}

// Activation

namespace
{
// Whether the game object is active in the hierarchy as its own flag and its parent's computed
// state make it, its own cache left as it is.
bool ActiveUnderParent(GameObject& gameObject)
{
    if (!gameObject.IsSelfActive() || gameObject.IsPersistent())
        return false;
    Transform* transform = gameObject.FindTransform();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    if (parent == nullptr)
        return true;
    GameObject* parentObject = parent->GetGameObjectPtr();
    return parentObject != nullptr && parentObject->IsActiveInHierarchy();
}
}

bool GameObject::IsActiveInHierarchy()
{
    if (m_ActiveCache != kActiveNotComputed)
        return m_ActiveCache == 1;
    // Set before the parent is asked, so that even a looping parent chain ends here.
    m_ActiveCache = m_IsActive && !IsPersistent() ? 1 : 0;
    if (m_ActiveCache == 1)
        m_ActiveCache = ActiveUnderParent(*this) ? 1 : 0;
    return m_ActiveCache == 1;
}

void GameObject::SetActive(bool value)
{
    if (value)
        Activate();
    else
        Deactivate(0);
}

void GameObject::Activate()
{
    if (IsActiveInHierarchy())
        return;
    m_IsActive = true;
    ActivateAwakeRecursively(0);
}

void GameObject::Deactivate(int mode)
{
    if (!IsActiveInHierarchy())
    {
        m_IsActive = false;
        return;
    }
    m_IsActive = false;
    ActivateAwakeRecursively(mode);
}

void GameObject::ActivateAwakeRecursively(int mode)
{
    // Components wake once the whole pass is over, in the order loaded objects wake.
    ObjectBuckets queue(kMemTempAlloc);
    ActivateAwakeRecursivelyInternal(mode, queue);
    queue.AwakeInOrder(kAfterLoadActivated);
}

void GameObject::ActivateAwakeRecursivelyInternal(int mode, ObjectBuckets& queue)
{
    if (m_IsActivating)
    {
        LogGameObjectError("GameObject is already being activated or deactivated.", *this);
        return;
    }
    m_IsActivating = true;
    const int32_t instanceID = GetInstanceID();

    bool changed = true;
    if (m_ActiveCache != kActiveNotComputed)
    {
        const uint8_t before = m_ActiveCache;
        m_ActiveCache = kActiveNotComputed;
        IsActiveInHierarchy();
        changed = before != m_ActiveCache;
    }
    const bool active = IsActiveInHierarchy();

    // Children first: each one computes its state from this game object's fresh cache.
    // From a snapshot of IDs: a child's deactivation may run handlers that change the hierarchy.
    if (Transform* transform = FindTransform())
    {
        InstanceIDList children;
        transform->GetChildIDs(children);
        for (int32_t childID : children)
        {
            Transform* child = transform->FindLiveChild(childID);
            GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            if (childObject != nullptr)
                childObject->ActivateAwakeRecursivelyInternal(mode, queue);
            if (!IsStillAlive(this, instanceID))
                return;
        }
    }

    if (changed)
    {
        for (uint32_t i = 0; i < m_Components.Size(); ++i)
        {
            Component* component = m_Components[i].second.Get();
            if (component == nullptr)
                continue;
            if (active)
            {
                component->SetGameObjectInternal(this);
                queue.Add(*component);
            }
            else
            {
                component->Deactivate(mode);
                if (!IsStillAlive(this, instanceID))
                    return;
            }
        }
        if (active)
            RelinkInActiveList();
        else
            m_ActiveListNode.RemoveFromList();
    }
    m_IsActivating = false;
}

void GameObject::UpdateActiveAfterParentChange()
{
    if (m_ActiveCache == kActiveNotComputed)
        return;
    // Every computed state below follows this one's: where this one stays, nothing below changes.
    // A moved subtree's walk reaches each descendant after the moved root's pass set them all, so
    // the pass runs once a move, not once a level.
    if (m_ActiveCache == (ActiveUnderParent(*this) ? 1 : 0))
        return;
    ActivateAwakeRecursively(0);
}

void GameObject::MarkDestroying()
{
    m_IsDestroying = true;
    for (uint32_t i = 0; i < m_Components.Size(); ++i)
    {
        if (Component* component = m_Components[i].second.Get())
            component->PrepareForGameObjectDestroy();
    }
}

// Messages

namespace
{
// The components a send has called, for a walk that starts over: most sends call one, which is
// kept without making the list.
class CalledComponents
{
public:
    void Add(int32_t instanceID)
    {
        if (!m_HasFirst)
        {
            m_First = instanceID;
            m_HasFirst = true;
            return;
        }
        if (!m_More)
            m_More.emplace();
        m_More->Add(instanceID);
    }
    bool Contains(int32_t instanceID) const
    {
        return (m_HasFirst && m_First == instanceID) || (m_More && m_More->Contains(instanceID));
    }

private:
    int32_t m_First = 0;
    bool m_HasFirst = false;
    std::optional<InstanceIDList> m_More;
};
}

void GameObject::SendMessageToComponents(const MessageIdentifier& message, MessageData& data)
{
    MessageRegistry* registry = MessageRegistry::Get();
    if (registry == nullptr)
        return;
    const int32_t instanceID = GetInstanceID();
    const int messageID = message.messageID;
    const MessageRegistry::Receivers receivers = registry->ReceiversOf(messageID);
    // By index with the size read at every step: handlers may add components. A handler that
    // removes or reorders entries makes the walk start over, skipping the components already called.
    CalledComponents called;
    bool restarted = false;
    for (uint32_t i = 0; i < m_Components.Size(); ++i)
    {
        const int classID = m_Components[i].first;
        if (!receivers.Include(classID))
            continue;
        Component* component = m_Components[i].second.Get();
        if (component == nullptr)
            continue;
        const int32_t componentID = component->GetInstanceID();
        if (restarted && called.Contains(componentID))
            continue;
        called.Add(componentID);
        registry->HandleMessage(component, classID, messageID, data);
        if (!IsStillAlive(this, instanceID))
            return;
        if (i >= m_Components.Size() || !m_Components[i].second.IsResolved() ||
            m_Components[i].second.Get() != component)
        {
            restarted = true;
            i = UINT32_MAX;
        }
    }
}

void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data)
{
    MessageRegistry* registry = MessageRegistry::Get();
    const int classID = object.GetCachedClassID();
    if (registry != nullptr && registry->IsSupported(classID, message.messageID))
        registry->HandleMessage(&object, classID, message.messageID, data);
}

bool MessageRegistry::AnyComponentHandles(GameObject& gameObject, const MessageIdentifier& message)
{
    MessageRegistry* registry = Get();
    if (registry == nullptr)
        return false;
    const Receivers receivers = registry->ReceiversOf(message.messageID);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const int classID = gameObject.GetComponentClassIDAtIndex(i);
        if (!receivers.Include(classID))
            continue;
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component != nullptr && registry->WillHandle(component, classID, message.messageID) != 0)
            return true;
    }
    return false;
}

void GameObject::RecomputeSupportedMessages()
{
    uint32_t mask = 0;
    for (uint32_t i = 0; i < m_Components.Size(); ++i)
    {
        if (Component* component = m_Components[i].second.Get())
            mask |= component->GetSupportedMessages();
    }
    m_SupportedMessages = mask;
}

void GameObject::UpdateSupportedMessages()
{
    const uint32_t before = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    RecomputeSupportedMessages();
    if (m_SupportedMessages == before)
        return;
    for (uint32_t i = 0; i < m_Components.Size(); ++i)
    {
        if (Component* component = m_Components[i].second.Get())
            component->SupportedMessagesChanged(m_SupportedMessages);
    }
}

void GameObject::SetLayer(uint32_t layer)
{
    if (layer >= 32)
    {
        ErrorString("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = layer;
    MessageData data = MakeEmptyMessageData();
    SendMessageToComponents(kMsgOnLayersChanged, data);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    if (IsInActiveList())
        RelinkInActiveList();
}

void GameObject::RelinkInActiveList()
{
    m_ActiveListNode.RemoveFromList();
    if (s_GameObjectLists == nullptr)
    {
        // Woken with no lists to follow: off them, whatever its batch says.
        if (m_ActiveListsFollowing == kMadeForALoad)
        {
            m_ActiveListsFollowing = kCountedOffTheLists;
            s_GameObjectsOffTheLists.fetch_add(1, std::memory_order_relaxed);
        }
        return;
    }
    if (m_ActiveListsFollowing == kCountedOffTheLists)
        s_GameObjectsOffTheLists.fetch_sub(1, std::memory_order_release);
    m_ActiveListsFollowing = kFollowedByActiveLists;
    if (!IsActiveInHierarchy())
        return;
    (m_Tag != 0 ? s_GameObjectLists->tagged : s_GameObjectLists->untagged).PushBack(m_ActiveListNode);
}

void GameObject::LeaveActiveLists()
{
    m_ActiveListNode.RemoveFromList();
    if (m_ActiveListsFollowing == kFollowedByActiveLists)
    {
        m_ActiveListsFollowing = kCountedOffTheLists;
        s_GameObjectsOffTheLists.fetch_add(1, std::memory_order_relaxed);
    }
}

// Load repair

bool GameObject::ListsComponentBefore(const Component& component, uint32_t index) const
{
    for (uint32_t i = 0; i < index; ++i)
        if (m_Components[i].second.GetIfResolved() == &component)
            return true;
    return false;
}

// As a loaded game object nearly always is: every entry names a live component, listed once,
// whose back reference names this game object, and one transform comes first. The passes below
// would then only resolve the entries and take each class ID from its component, which this does;
// it leaves the rest to them as soon as one entry is otherwise, having changed nothing they would
// not (the entries it resolved name live components, as their first pass finds and resolves them
// too). The class ID is the component's cached one: a component passes the derived-class test only
// by it, and for a live object it is its class's.
bool GameObject::ComponentsNeedNoRepair(bool& oneTransformFirst)
{
    uint32_t transforms = 0;
    for (uint32_t i = 0; i < m_Components.Size(); ++i)
    {
        LazyRef<Component>& reference = m_Components[i].second;
        Component* component;
        if (reference.IsResolved())
        {
            // A resolved entry still needs a registered object to pass as available.
            component = reference.GetIfResolved();
            if (component == nullptr || Object::FindByInstanceIDUnlocked(component->GetInstanceID()) == nullptr ||
                !component->IsDerivedFrom<Component>())
                return false;
        }
        else
        {
            // Woken with its batch, the game object's component is mostly the entry woken next.
            const int32_t componentID = reference.GetInstanceID();
            component = ObjectCast<Component>(
                FindByInstanceIDGuessing(componentID, ObjectOfNextWokenEntry(componentID)));
            if (component == nullptr)
                return false;
            reference.Set(component);
        }
        if (!component->IsAttachedTo(*this) || ListsComponentBefore(*component, i))
            return false;
        const int classID = component->GetCachedClassID();
        if (m_Components[i].first != classID)
        {
            m_Components[i].first = classID;
            NoteComponentSearchEdit();
        }
        transforms += IsTransformClass(classID) ? 1 : 0;
    }
    oneTransformFirst = transforms == 1 && IsTransformClass(m_Components[0].first);
    return true;
}

void GameObject::CheckConsistency()
{
    // A sound list is left as it was: only what changes it counts as an edit of searches.
    bool oneTransformFirst = false;
    if (ComponentsNeedNoRepair(oneTransformFirst))
    {
        // One transform, first, leaves the unique-transform rule nothing to do.
        if (!oneTransformFirst)
            EnsureUniqueTransform(false, false);
        return;
    }
    RepairComponents();
}

void GameObject::RepairComponents()
{
    NoteComponentSearchEdit();
    // Entries whose object is neither loaded nor loadable.
    for (uint32_t i = 0; i < m_Components.Size();)
    {
        // A live component found here stays resolved, so the pass below looks it up no more.
        LazyRef<Component>& reference = m_Components[i].second;
        Object* live = reference.IsResolved() ? nullptr : Object::FindByInstanceIDUnlocked(reference.GetInstanceID());
        if (Component* component = ObjectCast<Component>(live))
            reference.Set(component);
        if (live != nullptr || Object::IsObjectAvailable(reference.GetInstanceID()))
        {
            ++i;
            continue;
        }
        ErrorStringObjectFormat(GetInstanceID(),
                                "Component %s could not be loaded when loading game object. Cleaning up!",
                                Object::ClassIDToName(m_Components[i].first).c_str());
        m_Components.Erase(i);
    }

    for (uint32_t i = 0; i < m_Components.Size(); ++i)
        m_Components[i].second.Get();

    for (uint32_t i = 0; i < m_Components.Size();)
    {
        ComponentPair& entry = m_Components[i];
        Component* component = entry.second.Get();
        if (component == nullptr)
        {
            ErrorStringObjectFormat(GetInstanceID(), "Failed to load component (%s)! Removing it!",
                                    Object::ClassIDToName(entry.first).c_str());
            m_Components.Erase(i);
            continue;
        }
        GameObject* owner = component->GetGameObjectPtr();
        if (owner == this && ListsComponentBefore(*component, i))
        {
            // Kept twice, it would be merged with itself (and destroyed) by the transform check.
            ErrorStringObjectFormat(GetInstanceID(), "Component (%s) is listed twice. Removing it!",
                                    component->GetClassName().c_str());
            m_Components.Erase(i);
            continue;
        }
        if (owner == this)
        {
            // The class ID came from data; the component's own class is what every query relies on.
            entry.first = component->GetClassID();
            ++i;
            continue;
        }
        if (owner == nullptr)
        {
            component->SetGameObjectInternal(this);
            ErrorStringObjectFormat(GetInstanceID(),
                                    "Component (%s) has a broken GameObject reference. Fixing!",
                                    component->GetClassName().c_str());
            continue;
        }
        ErrorStringObjectFormat(GetInstanceID(), "Failed to load component (%s)! Removing it!",
                                component->GetClassName().c_str());
        component->SetHideFlags(kHideAndDontSaveFlags);
        m_Components.Erase(i);
    }

    EnsureUniqueTransform(false, false);
}

// With preferLater false a RectTransform wins over a Transform; with it the later of the two wins.
// Further transforms of the winning class merge into it.
void GameObject::EnsureUniqueTransform(bool preferLater, bool evenIfPersistent)
{
    NoteComponentSearchEdit();
    int kept = -1;
    bool conflictSettled = false;
    for (uint32_t i = 0; i < m_Components.Size();)
    {
        Component* component = m_Components[i].second.Get();
        if (component == nullptr || !IsTransformClass(component->GetClassID()))
        {
            ++i;
            continue;
        }
        if (kept < 0)
        {
            kept = int(i);
            ++i;
            continue;
        }
        if (!evenIfPersistent && IsPersistent())
            return;
        Transform& keptTransform = static_cast<Transform&>(*GetComponentAtIndex(kept));
        Transform& further = static_cast<Transform&>(*component);
        const bool keepKept = keptTransform.GetClassID() == further.GetClassID() || conflictSettled ||
                              (keptTransform.GetClassID() == kRectTransformClassID && !preferLater);
        const bool fullCopy = keptTransform.GetClassID() != further.GetClassID() && !conflictSettled;
        if (keptTransform.GetClassID() != further.GetClassID())
            conflictSettled = true;
        if (keepKept)
        {
            MoveTransformLinks(further, keptTransform, fullCopy);
            m_Components.Erase(i);
            Object::DeleteObject(&further);
            continue;
        }
        MoveTransformLinks(keptTransform, further, true);
        m_Components.Erase(uint32_t(kept));
        Object::DeleteObject(&keptTransform);
        kept = int(i) - 1;
    }

    if (kept < 0)
    {
        LogGameObjectError("Transform component could not be found on game object. Adding one!", *this);
        // Added like any component, so it is reset and woken; it also comes to the front there.
        Component* transform = AddComponentProduceForScript(*this, Transform::kClassID, nullptr, nullptr);
        kept = transform != nullptr ? GetComponentIndex(transform) : -1;
        if (kept < 0)
            return;
    }
    if (kept != 0)
        SwapComponentEntries(0, kept);
}

// Serialization

template <class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(4);
    // A clone's component list is built by the cloner.
    if ((transfer.GetOptions() & kTransferObjectCopy) == 0)
    {
        // A remapping pass decides after the walk whether its results are kept; every other
        // transfer reads or writes the list in place.
        if constexpr (TransferFunction::IsRemapping())
        {
            std::vector<ComponentPair> components(m_Components.begin(), m_Components.end());
            transfer.Transfer(components, "m_Component", kMetaLinkReference);
            if (transfer.WritesBack())
                m_Components.Assign(components.data(), components.data() + components.size());
        }
        else
            transfer.Transfer(m_Components, "m_Component", kMetaLinkReference);
        if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapping())
            NoteSearchEditOfRead(transfer.GetOptions());
    }
    TRANSFER(m_Layer);
    TransferConstantString(transfer, m_Name, "m_Name", kMetaNone, GetMemoryLabel());
    TRANSFER(m_Tag);
    TRANSFER(m_IsActive);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(GameObject)

bool GameObject::ReadStoredForm(Object& object, StoredFormReader& reader)
{
    // Transfer's fields, in its order: the components (class ID and reference each), the layer,
    // the name, the tag, the active flag.
    constexpr size_t kStoredComponentBytes = sizeof(int32_t) + sizeof(StoredReference);
    uint32_t componentCount = 0;
    const uint8_t* components = nullptr;
    GameObject& gameObject = static_cast<GameObject&>(object);
    uint32_t layer = 0;
    std::string_view name;
    uint16_t tag = 0;
    bool active = false;
    static_assert(sizeof layer == sizeof gameObject.m_Layer && sizeof tag == sizeof gameObject.m_Tag);
    if (!reader.ReadRun(componentCount, components, kStoredComponentBytes) || !reader.Read(layer) ||
        !reader.ReadAlignedString(name) || !reader.Read(tag) || !reader.ReadBool(active) || !reader.AtEnd())
        return false;
    gameObject.m_Components.resize(componentCount);
    NoteSearchEditOfRead(reader.GetOptions());
    for (uint32_t i = 0; i < componentCount; ++i)
    {
        const uint8_t* stored = components + size_t(i) * kStoredComponentBytes;
        ComponentPair& entry = gameObject.m_Components[i];
        std::memcpy(&entry.first, stored, sizeof entry.first);
        entry.second.SetInstanceID(reader.InstanceIDOf(stored + sizeof(int32_t)));
    }
    gameObject.m_Layer = layer;
    gameObject.m_Name.Create(name.data(), name.size(), gameObject.GetMemoryLabel(), reader.GetNamePool());
    gameObject.m_Tag = tag;
    gameObject.m_IsActive = active;
    return true;
}

void RegisterClassCallbacks_GameObject()
{
    RegisterClassCallbacks(GameObject::kClassID, &GameObject::RegisterClass, &CreateGameObjectLists, nullptr,
                           &CleanupGameObjectClass);
    RegisterStoredFormRead(GameObject::kClassID, &GameObject::ReadStoredForm);
}
