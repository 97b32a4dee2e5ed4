#pragma once
// OvrinEngine.AudioSource, AudioClip and AudioListener (their .tav files): forwarded to their bindings.

#include "Managed/Engine/AudioClip.tav.h"
#include "Managed/Engine/AudioListener.tav.h"
#include "Managed/Engine/AudioSource.tav.h"
