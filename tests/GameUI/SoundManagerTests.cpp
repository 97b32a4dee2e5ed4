// The sound object over the engine's audio sources: the one music source and its object, the two
// volumes each on its own sources, the pruning of finished effects, the clip cache, and which calls
// make the object.

#include "Game/Data/LocalData.tav.h"
#include "Game/UI/Common/SoundBase.tav.h"
#include "Game/UI/Common/UISoundEffectManager.tav.h"
#include "Managed/Engine/Audio/AudioClip.tav.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Managed/Engine/Math/Vector3.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Platform/System/PlayerPrefs.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::SoundBase;

class SoundManagerTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        BindKeepAcrossLoads();
        // Other screens' tests may have left one.
        DropSoundObject();
        KeptAcrossLoads() = 0;
        PlayerPrefsDeleteKey("Music");
        Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
        local->mLoaded = false;
        uikit::NGUITools::set_soundVolume(1.0f);
    }
    void TearDown() override
    {
        DropSoundObject();
        PlayerPrefsDeleteKey("Music");
        gamedata::LocalData::get_instance()->mLoaded = false;
        uikit::NGUITools::set_soundVolume(1.0f);
        ScriptFrameTest::TearDown();
    }
    static void DropSoundObject()
    {
        if (Ref<SoundBase> sound = SoundBase::mInst; engine::Object::op_Implicit(sound))
            engine::Object::DestroyImmediate(sound->get_gameObject());
        SoundBase::mInst = nullptr;
        // One another suite made and forgot, by its name.
        for (Ref<engine::GameObject> left = engine::GameObject::Find(Text("_SoundBase")); engine::Object::op_Implicit(left);
             left = engine::GameObject::Find(Text("_SoundBase")))
            engine::Object::DestroyImmediate(left);
    }
    // 4410 samples at 44100 a second: a tenth of a second.
    static Ref<engine::AudioClip> Clip(const char* name, int samples = 4410)
    {
        return engine::AudioClip::Create(Text(name), samples, 1, 44100, false, false);
    }
    static ::AudioSource& Native(Ref<engine::AudioSource> source)
    {
        auto* native = ObjectCast<::AudioSource>(ScriptingObjectGetNativePointer(ToScriptingObject(source.Get())));
        EXPECT_NE(native, nullptr);
        return *native;
    }
    // The names of the sound object's children, in order.
    static std::vector<std::string> Children()
    {
        std::vector<std::string> names;
        Ref<engine::Transform> root = SoundBase::mInst->get_transform();
        for (int32_t i = 0; i < root->get_childCount(); ++i)
            names.push_back(Utf8(root->GetChild(i)->get_gameObject()->get_name()));
        return names;
    }
};

TEST_F(SoundManagerTest, TracksShareTheOneMusicSourceLoopingOrOnce)
{
    Ref<engine::AudioClip> login = Clip("Login"), battle = Clip("Battle"), victory = Clip("Victory");
    const Ref<engine::AudioClip> clips[] = {login, battle, victory};
    struct Step
    {
        const char* name;
        int clip;
        bool once;
    };
    const Step steps[] = {
        {"the first track makes the source", 0, false},
        {"the second replaces it, looping", 1, false},
        {"a track played once reuses it, looping off", 2, true},
        {"a looping one again", 0, false},
    };
    Ref<engine::AudioSource> first;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        Ref<engine::AudioClip> clip = clips[step.clip];
        Ref<engine::AudioSource> source = step.once ? SoundBase::SoleOneBGAudioClip(clip) : SoundBase::SoleBGAudioClip(clip);
        if (first.Get() == nullptr)
            first = source;
        EXPECT_EQ(source.Get(), first.Get());
        EXPECT_EQ(source.Get(), SoundBase::mInst->Solesource.Get());
        EXPECT_EQ(Children(), std::vector<std::string>{"BG_audio"});
        EXPECT_EQ(SoundBase::mInst->BGgo.Get(), source->get_gameObject().Get());
        EXPECT_TRUE(engine::Object::op_Equality(source->get_clip(), clip));
        EXPECT_EQ(Native(source).GetLoop(), !step.once);
        EXPECT_EQ(Native(source).GetMaxDistance(), 100.0f);
        EXPECT_EQ(SoundBase::mInst->BG_sourcevolume->Count(), 1);
    }
    EXPECT_EQ(Utf8(SoundBase::mInst->get_gameObject()->get_name()), "_SoundBase");
    EXPECT_EQ(KeptAcrossLoads(), 1) << "made once, kept across scene loads";
    // A track that did not load leaves the music as it was.
    EXPECT_EQ(SoundBase::SoleBGAudioClip(nullptr).Get(), first.Get());
    EXPECT_TRUE(engine::Object::op_Equality(first->get_clip(), login));
}

