#include "Runtime/Audio/AudioChorusFilter.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioChorusFilter)

void RegisterClassCallbacks_AudioChorusFilter()
{
    RegisterClassCallbacks(AudioChorusFilter::kClassID, &AudioChorusFilter::RegisterClass, nullptr, nullptr, nullptr);
}
