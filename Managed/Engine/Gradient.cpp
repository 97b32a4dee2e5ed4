#include "Managed/Engine/Gradient.h"

namespace ovrinengine
{
void Gradient::CtorBody()
{
    m_Ptr = new ::Gradient();
}

void Gradient::FinalizeBody()
{
    delete m_Ptr.Get();
    m_Ptr = nullptr;
}
}
