/*
 * Carries seven chorus settings between stored data and the audio kit's chorus unit. Transfer
 * moves them in or out, CheckConsistency limits them, Reset restores the defaults and Update sends
 * them all to the unit by parameter index.
 */
#include "Runtime/Audio/AudioChorusFilter.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioChorusFilter)

AudioChorusFilter::AudioChorusFilter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode, audiokit::kDSPChorus)
{
}

// The order of these calls is the order of the stored fields, after those of the base class.
template <class TransferFunction>
void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(AudioChorusFilter)

void AudioChorusFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // The last argument of each clamp repeats the field's default, so it has to change together
    // with Reset and the header initialisers.
    m_DryMix = ClampFilterValue(m_DryMix, 0.0f, 1.0f, 0.5f);
    m_WetMix1 = ClampFilterValue(m_WetMix1, 0.0f, 1.0f, 0.5f);
    m_WetMix2 = ClampFilterValue(m_WetMix2, 0.0f, 1.0f, 0.5f);
    m_WetMix3 = ClampFilterValue(m_WetMix3, 0.0f, 1.0f, 0.5f);
    m_Delay = ClampFilterValue(m_Delay, 0.1f, 100.0f, 40.0f);
    m_Rate = ClampFilterValue(m_Rate, 0.0f, 20.0f, 0.8f);
    m_Depth = ClampFilterValue(m_Depth, 0.0f, 1.0f, 0.03f);
}

void AudioChorusFilter::Reset()
{
    Super::Reset();
    m_DryMix = 0.5f;
    m_WetMix1 = 0.5f;
    m_WetMix2 = 0.5f;
    m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

void AudioChorusFilter::Update()
{
    // Each pair is a parameter index and its value; m_Delay has to stay at 4, for instance,
    // whatever order the fields are declared in.
    SetParameters({{0, m_DryMix}, {1, m_WetMix1}, {2, m_WetMix2}, {3, m_WetMix3}, {4, m_Delay}, {5, m_Rate}, {6, m_Depth}});
}

void RegisterClassCallbacks_AudioChorusFilter()
{
    RegisterClassCallbacks(AudioChorusFilter::kClassID, &AudioChorusFilter::RegisterClass, nullptr, nullptr, nullptr);
}
