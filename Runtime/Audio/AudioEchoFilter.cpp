/*
 * Stores the four echo settings, limits them in CheckConsistency and hands them to the base
 * class's unit in Update. The setters change only the fields, so a new value is heard after the
 * next Update.
 */
#include "Runtime/Audio/AudioEchoFilter.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioEchoFilter)

AudioEchoFilter::AudioEchoFilter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode, audiokit::kDSPEcho)
{
}

template <class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(AudioEchoFilter)

void AudioEchoFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // Compared as signed: 2^31 and above read as negative and become the lower bound.
    auto delay = static_cast<int32_t>(m_Delay);
    // The range is 10 to 5000: 3 becomes 10, 9000 becomes 5000, and 4294967295 reads as -1 and
    // becomes 10.
    m_Delay = static_cast<uint32_t>(delay < 10 ? 10 : delay > 5000 ? 5000 : delay);
    m_DecayRatio = ClampFilterValue(m_DecayRatio, 0.0f, 1.0f, 0.5f);
    m_WetMix = ClampFilterValue(m_WetMix, 0.0f, 1.0f, 1.0f);
    m_DryMix = ClampFilterValue(m_DryMix, 0.0f, 1.0f, 1.0f);
}

void AudioEchoFilter::Reset()
{
    Super::Reset();
    // These match the field initialisers, and the three ratios match the NaN defaults above.
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_WetMix = 1.0f;
    m_DryMix = 1.0f;
}

void AudioEchoFilter::Update()
{
    // The kit takes floats, and a delay within the limits converts exactly.
    SetParameters({{audiokit::kEchoDelay, static_cast<float>(m_Delay)},
                   {audiokit::kEchoDecayRatio, m_DecayRatio},
                   {audiokit::kEchoDryMix, m_DryMix},
                   {audiokit::kEchoWetMix, m_WetMix}});
}

void RegisterClassCallbacks_AudioEchoFilter()
{
    RegisterClassCallbacks(AudioEchoFilter::kClassID, &AudioEchoFilter::RegisterClass, nullptr, nullptr, nullptr);
}
