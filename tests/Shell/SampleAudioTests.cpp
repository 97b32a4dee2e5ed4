// The sample level's sound through the player's -audio-out: the writer's bundle played headless,
// and the WAV that OpenAL Soft's wave-file writer leaves holds the speaker's tone as the level
// plays it (SampleScene.h): after the level starts, the sine at its frequency and RMS on both sides.

#include "Platform/Graphics/PNGFile.h"
#include "tests/Shell/GameScriptRun.h"
#include "tests/Support/TestSupport.h"
#include "tools/SampleContent/SampleScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ovrintest
{
namespace
{
struct PlayerRun
{
    std::string output; // the player's log
    WavContents wav;
};

// Writes the sample bundle (with the writer's option, if any) and plays it headless for the frames
// into a WAV file, with the further player options.
PlayerRun RunSampleIntoWave(const TemporaryFolder& folder, const std::string& writerOption, int frames,
                            const std::string& playerOptions = "")
{
    PlayerRun run;
    const std::string bundle = folder.File("bundle");
    int status = -1;
    run.output = RunCommandOutput("ALSOFT_DRIVERS=null '" + TestBinFolder() + "/WriteSampleDataFolder' '" + bundle + "' " + writerOption,
                                  &status);
    EXPECT_EQ(status, 0) << run.output;
    if (status != 0)
        return run;
    const std::string wav = folder.File("out.wav");
    run.output = RunCommandOutput("cd '" + folder.Path() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " + KeepGLDriverLoaded() +
                                      "OVRIN_BUNDLE_PATH='" + bundle + "' OVRIN_USER_DATA_PATH='" + folder.File("user") + "' '" +
                                      TestBinFolder() + "/OvrinPlayer' -headless -frames " + std::to_string(frames) +
                                      " -audio-out '" + wav + "' " + playerOptions,
                                  &status);
    EXPECT_EQ(status, 0) << run.output;
    if (status == 0)
        run.wav = ReadWavFile(wav);
    return run;
}

// The first stereo frame whose left sample is not 0.
size_t FirstSoundingFrame(const WavContents& contents)
{
    size_t start = 0;
    while (start < contents.samples.size() / 2 && contents.samples[start * 2] == 0.0f)
        ++start;
    return start;
}

double Sine(float amplitude, float frequency, size_t frame)
{
    return amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(frame) / kSampleToneRate);
}
}

TEST(SampleAudio, ThePlayerWritesTheSpeakersToneToTheWaveFile)
{
    TemporaryFolder folder;
    PlayerRun run = RunSampleIntoWave(folder, "", 60);
    ASSERT_FALSE(HasFailure());
    const std::string& output = run.output;
    const WavContents& contents = run.wav;
    ASSERT_EQ(contents.rate, kSampleToneRate) << output;
    ASSERT_EQ(contents.channels, 2);
    const size_t frames = contents.samples.size() / 2;
    const size_t start = FirstSoundingFrame(contents);
    // The writer runs in real time: 60 frames at 30 a second give about two seconds, and the level
    // plays for most of them.
    ASSERT_GT(frames, start + kSampleToneRate / 2) << "no tone in " << frames << " frames";
    const size_t steady = start + 1000, end = frames - 1000;
    // On a loaded machine the real-time writer may find the mix late and write a stretch of
    // silence: the tone is measured over the frames that sound (a run of 8 zeros is such a gap,
    // which the sine, 50 frames a period, never holds), and the gaps must stay short.
    constexpr size_t kGapRun = 8;
    std::vector<bool> silent(end, false);
    for (size_t i = steady; i < end;)
    {
        size_t run = 0;
        while (i + run < end && contents.samples[(i + run) * 2] == 0.0f)
            ++run;
        if (run >= kGapRun)
            std::fill(silent.begin() + std::ptrdiff_t(i), silent.begin() + std::ptrdiff_t(i + run), true);
        i += std::max<size_t>(run, 1);
    }
    double sum = 0;
    int crossings = 0;
    size_t sounding = 0;
    for (size_t i = steady; i < end; ++i)
    {
        const float left = contents.samples[i * 2], right = contents.samples[i * 2 + 1];
        ASSERT_EQ(left, right) << "a 2D tone in the middle, frame " << i;
        if (silent[i])
            continue;
        ++sounding;
        sum += static_cast<double>(left) * left;
        if (!silent[i - 1] && (contents.samples[(i - 1) * 2] < 0) != (left < 0))
            ++crossings;
    }
    ASSERT_GT(sounding, (end - steady) * 9 / 10) << "the tone sounds through most of the run";
    EXPECT_NEAR(std::sqrt(sum / static_cast<double>(sounding)), kSampleToneAmplitude / std::sqrt(2.0), 0.005);
    EXPECT_NEAR(crossings / (static_cast<double>(sounding) / kSampleToneRate), 2 * kSampleToneFrequency, 4.0);
}

