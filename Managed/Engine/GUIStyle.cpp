#include "Managed/Engine/GUIStyle.h"
#include "Managed/Engine/OwnedNative.h"

namespace ovrinengine
{
void GUIStyle::CtorBody()
{
    CreateOwnedNative(m_Ptr);
}

void GUIStyle::FinalizeBody()
{
    ReleaseOwnedNative(m_Ptr);
}

void GUIStyle::InternalOnAfterDeserialize()
{
    m_FontInstanceID = m_Ptr.Get() != nullptr ? m_Ptr->m_Font.GetInstanceID() : 0;
}
}
