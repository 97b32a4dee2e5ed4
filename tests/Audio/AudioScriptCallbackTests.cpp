// The script audio callbacks over a stand-in script runtime (the hooks the runtime installs): a
// behaviour's OnAudioFilterRead on "FX_IgnoreVol" halves the mix exactly, a throw is logged twice
// per block and the mix goes on, a disabled behaviour is bypassed, mono input takes a fresh array,
// the steady state allocates nothing and the output is never written past its end.

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ObjectModel/BaseClasses/IAudio.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/Audio/AudioTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Audio/AudioManagerFixture.h"
#include "tests/Support/ManagerTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

using namespace audiokit;

namespace ovrintest
{
namespace
{
// The stand-in runtime: arrays in a table under handles, a script that halves, throws or is absent.
enum class Script
{
    // GrowOutput takes the same branch as Halve in InvokeFilterRead, so both scale the samples by
    // 0.5.
    Halve, Throw, None, GrowOutput
};
// The hooks change the table and the counters under lock, since they may be called while a block
// is being mixed. The tests read the counters plainly, between renders.
struct FakeRuntime
{
    std::mutex lock;
    // A map keeps its elements in place when others are added or erased. The hooks rely on this,
    // because they hand out pointers to array data after letting go of the lock.
    std::map<uint32_t, std::vector<float>> arrays;
    // Handles count up from 1 and are not reused, so 0 is never a live array.
    uint32_t nextHandle = 1;
    int allocations = 0;
    int calls = 0;
    // This is a balance, not a total: Attach adds one and Detach takes one away, so 0 after a
    // render means the calls were paired.
    int attached = 0;
    int lastChannels = 0;
    size_t lastLength = 0;
    Script script = Script::Halve;
    // The script-fed clip's reader: a ramp from its position on.
    int pcmNext = 0;
    int pcmReads = 0;
    std::vector<int> positions;
    bool pcmThrows = false;
};
// The hooks are plain functions with no context argument, so they reach the current test's runtime
// through this pointer. It is set only between SetUp and TearDown.
FakeRuntime* g_Runtime = nullptr;

// The runtime object doubles as its own domain, which lets Attach check that the same pointer
// comes back.
void* RootDomain()
{
    return g_Runtime;
}
bool Attach(void* domain)
{
    EXPECT_EQ(domain, g_Runtime);
    std::lock_guard<std::mutex> hold(g_Runtime->lock);
    ++g_Runtime->attached;
    return true;
}
void Detach()
{
    std::lock_guard<std::mutex> hold(g_Runtime->lock);
    --g_Runtime->attached;
}
uint32_t NewFloatArray(int length)
{
    std::lock_guard<std::mutex> hold(g_Runtime->lock);
    // FreeHandle does not lower this count, so a test that compares it before and after sees
    // arrays that were made and freed in between.
    ++g_Runtime->allocations;
    uint32_t handle = g_Runtime->nextHandle++;
    g_Runtime->arrays[handle].assign(static_cast<size_t>(length), 0.0f);
    return handle;
}
void FreeHandle(uint32_t handle)
{
    std::lock_guard<std::mutex> hold(g_Runtime->lock);
    g_Runtime->arrays.erase(handle);
}
float* ArrayData(uint32_t handle)
{
    std::lock_guard<std::mutex> hold(g_Runtime->lock);
    auto found = g_Runtime->arrays.find(handle);
    // The pointer outlives the lock. It stays good until the handle is freed, because an array is
    // sized once in NewFloatArray and not resized later.
    return found == g_Runtime->arrays.end() ? nullptr : found->second.data();
}
ScriptCallResult InvokeFilterRead(Behaviour& behaviour, uint32_t handle, int channels)
{
    std::vector<float>* array = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_Runtime->lock);
        ++g_Runtime->calls;
        g_Runtime->lastChannels = channels;
        // Indexing creates an empty array for an unknown handle, which would show up as lastLength
        // 0 rather than as a crash. The pointer is used after the lock is released.
        array = &g_Runtime->arrays[handle];
        g_Runtime->lastLength = array->size();
    }
    switch (g_Runtime->script)
    {
    case Script::Halve:
    case Script::GrowOutput:
        for (float& v : *array)
            v *= 0.5f;
        return ScriptCallResult::kDone;
    case Script::Throw:
        // One throw gives two entries, the first without an object and the second with the
        // behaviour's instance ID. The throw test counts both kinds.
        ErrorString("NullReferenceException: thrown in OnAudioFilterRead");
        ErrorStringObjectFormat(behaviour.GetInstanceID(), "NullReferenceException: thrown in OnAudioFilterRead");
        return ScriptCallResult::kThrew;
    case Script::None:
        return ScriptCallResult::kNoScript;
    }
    return ScriptCallResult::kDone;
}
float RampValue(int index)
{
    // Dividing by a power of two keeps every value exact in a float, so tests can compare with ==.
    // Values run from 0 to 4095/8192, just under 0.5, and index 4096 starts again at 0.
    return static_cast<float>(index % 4096) / 8192.0f;
}
ScriptCallResult ReadRamp(AudioClip&, uint32_t handle)
{
    std::lock_guard<std::mutex> hold(g_Runtime->lock);
    ++g_Runtime->pcmReads;
    // A throwing read is still counted, but it leaves the array and pcmNext as they were.
    if (g_Runtime->pcmThrows)
        return ScriptCallResult::kThrew;
    // The array's length decides how many samples are written. pcmNext moves on by one for each,
    // so consecutive reads continue the ramp without a gap.
    for (float& v : g_Runtime->arrays[handle])
        v = RampValue(g_Runtime->pcmNext++);
    return ScriptCallResult::kDone;
}
ScriptCallResult SetRampPosition(AudioClip&, int position)
{
    std::lock_guard<std::mutex> hold(g_Runtime->lock);
    g_Runtime->positions.push_back(position);
    g_Runtime->pcmNext = position;
    return ScriptCallResult::kDone;
}

