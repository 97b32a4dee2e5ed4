// The sound object over the engine's audio sources: the one music source and its object, the two
// volumes each on its own sources, the pruning of finished effects, the clip cache, the loaders'
// fallback to the packaged resources, and which calls make the object.

#include "Game/Data/LocalData.tav.h"
#include "Game/Data/ResourcePaths.tav.h"
#include "Game/UI/Common/SoundBase.tav.h"
#include "Game/UI/Common/UISoundEffectManager.tav.h"
#include "Managed/Engine/Audio/AudioClip.tav.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Managed/Engine/Math/Vector3.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Platform/System/PlayerPrefs.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/WebRequestHooks.h"
#include "Runtime/ScriptBindings/ResourceTableHooks.h"
#include "libtavrec/vm/InternalCalls.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <map>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::SoundBase;

// Drives the static calls of SoundBase and the single object they make, kept in mInst, then reads
// the outcome from the native sources, the object's children, its volume lists and its clip cache.
// Music is tracked in BG_sourcevolume and the "Music" preference, effects in sourcevolume and the
// NGUITools volume. All of these outlive a test, so the fixture resets them before and after each
// one, and every test starts with no sound object.
class SoundManagerTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        BindKeepAcrossLoads();
        // Other screens' tests may have left one.
        DropSoundObject();
        // Zeroed after the old object is dropped, so a test counts just the objects kept from here
        // on; the first test expects exactly 1.
        KeptAcrossLoads() = 0;
        PlayerPrefsDeleteKey("Music");
        Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
        local->mLoaded = false;
        // The effect volume is static in NGUITools, and tests here leave it at other values, such
        // as 0.25, so it goes back to full on both sides of a test.
        uikit::NGUITools::set_soundVolume(1.0f);
    }
    void TearDown() override
    {
        // The object is destroyed while the base fixture is still up; its TearDown has to come
        // last.
        DropSoundObject();
        PlayerPrefsDeleteKey("Music");
        gamedata::LocalData::get_instance()->mLoaded = false;
        uikit::NGUITools::set_soundVolume(1.0f);
        ScriptFrameTest::TearDown();
    }
    // Works whether the object is alive, already destroyed or was never made. It uses
    // DestroyImmediate because the loop below searches again at once: an object removed later
    // would be found again and the loop would not end.
    static void DropSoundObject()
    {
        // mInst can still refer to an object the engine has destroyed. op_Implicit is false for
        // that as well as for null, so get_gameObject is called on a live one.
        if (Ref<SoundBase> sound = SoundBase::mInst; engine::Object::op_Implicit(sound))
            engine::Object::DestroyImmediate(sound->get_gameObject());
        // Cleared even when the object was already gone, since a leftover reference is not null
        // and OnlyCallsThatNeedTheObjectMakeIt expects null at its start.
        SoundBase::mInst = nullptr;
        // One another suite made and forgot, by its name.
        for (Ref<engine::GameObject> left = engine::GameObject::Find(Text("_SoundBase")); engine::Object::op_Implicit(left);
             left = engine::GameObject::Find(Text("_SoundBase")))
            engine::Object::DestroyImmediate(left);
    }
    // 4410 samples at 44100 a second: a tenth of a second.
    static Ref<engine::AudioClip> Clip(const char* name, int samples = 4410)
    {
        // The length is samples divided by 44100, so the 441000 some tests pass gives ten seconds,
        // enough for a one-shot still to be there when it is checked. Two calls with the same name
        // give two separate clips.
        return engine::AudioClip::Create(Text(name), samples, 1, 44100, false, false);
    }
    // Goes from the script object to the engine's own component, so the tests check the loop flag,
    // volume and distance that the engine holds.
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
        // mInst is used unchecked: the sound object must have been made before this is called.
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
    // The clips run login, battle, victory, login. Ending on login is what the check after the
    // loop relies on when it asks whether a null track left the music alone.
    const Step steps[] = {
        {"the first track makes the source", 0, false},
        {"the second replaces it, looping", 1, false},
        {"a track played once reuses it, looping off", 2, true},
        {"a looping one again", 0, false},
    };
    // Holds the source from the first step; each later step must return this same one.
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
        // One child under the same name after each step shows that no track made a second object,
        // and that the one played once did not rename the first.
        EXPECT_EQ(Children(), std::vector<std::string>{"BG_audio"});
        EXPECT_EQ(SoundBase::mInst->BGgo.Get(), source->get_gameObject().Get());
        EXPECT_TRUE(engine::Object::op_Equality(source->get_clip(), clip));
        EXPECT_EQ(Native(source).GetLoop(), !step.once);
        EXPECT_EQ(Native(source).GetMaxDistance(), 100.0f);
        // Changing the track must not add the source again: the list stays at one entry through
        // all four steps.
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
    // With no source yet, this call makes the object itself and names it BGaudio. In the test
    // above SoleBGAudioClip came first, so the name stayed BG_audio even after a track played
    // once. Whichever call comes first sets the name.
    SoundBase::SoleOneBGAudioClip(Clip("Defeat"));
    EXPECT_EQ(Children(), std::vector<std::string>{"BGaudio"});
    EXPECT_FALSE(Native(SoundBase::mInst->Solesource).GetLoop());
}

