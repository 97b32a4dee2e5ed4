#pragma once
// The audio layer as player start-up, pausing, the player loop and scripts see it; its operations
// come with that layer, which sets the slot once at start-up and never clears it.
// Callers fetch the pointer each time and do nothing when it is null (no audio module).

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
};

// The process-wide slot: null until the audio module's start-up sets it.
IAudio* GetIAudio();
void SetIAudio(IAudio* instance);