TEST_F(SoundManagerTest, ATrackPlayedOnceFirstNamesItsObjectWithoutTheUnderscore)
{
    SoundBase::SoleOneBGAudioClip(Clip("Defeat"));
    EXPECT_EQ(Children(), std::vector<std::string>{"BGaudio"});
    EXPECT_FALSE(Native(SoundBase::mInst->Solesource).GetLoop());
}

TEST_F(SoundManagerTest, EachVolumeReachesItsOwnSourcesOnly)
{
    Ref<engine::AudioSource> music = SoundBase::SoleBGAudioClip(Clip("City"));
    Ref<engine::AudioSource> loopEffect = SoundBase::mInst->BGAudioClip(Clip("Rain"));
    Ref<engine::AudioSource> shot = SoundBase::mInst->PlayAudioClip(Clip("Hit", 441000), engine::Vector3{1.0f, 2.0f, 3.0f});
    EXPECT_EQ(Children(), (std::vector<std::string>{"BG_audio", "BG_lood_audio", "One shot audio"}));
    EXPECT_TRUE(Native(loopEffect).GetLoop());
    EXPECT_FALSE(Native(shot).GetLoop());
    EXPECT_EQ(SoundBase::mInst->sourcevolume->Count(), 2);
    struct Step
    {
        const char* name;
        bool music;
        float volume;
        float musicAfter, effectsAfter;
    };
    const Step steps[] = {
        {"effects down", false, 0.4f, 1.0f, 0.4f},
        {"music down", true, 0.3f, 0.3f, 0.4f},
        {"music the same again", true, 0.3f, 0.3f, 0.4f},
        {"effects off", false, 0.0f, 0.3f, 0.0f},
        {"music up", true, 1.0f, 1.0f, 0.0f},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        if (step.music)
            SoundBase::OpensourceBG(step.volume);
        else
            SoundBase::Opensource(step.volume);
        EXPECT_FLOAT_EQ(Native(music).GetVolume(), step.musicAfter);
        EXPECT_FLOAT_EQ(Native(loopEffect).GetVolume(), step.effectsAfter);
        EXPECT_FLOAT_EQ(Native(shot).GetVolume(), step.effectsAfter);
        EXPECT_FLOAT_EQ(uikit::NGUITools::get_soundVolume(), step.effectsAfter);
        EXPECT_FLOAT_EQ(PlayerPrefsGetFloat("Music", 1.0f), step.musicAfter);
    }
    // The settings' music setter reaches the source through the sound object.
    gamedata::LocalData::get_instance()->set_BG_Music(0.6f);
    EXPECT_FLOAT_EQ(Native(music).GetVolume(), 0.6f);
    EXPECT_FLOAT_EQ(Native(loopEffect).GetVolume(), 0.0f);
    // New sources start at the volumes set.
    SoundBase::OpensourceBG(0.5f);
    SoundBase::Opensource(0.25f);
    EXPECT_FLOAT_EQ(Native(SoundBase::mInst->BGAudioClip(Clip("Wind"))).GetVolume(), 0.25f);
    SoundBase::mInst->Solesource = nullptr;
    EXPECT_FLOAT_EQ(Native(SoundBase::SoleOneBGAudioClip(Clip("Win"))).GetVolume(), 0.5f);
}