// The sound check (WriteSampleDataFolder --sound-check): the speaker's script sets the tone, volume,
// loop and maximum distance, plays and then plays the chime as a one-shot on the same frame. The
// wave holds both, started less than a player frame apart, then the tone alone at the script's
// volume.
TEST(SampleAudio, TheSoundChecksOneShotStartsOnTheFrameOfItsCall)
{
    TemporaryFolder folder;
    PlayerRun run = RunSampleIntoWave(folder, "--sound-check", 90);
    ASSERT_FALSE(HasFailure());
    const std::string& output = run.output;
    const size_t play = output.find("SoundCheck: Play Tone on frame "), shot = output.find("SoundCheck: PlayOneShot Chime on frame ");
    ASSERT_NE(play, std::string::npos) << output;
    ASSERT_NE(shot, std::string::npos) << output;
    const int playFrame = std::atoi(output.c_str() + play + std::strlen("SoundCheck: Play Tone on frame "));
    const int shotFrame = std::atoi(output.c_str() + shot + std::strlen("SoundCheck: PlayOneShot Chime on frame "));
    EXPECT_EQ(shotFrame, playFrame);
    const size_t volumeAt = output.find("volume ", play);
    ASSERT_NE(volumeAt, std::string::npos);
    const float volume = static_cast<float>(std::atof(output.c_str() + volumeAt + 7));
    EXPECT_FLOAT_EQ(volume, 0.5f);

    const WavContents& contents = run.wav;
    ASSERT_EQ(contents.rate, kSampleToneRate) << output;
    ASSERT_EQ(contents.channels, 2);
    const size_t frames = contents.samples.size() / 2;
    // The first sample of a clip is 0: the one before the first that sounds is where the earlier
    // of the two starts.
    const size_t first = FirstSoundingFrame(contents);
    ASSERT_GT(first, 0u);
    const size_t start = first - 1;
    ASSERT_GT(frames, start + kSampleToneRate) << "no second of sound in " << frames << " frames";

    // The tone is scheduled for the frame's audio update and the one-shot starts at its call, so
    // the mixer may start them a mix block apart, never a player frame. Of every split of the two
    // starts within two frames, the one that fits best must leave both clips, sample by sample.
    const size_t playerFrame = kSampleToneRate / 30, span = 2 * playerFrame, fitted = 3 * span;
    ASSERT_GT(frames, start + kSampleChimeFrames + span);
    auto mix = [&](size_t i, size_t toneAt, size_t chimeAt) {
        double expected = 0;
        if (i >= toneAt)
            expected += Sine(kSampleToneAmplitude, kSampleToneFrequency, i - toneAt);
        if (i >= chimeAt && i - chimeAt < static_cast<size_t>(kSampleChimeFrames))
            expected += Sine(kSampleChimeAmplitude, kSampleChimeFrequency, i - chimeAt);
        return std::fabs(contents.samples[i * 2] - volume * expected);
    };
    double best = 1e9;
    size_t bestTone = start, bestChime = start;
    for (size_t offset = 0; offset < span; ++offset)
        for (int chimeLater = 0; chimeLater < 2; ++chimeLater)
        {
            const size_t toneAt = chimeLater ? start : start + offset, chimeAt = chimeLater ? start + offset : start;
            double worst = 0;
            for (size_t i = start; i < start + fitted && worst < best; ++i)
                worst = std::max(worst, mix(i, toneAt, chimeAt));
            if (worst < best)
            {
                best = worst;
                bestTone = toneAt;
                bestChime = chimeAt;
            }
        }
    double worst = 0;
    for (size_t i = start; i < start + kSampleChimeFrames + span; ++i)
    {
        ASSERT_EQ(contents.samples[i * 2], contents.samples[i * 2 + 1]) << "a 2D mix in the middle, frame " << i;
        worst = std::max(worst, mix(i, bestTone, bestChime));
    }
    EXPECT_LT(worst, 0.03) << "the tone and the chime do not both start within two frames";
    const size_t apart = bestChime > bestTone ? bestChime - bestTone : bestTone - bestChime;
    EXPECT_EQ(apart / playerFrame, 0u) << "the chime starts " << apart << " samples from the tone: a later frame";

    // Then the tone alone, its RMS volume × A/√2 (what the README's sox command reads).
    const size_t steady = bestChime + kSampleChimeFrames + 100, count = std::min<size_t>(frames - steady - 1000, kSampleToneRate / 2);
    double sum = 0;
    for (size_t i = steady; i < steady + count; ++i)
        sum += static_cast<double>(contents.samples[i * 2]) * contents.samples[i * 2];
    EXPECT_NEAR(std::sqrt(sum / static_cast<double>(count)), volume * kSampleToneAmplitude / std::sqrt(2.0), 0.003);
}

