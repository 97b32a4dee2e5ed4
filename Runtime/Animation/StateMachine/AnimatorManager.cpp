#include "Runtime/Animation/StateMachine/AnimatorManager.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"

#include <algorithm>
#include <cmath>

namespace
{
AnimatorManager* s_AnimatorManager = nullptr;

// One Animator of an update call, with the ID that tells whether a script destroyed it since.
struct AnimatorUpdateEntry
{
    Animator* animator = nullptr;
    int32_t instanceID = 0;

    bool IsAlive() const { return Animator::FindAlive(instanceID) == animator; }
    bool HasRecords() const { return IsAlive() && animator->HasEvaluationRecords(); }
};
using AnimatorUpdateList = DynamicArray<AnimatorUpdateEntry>;

// One job group over the entries that still have their records, waited for. Without a scheduler
// (or a free group) the jobs run here, one after the other: the results are the same.
void RunAnimatorJobGroup(const AnimatorUpdateList& entries, JobFunction job)
{
    JobScheduler* scheduler = GetJobScheduler();
    const int group = scheduler != nullptr && entries.Size() > 1 ? scheduler->BeginGroup(int(entries.Size())) : -1;
    for (const AnimatorUpdateEntry& entry : entries)
    {
        if (!entry.HasRecords())
            continue;
        if (group < 0 || !scheduler->SubmitJob(group, job, entry.animator, nullptr))
            job(entry.animator);
    }
    if (group >= 0)
        scheduler->WaitForGroup(group);
}

void AppendToList(DynamicArray<Animator*>& list, Animator& animator, int32_t& index)
{
    // Capacity doubles from 1, so joining stays constant time.
    if (list.Size() == list.Capacity())
        list.Reserve(std::max<uint32_t>(1, list.Capacity() * 2));
    index = int32_t(list.Size());
    list.PushBack(&animator);
}

// The last entry takes the hole; its stored index follows.
template <class IndexOf>
void RemoveFromList(DynamicArray<Animator*>& list, int32_t& index, IndexOf indexOf)
{
    if (index < 0 || uint32_t(index) >= list.Size())
    {
        index = -1;
        return;
    }
    Animator* last = list.Back();
    list[uint32_t(index)] = last;
    indexOf(*last) = index;
    list.PopBack();
    index = -1;
}
} // namespace

void CreateAnimatorManager()
{
    if (s_AnimatorManager == nullptr)
        s_AnimatorManager = new AnimatorManager();
}

void DestroyAnimatorManager()
{
    delete s_AnimatorManager;
    s_AnimatorManager = nullptr;
}

AnimatorManager* GetAnimatorManager()
{
    return s_AnimatorManager;
}

void AnimatorFixedWriteBackHook()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->FixedWriteBackPass();
}

void AnimatorWriteBackHook()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->WriteBackPass();
}

void AnimatorControllerHook()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->ControllerPass();
}

void AnimatorFixedControllerHook()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->FixedControllerPass();
}

void AnimatorManager::AddAnimator(Animator& animator)
{
    if (!animator.GetEnabled())
        return;
    GameObject* gameObject = animator.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || animator.m_Controller.IsNull())
        return;
    if (animator.m_UpdateMode == Animator::kUpdateModeFixedStep)
        AppendToList(m_PhysicsList, animator, animator.m_PhysicsListIndex);
    else
        AppendToList(m_NormalList, animator, animator.m_NormalListIndex);
}

void AnimatorManager::RemoveAnimator(Animator& animator)
{
    if (animator.m_NormalListIndex != -1)
        RemoveFromList(m_NormalList, animator.m_NormalListIndex,
                       [](Animator& moved) -> int32_t& { return moved.m_NormalListIndex; });
    if (animator.m_PhysicsListIndex != -1)
        RemoveFromList(m_PhysicsList, animator.m_PhysicsListIndex,
                       [](Animator& moved) -> int32_t& { return moved.m_PhysicsListIndex; });
}

bool AnimatorManager::IsTimeAdvancing(float deltaTime, float timeScale, double unscaledDeltaTime)
{
    if (deltaTime > 0)
        return true;
    return std::fabs(timeScale) < 1e-6f && unscaledDeltaTime > 0;
}

void AnimatorManager::UpdatePhysicsList(bool controllerPass)
{
    const TimeManager* time = PeekTimeManager();
    if (time != nullptr && !m_PhysicsList.Empty() && time->GetFixedDeltaTime() != 0)
        UpdateAnimators(m_PhysicsList.Data(), m_PhysicsList.Size(), time->GetFixedDeltaTime(), controllerPass,
                        !controllerPass, 0);
}