TEST_F(SoundManagerTest, AFinishedEffectLeavesItsEntryUntilTheNextVolumeWalk)
{
    SoundBase::OnceSoundPlay(Clip("Click"));
    ASSERT_EQ(SoundBase::mInst->sourcevolume->Count(), 1);
    Ref<engine::AudioSource> shot = SoundBase::mInst->sourcevolume->Get(0);
    for (int frame = 0; frame < 8 && engine::Object::op_Implicit(shot); ++frame)
        Frame();
    ASSERT_FALSE(engine::Object::op_Implicit(shot)) << "gone after its tenth of a second";
    EXPECT_EQ(Children(), std::vector<std::string>{});
    EXPECT_EQ(SoundBase::mInst->sourcevolume->Count(), 1) << "kept until a walk";
    SoundBase::Opensource(0.5f);
    EXPECT_EQ(SoundBase::mInst->sourcevolume->Count(), 0);
    // OnCleat prunes the same way, leaving live sources and their volumes alone.
    Ref<engine::AudioSource> loopEffect = SoundBase::mInst->BGAudioClip(Clip("Rain"));
    SoundBase::OnceSoundPlay(Clip("Click"));
    for (int frame = 0; frame < 8 && SoundBase::mInst->get_transform()->get_childCount() > 1; ++frame)
        Frame();
    SoundBase::mInst->OnCleat();
    ASSERT_EQ(SoundBase::mInst->sourcevolume->Count(), 1);
    EXPECT_EQ(SoundBase::mInst->sourcevolume->Get(0).Get(), loopEffect.Get());
    EXPECT_EQ(SoundBase::mInst->PlayAudioClip(nullptr, engine::Vector3{}).Get(), nullptr) << "no clip, nothing made";
    EXPECT_EQ(SoundBase::mInst->sourcevolume->Count(), 1);
}

TEST_F(SoundManagerTest, OnlyCallsThatNeedTheObjectMakeIt)
{
    SoundBase::CleatClip();
    EXPECT_EQ(SoundBase::mInst.Get(), nullptr);
    EXPECT_FALSE(engine::Object::op_Implicit(engine::GameObject::Find(Text("_SoundBase"))));
    SoundBase::GameGCCollect();
    ASSERT_TRUE(engine::Object::op_Implicit(SoundBase::mInst.Get()));
    EXPECT_TRUE(engine::Object::op_Implicit(engine::GameObject::Find(Text("_SoundBase"))));
    // A destroyed object is made again by the next call.
    engine::Object::DestroyImmediate(SoundBase::mInst->get_gameObject());
    SoundBase::Opensource(1.0f);
    EXPECT_TRUE(engine::Object::op_Implicit(SoundBase::mInst.Get()));
    EXPECT_TRUE(engine::Object::op_Implicit(engine::GameObject::Find(Text("_SoundBase"))));
}

TEST_F(SoundManagerTest, TheClipCacheAnswersOnlyWhatItHoldsAndCleatEmptiesIt)
{
    GameLogOn logging;
    ovrintest::LogCapture log;
    SoundBase::GameGCCollect();
    Ref<SoundBase> sound = SoundBase::mInst;
    EXPECT_EQ(sound->Getcfg_heros(Text("sk_fire")).Get(), nullptr);
    EXPECT_EQ(log.CountMessagesContaining("找不到声音===================sk_fire"), 1u);
    Ref<engine::AudioClip> fire = Clip("sk_fire", 441000);
    sound->Hero_clip->Set(Text("sk_fire"), fire);
    EXPECT_EQ(sound->Getcfg_heros(Text("sk_fire")).Get(), fire.Get());
    SoundBase::OnceHeroClip(Text("sk_fire"));
    ASSERT_EQ(sound->sourcevolume->Count(), 1);
    EXPECT_TRUE(engine::Object::op_Equality(sound->sourcevolume->Get(0)->get_clip(), fire));
    // An empty name plays nothing and is not looked up.
    SoundBase::OnceHeroClip(Text(""));
    EXPECT_EQ(sound->sourcevolume->Count(), 1);
    EXPECT_EQ(log.CountMessagesContaining("找不到声音"), 1u);
    SoundBase::CleatClip();
    EXPECT_EQ(sound->Hero_clip->Count(), 0);
    EXPECT_EQ(sound->Getcfg_heros(Text("sk_fire")).Get(), nullptr);
    SoundBase::OnceHeroClip(Text("sk_fire"));
    EXPECT_EQ(sound->sourcevolume->Count(), 1) << "nothing more played";
}

TEST_F(SoundManagerTest, InterfaceSoundsMissingFromTheResourcesAreNone)
{
    EXPECT_EQ(gameui::UISoundEffectManager::get_S_Chat().Get(), nullptr);
    EXPECT_EQ(gameui::UISoundEffectManager::get_S_eqEvolution().Get(), nullptr);
    EXPECT_EQ(gameui::UISoundEffectManager::get_S_eqIntensify().Get(), nullptr);
    EXPECT_EQ(gameui::UISoundEffectManager::get_S_altar().Get(), nullptr);
    EXPECT_EQ(gameui::UISoundEffectManager::get_S_getHero().Get(), nullptr);
}
}
}
