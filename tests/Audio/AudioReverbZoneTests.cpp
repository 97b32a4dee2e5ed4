// Reverb zones: the properties of a preset, of the user setting and of numbers outside the table,
// the clamps, the kit reverb's life (made on enable, deactivated but kept on disable, moved with
// the zone on the next frame) and the tail a dry source gains when the listener enters a zone.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "tests/Audio/AudioManagerFixture.h"
#include "tests/Audio/AudioTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace audiokit;

namespace ovrintest
{
namespace
{
// The scene is built after the manager and destroyed before the base teardown, so the zones,
// sources and listeners in it join a live manager and leave while it still exists.
class AudioReverbZoneTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        AudioManagerFixture::SetUp();
        m_Scene = std::make_unique<TestScene>();
    }
    void TearDown() override
    {
        m_Scene.reset();
        AudioManagerFixture::TearDown();
    }
    // The object is placed before the zone is added, since the zone makes its kit reverb as it
    // joins the manager.
    AudioReverbZone& MakeZone(Vector3f position = Vector3f(0, 0, 0))
    {
        GameObject& gameObject = m_Scene->MakeActive("zone");
        gameObject.FindTransform()->SetPosition(position);
        return m_Scene->AddComponent<AudioReverbZone>(gameObject);
    }
    std::unique_ptr<TestScene> m_Scene;
};

// Compares raw bytes, so 0.0 and -0.0 count as different and any padding takes part.
bool SameProperties(const ReverbProperties& a, const ReverbProperties& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Sums the squares of both channels from a frame on; two floats make a frame, so frame 3000 starts
// at index 6000. A start past the end gives 0.
double Energy(const std::vector<float>& stereo, size_t fromFrame)
{
    double sum = 0;
    for (size_t i = fromFrame * 2; i < stereo.size(); ++i)
        sum += static_cast<double>(stereo[i]) * stereo[i];
    return sum;
}
}

TEST_F(AudioReverbZoneTest, ANewZoneHoldsPresetOneAndUserValuesComeWithTheirFixedExtras)
{
    AudioReverbZone& zone = MakeZone();
    EXPECT_EQ(zone.GetReverbPreset(), 1);
    EXPECT_EQ(zone.m_Room, -1000);
    EXPECT_EQ(zone.m_RoomHF, -100);
    EXPECT_FLOAT_EQ(zone.m_DecayTime, 1.49f);
    EXPECT_EQ(zone.m_Reflections, -2602);
    EXPECT_EQ(zone.m_Reverb, 200);
    ASSERT_NE(zone.GetReverb(), nullptr) << "made when the zone joined the manager";
    ReverbProperties kit{};
    zone.GetReverb()->GetProperties(&kit);
    EXPECT_TRUE(SameProperties(kit, kReverbPresetTable[1]));

    // These presets take their values from the zone's fields rather than from a table row. The
    // fields are written after SetReverbPreset, then UpdateProperties hands them to the kit; the
    // values from environment on come out the same for all three.
    for (int preset : {27, 30, -1})
    {
        zone.SetReverbPreset(preset);
        zone.m_Room = -500;
        zone.m_DecayTime = 3.0f;
        zone.UpdateProperties();
        zone.GetReverb()->GetProperties(&kit);
        EXPECT_EQ(kit.room, -500) << preset;
        EXPECT_EQ(kit.decayTime, 3.0f) << preset;
        EXPECT_EQ(kit.environment, -1);
        EXPECT_EQ(kit.environmentDiffusion, 1.0f);
        EXPECT_EQ(kit.decayLFRatio, 1.0f);
        EXPECT_EQ(kit.modulationTime, 0.25f);
        EXPECT_EQ(kit.modulationDepth, 0.0f);
        EXPECT_EQ(kit.flags, 0x33fu);
    }
    // The user setting copies back its own fields: only the room rolloff changes.
    zone.m_RoomRolloffFactor = 4.0f;
    zone.ApplyPresetToFields();
    EXPECT_EQ(zone.m_Room, -500);
    EXPECT_EQ(zone.m_RoomRolloffFactor, 0.0f);
}

