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
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"
#include "tools/ContentWriter/WavFileWriter.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
const float kLevel = 0.5f;

class AudioScriptTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        audiokit::testing::Reset();
        audiokit::testing::SetDefaultOutput(audiokit::kOutputNoSoundManual);
        m_Manager = CreateObjectFromCode<AudioManager>();
        SetGameManagerSlot(kAudioManagerSlot, m_Manager);
        GameObject& owner = *CreateGameObjectWithComponentList("speaker", 0, 0, "Transform", "AudioSource", nullptr);
        m_Objects.push_back(owner.GetInstanceID());
        m_Source = owner.QueryComponent<::AudioSource>();
        m_Source->SetPlayOnAwake(false);
        owner.Activate();
        m_Clip = CreateObjectFromCode<::AudioClip>();
        m_Objects.push_back(m_Clip->GetInstanceID());
        std::vector<uint8_t> wav = WriteWavFile(std::vector<float>(88200 + 4096, kLevel), 1, 44100, true);
        m_Clip->SetData(wav.data(), wav.size(), false, false, ::AudioClip::kDecompressOnLoad, audiokit::kSoundWAV, 0);
    }
    void TearDown() override
    {
        BridgeTest::TearDown();
        SetGameManagerSlot(kAudioManagerSlot, nullptr);
        Object::DeleteObject(m_Manager);
        audiokit::testing::Reset();
    }
    static engine::AudioSource* Wrapped(::AudioSource& source)
    {
        return static_cast<engine::AudioSource*>(ToManagedObject(ObjectToScriptingWrapper(&source)));
    }
    static engine::AudioClip* Wrapped(::AudioClip& clip)
    {
        return static_cast<engine::AudioClip*>(ToManagedObject(ObjectToScriptingWrapper(&clip)));
    }
    std::vector<float> Render(unsigned frames)
    {
        std::vector<float> out(frames * 2);
        EXPECT_EQ(m_Manager->GetAudioKitSystem()->Render(out.data(), frames), audiokit::kOK);
        return out;
    }

    AudioManager* m_Manager = nullptr;
    ::AudioSource* m_Source = nullptr;
    ::AudioClip* m_Clip = nullptr;
};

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
    source->set_volume(3.0f);
    EXPECT_EQ(m_Source->GetVolume(), 1.0f);
    source->set_maxDistance(40.0f);
    EXPECT_EQ(m_Source->GetMaxDistance(), 40.0f);
    source->set_loop(true);
    EXPECT_TRUE(m_Source->GetLoop());
    source->set_playOnAwake(true);
    EXPECT_TRUE(m_Source->GetPlayOnAwake());
    source->set_clip(clip.Get());
    EXPECT_EQ(source->get_clip().Get(), clip.Get());
    EXPECT_NEAR(clip->get_length(), (88200 + 4096) / 44100.0f, 1e-3) << "whole milliseconds";
    source->set_clip(nullptr);
    EXPECT_EQ(source->get_clip().Get(), nullptr);

    source->set_pitch(2.0f);
    LogCapture log;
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
        LogCapture log;
        source->Play();
        source->Play(0);
        EXPECT_EQ(log.EntryCount(), 0u);
    }
    EXPECT_EQ(FirstSound(Render(256)), 0u);
    Render(300);
    LogCapture log;
    source->Play(44100);
    EXPECT_TRUE(log.HasMessageContaining("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"));
    m_Manager->Update();
    std::vector<float> out = Render(44100 + 512);
    EXPECT_EQ(FirstSound(out), 44100u) << "one second later on the audio clock";
    EXPECT_EQ(out[(44100 + 100) * 2], kLevel);
}

TEST_F(AudioScriptTest, ADestroyedSourceThrowsExceptForAOneShotOfNoClip)
{
    tavrec::gc::Root<engine::AudioSource> source(Wrapped(*m_Source));
    tavrec::gc::Root<engine::AudioClip> clip(Wrapped(*m_Clip));
    source->PlayOneShot(clip.Get(), 0.5f);
    EXPECT_EQ(Render(256)[0], kLevel * 0.5f);
    DestroyObjectImmediate(m_Source);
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
