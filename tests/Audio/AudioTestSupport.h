#pragma once
// What the audio tests share: WAV bytes written from the format's own layout, signals, and a kit
// system on an output that renders on request.

#include "Platform/AudioKit/AudioKit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ovrintest
{
// A RIFF WAVE file: 8-bit unsigned, 16/24/32-bit integer or 32-bit float (floatFormat), plain or
// WAVE_FORMAT_EXTENSIBLE, of interleaved samples in [-1, 1].
std::vector<uint8_t> MakeWav(const std::vector<float>& samples, int channels, int rate, int bits,
                             bool floatFormat = false, bool extensible = false);
// The value a sample takes after a round trip through that integer width (as the reader converts it).
float QuantizeToBits(float value, int bits);
// Deterministic white noise in [-amplitude, amplitude].
std::vector<float> WhiteNoise(size_t count, float amplitude, uint32_t seed = 1);
std::vector<float> Sine(size_t frames, int channels, double frequency, int rate, float amplitude);

// A system on the given output (kOutputNoSoundManual or kOutputLoopback) at 44.1 kHz stereo with
// a DSP block of blockLength frames, released at the end of the scope.
class KitSystem
{
public:
    explicit KitSystem(int output = audiokit::kOutputNoSoundManual, unsigned blockLength = 256,
                       int loopbackType = audiokit::kLoopbackFloat, int rate = 44100);
    ~KitSystem();
    KitSystem(const KitSystem&) = delete;
    KitSystem& operator=(const KitSystem&) = delete;
    audiokit::System* operator->() const { return m_System; }
    audiokit::System* Get() const { return m_System; }
    // Renders frames of float (the manual output's mix).
    std::vector<float> Render(unsigned frames);
    audiokit::Sound* SoundFromBytes(const std::vector<uint8_t>& bytes, uint32_t mode = audiokit::kModeOpenMemory | audiokit::kModeCreateSample);

private:
    audiokit::System* m_System = nullptr;
};

// Runs a command line through the shell; the test fails when it exits with another status than 0.
bool RunCommand(const std::string& command);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
}