TEST_F(AudioReverbZoneTest, CheckConsistencyClampsMinimumFirstAndNaNTakesTheDefault)
{
    AudioReverbZone& zone = MakeZone();
    // The minimum is settled first and the maximum raised to it: 8 and 5 give 8 and 8. For -3 and
    // -5 the minimum becomes 0 and then the maximum 0; held against the raw -3 it would have ended
    // at -3.
    zone.SetMinDistance(8.0f);
    zone.SetMaxDistance(5.0f);
    // Here 1000 is the lower bound of the HF reference and the upper bound of the LF one. A NaN
    // fails every ordered comparison, so a plain clamp could let it through; the decay time takes
    // 1.49 instead, the value of a new zone.
    zone.m_HFReference = 500.0f;
    zone.m_LFReference = 5000.0f;
    zone.m_ReflectionsDelay = 1.0f;
    zone.m_Room = 300;
    zone.m_DecayTime = std::numeric_limits<float>::quiet_NaN();
    zone.CheckConsistency();
    EXPECT_EQ(zone.GetMaxDistance(), 8.0f);
    EXPECT_EQ(zone.m_HFReference, 1000.0f);
    EXPECT_EQ(zone.m_LFReference, 1000.0f);
    EXPECT_FLOAT_EQ(zone.m_ReflectionsDelay, 0.3f);
    EXPECT_EQ(zone.m_Room, 0);
    EXPECT_FLOAT_EQ(zone.m_DecayTime, 1.49f);
    zone.SetMinDistance(-3.0f);
    zone.SetMaxDistance(-5.0f);
    zone.CheckConsistency();
    EXPECT_EQ(zone.GetMinDistance(), 0.0f);
    EXPECT_EQ(zone.GetMaxDistance(), 0.0f);
    // The setters keep the old distance for a NaN.
    zone.SetMinDistance(2.0f);
    zone.SetMaxDistance(6.0f);
    zone.SetMinDistance(std::numeric_limits<float>::quiet_NaN());
    zone.SetMaxDistance(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(zone.GetMinDistance(), 2.0f);
    EXPECT_EQ(zone.GetMaxDistance(), 6.0f);
}

TEST_F(AudioReverbZoneTest, DisablingDeactivatesWithoutReleaseAndAMovedZoneFollowsOnTheNextFrame)
{
    AudioReverbZone& zone = MakeZone(Vector3f(1, 2, 3));
    // The pointer is kept to show that enabling again finds the same kit reverb instead of making
    // a second.
    Reverb* reverb = zone.GetReverb();
    ASSERT_NE(reverb, nullptr);
    zone.SetEnabled(false);
    EXPECT_EQ(zone.GetReverb(), reverb);
    bool active = true;
    reverb->GetActive(&active);
    EXPECT_FALSE(active);
    zone.SetEnabled(true);
    EXPECT_EQ(zone.GetReverb(), reverb);
    reverb->GetActive(&active);
    EXPECT_TRUE(active);

    zone.GetGameObjectPtr()->FindTransform()->SetPosition(Vector3f(7, 0, 0));
    float position[3], minDistance = 0, maxDistance = 0;
    // Update carries the moved transform to the kit. The distances 10 and 15 are those of a new
    // zone, and the next test's places of 100 and 0 lie on either side of them.
    m_Manager->Update();
    reverb->Get3DAttributes(position, &minDistance, &maxDistance);
    EXPECT_EQ(position[0], 7.0f);
    EXPECT_EQ(minDistance, 10.0f);
    EXPECT_EQ(maxDistance, 15.0f);
}

TEST_F(AudioReverbZoneTest, ADrySourceGainsATailWhenTheListenerEntersTheZone)
{
    AudioReverbZone& zone = MakeZone(Vector3f(0, 0, 0));
    zone.SetReverbPreset(8); // concert hall
    zone.UpdateProperties();
    std::vector<uint8_t> wav = MakeWav(WhiteNoise(2000, 0.5f, 5), 1, 44100, 32, true);
    AudioClip* clip = CreateObjectFromCode<AudioClip>();
    clip->SetData(wav.data(), wav.size(), true, false, AudioClip::kDecompressOnLoad, kSoundWAV, 0);
    GameObject& ears = m_Scene->MakeActive("listener");
    AudioListener& listener = m_Scene->AddComponent<AudioListener>(ears);
    GameObject& speaker = m_Scene->MakeActive("speaker");
    AudioSource& source = m_Scene->AddComponent<AudioSource>(speaker);
    source.SetPlayOnAwake(false);
    source.SetClip(PPtr<AudioClip>(clip));

    double tails[2];
    const float places[2] = {100.0f, 0.0f}; // outside the maximum distance, then inside the minimum
    for (int i = 0; i < 2; ++i)
    {
        ears.FindTransform()->SetPosition(Vector3f(0, 0, places[i]));
        // The speaker stays half a unit from the listener at both places, so the dry sound is
        // alike and the zone makes the difference.
        speaker.FindTransform()->SetPosition(Vector3f(0, 0, places[i] + 0.5f));
        listener.Update3D();
        source.Play();
        std::vector<float> out = Render(2000 + 20000);
        // The noise lasts 2000 frames; measuring from 3000 leaves a margin of 1000, so energy
        // found there is the reverb's tail.
        tails[i] = Energy(out, 2000 + 1000);
        source.Stop();
        Render(44100 * 3);
    }
    EXPECT_EQ(tails[0], 0.0) << "outside every zone the source stays dry";
    EXPECT_GT(tails[1], 1.0) << "inside, its sound rings on";

    source.SetBypassReverbZones(true);
    // With the 3 seconds rendered at the end of the loop this makes 8 seconds, about 122 dB of
    // decay. The bound of 1e-6 in energy is 60 dB, which 3 seconds alone, about 46 dB, would not
    // reach.
    Render(44100 * 5); // the last tail dies away further (60 dB every 3.92 s)
    source.Play();
    EXPECT_LT(Energy(Render(2000 + 20000), 3000), 1e-6 * tails[1]) << "a source that bypasses the zones sends nothing";
    source.Stop();
    // The clip was not made through the scene, so the test deletes it itself, after the source has
    // stopped.
    Object::DeleteObject(clip);
}
}
