// AudioClip: its kit mode bits, its types by extension, loading in every load mode (bytes, a file
// region, a download) with its format read back, the stream-instance pool and the download errors.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "tests/Audio/AudioTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Audio/AudioManagerFixture.h"
#include "tests/Support/ManagerTestSupport.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace audiokit;

namespace ovrintest
{
namespace
{
// A download the test feeds by hand.
class TestDownload final : public AudioDownload
{
public:
    explicit TestDownload(std::string url) : m_URL(std::move(url)) {}
    // Retain and Release only move a counter and never delete: the tests keep the download on the
    // stack, and compare the count with what a clip should still hold.
    void Retain() override { ++m_References; }
    void Release() override { --m_References; }
    std::string GetURL() const override { return m_URL; }
    // The same mutex Arrive holds while it writes, so a reader that takes it sees bytes, progress
    // and done flag of one arrival together. A pointer from GetData may dangle after the next
    // Arrive, which can move the storage.
    std::mutex& Lock() override { return m_Lock; }
    const uint8_t* GetData() const override { return m_Bytes.data(); }
    size_t GetSize() const override { return m_Bytes.size(); }
    float GetProgress() const override { return m_Progress; }
    bool IsDone() const override { return m_Done; }
    void SetAudioClip(AudioClip* clip) override { m_Clip = clip; }

