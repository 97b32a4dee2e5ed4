// The playback output sent to a WAV file through OpenAL Soft's wave-file writer (the player's
// -audio-out): a child run of this executable plays a tone and the parent reads what was written.

#include "Platform/AudioKit/AudioKit.h"
#include "tests/Audio/AudioTestSupport.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace audiokit;

namespace ovrintest
{
namespace
{
const char* const kChildVariable = "OVRIN_AUDIO_WAVE_CHILD";

uint32_t Word(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<size_t>(i)];
    return v;
}

// Run by the parent in a child process, whose first OpenAL call comes after the output is chosen.
TEST(AudioWaveOutput, DISABLED_Child)
{
    const char* path = std::getenv(kChildVariable);
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(SetWaveFileOutput(path), kOK);
    System* system = nullptr;
    ASSERT_EQ(CreateSystem(&system), kOK);
    system->SetOutput(kOutputAutoDetect);
    int drivers = 0;
    system->GetNumDrivers(&drivers);
    ASSERT_EQ(drivers, 1);
    ASSERT_EQ(system->Init(100, 0, nullptr), kOK);
    std::vector<uint8_t> tone = MakeWav(Sine(44100, 1, 441, 44100, 0.5f), 1, 44100, 32, true);
    CreateSoundInfo info;
    info.length = static_cast<unsigned>(tone.size());
    Sound* sound = nullptr;
    ASSERT_EQ(system->CreateSound(reinterpret_cast<const char*>(tone.data()), kModeOpenMemory | kModeLoopNormal, &info, &sound), kOK);
    Channel channel;
    system->PlaySound(sound, false, &channel);
    // The writer runs in real time: wait until it has written a second and a half of frames.
    for (;;)
    {
        struct stat status {};
        if (stat(path, &status) == 0 && status.st_size > 44100 * 3 / 2 * 2 * 4)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    system->Release();
}

TEST(AudioWaveOutput, TheOutputReachesAWavFileAtTheMixRate)
{
    TemporaryFolder folder;
    std::string wav = folder.File("out.wav");
    std::string command = std::string(kChildVariable) + "=" + wav + " /proc/" + std::to_string(getpid()) +
                          "/exe --gtest_also_run_disabled_tests --gtest_filter=AudioWaveOutput.DISABLED_Child > " +
                          folder.File("child.log") + " 2>&1";
    ASSERT_TRUE(RunCommand(command)) << std::string(ReadFileBytes(folder.File("child.log")).begin(), ReadFileBytes(folder.File("child.log")).end());
    std::vector<uint8_t> bytes = ReadFileBytes(wav);
    ASSERT_GT(bytes.size(), 44u);
    ASSERT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    ASSERT_EQ(std::memcmp(bytes.data() + 8, "WAVE", 4), 0);
    // Find the format and data chunks.
    size_t at = 12;
    int channels = 0, rate = 0, bits = 0, tag = 0;
    size_t dataAt = 0, dataSize = 0;
    while (at + 8 <= bytes.size())
    {
        uint32_t size = Word(bytes, at + 4, 4);
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0)
        {
            tag = static_cast<int>(Word(bytes, at + 8, 2));
            channels = static_cast<int>(Word(bytes, at + 10, 2));
            rate = static_cast<int>(Word(bytes, at + 12, 4));
            bits = static_cast<int>(Word(bytes, at + 22, 2));
            if (tag == 0xFFFE)
                tag = static_cast<int>(Word(bytes, at + 32, 2));
        }
        else if (std::memcmp(bytes.data() + at, "data", 4) == 0)
        {
            dataAt = at + 8;
            dataSize = std::min<size_t>(size, bytes.size() - dataAt);
            break;
        }
        at += 8 + size + (size & 1);
    }
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);
    ASSERT_GT(dataSize, 0u);
    int sampleBytes = bits / 8;
    size_t frames = dataSize / static_cast<size_t>(sampleBytes * channels);
    ASSERT_GT(frames, 44100u);
    // The tone's RMS over its steady part: 0.5 / sqrt 2.
    double sum = 0;
    size_t counted = 0;
    for (size_t i = frames / 2; i < frames / 2 + 22050 && i < frames; ++i)
    {
        size_t p = dataAt + i * static_cast<size_t>(sampleBytes * channels);
        double v = 0;
        if (tag == 3)
        {
            float f;
            uint32_t u = Word(bytes, p, 4);
            std::memcpy(&f, &u, 4);
            v = f;
        }
        else
        {
            v = static_cast<int16_t>(Word(bytes, p, 2)) / 32768.0;
        }
        sum += v * v;
        ++counted;
    }
    EXPECT_NEAR(std::sqrt(sum / static_cast<double>(counted)), 0.5 / std::sqrt(2.0), 0.02);
}
}
}
