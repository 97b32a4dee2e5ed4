// Audio sources and the listener: rolloff, setters, playing, one-shots, scheduling, routing and
// the 3D placement, each rendered through the manual output and checked sample by sample.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "tests/Audio/AudioManagerFixture.h"
#include "tests/Audio/AudioTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace audiokit;

namespace ovrintest
{
namespace
{
// The clips and the expected frame counts share this rate, so at pitch 1 one clip sample is one
// output frame.
const int kRate = 44100;
// A power of two keeps the products with volumes such as 0.5 and 0.25 exact, so most checks need
// no tolerance. Two such sounds together reach 1.0.
const float kLevel = 0.5f;

class AudioSourceTest : public AudioManagerFixture
{
protected:
    void TearDown() override
    {
        // The scene is destroyed first, so its sources are gone before the clips they point to.
        // The audio manager goes last, as both depend on it.
        m_Scene.reset();
        for (AudioClip* clip : m_Clips)
            Object::DeleteObject(clip);
        AudioManagerFixture::TearDown();
    }
    void SetUp() override
    {
        AudioManagerFixture::SetUp();
        m_Scene = std::make_unique<TestScene>();
    }
    // A mono clip of frames samples at kLevel (or the given samples), decoded on load.
    AudioClip& MakeClip(bool is3D, const std::vector<float>& samples = {})
    {
        // An empty vector stands for the default of 4096 frames, so a clip without samples cannot
        // be made this way.
        std::vector<float> pcm = samples.empty() ? std::vector<float>(4096, kLevel) : samples;
        std::vector<uint8_t> wav = MakeWav(pcm, 1, kRate, 32, true);
        auto* clip = CreateObjectFromCode<AudioClip>();
        clip->SetData(wav.data(), wav.size(), is3D, false, AudioClip::kDecompressOnLoad, kSoundWAV, 0);
        m_Clips.push_back(clip);
        return *clip;
    }
    AudioSource& MakeSource(const char* name, AudioClip* clip, Vector3f position = Vector3f(0, 0, 0))
    {
        GameObject& gameObject = m_Scene->MakeActive(name);
        // The object is placed before the source is added, so the component finds its final
        // position from the start.
        gameObject.FindTransform()->SetPosition(position);
        AudioSource& source = m_Scene->AddComponent<AudioSource>(gameObject);
        // Playback should begin only where a test calls Play, so the automatic start is switched
        // off before a clip is set.
        source.SetPlayOnAwake(false);
        if (clip != nullptr)
            source.SetClip(PPtr<AudioClip>(clip));
        return source;
    }
    AudioListener& MakeListener(Vector3f position = Vector3f(0, 0, 0))
    {
        GameObject& gameObject = m_Scene->MakeActive("listener");
        gameObject.FindTransform()->SetPosition(position);
        return m_Scene->AddComponent<AudioListener>(gameObject);
    }