// The entries are matched by position, so their order has to follow the fields of
// ScriptAudioHooks.
const ScriptAudioHooks kFakeHooks = {&RootDomain, &Attach,         &Detach,       &NewFloatArray,   &FreeHandle, &ArrayData,
                                     &InvokeFilterRead, &ReadRamp, &SetRampPosition, nullptr};

class AudioScriptCallbackTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        // The order matters: the hooks dereference g_Runtime, so it is set before they are
        // installed, and they are in place before the base class brings up the audio system.
        g_Runtime = &m_Runtime;
        SetScriptAudioHooks(&kFakeHooks);
        AudioManagerFixture::SetUp();
        m_Behaviour = CreateObjectFromCode<AudioBehaviour>();
    }
    void TearDown() override
    {
        // The filter refers to the behaviour and its unit belongs to the audio system, so it goes
        // before both. The hooks stay installed until the base class has finished, because the
        // scratch arrays are freed through FreeHandle. Only then can the table be expected to be
        // empty.
        delete m_Filter;
        m_Filter = nullptr;
        Object::DeleteObject(m_Behaviour);
        AudioManagerFixture::TearDown();
        SetScriptAudioHooks(nullptr);
        g_Runtime = nullptr;
        EXPECT_TRUE(m_Runtime.arrays.empty()) << "the scratch arrays are released with the audio system";
    }
    // The behaviour's filter, enabled, on "FX_IgnoreVol".
    void AttachFilter()
    {
        // A failed ASSERT in this helper returns from the helper only, and the calling test runs
        // on.
        m_Filter = new AudioCustomFilter(*m_Behaviour);
        ASSERT_NE(m_Filter->GetDSP(), nullptr);
        bool bypass = false;
        m_Filter->GetDSP()->GetBypass(&bypass);
        EXPECT_TRUE(bypass) << "a custom filter's unit starts bypassed";
        ASSERT_EQ(m_Manager->GetChannelGroup_FX_IgnoreVolume()->AddDSP(m_Filter->GetDSP()), kOK);
        m_Filter->SetBypass(false);
    }
    std::vector<float> Play(const std::vector<float>& samples, int channels, ChannelGroup* group)
    {
        std::vector<uint8_t> bytes = MakeWav(samples, channels, 44100, 32, true);
        CreateSoundInfo info;
        info.length = static_cast<unsigned>(bytes.size());
        Sound* sound = m_Manager->CreateSound(reinterpret_cast<const char*>(bytes.data()), &info, kModeOpenMemory, false);
        // The channel starts paused so that it is in the wanted group before its first sample is
        // mixed.
        Channel channel = m_Manager->PlaySound(sound, true);
        channel.SetChannelGroup(group);
        channel.SetPaused(false);
        unsigned frames = static_cast<unsigned>(samples.size() / static_cast<size_t>(channels));
        // The output is stereo whatever the input is: 8192 samples in 2 channels are 4096 frames
        // and give 8192 floats.
        std::vector<float> out(frames * 2);
        EXPECT_EQ(m_Manager->GetAudioKitSystem()->Render(out.data(), frames), kOK);
        return out;
    }
    FakeRuntime m_Runtime;
    AudioBehaviour* m_Behaviour = nullptr;
    AudioCustomFilter* m_Filter = nullptr;
};

