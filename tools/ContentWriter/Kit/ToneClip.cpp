/*
 * Computes a sine wave one sample per frame, encodes it as a WAV image in memory and gives those
 * bytes to a newly created clip.
 */
#include "tools/ContentWriter/Kit/ToneClip.h"

#include "Runtime/Audio/AudioClip.h"
#include "tools/ContentWriter/WavFileWriter.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace kitcontent
{
AudioClip* MakeToneClip(const char* name, float frequency, float amplitude, int frames, int rate, int loadMode)
{
    std::vector<float> samples(static_cast<size_t>(frames));
    // The phase comes from the index in double, so rounding does not build up: 12000 Hz at 48000
    // gives 0, A, 0, -A.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate));
    std::vector<uint8_t> wav = WriteWavFile(samples, 1, rate, false);
    Object* object = Object::CreateByClassID(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    object->Reset();
    auto* clip = static_cast<AudioClip*>(object);
    clip->SetName(name);
    clip->SetData(wav.data(), wav.size(), false, false, loadMode, audiokit::kSoundWAV, 0);
    return clip;
}
}
