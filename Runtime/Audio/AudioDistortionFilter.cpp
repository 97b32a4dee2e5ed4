#include "Runtime/Audio/AudioDistortionFilter.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioDistortionFilter)

void RegisterClassCallbacks_AudioDistortionFilter()
{
    RegisterClassCallbacks(AudioDistortionFilter::kClassID, &AudioDistortionFilter::RegisterClass, nullptr, nullptr, nullptr);
}
