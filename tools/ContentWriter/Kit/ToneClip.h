#pragma once
// A generated sound: a sine of the frequency and amplitude, frames long at the rate, as a 2D
// 16-bit mono WAV clip decompressed on load, made without waking (the writer has no audio device).
// The caller owns it.

class AudioClip;

namespace kitcontent
{
AudioClip* MakeToneClip(const char* name, float frequency, float amplitude, int frames, int rate);
}
