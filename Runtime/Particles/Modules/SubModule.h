#pragma once
// The sub-emitters module: up to two other particle systems per kind that emit where this system's particles
// are born, collide or die. It stores the references, answers which resolve, and runs the birth pass; the
// system carries out the emissions.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/ParticleSystemState.h"

class ParticleSystem;

class SubModule : public ParticleSystemModule
{
public:
    static constexpr int kSlotsPerType = 2;
    // Collision and death sub-emissions count over this short interval at time 0 of a 1 s cycle: in practice
    // only the bursts at time 0.
    static constexpr float kEventEmissionStep = 0.0001f;
    static constexpr float kEventCycleLength = 1.0f;

    SubModule() : ParticleSystemModule(false) {}

    // The systems the six references resolve to, in field order, packed; answers how many.
    int GetSubEmitterPtrs(ParticleSystem* out[kSubEmitterTypeCount * kSlotsPerType]) const;
    // The resolved systems of one kind, packed; answers 0 to 2 (0 for an unknown kind).
    int GetSubEmitters(int type, ParticleSystem* out[kSlotsPerType]) const;
    int GetSubEmitterCount(int type) const;
    // The birth pass for particles [first, end) after a step of dt: each birth sub-emitter emits for the
    // particles whose age at the step's start lies within its cycle after its delay.
    void Update(ParticleSystem& system, const ParticleSystemState& state, ParticleSystemParticles& ps,
                uint32_t first, uint32_t end, float dt) const;

    static const char* GetTypeString() { return "SubModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const names[kSubEmitterTypeCount][kSlotsPerType] = {
            {"subEmitterBirth", "subEmitterBirth1"},
            {"subEmitterCollision", "subEmitterCollision1"},
            {"subEmitterDeath", "subEmitterDeath1"}};
        ParticleSystemModule::Transfer(transfer);
        for (int type = 0; type < kSubEmitterTypeCount; ++type)
            for (int slot = 0; slot < kSlotsPerType; ++slot)
                transfer.Transfer(references[type][slot], names[type][slot]);
    }

    PPtr<ParticleSystem> references[kSubEmitterTypeCount][kSlotsPerType];
};
