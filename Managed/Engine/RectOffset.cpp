#include "Managed/Engine/RectOffset.h"

namespace ovrinengine
{
void RectOffset::CtorBody()
{
    m_Ptr = new ::RectOffset();
}

void RectOffset::FinalizeBody()
{
    delete m_Ptr.Get();
    m_Ptr = nullptr;
}
}
