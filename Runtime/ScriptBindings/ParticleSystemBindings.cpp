// The native halves of OvrinEngine.ParticleSystem. Each converts the receiver (raising for a null
// or destroyed one before anything else), finishes the frame's pending particle update so scripts
// see this frame's state, and converts again: finishing may have changed what the wrapper resolves to.

#include "Managed/Engine/Rendering/ParticleSystem.h"
#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace ParticleSystemBindings
{
using Managed = ovrinengine::ParticleSystem;

::ParticleSystem& Synced(Managed* self)
{
    Self<::ParticleSystem>(self);
    ::ParticleSystem::SyncJobs();
    return Self<::ParticleSystem>(self);
}

bool get_isPlaying(Managed* self)
{
    return Synced(self).IsPlaying();
}

bool get_isPaused(Managed* self)
{
    return Synced(self).IsPaused();
}

void set_enableEmission(Managed* self, ManagedBoolean enabled)
{
    Synced(self).SetEnableEmission(enabled);
}

float get_startRotation(Managed* self)
{
    return Synced(self).GetInitialModule().startRotation.scalar;
}

// The constant alone; the curve's fast form is rebuilt from it.
void set_startRotation(Managed* self, float rotation)
{
    MinMaxCurve& curve = Synced(self).GetInitialModule().startRotation;
    curve.scalar = rotation;
    curve.isOptimizedCurve = curve.BuildOptimized();
}

float get_emissionRate(Managed* self)
{
    return Synced(self).GetEmissionModule().GetEmissionData().rate.scalar;
}

// The constant alone, held to the module's rule (at least 0, NaN as 0), its fast form rebuilt.
void set_emissionRate(Managed* self, float rate)
{
    EmissionModule& emission = Synced(self).GetEmissionModule();
    emission.GetEmissionData().rate.scalar = rate;
    emission.CheckConsistency();
}

int32_t get_particleCount(Managed* self)
{
    return int32_t(Synced(self).GetParticles().Size());
}

// Scripts play with prewarm allowed.
void Internal_Play(Managed* self)
{
    Synced(self).Play(true);
}

void Internal_Stop(Managed* self)
{
    Synced(self).Stop();
}

void Internal_Pause(Managed* self)
{
    Synced(self).Pause();
}

bool Internal_IsAlive(Managed* self)
{
    return Synced(self).IsAlive();
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_isPlaying>(&get_isPlaying),
    Bind<Managed::Calls::get_isPaused>(&get_isPaused),
    Bind<Managed::Calls::set_enableEmission>(&set_enableEmission),
    Bind<Managed::Calls::get_startRotation>(&get_startRotation),
    Bind<Managed::Calls::set_startRotation>(&set_startRotation),
    Bind<Managed::Calls::get_emissionRate>(&get_emissionRate),
    Bind<Managed::Calls::set_emissionRate>(&set_emissionRate),
    Bind<Managed::Calls::get_particleCount>(&get_particleCount),
    Bind<Managed::Calls::Internal_Play>(&Internal_Play),
    Bind<Managed::Calls::Internal_Stop>(&Internal_Stop),
    Bind<Managed::Calls::Internal_Pause>(&Internal_Pause),
    Bind<Managed::Calls::Internal_IsAlive>(&Internal_IsAlive),
};
}
