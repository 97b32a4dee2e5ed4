#pragma once
// Limits particle speeds, as a whole (magnitude) or per axis in world or emitter-local axes: a particle
// faster than its limit loses the fraction dampen of the excess once per step, whatever the step's length.

#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/ParticleSystemState.h"

class ClampVelocityModule : public AxisCurvesModuleTpl<MinMaxCurve>
{
public:
    // The offset of the per-particle random values of the limits.
    static constexpr uint32_t kRandomOffset = 0x13371337u;

    // Clamps the total velocity of particles [first, end); velocity takes the change, animatedVelocity stays.
    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                ParticleSystemParticles& ps, uint32_t first, uint32_t end) const;
    // dampen in [0, 1] (NaN gives 0); the limits' scalars at least 0.
    void CheckConsistency();

    static const char* GetTypeString() { return "ClampVelocityModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
    }

    MinMaxCurve magnitude;
    bool separateAxis = false;
    float dampen = 1.0f;
};
