// OvrinEngine.AudioSource and AudioClip through their stubs and bindings, against the audio manager
// on the kit's manual output: the setters and their script warnings, the deprecated delay counted in
// rendered frames, and a destroyed source.

#include "Managed/Engine/Audio/AudioSource.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "libtavrec/gc/Root.h"
#include "tests/ScriptBridge/AudioScripts.tav.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"
#include "tools/ContentWriter/WavFileWriter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
// The value of each sample in the fixture's clip. It is not zero, so the first non-zero output
// marks where playback starts, and it is exact in binary, so scaled results such as 0.5 * 0.5 =
// 0.25 can be compared with EXPECT_EQ.
const float kLevel = 0.5f;

// Holds one audio manager, one source on an active object and one loaded clip. Sound advances when
// a test calls Render, so positions can be checked to the exact frame without waiting in real
// time.
class AudioScriptTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        // The kit is reset and its output chosen before the manager is created, so the manager
        // comes up on the manual output and nothing of an earlier test carries over.
        audiokit::testing::Reset();
        audiokit::testing::SetDefaultOutput(audiokit::kOutputNoSoundManual);
        m_Manager = CreateObjectFromCode<AudioManager>();
        SetGameManagerSlot(kAudioManagerSlot, m_Manager);
        GameObject& owner = *CreateGameObjectWithComponentList("speaker", 0, 0, "Transform", "AudioSource", nullptr);
        m_Objects.push_back(owner.GetInstanceID());
        m_Source = owner.QueryComponent<::AudioSource>();
        // Turned off before Activate, so that activating the object does not start playback by
        // itself.
        m_Source->SetPlayOnAwake(false);
        owner.Activate();
        m_Clip = CreateObjectFromCode<::AudioClip>();
        m_Objects.push_back(m_Clip->GetInstanceID());
        // 88200 + 4096 = 92296 mono samples at 44100 Hz, about 2.09 seconds. That is longer than
        // any stretch the tests render from it, so silence in the output is not the clip's end.
        std::vector<uint8_t> wav = WriteWavFile(std::vector<float>(88200 + 4096, kLevel), 1, 44100, true);
        m_Clip->SetData(wav.data(), wav.size(), false, false, ::AudioClip::kDecompressOnLoad, audiokit::kSoundWAV, 0);
    }
    void TearDown() override
    {
        // The base goes first, so the objects listed in m_Objects are released while the audio
        // manager still exists. The slot is then emptied before the manager is deleted, so it does
        // not keep a dangling pointer.
        BridgeTest::TearDown();
        SetGameManagerSlot(kAudioManagerSlot, nullptr);
        Object::DeleteObject(m_Manager);
        audiokit::testing::Reset();
    }
    static engine::AudioSource* Wrapped(::AudioSource& source)
    {
        // The downcast is unchecked; the parameter's type is what makes it right. The result is a
        // raw managed pointer, so callers put it in a Root to keep it alive.
        return static_cast<engine::AudioSource*>(ToManagedObject(ObjectToScriptingWrapper(&source)));
    }
    static engine::AudioClip* Wrapped(::AudioClip& clip)
    {
        return static_cast<engine::AudioClip*>(ToManagedObject(ObjectToScriptingWrapper(&clip)));
    }
    // Pulls the next frames from the mixer and moves the audio clock on by as many. The output is
    // interleaved stereo, so the left sample of frame i is at i * 2.
    std::vector<float> Render(unsigned frames)
    {
        std::vector<float> out(frames * 2);
        EXPECT_EQ(m_Manager->GetAudioKitSystem()->Render(out.data(), frames), audiokit::kOK);
        return out;
    }

    // Deleted by TearDown itself, unlike the source's object and the clip, whose ids are in
    // m_Objects.
    AudioManager* m_Manager = nullptr;
    ::AudioSource* m_Source = nullptr;
    ::AudioClip* m_Clip = nullptr;
};

