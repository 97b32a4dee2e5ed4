// The built-in filters: each one's unit on "FX_IgnoreVol" against the same filter computed by the
// test from the equation in the kit's header (numpy, tests/Audio/filter_reference.py), spectra,
// reverb presets and decay, and the components' clamps, presets, stored form and bypass.

#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "tests/Audio/AudioTestSupport.h"
#include "tests/Audio/AudioManagerFixture.h"
#include "tests/Support/ManagerTestSupport.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace audiokit;

namespace ovrintest
{
namespace
{
// Shared by the sounds played, the reference script and the impulse offsets. Comparing sample by
// sample relies on the manager mixing at this rate as well.
const int kRate = 44100;

// Runs real filter components against the manager's own mix. A test makes a filter with NewFilter,
// sets its fields, puts its unit into the chain with Attach, then sends samples through with Play
// and hands input and output to ExpectReference. Attach must come before Play, or the sound passes
// unfiltered.
class AudioFilterTest : public AudioManagerFixture
{
protected:
    void TearDown() override
    {
        // The filters go before the base class tears down, so their destructors run while the
        // manager is normally still there.
        for (AudioFilter* filter : m_Filters)
            Object::DeleteObject(filter);
        AudioManagerFixture::TearDown();
    }
    template <class T>
    T* NewFilter()
    {
        // The fixture owns the filter from here on and deletes it in TearDown; a test must not
        // delete it itself.
        T* filter = CreateObjectFromCode<T>();
        m_Filters.push_back(filter);
        return filter;
    }
    // The filter's unit on "FX_IgnoreVol" with its fields pushed.
    void Attach(AudioFilter& filter)
    {
        // Clamping comes first, so that Update pushes only values within range to the unit.
        filter.CheckConsistency();
        DSP* dsp = filter.GetOrCreateDSP();
        // A fatal assertion leaves only this helper. The calling test goes on, so it may still
        // report follow-up failures.
        ASSERT_NE(dsp, nullptr);
        filter.Update();
        ASSERT_EQ(m_Manager->GetChannelGroup_FX_IgnoreVolume()->AddDSP(dsp), kOK);
    }
    // Plays stereo frames through "FX_UseVol" and renders them with what follows.
    std::vector<float> Play(const std::vector<float>& stereo, unsigned extraFrames = 0)
    {
        // Stored as 32-bit float, so the samples enter the mix unrounded and a comparison sees
        // only what the filter did.
        std::vector<uint8_t> bytes = MakeWav(stereo, 2, kRate, 32, true);
        CreateSoundInfo info;
        info.length = static_cast<unsigned>(bytes.size());
        Sound* sound = m_Manager->CreateSound(reinterpret_cast<const char*>(bytes.data()), &info, kModeOpenMemory, false);
        EXPECT_NE(sound, nullptr);
        // Started paused, because the channel must be in its group before the first frame is
        // mixed; otherwise the start could miss the filter.
        Channel channel = m_Manager->PlaySound(sound, true);
        // The filter's unit sits on the other group, "FX_IgnoreVol". The sound still reaches it
        // because this group's output runs through that one.
        channel.SetChannelGroup(m_Manager->GetChannelGroup_FX_UseVolume());
        channel.SetPaused(false);
        // The extra frames let an effect ring out after the input ends: 64 input frames with 6 *
        // kRate extra render 264664 frames.
        unsigned frames = static_cast<unsigned>(stereo.size() / 2) + extraFrames;
        std::vector<float> out(frames * 2);
        EXPECT_EQ(m_Manager->GetAudioKitSystem()->Render(out.data(), frames), kOK);
        return out;
    }
    // The numpy reference of the kind with the unit's parameters agrees within 1e-5.
    void ExpectReference(const char* kind, AudioFilter& filter, const std::vector<float>& input, const std::vector<float>& output)
    {
        TemporaryFolder folder;
        std::vector<uint8_t> in(input.size() * 4), out(output.size() * 4);
        std::memcpy(in.data(), input.data(), in.size());
        std::memcpy(out.data(), output.data(), out.size());
        WriteFileBytes(folder.File("in.raw"), in);
        WriteFileBytes(folder.File("out.raw"), out);
        std::string command = "/usr/bin/python3 " OVRIN_AUDIO_TEST_DIR "/filter_reference.py " + std::string(kind) + " " +
                              std::to_string(kRate) + " 2 " + folder.File("in.raw") + " " + folder.File("out.raw");
        // The parameters are read back from the unit and not taken from the component's fields, so
        // the script computes with what the unit really holds after its own clamping. They go on
        // the command line in index order, which the script has to expect.
        int count = 0;
        filter.GetDSP()->GetNumParameters(&count);
        for (int i = 0; i < count; ++i)
        {
            float value = 0;
            filter.GetDSP()->GetParameter(i, &value);
            // Nine significant digits are enough to bring a 32-bit float back unchanged from text,
            // so printing adds no error to the comparison.
            char text[64];
            std::snprintf(text, sizeof(text), " %.9g", value);
            command += text;
        }
        // The script does the comparing; its exit status is all that comes back here.
        EXPECT_TRUE(RunCommand(command)) << kind;
    }
    std::vector<AudioFilter*> m_Filters;
};

std::vector<float> StereoNoise(size_t frames, uint32_t seed)
{
    // WhiteNoise counts samples and not frames, hence the factor of two. The left and right
    // channels get different noise, which exposes a filter that shares state between them.
    return WhiteNoise(frames * 2, 0.5f, seed);
}

// The level over both channels from the given frame on, leaving out the stretch where a filter
// still settles. With 8000 frames and a start of 2000 it averages 12000 samples. The start must
// lie before the end, or the divisor is zero.
double RMS(const std::vector<float>& stereo, size_t from)
{
    double sum = 0;
    for (size_t i = from * 2; i < stereo.size(); ++i)
        sum += static_cast<double>(stereo[i]) * stereo[i];
    return std::sqrt(sum / static_cast<double>(stereo.size() - from * 2));
}

TEST_F(AudioFilterTest, TheLowPassAtOneKilohertzIsItsBiquad)
{
    auto* filter = NewFilter<AudioLowPassFilter>();
    filter->SetCutoffFrequency(1000);
    filter->SetLowpassResonanceQ(1.5f);
    Attach(*filter);
    // Noise holds energy at all frequencies, so one comparison tests the filter's whole response
    // where a single tone would test one point of it.
    std::vector<float> noise = StereoNoise(8000, 3);
    ExpectReference("lowpass", *filter, noise, Play(noise));
}

TEST_F(AudioFilterTest, TheHighPassIsItsBiquad)
{
    auto* filter = NewFilter<AudioHighPassFilter>();
    filter->SetCutoffFrequency(3000);
    Attach(*filter);
    std::vector<float> noise = StereoNoise(8000, 4);
    ExpectReference("highpass", *filter, noise, Play(noise));
}

TEST_F(AudioFilterTest, TheEchoIsItsDelayLineAndPeaksAtMultiplesOfTheDelay)
{
    auto* filter = NewFilter<AudioEchoFilter>();
    filter->SetDelay(20);
    filter->SetDecayRatio(0.5f);
    filter->SetWetMix(0.75f);
    filter->SetDryMix(0.5f);
    Attach(*filter);
    std::vector<float> noise = StereoNoise(6000, 5);
    ExpectReference("echo", *filter, noise, Play(noise));

    // An impulse: peaks of wet·decay^(k−1) at k·delay.
    filter->GetDSP()->Reset();
    std::vector<float> impulse(2 * 4000, 0.0f);
    impulse[0] = impulse[1] = 1.0f;
    std::vector<float> out = Play(impulse);
    // 20 ms at 44100 are 882 frames. The fourth peak falls on frame 3528, inside the 4000
    // rendered.
    size_t d = static_cast<size_t>(std::lround(20 * kRate / 1000.0));
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    for (int k = 1; k <= 4; ++k)
    {
        // The expected peaks are 0.75, 0.375, 0.1875 and 0.09375: the first repeat has only the
        // wet level, and each later one is halved by the decay ratio.
        EXPECT_FLOAT_EQ(out[k * d * 2], 0.75f * std::pow(0.5f, static_cast<float>(k - 1))) << k;
        // The frame after a peak is exactly zero, so the delay is a whole number of frames and no
        // repeat is smeared over two.
        EXPECT_EQ(out[(k * d + 1) * 2], 0.0f) << k;
    }
}

TEST_F(AudioFilterTest, TheDistortionFollowsItsCurve)
{
    auto* filter = NewFilter<AudioDistortionFilter>();
    filter->SetDistortionLevel(0.7f);
    Attach(*filter);
    std::vector<float> noise = StereoNoise(3000, 6);
    ExpectReference("distortion", *filter, noise, Play(noise));
}

TEST_F(AudioFilterTest, TheChorusIsItsThreeModulatedDelayLines)
{
    auto* filter = NewFilter<AudioChorusFilter>();
    filter->SetDelay(12);
    filter->SetRate(2.5f);
    filter->SetDepth(0.4f);
    filter->SetWetMix2(0.3f);
    Attach(*filter);
    std::vector<float> noise = StereoNoise(9000, 7);
    ExpectReference("chorus", *filter, noise, Play(noise));
}

TEST_F(AudioFilterTest, TheLowPassCutsTenKilohertzByTwentyDecibelsAgainstOneHundredHertz)
{
    auto* filter = NewFilter<AudioLowPassFilter>();
    filter->SetCutoffFrequency(1000);
    Attach(*filter);
    double low = RMS(Play(Sine(8000, 2, 100, kRate, 0.5f)), 2000);
    // Clears what the 100 Hz tone left in the filter, so the second measurement starts from the
    // same state as the first.
    filter->GetDSP()->Reset();
    double high = RMS(Play(Sine(8000, 2, 10000, kRate, 0.5f)), 2000);
    // 20 dB is a factor of ten between the two levels.
    EXPECT_GT(20 * std::log10(low / high), 20.0);
    // And the high-pass the other way round.
    auto* highPass = NewFilter<AudioHighPassFilter>();
    highPass->SetCutoffFrequency(1000);
    // The low-pass stays in the same group, and left active it would cut the 10 kHz tone that the
    // high-pass is meant to let through.
    filter->GetDSP()->SetBypass(true);
    Attach(*highPass);
    double lowThrough = RMS(Play(Sine(8000, 2, 100, kRate, 0.5f)), 2000);
    // The unit isn't reset between these two plays; the 2000 frames that RMS skips also leave out
    // what the low tone still rings on.
    double highThrough = RMS(Play(Sine(8000, 2, 10000, kRate, 0.5f)), 2000);
    EXPECT_GT(20 * std::log10(highThrough / lowThrough), 20.0);
}

TEST_F(AudioFilterTest, ReverbPresetZeroIsDryAndPresetEightDecaysAsItsTableSays)
{
    auto* filter = NewFilter<AudioReverbFilter>();
    filter->SetReverbPreset(0);
    Attach(*filter);
    std::vector<float> noise = StereoNoise(4000, 8);
    std::vector<float> out = Play(noise);
    // Exact equality and not a tolerance: with this preset the dry signal must come through bit
    // for bit.
    for (size_t i = 0; i < noise.size(); ++i)
        ASSERT_EQ(out[i], noise[i]) << i;

    filter->SetReverbPreset(8);
    // Silences the direct sound, so the response holds only the reverb. The preset doesn't own
    // this field, so applying preset 8 in Update leaves it as set here.
    filter->SetDryLevel(-10000);
    filter->Update();
    filter->GetDSP()->Reset();
    std::vector<float> impulse(2 * 64, 0.0f);
    impulse[0] = impulse[1] = 1.0f;
    // Six seconds cover the range that is measured: with a decay of 3.92 seconds the level reaches
    // -35 dB after about 2.3.
    std::vector<float> response = Play(impulse, 6 * kRate);
    // Schroeder's backward integral of the energy; the slope between −5 and −35 dB gives T60.
    std::vector<double> energy(response.size() / 2);
    double total = 0;
    // Summed from the end, so each entry holds the energy still to come. Testing i before
    // decrementing it lets the unsigned index reach 0 without wrapping.
    for (size_t i = energy.size(); i-- > 0;)
    {
        total += static_cast<double>(response[i * 2]) * response[i * 2];
        energy[i] = total;
    }
    // The curve never rises, so the first frame at or below a level is its only crossing. A level
    // that isn't reached gives the end of the response. For a silent response, 0 / 0 compares
    // false throughout, both times are equal and the resulting decay of zero fails the check.
    auto timeAt = [&](double decibels) {
        for (size_t i = 0; i < energy.size(); ++i)
            if (10 * std::log10(energy[i] / energy[0]) <= decibels)
                return static_cast<double>(i) / kRate;
        return static_cast<double>(energy.size()) / kRate;
    };
    // The span of 30 dB is doubled to the 60 dB that the decay time is defined by. It is accepted
    // from about 3.14 to 4.70 seconds.
    double t60 = (timeAt(-35) - timeAt(-5)) * 2.0;
    EXPECT_NEAR(t60, 3.92, 0.2 * 3.92);
}

TEST_F(AudioFilterTest, ClampsTakeTheBoundsAndANaNTakesTheDefault)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto* echo = NewFilter<AudioEchoFilter>();
    // Each pair is the value stored and the value after the check. The two numbers from 2147483648
    // up go to the lower bound, 10, and not to the upper one, as they would be negative if read as
    // signed.
    const std::pair<uint32_t, uint32_t> delays[] = {{3, 10}, {9000, 5000}, {2147483648u, 10}, {0xFFFFFFFFu, 10}, {700, 700}};
    for (auto [stored, clamped] : delays)
    {
        echo->SetDelay(stored);
        echo->CheckConsistency();
        EXPECT_EQ(echo->GetDelay(), clamped) << stored;
    }
    // A NaN compares false with both bounds, so comparing alone would let it through; it has to be
    // caught separately.
    echo->SetDecayRatio(nan);
    echo->SetWetMix(3);
    echo->CheckConsistency();
    EXPECT_EQ(echo->GetDecayRatio(), 0.5f);
    EXPECT_EQ(echo->GetWetMix(), 1.0f);

