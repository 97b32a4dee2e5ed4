/*
 * Ties the life of a state machine constant, held in a blob allocator, to the Animators and
 * bindings that use it. The destructor, both setters and a reading transfer follow one order:
 * notify the users, clear the bindings, and only then replace or free the data. CheckConstant runs
 * after each replacement of the constant and decides whether GetControllerConstant answers it or
 * null. AfterLoad links the clips and builds the bindings, and a later clip change arrives as a
 * message that takes the same notify-then-clear path.
 */
#include "Runtime/Animation/AnimatorController.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AnimatorController)

AnimatorController::AnimatorController(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

AnimatorController::~AnimatorController()
{
    // The Animators drop their records while the constant still exists.
    NotifyUsers(kMsgOnDidModifyAnimatorController);
    ClearAnimationSetBindings();
    m_Controller = nullptr;
    m_BlobAllocator.Reset();
}

std::string AnimatorController::StringFromID(uint32_t id) const
{
    // The lookup uses find, so asking for an unknown id adds no entry to the map; the answer is
    // then an empty string.
    const auto found = m_TOS.find(id);
    return found != m_TOS.end() ? found->second : std::string();
}

void AnimatorController::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // This tests the stored pointer, not the refusal flag, so a refused constant passes too.
    // Bindings that already exist make both steps unnecessary.
    if (m_Controller != nullptr && !HasAnimationSetBindings())
    {
        LinkClipUsers();
        GetAnimationSetBindings();
    }
}

void AnimatorController::SetAnimationClips(std::vector<PPtr<AnimationClip>> clips)
{
    NotifyUsers(kMsgOnDidModifyAnimatorController);
    ClearAnimationSetBindings();
    // The new list must be in place before the relinking, because GetWatchedClips answers from it.
    m_AnimationClips = std::move(clips);
    LinkClipUsers();
}

void AnimatorController::SetControllerConstant(corvalt::animation::ControllerConstant* constant, uint32_t size)
{
    NotifyUsers(kMsgOnDidModifyAnimatorController);
    ClearAnimationSetBindings();
    // Nothing is freed here: the old constant's memory stays in the blob allocator until that
    // resets.
    m_Controller = constant;
    m_ControllerSize = size;
    CheckConstant();
}

void AnimatorController::CheckConstant()
{
    // Cleared before the null test, so that a refusal of an earlier constant does not stick to a
    // missing or sound successor.
    m_Refused = false;
    if (m_Controller == nullptr)
        return;
    if (const char* fault = corvalt::animation::FindControllerConstantFault(*m_Controller))
    {
        m_Refused = true;
        ErrorStringObjectFormat(GetInstanceID(),
                                "Animator Controller '%s' holds a damaged state machine constant (%s); "
                                "its Animators stay unbound",
                                GetName(), fault);
    }
}

template <class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsReading())
    {
        // A read replaces the constant and everything it reached: no user may still hold it.
        NotifyUsers(kMsgOnDidModifyAnimatorController);
        ClearAnimationSetBindings();
        m_Controller = nullptr;
        m_BlobAllocator.Reset();
    }
    // The size goes first because the blob transfer below takes it as an argument. The order of
    // these fields is the stored layout.
    TRANSFER(m_ControllerSize);
    corvalt::TransferBlobRoot(transfer, m_BlobAllocator, m_Controller, m_ControllerSize, GetInstanceID(), GetName(),
                              "m_Controller");
    TRANSFER(m_TOS);
    TRANSFER(m_AnimationClips);
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        CheckConstant();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(AnimatorController)

namespace
{
// A clip of the controller changed: its Animators rebind, and the bindings, which point into the
// clip, are built anew at the next request.
void ForwardClipChangeToAnimators(Object* receiver, int, MessageData&)
{
    auto* controller = static_cast<AnimatorController*>(receiver);
    controller->NotifyUsers(kMsgOnDidModifyAnimatorController);
    controller->ClearAnimationSetBindings();
}

void InitializeAnimatorControllerClass()
{
    // Without a registry no handler is installed, and a changed clip then does not reach this
    // class's users through the forwarder.
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(AnimatorController::kClassID, kMsgOnDidModifyMotion, &ForwardClipChangeToAnimators, 0);
}
} // namespace

void RegisterClassCallbacks_AnimatorController()
{
    RegisterClassCallbacks(AnimatorController::kClassID, &AnimatorController::RegisterClass,
                           &InitializeAnimatorControllerClass, nullptr, nullptr);
}