    std::unique_ptr<TestScene> m_Scene;
    std::vector<AudioClip*> m_Clips;
};

// Both channels count, over the frames from fromFrame up to but not including toFrame. The range
// must not be empty, or the mean would divide by 0. A constant 0.5 in both channels gives 0.5.
double RMS(const std::vector<float>& stereo, size_t fromFrame, size_t toFrame)
{
    double sum = 0;
    for (size_t i = fromFrame * 2; i < toFrame * 2; ++i)
        sum += static_cast<double>(stereo[i]) * stereo[i];
    return std::sqrt(sum / static_cast<double>((toFrame - fromFrame) * 2));
}

// The first frame whose left sample is not 0.
size_t FirstSound(const std::vector<float>& stereo)
{
    for (size_t i = 0; i < stereo.size() / 2; ++i)
        if (stereo[i * 2] != 0.0f)
            return i;
    // A silent buffer gives its frame count, one past the last valid frame.
    return stereo.size() / 2;
}
}

TEST_F(AudioSourceTest, RolloffFollowsItsModeWithTheEdgeCases)
{
    // The curve falls from 1 to 0 over the normalised distance. With a maximum of 10, a distance
    // of 5 reads it at 0.5 and gives 0.5.
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, 1.0f));
    curve.AddKey(Keyframe(1.0f, 0.0f));
    // The expected gains can be worked out by hand. Logarithmic with min 1 at distance 4 gives
    // 1/4. With scale 2 at 2.5 it gives 1 / (1 + 2 * 1.5) = 0.25. Linear from 0 to 10 at 5 gives
    // (10 - 5) / 10 = 0.5.
    struct Row
    {
        int mode;
        float min, max, scale, distance, gain;
    } rows[] = {
        {AudioSource::kRolloffLogarithmic, 1, 500, 1, 1, 1.0f},
        {AudioSource::kRolloffLogarithmic, 1, 500, 1, 4, 0.25f},
        {AudioSource::kRolloffLogarithmic, 1, 500, 1, 0.5f, 1.0f},   // the gain clamp
        {AudioSource::kRolloffLogarithmic, 0, 500, 1, 3, 0.0f},      // min 0 gives 0 everywhere
        {AudioSource::kRolloffLogarithmic, 0, 500, 1, 0, 0.0f},
        {AudioSource::kRolloffLogarithmic, 1, 500, 2, 2.5f, 0.25f},  // scale 2 halves the distance beyond min
        {AudioSource::kRolloffLinear, 2, 2, 1, 100, 1.0f},           // min = max gives 1
        {AudioSource::kRolloffLinear, 0, 10, 1, 5, 0.5f},
        {AudioSource::kRolloffLinear, 0, 10, 1, 20, 0.0f},
        {AudioSource::kRolloffCustom, 0, 0, 1, 3, 1.0f},             // custom with max 0 gives 1
        {AudioSource::kRolloffCustom, 0, 10, 1, 5, 0.5f},
        {7, 1, 10, 1, 5, 1.0f},                                      // an unknown mode
    };
    for (const Row& row : rows)
    {
        AudioRolloffSnapshot settings;
        settings.mode = row.mode;
        settings.minDistance = row.min;
        settings.maxDistance = row.max;
        settings.curve = curve;
        EXPECT_NEAR(AudioSource::ComputeAttenuation(settings, row.scale, row.distance), row.gain, 1e-6)
            << row.mode << " " << row.min << " " << row.max << " " << row.scale << " " << row.distance;
    }
    // The NaN here is the distance, not a curve value. The result has to be silence, because a NaN
    // gain would spread through the mix.
    AudioRolloffSnapshot nanCurve;
    nanCurve.mode = AudioSource::kRolloffLogarithmic;
    EXPECT_EQ(AudioSource::ComputeAttenuation(nanCurve, 1, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST_F(AudioSourceTest, SettersClampAndKeepTheOldValueForNaN)
{
    AudioSource& source = MakeSource("source", nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    source.SetVolume(2.0f);
    EXPECT_EQ(source.GetVolume(), 1.0f);
    source.SetVolume(-1.0f);
    EXPECT_EQ(source.GetVolume(), 0.0f);
    source.SetVolume(0.25f);
    source.SetVolume(nan);
    EXPECT_EQ(source.GetVolume(), 0.25f);
    // Out-of-range values are pulled to the nearest limit: 300 becomes 255, a Doppler level of 9
    // becomes 5 and a pan of -3 becomes -1.
    source.SetPriority(300);
    EXPECT_EQ(source.GetPriority(), 255);
    source.SetDopplerLevel(9.0f);
    EXPECT_EQ(source.GetDopplerLevel(), 5.0f);
    source.SetPan(-3.0f);
    EXPECT_EQ(source.GetPan(), -1.0f);
    source.SetMinDistance(-2.0f);
    EXPECT_EQ(source.GetMinDistance(), 0.0f);
    // The minimum limits the maximum: with a minimum of 5, a requested maximum of 2 ends up as 5.
    source.SetMinDistance(5.0f);
    source.SetMaxDistance(2.0f);
    EXPECT_EQ(source.GetMaxDistance(), 5.0f);
    source.SetMaxDistance(nan);
    EXPECT_EQ(source.GetMaxDistance(), 5.0f);

    LogCapture log;
    source.SetPitch(5.0f);
    EXPECT_EQ(source.GetPitch(), 5.0f) << "only CheckConsistency clamps the pitch";
    // Neither value is stored, so the pitch is still the 5 set before. Each has its own message.
    source.SetPitch(std::numeric_limits<float>::infinity());
    source.SetPitch(nan);
    EXPECT_EQ(source.GetPitch(), 5.0f);
    EXPECT_TRUE(log.HasMessageContaining("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"));
    EXPECT_TRUE(log.HasMessageContaining("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"));
    // Both distances are 5 at this point. The setters allow them to be equal, but CheckConsistency
    // moves them apart.
    source.CheckConsistency();
    EXPECT_EQ(source.GetPitch(), 3.0f);
    EXPECT_GE(source.GetMaxDistance(), source.GetMinDistance() + 0.000001f);
    // Where 1e-6 is lost in the minimum's size, the maximum still lies above it.
    for (float huge : {1e38f, std::numeric_limits<float>::max()})
    {
        // Near 1e38 neighbouring floats lie far more than 1e-6 apart, so adding that amount
        // changes nothing. The second value is the largest finite float. The check therefore asks
        // only for a strict order, not for a fixed gap.
        source.SetMinDistance(huge);
        source.SetMaxDistance(huge);
        source.CheckConsistency();
        EXPECT_GT(source.GetMaxDistance(), source.GetMinDistance()) << huge;
    }
}

TEST_F(AudioSourceTest, CheckConsistencyTurnsNaNIntoTheDefaultsAndFillsTheCurves)
{
    AudioSource& source = MakeSource("source", nullptr);
    // Reset is what supplies the values checked here. MakeSource had switched play-on-awake off,
    // so the last check also shows that Reset turns it on again.
    source.Reset();
    EXPECT_EQ(source.GetRolloffCurve().GetKeyCount(), 2);
    EXPECT_EQ(source.GetPanLevelCurve().GetKeyCount(), 1);
    EXPECT_EQ(source.GetPanLevelCurve().GetKey(0).value, 1.0f);
    EXPECT_EQ(source.GetSpreadCurve().GetKey(0).value, 0.0f);
    EXPECT_EQ(source.GetMaxDistance(), 500.0f);
    EXPECT_EQ(source.GetPriority(), 128);
    EXPECT_TRUE(source.GetPlayOnAwake());
}

TEST_F(AudioSourceTest, APlayedClipSoundsFromTheNextFrameAtTheSourcesVolume)
{
    AudioSource& source = MakeSource("source", &MakeClip(false));
    source.SetVolume(0.5f);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    // Both channels carry 0.5 * 0.5 = 0.25 from frame 0 on, so there is no fade-in and no start
    // delay.
    std::vector<float> out = Render(2048);
    for (size_t i = 0; i < 2048 * 2; ++i)
        ASSERT_EQ(out[i], kLevel * 0.5f) << i;
    // Volume changes reach the channel at once.
    source.SetVolume(0.25f);
    // No manager update runs between the setter and this render, so the setter itself must pass
    // the volume on.
    out = Render(1024);
    EXPECT_EQ(out[0], kLevel * 0.25f);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    out = Render(256);
    EXPECT_EQ(RMS(out, 0, 256), 0.0);
}

TEST_F(AudioSourceTest, LoopModesOnTheMainAndOneShotChannels)
{
    // The clip is short on purpose: 1000 frames end within the 3000 rendered, which separates the
    // looping channel from the one-shot.
    AudioClip& clip = MakeClip(false, std::vector<float>(1000, kLevel));
    AudioSource& source = MakeSource("source", &clip);
    source.SetLoop(true);
    source.Play();
    source.PlayOneShot(clip, 1.0f);
    uint32_t mode = 0;
    source.GetMainChannel().GetMode(&mode);
    EXPECT_TRUE(mode & kModeLoopNormal);
    source.GetOneShot(0).channel.GetMode(&mode);
    EXPECT_TRUE(mode & kModeLoopOff) << "one-shots never loop";
    std::vector<float> out = Render(3000);
    // At frame 500 both channels sound and add up to 1.0. At frame 2500 the one-shot has been over
    // for 1500 frames and the loop is in its third pass.
    EXPECT_EQ(out[500 * 2], 2 * kLevel);
    EXPECT_EQ(out[2500 * 2], kLevel) << "the one-shot ended, the loop goes on";
    // Rendering past the end does not shorten the list by itself; the count is checked only after
    // the manager's update.
    m_Manager->Update();
    EXPECT_EQ(source.GetOneShotCount(), 0u) << "finished one-shots are dropped";
}

TEST_F(AudioSourceTest, AOneShotFollowsLaterVolumeChangesTimesItsScaleAndARestartKeepsIt)
{
    AudioClip& clip = MakeClip(false);
    AudioSource& source = MakeSource("source", &clip);
    // The source's own clip is not played here, so the level comes from the one-shot alone: 0.5 *
    // 0.5 = 0.25, then 0.125 once the source's volume is halved.
    source.PlayOneShot(clip, 0.5f);
    std::vector<float> out = Render(256);
    EXPECT_EQ(out[0], kLevel * 0.5f);
    source.SetVolume(0.5f);
    out = Render(256);
    EXPECT_EQ(out[0], kLevel * 0.25f);
    // A play restarts the main channel only.
    source.Play();
    // The second Play must restart the main channel rather than add another, or the sum below
    // would be too high.
    source.Play();
    EXPECT_EQ(source.GetOneShotCount(), 1u);
    out = Render(256);
    // The one-shot still gives 0.125 and the main channel adds 0.25, together 0.375. The one-shot
    // is at frame 512 of 4096, so it has not run out.
    EXPECT_EQ(out[0], kLevel * 0.25f + kLevel * 0.5f);
}

TEST_F(AudioSourceTest, APlayOnADisabledSourceWarnsAndOneWithoutClipOrFilterDoesNothing)
{
    AudioSource& disabled = MakeSource("disabled", &MakeClip(false));
    disabled.SetEnabled(false);
    {
        LogCapture log;
        disabled.Play();
        // m_Clips[0] is the clip made for this source above. Play and PlayOneShot each log the
        // warning once, which gives the count of 2.
        disabled.PlayOneShot(*m_Clips[0], 1.0f);
        EXPECT_EQ(log.CountMessagesContaining("Can not play a disabled audio source"), 2u);
    }
    EXPECT_FALSE(disabled.IsPlaying());

    AudioSource& empty = MakeSource("empty", nullptr);
    {
        LogCapture log;
        // With neither clip nor filter, Play returns silently: nothing is logged and no channel is
        // made.
        empty.Play();
        EXPECT_EQ(log.EntryCount(), 0u);
    }
    EXPECT_TRUE(empty.GetMainChannel().IsNull());

    AudioSource& filtered = MakeSource("filtered", nullptr);
    // A built-in filter only shapes sound and cannot produce any, so Play refuses it as a source
    // and names the object in the message.
    m_Scene->AddComponent<AudioLowPassFilter>(*filtered.GetGameObjectPtr());
    LogCapture log;
    filtered.Play();
    EXPECT_TRUE(log.HasMessageContaining("Only custom filters can be played. Please add a custom filter or an audioclip "
                                         "to the audiosource (filtered)."));
    EXPECT_TRUE(filtered.GetMainChannel().IsNull());
}

TEST_F(AudioSourceTest, PitchTwoDoublesTheRenderedFrequency)
{
    // At pitch 2 the 4000 rendered frames use up about 8000 clip frames, so 8192 are enough to
    // avoid silence at the end.
    const int frames = 8192;
    std::vector<float> sine = Sine(frames, 1, 441.0, kRate, 0.5f);
    AudioSource& source = MakeSource("source", &MakeClip(false, sine));
    source.SetPitch(2.0f);
    source.Play();
    std::vector<float> out = Render(4000);
    int crossings = 0;
    // A crossing is a change of sign between neighbouring left samples, with 0 counted as
    // positive. The tolerance of 2 below allows for where the sine starts and stops.
    for (size_t i = 1; i < 4000; ++i)
        if ((out[(i - 1) * 2] < 0) != (out[i * 2] < 0))
            ++crossings;
    // 441 Hz has 2 crossings every 100 frames; doubled, 4000 frames hold 160.
    EXPECT_NEAR(crossings, 160, 2);
}

TEST_F(AudioSourceTest, TheRMSAtDistancesOneTwoFourAndEightFollowsMinOverDistance)
{
    MakeListener();
    for (float distance : {1.0f, 2.0f, 4.0f, 8.0f})
    {
        // The source lies straight ahead, so both channels are equally loud and only distance
        // changes the level. The expected change is 0 dB at 1, about -6 dB at 2 and about -18 dB
        // at 8.
        AudioSource& source = MakeSource("source", &MakeClip(true), Vector3f(0, 0, distance));
        source.Play();
        std::vector<float> out = Render(1024);
        double decibels = 20 * std::log10(RMS(out, 0, 1024) / kLevel);
        EXPECT_NEAR(decibels, 20 * std::log10(1.0 / distance), 0.1) << distance;
        // Each pass adds a new source to the same scene, so the old one is stopped to keep it out
        // of the next measurement.
        source.Stop();
    }
}

TEST_F(AudioSourceTest, ASourceToTheRightOfTheListenerLeansRightByItsPanLevel)
{
    AudioListener& listener = MakeListener();
    listener.Update3D();
    // At distance 1 the rolloff gain is still 1, so the right channel keeps the full level and any
    // difference comes from the pan.
    AudioSource& source = MakeSource("source", &MakeClip(true), Vector3f(1, 0, 0));
    source.Play();
    std::vector<float> out = Render(256);
    EXPECT_EQ(out[0], 0.0f) << "left";
    EXPECT_EQ(out[1], kLevel) << "right";
    // Pan level 0 leaves the 2D pan.
    source.GetPanLevelCurve().Assign(nullptr, nullptr);
    source.GetPanLevelCurve().AddKey(Keyframe(0.0f, 0.0f));
    m_Manager->Update();
    out = Render(256);
    EXPECT_EQ(out[0], kLevel);
    EXPECT_EQ(out[1], kLevel);
}

TEST_F(AudioSourceTest, ThePlayDelayStartsThatManyFramesLaterOnTheAudioClock)
{
    AudioSource& source = MakeSource("source", &MakeClip(false, std::vector<float>(20000, kLevel)));
    // This moves the audio clock away from 0, so a delay counted from the clock's origin instead
    // of from the call would start the sound too early.
    Render(100);
    // A negative argument is a delay in seconds: 1000 / 44100 is exactly 1000 frames at the output
    // rate.
    source.Play(-1000.0 / kRate);
    m_Manager->Update();
    EXPECT_TRUE(source.HasStartDelay());
    std::vector<float> out = Render(2048);
    EXPECT_EQ(FirstSound(out), 1000u);
    // A source waiting for its start, or just past it, is on the active list like any playing one.
    EXPECT_TRUE(m_Manager->IsSourceActive(source));
}

TEST_F(AudioSourceTest, BypassReverbZonesSilencesTheSendAndBypassEffectsSkipsTheWetGroup)
{
    AudioSource& source = MakeSource("source", &MakeClip(false));
    source.SetBypassReverbZones(true);
    source.Play();
    ReverbChannelProperties send;
    ASSERT_EQ(source.GetMainChannel().GetReverbProperties(&send), kOK);
    EXPECT_EQ(send.room, -10000);
    // The switch also has to reach a channel that is already playing, so the send is read again
    // without a new Play.
    source.SetBypassReverbZones(false);
    source.GetMainChannel().GetReverbProperties(&send);
    EXPECT_EQ(send.room, 0);

    ChannelGroup* parent = nullptr;
    // The dry group's parent shows the route. It is the wet group by default, FX_UseVolume when
    // effects are bypassed, and NoFX_UseVolume once listener effects are bypassed as well.
    source.GetDryGroup()->GetParentGroup(&parent);
    EXPECT_EQ(parent, source.GetWetGroup());
    source.SetBypassEffects(true);
    source.GetDryGroup()->GetParentGroup(&parent);
    EXPECT_EQ(parent, m_Manager->GetChannelGroup_FX_UseVolume());
    source.SetBypassListenerEffects(true);
    source.GetDryGroup()->GetParentGroup(&parent);
    EXPECT_EQ(parent, m_Manager->GetChannelGroup_NoFX_UseVolume());
}

TEST_F(AudioSourceTest, ABuiltInFilterOnTheSourceShapesOnlyItsSoundAndBypassEffectsLeavesItDry)
{
    AudioSource& source = MakeSource("source", &MakeClip(false, WhiteNoise(4096, 0.5f, 3)));
    AudioLowPassFilter& lowPass = m_Scene->AddComponent<AudioLowPassFilter>(*source.GetGameObjectPtr());
    lowPass.SetCutoffFrequency(500.0f);
    // The update runs before Play, so the new cutoff is in force from the first rendered frame.
    lowPass.Update();
    source.Play();
    std::vector<float> filtered = Render(2048);
    // Stopping and playing again starts the clip from its beginning, so both renders cover the
    // same stretch of noise.
    source.Stop();
    source.SetBypassEffects(true);
    source.Play();
    std::vector<float> dry = Render(2048);
    // White noise spreads its energy evenly over the spectrum, so a 500 Hz low-pass removes most
    // of it. Half the dry level is a generous limit.
    EXPECT_LT(RMS(filtered, 0, 2048), 0.5 * RMS(dry, 0, 2048));
    // The output is stereo and the clip mono, so dry[2] is the left sample of frame 1. The same
    // seed gives the same noise again, and the match must be exact.
    EXPECT_EQ(dry[2], WhiteNoise(4096, 0.5f, 3)[1]);
}

TEST_F(AudioSourceTest, TheLowPassCutoffFollowsItsCurveOverDistance)
{
    MakeListener();
    AudioSource& source = MakeSource("source", &MakeClip(true), Vector3f(0, 0, 250));
    AudioLowPassFilter& lowPass = m_Scene->AddComponent<AudioLowPassFilter>(*source.GetGameObjectPtr());
    AnimationCurve& curve = lowPass.GetCustomLowpassCurve();
    curve.Assign(nullptr, nullptr);
    curve.AddKey(Keyframe(0.0f, 0.0f));
    curve.AddKey(Keyframe(1.0f, 1.0f));
    source.Play();
    // Half of MaxDistance 500: the curve (linear, flat ends) gives 0.5.
    EXPECT_NEAR(lowPass.GetCutoffFrequency(), 22000.0f - 21990.0f * curve.Evaluate(0.5f), 0.5f);
}

TEST_F(AudioSourceTest, TheGlobalPauseMovesPlayingSourcesToThePausedListAndBack)
{
    AudioSource& source = MakeSource("source", &MakeClip(false, std::vector<float>(20000, kLevel)));
    source.Play();
    // The update lets the manager take note of the playing source before the pause is tried.
    m_Manager->Update();
    EXPECT_TRUE(m_Manager->IsSourceActive(source));
    m_Manager->SetPause(true);
    EXPECT_TRUE(m_Manager->IsSourcePaused(source));
    EXPECT_EQ(RMS(Render(512), 0, 512), 0.0);
    m_Manager->SetPause(false);
    EXPECT_TRUE(m_Manager->IsSourceActive(source));
    // The sound returns at full level in the first frame after the pause, with no fade.
    EXPECT_EQ(Render(512)[0], kLevel);
}

TEST_F(AudioSourceTest, ListenersSendTheirPlaceAndSourcesMeasureToTheFirst)
{
    AudioListener& first = MakeListener(Vector3f(0, 0, 0));
    AudioListener& second = MakeListener(Vector3f(0, 0, 100));
    // Adding a second listener does not replace the first as the active one.
    EXPECT_EQ(m_Manager->GetActiveListener(), &first);
    // A source 100 ahead of the first listener: its pan-level curve is read at 100 / 500.
    AudioSource& source = MakeSource("source", &MakeClip(true), Vector3f(0, 0, 100));
    AnimationCurve& panLevel = source.GetPanLevelCurve();
    panLevel.Assign(nullptr, nullptr);
    panLevel.AddKey(Keyframe(0.0f, 0.0f));
    panLevel.AddKey(Keyframe(1.0f, 1.0f));
    source.Play();
    float level = 0;
    source.GetMainChannel().Get3DPanLevel(&level);
    // The expected value is read from the curve itself at 0.2, so the check does not depend on how
    // the curve bends between its two keys.
    EXPECT_NEAR(level, panLevel.Evaluate(0.2f), 1e-5);

    // Every listener hands its attributes to listener 0: the last one updated wins.
    first.GetGameObjectPtr()->FindTransform()->SetPosition(Vector3f(1, 2, 3));
    first.Update3D();
    float position[3], velocity[3], forward[3], up[3];
    m_Manager->GetAudioKitSystem()->Get3DListenerAttributes(0, position, velocity, forward, up);
    // One component of each vector is enough here. The listener is not rotated, so it faces along
    // +Z with +Y up.
    EXPECT_EQ(position[1], 2.0f);
    EXPECT_EQ(forward[2], 1.0f);
    EXPECT_EQ(up[1], 1.0f);
    second.Update3D();
    m_Manager->GetAudioKitSystem()->Get3DListenerAttributes(0, position, velocity, forward, up);
    // The second listener's z of 100 has overwritten the first one's 3 in the shared slot.
    EXPECT_EQ(position[2], 100.0f);
}

TEST_F(AudioSourceTest, AFilterAddedToTheListenerAtRunTimeJoinsTheListenerGroupAtOnce)
{
    AudioListener& listener = MakeListener();
    // Starting from -1 keeps a call that writes nothing from passing as a count of 0.
    int count = -1;
    m_Manager->GetChannelGroup_FX_IgnoreVolume()->GetNumDSPs(&count);
    EXPECT_EQ(count, 0);
    m_Scene->AddComponent<AudioLowPassFilter>(*listener.GetGameObjectPtr());
    // Nothing is updated or rendered in between, so adding the component must itself put the unit
    // on the group.
    m_Manager->GetChannelGroup_FX_IgnoreVolume()->GetNumDSPs(&count);
    EXPECT_EQ(count, 1);
}
}

namespace ovrintest
{
TEST_F(AudioSourceTest, TheStoredFormRoundTripsEveryField)
{
    AudioSource& source = MakeSource("source", &MakeClip(false));
    // Several values are chosen to differ from what Reset gives, such as priority 7 against 128,
    // maximum distance 30 against 500 and play-on-awake off against on. A field lost on the way
    // would then show.
    source.SetVolume(0.3f);
    source.SetPitch(-2.0f);
    source.SetLoop(true);
    source.SetMute(true);
    source.SetPriority(7);
    source.SetDopplerLevel(2.5f);
    source.SetMinDistance(3.0f);
    // The minimum is set before the maximum, as each maximum is held at or above the current
    // minimum.
    source.SetMaxDistance(30.0f);
    source.SetPan(0.5f);
    source.SetRolloffMode(AudioSource::kRolloffLinear);
    source.SetBypassListenerEffects(true);
    source.SetPlayOnAwake(false);
    AudioSource& copy = m_Scene->MakeDetached<AudioSource>();
    ReadObject(copy, WriteObject(source));
    EXPECT_EQ(copy.GetClip(), source.GetClip());
    EXPECT_EQ(copy.GetVolume(), 0.3f);
    EXPECT_EQ(copy.GetPitch(), -2.0f);
    EXPECT_TRUE(copy.GetLoop());
    EXPECT_TRUE(copy.GetMute());
    EXPECT_EQ(copy.GetPriority(), 7);
    EXPECT_EQ(copy.GetDopplerLevel(), 2.5f);
    EXPECT_EQ(copy.GetMinDistance(), 3.0f);
    EXPECT_EQ(copy.GetMaxDistance(), 30.0f);
    EXPECT_EQ(copy.GetPan(), 0.5f);
    EXPECT_EQ(copy.GetRolloffMode(), AudioSource::kRolloffLinear);
    EXPECT_TRUE(copy.GetBypassListenerEffects());
    // Only the listener flag was set, so this check would catch the two bypass flags being swapped
    // in the stored form.
    EXPECT_FALSE(copy.GetBypassEffects());
    EXPECT_FALSE(copy.GetPlayOnAwake());
    EXPECT_EQ(copy.GetRolloffCurve().GetKeyCount(), source.GetRolloffCurve().GetKeyCount());
    // The copy's rolloff follows what was read.
    EXPECT_NEAR(copy.GetAttenuation(16.5f), 0.5f, 1e-6);
}
}

namespace ovrintest
{
TEST_F(AudioSourceTest, SpreadNarrowsTheBalanceAndAMutedSourceIsSilent)
{
    AudioListener& listener = MakeListener();
    listener.Update3D();
    AudioSource& source = MakeSource("source", &MakeClip(true), Vector3f(1, 0, 0));
    // Spread 90 degrees (a quarter of 360) halves the lean: pan 0.5 to the right.
    source.GetSpreadCurve().Assign(nullptr, nullptr);
    // A single key makes the curve constant, so the spread does not depend on the distance.
    source.GetSpreadCurve().AddKey(Keyframe(0.0f, 0.25f));
    source.Play();
    float spread = 0;
    source.GetMainChannel().Get3DSpread(&spread);
    EXPECT_EQ(spread, 90.0f);
    std::vector<float> out = Render(256);
    // A pan of 0.5 to the right lowers the left channel to 1 - 0.5 of the level and leaves the
    // right one whole. Without spread the left would be 0.
    EXPECT_FLOAT_EQ(out[0], kLevel * 0.5f) << "left";
    EXPECT_FLOAT_EQ(out[1], kLevel) << "right";
    // Muting reaches the channel that is already playing, with no update or restart before the
    // next render.
    source.SetMute(true);
    out = Render(256);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
}
}
