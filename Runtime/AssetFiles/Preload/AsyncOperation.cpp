/*
 * Counts the references to an operation and consumes its completion callback through either
 * InvokeCompletion or CancelCompletion. Both copy the fields to locals and clear them before
 * calling out, so a repeated or nested call finds nothing to run unless a new callback has been
 * set meanwhile.
 */
#include "Runtime/AssetFiles/Preload/AsyncOperation.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

void AsyncOperation::Release()
{
    // fetch_sub returns the count before the subtraction: a count of 1 gives 1 - 1 == 0 and
    // deletes, a count of 2 gives 1 and does not.
    if (m_ReferenceCount.fetch_sub(1) - 1 == 0)
        delete this;
}

void AsyncOperation::SetCompletionCallback(CompletionFunction completion, Object* behaviour, void* userData,
                                           CleanupFunction cleanup)
{
    m_Completion = completion;
    m_OwnerInstanceID = behaviour != nullptr ? behaviour->GetInstanceID() : 0;
    m_UserData = userData;
    m_Cleanup = cleanup;
}

void AsyncOperation::InvokeCompletion()
{
    if (m_Completion == nullptr)
        return;
    const CompletionFunction completion = m_Completion;
    const CleanupFunction cleanup = m_Cleanup;
    void* const userData = m_UserData;
    const int32_t ownerInstanceID = m_OwnerInstanceID;
    SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
    // Keeps this object alive while the functions run; the matching Release may delete it, so no
    // member may be touched after that.
    Retain();
    Object* owner = ownerInstanceID != 0 ? Object::FindOrLoadByInstanceID(ownerInstanceID) : nullptr;
    if (owner != nullptr)
        completion(owner, userData);
    // Runs even when the owner is gone and the completion was skipped, so userData still reaches
    // its cleanup.
    if (cleanup != nullptr)
        cleanup(userData);
    Release();
}

void AsyncOperation::CancelCompletion()
{
    if (m_Completion == nullptr)
        return;
    const CleanupFunction cleanup = m_Cleanup;
    void* const userData = m_UserData;
    SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
    if (cleanup != nullptr)
        cleanup(userData);
}

void PreloadManagerOperation::FinishOperation()
{
    // Both stores are sequentially consistent: a full barrier lies between them.
    m_Progress.store(1.0f, std::memory_order_seq_cst);
    m_Done.store(true, std::memory_order_seq_cst);
}
