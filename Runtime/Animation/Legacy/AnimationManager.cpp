#include "Runtime/Animation/Legacy/AnimationManager.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/GameManagers/Time/TimeManager.h"

namespace
{
AnimationManager* s_AnimationManager = nullptr;
}

AnimationManager* GetAnimationManager()
{
    return s_AnimationManager;
}

AnimationManager::~AnimationManager()
{
    while (m_FrameList.IsLinked())
        m_FrameList.next->Unlink();
    while (m_PhysicsList.IsLinked())
        m_PhysicsList.next->Unlink();
}

void AnimationManager::Create()
{
    if (s_AnimationManager == nullptr)
        s_AnimationManager = new AnimationManager();
}

void AnimationManager::Destroy()
{
    delete s_AnimationManager;
    s_AnimationManager = nullptr;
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
            list.PushBack(node);
            node.owner->UpdateAnimation(time);
        }
    }
    catch (...)
    {
        while (local.IsLinked())
            local.next->Unlink();
        throw;
    }
}
