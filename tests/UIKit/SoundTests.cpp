// The kit's sounds: NGUITools.PlaySound plays a clip once through an audio source on the UI
// camera's object (else the root's), at the volume times the effects volume, against the audio
// manager on the sound kit's manual output, whose mix shows the level each one-shot plays at.

#include "Managed/Engine/Audio/AudioSource.h"
#include "Managed/Engine/EngineAssembly.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "tests/UIKit/UIKitFixture.h"
#include "libtavrec/gc/Root.h"
#include "tools/ContentWriter/WavFileWriter.h"

#include <vector>

namespace uikittest
{
namespace
{
// Every sample of the clip has this value, so a rendered sample gives the gain directly, whatever
// the pitch or the position in the clip.
const float kLevel = 0.5f;

class KitSoundTest : public UIKitTest
{
protected:
    void SetUp() override
    {
        UIKitTest::SetUp();
        audiokit::testing::Reset();
        // The output is chosen before the manager is created, and the mix is then pulled by hand
        // through Render in MixLevel.
        audiokit::testing::SetDefaultOutput(audiokit::kOutputNoSoundManual);
        m_Manager = CreateObjectFromCode<AudioManager>();
        SetGameManagerSlot(kAudioManagerSlot, m_Manager);
        ::AudioClip* clip = CreateObjectFromCode<::AudioClip>();
        // One channel of 4096 samples, well beyond the 256 frames that MixLevel renders, so the
        // level is read while the clip still sounds.
        std::vector<uint8_t> wav = WriteWavFile(std::vector<float>(4096, kLevel), 1, 44100, true);
        clip->SetData(wav.data(), wav.size(), false, false, ::AudioClip::kDecompressOnLoad, audiokit::kSoundWAV, 0);
        m_Clip = static_cast<engine::AudioClip*>(ToManagedObject(ObjectToScriptingWrapper(clip)));
        m_Made.push_back(m_Clip.Get());
    }
    void TearDown() override
    {
        // The effects volume is static and outlives the fixture: without this, the 0 set by the
        // last test would silence the sounds of later ones.
        uikit::NGUITools::set_soundVolume(1.0f);
        UIKitTest::TearDown();
        // The slot is emptied before the manager is deleted, so it never points at a dead object.
        SetGameManagerSlot(kAudioManagerSlot, nullptr);
        Object::DeleteObject(m_Manager);
        audiokit::testing::Reset();
    }
    // The first frame of the mix, left channel.
    float MixLevel()
    {
        // 256 frames of two interleaved channels make 512 floats.
        std::vector<float> out(512);
        EXPECT_EQ(m_Manager->GetAudioKitSystem()->Render(out.data(), 256), audiokit::kOK);
        return out[0];
    }

    AudioManager* m_Manager = nullptr;
    tavrec::gc::Root<engine::AudioClip> m_Clip;
};

TEST_F(KitSoundTest, PlaysOnceOnTheUICameraAtTheVolumeTimesTheEffectsVolume)
{
    const struct
    {
        bool camera;
        float soundVolume, volume, pitch;
    } cases[] = {
        {true, 1.0f, 0.5f, 1.0f},
        {true, 0.8f, 0.5f, 1.5f},
        {false, 0.5f, 1.0f, 0.75f}, // no camera: the root's object
    };
    for (const auto& c : cases)
    {
        Ref<engine::GameObject> root = MakeObject("UI Root");
        Add<uikit::UIRoot>(root.Get());
        Ref<engine::GameObject> eye = MakeObject("Camera", root.Get());
        // Without the component the "Camera" object still exists, but the source must land on the
        // root.
        if (c.camera)
            Add<engine::Camera>(eye.Get());
        uikit::NGUITools::set_soundVolume(c.soundVolume);
        Ref<engine::AudioSource> source = uikit::NGUITools::PlaySound(m_Clip.Get(), c.volume, c.pitch);
        ASSERT_TRUE(engine::Object::op_Implicit(source));
        EXPECT_TRUE(ReferenceEquals(source->get_gameObject(), c.camera ? eye : root)) << c.camera;
        EXPECT_FLOAT_EQ(source->get_pitch(), c.pitch);
        // The rows expect 0.25, 0.2 and 0.25, e.g. 0.5 * 0.5 * 0.8 = 0.2 for the second. The mix
        // is read before the second PlaySound, which could add to it.
        EXPECT_FLOAT_EQ(MixLevel(), kLevel * c.volume * c.soundVolume) << c.soundVolume << " " << c.volume;
        // A second sound takes the same source.
        EXPECT_TRUE(ReferenceEquals(uikit::NGUITools::PlaySound(m_Clip.Get(), c.volume), source));
        // Each row starts with a new manager and scene, so no earlier sound, camera or root
        // counts. The last SetUp leaves a live fixture for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(KitSoundTest, NoClipNoRootOrNoVolumePlaysNothing)
{
    // This call must come before the root is made; from then on each call fails for just one
    // reason.
    EXPECT_EQ(uikit::NGUITools::PlaySound(m_Clip.Get(), 1.0f).Get(), nullptr) << "no root";
    Add<uikit::UIRoot>(MakeObject("UI Root").Get());
    EXPECT_EQ(uikit::NGUITools::PlaySound(nullptr, 1.0f).Get(), nullptr) << "no clip";
    EXPECT_EQ(uikit::NGUITools::PlaySound(m_Clip.Get(), 0.005f).Get(), nullptr) << "under 0.01";
    uikit::NGUITools::set_soundVolume(0.0f);
    EXPECT_EQ(uikit::NGUITools::PlaySound(m_Clip.Get(), 1.0f).Get(), nullptr) << "effects off";
    // A silent mix shows that the calls above started no sound, beyond returning null.
    EXPECT_EQ(MixLevel(), 0.0f);
}
}
}
