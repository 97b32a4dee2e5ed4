#include "Managed/Engine/GUIStyle.h"

namespace ovrinengine
{
void GUIStyle::CtorBody()
{
    m_Ptr = new ::GUIStyle();
}

void GUIStyle::FinalizeBody()
{
    delete m_Ptr.Get();
    m_Ptr = nullptr;
}

void GUIStyle::InternalOnAfterDeserialize()
{
    m_FontInstanceID = m_Ptr.Get() != nullptr ? m_Ptr->m_Font.GetInstanceID() : 0;
}
}
