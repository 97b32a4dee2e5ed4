#pragma once
// The audio layer as player start-up, pausing, the player loop and scripts see it; its operations
// come with that layer, which sets the slot once at start-up and never clears it.
// Callers fetch the pointer each time and do nothing when it is null (no audio module).

#include <cstddef>
#include <cstdint>

class AudioDownload;
class Behaviour;
class Object;
struct ScriptAudioFilter;
struct AudioFilterUnit;

// Encoded bytes and where they came from (a clip made from them is named after the path's folder).
struct AudioByteSource
{
    const char* path = "";
    const uint8_t* data = nullptr;
    size_t size = 0;
};

class IAudio
{
public:
    virtual ~IAudio() = default;
    // In this order; the audio module overrides them, the bodies here do nothing.
    virtual void SetPause(bool) {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    // At application quit, after "OnApplicationQuit".
    virtual void StopAllVideoTextures() {}
    // Each playing video texture advances.
    virtual void UpdateVideoTextures() {}
    // After a level has loaded, before "OnLevelWasLoaded".
    virtual void PauseAllVideoTextures() {}
    // A new clip (an AudioClip), or null when it cannot be made.
    virtual Object* CreateAudioClipFromDownload(AudioDownload*, bool /*is3D*/, bool /*stream*/, bool /*compressed*/, int /*type*/)
    {
        return nullptr;
    }
    virtual Object* CreateOggVorbisClip(const AudioByteSource&) { return nullptr; }
    virtual bool IsSupportedAudioExtension(const char*) { return false; }
    virtual AudioFilterUnit* GetOrCreateCustomFilterDSP(ScriptAudioFilter*) { return nullptr; }
    // A script's custom filter, whose processing calls the behaviour's OnAudioFilterRead; the
    // behaviour owns it and destroys it through DestroyCustomFilter.
    virtual ScriptAudioFilter* CreateCustomFilter(Behaviour&) { return nullptr; }
    // The filter's DSP, null when it has none.
    virtual AudioFilterUnit* GetCustomFilterDSP(ScriptAudioFilter*) { return nullptr; }
    virtual void SetDSPBypass(AudioFilterUnit*, bool) {}
    // The audio manager's after-load step with the mode.
    virtual void ApplyAudioSettings(int) {}
    // After the fourteen: the owner's release of what CreateCustomFilter made.
    virtual void DestroyCustomFilter(ScriptAudioFilter*) {}
};

// The process-wide slot: null until the audio module's start-up sets it.
IAudio* GetIAudio();
void SetIAudio(IAudio* instance);
