/*
 * Plugs the audio code into the engine: AddAudioModule hands out one IAudio object and puts the
 * class registration into the module table. Calls that arrive through that object go on to the
 * audio manager, the video texture functions, new clips or custom filters. The object keeps no
 * state of its own, so the manager is looked up again on each call that needs it. Custom filters
 * and their units cross the interface as opaque pointers, which are cast back here.
 */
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
#include "Runtime/ObjectModel/BaseClasses/IAudio.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <string>

namespace
{
// The 3D choice is made after Reset, so a default set there cannot override it. The caller has to
// hand the clip out or delete it when filling it fails.
AudioClip* NewClip(bool is3D)
{
    AudioClip* clip = CreateObjectFromCode<AudioClip>();
    clip->Reset();
    clip->Set3D(is3D);
    return clip;
}

// The audio layer as the player loop, pausing and scripts reach it.
class AudioModuleInterface final : public IAudio
{
public:
    // Without a manager this does nothing, and the same goes for FixedUpdate, Update and
    // ApplyAudioSettings, so they may be called before one exists.
    void SetPause(bool pause) override
    {
        if (AudioManager* manager = PeekAudioManager())
            manager->SetPause(pause);
    }
    void FixedUpdate() override
    {
        if (AudioManager* manager = PeekAudioManager())
            manager->FixedUpdate();
    }
    void Update() override
    {
        if (AudioManager* manager = PeekAudioManager())
            manager->Update();
    }
    // The leading :: picks the global function; without it the method would call itself without
    // end. The next two rely on the same.
    void StopAllVideoTextures() override { ::StopAllVideoTextures(); }
    void UpdateVideoTextures() override { ::UpdateVideoTextures(); }
    void PauseAllVideoTextures() override { ::PauseAllVideoTextures(); }
    Object* CreateAudioClipFromDownload(AudioDownload* download, bool is3D, bool stream, bool compressed, int type) override
    {
        AudioClip* clip = NewClip(is3D);
        // A clip that fails to initialise is deleted at once, so the caller gets an initialised
        // clip or null and has nothing to clean up.
        if (clip->InitFromDownload(download, stream, compressed, type))
            return clip;
        Object::DeleteObject(clip);
        return nullptr;
    }
    Object* CreateOggVorbisClip(const AudioByteSource& source) override
    {
        AudioClip* clip = NewClip(false);
        // A std::string must not be built from a null pointer, so a null path counts as an empty
        // one.
        std::string path = source.path != nullptr ? source.path : "";
        size_t slash = path.rfind('/');
        clip->SetName(slash == std::string::npos ? "" : path.substr(0, slash).c_str());
        clip->SetData(source.data, source.size, false, false, AudioClip::kCompressedInMemory, audiokit::kSoundOggVorbis,
                      audiokit::kFormatPCM16);
        // Success is read from the sound: if SetData left none, the clip is deleted and null goes
        // back.
        if (clip->GetSound() != nullptr)
            return clip;
        Object::DeleteObject(clip);
        return nullptr;
    }
    bool IsSupportedAudioExtension(const char* extension) override
    {
        return extension != nullptr && AudioClip::IsSupportedExtension(extension);
    }
    AudioFilterUnit* GetOrCreateCustomFilterDSP(ScriptAudioFilter* filter) override
    {
        // The handle must be one that CreateCustomFilter gave out, since the cast checks nothing.
        // Null in gives null out.
        return filter != nullptr
                   ? reinterpret_cast<AudioFilterUnit*>(reinterpret_cast<AudioCustomFilter*>(filter)->GetOrCreateDSP())
                   : nullptr;
    }
    ScriptAudioFilter* CreateCustomFilter(Behaviour& behaviour) override
    {
        // Allocated under kMemAudio; DestroyCustomFilter frees it with the same label, so the two
        // must change together.
        return reinterpret_cast<ScriptAudioFilter*>(OVRIN_NEW(AudioCustomFilter, kMemAudio)(behaviour));
    }
    AudioFilterUnit* GetCustomFilterDSP(ScriptAudioFilter* filter) override
    {
        return filter != nullptr ? reinterpret_cast<AudioFilterUnit*>(reinterpret_cast<AudioCustomFilter*>(filter)->GetDSP())
                                 : nullptr;
    }
    // A custom filter's unit also carries the enabled state its read callback checks.
    void SetDSPBypass(AudioFilterUnit* unit, bool bypass) override
    {
        auto* dsp = reinterpret_cast<audiokit::DSP*>(unit);
        if (dsp == nullptr)
            return;
        // The start values cover a kit call that fills nothing in: userData stays null and the
        // bypass goes to the unit itself.
        int type = 0;
        void* userData = nullptr;
        dsp->GetType(&type);
        dsp->GetUserData(&userData);
        // The cast from void* is unchecked, so a custom unit's user data must be its
        // AudioCustomFilter and nothing else.
        if (type == audiokit::kDSPCustom && userData != nullptr)
            static_cast<AudioCustomFilter*>(userData)->SetBypass(bypass);
        else
            dsp->SetBypass(bypass);
    }
    void ApplyAudioSettings(int mode) override
    {
        if (AudioManager* manager = PeekAudioManager())
            manager->AfterLoad(mode);
    }
    void DestroyCustomFilter(ScriptAudioFilter* filter) override
    {
        OVRIN_DELETE(reinterpret_cast<AudioCustomFilter*>(filter), kMemAudio);
    }
};
}

// Each registration first registers a missing base class, so the order is the one that holds.
static void RegisterAudioModuleClasses(void* /*context*/)
{
    RegisterClassCallbacks_AudioManager();
    RegisterClassCallbacks_AudioListener();
    RegisterClassCallbacks_AudioSource();
    RegisterClassCallbacks_AudioClip();
    RegisterClassCallbacks_AudioBehaviour();
    RegisterClassCallbacks_AudioReverbFilter();
    RegisterClassCallbacks_AudioHighPassFilter();
    RegisterClassCallbacks_AudioChorusFilter();
    RegisterClassCallbacks_AudioReverbZone();
    RegisterClassCallbacks_AudioEchoFilter();
    RegisterClassCallbacks_AudioLowPassFilter();
    RegisterClassCallbacks_AudioDistortionFilter();
    RegisterClassCallbacks_AudioFilter();
    RegisterClassCallbacks_WebCamTexture();
}

void AddAudioModule()
{
    // Static because SetIAudio receives its address: the object has to outlive this call.
    static AudioModuleInterface s_Interface;
    SetIAudio(&s_Interface);
    AddEngineModule(EngineModuleEntry{&RegisterAudioModuleClasses, nullptr});
}
