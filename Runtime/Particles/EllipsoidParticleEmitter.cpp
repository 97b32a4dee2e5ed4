#include "Runtime/Particles/EllipsoidParticleEmitter.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(EllipsoidParticleEmitter)

void RegisterClassCallbacks_EllipsoidParticleEmitter()
{
    RegisterClassCallbacks(EllipsoidParticleEmitter::kClassID, &EllipsoidParticleEmitter::RegisterClass, nullptr, nullptr, nullptr);
}
