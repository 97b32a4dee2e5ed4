#pragma once
// The audio layer as player start-up, pausing, the player loop and scripts see it; its operations
// come with that layer, which sets the slot once at start-up and never clears it.
// Callers fetch the pointer each time and do nothing when it is null (no audio module).

class Behaviour;
struct ScriptAudioFilter;
struct AudioFilterUnit;

class IAudio
{
public:
    virtual ~IAudio() = default;
    // In this order; the audio module overrides them, the bodies here do nothing.
    virtual void SetPause(bool) {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void StopVideoTextures() {}
    // Each playing video texture advances.
    virtual void UpdateVideoTextures() {}
    virtual void LevelWasLoaded() {}
    // A script's custom filter, whose processing calls the behaviour's OnAudioFilterRead; the
    // behaviour owns it and destroys it through DestroyScriptAudioFilter.
    virtual ScriptAudioFilter* CreateScriptAudioFilter(Behaviour&) { return nullptr; }
    virtual void DestroyScriptAudioFilter(ScriptAudioFilter*) {}
    virtual AudioFilterUnit* GetAudioFilterUnit(ScriptAudioFilter*) { return nullptr; }
    virtual void SetAudioFilterBypass(AudioFilterUnit*, bool) {}
    // The filter's state as the audio layer reports it.
    virtual void* QueryAudioFilter(ScriptAudioFilter*) { return nullptr; }
};

// The process-wide slot: null until the audio module's start-up sets it.
IAudio* GetIAudio();
void SetIAudio(IAudio* instance);
