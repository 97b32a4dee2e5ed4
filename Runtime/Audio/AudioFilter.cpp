/*
 * Manages the one kit unit behind a built-in filter, from creation by type to release. Derived
 * classes override Update to push their fields through SetParameters, which does nothing while
 * there is no unit. Disabling bypasses the unit without releasing it.
 */
#include "Runtime/Audio/AudioFilter.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

#include <cmath>

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(AudioFilter)

AudioFilter::AudioFilter(MemoryLabel label, ObjectCreationMode mode, int dspType) : Super(label, mode), m_DSPType(dspType)
{
}

AudioFilter::~AudioFilter()
{
    ReleaseDSP();
}

void AudioFilter::CreateDSP()
{
    if (m_DSP == nullptr)
    {
        AudioManager* manager = PeekAudioManager();
        if (manager && manager->GetAudioKitSystem())
            manager->GetAudioKitSystem()->CreateDSPByType(m_DSPType, &m_DSP);
    }
    // Also runs for a unit that already existed, so a repeated call brings its bypass back in line
    // with the component.
    if (m_DSP)
        m_DSP->SetBypass(!GetEnabled());
}

audiokit::DSP* AudioFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        CreateDSP();
    return m_DSP;
}

void AudioFilter::ReleaseDSP()
{
    if (m_DSP)
    {
        m_DSP->Release();
        // Cleared so that GetOrCreateDSP can make a new unit later.
        m_DSP = nullptr;
    }
}

void AudioFilter::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    Update();
}

void AudioFilter::AddToManager()
{
    if (m_DSP == nullptr)
        CreateDSP();
    // A new unit does not have the stored settings yet, so they are pushed before the bypass is
    // lifted.
    Update();
    if (m_DSP)
        m_DSP->SetBypass(false);
}

void AudioFilter::RemoveFromManager()
{
    if (m_DSP)
        m_DSP->SetBypass(true);
}

void AudioFilter::SetParameters(std::initializer_list<std::pair<int, float>> parameters)
{
    if (m_DSP == nullptr)
        return;
    for (const auto& [index, value] : parameters)
        m_DSP->SetParameter(index, value);
}

float ClampFilterValue(float value, float min, float max, float defaultValue)
{
    if (std::isnan(value))
        return defaultValue;
    return value < min ? min : value > max ? max : value;
}

void RegisterClassCallbacks_AudioFilter()
{
    RegisterClassCallbacks(AudioFilter::kClassID, &AudioFilter::RegisterClass, nullptr, nullptr, nullptr);
}
