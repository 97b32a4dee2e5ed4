#pragma once
// AudioLowPassFilter: the kit's low-pass unit, with the curve by which a source on the same game object
// moves its cutoff with distance.

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/ObjectModel/Math/AnimationCurve.h"

class AudioLowPassFilter : public AudioFilter
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioLowPassFilter, AudioFilter, 169)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    AudioLowPassFilter(MemoryLabel label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    // Pushes the fields to the unit, when there is one.
    void Update() override;

    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    void SetCutoffFrequency(float value) { m_CutoffFrequency = value; }
    float GetLowpassResonanceQ() const { return m_LowpassResonanceQ; }
    void SetLowpassResonanceQ(float value) { m_LowpassResonanceQ = value; }
    // The curve of the cutoff over distance (the source evaluates it when it has two keys or more).
    AnimationCurve& GetCustomLowpassCurve() { return m_LowpassLevelCustomCurve; }

private:
    float m_CutoffFrequency = 5000.0f;
    float m_LowpassResonanceQ = 1.0f;
    AnimationCurve m_LowpassLevelCustomCurve;
};

void RegisterClassCallbacks_AudioLowPassFilter();
