#include "Runtime/Particles/ParticleRenderer.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(ParticleRenderer)

void RegisterClassCallbacks_ParticleRenderer()
{
    RegisterClassCallbacks(ParticleRenderer::kClassID, &ParticleRenderer::RegisterClass, nullptr, nullptr, nullptr);
}
