/*
 * Creates the native object at construction and releases it at finalization.
 */
#include "Managed/Engine/RectOffset.h"
#include "Managed/Engine/OwnedNative.h"

namespace ovrinengine
{
void RectOffset::CtorBody()
{
    CreateOwnedNative(m_Ptr);
}

void RectOffset::FinalizeBody()
{
    ReleaseOwnedNative(m_Ptr);
}
}