    auto* chorus = NewFilter<AudioChorusFilter>();
    chorus->SetDelay(0);
    chorus->SetRate(25);
    chorus->SetDepth(nan);
    chorus->CheckConsistency();
    EXPECT_FLOAT_EQ(chorus->GetDelay(), 0.1f);
    EXPECT_EQ(chorus->GetRate(), 20.0f);
    EXPECT_FLOAT_EQ(chorus->GetDepth(), 0.03f);

    auto* reverb = NewFilter<AudioReverbFilter>();
    reverb->Reset();
    // The value that Reset gives doesn't survive the check, which brings it to 0. Reset alone
    // therefore doesn't leave the component in its checked state.
    EXPECT_EQ(reverb->GetRoomRolloff(), 10.0f);
    reverb->CheckConsistency();
    EXPECT_EQ(reverb->GetRoomRolloff(), 0.0f);

    auto* lowPass = NewFilter<AudioLowPassFilter>();
    lowPass->Reset();
    // Fatal, because the next line reads key 0 and needs it to exist.
    ASSERT_EQ(lowPass->GetCustomLowpassCurve().GetKeyCount(), 1);
    EXPECT_FLOAT_EQ(lowPass->GetCustomLowpassCurve().GetKey(0).value, 0.77272725f);
    lowPass->SetCutoffFrequency(nan);
    lowPass->CheckConsistency();
    EXPECT_EQ(lowPass->GetCutoffFrequency(), 5000.0f);

