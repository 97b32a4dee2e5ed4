#include "Runtime/Audio/AudioReverbFilter.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioReverbFilter)

void RegisterClassCallbacks_AudioReverbFilter()
{
    RegisterClassCallbacks(AudioReverbFilter::kClassID, &AudioReverbFilter::RegisterClass, nullptr, nullptr, nullptr);
}