void AnimatorManager::UpdateNormalList(bool controllerPass)
{
    const TimeManager* time = PeekTimeManager();
    if (time != nullptr && !m_NormalList.Empty() &&
        IsTimeAdvancing(time->GetDeltaTime(), time->GetTimeScale(), time->GetUnscaledDeltaTime()))
        UpdateAnimators(m_NormalList.Data(), m_NormalList.Size(), time->GetDeltaTime(), controllerPass,
                        !controllerPass, float(time->GetUnscaledDeltaTime()));
}

void AnimatorManager::FixedControllerPass()
{
    UpdatePhysicsList(true);
}

void AnimatorManager::FixedWriteBackPass()
{
    UpdatePhysicsList(false);
}

void AnimatorManager::ControllerPass()
{
    UpdateNormalList(true);
}

void AnimatorManager::WriteBackPass()
{
    UpdateNormalList(false);
}

void AnimatorManager::UpdateAnimators(Animator* const* animators, uint32_t count, float deltaTime, bool controllerPass,
                                      bool writePass, float unscaledDeltaTime)
{
    // The caller's list may change under the scripts this calls: the Animators are taken first, by
    // pointer and ID.
    AnimatorUpdateList all(kMemAnimation);
    all.Reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        if (animators[i] != nullptr)
            all.PushBack({animators[i], animators[i]->GetInstanceID()});

    if (controllerPass)
    {
        AnimatorUpdateList bound(kMemAnimation);
        bound.Reserve(all.Size());
        for (const AnimatorUpdateEntry& entry : all)
            if (entry.IsAlive() && entry.animator->PrepareForUpdate())
                bound.PushBack(entry);
        for (const AnimatorUpdateEntry& entry : bound)
            if (entry.IsAlive())
                entry.animator->SetFrameTime(deltaTime, unscaledDeltaTime);
        RunAnimatorJobGroup(bound, &Animator::EvaluateControllerJob);
        for (const AnimatorUpdateEntry& entry : bound)
            if (entry.HasRecords())
                entry.animator->FireAnimationEvents();
        for (const AnimatorUpdateEntry& entry : bound)
            if (entry.HasRecords())
                entry.animator->ApplyMotion();
    }

    if (writePass)
    {
        AnimatorUpdateList visible(kMemAnimation), humanoid(kMemAnimation);
        visible.Reserve(all.Size());
        humanoid.Reserve(all.Size());
        uint32_t layerCount = 0;
        for (const AnimatorUpdateEntry& entry : all)
        {
            if (!entry.IsAlive() || !entry.animator->IsBound() || !entry.animator->IsVisible())
                continue;
            Animator& animator = *entry.animator;
            bool* flags = animator.PassFlags();
            if (flags == nullptr)
                continue; // nothing evaluated to write
            visible.PushBack(entry);
            if (animator.IsHumanoid())
            {
                humanoid.PushBack(entry);
                flags[Animator::kHumanPassFlag] = true;
            }
            flags[Animator::kWriteBackFlag] = true;
            if (const auto* controller = animator.m_Runtime.m_ControllerConstant)
                layerCount = std::max(layerCount, controller->m_LayerArray.Size());
        }
        RunAnimatorJobGroup(humanoid, &Animator::EvaluateHumanPoseJob);
        RunAnimatorJobGroup(humanoid, &Animator::RetargetPoseJob);
        RunAnimatorJobGroup(humanoid, &Animator::WriteTransformsJob);
        // Each IK layer sends "OnAnimatorIK" to the humanoids whose layer asks for it; their goals
        // are solved and their poses retargeted and written again after it.
        for (uint32_t layer = 0; layer < layerCount; ++layer)
        {
            for (const AnimatorUpdateEntry& entry : humanoid)
            {
                if (!entry.HasRecords())
                    continue;
                const auto* controller = entry.animator->m_Runtime.m_ControllerConstant;
                const bool ikLayer = controller != nullptr && layer < controller->m_LayerArray.Size() &&
                                     controller->m_LayerArray[layer]->m_IKPass;
                if (ikLayer)
                    entry.animator->SendAnimatorIK(int32_t(layer));
                // The handler may have cleared the records (and with them the flags).
                if (!entry.HasRecords())
                    continue;
                if (bool* flags = entry.animator->PassFlags())
                    flags[Animator::kHumanPassFlag] = flags[Animator::kWriteBackFlag] = ikLayer;
            }
            RunAnimatorJobGroup(humanoid, &Animator::RetargetPoseJob);
            RunAnimatorJobGroup(humanoid, &Animator::WriteTransformsJob);
        }
        RunAnimatorJobGroup(visible, &Animator::WriteTransformsJob);
        for (const AnimatorUpdateEntry& entry : visible)
        {
            if (!entry.HasRecords())
                continue;
            GameObject* gameObject = entry.animator->GetGameObjectPtr();
            if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
                entry.animator->FinishWriteBack(deltaTime);
        }
    }
}
