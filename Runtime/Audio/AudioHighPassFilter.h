/*
 * Declares a filter with two serialized settings that reach the kit unit only through Update.
 */
#pragma once
// AudioHighPassFilter: the kit's high-pass unit.

#include "Runtime/Audio/AudioFilter.h"

class AudioHighPassFilter : public AudioFilter
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioHighPassFilter, AudioFilter, 165)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    AudioHighPassFilter(MemoryLabel label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    // Pushes the fields to the unit, when there is one.
    void Update() override;

    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    // Stores the value as given; CheckConsistency limits it and Update sends it on, so a caller
    // needs both for a checked value to be heard.
    void SetCutoffFrequency(float value) { m_CutoffFrequency = value; }
    float GetHighpassResonanceQ() const { return m_HighpassResonanceQ; }
    void SetHighpassResonanceQ(float value) { m_HighpassResonanceQ = value; }

private:
    // Both initial values lie within the limits of CheckConsistency.
    float m_CutoffFrequency = 5000.0f;
    float m_HighpassResonanceQ = 1.0f;
};

void RegisterClassCallbacks_AudioHighPassFilter();
