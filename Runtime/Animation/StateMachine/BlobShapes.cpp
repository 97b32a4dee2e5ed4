/*
 * Tracks the innermost blob transfer scope of each thread as a linked chain: a scope makes itself
 * current when built and puts the outer one back when destroyed, so scopes must end in reverse
 * order.
 */
#include "Runtime/Animation/StateMachine/BlobShapes.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

namespace corvalt
{
namespace
{
// Blob passes of one object run on one thread (the main or the loading thread).
thread_local BlobTransferScope* t_CurrentBlobTransferScope = nullptr;
}

// The name is kept as a pointer, so its string must outlive the scope.
BlobTransferScope::BlobTransferScope(memory::Allocator* allocator, int32_t instanceID, const char* objectName)
    : m_Allocator(allocator), m_InstanceID(instanceID), m_ObjectName(objectName != nullptr ? objectName : ""),
      m_Outer(t_CurrentBlobTransferScope)
{
    t_CurrentBlobTransferScope = this;
}

BlobTransferScope::~BlobTransferScope()
{
    t_CurrentBlobTransferScope = m_Outer;
}

BlobTransferScope* BlobTransferScope::Current()
{
    return t_CurrentBlobTransferScope;
}

void BlobTransferScope::ReportDamagedCount(const char* fieldName, uint32_t count)
{
    if (m_Reported)
        return;
    // Set before logging; later damaged counts in this scope stay silent.
    m_Reported = true;
    ErrorStringObjectFormat(m_InstanceID, "'%s' holds a damaged %s count (%u elements cannot fit the data left); it is read as empty",
                            m_ObjectName, fieldName, count);
}
} // namespace corvalt
