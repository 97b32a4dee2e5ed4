#pragma once
// Accelerates particles by a force whose axes are curves over the particle's normalized age, integrated into
// the persistent velocity.

#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemCurves.h"
#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/ParticleSystemRandom.h"
#include "Runtime/Particles/ParticleSystemState.h"

class ForceModule : public AxisCurvesModuleTpl<MinMaxCurve>
{
public:
    // The offset of the per-particle random values of the three curves.
    static constexpr uint32_t kRandomOffset = 0x12460F3Bu;

    // velocity += force * dt for particles [first, end); randomizePerFrame draws from the module's generator.
    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                ParticleSystemParticles& ps, uint32_t first, uint32_t end, float dt);
    // For particles rebuilt in closed form: the velocity the force gave over the particle's age and the
    // distance it moved them, with the particle's fixed random values.
    void UpdateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                          ParticleSystemParticles& ps) const;
    // The displacement box over the longest lifetime, in the emitter's axes.
    void CalculateProceduralBounds(Vector3f& lo, Vector3f& hi, const Matrix4x4f& emitterMatrix,
                                   float longestLifetime) const;

    static const char* GetTypeString() { return "ForceModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferAxes(transfer);
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }

    bool randomizePerFrame = false;
    Rand random;
};
