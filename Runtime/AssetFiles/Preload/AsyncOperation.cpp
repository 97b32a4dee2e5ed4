#include "Runtime/AssetFiles/Preload/AsyncOperation.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

void AsyncOperation::Release()
{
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
    Object* owner = m_OwnerInstanceID != 0 ? Object::FindOrLoadByInstanceID(m_OwnerInstanceID) : nullptr;
    if (owner != nullptr)
        m_Completion(owner, m_UserData);
    if (m_Cleanup != nullptr)
        m_Cleanup(m_UserData);
    m_Completion = nullptr;
}

void AsyncOperation::CancelCompletion()
{
    if (m_Completion == nullptr)
        return;
    if (m_Cleanup != nullptr)
        m_Cleanup(m_UserData);
    m_Completion = nullptr;
}

void PreloadManagerOperation::FinishOperation()
{
    // Both stores are sequentially consistent: a full barrier lies between them.
    m_Progress.store(1.0f, std::memory_order_seq_cst);
    m_Done.store(true, std::memory_order_seq_cst);
}
