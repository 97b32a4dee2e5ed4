#pragma once
// What a particle is born with (lifetime, speed, colour, size, rotation), the system's gravity and the cap on
// live particles. Always active: the component runs it whatever its enabled flag says.

#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemCurves.h"
#include "Runtime/Particles/ParticleSystemGradients.h"
#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/ParticleSystemRandom.h"
#include "Runtime/Particles/ParticleSystemState.h"

#include <cstdint>

class InitialModule : public ParticleSystemModule
{
public:
    // 84 bytes a particle: a file asking for more is held to 84 MB.
    static constexpr int32_t kMaxParticlesCap = 1000000;
    // The offset of the start speed's per-particle random value.
    static constexpr uint32_t kStartSpeedRandomOffset = 0x96AA4DE3u;

    InitialModule() : ParticleSystemModule(true) {}

    // Seeds the generator with the state's randomSeed, or a fresh one from the seed counter when it is 0.
    void ResetSeed(const ParticleSystemReadOnlyState& roState);
    // Fills particles [first, Size()) born at emissionTime of the cycle, placed by matrix (the identity when the
    // system simulates in local space, else the emitter's matrix).
    void Start(const ParticleSystemReadOnlyState& roState, ParticleSystemParticles& ps, const Matrix4x4f& matrix,
               uint32_t first, float emissionTime);
    // Appends the particles of a closed-form emission record that are still alive, with the life they have
    // left; one draw is consumed for each that is not.
    void StartProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                         ParticleSystemParticles& ps, const ProceduralEmissionRecord& record);
    // The physics gravity times gravityModifier, in the emitter's space when particles move with it; zero
    // without physics or with a singular emitter matrix.
    Vector3f GetGravity(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state) const;
    // One step: gravity into velocity, and the per-step sums of the later modules cleared.
    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                ParticleSystemParticles& ps, uint32_t first, uint32_t end, float dt) const;
    // Lifetime scalar in [0.05, 100000], size scalar at least 0, maxNumParticles in [0, 1000000] (logged above).
    void CheckConsistency();

    static const char* GetTypeString() { return "InitialModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Always written as enabled; a read keeps what was stored.
        enabled = true;
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(startLifetime, "startLifetime");
        transfer.Transfer(startSpeed, "startSpeed");
        transfer.Transfer(startColor, "startColor");
        transfer.Transfer(startSize, "startSize");
        transfer.Transfer(startRotation, "startRotation");
        transfer.Transfer(gravityModifier, "gravityModifier");
        transfer.Transfer(inheritVelocity, "inheritVelocity");
        transfer.Transfer(maxNumParticles, "maxNumParticles");
    }

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotation;
    float gravityModifier = 0.0f;
    float inheritVelocity = 0.0f;
    int32_t maxNumParticles = 1000;
    Rand random;

private:
    // What one draw gives a particle born at normalized cycle time t.
    struct StartValues
    {
        ColorRGBA32 color;
        float size;
        float lifetime;
        float rotation;
    };
    StartValues DrawStartValues(float t);
    // Writes particle i placed by matrix with the life it has left; the seed is the particle's second draw.
    void WriteParticle(ParticleSystemParticles& ps, uint32_t i, const Matrix4x4f& matrix, const StartValues& values,
                       float lifetime);
};