// Gives the first frame whose left sample is not zero. If there is none it gives the frame count,
// so 256 silent frames give 256.
size_t FirstSound(const std::vector<float>& stereo)
{
    for (size_t i = 0; i < stereo.size() / 2; ++i)
        if (stereo[i * 2] != 0.0f)
            return i;
    return stereo.size() / 2;
}
}

TEST_F(AudioScriptTest, SettersReachTheSourceAndANonFinitePitchWarnsAndKeepsTheOldOne)
{
    tavrec::gc::Root<engine::AudioSource> source(Wrapped(*m_Source));
    tavrec::gc::Root<engine::AudioClip> clip(Wrapped(*m_Clip));
    source->set_volume(0.25f);
    EXPECT_EQ(source->get_volume(), 0.25f);
    // A volume above the range is clamped, not refused: 3 is stored as 1.
    source->set_volume(3.0f);
    EXPECT_EQ(m_Source->GetVolume(), 1.0f);
    source->set_maxDistance(40.0f);
    EXPECT_EQ(m_Source->GetMaxDistance(), 40.0f);
    source->set_loop(true);
    EXPECT_TRUE(m_Source->GetLoop());
    source->set_playOnAwake(true);
    EXPECT_TRUE(m_Source->GetPlayOnAwake());
    source->set_clip(clip.Get());
    // The getter must give back the same managed object that was set, not a second wrapper for the
    // same clip.
    EXPECT_EQ(source->get_clip().Get(), clip.Get());
    EXPECT_NEAR(clip->get_length(), (88200 + 4096) / 44100.0f, 1e-3) << "whole milliseconds";
    source->set_clip(nullptr);
    EXPECT_EQ(source->get_clip().Get(), nullptr);

    source->set_pitch(2.0f);
    LogCapture log;
    // Both refused values come after a valid 2.0, so the unchanged pitch shows that neither got
    // through. Each has its own message, expected once.
    source->set_pitch(std::numeric_limits<float>::infinity());
    source->set_pitch(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(source->get_pitch(), 2.0f);
    EXPECT_EQ(log.CountMessagesContaining("Attempt to set pitch to infinite value from script ignored!"), 1u);
    EXPECT_EQ(log.CountMessagesContaining("Attempt to set pitch to NaN value from script ignored!"), 1u);
    EXPECT_FALSE(log.HasMessageContaining("in AudioSource::SetPitch")) << "the script refuses first";
}

TEST_F(AudioScriptTest, APlayDelayIsCountedInSamplesAndWarnsWhilePlayNowLogsNothing)
{
    tavrec::gc::Root<engine::AudioSource> source(Wrapped(*m_Source));
    m_Source->SetClip(PPtr<::AudioClip>(m_Clip));
    {
        // Play without an argument and Play(0) both count as no delay. The inner scope ends this
        // capture before the next one opens.
        LogCapture log;
        source->Play();
        source->Play(0);
        EXPECT_EQ(log.EntryCount(), 0u);
    }
    EXPECT_EQ(FirstSound(Render(256)), 0u);
    // Moves the clock past the start, so the delay below has to be counted from the current time
    // and not from zero.
    Render(300);
    LogCapture log;
    // The clip is still sounding here, about 556 frames into 92296. The silence expected next
    // therefore also shows that the delayed Play replaces the running one.
    source->Play(44100);
    EXPECT_TRUE(log.HasMessageContaining("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"));
    m_Manager->Update();
    // 44100 frames of delay plus 512 more, which leaves room to check the level at frame 44200,
    // well after the start.
    std::vector<float> out = Render(44100 + 512);
    EXPECT_EQ(FirstSound(out), 44100u) << "one second later on the audio clock";
    EXPECT_EQ(out[(44100 + 100) * 2], kLevel);
}

TEST_F(AudioScriptTest, ADestroyedSourceThrowsExceptForAOneShotOfNoClip)
{
    tavrec::gc::Root<engine::AudioSource> source(Wrapped(*m_Source));
    tavrec::gc::Root<engine::AudioClip> clip(Wrapped(*m_Clip));
    source->PlayOneShot(clip.Get(), 0.5f);
    // The clip's level times the one-shot's volume scale: 0.5 * 0.5 = 0.25.
    EXPECT_EQ(Render(256)[0], kLevel * 0.5f);
    // The native source is gone at once, while the Root still holds its managed object. The calls
    // below are made on that object.
    DestroyObjectImmediate(m_Source);
    // A null clip returns before the native source is needed, so even a destroyed source does not
    // throw here. The same call with a real clip is in the list below and does.
    EXPECT_EQ(ThrownBy([&] { source->PlayOneShot(nullptr); }), "nothing");
    const std::vector<std::function<void()>> calls = {
        [&] { source->get_volume(); },
        [&] { source->set_volume(1.0f); },
        [&] { source->Play(); },
        [&] { source->PlayOneShot(clip.Get()); },
        [&] { source->set_clip(nullptr); },
    };
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(ThrownBy(calls[i]), "NullReferenceException") << "call " << i;
}
}

