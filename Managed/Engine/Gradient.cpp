#include "Managed/Engine/Gradient.h"

#include "Managed/Engine/EngineAssembly.h"

namespace ovrinengine
{
void Gradient::Ctor()
{
    m_Ptr = new ::Gradient();
}

void Gradient::FinalizeBody()
{
    delete m_Ptr.Get();
    m_Ptr = nullptr;
}

TAVREC_CLASS(EngineAssembly, "OvrinEngine", Gradient, [](tavrec::vm::ClassBuilder<Gradient>& c) { c.Sealed(); });
}