TEST_F(SoundManagerTest, EachVolumeReachesItsOwnSourcesOnly)
{
    Ref<engine::AudioSource> music = SoundBase::SoleBGAudioClip(Clip("City"));
    Ref<engine::AudioSource> loopEffect = SoundBase::mInst->BGAudioClip(Clip("Rain"));
    // Ten seconds long, so the shot outlasts the checks on its native source below.
    Ref<engine::AudioSource> shot = SoundBase::mInst->PlayAudioClip(Clip("Hit", 441000), engine::Vector3{1.0f, 2.0f, 3.0f});
    EXPECT_EQ(Children(), (std::vector<std::string>{"BG_audio", "BG_lood_audio", "One shot audio"}));
    EXPECT_TRUE(Native(loopEffect).GetLoop());
    EXPECT_FALSE(Native(shot).GetLoop());
    // The looping effect and the shot; the music source is not counted here.
    EXPECT_EQ(SoundBase::mInst->sourcevolume->Count(), 2);
    struct Step
    {
        const char* name;
        bool music;
        float volume;
        float musicAfter, effectsAfter;
    };
    // The rows build on each other: the volume a row does not touch is carried over from earlier
    // rows. "music up" expects effects at 0.0 because "effects off" came before it, so moving a
    // row changes the expected values.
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
        // SetUp deleted the key, so in the first row, before any music volume is set, the default
        // of 1.0 gives the expected value.
        EXPECT_FLOAT_EQ(PlayerPrefsGetFloat("Music", 1.0f), step.musicAfter);
    }
    // The settings' music setter reaches the source through the sound object.
    gamedata::LocalData::get_instance()->set_BG_Music(0.6f);
    EXPECT_FLOAT_EQ(Native(music).GetVolume(), 0.6f);
    // Still 0.0 from the "effects off" row: the settings' music setter leaves effects alone.
    EXPECT_FLOAT_EQ(Native(loopEffect).GetVolume(), 0.0f);
    // New sources start at the volumes set.
    SoundBase::OpensourceBG(0.5f);
    SoundBase::Opensource(0.25f);
    EXPECT_FLOAT_EQ(Native(SoundBase::mInst->BGAudioClip(Clip("Wind"))).GetVolume(), 0.25f);
    // Forgetting the source makes the next call build a new one. Otherwise it would reuse the old
    // source, whose volume OpensourceBG has already changed, and the starting volume would go
    // untested.
    SoundBase::mInst->Solesource = nullptr;
    EXPECT_FLOAT_EQ(Native(SoundBase::SoleOneBGAudioClip(Clip("Win"))).GetVolume(), 0.5f);
}

