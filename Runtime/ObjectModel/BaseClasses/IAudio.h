#pragma once
// The audio layer as player start-up, pausing, the player loop and scripts see it; its operations
// come with that layer, which sets the slot once at start-up and never clears it.
// Callers fetch the pointer each time and do nothing when it is null (no audio module).

class IAudio
{
public:
    virtual ~IAudio() = default;
};

// The process-wide slot: null until the audio module's start-up sets it.
IAudio* GetIAudio();
void SetIAudio(IAudio* instance);