namespace ovrintest
{
namespace
{
using bridgetest::PCMFeed;
using tavrec::vm::Ref;
namespace String = tavrec::vm::String;
using Reader = engine::AudioClip::PCMReaderCallback;
using SetPosition = engine::AudioClip::PCMSetPositionCallback;

// Adds a script object whose methods serve as the clip's callbacks. Its counters show when the
// engine read or sought.
class ScriptMadeClipTest : public AudioScriptTest
{
protected:
    void SetUp() override
    {
        AudioScriptTest::SetUp();
        m_Feed = tavrec::vm::New<PCMFeed>();
        m_Feed->level = 0.125f;
    }
    // A 2D mono clip of the feed's readers, fill then double, and its set-position handler.
    tavrec::gc::Root<engine::AudioClip> MakeClip(int32_t lengthSamples, bool stream)
    {
        // The order matters: Fill overwrites and Double scales, so 0.125 becomes 0.25. The other
        // way round, Fill would wipe out the doubling and leave 0.125.
        Ref<Reader> readers = Reader::Combine(Reader::New<&PCMFeed::Fill>(m_Feed.Get()).Get(),
                                              Reader::New<&PCMFeed::Double>(m_Feed.Get()).Get());
        tavrec::gc::Root<engine::AudioClip> clip(engine::AudioClip::Create(String::New("fed"), lengthSamples, 1, 44100, false,
                                                                           stream, readers, SetPosition::New<&PCMFeed::Seek>(m_Feed.Get()))
                                                     .Get());
        // Registered for clean-up just when a native clip exists; the caller checks for null
        // itself.
        if (::AudioClip* native = Native(clip.Get()))
            m_Objects.push_back(native->GetInstanceID());
        return clip;
    }
    static ::AudioClip* Native(engine::AudioClip* clip)
    {
        return ObjectCast<::AudioClip>(ScriptingObjectGetNativePointer(ToScriptingObject(clip)));
    }