    // A NaN handed to a unit directly takes the unit's default too.
    Attach(*lowPass);
    // Goes past the component and its CheckConsistency, so only the unit's own guard can stop the
    // value.
    lowPass->GetDSP()->SetParameter(kLowpassCutoff, nan);
    float value = 0;
    lowPass->GetDSP()->GetParameter(kLowpassCutoff, &value);
    EXPECT_EQ(value, 5000.0f);
}

TEST_F(AudioFilterTest, APresetOverwritesItsTwelveFieldsAndOtherNumbersAreUserValues)
{
    auto* reverb = NewFilter<AudioReverbFilter>();
    reverb->CheckConsistency();
    // The dry level and the reflections delay are not among the preset's fields and must outlive
    // all the rows below. The room level is one of them, so its -20 must be gone after the first.
    reverb->SetDryLevel(-500);
    reverb->SetReflectionsDelay(0.05f);
    reverb->SetRoom(-20);
    // The rows build on each other. Preset 5 is applied first; 27, -1 and 30 have no table row and
    // expect its values to stay; 4, 26 and 0 then replace them. Reordering the rows changes what
    // the user values should be.
    struct Row
    {
        int preset;
        float room, decay, density;
    } rows[] = {{5, -1000, 0.5f, 100}, {27, -1000, 0.5f, 100}, {-1, -1000, 0.5f, 100}, {30, -1000, 0.5f, 100},
                {4, -1000, 1.49f, 60}, {26, -1000, 7.56f, 100}, {0, -10000, 1.0f, 0}};
    for (const Row& row : rows)
    {
        reverb->SetReverbPreset(row.preset);
        // The fields are checked only after Update, the call that also pushes them to the unit.
        reverb->Update();
        EXPECT_EQ(reverb->GetRoom(), row.room) << row.preset;
        EXPECT_EQ(reverb->GetDecayTime(), row.decay) << row.preset;
        EXPECT_EQ(reverb->GetDensity(), row.density) << row.preset;
        EXPECT_EQ(reverb->GetDryLevel(), -500.0f);
        EXPECT_EQ(reverb->GetReflectionsDelay(), 0.05f);
    }
    reverb->SetReverbPreset(5);
    reverb->Update();
    EXPECT_EQ(reverb->GetRoomHF(), -6000.0f);
    EXPECT_EQ(kReverbPresetTable[8].decayTime, 3.92f);
    EXPECT_EQ(kReverbPresetTable[0].flags, 0x33fu);
    // These columns are the same in every row, so a value that slipped into a neighbouring column
    // while editing the table is noticed here.
    for (const ReverbProperties& row : kReverbPresetTable)
    {
        EXPECT_EQ(row.instance, 0);
        EXPECT_EQ(row.roomLF, 0);
        EXPECT_EQ(row.decayLFRatio, 1.0f);
        EXPECT_EQ(row.hfReference, 5000.0f);
        EXPECT_EQ(row.lfReference, 250.0f);
    }
}

TEST_F(AudioFilterTest, FieldsReachTheirParameterIndices)
{
    auto* echo = NewFilter<AudioEchoFilter>();
    echo->SetDelay(250);
    echo->SetDecayRatio(0.25f);
    echo->SetDryMix(0.125f);
    echo->SetWetMix(0.75f);
    Attach(*echo);
    // The four values all differ, so two fields sent to each other's index cannot cancel out.
    const std::pair<int, float> rows[] = {{kEchoDelay, 250}, {kEchoDecayRatio, 0.25f}, {kEchoDryMix, 0.125f}, {kEchoWetMix, 0.75f}};
    for (auto [index, expected] : rows)
    {
        // Starts at a value that no row expects, so a read that fails without writing can't pass.
        float value = -1;
        echo->GetDSP()->GetParameter(index, &value);
        EXPECT_EQ(value, expected) << index;
    }
    auto* reverb = NewFilter<AudioReverbFilter>();
    reverb->CheckConsistency();
    reverb->SetReflectionsDelay(0.125f);
    Attach(*reverb);
    float value = 0;
    reverb->GetDSP()->GetParameter(kReverbReflectionsDelay, &value);
    EXPECT_EQ(value, 0.125f);
    int type = 0;
    reverb->GetDSP()->GetType(&type);
    EXPECT_EQ(type, kDSPSFXReverb);
}

TEST_F(AudioFilterTest, TheEchoIsStoredDelayDecayWetDryAndRoundTrips)
{
    auto* echo = NewFilter<AudioEchoFilter>();
    echo->SetDelay(321);
    echo->SetDecayRatio(0.25f);
    echo->SetWetMix(0.5f);
    echo->SetDryMix(0.75f);
    std::vector<uint8_t> saved = SaveToBytes(*echo);
    // Guards the iterator arithmetic below, which steps back 16 bytes from the end.
    ASSERT_GE(saved.size(), 16u);
    ByteFixture tail;
    tail.Int(321).Float(0.25f).Float(0.5f).Float(0.75f);
    // Only the last 16 bytes are compared, four fields of four bytes each, so whatever the base
    // class writes in front may change its length. The four values differ, which makes the test
    // sensitive to their order.
    EXPECT_EQ(std::vector<uint8_t>(saved.end() - 16, saved.end()), tail.Bytes());
    auto* copy = NewFilter<AudioEchoFilter>();
    LoadFromBytes(*copy, saved);
    EXPECT_EQ(copy->GetDelay(), 321u);
    EXPECT_EQ(copy->GetWetMix(), 0.5f);
    EXPECT_EQ(copy->GetDryMix(), 0.75f);
}

TEST_F(AudioFilterTest, EnablingClearsTheBypassDisablingSetsItAndTheUnitStays)
{
    auto* filter = NewFilter<AudioDistortionFilter>();
    filter->SetDistortionLevel(0.9f);
    filter->AddToManager();
    DSP* dsp = filter->GetDSP();
    ASSERT_NE(dsp, nullptr);
    // Set to the opposite of what is expected, so the check passes only if GetBypass really wrote
    // to it.
    bool bypass = true;
    dsp->GetBypass(&bypass);
    EXPECT_FALSE(bypass);
    float level = 0;
    dsp->GetParameter(kDistortionLevel, &level);
    EXPECT_FLOAT_EQ(level, 0.9f);
    ASSERT_EQ(m_Manager->GetChannelGroup_FX_IgnoreVolume()->AddDSP(dsp), kOK);
    filter->RemoveFromManager();
    // The same pointer, not merely some unit: disabling must not recreate it, or the chain it was
    // added to would hold a different one.
    EXPECT_EQ(filter->GetDSP(), dsp);
    dsp->GetBypass(&bypass);
    EXPECT_TRUE(bypass);
    // Bypassed, the sound passes unchanged.
    std::vector<float> noise = StereoNoise(2000, 9);
    std::vector<float> out = Play(noise);
    for (size_t i = 0; i < noise.size(); ++i)
        ASSERT_EQ(out[i], noise[i]) << i;

    // A disabled filter pulled into a chain gets a bypassed unit.
    auto* disabled = NewFilter<AudioEchoFilter>();
    // Never added to the manager, so the bypass has to be set when the unit is created and not by
    // a later disabling.
    disabled->SetEnabled(false);
    disabled->GetOrCreateDSP()->GetBypass(&bypass);
    EXPECT_TRUE(bypass);
    // After the audio system closes, the next request makes a fresh unit.
    disabled->ReleaseDSP();
    EXPECT_EQ(disabled->GetDSP(), nullptr);
    EXPECT_NE(disabled->GetOrCreateDSP(), nullptr);
}

TEST_F(AudioFilterTest, ClosingTheAudioSystemReleasesEveryFiltersUnitAndTheNextRequestMakesOne)
{
    auto* echo = NewFilter<AudioEchoFilter>();
    Attach(*echo);
    // The reload destroys the units while the components survive. Each filter must drop its
    // pointer then, or it would go on using a unit of the closed system.
    m_Manager->ReloadAudioSystem();
    EXPECT_EQ(echo->GetDSP(), nullptr);
    EXPECT_NE(echo->GetOrCreateDSP(), nullptr);
    // The manager going first leaves no unit behind for the filter to release.
    DestroyAllGameManagers();
    EXPECT_EQ(echo->GetDSP(), nullptr);
}
}
}