TEST_F(AudioScriptCallbackTest, HalvingInTheScriptGivesExactlyHalfTheMix)
{
    AttachFilter();
    std::vector<float> noise = WhiteNoise(2 * 4096, 0.5f, 11);
    // The sound is played into a different group from the one that holds the filter. The halved
    // result shows that its mix passes through FX_IgnoreVolume.
    std::vector<float> out = Play(noise, 2, m_Manager->GetChannelGroup_FX_UseVolume());
    for (size_t i = 0; i < noise.size(); ++i)
        ASSERT_EQ(out[i], noise[i] * 0.5f) << i;
    EXPECT_EQ(m_Runtime.lastChannels, 2);
    // The script sees one block at a time, here 1024 frames of 2 channels, so the 4096 frames take
    // four calls.
    EXPECT_EQ(m_Runtime.lastLength, 1024u * 2);
    EXPECT_EQ(m_Runtime.attached, 0) << "every attach is undone";
    // Sources that bypass listener effects are not touched.
    std::vector<float> dry = Play(noise, 2, m_Manager->GetChannelGroup_NoFX_UseVolume());
    for (size_t i = 0; i < noise.size(); ++i)
        ASSERT_EQ(dry[i], noise[i]) << i;
}

TEST_F(AudioScriptCallbackTest, AThrowIsLoggedTwicePerBlockAndTheMixGoesOn)
{
    AttachFilter();
    m_Runtime.script = Script::Throw;
    LogCapture log;
    std::vector<float> noise = WhiteNoise(2 * 3072, 0.5f, 12);
    std::vector<float> out = Play(noise, 2, m_Manager->GetChannelGroup_FX_UseVolume());
    // 3072 frames are three blocks of 1024, and each throw logs two entries, which makes 6. Half
    // of them carry the behaviour's ID.
    EXPECT_EQ(log.CountMessagesContaining("NullReferenceException"), 6u); // three blocks
    size_t withContext = 0;
    for (const CapturedLogEntry& entry : log.Entries())
        withContext += entry.instanceID == m_Behaviour->GetInstanceID() ? 1 : 0;
    EXPECT_EQ(withContext, 3u);
    for (size_t i = 0; i < noise.size(); ++i)
        ASSERT_EQ(out[i], noise[i]) << i;
}

