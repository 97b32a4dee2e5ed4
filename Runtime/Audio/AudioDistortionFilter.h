#pragma once
// AudioDistortionFilter: the kit's distortion unit.

#include "Runtime/Audio/AudioFilter.h"

class AudioDistortionFilter : public AudioFilter
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioDistortionFilter, AudioFilter, 170)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    AudioDistortionFilter(MemoryLabel label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    // Pushes the fields to the unit, when there is one.
    void Update() override;

    float GetDistortionLevel() const { return m_DistortionLevel; }
    void SetDistortionLevel(float value) { m_DistortionLevel = value; }

private:
    float m_DistortionLevel = 0.5f;
};

void RegisterClassCallbacks_AudioDistortionFilter();
