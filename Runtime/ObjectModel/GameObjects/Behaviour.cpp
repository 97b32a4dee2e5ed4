#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"


namespace
{
const uint32_t kMetaEnabledFlag = 0x101;

BaseBehaviourManager* s_BehaviourManager = nullptr;
BaseBehaviourManager* s_FixedBehaviourManager = nullptr;
BaseBehaviourManager* s_LateBehaviourManager = nullptr;
BaseBehaviourManager* s_UpdateManager = nullptr;

void CreateBehaviourManagers()
{
    s_BehaviourManager = new BehaviourManager();
    s_FixedBehaviourManager = new FixedBehaviourManager();
    s_LateBehaviourManager = new LateBehaviourManager();
    s_UpdateManager = new UpdateManager();
}

void DestroyBehaviourManagers()
{
    for (BaseBehaviourManager** manager :
         {&s_BehaviourManager, &s_FixedBehaviourManager, &s_LateBehaviourManager, &s_UpdateManager})
    {
        delete *manager;
        *manager = nullptr;
    }
}
}

BaseBehaviourManager* GetBehaviourManager()
{
    return s_BehaviourManager;
}

BaseBehaviourManager* GetFixedBehaviourManager()
{
    return s_FixedBehaviourManager;
}

BaseBehaviourManager* GetLateBehaviourManager()
{
    return s_LateBehaviourManager;
}

BaseBehaviourManager* GetUpdateManager()
{
    return s_UpdateManager;
}

void BehaviourListNode::RemoveFromList()
{
    if (m_Array != nullptr)
        m_Array->Remove(*this);
}

void BehaviourListNode::SetUpdateCall(const BehaviourUpdateCall& call)
{
    if (m_Array != nullptr)
        m_Array->SetCall(*this, call);
}

BehaviourUpdateArray::~BehaviourUpdateArray()
{
    for (Entry& entry : m_Entries)
    {
        if (entry.node != nullptr)
            entry.node->m_Array = nullptr;
    }
}

BehaviourUpdateCall BehaviourUpdateArray::Resolve(const BehaviourUpdateCall& call, const BehaviourListNode& node)
{
    return call.function != nullptr ? call : BehaviourUpdateCall{nullptr, node.GetOwner(), nullptr};
}

void BehaviourUpdateArray::PushBack(BehaviourListNode& node, const BehaviourUpdateCall& call)
{
    node.RemoveFromList();
    node.m_Array = this;
    node.m_Index = m_Entries.size();
    m_Entries.push_back({Resolve(call, node), &node});
}

void BehaviourUpdateArray::SetCall(BehaviourListNode& node, const BehaviourUpdateCall& call)
{
    m_Entries[node.m_Index].call = Resolve(call, node);
}

void BehaviourUpdateArray::Remove(BehaviourListNode& node)
{
    m_Entries[node.m_Index] = Entry{};
    node.m_Array = nullptr;
    ++m_Holes;
    // Holes cost a pass nothing but a test; keep them from outgrowing the members between passes.
    if (m_Walks == 0 && m_Holes * 2 > m_Entries.size())
        CloseHoles();
}

void BehaviourUpdateArray::CloseHoles()
{
    if (m_Holes == 0 || m_Walks != 0)
        return;
    size_t kept = 0;
    for (Entry& entry : m_Entries)
    {
        if (entry.node == nullptr)
            continue;
        entry.node->m_Index = kept;
        m_Entries[kept++] = entry;
    }
    m_Entries.resize(kept);
    m_Holes = 0;
}

void BehaviourUpdateArray::TakeAllFrom(BehaviourUpdateArray& other)
{
    CloseHoles();
    for (Entry& entry : other.m_Entries)
    {
        if (entry.node == nullptr)
            continue;
        entry.node->m_Array = this;
        entry.node->m_Index = m_Entries.size();
        m_Entries.push_back(entry);
    }
    other.m_Entries.clear();
    other.m_Holes = 0;
}

template <void (Behaviour::*Operation)()>
void BehaviourUpdateArray::Walk()
{
    struct WalkScope
    {
        int& walks;
        explicit WalkScope(int& count) : walks(count) { ++walks; }
        ~WalkScope() { --walks; }
    } scope(m_Walks);
    // Members that join meanwhile are appended past the end (a nested walk may move them here);
    // the array may grow, so each entry is read afresh by index.
    const size_t end = m_Entries.size();
    for (size_t i = 0; i < end; ++i)
    {
        const BehaviourUpdateCall call = m_Entries[i].call;
        try
        {
            if (call.function != nullptr)
                call.function(call.target, call.data);
            else if (call.target != nullptr)
                (static_cast<Behaviour*>(call.target)->*Operation)();
        }
        catch (...)
        {
            if (call.exceptionHandler == nullptr)
                throw;
            call.exceptionHandler(call.target, call.data);
        }
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int queueIndex, const BehaviourUpdateCall& call)
{
    QueueArrays& arrays = m_Queues[queueIndex];
    arrays.pending.PushBack(node, call);
}

size_t BaseBehaviourManager::CountMembers() const
{
    size_t count = 0;
    for (const auto& [queueIndex, arrays] : m_Queues)
        count += arrays.live.CountMembers() + arrays.pending.CountMembers();
    return count;
}

template <void (Behaviour::*Operation)()>
void BaseBehaviourManager::RunUpdates()
{
    for (auto& [queueIndex, arrays] : m_Queues)
        arrays.live.TakeAllFrom(arrays.pending);
    // Map nodes stay put when a member joins a new queue index during the pass.
    for (auto& [queueIndex, arrays] : m_Queues)
        arrays.live.template Walk<Operation>();
}

template void BaseBehaviourManager::RunUpdates<&Behaviour::Update>();
template void BaseBehaviourManager::RunUpdates<&Behaviour::FixedUpdate>();
template void BaseBehaviourManager::RunUpdates<&Behaviour::LateUpdate>();

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Behaviour)

Behaviour::Behaviour(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

void Behaviour::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    UpdateManagerMembership(IsActiveInHierarchy());
}

void Behaviour::Deactivate(int)
{
    if (!m_AddedToManager)
        return;
    m_AddedToManager = false;
    RemoveFromManager();
}

void Behaviour::Update()
{
}

void Behaviour::FixedUpdate()
{
}

void Behaviour::LateUpdate()
{
}

void Behaviour::AddToManager()
{
}

void Behaviour::RemoveFromManager()
{
}

void Behaviour::SetEnabled(bool enabled)
{
    if (GetEnabled() == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateManagerMembership(IsActiveInHierarchy());
}

void Behaviour::UpdateManagerMembership(bool active)
{
    const bool join = active && GetEnabled();
    if (join == m_AddedToManager)
        return;
    m_AddedToManager = join;
    if (join)
        AddToManager();
    else
        RemoveFromManager();
}

template <class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaEnabledFlag);
    transfer.Align();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Behaviour)
OVRIN_INSTANTIATE_TRANSFER(Behaviour)

void RegisterClassCallbacks_Behaviour()
{
    RegisterClassCallbacks(Behaviour::kClassID, &Behaviour::RegisterClass, &CreateBehaviourManagers, nullptr,
                           &DestroyBehaviourManagers);
}