TEST_F(AudioScriptCallbackTest, ADisabledBehaviourAndOneWithoutAScriptLeaveTheMixAlone)
{
    AttachFilter();
    std::vector<float> noise = WhiteNoise(2 * 2048, 0.5f, 13);
    IAudio* audio = GetIAudio();
    ASSERT_NE(audio, nullptr);
    // The bypass goes through the IAudio interface here, not through the filter itself. No script
    // call at all may follow, which is stricter than an unchanged mix.
    audio->SetDSPBypass(reinterpret_cast<AudioFilterUnit*>(m_Filter->GetDSP()), true);
    std::vector<float> out = Play(noise, 2, m_Manager->GetChannelGroup_FX_UseVolume());
    for (size_t i = 0; i < noise.size(); ++i)
        ASSERT_EQ(out[i], noise[i]) << i;
    EXPECT_EQ(m_Runtime.calls, 0);
    audio->SetDSPBypass(reinterpret_cast<AudioFilterUnit*>(m_Filter->GetDSP()), false);
    m_Runtime.script = Script::None;
    out = Play(noise, 2, m_Manager->GetChannelGroup_FX_UseVolume());
    for (size_t i = 0; i < noise.size(); ++i)
        ASSERT_EQ(out[i], noise[i]) << i;
    // Unlike the bypassed case, the hook is called here. It answers kNoScript, and the input
    // passes through unchanged.
    EXPECT_GT(m_Runtime.calls, 0);
}

TEST_F(AudioScriptCallbackTest, SteadyBlocksAllocateNothingAndMonoTakesAFreshArray)
{
    AttachFilter();
    // 2,048,000 samples in 2 channels are 1,024,000 frames, which is 1000 blocks of 1024.
    std::vector<float> noise = WhiteNoise(2 * 1024 * 1000, 0.25f, 14);
    // The scratch buffer is asked for before the count is read, so that an array made for it is
    // not charged to the blocks.
    m_Manager->GetScratchBuffer();
    int before = m_Runtime.allocations;
    Play(noise, 2, m_Manager->GetChannelGroup_FX_UseVolume());
    EXPECT_EQ(m_Runtime.calls, 1000);
    EXPECT_EQ(m_Runtime.allocations, before) << "1,000 full blocks reuse the cached array";

    // On a channel the unit sees the sound's own (mono) channels: n differs, so a fresh array.
    delete m_Filter;
    m_Filter = new AudioCustomFilter(*m_Behaviour);
    m_Filter->SetBypass(false);
    std::vector<uint8_t> bytes = MakeWav(WhiteNoise(2048, 0.5f, 15), 1, 44100, 32, true);
    CreateSoundInfo info;
    info.length = static_cast<unsigned>(bytes.size());
    Sound* sound = m_Manager->CreateSound(reinterpret_cast<const char*>(bytes.data()), &info, kModeOpenMemory, false);
    Channel channel = m_Manager->PlaySound(sound, true);
    ASSERT_EQ(channel.AddDSP(m_Filter->GetDSP()), kOK);
    channel.SetPaused(false);
    before = m_Runtime.allocations;
    std::vector<float> out(2048 * 2);
    m_Manager->GetAudioKitSystem()->Render(out.data(), 2048);
    EXPECT_EQ(m_Runtime.lastChannels, 1);
    EXPECT_EQ(m_Runtime.lastLength, 1024u);
    // 2048 frames are two blocks, and each takes its own array of 1024 floats.
    EXPECT_EQ(m_Runtime.allocations, before + 2);
}

TEST_F(AudioScriptCallbackTest, TheCallbackNeverWritesPastTheOutputBuffer)
{
    AttachFilter();
    DSPState state{m_Filter->GetDSP()};
    std::vector<float> in(64 * 2, 0.5f);
    // Only the first 64 floats are output. The four after them hold -1 as a guard, and a copy
    // sized by the 128 input samples would overwrite them.
    std::vector<float> out(64 * 1 + 4, -1.0f); // a unit that gives one output channel for two in
    AudioCustomFilter::ReadCallback(&state, in.data(), out.data(), 64, 2, 1);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_EQ(out[i], 0.25f);
    for (size_t i = 64; i < out.size(); ++i)
        EXPECT_EQ(out[i], -1.0f) << i;
}

