#include "Runtime/Audio/AudioModule.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/WebCamTexture.h"

static void RegisterAudioModuleClasses(void* /*context*/)
{
    RegisterClassCallbacks_AudioBehaviour();
    RegisterClassCallbacks_AudioChorusFilter();
    RegisterClassCallbacks_AudioClip();
    RegisterClassCallbacks_AudioDistortionFilter();
    RegisterClassCallbacks_AudioEchoFilter();
    RegisterClassCallbacks_AudioHighPassFilter();
    RegisterClassCallbacks_AudioListener();
    RegisterClassCallbacks_AudioLowPassFilter();
    RegisterClassCallbacks_AudioManager();
    RegisterClassCallbacks_AudioReverbFilter();
    RegisterClassCallbacks_AudioReverbZone();
    RegisterClassCallbacks_AudioSource();
    RegisterClassCallbacks_AudioFilter();
    RegisterClassCallbacks_WebCamTexture();
}

void AddAudioModule()
{
    AddEngineModule(EngineModuleEntry{&RegisterAudioModuleClasses, nullptr});
}
