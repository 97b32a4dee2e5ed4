#include "Runtime/Animation/AnimatorController.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>

OVRIN_IMPLEMENT_OBJECT_CLASS(AnimatorController)

namespace
{
// A stored size is a hint for one block, believed only as far as the stream could fill it.
constexpr size_t kBlobBytesPerStreamByte = 4;
constexpr size_t kEmptyConstantBytes = 256;
} // namespace

AnimatorController::AnimatorController(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

AnimatorController::~AnimatorController()
{
    m_Controller = nullptr;
    m_BlobAllocator.Reset();
}

std::string AnimatorController::StringFromID(uint32_t id) const
{
    const auto found = m_TOS.find(id);
    return found != m_TOS.end() ? found->second : std::string();
}

void AnimatorController::SetControllerConstant(corvalt::animation::ControllerConstant* constant, uint32_t size)
{
    m_Controller = constant;
    m_ControllerSize = size;
    CheckConstant();
}

void AnimatorController::CheckConstant()
{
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
void AnimatorController::TransferConstant(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsWriting())
    {
        corvalt::BlobTransferScope scope(&m_BlobAllocator, GetInstanceID(), GetName());
        if (m_Controller == nullptr)
        {
            size_t reserved = m_ControllerSize;
            if constexpr (TransferFunction::IsReading())
                reserved = std::min(reserved, kEmptyConstantBytes + kBlobBytesPerStreamByte *
                                                                        transfer.GetCachedReader().GetBytesLeftInRange());
            else
                reserved = std::min(reserved, kEmptyConstantBytes);
            m_BlobAllocator.Reserve(reserved);
            m_Controller = scope.Create<corvalt::animation::ControllerConstant>();
        }
        if (m_Controller != nullptr)
            transfer.Transfer(*m_Controller, "m_Controller");
        else
        {
            corvalt::animation::ControllerConstant standIn;
            transfer.Transfer(standIn, "m_Controller");
        }
    }
    else if constexpr (TransferFunction::IsBuildingTypeTree())
    {
        corvalt::animation::ControllerConstant standIn;
        transfer.Transfer(standIn, "m_Controller");
    }
}

template <class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsReading())
    {
        // A read replaces the constant: its old records stay in the allocator until it resets.
        m_Controller = nullptr;
        m_BlobAllocator.Reset();
    }
    TRANSFER(m_ControllerSize);
    TransferConstant(transfer);
    TRANSFER(m_TOS);
    TRANSFER(m_AnimationClips);
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        CheckConstant();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(AnimatorController)

void RegisterClassCallbacks_AnimatorController()
{
    RegisterClassCallbacks(AnimatorController::kClassID, &AnimatorController::RegisterClass, nullptr, nullptr, nullptr);
}