TEST_F(SoundManagerTest, AFinishedEffectLeavesItsEntryUntilTheNextVolumeWalk)
{
    SoundBase::OnceSoundPlay(Clip("Click"));
    ASSERT_EQ(SoundBase::mInst->sourcevolume->Count(), 1);
    // Taken while the shot is alive; the reference outlasts the engine object, which lets the loop
    // below see it go.
    Ref<engine::AudioSource> shot = SoundBase::mInst->sourcevolume->Get(0);
    // Eight frames of 1/8 s give one second for a clip of a tenth. The limit keeps a shot that
    // does not end from hanging the test.
    for (int frame = 0; frame < 8 && engine::Object::op_Implicit(shot); ++frame)
        Frame();
    ASSERT_FALSE(engine::Object::op_Implicit(shot)) << "gone after its tenth of a second";
    EXPECT_EQ(Children(), std::vector<std::string>{});
    // The object is gone from the children but its entry remains, so code reading sourcevolume
    // must expect destroyed sources in it.
    EXPECT_EQ(SoundBase::mInst->sourcevolume->Count(), 1) << "kept until a walk";
    SoundBase::Opensource(0.5f);
    EXPECT_EQ(SoundBase::mInst->sourcevolume->Count(), 0);
    // OnCleat prunes the same way, leaving live sources and their volumes alone.
    Ref<engine::AudioSource> loopEffect = SoundBase::mInst->BGAudioClip(Clip("Rain"));
    SoundBase::OnceSoundPlay(Clip("Click"));
    // Waits for one child rather than none, because the looping effect's object stays.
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
    // Emptying the cache with no object present does nothing and does not make one.
    SoundBase::CleatClip();
    EXPECT_EQ(SoundBase::mInst.Get(), nullptr);
    EXPECT_FALSE(engine::Object::op_Implicit(engine::GameObject::Find(Text("_SoundBase"))));
    // Plays nothing, yet makes the object; the cache test below uses it for just that.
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
    // Captures from here to the end of the test, so the counts below are running totals.
    ovrintest::LogCapture log;
    SoundBase::GameGCCollect();
    Ref<SoundBase> sound = SoundBase::mInst;
    // A miss returns null and logs the name once.
    EXPECT_EQ(sound->Getcfg_heros(Text("sk_fire")).Get(), nullptr);
    EXPECT_EQ(log.CountMessagesContaining("找不到声音===================sk_fire"), 1u);
    Ref<engine::AudioClip> fire = Clip("sk_fire", 441000);
    // Put straight into the cache, so the lookup is tested without the loaders.
    sound->Hero_clip->Set(Text("sk_fire"), fire);
    EXPECT_EQ(sound->Getcfg_heros(Text("sk_fire")).Get(), fire.Get());
    SoundBase::OnceHeroClip(Text("sk_fire"));
    ASSERT_EQ(sound->sourcevolume->Count(), 1);
    EXPECT_TRUE(engine::Object::op_Equality(sound->sourcevolume->Get(0)->get_clip(), fire));
    // An empty name plays nothing and is not looked up.
    SoundBase::OnceHeroClip(Text(""));
    EXPECT_EQ(sound->sourcevolume->Count(), 1);
    // Still the one message from the first miss; a lookup of the empty name would have made it
    // two.
    EXPECT_EQ(log.CountMessagesContaining("找不到声音"), 1u);
    SoundBase::CleatClip();
    EXPECT_EQ(sound->Hero_clip->Count(), 0);
    EXPECT_EQ(sound->Getcfg_heros(Text("sk_fire")).Get(), nullptr);
    SoundBase::OnceHeroClip(Text("sk_fire"));
    // The count is still 1 because emptying the cache left the earlier shot's entry in place,
    // while the name, now missing, added none.
    EXPECT_EQ(sound->sourcevolume->Count(), 1) << "nothing more played";
}

// The packaged resources the loaders fall back to, by lower-case path: an instance ID each.
std::map<std::string, int32_t> s_PackagedForSound;

// Every web request fails at once, as a download of a bundle the local folder lacks does.
void InstallFailingWebRequests(WebRequestHooks& hooks)
{
    // Its address serves as a non-null handle shared by all requests. The hooks do not read
    // through it, and with nothing allocated, cancel and release have nothing to do.
    static int s_Request = 0;
    hooks.create = [](const char*, const void*, int32_t, const std::map<std::string, std::string>&) {
        return reinterpret_cast<ScriptWebRequest*>(&s_Request);
    };
    hooks.cancel = [](ScriptWebRequest*) {};
    hooks.release = [](ScriptWebRequest*) {};
    // Finished from the first check, with an error text and no data or bundle, so a loader goes to
    // its fallback without waiting for a transfer.
    hooks.isDownloadDone = [](ScriptWebRequest*) { return true; };
    hooks.isTransferFinished = [](ScriptWebRequest*) { return true; };
    hooks.progress = [](ScriptWebRequest*) { return 1.0f; };
    hooks.error = [](ScriptWebRequest*) { return "Couldn't open file"; };
    hooks.responseHeaders = [](ScriptWebRequest*) { return std::string(); };
    hooks.data = [](ScriptWebRequest*) -> const uint8_t* { return nullptr; };
    hooks.size = [](ScriptWebRequest*) { return int32_t(0); };
    hooks.requestKind = [](ScriptWebRequest*) { return 1; };
    hooks.accessPolicy = [](ScriptWebRequest*) { return 1; };
    hooks.assetBundle = [](ScriptWebRequest*) -> AssetBundle* { return nullptr; };
}

