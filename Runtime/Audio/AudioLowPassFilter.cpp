/*
 * Keeps a low-pass unit's cutoff and resonance within fixed ranges and hands them over as
 * parameters 0 and 1. The header's setters just store a value, so a change reaches the unit at the
 * next Update, and the limits apply when CheckConsistency runs.
 */
#include "Runtime/Audio/AudioLowPassFilter.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioLowPassFilter)

AudioLowPassFilter::AudioLowPassFilter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode, audiokit::kDSPLowpass)
{
}

template <class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(AudioLowPassFilter)

void AudioLowPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_CutoffFrequency = ClampFilterValue(m_CutoffFrequency, 10.0f, 22000.0f, 5000.0f);
    m_LowpassResonanceQ = ClampFilterValue(m_LowpassResonanceQ, 1.0f, 10.0f, 1.0f);
    // With no key, the curve holds the clamped cutoff as its one level.
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
        m_LowpassLevelCustomCurve.AddKey(Keyframe(0.0f, 1.0f - m_CutoffFrequency / 22000.0f));
}

void AudioLowPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_LowpassResonanceQ = 1.0f;
    // The curve has to be emptied before CheckConsistency, which adds a key just to an empty
    // curve. With the cutoff back at 5000 that key is 1 - 5000 / 22000, about 0.773.
    m_LowpassLevelCustomCurve = AnimationCurve();
    CheckConsistency();
}

void AudioLowPassFilter::Update()
{
    SetParameters({{0, m_CutoffFrequency}, {1, m_LowpassResonanceQ}});
}

void RegisterClassCallbacks_AudioLowPassFilter()
{
    RegisterClassCallbacks(AudioLowPassFilter::kClassID, &AudioLowPassFilter::RegisterClass, nullptr, nullptr, nullptr);
}
