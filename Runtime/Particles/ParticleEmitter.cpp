#include "Runtime/Particles/ParticleEmitter.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(ParticleEmitter)

void RegisterClassCallbacks_ParticleEmitter()
{
    RegisterClassCallbacks(ParticleEmitter::kClassID, &ParticleEmitter::RegisterClass, nullptr, nullptr, nullptr);
}
