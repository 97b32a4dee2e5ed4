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

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int queueIndex)
{
    QueueLists& lists = m_Queues.try_emplace(queueIndex).first->second;
    lists.pending.PushBack(node);
}

size_t BaseBehaviourManager::CountMembers() const
{
    size_t count = 0;
    for (const auto& [queueIndex, lists] : m_Queues)
        count += lists.live.Count() + lists.pending.Count();
    return count;
}

void BaseBehaviourManager::RunUpdates(void (Behaviour::*operation)())
{
    for (auto& [queueIndex, lists] : m_Queues)
        lists.live.SpliceBack(lists.pending);
    // Map nodes stay put when a member joins a new queue index during the pass. Members that join
    // go to the pending lists, so the pass runs only those that were live when it began; one that
    // leaves before its turn is skipped.
    const auto visitAll = [this](auto call) {
        for (auto& [queueIndex, lists] : m_Queues)
            lists.live.VisitAllowingRemoval(call);
    };
    // A plain virtual call for the three passes the managers run: cheaper than through the pointer.
    if (operation == &Behaviour::Update)
        visitAll([](Behaviour* behaviour) { behaviour->Update(); });
    else if (operation == &Behaviour::FixedUpdate)
        visitAll([](Behaviour* behaviour) { behaviour->FixedUpdate(); });
    else if (operation == &Behaviour::LateUpdate)
        visitAll([](Behaviour* behaviour) { behaviour->LateUpdate(); });
    else
        visitAll([operation](Behaviour* behaviour) { (behaviour->*operation)(); });
}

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
