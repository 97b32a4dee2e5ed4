#include "Managed/Engine/RectOffset.h"

#include "Managed/Engine/EngineAssembly.h"

namespace ovrinengine
{
void RectOffset::Ctor()
{
    m_Ptr = new ::RectOffset();
}

void RectOffset::FinalizeBody()
{
    delete m_Ptr.Get();
    m_Ptr = nullptr;
}

TAVREC_CLASS(EngineAssembly, "OvrinEngine", RectOffset, [](tavrec::vm::ClassBuilder<RectOffset>& c) { c.Sealed(); });
}
