#include "Runtime/Animation/RuntimeAnimatorController.h"

#include "Runtime/Animation/Binding/AnimationSetBindings.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(RuntimeAnimatorController)

RuntimeAnimatorController::RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_SetBindingsAllocator(label)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController()
{
    ClearAnimationSetBindings();
    NotifyUsers(kMsgOnDidModifyAnimatorController);
    m_ClipLinks.Clear();
    m_Users.Clear();
}

void RuntimeAnimatorController::LinkClipUsers()
{
    const std::vector<PPtr<AnimationClip>> clips = GetWatchedClips();
    m_ClipLinks.Clear();
    m_ClipLinks.Reserve(uint32_t(clips.size()));
    for (const PPtr<AnimationClip>& reference : clips)
        if (AnimationClip* clip = reference.Resolve()) // may load the clip
            clip->AddUser(m_ClipLinks);
}

const corvalt::animation::AnimationSetBindings* RuntimeAnimatorController::GetAnimationSetBindings()
{
    if (m_SetBindings == nullptr)
        if (const corvalt::animation::ControllerConstant* constant = GetControllerConstant())
            m_SetBindings = corvalt::animation::AnimationSetBindings::Create(constant, GetAnimationClips(),
                                                                             m_SetBindingsAllocator);
    return m_SetBindings;
}

void RuntimeAnimatorController::ClearAnimationSetBindings()
{
    corvalt::animation::AnimationSetBindings::Destroy(m_SetBindings, m_SetBindingsAllocator);
    m_SetBindings = nullptr;
}

void RuntimeAnimatorController::NotifyUsers(const MessageIdentifier& message)
{
    m_Users.NotifyAll(message);
}

void RegisterClassCallbacks_RuntimeAnimatorController()
{
    RegisterClassCallbacks(RuntimeAnimatorController::kClassID, &RuntimeAnimatorController::RegisterClass, nullptr, nullptr, nullptr);
}
