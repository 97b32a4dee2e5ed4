// The kit's mix, checked sample by sample against what the test computes: plays, groups, delays on
// the DSP clock, pause, backwards play, priority stealing, the memory callbacks and the result texts.

#include "Platform/AudioKit/AudioKit.h"
#include "tests/Audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

using namespace audiokit;

namespace ovrintest
{
namespace
{
// A mono 16-bit sound of distinct values, and the values the kit reads from it.
struct Ramp
{
    std::vector<float> values;
    std::vector<uint8_t> bytes;
    explicit Ramp(size_t frames, int channels = 1)
    {
        // The values run from 1/256 to 200/256 and start again at sample 200. None is zero, so a
        // missing sample can't be taken for silence. The index counts samples and not frames, so a
        // stereo ramp differs between its channels: frame 0 holds 1/256 and 2/256.
        for (size_t i = 0; i < frames * channels; ++i)
            values.push_back(QuantizeToBits(static_cast<float>((i % 200) + 1) / 256.0f, 16));
        bytes = MakeWav(values, channels, 44100, 16);
    }
};

TEST(AudioKit, ResultTextsKeepTheirRowsAndUnknownCodesSayUnknown)
{
    const std::pair<int, const char*> rows[] = {
        {0, "No errors. "},
        {19, "Error loading file. "},
        {23, "File not found. "},
        {25, "Unsupported file or audio format. "},
        {36, "An invalid object handle was used. "},
        {43, "Not enough memory or resources. "},
        {60, "Error initializing output device. "},
        {95, "The music callback is required, but it has not been set. "},
        {96, "Unknown error."},
        {1000, "Unknown error."},
        {-1, "Unknown error."},
    };
    for (auto [code, text] : rows)
        EXPECT_STREQ(ResultText(code), text) << code;
    // Each row of the table ends in a space and the fallback text doesn't, so the last character
    // shows whether a code below kResultCount has a row of its own.
    for (int code = 0; code < kResultCount; ++code)
    {
        std::string text = ResultText(code);
        // Fatal, since back() on an empty string is undefined.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), ' ') << code;
    }
}

TEST(AudioKit, ASampleAtTheOutputRatePlaysExactlyOnBothChannelsThenEnds)
{
    KitSystem kit;
    Ramp ramp(300);
    Sound* sound = kit.SoundFromBytes(ramp.bytes);
    ASSERT_NE(sound, nullptr);
    unsigned length = 0;
    sound->GetLength(&length, false);
    EXPECT_EQ(length, 300u);
    Channel channel;
    ASSERT_EQ(kit->PlaySound(sound, false, &channel), kOK);
    std::vector<float> mix = kit.Render(512);
    for (size_t i = 0; i < 512; ++i)
    {
        float expected = i < 300 ? ramp.values[i] : 0.0f;
        ASSERT_EQ(mix[i * 2], expected) << i;
        ASSERT_EQ(mix[i * 2 + 1], expected) << i;
    }
    // Starts as true, so the check below shows that IsPlaying writes false even when it returns an
    // error.
    bool playing = true;
    // Reaching the end frees the channel, and the handle goes stale without a call to Stop.
    // Callers have to take this result as "finished".
    EXPECT_EQ(channel.IsPlaying(&playing), kErrInvalidHandle);
    EXPECT_FALSE(playing);
}

TEST(AudioKit, GroupsNestAndTheirVolumesMultiplyDownTheTree)
{
    KitSystem kit;
    ChannelGroup* master = nullptr;
    ChannelGroup* outer = nullptr;
    ChannelGroup* inner = nullptr;
    ASSERT_EQ(kit->GetMasterChannelGroup(&master), kOK);
    ASSERT_EQ(kit->CreateChannelGroup("outer", &outer), kOK);
    ASSERT_EQ(kit->CreateChannelGroup("inner", &inner), kOK);
    ASSERT_EQ(master->AddGroup(outer), kOK);
    ASSERT_EQ(outer->AddGroup(inner), kOK);
    // Both calls would close a loop in the tree, which the mix could not walk. Adding the master
    // is refused with a code of its own, the direct parent with the connection error.
    EXPECT_EQ(inner->AddGroup(master), kErrInvalidParam);
    EXPECT_EQ(inner->AddGroup(outer), kErrDSPConnection);
    ChannelGroup* parent = nullptr;
    inner->GetParentGroup(&parent);
    EXPECT_EQ(parent, outer);
    outer->SetVolume(0.5f);
    inner->SetVolume(0.25f);
    Ramp ramp(100);
    Sound* sound = kit.SoundFromBytes(ramp.bytes);
    Channel channel;
    // Started paused, so that group and volume are in place before the first frame is mixed.
    kit->PlaySound(sound, true, &channel);
    channel.SetChannelGroup(inner);
    // A volume above 1 is not clamped here: 2.0 * 0.25 * 0.5 leaves a quarter of each sample.
    channel.SetVolume(2.0f);
    channel.SetPaused(false);
    std::vector<float> mix = kit.Render(100);
    for (size_t i = 0; i < 100; ++i)
        ASSERT_FLOAT_EQ(mix[i * 2], ramp.values[i] * 2.0f * 0.25f * 0.5f) << i;
    // A NaN volume would silence the mix: it counts as 1.
    inner->SetVolume(std::nanf(""));
    float volume = 0;
    inner->GetVolume(&volume);
    EXPECT_EQ(volume, 1.0f);
}

TEST(AudioKit, AStartDelayOnTheDSPClockIsFrameExactAcrossBlocks)
{
    KitSystem kit(kOutputNoSoundManual, 256);
    Ramp ramp(50);
    Sound* sound = kit.SoundFromBytes(ramp.bytes);
    // Moves the clock off zero and off a block boundary. It counts the frames rendered and not
    // whole blocks, so it stands at 100 and not at 256.
    kit.Render(100);
    uint64_t clock = 0;
    kit->GetDSPClock(&clock);
    EXPECT_EQ(clock, 100u);
    Channel channel;
    kit->PlaySound(sound, true, &channel);
    // The delay is an absolute time on the clock, here 400. The next render starts at 100, so the
    // sound begins at its frame 300, which is 44 frames into the second block.
    channel.SetDelay(clock + 300); // inside the second block of the next render
    channel.SetPaused(false);
    std::vector<float> mix = kit.Render(512);
    for (size_t i = 0; i < 512; ++i)
    {
        float expected = i >= 300 && i < 350 ? ramp.values[i - 300] : 0.0f;
        ASSERT_EQ(mix[i * 2], expected) << i;
    }
}

// Records the size of each block; the caller passes the list through userData and must keep it
// alive as long as the observer is set.
void CountBlock(const float*, unsigned frames, int, void* userData)
{
    static_cast<std::vector<unsigned>*>(userData)->push_back(frames);
}

// With no DSP and no observer a render mixes its blocks in one pass: the same frames, bit for bit,
// as a render whose observer sees every block.
TEST(AudioKit, ARenderInOnePassEqualsItBlockByBlock)
{
    std::vector<float> mixes[2];
    std::vector<unsigned> blocks;
    // The first round runs without an observer and the second with one. Everything else has to
    // stay identical between them.
    for (int blockByBlock = 0; blockByBlock < 2; ++blockByBlock)
    {
        KitSystem kit(kOutputNoSoundManual, 256);
        if (blockByBlock)
            kit->SetMixObserver(&CountBlock, &blocks);
        ChannelGroup* master = nullptr;
        kit->GetMasterChannelGroup(&master);
        ChannelGroup* group = nullptr;
        kit->CreateChannelGroup("group", &group);
        master->AddGroup(group);
        // The lengths are chosen to miss the block boundaries at multiples of 256: the loop wraps
        // after 333 frames, the second sound ends at 700 and the late one runs from 1000 to 1090.
        // A single pass has to split at each of these points itself.
        Ramp looping(333, 2), once(700, 2), late(90, 2);
        Channel channel;
        kit->PlaySound(kit.SoundFromBytes(looping.bytes), true, &channel);
        channel.SetMode(kModeLoopNormal);
        channel.SetVolume(0.75f);
        channel.SetChannelGroup(group);
        channel.SetPaused(false);
        kit->PlaySound(kit.SoundFromBytes(once.bytes), false, &channel);
        // Set on a channel that is already playing. Nothing is mixed before Render is called, so
        // this volume still holds from the first frame.
        channel.SetVolume(0.5f);
        kit->PlaySound(kit.SoundFromBytes(late.bytes), true, &channel);
        channel.SetDelay(1000); // inside the fourth block
        channel.SetChannelGroup(group);
        channel.SetPaused(false);
        mixes[blockByBlock] = kit.Render(2000);
        int playing = 0;
        kit->GetChannelsPlaying(&playing);
        EXPECT_EQ(playing, 1); // the two that do not loop have ended
    }
    // 2000 frames are seven blocks of 256 and a rest of 208. The list also shows that the first
    // round, which had no observer, added nothing to it.
    EXPECT_EQ(blocks, (std::vector<unsigned>{256, 256, 256, 256, 256, 256, 256, 208}));
    ASSERT_EQ(mixes[0].size(), mixes[1].size());
    for (size_t i = 0; i < mixes[0].size(); ++i)
        ASSERT_EQ(mixes[0][i], mixes[1][i]) << i;
}

TEST(AudioKit, APausedChannelKeepsItsPlaceAndAPausedGroupIsSilent)
{
    KitSystem kit;
    Ramp ramp(400);
    Sound* sound = kit.SoundFromBytes(ramp.bytes);
    Channel channel;
    kit->PlaySound(sound, false, &channel);
    kit.Render(100);
    channel.SetPaused(true);
    std::vector<float> paused = kit.Render(100);
    for (float v : paused)
        ASSERT_EQ(v, 0.0f);
    channel.SetPaused(false);
    std::vector<float> resumed = kit.Render(10);
    // The sound goes on at frame 100. Had it run on during the pause, the value of frame 200 would
    // be heard, and that is 1/256 again.
    EXPECT_EQ(resumed[0], ramp.values[100]);
    ChannelGroup* master = nullptr;
    kit->GetMasterChannelGroup(&master);
    // A pause on the master reaches a channel that isn't paused itself.
    master->SetPaused(true);
    for (float v : kit.Render(50))
        ASSERT_EQ(v, 0.0f);
}

TEST(AudioKit, ANegativeFrequencyPlaysASampleBackwardsFromItsEnd)
{
    KitSystem kit;
    Ramp ramp(64);
    Sound* sound = kit.SoundFromBytes(ramp.bytes);
    Channel channel;
    kit->PlaySound(sound, true, &channel);
    // Set before the first frame is mixed. Turning the direction also moves the start: the first
    // value heard is that of frame 63, the last one, and the sound ends after frame 0.
    ASSERT_EQ(channel.SetFrequency(-44100.0f), kOK);
    channel.SetPaused(false);
    std::vector<float> mix = kit.Render(80);
    for (size_t i = 0; i < 80; ++i)
        ASSERT_EQ(mix[i * 2], i < 64 ? ramp.values[63 - i] : 0.0f) << i;
}

TEST(AudioKit, HalfTheOutputRateInterpolatesBetweenFrames)
{
    KitSystem kit;
    Ramp ramp(32);
    Sound* sound = kit.SoundFromBytes(ramp.bytes);
    Channel channel;
    kit->PlaySound(sound, true, &channel);
    channel.SetFrequency(22050.0f);
    channel.SetPaused(false);
    // 62 frames are the most that need no special case: output frame 61 lies between source frames
    // 30 and 31, while frame 63 would need a source frame 32 that doesn't exist.
    std::vector<float> mix = kit.Render(62);
    for (size_t i = 0; i < 62; ++i)
    {
        size_t whole = i / 2;
        // Even frames fall on a source frame, odd ones halfway between two. Frame 5 is half of
        // value 2 plus half of value 3.
        double expected = i % 2 == 0 ? ramp.values[whole] : 0.5 * ramp.values[whole] + 0.5 * ramp.values[whole + 1];
        ASSERT_NEAR(mix[i * 2], expected, 1e-7) << i;
    }
}

TEST(AudioKit, ALoopingSampleWrapsAndStopEndsTheHandle)
{
    KitSystem kit;
    Ramp ramp(40);
    Sound* sound = kit.SoundFromBytes(ramp.bytes);
    Channel channel;
    kit->PlaySound(sound, true, &channel);
    channel.SetMode(kModeLoopNormal);
    channel.SetPaused(false);
    // Three full rounds of 40 and a rest of 10, so the wrap is crossed more than once.
    std::vector<float> mix = kit.Render(130);
    for (size_t i = 0; i < 130; ++i)
        ASSERT_EQ(mix[i * 2], ramp.values[i % 40]) << i;
    EXPECT_EQ(channel.Stop(), kOK);
    // The first Stop invalidates the handle, so a second one is reported and can't hit a sound
    // that has since taken the channel.
    EXPECT_EQ(channel.Stop(), kErrInvalidHandle);
}

TEST(AudioKit, WithEveryChannelBusyThePlayStealsTheLeastImportantOldestOne)
{
    // Built by hand because the test needs a system with just three channels, which it must then
    // release itself.
    System* system = nullptr;
    ASSERT_EQ(CreateSystem(&system), kOK);
    system->SetOutput(kOutputNoSoundManual);
    ASSERT_EQ(system->Init(3, 0, nullptr), kOK);
    Ramp ramp(10);
    CreateSoundInfo info;
    info.length = static_cast<unsigned>(ramp.bytes.size());
    Sound* sound = nullptr;
    system->CreateSound(reinterpret_cast<const char*>(ramp.bytes.data()), kModeOpenMemory, &info, &sound);
    Channel a, b, c, d, e;
    // Paused channels count as busy, so these three plays fill the system without rendering
    // anything.
    system->PlaySound(sound, true, &a);
    system->PlaySound(sound, true, &b);
    system->PlaySound(sound, true, &c);
    // A higher number means less important. The second channel keeps the default of 128.
    a.SetPriority(10);
    c.SetPriority(200);
    ASSERT_EQ(system->PlaySound(sound, true, &d), kOK); // takes c, the least important
    bool playing = false;
    EXPECT_EQ(c.IsPlaying(&playing), kErrInvalidHandle);
    EXPECT_EQ(d.IsPlaying(&playing), kOK);
    ASSERT_EQ(system->PlaySound(sound, true, &e), kOK); // b (128) over d (128, newer) and a (10)
    EXPECT_EQ(b.IsPlaying(&playing), kErrInvalidHandle);
    EXPECT_EQ(a.IsPlaying(&playing), kOK);
    // The last argument is the priority given to later plays of this sound. With 5 the new play is
    // less important than the three channels at 0, so it may not take any of them and is refused.
    sound->SetDefaults(44100, 1, 0, 5);
    a.SetPriority(0);
    d.SetPriority(0);
    e.SetPriority(0);
    Channel f;
    EXPECT_EQ(system->PlaySound(sound, true, &f), kErrChannelAlloc);
    system->Release();
}

TEST(AudioKit, ChannelsPlayingCountsAndAReleasedSoundStopsItsChannels)
{
    KitSystem kit;
    Ramp ramp(1000);
    Sound* sound = kit.SoundFromBytes(ramp.bytes);
    Channel a, b;
    kit->PlaySound(sound, false, &a);
    kit->PlaySound(sound, false, &b);
    int count = 0;
    kit->GetChannelsPlaying(&count);
    EXPECT_EQ(count, 2);
    // Both channels still read from this sound, so releasing it has to end them first; their
    // handles go stale as if they had been stopped.
    sound->Release();
    kit->GetChannelsPlaying(&count);
    EXPECT_EQ(count, 0);
    bool playing = true;
    EXPECT_EQ(a.IsPlaying(&playing), kErrInvalidHandle);
}

// The memory callbacks see every kit allocation, by type, and nothing is left after release.
std::mutex g_MemoryLock;
// The blocks currently alive, with the size asked for and the type. The size is needed again when
// a block is reallocated.
std::map<void*, std::pair<unsigned, uint32_t>> g_Blocks;
// Only ever counts up, so after the release it still shows which types were used, when the map of
// live blocks is empty.
std::map<uint32_t, size_t> g_AllocationsByType;
void* CountingAlloc(unsigned size, uint32_t type)
{
    // std::aligned_alloc wants a size that is a multiple of the alignment, so 20 bytes become 32.
    void* p = std::aligned_alloc(16, (size + 15u) & ~15u);
    // The maps are shared by all callers, and the lock keeps calls from different threads from
    // corrupting them.
    std::lock_guard<std::mutex> hold(g_MemoryLock);
    g_Blocks[p] = {size, type};
    ++g_AllocationsByType[type];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    return p;
}
void* CountingRealloc(void* pointer, unsigned size, uint32_t type)
{
    // Must run before the lock is taken: CountingAlloc takes the same mutex, and locking it twice
    // from one thread would deadlock. A null pointer makes this a plain allocation.
    void* grown = CountingAlloc(size, type);
    std::lock_guard<std::mutex> hold(g_MemoryLock);
    if (pointer)
    {
        // Copies the smaller of the two sizes, so that growing doesn't read past the old block and
        // shrinking doesn't write past the new one.
        std::memcpy(grown, pointer, std::min(size, g_Blocks[pointer].first));
        g_Blocks.erase(pointer);
        std::free(pointer);
    }
    return grown;
}
void CountingFree(void* pointer, uint32_t)
{
    std::lock_guard<std::mutex> hold(g_MemoryLock);
    // Erasing tells how many entries went: 0 means a pointer that was freed before or never came
    // from these callbacks.
    EXPECT_EQ(g_Blocks.erase(pointer), 1u);
    std::free(pointer);
}

TEST(AudioKit, EveryAllocationGoesThroughTheMemoryCallbacksAndNoneIsLeft)
{
    g_Blocks.clear();
    g_AllocationsByType.clear();
    // Has to come before any system exists, so that no block is allocated by one set of functions
    // and freed by another. For the same reason the change inside the scope below is refused.
    ASSERT_EQ(SetMemoryCallbacks(&CountingAlloc, &CountingRealloc, &CountingFree), kOK);
    {
        // Destroyed at the end of this scope, before the live blocks are checked. The sounds, the
        // unit and the channels are not released one by one, so they have to go with it.
        KitSystem kit;
        EXPECT_EQ(SetMemoryCallbacks(nullptr, nullptr, nullptr), kErrInitialized);
        Ramp ramp(5000);
        Sound* sample = kit.SoundFromBytes(ramp.bytes);
        Sound* stream = kit.SoundFromBytes(ramp.bytes, kModeOpenMemory | kModeCreateStream);
        DSP* echo = nullptr;
        kit->CreateDSPByType(kDSPEcho, &echo);
        ChannelGroup* master = nullptr;
        kit->GetMasterChannelGroup(&master);
        master->AddDSP(echo);
        Channel a, b;
        kit->PlaySound(sample, false, &a);
        kit->PlaySound(stream, false, &b);
        // The blocks for stream decoding and for the mix through a unit are counted by type below,
        // so both have to be in use during a render.
        kit.Render(2048);
    }
    EXPECT_TRUE(g_Blocks.empty()) << g_Blocks.size() << " blocks left";
    EXPECT_GT(g_AllocationsByType[kMemorySampleData], 0u);
    EXPECT_GT(g_AllocationsByType[kMemoryStreamDecode], 0u);
    EXPECT_GT(g_AllocationsByType[kMemoryDSPBuffer], 0u);
    EXPECT_GT(g_AllocationsByType[kMemoryStreamFile], 0u);
    // Null pointers bring the default functions back, which is allowed again now that no system is
    // left. Otherwise later tests would go on allocating through these maps.
    EXPECT_EQ(SetMemoryCallbacks(nullptr, nullptr, nullptr), kOK);
}

TEST(AudioKit, TwoFiltersInARowSoundAsTheyDoApart)
{
    // A low-pass and a high-pass next to each other run in one pass; with an echo that passes its
    // input through (dry 1, wet 0) between them they run one after the other. The samples agree
    // exactly, for one channel and for two.
    for (const int channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        std::vector<float> mixes[2];
        for (const bool apart : {false, true})
        {
            KitSystem kit;
            // Longer than the 2500 frames rendered, so the sound doesn't end within the
            // comparison.
            Ramp ramp(3000, channels);
            Sound* sound = kit.SoundFromBytes(ramp.bytes);
            ASSERT_NE(sound, nullptr);
            Channel channel;
            ASSERT_EQ(kit->PlaySound(sound, true, &channel), kOK);
            DSP *lowpass = nullptr, *through = nullptr, *highpass = nullptr;
            kit->CreateDSPByType(kDSPLowpass, &lowpass);
            kit->CreateDSPByType(kDSPEcho, &through);
            kit->CreateDSPByType(kDSPHighpass, &highpass);
            lowpass->SetParameter(kLowpassCutoff, 3000);
            highpass->SetParameter(kHighpassCutoff, 200);
            through->SetParameter(kEchoDryMix, 1);
            through->SetParameter(kEchoWetMix, 0);
            // The units are added in the same order in both rounds, and only the echo between them
            // comes and goes.
            ASSERT_EQ(channel.AddDSP(lowpass), kOK);
            if (apart)
                ASSERT_EQ(channel.AddDSP(through), kOK);
            ASSERT_EQ(channel.AddDSP(highpass), kOK);
            channel.SetPaused(false);
            // Two renders: the filters' state carries over between them.
            mixes[apart] = kit.Render(1500);
            const std::vector<float> more = kit.Render(1000);
            mixes[apart].insert(mixes[apart].end(), more.begin(), more.end());
        }
        ASSERT_EQ(mixes[0].size(), mixes[1].size());
        size_t differing = 0, sounding = 0;
        for (size_t i = 0; i < mixes[0].size(); ++i)
        {
            // Each comparison counts as 0 or 1, which gives the number of differing samples and,
            // on the next line, of those that aren't zero.
            differing += mixes[0][i] != mixes[1][i];
            sounding += mixes[0][i] != 0.0f;
        }
        EXPECT_EQ(differing, 0u);
        // Two silent mixes would agree as well, so more than half of the samples must carry sound
        // before the equality means anything.
        EXPECT_GT(sounding, mixes[0].size() / 2) << "the filters pass the ramp's changes";
    }
}

TEST(AudioKit, TheTestSeamFailsTheOperationItNames)
{
    // Without a count the failure applies to one call only, which is why the second CreateSystem
    // below succeeds.
    audiokit::testing::FailOperation(kOpCreateSystem, kErrMemory);
    System* system = nullptr;
    EXPECT_EQ(CreateSystem(&system), kErrMemory);
    EXPECT_EQ(system, nullptr);
    ASSERT_EQ(CreateSystem(&system), kOK);
    // A count of -1 keeps the operation failing until the reset, so both Init calls fail.
    audiokit::testing::FailOperation(kOpInit, kErrOutputInit, -1);
    EXPECT_EQ(system->Init(100, 0, nullptr), kErrOutputInit);
    EXPECT_EQ(system->Init(100, 0, nullptr), kErrOutputInit);
    // The seam's state is global: left in place, it would fail the Init below and those of later
    // tests.
    audiokit::testing::Reset();
    system->SetOutput(kOutputNoSoundManual);
    // The same system can be initialised after failed attempts, so a failed Init must leave
    // nothing half set up.
    EXPECT_EQ(system->Init(100, 0, nullptr), kOK);
    system->Release();
}

// Our mix through OpenAL Soft's loopback device with direct channels: the 16-bit render equals the
// float mix within one step after a constant delay.
std::vector<float> g_Observed;
void Observe(const float* frames, unsigned count, int channels, void*)
{
    // The count is in frames, so it is multiplied by the channels to reach the end of the
    // interleaved samples.
    g_Observed.insert(g_Observed.end(), frames, frames + count * channels);
}

TEST(AudioKit, TheLoopbackRenderEqualsOurMixWithinOneStepAtSixteenBits)
{
    KitSystem kit(kOutputLoopback, 512, kLoopbackInt16);
    // The list is global and keeps its content when the test is repeated in one process.
    g_Observed.clear();
    kit->SetMixObserver(&Observe, nullptr);
    // 8000 frames outlast the ten renders of 700, so there is signal to compare up to the end.
    std::vector<float> noise = WhiteNoise(2 * 8000, 0.5f, 7);
    Sound* sound = kit.SoundFromBytes(MakeWav(noise, 2, 44100, 32, true));
    Channel channel;
    kit->PlaySound(sound, false, &channel);
    std::vector<int16_t> rendered;
    for (int block = 0; block < 10; ++block)
    {
        // 700 isn't a multiple of the block size of 512, so a render has to cope with a partial
        // block and still join the next one without a gap.
        std::vector<int16_t> part(700 * 2);
        ASSERT_EQ(kit->Render(part.data(), 700), kOK);
        rendered.insert(rendered.end(), part.begin(), part.end());
    }
    // The mix has to produce exactly as many frames as were asked for; if it ran ahead, the two
    // lists could not be compared by index.
    ASSERT_EQ(g_Observed.size(), rendered.size());
    // The delay: the first offset where the render follows the mix.
    int delay = -1;
    // Tries offsets 0 to 63 on 200 frames of the left channel. The signal is noise, so a wrong
    // offset has practically no chance of staying within one step for all of them.
    for (int d = 0; d < 64 && delay < 0; ++d)
    {
        bool matches = true;
        // The mix is scaled to the 16-bit range before comparing, so 0.5 becomes 16384 and the
        // limit of 1.0 is one integer step.
        for (size_t i = 0; i < 200 && matches; ++i)
            matches = std::abs(rendered[(i + d) * 2] - g_Observed[i * 2] * 32768.0f) <= 1.0f;
        if (matches)
            delay = d;
    }
    ASSERT_GE(delay, 0) << "the render never follows the mix";
    // The render lags behind, so the last frames of the mix have no counterpart: a delay of 10
    // leaves 6990 of the 7000 frames, and rendered is not read past its end.
    size_t frames = rendered.size() / 2 - static_cast<size_t>(delay);
    for (size_t i = 0; i < frames * 2; ++i)
        ASSERT_LE(std::abs(rendered[i + delay * 2] - g_Observed[i] * 32768.0f), 1.0f) << i << " delay " << delay;
}
}
}
