#include "Runtime/Animation/AnimatorOverrideController.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AnimatorOverrideController)

AnimatorOverrideController::AnimatorOverrideController(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

// The base node unlinks and the entries go before the base class tells the users once more.
AnimatorOverrideController::~AnimatorOverrideController()
{
    ClearAnimationSetBindings();
}

RuntimeAnimatorController* AnimatorOverrideController::GetBaseController() const
{
    RuntimeAnimatorController* base = m_Controller.Resolve();
    RuntimeAnimatorController* link = base;
    for (int hop = 0; hop < kMaxBaseChain; ++hop)
    {
        const auto* chained = ObjectCast<AnimatorOverrideController>(link);
        if (chained == nullptr)
            return base; // null, or the controller that owns the constant
        if (chained == this)
            return nullptr;
        link = chained->m_Controller.Resolve();
    }
    return nullptr;
}

void AnimatorOverrideController::LinkBase() const
{
    RuntimeAnimatorController* base = GetBaseController();
    if (base == nullptr)
        m_BaseNode.Clear();
    else if (m_BaseNode.GetTarget() != &base->GetUserList())
        m_BaseNode.SetTarget(base->GetUserList());
}

void AnimatorOverrideController::RefreshLinks() const
{
    LinkBase();
    if (m_ClipLinksStale)
    {
        m_ClipLinksStale = false;
        // Relinking only rewrites the links, never what the controller stores.
        const_cast<AnimatorOverrideController*>(this)->LinkClipUsers();
    }
}

// Asked for by an Animator as it binds: the links are made good first, so that a base loaded
// after the override, or a base whose clips changed, reaches the Animator with its next change.
const corvalt::animation::ControllerConstant* AnimatorOverrideController::GetControllerConstant() const
{
    RefreshLinks();
    const RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->GetControllerConstant() : nullptr;
}

std::string AnimatorOverrideController::StringFromID(uint32_t id) const
{
    const RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->StringFromID(id) : std::string();
}

std::vector<PPtr<AnimationClip>> AnimatorOverrideController::GetBaseClips() const
{
    const RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->GetAnimationClips() : std::vector<PPtr<AnimationClip>>();
}

const AnimationClipOverride*
AnimatorOverrideController::FindOverride(const PPtr<AnimationClip>& original) const
{
    for (const AnimationClipOverride& entry : m_Clips)
        if (entry.m_OriginalClip.GetInstanceID() == original.GetInstanceID())
            return &entry;
    return nullptr;
}

std::vector<PPtr<AnimationClip>> AnimatorOverrideController::BuildClipList(bool onlyResolvedOverrides) const
{
    std::vector<PPtr<AnimationClip>> clips = GetBaseClips();
    for (PPtr<AnimationClip>& clip : clips)
    {
        // A null original never names a base clip: an empty slot plays as it is.
        if (clip.IsNull())
            continue;
        if (const AnimationClipOverride* entry = FindOverride(clip))
            if (!onlyResolvedOverrides || entry->m_OverrideClip.Resolve() != nullptr)
                clip = entry->m_OverrideClip;
    }
    return clips;
}

std::vector<PPtr<AnimationClip>> AnimatorOverrideController::GetAnimationClips() const
{
    return BuildClipList(true);
}

// An entry whose override is missing leaves its position unwatched: the clip it plays instead is
// the base's, whose changes reach the Animators through the base.
std::vector<PPtr<AnimationClip>> AnimatorOverrideController::GetWatchedClips() const
{
    return BuildClipList(false);
}

void AnimatorOverrideController::AfterLoad(int)
{
    m_ClipLinksStale = true;
    RefreshLinks();
    NotifyUsers(kMsgOnDidModifyAnimatorController);
}

void AnimatorOverrideController::SetBaseController(RuntimeAnimatorController* controller)
{
    NotifyUsers(kMsgOnDidModifyAnimatorController);
    ClearAnimationSetBindings();
    m_Controller = controller;
    m_ClipLinksStale = true;
    RefreshLinks();
}

void AnimatorOverrideController::SetOverrides(const std::vector<AnimationClipOverride>& overrides)
{
    NotifyUsers(kMsgOnDidModifyAnimatorController);
    ClearAnimationSetBindings();
    m_Clips.Clear();
    m_Clips.Reserve(uint32_t(overrides.size()));
    for (const AnimationClipOverride& entry : overrides)
        m_Clips.PushBack(entry);
    m_ClipLinksStale = true;
    RefreshLinks();
}

void AnimatorOverrideController::HandleSourceModified()
{
    // The Animators hold the base's constant and the clips' curves: they let go before either goes.
    // The links are not rewritten here, inside the sender's walk of its users, but at the next bind.
    m_ClipLinksStale = true;
    NotifyUsers(kMsgOnDidModifyAnimatorController);
    ClearAnimationSetBindings();
}

template <class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsReading())
    {
        NotifyUsers(kMsgOnDidModifyAnimatorController);
        ClearAnimationSetBindings();
    }
    TRANSFER(m_Controller);
    TRANSFER(m_Clips);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(AnimatorOverrideController)

namespace
{
void ForwardOverrideSourceChange(Object* receiver, int, MessageData&)
{
    static_cast<AnimatorOverrideController*>(receiver)->HandleSourceModified();
}

void InitializeAnimatorOverrideControllerClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
        for (const MessageIdentifier* message : {&kMsgOnDidModifyAnimatorController, &kMsgOnDidModifyMotion})
            registry->RegisterHandler(AnimatorOverrideController::kClassID, *message,
                                      &ForwardOverrideSourceChange, 0);
}
} // namespace

void RegisterClassCallbacks_AnimatorOverrideController()
{
    RegisterClassCallbacks(AnimatorOverrideController::kClassID, &AnimatorOverrideController::RegisterClass,
                           &InitializeAnimatorOverrideControllerClass, nullptr, nullptr);
}
