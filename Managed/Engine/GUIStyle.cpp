#include "Managed/Engine/GUIStyle.h"

#include "Managed/Engine/EngineAssembly.h"

namespace ovrinengine
{
void GUIStyle::Ctor()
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

TAVREC_CLASS(EngineAssembly, "OvrinEngine", GUIStyle, [](tavrec::vm::ClassBuilder<GUIStyle>& c) { c.Sealed(); });
}
