/*
 * Keeps the single manager that updates Animation components, and gives networking access to their
 * states by index. Create and Destroy install and remove the manager together with the network
 * provider. Update picks the physics or the frame list, and UpdateList moves that list's nodes to
 * a local head, then returns each to its list just before updating its owner, so components may
 * join, leave or move while the walk runs.
 */
#include "Runtime/Animation/Legacy/AnimationManager.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/BaseClasses/IAnimationStateNetworkProvider.h"

#include <algorithm>

namespace
{
AnimationManager* s_AnimationManager = nullptr;

// Legacy networking's reader and writer of the components' states. A count beyond the states is
// cut to them.
class AnimationStateNetworkProvider : public IAnimationStateNetworkProvider
{
public:
    int GetStateCount(Object& object) override
    {
        Animation* animation = ObjectCast<Animation>(&object);
        return animation != nullptr ? animation->GetStateCount() : 0;
    }
    void ReadStates(Object& object, AnimationNetworkState* records, int count) override
    {
        const int states = std::min(count, GetStateCount(object));
        // For an object that is not an Animation the state count is 0, so the loop does not run
        // and this reference goes unused.
        Animation& animation = static_cast<Animation&>(object);
        for (int i = 0; i < states; ++i)
        {
            const AnimationState& state = *animation.GetStateAtIndex(i);
            records[i] = AnimationNetworkState{state.GetEnabled(), state.GetWeight(), float(state.GetTime())};
        }
    }
    void WriteStates(Object& object, const AnimationNetworkState* records, int count) override
    {
        const int states = std::min(count, GetStateCount(object));
        Animation& animation = static_cast<Animation&>(object);
        for (int i = 0; i < states; ++i)
        {
            AnimationState& state = *animation.GetStateAtIndex(i);
            state.SetEnabled(records[i].enabled);
            state.SetWeight(records[i].weight);
            state.SetTime(records[i].time);
        }
    }
};
}

AnimationManager* GetAnimationManager()
{
    return s_AnimationManager;
}

AnimationManager::~AnimationManager()
{
    // The nodes belong to the components and may outlive the manager. The heads' own destructors
    // would take out only the heads, leaving those nodes chained together and still reporting that
    // they are linked.
    while (m_FrameList.IsLinked())
        m_FrameList.next->Unlink();
    while (m_PhysicsList.IsLinked())
        m_PhysicsList.next->Unlink();
}

void AnimationManager::Create()
{
    if (s_AnimationManager != nullptr)
        return;
    s_AnimationManager = new AnimationManager();
    SetIAnimationStateNetworkProvider(new AnimationStateNetworkProvider());
}

void AnimationManager::Destroy()
{
    delete s_AnimationManager;
    s_AnimationManager = nullptr;
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    // Unregistered before it is deleted, so the registration does not point at a deleted provider.
    SetIAnimationStateNetworkProvider(nullptr);
    delete provider;
}

void AnimationManager::Update()
{
    AnimationManager* manager = GetAnimationManager();
    if (manager == nullptr)
        return;
    const TimeManager* time = PeekTimeManager();
    const bool fixedStep = time != nullptr && time->IsUsingFixedTimeStep();
    manager->UpdateList(fixedStep ? manager->m_PhysicsList : manager->m_FrameList, GetPolledTime().GetCurTime());
}

void AnimationManager::UpdateList(AnimationManagerNode& list, double time)
{
    // The walk takes the list apart first: a component that leaves (or moves) during another's
    // update is no longer in the local list, one that joins waits for the next call.
    AnimationManagerNode local;
    while (list.IsLinked())
        local.PushBack(*list.next);
    try
    {
        while (local.IsLinked())
        {
            AnimationManagerNode& node = *local.next;
            // Relinked before the call, which also takes the node off the local list, so the loop
            // moves on whatever the update does. The update may unlink or destroy the component,
            // so node is not used afterwards.
            list.PushBack(node);
            node.owner->UpdateAnimation(time);
        }
    }
    catch (...)
    {
        // Nodes not reached yet end in no list, rather than chained to one another once the local
        // head is gone.
        while (local.IsLinked())
            local.next->Unlink();
        throw;
    }
}
