// The audio manager over the kit: its boot and group tree, the no-sound fallback, the speaker-mode
// choice, the message of every failing step, pause on the DSP clock and its stored form.

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "tests/Audio/AudioTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Audio/AudioManagerFixture.h"
#include "tests/Support/ManagerTestSupport.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace audiokit;

namespace ovrintest
{
namespace
{
// SetUp has already booted one manager before a test body runs, so seam settings made in a test
// miss that boot. Calling Create afterwards destroys that manager and boots another, which runs
// under the new settings.
class AudioManagerTest : public AudioManagerFixture
{
protected:
    // A manager booted afresh under the seam's settings of the test.
    void Create() { CreateManager(); }
    static std::string GroupName(ChannelGroup* group)
    {
        char name[64] = {};
        group->GetName(name, sizeof(name));
        return name;
    }
    static std::vector<std::string> ChildNames(ChannelGroup* group)
    {
        int count = 0;
        group->GetNumGroups(&count);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
        {
            ChannelGroup* child = nullptr;
            group->GetGroup(i, &child);
            names.push_back(GroupName(child));
        }
        return names;
    }
};

// Each list goes one level deep, so together they pin the nesting: the master holds the two
// IgnoreVol groups, and each of those holds one UseVol group. An extra or reordered group fails
// the comparison too.
TEST_F(AudioManagerTest, BootsAndReadsTheGroupTreeBackFromTheKit)
{
    Create();
    System* system = m_Manager->GetAudioKitSystem();
    ASSERT_NE(system, nullptr);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(system->GetMasterChannelGroup(&master), kOK);
    EXPECT_EQ(ChildNames(master), (std::vector<std::string>{"FX_IgnoreVol", "NoFX_IgnoreVol"}));
    EXPECT_EQ(ChildNames(m_Manager->GetChannelGroup_FX_IgnoreVolume()), std::vector<std::string>{"FX_UseVol"});
    EXPECT_EQ(ChildNames(m_Manager->GetChannelGroup_NoFX_IgnoreVolume()), std::vector<std::string>{"NoFX_UseVol"});
    EXPECT_EQ(GroupName(m_Manager->GetChannelGroup_FX_UseVolume()), "FX_UseVol");
    unsigned length = 0;
    system->GetDSPBufferSize(&length, nullptr);
    EXPECT_EQ(length, 1024u);
}

TEST_F(AudioManagerTest, TheGlobalVolumeReachesOnlyTheTwoUseVolumeGroupsAndANaNBecomesOne)
{
    Create();
    // The first value is read after a load step, which must keep the volume set before it. The NaN
    // further down is read straight after the setter, so SetVolume itself replaces it with 1 and
    // passes that to the groups.
    m_Manager->SetVolume(0.25f);
    m_Manager->AfterLoad(0);
    float volume = 0;
    m_Manager->GetChannelGroup_FX_UseVolume()->GetVolume(&volume);
    EXPECT_EQ(volume, 0.25f);
    m_Manager->GetChannelGroup_NoFX_UseVolume()->GetVolume(&volume);
    EXPECT_EQ(volume, 0.25f);
    m_Manager->GetChannelGroup_FX_IgnoreVolume()->GetVolume(&volume);
    EXPECT_EQ(volume, 1.0f);
    m_Manager->SetVolume(std::numeric_limits<float>::quiet_NaN());
    m_Manager->GetChannelGroup_FX_UseVolume()->GetVolume(&volume);
    EXPECT_EQ(volume, 1.0f);
}

TEST_F(AudioManagerTest, WithNoDriverTheNoSoundOutputIsSelectedAndTheRestProceeds)
{
    audiokit::testing::SetDefaultOutput(kOutputAutoDetect);
    audiokit::testing::SetDriverCount(0);
    LogCapture log;
    Create();
    int output = -1;
    m_Manager->GetAudioKitSystem()->GetOutput(&output);
    EXPECT_EQ(output, kOutputNoSound);
    EXPECT_NE(m_Manager->GetChannelGroup_NoFX_UseVolume(), nullptr);
    // Falling back to no sound is not treated as an error: the boot goes on to make its groups and
    // logs nothing.
    EXPECT_EQ(log.EntryCount(), 0u);
}

TEST_F(AudioManagerTest, TheSpeakerModeFollowsTheDriverUnlessTheRequestIsSevenAndARefusalFallsBackToStereo)
{
    const char* fallback = "Audio kit could not set speaker mode to the one specified in the project settings. Falling back to stereo.";
    // The first two rows give stereo whether the driver or the request is the wider one, so
    // neither simply wins. The matrix request goes through even on a mono driver. In the last row
    // the refused mask has the bit of 5.1 set, so the kit turns that mode down and stereo takes
    // its place.
    struct Row
    {
        int driverMode, requested;
        unsigned refused;
        int kitMode;
        bool fellBack;
    } rows[] = {
        {kSpeaker5Point1, kSpeakerStereo, 0, kSpeakerStereo, false},
        {kSpeakerStereo, kSpeaker5Point1, 0, kSpeakerStereo, false},
        {kSpeakerQuad, kSpeakerQuad, 0, kSpeakerQuad, false},
        {kSpeakerMono, kSpeakerStereoMatrix, 0, kSpeakerStereoMatrix, false},
        {kSpeaker7Point1, kSpeaker5Point1, 1u << kSpeaker5Point1, kSpeakerStereo, true},
    };
    for (const Row& row : rows)
    {
        audiokit::testing::SetDriverSpeakerMode(row.driverMode);
        audiokit::testing::RefuseSpeakerModes(row.refused);
        Create();
        m_Manager->SetSpeakerMode(row.requested);
        // Create already booted once under the refusal, so the capture starts after it and sees
        // just what the reload logs.
        LogCapture log;
        m_Manager->AfterLoad(0); // a new speaker mode reloads the audio system
        int mode = -1;
        m_Manager->GetAudioKitSystem()->GetSpeakerMode(&mode);
        EXPECT_EQ(mode, row.kitMode) << row.driverMode << " " << row.requested;
        EXPECT_EQ(log.HasMessageContaining(fallback), row.fellBack) << row.driverMode << " " << row.requested;
        // The active mode reports what was requested even when the kit runs another: the last row
        // asks for 5.1 and gets stereo, yet 5.1 is returned.
        EXPECT_EQ(m_Manager->GetActiveSpeakerMode(), row.requested);
        EXPECT_NE(m_Manager->GetChannelGroup_FX_UseVolume(), nullptr);
    }
}

TEST_F(AudioManagerTest, EveryFailingKitStepLogsItsMessageWithTheResultTextAndStops)
{
    struct Row
    {
        KitOperation op;
        Result result;
        const char* message;
    } rows[] = {
        {kOpCreateSystem, kErrMemory, "Audio kit failed to initialize ... Not enough memory or resources. "},
        {kOpGetNumDrivers, kErrOutputEnumeration, "Audio kit failed to get number of drivers ... Error enumerating the output devices. "},
        {kOpGetDriverCaps, kErrOutputDriverCall, "Audio kit failed to get driver capabilities ... A call to the output driver failed. "},
        {kOpGetDriver, kErrOutputDriverCall, "Audio kit failed to get driver capabilities ... A call to the output driver failed. "},
        {kOpSetDSPBufferSize, kErrInvalidParam, "Audio kit failed to set DSP Buffer size ... An invalid parameter was passed to this function. "},
        {kOpInit, kErrOutputDevice, "Audio kit failed to initialize ... Error initializing output device. "},
        {kOpSetStreamBufferSize, kErrInvalidParam, "Audio kit failed to initialize ... An invalid parameter was passed to this function. "},
        {kOpSetCallback, kErrInternal, "Audio kit failed to setup system callbacks ... An error occurred that wasn't supposed to. "},
        {kOpSet3DRolloffCallback, kErrInternal, "Audio kit failed to setup channel callbacks ... An error occurred that wasn't supposed to. "},
        {kOpGetMasterChannelGroup, kErrUninitialized, "Audio kit failed to setup channel groups ... The audio system has not been initialised. "},
        {kOpCreateChannelGroup, kErrMemory, "Audio kit failed to setup channel groups ... Not enough memory or resources. "},
        {kOpAddGroup, kErrDSPConnection, "Audio kit failed to setup channel groups ... DSP connection error: a unit was connected to itself or into a cycle. "},
    };
    for (const Row& row : rows)
    {
        LogCapture log;
        // A failing system creation has to be armed before the manager boots. The other failures
        // are armed after Create, so that they strike in ReloadAudioSystem, with 512 as a buffer
        // size other than the fresh manager's 1024.
        if (row.op == kOpCreateSystem)
        {
            audiokit::testing::FailOperation(row.op, row.result);
            Create();
        }
        else
        {
            Create();
            m_Manager->SetDSPBufferSize(512);
            audiokit::testing::FailOperation(row.op, row.result);
            // Drops anything Create logged, so the count of one below belongs to the reload alone.
            log.Clear();
            m_Manager->ReloadAudioSystem();
        }
        ASSERT_EQ(log.EntryCount(), 1u) << row.message;
        EXPECT_EQ(log.Entries()[0].message, row.message);
        EXPECT_EQ(m_Manager->GetLastErrorCode(), row.result);
        if (row.op == kOpAddGroup)
        {
            // The four groups exist; the first join failed and the rest never ran.
            ChannelGroup* parent = nullptr;
            m_Manager->GetChannelGroup_FX_UseVolume()->GetParentGroup(&parent);
            EXPECT_EQ(parent, nullptr);
        }
        else
        {
            // A failure before or during the making of the groups leaves this one null. In the
            // reload rows an earlier boot had its own groups, so null also shows that the reload
            // does not keep the old pointer.
            EXPECT_EQ(m_Manager->GetChannelGroup_NoFX_UseVolume(), nullptr) << row.message;
        }
    }
    // The third of the four groups.
    Create();
    // The index counts from zero, so 2 lets two groups be made and fails the next. FX_UseVol is
    // there afterwards and NoFX_IgnoreVol is null: groups made before the failure are kept.
    audiokit::testing::FailChannelGroupCreation(2, kErrMemory);
    LogCapture log;
    m_Manager->ReloadAudioSystem();
    EXPECT_TRUE(log.HasMessageContaining("Audio kit failed to setup channel groups ... Not enough memory or resources. "));
    EXPECT_NE(m_Manager->GetChannelGroup_FX_UseVolume(), nullptr);
    EXPECT_EQ(m_Manager->GetChannelGroup_NoFX_IgnoreVolume(), nullptr);
}

// Zero passes and logs nothing. For a failure the log gets the step text followed by the result
// text, while GetLastError keeps the result text without the step.
TEST_F(AudioManagerTest, CheckResultKeepsTheErrorAndCodesPastTheTableAreUnknown)
{
    Create();
    LogCapture log;
    EXPECT_TRUE(m_Manager->CheckAudioKitResult(0, "step ... "));
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_FALSE(m_Manager->CheckAudioKitResult(96, "step ... "));
    EXPECT_EQ(log.Entries().at(0).message, "step ... Unknown error.");
    EXPECT_EQ(m_Manager->GetLastError(), "Unknown error.");
    EXPECT_EQ(m_Manager->GetLastErrorCode(), 96);
}

// The clock runs on while paused: it reads 1000 at the pause and 1500 at the resume, which makes
// 500 ticks. Had the second SetPause(true) moved the pause moment to 1300, the sum would be 200.
// The second resume finds no pause to end and adds nothing.
TEST_F(AudioManagerTest, APauseOnTheDSPClockDelaysAnAbsoluteStartByItsLengthAndASecondPauseChangesNothing)
{
    Create();
    Render(1000);
    m_Manager->SetPause(true);
    Render(300);
    m_Manager->SetPause(true); // nothing: the pause moment stays
    Render(200);
    m_Manager->SetPause(false);
    EXPECT_EQ(m_Manager->GetAccumulatedPauseTicks(), 500u);
    m_Manager->SetPause(false);
    EXPECT_EQ(m_Manager->GetAccumulatedPauseTicks(), 500u);

    // Scheduled for 1200 frames on the audio clock, which fell inside the pause: 500 frames later.
    std::vector<float> values(64, 0.5f);
    System* system = m_Manager->GetAudioKitSystem();
    std::vector<uint8_t> bytes = MakeWav(values, 1, 44100, 32, true);
    CreateSoundInfo info;
    info.length = static_cast<unsigned>(bytes.size());
    Sound* sound = m_Manager->CreateSound(reinterpret_cast<const char*>(bytes.data()), &info, kModeOpenMemory, false);
    ASSERT_NE(sound, nullptr);
    // Starting paused leaves time to set the delay before any frame is mixed. The start is 1200 +
    // 500 = 1700, and the next render begins at 1500, so the 64 samples fill indexes 200 to 263.
    Channel channel = m_Manager->PlaySound(sound, true);
    ASSERT_FALSE(channel.IsNull());
    channel.SetDelay(m_Manager->GetScheduledStartClock(1200.0 / 44100.0));
    channel.SetPaused(false);
    std::vector<float> mix = Render(1000); // frames 1500..2499
    for (size_t i = 0; i < 1000; ++i)
        ASSERT_EQ(mix[i * 2], i >= 200 && i < 264 ? 0.5f : 0.0f) << i;
    // A negative time is a delay from now.
    uint64_t now = 0;
    // The clock stands at 2500 after the last render, so the result is 2510. The 500 pause ticks
    // are not added, because a delay counted from now already lies past the pause.
    system->GetDSPClock(&now);
    EXPECT_EQ(m_Manager->GetScheduledStartClock(-10.0 / 44100.0), now + 10);
}

TEST_F(AudioManagerTest, APlayWhileThePauseHoldsStartsPaused)
{
    Create();
    m_Manager->SetPause(true);
    std::vector<uint8_t> bytes = MakeWav(std::vector<float>(16, 0.25f), 1, 44100, 32, true);
    CreateSoundInfo info;
    info.length = static_cast<unsigned>(bytes.size());
    Sound* sound = m_Manager->CreateSound(reinterpret_cast<const char*>(bytes.data()), &info, kModeOpenMemory, false);
    // The caller asks for an unpaused start, yet the manager's pause wins; otherwise a sound begun
    // during a pause would be heard at once.
    Channel channel = m_Manager->PlaySound(sound, false);
    bool paused = false;
    channel.GetPaused(&paused);
    EXPECT_TRUE(paused);
}

TEST_F(AudioManagerTest, ScheduledTimesSaturateInsteadOfOverflowing)
{
    Create();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Converting a double beyond the range of uint64_t is undefined in C++, so huge and infinite
    // times must be caught first; NaN becomes 0. Nothing has been rendered and no pause has
    // accumulated, which is why 1.0 and -1.0 both give 44100.
    struct Row
    {
        double time;
        uint64_t expected;
    } rows[] = {{1e300, UINT64_MAX}, {inf, UINT64_MAX}, {-1e300, UINT64_MAX}, {-inf, UINT64_MAX}, {nan, 0}, {1.0, 44100}, {-1.0, 44100}};
    for (const Row& row : rows)
        EXPECT_EQ(m_Manager->GetScheduledStartClock(row.time), row.expected) << row.time;
}

TEST_F(AudioManagerTest, TheKitMemoryTypesMapOntoTheFourLabels)
{
    // The two stream types share a label, and 0 and 16 fall to the general label along with the
    // persistent type.
    const std::pair<uint32_t, MemoryLabel> rows[] = {
        {kMemoryStreamFile, kMemAudioKitStream}, {kMemoryStreamDecode, kMemAudioKitStream}, {kMemorySampleData, kMemAudioKitSample},
        {kMemoryDSPBuffer, kMemAudioKitExtraDSP}, {kMemoryPersistent, kMemAudioKit}, {0, kMemAudioKit}, {16, kMemAudioKit}};
    for (auto [type, label] : rows)
        EXPECT_EQ(AudioKitMemoryLabel(type), label) << type;
    void* block = AudioKitMemoryAlloc(100, kMemorySampleData);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    // Growing from 100 to 5000 bytes may move the block, so the returned pointer replaces the old
    // one, and 16-byte alignment has to hold at the new place too.
    block = AudioKitMemoryRealloc(block, 5000, kMemorySampleData);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    AudioKitMemoryFree(block, kMemorySampleData);
}

TEST_F(AudioManagerTest, TheStoredFormIsSevenValuesAndReadsBackWithNaNsMended)
{
    Create();
    ByteFixture bytes;
    // The order is the format: the first float reads back as the volume, the two integers as
    // speaker mode and DSP buffer size, the flag as audio disabled. The NaN in the fourth place is
    // saved as 1.0, and the byte comparison at the end covers the order and width of all seven.
    bytes.Float(0.5f).Float(2.0f).Float(300.0f).Float(std::numeric_limits<float>::quiet_NaN()).Int(5).Int(512).Bool(true);
    LoadFromBytes(*m_Manager, bytes.Bytes());
    EXPECT_EQ(m_Manager->GetVolume(), 0.5f);
    EXPECT_EQ(m_Manager->GetSpeakerMode(), 5);
    EXPECT_EQ(m_Manager->GetDSPBufferSize(), 512);
    EXPECT_TRUE(m_Manager->IsAudioDisabled());
    std::vector<uint8_t> saved = SaveToBytes(*m_Manager);
    ByteFixture expected;
    expected.Float(0.5f).Float(2.0f).Float(300.0f).Float(1.0f).Int(5).Int(512).Bool(true);
    EXPECT_EQ(saved, expected.Bytes());
}

TEST_F(AudioManagerTest, APathReachesTheKitAsUTF16)
{
    DynamicUInt16Array units(kMemAudio);
    // The ten UTF-8 bytes hold characters of one, two, three and four bytes. The last one,
    // U+1F3B5, lies above 0xFFFF and becomes the surrogate pair D83C DFB5. The two zeros at the
    // end count in Size.
    ConvertPathToUTF16("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5", units);
    EXPECT_EQ(std::vector<uint16_t>(units.Data(), units.Data() + units.Size()),
              (std::vector<uint16_t>{'a', 0xE9, 0x20AC, 0xD83C, 0xDFB5, 0, 0}));
    uint16_t borrowed[2] = {7, 8};
    // The array first works on the caller's two elements without owning them. Being full, it must
    // move to storage of its own at the first PushBack, going from 2 to 4 and taking the old
    // elements along; the caller's memory stays as it was.
    DynamicUInt16Array array(borrowed, 2, kMemAudio);
    EXPECT_FALSE(array.OwnsStorage());
    array.PushBack() = 9;
    EXPECT_TRUE(array.OwnsStorage());
    EXPECT_EQ(array.Capacity(), 4u);
    EXPECT_EQ(array.Data()[0], 7);
    EXPECT_EQ(borrowed[0], 7);

    // A file whose name has non-ASCII characters opens through the manager.
    TemporaryFolder folder;
    std::string path = folder.File("b\xC3\xA9.wav");
    WriteFileBytes(path, MakeWav(std::vector<float>(100, 0.5f), 1, 22050, 16));
    Create();
    Sound* sound = m_Manager->CreateSound(path.c_str(), nullptr, kModeCreateSample, false);
    ASSERT_NE(sound, nullptr) << m_Manager->GetLastError();
    unsigned length = 0;
    sound->GetLength(&length, false);
    EXPECT_EQ(length, 100u);
}

TEST_F(AudioManagerTest, ASessionCategoryFollowsTheTwoPlayerSettings)
{
    // Recording selects category 4 whatever the second setting says; without it the override
    // chooses 2 over 1. Mixing with others is in every row the opposite of the override.
    struct Row
    {
        bool recording, overrideMusic;
        int category;
        bool mix;
    } rows[] = {{false, false, 1, true}, {false, true, 2, false}, {true, false, 4, true}, {true, true, 4, false}};
    for (const Row& row : rows)
    {
        AudioSessionStartup startup = MakeAudioSessionStartup({row.recording, row.overrideMusic});
        EXPECT_EQ(startup.sessionCategory, row.category);
        EXPECT_FALSE(startup.forceSpeaker);
        EXPECT_EQ(startup.mixWithOthers, row.mix);
    }
}
}
}