// No downloaded bundle (every request fails), so every clip and loader falls back to the packaged
// resources: a clip added twice is loaded twice, a model missing there still gets its entry (with
// no object), an effect only when found in one of its two folders.
TEST_F(SoundManagerTest, LoadsFallBackToThePackagedResourcesAndAClipAddedAgainIsLoadedAgain)
{
    // Both sets of hooks put back however the test ends.
    struct Restore
    {
        // Copied when restore is constructed, before the hooks are replaced below. The destructor
        // also runs when a failed ASSERT returns early, so later tests do not inherit these hooks.
        WebRequestHooks requests = GetWebRequestHooks();
        ResourceTableHooks resources = GetResourceTableHooks();
        ~Restore()
        {
            GetWebRequestHooks() = requests;
            GetResourceTableHooks() = resources;
        }
    } restore;
    InstallFailingWebRequests(GetWebRequestHooks());
    // Static, so the call is registered once however often the test runs in a process. The unary
    // plus turns the lambda into a plain function pointer, which the cast needs.
    static const bool bound = tavrec::vm::InternalCalls::Add(
        "OvrinEngine.Application::get_persistentDataPath()",
        reinterpret_cast<const void*>(+[]() -> TavrecString* { return tavrec::vm::String::New("/nonexistent/sound-test"); }));
    (void)bound;
    s_PackagedForSound.clear();
    // The path must match a key exactly; a miss adds no ID, which is how a resource is reported as
    // absent.
    GetResourceTableHooks().resourcesInPath = [](const std::string& path, std::vector<int32_t>& instanceIDs) {
        if (auto found = s_PackagedForSound.find(path); found != s_PackagedForSound.end())
            instanceIDs.push_back(found->second);
    };
    GetResourceTableHooks().preloadDependencies = nullptr;
    // Same name but two objects, so comparing references tells which load the cache holds.
    Ref<engine::AudioClip> first = Clip("sk_fire"), second = Clip("sk_fire");
    Ref<engine::GameObject> model = MakeObject("hero_model");
    Ref<engine::GameObject> effect = MakeObject("eff_fire");
    s_PackagedForSound["audio/sk_fire"] = first->GetInstanceID();
    s_PackagedForSound["zemmo/hero_model"] = model->GetInstanceID();
    s_PackagedForSound["effects/eff_buff/eff_fire"] = effect->GetInstanceID();

    GameLogOn logging;
    ovrintest::LogCapture log;
    // Also makes the sound object, as none exists yet. The clip is in the cache on return, with no
    // frame run in between.
    SoundBase::AddHero_Clip(Text("sk_fire"));
    Ref<SoundBase> sound = SoundBase::mInst;
    ASSERT_TRUE(engine::Object::op_Implicit(sound));
    EXPECT_EQ(sound->Getcfg_heros(Text("sk_fire")).Get(), first.Get());
    // The path now leads to the other clip. If a name already cached were skipped, the lookup
    // would still give the first.
    s_PackagedForSound["audio/sk_fire"] = second->GetInstanceID();
    SoundBase::AddHero_Clip(Text("sk_fire"));
    EXPECT_EQ(sound->Getcfg_heros(Text("sk_fire")).Get(), second.Get()) << "loaded again, the second load kept";
    SoundBase::AddHero_Clip(Text("sk_none"));
    EXPECT_FALSE(sound->Hero_clip->ContainsKey(Text("sk_none"))) << "found nowhere: nothing cached";
    // The second load replaced the entry for sk_fire rather than adding one, and sk_none added
    // none.
    EXPECT_EQ(sound->Hero_clip->Count(), 1);
    // The report comes from Getcfg_heros, not from loading, so sk_none is checked with
    // ContainsKey, which leaves this count at zero.
    EXPECT_EQ(log.CountMessagesContaining("找不到声音"), 0u) << "a load that finds nothing reports nothing";

    using Loaded = tavrec::vm::corlib::List<Ref<gamedata::GameHero>>;
    struct Case
    {
        const char* name;
        bool effect;
        const char* packaged; // the resource the entry holds; null for an entry without an object
        bool appended;
    };
    const Case cases[] = {
        {"hero_model", false, "zemmo/hero_model", true},
        {"no_model", false, nullptr, true},
        {"eff_fire", true, "effects/eff_buff/eff_fire", true},
        {"no_effect", true, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new list for each case, so the count below is what this one loader appended.
        Ref<Loaded> list = tavrec::vm::New<Loaded>();
        Ref<tavrec::vm::corlib::IEnumerator> steps =
            c.effect ? sound->WHero_Eff_Q(Text(c.name), list) : sound->WHero_mode_Q(Text(c.name), list);
        bool done = false;
        // The loader is stepped by hand, one frame after each step, without looking at what it
        // yields. Forty steps is the limit, so a loader that does not finish fails the ASSERT
        // instead of hanging.
        for (int i = 0; i < 40 && !done; ++i)
        {
            done = !steps->MoveNext();
            if (!done)
                Frame();
        }
        ASSERT_TRUE(done) << "the request ends";
        ASSERT_EQ(list->Count(), c.appended ? 1 : 0);
        if (!c.appended)
            continue;
        Ref<gamedata::GameHero> entry = list->Get(0);
        EXPECT_EQ(Utf8(entry->name), c.name);
        Ref<engine::Object> held = entry->obj;
        // Zero stands for no object on both sides. For no_model the entry has its name and a num
        // of 1 but an empty obj, so users of the list must check obj before using it.
        EXPECT_EQ(engine::Object::op_Implicit(held) ? held->GetInstanceID() : 0, c.packaged ? s_PackagedForSound[c.packaged] : 0);
        EXPECT_EQ(entry->num, 1);
    }
}

// A getter whose clip cannot be found returns null, which PlayAudioClip accepts by making nothing.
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
