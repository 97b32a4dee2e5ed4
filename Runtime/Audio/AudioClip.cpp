#include "Runtime/Audio/AudioClip.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioClip)

void RegisterClassCallbacks_AudioClip()
{
    RegisterClassCallbacks(AudioClip::kClassID, &AudioClip::RegisterClass, nullptr, nullptr, nullptr);
}
