#pragma once
// Lets the scene's wind zones push particles, scaled by one multiplier. The zones are gathered into the state
// on the main thread before the update, so that the update itself reads no scene objects.

#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/ParticleSystemState.h"

class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule() : ParticleSystemModule(false) {}

    // Main thread: one record per zone of the wind manager, in its order, with the strength at the time since
    // the level loaded.
    static void GatherWindZones(ParticleSystemState& state);
    static void ReleaseWindZones(ParticleSystemState& state);
    // velocity += each zone's wind * dt for particles [first, end), in the simulation space. Spherical zones
    // pull toward their centre, fading to nothing at the radius, and are skipped when they miss the bounds.
    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                ParticleSystemParticles& ps, uint32_t first, uint32_t end, float dt) const;

    static const char* GetTypeString() { return "ExternalForcesModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(multiplier, "multiplier");
    }

    float multiplier = 1.0f;
};
