#include "Managed/Engine/Gradient.h"
#include "Managed/Engine/OwnedNative.h"

namespace ovrinengine
{
void Gradient::CtorBody()
{
    CreateOwnedNative(m_Ptr);
}

void Gradient::FinalizeBody()
{
    ReleaseOwnedNative(m_Ptr);
}
}
