#include "Managed/Engine/AnimationCurve.h"

#include "Managed/Engine/EngineAssembly.h"

namespace ovrinengine
{
void AnimationCurve::Ctor()
{
    m_Ptr = new ::AnimationCurve();
}

void AnimationCurve::FinalizeBody()
{
    delete m_Ptr.Get();
    m_Ptr = nullptr;
}

TAVREC_CLASS(EngineAssembly, "OvrinEngine", AnimationCurve, [](tavrec::vm::ClassBuilder<AnimationCurve>& c) { c.Sealed(); });
}
