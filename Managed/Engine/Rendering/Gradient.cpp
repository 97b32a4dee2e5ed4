/*
 * Sets up the native gradient through Init at construction and releases it through Cleanup at
 * finalization.
 */
#include "Managed/Engine/Rendering/Gradient.h"

namespace ovrinengine
{
void Gradient::CtorBody()
{
    Init();
}

void Gradient::FinalizeBody()
{
    Cleanup();
}

void Gradient::Init()
{
    Calls::Init::Call(this);
}

void Gradient::Cleanup()
{
    Calls::Cleanup::Call(this);
}
}