    // Rooted for the whole test, because the delegates are bound to this object and the engine may
    // call them at any render.
    tavrec::gc::Root<PCMFeed> m_Feed;
};
}

TEST_F(ScriptMadeClipTest, AClipMadeByScriptPlaysWhatItsReadersWriteInTheOrderTheyWereCombined)
{
    for (const bool stream : {false, true})
    {
        SCOPED_TRACE(stream ? "streamed" : "read at creation");
        // The feed is shared by both passes, so the counts of the first must not satisfy the
        // checks of the second.
        m_Feed->reads = m_Feed->seeks = 0;
        tavrec::gc::Root<engine::AudioClip> clip = MakeClip(20000, stream);
        ::AudioClip* native = Native(clip.Get());
        ASSERT_NE(native, nullptr);
        EXPECT_STREQ(native->GetName(), "fed");
        EXPECT_TRUE(native->IsScriptFed());
        EXPECT_EQ(native->IsStream(), stream);
        EXPECT_EQ(native->GetSampleCount(), 20000u);
        EXPECT_NEAR(clip->get_length(), 20000 / 44100.0f, 1e-3);
        if (!stream)
            EXPECT_GT(m_Feed->reads, 0) << "the whole clip is read when it is made";
        m_Source->SetClip(PPtr<::AudioClip>(native));
        // Creating the clip may already have sought, so the count restarts here and what follows
        // belongs to Play. The reads are left alone: an unstreamed clip did its reading at
        // creation.
        m_Feed->seeks = 0;
        m_Source->Play();
        const std::vector<float> out = Render(4096);
        // Filled with 0.125, then doubled: the second reader ran after the first.
        EXPECT_EQ(out[0], 0.25f);
        // The last rendered frame is checked as well as the first, so the whole stretch has to
        // come from the readers.
        EXPECT_EQ(out[4095 * 2], 0.25f);
        EXPECT_GT(m_Feed->reads, 0);
        if (stream)
        {
            EXPECT_GE(m_Feed->seeks, 1) << "a new play seeks the reader back";
            EXPECT_EQ(m_Feed->lastPosition, 0);
        }
        m_Source->Stop(true);
    }
}

TEST_F(ScriptMadeClipTest, TheInvokersWithoutDelegatesLeaveTheDataAndAReaderThatThrowsLeavesSilence)
{
    tavrec::gc::Root<engine::AudioClip> bare(
        engine::AudioClip::Create(String::New("bare"), 1000, 2, 22050, false, false).Get());
    tavrec::gc::Root<tavrec::vm::ArrayOf<float>> data(tavrec::vm::ArrayOf<float>::New(4));
    // A marker value: with no delegate to call, the invoker must leave the array as it was.
    std::fill_n(data->Data(), 4, 7.0f);
    bare->InvokePCMReaderCallback_Internal(data.Get());
    bare->InvokePCMSetPositionCallback_Internal(12);
    EXPECT_EQ(std::vector<float>(data->Data(), data->Data() + 4), std::vector<float>(4, 7.0f));
    m_Objects.push_back(Native(bare.Get())->GetInstanceID());

    // Opened before the clip is created, so an error from a read during creation would be captured
    // too.
    LogCapture log;
    tavrec::gc::Root<engine::AudioClip> throwing(engine::AudioClip::Create(String::New("throwing"), 20000, 1, 44100, false, true,
                                                                           Reader::New<&PCMFeed::Throw>(m_Feed.Get()))
                                                     .Get());
    ::AudioClip* native = Native(throwing.Get());
    m_Objects.push_back(native->GetInstanceID());
    m_Source->SetClip(PPtr<::AudioClip>(native));
    m_Source->Play();
    const std::vector<float> out = Render(2048);
    // The exception does not reach the test through Create, Play or Render. It ends up in the log,
    // and the output stays silent.
    EXPECT_EQ(out[100], 0.0f);
    EXPECT_TRUE(log.HasMessageContaining("reader failed"));
}

TEST_F(ScriptMadeClipTest, AClipOfNoSamplesChannelsOrFrequencyIsRefused)
{
    // Each row spoils one argument and keeps the other two valid, so the message shows which check
    // refused. The -5 covers negative values as well as zero.
    const struct
    {
        int32_t length, channels, frequency;
        const char* message;
    } cases[] = {
        {0, 1, 44100, "A created clip needs a length of at least one sample"},
        {100, 0, 44100, "A created clip needs at least one channel"},
        {100, 1, -5, "A created clip needs a frequency above 0"},
    };
    for (const auto& c : cases)
    {
        std::string message;
        // ThrownBy gives the exception's class name and fills in the message, so both can be
        // compared.
        EXPECT_EQ(ThrownBy([&] { engine::AudioClip::Create(String::New("bad"), c.length, c.channels, c.frequency, false, false); },
                           &message),
                  "ArgumentException");
        EXPECT_EQ(message, c.message);
    }
}
}
