#pragma once
// The modules that spin particles: an angular velocity over the particle's normalized age (RotationModule) or
// over its speed (RotationBySpeedModule), added to rotationalSpeed, which the initial module clears every
// step. Both need the set to keep rotationalSpeed, which the component turns on while either is enabled.

#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemParticles.h"

class RotationModule : public CurveModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x6AED452Eu;

    void Update(ParticleSystemParticles& ps, uint32_t first, uint32_t end) const;
    // Adds the whole integrated rotation up to each particle's age to rotation, for particles rebuilt in
    // closed form; whether or not the set keeps rotationalSpeed.
    void UpdateProcedural(ParticleSystemParticles& ps) const;

    static const char* GetTypeString() { return "RotationModule"; }
};

class RotationBySpeedModule : public CurveBySpeedModule
{
public:
    static constexpr uint32_t kRandomOffset = 0xDEC4AEA1u;

    void Update(ParticleSystemParticles& ps, uint32_t first, uint32_t end) const;
    // The upper end of range kept at least 0.001 above the lower.
    void CheckConsistency() { range.y = range.y > range.x + 0.001f ? range.y : range.x + 0.001f; }

    static const char* GetTypeString() { return "RotationBySpeedModule"; }
};
