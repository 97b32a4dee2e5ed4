#include "Runtime/Particles/RegisterParticlesTypes.h"

#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/MeshParticleEmitter.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/Rendering/RenderingHooks.h"

void RegisterParticlesTypes()
{
    RegisterClassCallbacks_ParticleAnimator();
    RegisterClassCallbacks_EllipsoidParticleEmitter();
    RegisterClassCallbacks_ParticleRenderer();
    RegisterClassCallbacks_WorldParticleCollider();
    RegisterClassCallbacks_MeshParticleEmitter();
    RegisterClassCallbacks_ParticleEmitter();
    RegisterClassCallbacks_ParticleSystem();
    RegisterClassCallbacks_ParticleSystemRenderer();
    GetRenderingHooks().beforeUpdateAllRenderers = [] { ParticleSystem::SyncJobs(); };
}
