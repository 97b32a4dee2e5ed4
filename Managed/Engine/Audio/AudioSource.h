#pragma once
// OvrinEngine.AudioSource, AudioClip and AudioListener (their .tav files): forwarded to their bindings.

#include "Managed/Engine/Audio/AudioClip.tav.h"
#include "Managed/Engine/Audio/AudioListener.tav.h"
#include "Managed/Engine/Audio/AudioSource.tav.h"
