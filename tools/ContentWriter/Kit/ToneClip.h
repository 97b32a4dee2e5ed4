#pragma once
// A generated sound: a sine of the frequency and amplitude, frames long at the rate, as a 2D
// 16-bit mono WAV clip of the load mode (AudioClip::LoadMode; decompressed on load by default),
// made without waking (the writer has no audio device). The caller owns it.

class AudioClip;

namespace kitcontent
{
AudioClip* MakeToneClip(const char* name, float frequency, float amplitude, int frames, int rate, int loadMode = 0);
}
