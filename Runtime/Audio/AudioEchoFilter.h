#pragma once
// AudioEchoFilter: the kit's echo unit. Its delay is stored unsigned but clamped as a signed value.

#include "Runtime/Audio/AudioFilter.h"

#include <cstdint>

class AudioEchoFilter : public AudioFilter
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioEchoFilter, AudioFilter, 168)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    AudioEchoFilter(MemoryLabel label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    uint32_t GetDelay() const { return m_Delay; }
    void SetDelay(uint32_t delay) { m_Delay = delay; }
    float GetDecayRatio() const { return m_DecayRatio; }
    void SetDecayRatio(float value) { m_DecayRatio = value; }
    float GetDryMix() const { return m_DryMix; }
    void SetDryMix(float value) { m_DryMix = value; }
    float GetWetMix() const { return m_WetMix; }
    void SetWetMix(float value) { m_WetMix = value; }

private:
    // In memory delay, decay, dry, wet; stored delay, decay, wet, dry.
    uint32_t m_Delay = 500;
    float m_DecayRatio = 0.5f;
    float m_DryMix = 1.0f;
    float m_WetMix = 1.0f;
};

void RegisterClassCallbacks_AudioEchoFilter();
