#include "Runtime/Audio/AudioReverbZone.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioReverbZone)

void RegisterClassCallbacks_AudioReverbZone()
{
    RegisterClassCallbacks(AudioReverbZone::kClassID, &AudioReverbZone::RegisterClass, nullptr, nullptr, nullptr);
}
