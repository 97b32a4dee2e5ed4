#include "Runtime/Particles/ParticleSystemRenderer.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(ParticleSystemRenderer)

void RegisterClassCallbacks_ParticleSystemRenderer()
{
    RegisterClassCallbacks(ParticleSystemRenderer::kClassID, &ParticleSystemRenderer::RegisterClass, nullptr, nullptr, nullptr);
}
