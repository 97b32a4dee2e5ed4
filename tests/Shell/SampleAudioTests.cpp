// The sample level's sound through the player's -audio-out: the writer's bundle played headless,
// and the WAV that OpenAL Soft's wave-file writer leaves holds the speaker's tone as the level
// plays it (SampleScene.h): after the level starts, the sine at its frequency and RMS on both sides.

#include "tests/Shell/GameScriptRun.h"
#include "tests/Support/TestSupport.h"
#include "tools/SampleContent/SampleScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ovrintest
{
TEST(SampleAudio, ThePlayerWritesTheSpeakersToneToTheWaveFile)
{
    TemporaryFolder folder;
    const std::string bundle = folder.File("bundle");
    int status = -1;
    std::string output = RunCommandOutput("ALSOFT_DRIVERS=null '" + TestBinFolder() + "/WriteSampleDataFolder' '" + bundle + "'", &status);
    ASSERT_EQ(status, 0) << output;
    const std::string wav = folder.File("out.wav");
    output = RunCommandOutput("cd '" + folder.Path() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " + KeepGLDriverLoaded() +
                                  "OVRIN_BUNDLE_PATH='" + bundle + "' OVRIN_USER_DATA_PATH='" + folder.File("user") + "' '" +
                                  TestBinFolder() + "/OvrinPlayer' -headless -frames 60 -audio-out '" + wav + "'",
                              &status);
    ASSERT_EQ(status, 0) << output;

    WavContents contents = ReadWavFile(wav);
    ASSERT_EQ(contents.rate, kSampleToneRate) << output;
    ASSERT_EQ(contents.channels, 2);
    const size_t frames = contents.samples.size() / 2;
    size_t start = 0;
    while (start < frames && contents.samples[start * 2] == 0.0f)
        ++start;
    // The writer runs in real time: 60 frames at 30 a second give about two seconds, and the level
    // plays for most of them.
    ASSERT_GT(frames, start + kSampleToneRate / 2) << "no tone in " << frames << " frames";
    const size_t steady = start + 1000, count = frames - steady - 1000;
    double sum = 0;
    int crossings = 0;
    for (size_t i = steady; i < steady + count; ++i)
    {
        const float left = contents.samples[i * 2], right = contents.samples[i * 2 + 1];
        ASSERT_EQ(left, right) << "a 2D tone in the middle, frame " << i;
        sum += static_cast<double>(left) * left;
        if ((contents.samples[(i - 1) * 2] < 0) != (left < 0))
            ++crossings;
    }
    EXPECT_NEAR(std::sqrt(sum / static_cast<double>(count)), kSampleToneAmplitude / std::sqrt(2.0), 0.005);
    EXPECT_NEAR(crossings / (static_cast<double>(count) / kSampleToneRate), 2 * kSampleToneFrequency, 4.0);
}
}
