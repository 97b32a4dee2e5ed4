// The mixer thread against the main thread: bypass flipped while the mixer reads it, a DSP released
// while its read callback runs, sounds and clips released while their streams decode, and the read
// callbacks of one kind never running at once, and the sources' rolloff read while the main thread
// edits it. Each waits on events the callbacks signal.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioManager.h"
#include "tests/Audio/AudioTestSupport.h"
#include "tests/Audio/AudioManagerFixture.h"
#include "tests/Support/ManagerTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace audiokit;

namespace ovrintest
{
namespace
{
// Counts the callbacks of a kind and lets the test wait for the next ones.
struct CallbackLog
{
    // Guards reads, thread and otherThread. The two atomics are changed outside it.
    std::mutex lock;
    std::condition_variable changed;
    int reads = 0;
    // The number of callbacks now between Enter and Leave.
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    // Set by the first callback and compared with by later ones; it means nothing until a callback
    // has run.
    std::thread::id thread;
    bool otherThread = false;

    // fetch_add returns the old value, so a callback that enters while another is inside gets 1
    // and counts an overlap. This happens before the lock is taken, so waiting for the mutex
    // cannot hide an overlap.
    void Enter()
    {
        if (inside.fetch_add(1) != 0)
            ++overlaps;
        std::lock_guard<std::mutex> hold(lock);
        if (reads == 0)
            thread = std::this_thread::get_id();
        else if (thread != std::this_thread::get_id())
            otherThread = true;
    }
    // Lowers inside before it raises reads, so a test woken by the new count no longer finds this
    // callback inside.
    void Leave()
    {
        inside.fetch_sub(1);
        std::lock_guard<std::mutex> hold(lock);
        ++reads;
        changed.notify_all();
    }
    // Waits until count more callbacks have finished.
    void WaitFor(int count)
    {
        std::unique_lock<std::mutex> hold(lock);
        // The target counts from now: with 7 reads done, WaitFor(2) returns at 9. A callback
        // already running counts as the first. There is no timeout, so the reads must be able to
        // go on while a test waits.
        int target = reads + count;
        changed.wait(hold, [&] { return reads >= target; });
    }
};

// The callback finds its log through the DSP's user data. length counts frames: 64 frames of 2
// channels are 128 samples.
Result CountingRead(DSPState* state, float* in, float* out, unsigned length, int inChannels, int)
{
    void* userData = nullptr;
    state->instance->GetUserData(&userData);
    auto* log = static_cast<CallbackLog*>(userData);
    log->Enter();
    for (unsigned i = 0; i < length * static_cast<unsigned>(inChannels); ++i)
        out[i] = in[i] * 0.5f;
    log->Leave();
    return kOK;
}

// The log is not owned by the DSP and has to outlive its last read. A failed creation is recorded
// by EXPECT and does not stop the caller.
DSP* MakeCountingDSP(System* system, CallbackLog* log)
{
    DSPDescription description;
    description.read = &CountingRead;
    description.userData = log;
    DSP* dsp = nullptr;
    EXPECT_EQ(system->CreateDSP(&description, &dsp), kOK);
    return dsp;
}

TEST(AudioConcurrency, BypassAndParametersChangeWhileTheMixerReadsThem)
{
    // Before the kit: its mixer reads through the log until the kit is gone.
    CallbackLog log;
    KitSystem kit(kOutputNoSound, 64);
    DSP* custom = MakeCountingDSP(kit.Get(), &log);
    DSP* lowpass = nullptr;
    kit->CreateDSPByType(kDSPLowpass, &lowpass);
    ChannelGroup* master = nullptr;
    kit->GetMasterChannelGroup(&master);
    master->AddDSP(custom);
    master->AddDSP(lowpass);
    Sound* sound = kit.SoundFromBytes(MakeWav(WhiteNoise(20000, 0.5f), 1, 44100, 16));
    Channel channel;
    kit->PlaySound(sound, false, &channel);
    // Looped, so the sound does not run out while the 200 rounds go on.
    channel.SetMode(kModeLoopNormal);
    for (int i = 0; i < 200; ++i)
    {
        custom->SetBypass(i % 2 == 0);
        lowpass->SetParameter(kLowpassCutoff, 500.0f + i);
        if (i % 20 == 0)
        {
            // Every 20th round is an even one, so the bypass was switched on a moment ago. It is
            // switched off again because the wait below needs the read callback to run.
            custom->SetBypass(false);
            log.WaitFor(1);
        }
    }
    EXPECT_EQ(log.overlaps.load(), 0);
}

// A handshake between the test and one read: the callback sets entered, the test answers with
// releaseAsked, both under the lock. finished is atomic because the test reads it without the
// lock.
struct BlockingRead
{
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool releaseAsked = false;
    std::atomic<bool> finished{false};
};

Result BlockingReadCallback(DSPState* state, float*, float*, unsigned, int, int)
{
    void* userData = nullptr;
    state->instance->GetUserData(&userData);
    auto* block = static_cast<BlockingRead*>(userData);
    std::unique_lock<std::mutex> hold(block->lock);
    // The first read alone blocks; later ones return at once, so the mixer is held up a single
    // time.
    if (!block->entered)
    {
        block->entered = true;
        block->changed.notify_all();
        // The wait gives up the lock while it sleeps, which lets the test take it, see entered and
        // set releaseAsked.
        block->changed.wait(hold, [&] { return block->releaseAsked; });
        block->finished = true;
    }
    return kOK;
}

TEST(AudioConcurrency, ReleasingADSPWaitsForItsRunningReadCallback)
{
    KitSystem kit(kOutputNoSound, 64);
    BlockingRead block;
    DSPDescription description;
    description.read = &BlockingReadCallback;
    description.userData = &block;
    DSP* dsp = nullptr;
    ASSERT_EQ(kit->CreateDSP(&description, &dsp), kOK);
    ChannelGroup* master = nullptr;
    kit->GetMasterChannelGroup(&master);
    master->AddDSP(dsp);
    {
        std::unique_lock<std::mutex> hold(block.lock);
        block.changed.wait(hold, [&] { return block.entered; });
        block.releaseAsked = true;
        // Notified with the lock still held, so the callback cannot go on before this scope ends.
        // It may not have set finished when Release is called, and a Release that did not wait
        // could then return too early and fail the last check.
        block.changed.notify_all();
    }
    // The callback is still inside (or just leaving) its read: the release waits for it.
    EXPECT_EQ(dsp->Release(), kOK);
    EXPECT_TRUE(block.finished.load());
}

// A user stream whose reads the test counts; released while the mixer decodes it.
CallbackLog* g_PCMLog = nullptr;
// Reaches its log through the global, which has to be set before a sound can be read and stay set
// until the sounds are released. The size comes in bytes: 1024 bytes are 256 floats.
Result CountingPCMRead(Sound*, void* data, unsigned bytes)
{
    g_PCMLog->Enter();
    auto* frames = static_cast<float*>(data);
    for (unsigned i = 0; i < bytes / 4; ++i)
        frames[i] = 0.25f;
    g_PCMLog->Leave();
    return kOK;
}

TEST(AudioConcurrency, ASoundReleasedWhileItsStreamDecodesStopsCleanly)
{
    KitSystem kit(kOutputNoSound, 64);
    CallbackLog log;
    g_PCMLog = &log;
    for (int round = 0; round < 20; ++round)
    {
        CreateSoundInfo info;
        info.numChannels = 2;
        info.defaultFrequency = 44100;
        info.format = kFormatPCMFloat;
        // Ten seconds of stereo float at 8 bytes a frame, 3,528,000 bytes, so the stream does not
        // end by itself before it is released.
        info.length = 44100 * 8 * 10;
        info.pcmRead = &CountingPCMRead;
        Sound* sound = nullptr;
        ASSERT_EQ(kit->CreateSound(nullptr, kModeOpenUser | kModeCreateStream, &info, &sound), kOK);
        Channel channel;
        kit->PlaySound(sound, false, &channel);
        // Makes sure that the mixer has really read the stream before it is released.
        log.WaitFor(1);
        ASSERT_EQ(sound->Release(), kOK);
        int after = 0;
        {
            std::lock_guard<std::mutex> hold(log.lock);
            after = log.reads;
        }
        // Release must not return while a read is under way, so no callback may be inside now.
        EXPECT_EQ(log.inside.load(), 0);
        // No read of the released sound follows: the count stays while the mixer goes on.
        CallbackLog tick;
        DSP* counter = MakeCountingDSP(kit.Get(), &tick);
        ChannelGroup* master = nullptr;
        kit->GetMasterChannelGroup(&master);
        master->AddDSP(counter);
        // Two reads of the counting DSP show that the mixer has gone on since the release. Without
        // them an unchanged count could just mean that nothing was mixed.
        tick.WaitFor(2);
        // The counter goes before tick does, as tick is a local of this round and the DSP's
        // callback writes to it.
        counter->Release();
        std::lock_guard<std::mutex> hold(log.lock);
        EXPECT_EQ(log.reads, after);
    }
    EXPECT_EQ(log.overlaps.load(), 0);
    // The log spans all 20 rounds and keeps the thread of its first read, so a change of thread
    // between rounds would be seen too.
    EXPECT_FALSE(log.otherThread);
    g_PCMLog = nullptr;
}

TEST(AudioConcurrency, ReadCallbacksOfOneKindRunOneAtATimeOnTheMixerThread)
{
    // Before the kit: its mixer reads through the logs until the kit is gone.
    CallbackLog dspLog, pcmLog;
    KitSystem kit(kOutputNoSound, 64);
    ChannelGroup* master = nullptr;
    kit->GetMasterChannelGroup(&master);
    ChannelGroup* child = nullptr;
    kit->CreateChannelGroup("child", &child);
    master->AddGroup(child);
    // Both DSPs share one log, one on the master group and one on the child, so a read of one
    // during a read of the other counts as an overlap. The two streams below share a log in the
    // same way.
    master->AddDSP(MakeCountingDSP(kit.Get(), &dspLog));
    child->AddDSP(MakeCountingDSP(kit.Get(), &dspLog));
    g_PCMLog = &pcmLog;
    CreateSoundInfo info;
    info.numChannels = 1;
    info.defaultFrequency = 22050;
    // In bytes: 22050 * 4 * 60 is 5,292,000, a minute at four bytes a frame.
    info.length = 22050 * 4 * 60;
    info.pcmRead = &CountingPCMRead;
    Sound* sounds[2] = {};
    for (Sound*& sound : sounds)
    {
        ASSERT_EQ(kit->CreateSound(nullptr, kModeOpenUser | kModeCreateStream, &info, &sound), kOK);
        Channel channel;
        kit->PlaySound(sound, false, &channel);
    }
    dspLog.WaitFor(50);
    pcmLog.WaitFor(20);
    EXPECT_EQ(dspLog.overlaps.load(), 0);
    EXPECT_EQ(pcmLog.overlaps.load(), 0);
    EXPECT_FALSE(dspLog.otherThread);
    EXPECT_FALSE(pcmLog.otherThread);
    // Read without the lock: thread is written only while reads is 0, and at least 50 reads are
    // done by now.
    EXPECT_NE(dspLog.thread, std::this_thread::get_id());
    // The sounds go before the global is cleared, because a read that still came would go through
    // a null pointer.
    for (Sound* sound : sounds)
        sound->Release();
    g_PCMLog = nullptr;
}

class AudioClipConcurrencyTest : public AudioManagerFixture
{
protected:
    // With this output the mixer runs by itself, so the tests wait for its callbacks and never
    // call Render.
    AudioClipConcurrencyTest() : AudioManagerFixture(kOutputNoSound) {}
};

TEST_F(AudioClipConcurrencyTest, AClipDestroyedWhileItsStreamDecodesReleasesItsInstances)
{
    // A long WAV stream from memory; the mixer decodes it while the clip goes away.
    std::vector<uint8_t> wav = MakeWav(WhiteNoise(44100 * 4, 0.3f), 1, 44100, 16);
    // Lives in the test body, while the fixture's audio system goes on after it. The counter is
    // therefore released at the end of the test, before tick is destroyed.
    CallbackLog tick;
    DSP* counter = MakeCountingDSP(m_Manager->GetAudioKitSystem(), &tick);
    m_Manager->GetMasterGroup()->AddDSP(counter);
    for (int round = 0; round < 10; ++round)
    {
        AudioClip* clip = CreateObjectFromCode<AudioClip>();
        // The bytes are a WAV, but the type given is raw: a clip typed as WAV is held as a sample
        // in every load mode, and this test needs a stream.
        clip->SetData(wav.data(), wav.size(), false, false, AudioClip::kStreamFromDisc, kSoundRaw, 0);
        // The earlier channels are still playing, so each further one needs an instance of its own
        // and the clip has several to release.
        for (int play = 0; play < 3; ++play)
        {
            Channel channel = clip->CreateChannel();
            channel.SetPaused(false);
        }
        // Lets the mixer run with the three channels going before the clip is deleted under it.
        tick.WaitFor(2);
        Object::DeleteObject(clip);
        // Starts at -1, so a call that wrote nothing would fail the check and not pass as 0.
        int playing = -1;
        m_Manager->GetAudioKitSystem()->GetChannelsPlaying(&playing);
        EXPECT_EQ(playing, 0);
    }
    counter->Release();
}
}

class AudioSourceConcurrencyTest : public AudioManagerFixture
{
protected:
    AudioSourceConcurrencyTest() : AudioManagerFixture(kOutputNoSound) {}
};

// The mixer thread asks the sources' rolloff for every 3D channel while the main thread changes
// their distances, modes and curves, and starts one-shots that end on the mixer thread.
TEST_F(AudioSourceConcurrencyTest, RolloffReadsWhileTheMainThreadEditsAndOneShotsComeAndGo)
{
    TestScene scene;
    GameObject& ears = scene.MakeActive("listener");
    scene.AddComponent<AudioListener>(ears);
    std::vector<uint8_t> longWav = MakeWav(WhiteNoise(44100, 0.3f), 1, 44100, 16);
    std::vector<uint8_t> shortWav = MakeWav(WhiteNoise(300, 0.3f), 1, 44100, 16);
    AudioClip* loop = CreateObjectFromCode<AudioClip>();
    // Both clips are made 3D, as the rolloff is asked for 3D channels.
    loop->SetData(longWav.data(), longWav.size(), true, false, AudioClip::kDecompressOnLoad, kSoundWAV, 0);
    AudioClip* blip = CreateObjectFromCode<AudioClip>();
    blip->SetData(shortWav.data(), shortWav.size(), true, false, AudioClip::kDecompressOnLoad, kSoundWAV, 0);
    GameObject& speaker = scene.MakeActive("speaker");
    speaker.FindTransform()->SetPosition(Vector3f(0, 0, 3));
    AudioSource& source = scene.AddComponent<AudioSource>(speaker);
    source.SetClip(PPtr<AudioClip>(loop));
    source.SetLoop(true);
    source.Play();
    CallbackLog tick;
    DSP* counter = MakeCountingDSP(m_Manager->GetAudioKitSystem(), &tick);
    m_Manager->GetMasterGroup()->AddDSP(counter);
    for (int round = 0; round < 40; ++round)
    {
        // The settings change at different periods, so the combinations vary. Round 9 sets a
        // minimum of 4, a maximum of 19, mode 0 and a curve of three keys.
        source.SetMinDistance(static_cast<float>(round % 5));
        source.SetMaxDistance(10.0f + static_cast<float>(round));
        source.SetRolloffMode(round % 3);
        AnimationCurve curve;
        // Gives one to seven keys, never an empty curve. They fall from 1 at time 0; with seven
        // keys the last is 1/7 at time 6/7.
        for (int key = 0; key <= round % 7; ++key)
            curve.AddKey(Keyframe(static_cast<float>(key) / 7.0f, 1.0f - static_cast<float>(key) / 7.0f));
        source.SetRolloffCurve(curve);
        // The one-shot has 300 frames, about 7 milliseconds, so many end while the loop is still
        // starting others.
        source.PlayOneShot(*blip, 0.5f);
        m_Manager->Update();
        tick.WaitFor(1);
    }
    // Gives the last one-shots more time, then lets Update run once more before the count.
    tick.WaitFor(2);
    m_Manager->Update();
    // 40 were started, so fewer than 40 shows that ended ones were dropped. The count need not be
    // 0, as the newest may still be playing.
    EXPECT_LT(source.GetOneShotCount(), 40u) << "ended one-shots are dropped";
    counter->Release();
    // The test made both clips itself and deletes them itself. The scene is destroyed later, so
    // the source still refers to the loop clip at this point.
    Object::DeleteObject(loop);
    Object::DeleteObject(blip);
}
}
