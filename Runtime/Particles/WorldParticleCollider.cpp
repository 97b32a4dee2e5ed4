#include "Runtime/Particles/WorldParticleCollider.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(WorldParticleCollider)

void RegisterClassCallbacks_WorldParticleCollider()
{
    RegisterClassCallbacks(WorldParticleCollider::kClassID, &WorldParticleCollider::RegisterClass, nullptr, nullptr, nullptr);
}
