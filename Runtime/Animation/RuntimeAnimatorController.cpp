#include "Runtime/Animation/RuntimeAnimatorController.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(RuntimeAnimatorController)

RuntimeAnimatorController::RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController()
{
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

void RuntimeAnimatorController::NotifyUsers(const MessageIdentifier& message)
{
    m_Users.NotifyAll(message);
}

void RegisterClassCallbacks_RuntimeAnimatorController()
{
    RegisterClassCallbacks(RuntimeAnimatorController::kClassID, &RuntimeAnimatorController::RegisterClass, nullptr, nullptr, nullptr);
}
