/*
 * Registers the abstract AudioBehaviour class by handing its class ID and RegisterClass function
 * to the class registry.
 */
#include "Runtime/Audio/AudioBehaviour.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(AudioBehaviour)

void RegisterClassCallbacks_AudioBehaviour()
{
    RegisterClassCallbacks(AudioBehaviour::kClassID, &AudioBehaviour::RegisterClass, nullptr, nullptr, nullptr);
}
