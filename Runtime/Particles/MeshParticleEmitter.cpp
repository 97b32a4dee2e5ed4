#include "Runtime/Particles/MeshParticleEmitter.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(MeshParticleEmitter)

void RegisterClassCallbacks_MeshParticleEmitter()
{
    RegisterClassCallbacks(MeshParticleEmitter::kClassID, &MeshParticleEmitter::RegisterClass, nullptr, nullptr, nullptr);
}