// With the test camera the sound check's script shows a WebCamTexture of it on the level's webcam
// screen: the last frame holds the pattern's bars above its dark number band, and two runs leave the
// same picture, since the camera captures one frame per engine frame. Without it there is no camera.
TEST(SampleAudio, TheSoundChecksWebcamScreenShowsTheTestPatternTheSameOnEveryRun)
{
    std::vector<uint8_t> shots[2];
    int width = 0, height = 0;
    for (int run = 0; run < 2; ++run)
    {
        TemporaryFolder folder;
        const std::string shot = folder.File("shot.png");
        PlayerRun played = RunSampleIntoWave(folder, "--sound-check", 45, "-test-camera -screenshot '" + shot + "'");
        ASSERT_FALSE(HasFailure());
        EXPECT_NE(played.output.find("SoundCheck: WebCamTexture on Webcam Screen, playing Test Pattern, on frame 1"), std::string::npos)
            << played.output;
        std::string error;
        ASSERT_TRUE(ReadPNGFile(shot, width, height, shots[run], error)) << error;
    }
    EXPECT_TRUE(shots[0] == shots[1]) << "the two runs' last frames differ";
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    // Across the screen's upper half: the bars' pure colours (every channel near 0 or 255); in the
    // band below them, dark.
    auto pixel = [&](int x, int y) { return &shots[0][(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4]; };
    std::vector<int> colours;
    for (int x = 245; x < 395; ++x)
    {
        const uint8_t* p = pixel(x, 170);
        const auto pure = [](uint8_t v) { return v < 60 || v > 180; };
        if (!pure(p[0]) || !pure(p[1]) || !pure(p[2]))
            continue;
        const int colour = (p[0] > 180 ? 4 : 0) | (p[1] > 180 ? 2 : 0) | (p[2] > 180 ? 1 : 0);
        if (std::find(colours.begin(), colours.end(), colour) == colours.end())
            colours.push_back(colour);
    }
    EXPECT_GE(colours.size(), 6u) << "the bars' colours on the screen";
    const uint8_t* band = pixel(380, 245);
    EXPECT_LT(band[0] + band[1] + band[2], 120) << "the number's band";

    TemporaryFolder folder;
    PlayerRun without = RunSampleIntoWave(folder, "--sound-check", 30);
    EXPECT_NE(without.output.find("SoundCheck: WebCamTexture on Webcam Screen, no camera, on frame 1"), std::string::npos)
        << without.output;
}
}
