#include "Runtime/Particles/ParticleAnimator.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(ParticleAnimator)

void RegisterClassCallbacks_ParticleAnimator()
{
    RegisterClassCallbacks(ParticleAnimator::kClassID, &ParticleAnimator::RegisterClass, nullptr, nullptr, nullptr);
}
