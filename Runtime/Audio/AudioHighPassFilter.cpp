#include "Runtime/Audio/AudioHighPassFilter.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioHighPassFilter)

void RegisterClassCallbacks_AudioHighPassFilter()
{
    RegisterClassCallbacks(AudioHighPassFilter::kClassID, &AudioHighPassFilter::RegisterClass, nullptr, nullptr, nullptr);
}
