/*
 * Makes the audio tests' inputs in memory and wraps one audio kit system for the length of a
 * scope. A test generates samples, packs them into WAV bytes, hands those to the system as a sound
 * and compares the float frames it renders. Set-up, loading and rendering are checked with EXPECT,
 * so a failure marks the test but does not stop it. The setting that points OpenAL Soft at the
 * tests' configuration is made during static initialization, before a test can make the first
 * OpenAL call.
 */
#include "tests/Audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace ovrintest
{
namespace
{
// OpenAL Soft reads its configuration once, at its first call: the tests' file turns off the
// dither of 16-bit output, which would add noise of one step to an exact render.
const bool g_OpenALConfigured = [] {
    // The last argument of 1 replaces a value already in the environment, so a developer's own
    // configuration cannot change the renders. Child processes inherit it.
    setenv("ALSOFT_CONF", OVRIN_AUDIO_TEST_DIR "/alsoft-test.conf", 1);
    return true;
}();

// Appends the low bytes of value, least significant first, on a host of either byte order: 0xFFFE
// in 2 bytes gives FE FF. Dropping the high bytes keeps a negative sample's two's complement form
// at 16 or 24 bits. At most 4 bytes may be asked for, or the shift is undefined.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}
}

// Has to follow the scaling in MakeWav, or exact comparisons fail. At 8 bits the way in multiplies
// by 127 and the way back divides by 128, so 1.0 is stored as 255 and returns as 127/128.
float QuantizeToBits(float value, int bits)
{
    if (bits == 8)
    {
        long q = std::lround(value * 127.0f) + 128;
        return (static_cast<int>(q) - 128) / 128.0f;
    }
    double scale = std::ldexp(1.0, bits - 1);
    // The positive side has one step fewer than the negative: at 16 bits 1.0 is capped at 32767
    // while -1.0 reaches -32768.
    double q = std::fmin(std::round(static_cast<double>(value) * scale), scale - 1);
    return static_cast<float>(q / scale);
}

std::vector<uint8_t> MakeWav(const std::vector<float>& samples, int channels, int rate, int bits, bool floatFormat,
                             bool extensible)
{
    std::vector<uint8_t> data;
    for (float s : samples)
    {
        if (floatFormat)
        {
            uint32_t u;
            std::memcpy(&u, &s, 4);
            Put(data, u, 4);
        }
        else if (bits == 8)
            Put(data, static_cast<uint32_t>(std::lround(s * 127.0f) + 128), 1);
        else
        {
            double scale = std::ldexp(1.0, bits - 1);
            auto q = static_cast<int64_t>(std::fmin(std::round(static_cast<double>(s) * scale), scale - 1));
            Put(data, static_cast<uint32_t>(q), bits / 8);
        }
    }
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    uint32_t fmtSize = extensible ? 40 : 16;
    // The RIFF size counts what follows this field: two mono 16-bit samples in the plain form give
    // 4 + 8 + 16 + 8 + 4 = 40, in a file of 48 bytes.
    Put(out, 4 + 8 + fmtSize + 8 + static_cast<uint32_t>(data.size()), 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put(out, fmtSize, 4);
    int tag = floatFormat ? 3 : 1;
    Put(out, extensible ? 0xFFFE : static_cast<uint32_t>(tag), 2);
    Put(out, static_cast<uint32_t>(channels), 2);
    Put(out, static_cast<uint32_t>(rate), 4);
    Put(out, static_cast<uint32_t>(rate * channels * bits / 8), 4);
    Put(out, static_cast<uint32_t>(channels * bits / 8), 2);
    Put(out, static_cast<uint32_t>(bits), 2);
    if (extensible)
    {
        // The extension's 22 bytes are the valid bits (2), the speaker mask (4) and the sub-format
        // (16), which starts with the plain format tag.
        Put(out, 22, 2);
        Put(out, static_cast<uint32_t>(bits), 2);
        Put(out, channels == 1 ? 4u : 3u, 4);
        Put(out, static_cast<uint32_t>(tag), 2);
        const uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        out.insert(out.end(), tail, tail + 14);
    }
    PutTag(out, "data");
    Put(out, static_cast<uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<float> WhiteNoise(size_t count, float amplitude, uint32_t seed)
{
    std::vector<float> out(count);
    uint32_t state = seed * 2654435761u + 1;
    for (float& v : out)
    {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly; divided by 2^23 and less 1 they span -1 up to just
        // below 1.
        v = amplitude * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

std::vector<float> Sine(size_t frames, int channels, double frequency, int rate, float amplitude)
{
    std::vector<float> out(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[i * channels + c] = static_cast<float>(amplitude * std::sin(2 * M_PI * frequency * i / rate));
    return out;
}

KitSystem::KitSystem(int output, unsigned blockLength, int loopbackType, int rate)
{
    EXPECT_EQ(audiokit::CreateSystem(&m_System), audiokit::kOK);
    EXPECT_EQ(m_System->SetOutput(output), audiokit::kOK);
    EXPECT_EQ(m_System->SetDSPBufferSize(blockLength, 4), audiokit::kOK);
    EXPECT_EQ(m_System->SetSoftwareFormat(rate, loopbackType), audiokit::kOK);
    EXPECT_EQ(m_System->Init(100, 0, nullptr), audiokit::kOK);
}

KitSystem::~KitSystem()
{
    if (m_System)
        m_System->Release();
}

std::vector<float> KitSystem::Render(unsigned frames)
{
    int channels = 0;
    m_System->GetSoftwareFormat(nullptr, &channels, nullptr);
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    EXPECT_EQ(m_System->Render(out.data(), frames), audiokit::kOK);
    return out;
}

audiokit::Sound* KitSystem::SoundFromBytes(const std::vector<uint8_t>& bytes, uint32_t mode)
{
    audiokit::CreateSoundInfo info;
    info.length = static_cast<unsigned>(bytes.size());
    audiokit::Sound* sound = nullptr;
    EXPECT_EQ(m_System->CreateSound(reinterpret_cast<const char*>(bytes.data()), mode, &info, &sound), audiokit::kOK);
    return sound;
}

bool RunCommand(const std::string& command)
{
    int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << command;
    return status == 0;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
}
