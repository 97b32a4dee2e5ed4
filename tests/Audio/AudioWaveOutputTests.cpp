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
    WavContents contents = ReadWavFile(wav);
    EXPECT_EQ(contents.rate, 44100);
    ASSERT_EQ(contents.channels, 2);
    size_t frames = contents.samples.size() / 2;
    ASSERT_GT(frames, 44100u);
    // The tone's RMS over its steady part: 0.5 / sqrt 2.
    double sum = 0;
    size_t counted = 0;
    for (size_t i = frames / 2; i < frames / 2 + 22050 && i < frames; ++i)
    {
        double v = contents.samples[i * 2];
        sum += v * v;
        ++counted;
    }
    EXPECT_NEAR(std::sqrt(sum / static_cast<double>(counted)), 0.5 / std::sqrt(2.0), 0.02);
}
}
}
