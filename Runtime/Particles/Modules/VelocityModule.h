#pragma once
// Adds a velocity given per axis by curves over the particle's normalized age to animatedVelocity, which the
// initial module clears every step, so the curves shape the motion without accumulating into velocity.

#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemCurves.h"
#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/ParticleSystemState.h"

class VelocityModule : public AxisCurvesModuleTpl<MinMaxCurve>
{
public:
    // The offset of the per-particle random values of the three curves.
    static constexpr uint32_t kRandomOffset = 0xE0FBD834u;

    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                ParticleSystemParticles& ps, uint32_t first, uint32_t end) const;
    // For particles rebuilt in closed form: the position moved by the curves' integral over the particle's
    // age, and the velocity of that age.
    void UpdateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                          ParticleSystemParticles& ps) const;
    // The displacement box over the longest lifetime, in the emitter's axes.
    void CalculateProceduralBounds(Vector3f& lo, Vector3f& hi, const Matrix4x4f& emitterMatrix,
                                   float longestLifetime) const;

    static const char* GetTypeString() { return "VelocityModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferAxes(transfer);
        transfer.Align();
    }
};
