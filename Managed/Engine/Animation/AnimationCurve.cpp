#include "Managed/Engine/Animation/AnimationCurve.h"
#include "Managed/Engine/OwnedNative.h"

namespace ovrinengine
{
void AnimationCurve::CtorBody()
{
    CreateOwnedNative(m_Ptr);
}

void AnimationCurve::FinalizeBody()
{
    ReleaseOwnedNative(m_Ptr);
}
}
