#include "Runtime/Audio/AudioSource.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioSource)

void RegisterClassCallbacks_AudioSource()
{
    RegisterClassCallbacks(AudioSource::kClassID, &AudioSource::RegisterClass, nullptr, nullptr, nullptr);
}
