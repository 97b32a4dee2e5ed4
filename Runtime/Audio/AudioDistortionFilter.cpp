/*
 * Keeps one serialized distortion level, limits it in CheckConsistency and pushes it as parameter
 * 0 to the unit the base class owns.
 */
#include "Runtime/Audio/AudioDistortionFilter.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioDistortionFilter)

AudioDistortionFilter::AudioDistortionFilter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode, audiokit::kDSPDistortion)
{
}

template <class TransferFunction>
void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(AudioDistortionFilter)

void AudioDistortionFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // 1.7 becomes 1, -0.2 becomes 0, and NaN becomes 0.5, the same value Reset gives.
    m_DistortionLevel = ClampFilterValue(m_DistortionLevel, 0.0f, 1.0f, 0.5f);
}

void AudioDistortionFilter::Reset()
{
    Super::Reset();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::Update()
{
    // Has no effect before the unit exists; AddToManager calls it again after making one.
    SetParameters({{0, m_DistortionLevel}});
}

void RegisterClassCallbacks_AudioDistortionFilter()
{
    RegisterClassCallbacks(AudioDistortionFilter::kClassID, &AudioDistortionFilter::RegisterClass, nullptr, nullptr, nullptr);
}
