#pragma once
// ParticleAnimator: ages and moves the legacy emitter's particles on the same game object: removes the dead,
// animates colour over life, applies forces, damping and a rotation field, grows sizes and recomputes the
// bounds; it can destroy its game object once the effect is over. The emitter calls it each frame.

#include "Runtime/Particles/ParticleEmitter.h"

class ParticleAnimator : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(ParticleAnimator, Component, 12)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    enum AutodestructState : int32_t
    {
        kAutodestructOff = 0,
        kAutodestructArmed = 1, // no particle seen yet
        kAutodestructHadParticles = 2,
    };
    static constexpr int kColorKeyCount = 5;

    ParticleAnimator(MemoryLabel label, ObjectCreationMode mode);

    void Update(ParticleArray& particles, PrivateParticleInfo& info, float dt);
    bool ShouldAutodestruct(const PrivateParticleInfo& info) const;

    void SetAutodestruct(bool on)
    {
        m_Autodestruct = on ? (m_Autodestruct != kAutodestructOff ? m_Autodestruct : kAutodestructArmed)
                            : kAutodestructOff;
    }
    int32_t GetAutodestructState() const { return m_Autodestruct; }

    bool m_DoesAnimateColor = true;
    ColorRGBA32 m_ColorAnimation[kColorKeyCount];
    Vector3f m_WorldRotationAxis = Vector3f(0.0f, 0.0f, 0.0f); // radians per second about the axis
    Vector3f m_LocalRotationAxis = Vector3f(0.0f, 0.0f, 0.0f);
    float m_SizeGrow = 0.0f; // size is multiplied by 1 + sizeGrow each second
    Vector3f m_RndForce = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Force = Vector3f(0.0f, 0.0f, 0.0f);
    float m_Damping = 1.0f; // share of the velocity kept per second, in [0, 1]
    bool m_StopSimulation = false;

private:
    int32_t m_Autodestruct = kAutodestructOff;
};

// The colour between two packed colours at weight w of 256, two channels at a time.
uint32_t MixPackedColors(uint32_t a, uint32_t b, uint32_t w);

void RegisterClassCallbacks_ParticleAnimator();
