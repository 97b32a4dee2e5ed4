#include "Managed/Engine/AnimationCurve.h"

namespace ovrinengine
{
void AnimationCurve::CtorBody()
{
    m_Ptr = new ::AnimationCurve();
}

void AnimationCurve::FinalizeBody()
{
    delete m_Ptr.Get();
    m_Ptr = nullptr;
}
}
