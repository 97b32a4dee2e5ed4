/*
 * Declares the chorus filter and its seven settings, which are plain fields. The setters only
 * store a value: Update has to run before the unit hears it, and the range is checked in
 * CheckConsistency, not in the setter. SetDelay(250) therefore leaves 250 in m_Delay until
 * CheckConsistency limits it to 100.
 */
#pragma once
// AudioChorusFilter: the kit's chorus unit (its feedback, parameter 7, is never set).

#include "Runtime/Audio/AudioFilter.h"

class AudioChorusFilter : public AudioFilter
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioChorusFilter, AudioFilter, 166)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    AudioChorusFilter(MemoryLabel label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    // Pushes the fields to the unit, when there is one.
    void Update() override;

    float GetDryMix() const { return m_DryMix; }
    void SetDryMix(float value) { m_DryMix = value; }
    float GetWetMix1() const { return m_WetMix1; }
    void SetWetMix1(float value) { m_WetMix1 = value; }
    float GetWetMix2() const { return m_WetMix2; }
    void SetWetMix2(float value) { m_WetMix2 = value; }
    float GetWetMix3() const { return m_WetMix3; }
    void SetWetMix3(float value) { m_WetMix3 = value; }
    float GetDelay() const { return m_Delay; }
    void SetDelay(float value) { m_Delay = value; }
    float GetRate() const { return m_Rate; }
    void SetRate(float value) { m_Rate = value; }
    float GetDepth() const { return m_Depth; }
    void SetDepth(float value) { m_Depth = value; }

private:
    // These initial values are the same as those Reset assigns, so a new filter and a reset one
    // agree.
    float m_DryMix = 0.5f;
    float m_WetMix1 = 0.5f;
    float m_WetMix2 = 0.5f;
    float m_WetMix3 = 0.5f;
    float m_Delay = 40.0f;
    float m_Rate = 0.8f;
    float m_Depth = 0.03f;
};

void RegisterClassCallbacks_AudioChorusFilter();
