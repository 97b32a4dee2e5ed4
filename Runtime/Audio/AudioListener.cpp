#include "Runtime/Audio/AudioListener.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioListener)

void RegisterClassCallbacks_AudioListener()
{
    RegisterClassCallbacks(AudioListener::kClassID, &AudioListener::RegisterClass, nullptr, nullptr, nullptr);
}