TEST_F(AudioScriptCallbackTest, TheFilterModuleMakesOneFilterPerBehaviourAndReleasesItsUnit)
{
    IAudio* audio = GetIAudio();
    // This filter is made and destroyed through the module. m_Filter stays null, so the delete in
    // TearDown does nothing.
    ScriptAudioFilter* filter = audio->CreateCustomFilter(*m_Behaviour);
    AudioFilterUnit* unit = audio->GetOrCreateCustomFilterDSP(filter);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(audio->GetOrCreateCustomFilterDSP(filter), unit);
    EXPECT_EQ(audio->GetCustomFilterDSP(filter), unit);
    int type = 0;
    reinterpret_cast<DSP*>(unit)->GetType(&type);
    EXPECT_EQ(type, kDSPCustom);
    audio->DestroyCustomFilter(filter);
}

TEST_F(AudioScriptCallbackTest, AScriptFedClipStreamsWhatItsReaderWrites)
{
    AudioClip* clip = CreateObjectFromCode<AudioClip>();
    clip->SetScriptPCMSource(6000, 1, 44100, true);
    EXPECT_EQ(clip->GetMode(), 0x40084D2u);
    ASSERT_NE(clip->GetSound(), nullptr) << m_Manager->GetLastError();
    EXPECT_EQ(clip->GetSampleCount(), 6000u);
    audiokit::Channel channel = clip->CreateChannel();
    ASSERT_FALSE(channel.IsNull());
    channel.SetMode(audiokit::kMode2D); // a 3D channel without a source stays silent
    channel.SetPaused(false);
    // 5000 of the clip's 6000 frames are rendered, so its end is not reached. The ramp wraps
    // inside this range: frame 4095 expects 4095/8192 and frame 4096 expects 0.
    std::vector<float> out = Render(5000);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(out[static_cast<size_t>(i) * 2], RampValue(i)) << i;
    EXPECT_GT(m_Runtime.pcmReads, 0);
    EXPECT_EQ(m_Runtime.attached, 0);
    // A new play seeks the reader back to the start.
    channel.Stop();
    m_Runtime.positions.clear();
    channel = clip->CreateChannel();
    // Creating the channel is enough to seek, exactly once and to 0, while it is still paused.
    EXPECT_EQ(m_Runtime.positions, std::vector<int>{0});
    // A reader that throws leaves silence and the mix goes on.
    m_Runtime.pcmThrows = true;
    channel.SetPaused(false);
    out = Render(2048);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    Object::DeleteObject(clip);
}

TEST_F(AudioScriptCallbackTest, AReloadGivesEveryScriptFilterItsDSPAgainWithTheBehavioursState)
{
    AttachFilter();
    DSP* before = m_Filter->GetDSP();
    ASSERT_NE(before, nullptr);
    // The behaviour is switched off before the reload, so the new unit has to take its bypass from
    // the behaviour and not from a default.
    m_Behaviour->SetEnabled(false);
    m_Manager->ReloadAudioSystem();
    ASSERT_NE(m_Filter->GetDSP(), nullptr);
    bool bypass = false;
    m_Filter->GetDSP()->GetBypass(&bypass);
    EXPECT_TRUE(bypass);
    m_Behaviour->SetEnabled(true);
    m_Manager->ReloadAudioSystem();
    m_Filter->GetDSP()->GetBypass(&bypass);
    EXPECT_FALSE(bypass);
    // On the group again, the script runs.
    ASSERT_EQ(m_Manager->GetChannelGroup_FX_IgnoreVolume()->AddDSP(m_Filter->GetDSP()), kOK);
    std::vector<float> noise = WhiteNoise(2 * 1024, 0.5f, 16);
    std::vector<float> out = Play(noise, 2, m_Manager->GetChannelGroup_FX_UseVolume());
    EXPECT_EQ(out[10], noise[10] * 0.5f);
}
}
}
