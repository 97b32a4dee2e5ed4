#include "Runtime/Audio/AudioLowPassFilter.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioLowPassFilter)

void RegisterClassCallbacks_AudioLowPassFilter()
{
    RegisterClassCallbacks(AudioLowPassFilter::kClassID, &AudioLowPassFilter::RegisterClass, nullptr, nullptr, nullptr);
}