    // Replaces the content with the first count bytes of the whole file; it does not append. Half
    // a file is followed by a call with the full size, not with the second half. count must not
    // exceed bytes.size().
    void Arrive(const std::vector<uint8_t>& bytes, size_t count, float progress, bool done)
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Bytes.assign(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(count));
        m_Progress = progress;
        m_Done = done;
    }
    // Starts at 0, so 1 means that the clip holds the download and 0 that it has let go.
    int m_References = 0;
    AudioClip* m_Clip = nullptr;

private:
    std::string m_URL;
    std::mutex m_Lock;
    std::vector<uint8_t> m_Bytes;
    float m_Progress = 0;
    bool m_Done = false;
};

class AudioClipTest : public AudioManagerFixture
{
protected:
    // The clips go before the base fixture is torn down. A test that deletes a clip itself must
    // also take it out of m_Clips, or it would be deleted a second time here.
    void TearDown() override
    {
        for (AudioClip* clip : m_Clips)
            Object::DeleteObject(clip);
        AudioManagerFixture::TearDown();
    }
    AudioClip* NewClip()
    {
        AudioClip* clip = CreateObjectFromCode<AudioClip>();
        m_Clips.push_back(clip);
        return clip;
    }
    // Plays the clip's new channel and checks the first frames against the values (mono).
    void ExpectPlays(AudioClip& clip, const std::vector<float>& values, const std::string& what)
    {
        // An ASSERT in this helper leaves the helper alone; the calling test runs on.
        Channel channel = clip.CreateChannel();
        ASSERT_FALSE(channel.IsNull()) << what << ": " << m_Manager->GetLastError();
        // Played in 2D: a 3D channel without a source has no rolloff and stays silent.
        channel.SetMode(kMode2D);
        // Unpaused after the mode is set, so the first rendered frame is already 2D.
        channel.SetPaused(false);
        // The mix is interleaved stereo: frame i of the mono clip is compared with the sample at i
        // * 2, so frame 5 is read at index 10.
        std::vector<float> mix = Render(static_cast<unsigned>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(mix[i * 2], values[i]) << what << " frame " << i;
        // Without the stop, a channel that is still playing could add to what a later Render
        // returns.
        channel.Stop();
    }
    std::vector<AudioClip*> m_Clips;
};

// An Ogg Vorbis file of a ramp, through oggenc.
std::vector<uint8_t> OggBytes(size_t frames)
{
    // Every frame has the value 0.25, so a test can check the decoded level without lining up
    // frames. The encoded file is read into memory while the folder is in scope.
    TemporaryFolder folder;
    WriteFileBytes(folder.File("ramp.wav"), MakeWav(std::vector<float>(frames, 0.25f), 1, 44100, 16));
    RunCommand("oggenc -Q -o " + folder.File("ramp.ogg") + " " + folder.File("ramp.wav"));
    return ReadFileBytes(folder.File("ramp.ogg"));
}

// Repeats every 300 frames, from -150/512 up to 149/512. A step of 1/512 is 64 steps of a 16-bit
// sample, so the values survive a 16-bit WAV unchanged and ExpectPlays can compare them for
// equality.
std::vector<float> Ramp(size_t frames)
{
    std::vector<float> values;
    // The inner cast to int comes before the subtraction: frame 0 gives -150/512, where unsigned
    // arithmetic would wrap to a huge number.
    for (size_t i = 0; i < frames; ++i)
        values.push_back(static_cast<float>(static_cast<int>(i % 300) - 150) / 512.0f);
    return values;
}

TEST_F(AudioClipTest, ModeBitsFollowTheLoadModeTypeAndDimension)
{
    // Rows three and four differ in the load mode alone and their words in the one bit 0x200. The
    // last row has a load mode outside 0 to 2 and expects the same word as the decompress-on-load
    // WAV row.
    struct Row
    {
        int loadMode, type;
        bool is3D;
        uint32_t mode;
    } rows[] = {
        {AudioClip::kCompressedInMemory, kSoundOggVorbis, true, 0x40088D2},
        {AudioClip::kDecompressOnLoad, kSoundMPEG, false, 0x400884A | 0x4000},
        {AudioClip::kDecompressOnLoad, kSoundWAV, true, 0x4008852},
        {AudioClip::kCompressedInMemory, kSoundWAV, true, 0x4008A52},
        {AudioClip::kStreamFromDisc, kSoundXM, false, 0x400CA4A},
        {AudioClip::kStreamFromDisc, kSoundOggVorbis, false, 0x40088CA},
        {7, kSoundOggVorbis, true, 0x4008852},
    };
    for (const Row& row : rows)
    {
        AudioClip* clip = NewClip();
        // No bytes are given, so no sound can be made: the mode has to follow from the settings
        // alone.
        std::vector<uint8_t> none;
        clip->SetData(none.data(), 0, row.is3D, false, row.loadMode, row.type, 0);
        EXPECT_EQ(clip->GetMode(), row.mode) << row.loadMode << " " << row.type;
    }
}

TEST_F(AudioClipTest, TypesComeFromWholeExtensionsInAnyCase)
{
    // 0 is the answer for an extension that is not known. "mp33" must give 0 although it begins
    // with "mp3", so a prefix match would fail here.
    const std::pair<const char*, int> rows[] = {{"ogg", 14}, {"OGG", 14}, {"mp2", 13}, {"Mp3", 13}, {"wav", 20}, {"it", 10},
                                                {"xm", 21}, {"s3m", 17}, {"MOD", 12}, {"mp33", 0}, {"", 0}, {"aiff", 0}};
    for (auto [extension, type] : rows)
        EXPECT_EQ(AudioClip::GetTypeFromExtension(extension), type) << extension;
    // Having a type and being supported are separate answers: "ogg" has type 14 above and is still
    // not a supported extension.
    EXPECT_FALSE(AudioClip::IsSupportedExtension("ogg"));
    EXPECT_TRUE(AudioClip::IsSupportedExtension("mp3"));
    EXPECT_FALSE(AudioClip::IsSupportedExtension("txt"));
}

TEST_F(AudioClipTest, EveryLoadModeFromBytesPlaysTheSamplesAndFillsTheFormat)
{
    // 3000 frames are ten periods of the ramp and last about 0.068 seconds at 44100 Hz, which the
    // length check below allows to be off by 0.001.
    std::vector<float> values = Ramp(3000);
    std::vector<uint8_t> wav = MakeWav(values, 1, 44100, 16);
    for (int loadMode : {0, 1, 2})
    {
        AudioClip* clip = NewClip();
        clip->SetData(wav.data(), wav.size(), false, false, loadMode, kSoundWAV, 0);
        EXPECT_EQ(clip->GetType(), kSoundWAV) << loadMode;
        EXPECT_EQ(clip->GetFormat(), kFormatPCM16) << loadMode;
        EXPECT_EQ(clip->GetFrequency(), 44100);
        EXPECT_EQ(clip->GetChannelCount(), 1);
        EXPECT_EQ(clip->GetBitsPerSample(), 16);
        EXPECT_EQ(clip->GetSampleCount(), 3000u);
        EXPECT_NEAR(clip->GetLength(), 3000 / 44100.0f, 0.001f);
        // A WAV clip is a sample or a compressed sample: the kit holds the bytes.
        EXPECT_TRUE(clip->GetAudioData().empty()) << loadMode;
        ExpectPlays(*clip, values, "load mode " + std::to_string(loadMode));
    }
}

TEST_F(AudioClipTest, AStreamClipPlaysConcurrentlyOnInstancesAndReusesAFreeOne)
{
    // 500 frames, shorter than the 600 rendered below, so a channel that is unpaused ends within
    // that one call.
    std::vector<uint8_t> ogg = OggBytes(500);
    AudioClip* clip = NewClip();
    clip->SetData(ogg.data(), ogg.size(), false, false, AudioClip::kStreamFromDisc, kSoundOggVorbis, 0);
    EXPECT_FALSE(clip->GetAudioData().empty()); // a stream from memory keeps its bytes
    // SetData has already made the first instance, before any channel is asked for.
    EXPECT_EQ(clip->GetStreamInstanceCount(), 1u);
    // The first channel takes the existing instance. The second finds it in use, although nothing
    // has been unpaused yet, and a second instance is added.
    Channel first = clip->CreateChannel();
    Channel second = clip->CreateChannel();
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    EXPECT_FALSE(first == second);
    EXPECT_EQ(clip->GetStreamInstanceCount(), 2u);
    first.SetPaused(false);
    Render(600); // the first ends
    // The second channel is still paused and keeps its instance, so the third can get one without
    // raising the count only by taking the instance the first has left.
    Channel third = clip->CreateChannel();
    ASSERT_FALSE(third.IsNull());
    EXPECT_EQ(clip->GetStreamInstanceCount(), 2u);
    // The ended channel's handle must stay invalid even after its instance was given out again;
    // otherwise the old handle would control the third channel.
    bool playing = true;
    EXPECT_EQ(first.IsPlaying(&playing), kErrInvalidHandle);
}

TEST_F(AudioClipTest, ABusyStreamClipStopsAddingInstancesAtTheChannelCountAndWarnsOnce)
{
    std::vector<uint8_t> ogg = OggBytes(100);
    AudioClip* clip = NewClip();
    clip->SetData(ogg.data(), ogg.size(), false, false, AudioClip::kCompressedInMemory, kSoundOggVorbis, 0);
    LogCapture log;
    // The channels are never unpaused, so none ends and frees its instance. The first 100 calls
    // use up the limit, the last five meet it, and one warning must cover those five.
    for (int i = 0; i < 105; ++i)
        clip->CreateChannel();
    EXPECT_EQ(clip->GetStreamInstanceCount(), 100u);
    EXPECT_EQ(log.CountMessagesContaining("is already playing on 100 channels"), 1u);
}

TEST_F(AudioClipTest, AStreamedFileRegionPlaysAndOneOutsideTheFileFailsWithTheKitsText)
{
    TemporaryFolder folder;
    std::vector<float> values = Ramp(800);
    std::vector<uint8_t> wav = MakeWav(values, 1, 44100, 16);
    // 64 filler bytes stand before the WAV. A load that ignored the offset would start in the
    // filler and find no WAV header.
    std::vector<uint8_t> file(64, 0xEE);
    file.insert(file.end(), wav.begin(), wav.end());
    WriteFileBytes(folder.File("sounds.resS"), file);
    AudioClip* clip = NewClip();
    clip->SetStreamedRegion(folder.File("sounds.resS"), 64, static_cast<uint32_t>(wav.size()));
    ASSERT_TRUE(clip->LoadSound());
    // Played from a file, the clip keeps no bytes of its own, unlike the stream from memory in the
    // pool test.
    EXPECT_TRUE(clip->GetAudioData().empty());
    ExpectPlays(*clip, values, "file region");

    AudioClip* outside = NewClip();
    // The region would end 100 bytes behind the end of the file, as the file holds 64 + wav.size()
    // bytes.
    outside->SetStreamedRegion(folder.File("sounds.resS"), 64, static_cast<uint32_t>(wav.size()) + 100);
    LogCapture log;
    // Loaded twice on purpose: the second call must fail as well but add no second log entry.
    EXPECT_FALSE(outside->LoadSound());
    EXPECT_FALSE(outside->LoadSound());
    EXPECT_EQ(log.CountMessagesContaining("Error loading file. "), 1u);
    EXPECT_TRUE(outside->CreateChannel().IsNull());
}

TEST_F(AudioClipTest, StoredBytesThatMakeNoSoundAreReportedOnce)
{
    std::vector<uint8_t> junk(64, 0x11);
    AudioClip* clip = NewClip();
    // Capturing starts before SetData, so the count covers a report from there as well as from
    // either CreateChannel call.
    LogCapture log;
    clip->SetData(junk.data(), junk.size(), false, false, AudioClip::kCompressedInMemory, kSoundWAV, 0);
    EXPECT_TRUE(clip->CreateChannel().IsNull());
    EXPECT_TRUE(clip->CreateChannel().IsNull());
    EXPECT_EQ(log.CountMessagesContaining("Unsupported file or audio format. "), 1u);
}

TEST_F(AudioClipTest, DownloadErrorsAreVerbatimAndOggIsRefused)
{
    // Each row leaves the type at 0, so it has to come from the URL. The dot in "a.b" belongs to a
    // folder and must not count as an extension, case must not matter for "OGG", and the query
    // "?x=1" must be cut off before the extension is read.
    struct Row
    {
        const char* url;
        int type;
        bool stream;
        const char* message;
    } rows[] = {
        {"http://127.0.0.1/music/theme", 0, false, "Unable to determine the audio type from the URL (http://127.0.0.1/music/theme) . Please specify the type."},
        {"http://127.0.0.1/a.b/theme", 0, false, "Unable to determine the audio type from the URL (http://127.0.0.1/a.b/theme) . Please specify the type."},
        {"http://127.0.0.1/song.xm", 0, true, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play."},
        {"http://127.0.0.1/song.OGG", 0, false, "Streaming of 'ogg' on this platform is not supported"},
        {"http://127.0.0.1/song.ogg?x=1", 0, true, "Streaming of 'ogg' on this platform is not supported"},
    };
    for (const Row& row : rows)
    {
        // The download is destroyed at the end of each round, but the clip lives until TearDown. A
        // refused clip must therefore hold no reference, which the count of 0 checks.
        TestDownload download(row.url);
        AudioClip* clip = NewClip();
        LogCapture log;
        EXPECT_FALSE(clip->InitFromDownload(&download, row.stream, false, row.type)) << row.url;
        ASSERT_EQ(log.EntryCount(), 1u) << row.url;
        EXPECT_EQ(log.Entries()[0].message, row.message);
        // The log entry carries the clip's ID, so the message can be traced to the object that
        // failed.
        EXPECT_EQ(log.Entries()[0].instanceID, clip->GetInstanceID());
        EXPECT_EQ(download.m_References, 0);
    }
    // This URL has no extension either, like the first row, but the type passed in makes up for
    // it.
    TestDownload typed("http://127.0.0.1/noextension");
    AudioClip* clip = NewClip();
    EXPECT_TRUE(clip->InitFromDownload(&typed, false, false, kSoundWAV));
    EXPECT_EQ(clip->GetType(), kSoundWAV);
    EXPECT_EQ(typed.m_References, 1);
    // An accepted clip holds the download, which is a local of this test, so the clip has to be
    // deleted before the test returns. It is the newest entry of m_Clips, so pop_back removes the
    // right one.
    Object::DeleteObject(clip);
    m_Clips.pop_back();
    EXPECT_EQ(typed.m_References, 0);
}

TEST_F(AudioClipTest, ADownloadPlaysOnceCompleteAndWhileStreamingFromWhatHasArrived)
{
    std::vector<float> values = Ramp(2000);
    std::vector<uint8_t> wav = MakeWav(values, 1, 44100, 16);
    for (bool stream : {false, true})
    {
        // The type passed below is 0, so it comes from the upper-case extension.
        TestDownload download("http://127.0.0.1/Sound.WAV");
        AudioClip* clip = NewClip();
        ASSERT_TRUE(clip->InitFromDownload(&download, stream, false, 0));
        EXPECT_EQ(download.m_Clip, clip);
        EXPECT_EQ(clip->GetLoadState(), AudioClip::kLoadNotReady);
        EXPECT_FALSE(clip->EnsureLoaded()); // nothing has arrived
        download.Arrive(wav, wav.size() / 2, 0.0f, false); // progress still 0: the length is unknown
        // With half the bytes there, the streaming clip can load and the other one must go on
        // waiting, so the expected result is the stream flag itself.
        EXPECT_EQ(clip->EnsureLoaded(), stream);
        download.Arrive(wav, wav.size(), 1.0f, true);
        ASSERT_TRUE(clip->EnsureLoaded());
        EXPECT_EQ(clip->GetLoadState(), AudioClip::kLoadReady);
        // The streaming clip was loaded from half the file, so playing all 2000 frames shows that
        // it also reads the bytes that came later.
        ExpectPlays(*clip, values, stream ? "streamed download" : "complete download");
        // Deleted inside the round, while the download still exists: the clip must clear the
        // download's pointer to it and give back its reference.
        Object::DeleteObject(clip);
        m_Clips.pop_back();
        EXPECT_EQ(download.m_Clip, nullptr);
        EXPECT_EQ(download.m_References, 0);
    }
}

TEST_F(AudioClipTest, TheStoredFormRoundTripsAndTypeZeroIsFilledFromTheSound)
{
    std::vector<uint8_t> wav = MakeWav(Ramp(300), 2, 22050, 16);
    ByteFixture bytes;
    // Format and type are stored as 0 here and have to be filled from the WAV at load. After them
    // come two flags, padding, the load mode, the byte count and the bytes.
    bytes.String("clip").Int(0).Int(0).Bool(false).Bool(false).Align().Int(AudioClip::kStreamFromDisc).Int(static_cast<int>(wav.size()));
    std::vector<uint8_t> stored = bytes.Bytes();
    stored.insert(stored.end(), wav.begin(), wav.end());
    // The audio bytes are padded with zeros to a multiple of four; 1246 bytes would get two more.
    while (stored.size() % 4)
        stored.push_back(0);
    AudioClip* clip = NewClip();
    LoadFromBytes(*clip, stored);
    EXPECT_EQ(clip->GetType(), kSoundWAV);
    EXPECT_EQ(clip->GetFormat(), kFormatPCM16);
    EXPECT_EQ(clip->GetChannelCount(), 2);
    EXPECT_EQ(clip->GetFrequency(), 22050);
    EXPECT_FALSE(clip->Is3D());
    std::vector<uint8_t> saved = SaveToBytes(*clip);
    ByteFixture expected;
    // Differs from the loaded form in format and type alone. The load mode is written as the plain
    // number 2, so renumbering the constant would show up here as a changed file format.
    expected.String("clip").Int(kFormatPCM16).Int(kSoundWAV).Bool(false).Bool(false).Align().Int(2).Int(static_cast<int>(wav.size()));
    std::vector<uint8_t> expectedBytes = expected.Bytes();
    expectedBytes.insert(expectedBytes.end(), wav.begin(), wav.end());
    while (expectedBytes.size() % 4)
        expectedBytes.push_back(0);
    EXPECT_EQ(saved, expectedBytes);
}

TEST_F(AudioClipTest, AnMPEGStreamTriesTheHardwareDecoderFirstAndFallsBackToSoftware)
{
    TemporaryFolder folder;
    WriteFileBytes(folder.File("tone.wav"), MakeWav(Sine(8000, 1, 440, 44100, 0.5f), 1, 44100, 16));
    ASSERT_TRUE(RunCommand("lame --quiet " + folder.File("tone.wav") + " " + folder.File("tone.mp3")));
    std::vector<uint8_t> mp3 = ReadFileBytes(folder.File("tone.mp3"));
    CreateSoundInfo info;
    info.length = static_cast<unsigned>(mp3.size());
    info.suggestedSoundType = kSoundMPEG;
    // Goes to the manager directly, without a clip, so that info can be looked at after the call.
    Sound* sound = m_Manager->CreateSound(reinterpret_cast<const char*>(mp3.data()), &info, kModeOpenMemory | kModeCreateStream, false);
    ASSERT_NE(sound, nullptr) << m_Manager->GetLastError();
    EXPECT_EQ(info.suggestedSoundType, kSoundMPEG); // 24 was tried and refused
    EXPECT_EQ(info.decoderPolicy, 1);
    uint32_t mode = 0;
    sound->GetMode(&mode);
    EXPECT_TRUE(mode & kModeLoopOff) << "a sound's own mode is loop-off; channels loop per play";
    int type = 0;
    sound->GetFormat(&type, nullptr, nullptr, nullptr);
    EXPECT_EQ(type, kSoundMPEG);
    sound->Release();
}

TEST_F(AudioClipTest, AReloadOfTheAudioSystemMakesTheClipsSoundsAgain)
{
    std::vector<float> values(300, QuantizeToBits(0.25f, 16));
    std::vector<uint8_t> ogg = OggBytes(1000);
    AudioClip* clip = NewClip();
    // The type is passed as 0 and must be found from the bytes, as the next check shows.
    clip->SetData(ogg.data(), ogg.size(), false, false, AudioClip::kStreamFromDisc, 0, 0);
    EXPECT_EQ(clip->GetType(), kSoundOggVorbis);
    m_Manager->ReloadAudioSystem();
    // The test does not call SetData again: after the reload the clip must make its sound from
    // what it kept.
    ASSERT_NE(clip->GetSound(), nullptr);
    Channel channel = clip->CreateChannel();
    ASSERT_FALSE(channel.IsNull());
    channel.SetPaused(false);
    std::vector<float> mix = Render(800);
    // Frame 700 lies well inside the 1000 frames, away from both ends. Vorbis is lossy, so the
    // level is checked within 0.02 and not for equality.
    EXPECT_NEAR(mix[700 * 2], 0.25f, 0.02f);
}
}
}
