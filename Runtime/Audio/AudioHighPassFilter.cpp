/*
 * Keeps a cutoff frequency and a resonance, limits both in CheckConsistency and pushes them to the
 * base class's high-pass unit as parameters 0 and 1.
 */
#include "Runtime/Audio/AudioHighPassFilter.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioHighPassFilter)

AudioHighPassFilter::AudioHighPassFilter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode, audiokit::kDSPHighpass)
{
}

template <class TransferFunction>
void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(AudioHighPassFilter)

void AudioHighPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // 5 becomes 10, 30000 becomes 22000, and NaN becomes 5000, the value Reset gives.
    m_CutoffFrequency = ClampFilterValue(m_CutoffFrequency, 10.0f, 22000.0f, 5000.0f);
    // The lower limit is also the default, so 0.3 and NaN both end as 1.
    m_HighpassResonanceQ = ClampFilterValue(m_HighpassResonanceQ, 1.0f, 10.0f, 1.0f);
}

void AudioHighPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

void AudioHighPassFilter::Update()
{
    // The indices must stay paired with these fields, as the unit knows its parameters only by
    // number.
    SetParameters({{0, m_CutoffFrequency}, {1, m_HighpassResonanceQ}});
}

void RegisterClassCallbacks_AudioHighPassFilter()
{
    RegisterClassCallbacks(AudioHighPassFilter::kClassID, &AudioHighPassFilter::RegisterClass, nullptr, nullptr, nullptr);
}
