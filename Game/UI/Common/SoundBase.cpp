/*
 * Plays sounds through one component that is created on first use and outlives scene changes. The
 * static entry points fetch it with Instance and pass the work to its methods, and AddSource
 * builds the audio sources. Effects are listed in sourcevolume and the single music source in
 * BG_sourcevolume, so a volume change reaches what is already playing. Hero clips must be put into
 * Hero_clip by AddHeroClip before OnceHeroClipBody can play them by name. BundleLoad is a
 * coroutine written as numbered steps that adds a loaded model or effect to the caller's list.
 */
#include "Game/UI/Common/SoundBase.tav.h"

#include "Game/Data/LocalData.tav.h"
#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Managed/Engine/Assets/AssetBundle.h"
#include "Managed/Engine/Assets/WWW.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Math/Vector3.tav.h"
#include "libtavrec/vm/String.h"

namespace gameui
{
using ovrinengine::AudioClip;
using ovrinengine::AudioSource;
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
constexpr float kSoundMaxDistance = 100.0f;

// The setting named Music holds the volume of effects; the music track follows BG_Music.
float SoundEffectsVolume()
{
    return gamedata::LocalData::get_instance()->get_Music();
}

float SoundMusicVolume()
{
    return gamedata::LocalData::get_instance()->get_BG_Music();
}

// Walks last to first, dropping destroyed sources and giving the others the volume.
void SoundApplyVolumeAndPrune(ListOf<AudioSource> sources, float volume, bool applyVolume)
{
    // RemoveAt moves the later entries down by one. Going backwards, those have been visited
    // already; going forwards, the entry after a removed one would be skipped.
    for (int32_t i = sources->Count() - 1; i >= 0; --i)
    {
        Ref<AudioSource> source = sources->Get(i);
        if (!Object::op_Implicit(source))
            sources->RemoveAt(i);
        else if (applyVolume)
            source->set_volume(volume);
    }
}
}

Ref<SoundBase> SoundBase::InstanceBody()
{
    // Tests whether the object still lives, not just whether the reference is set, so a destroyed
    // instance is replaced by a new one.
    if (Ref<SoundBase> existing = mInst; Object::op_Implicit(existing))
        return existing;
    return Spawn();
}

Ref<SoundBase> SoundBase::SpawnBody()
{
    Ref<GameObject> go = New<GameObject>(u"_SoundBase"_managed);
    // Keeps the object, and with it the music, across scene loads.
    Object::DontDestroyOnLoad(go);
    Ref<SoundBase> sound = go->AddComponent<SoundBase>();
    mInst = sound;
    return sound;
}

Ref<AudioSource> SoundBase::AddSource(StringRef objectName, Vector3 position, Ref<AudioClip> clip, bool loop, float volume)
{
    Ref<GameObject> go = New<GameObject>(objectName);
    go->get_transform()->set_position(position);
    Ref<AudioSource> source = go->AddComponent<AudioSource>();
    source->set_clip(clip);
    source->set_loop(loop);
    source->set_volume(volume);
    source->set_maxDistance(kSoundMaxDistance);
    // Clip, loop, volume and distance are all set before playback starts, so the first moment
    // already sounds right.
    source->Play();
    // Play may run scripts of other objects: this one may be gone.
    if (Object::op_Implicit(go) && Object::op_Implicit(this))
        go->get_transform()->set_parent(get_transform());
    return source;
}

void SoundBase::OnceSoundPlayBody(Ref<AudioClip> clip)
{
    Instance()->PlayAudioClip(clip, Vector3{0.0f, 0.0f, 0.0f});
}

Ref<AudioSource> SoundBase::PlayAudioClip(Ref<AudioClip> clip, Vector3 position)
{
    // Without a clip there is nothing to play, nor a length to live for.
    if (!Object::op_Implicit(clip))
        return nullptr;
    Ref<AudioSource> source = AddSource(u"One shot audio"_managed, position, clip, false, SoundEffectsVolume());
    sourcevolume->Add(source);
    // The object is removed when the clip's length has passed. Its entry in sourcevolume stays
    // until OnOpensource or OnCleat next walks the list.
    if (Object::op_Implicit(source))
        Object::Destroy(source->get_gameObject(), clip->get_length());
    return source;
}

Ref<AudioSource> SoundBase::BGAudioClip(Ref<AudioClip> clip)
{
    // A looping background sound, but it takes the effects volume and is listed with the effects,
    // so it follows that setting and not the music's. As it loops, it gets no timed removal.
    Ref<AudioSource> source = AddSource(u"BG_lood_audio"_managed, Vector3{0.0f, 0.0f, 0.0f}, clip, true, SoundEffectsVolume());
    sourcevolume->Add(source);
    return source;
}

Ref<AudioSource> SoundBase::PlayMusicBody(Ref<AudioClip> clip, bool loop, StringRef objectName)
{
    // A track that did not load leaves the music as it is (and makes no silent source).
    if (!Object::op_Implicit(clip))
        return Object::op_Implicit(mInst.Get()) ? mInst->Solesource : nullptr;
    Ref<SoundBase> sound = Instance();
    // A living music source is reused, so a new track replaces the old one instead of sounding
    // over it. The object name matters only when the source is first made.
    if (Ref<AudioSource> music = sound->Solesource; Object::op_Implicit(music))
    {
        music->set_loop(loop);
        music->set_clip(clip);
        music->set_volume(SoundMusicVolume());
        music->Play();
        return music;
    }
    Ref<AudioSource> music = sound->AddSource(objectName, Vector3{0.0f, 0.0f, 0.0f}, clip, loop, SoundMusicVolume());
    // Starting the source may have ended the sound object, so its fields are written only if it
    // still lives.
    if (!Object::op_Implicit(sound))
        return music;
    sound->Solesource = music;
    sound->BGgo = Object::op_Implicit(music) ? music->get_gameObject() : nullptr;
    sound->BG_sourcevolume->Add(music);
    return music;
}

Ref<AudioSource> SoundBase::SoleBGAudioClipBody(Ref<AudioClip> clip)
{
    return PlayMusic(clip, true, u"BG_audio"_managed);
}

// Differs from the looping variant above in that the track plays once.
Ref<AudioSource> SoundBase::SoleOneBGAudioClipBody(Ref<AudioClip> clip)
{
    return PlayMusic(clip, false, u"BGaudio"_managed);
}

void SoundBase::OpensourceBody(float volume)
{
    Instance()->OnOpensource(volume);
}

void SoundBase::OnOpensource(float volume)
{
    // Stored first, because the line below reads the volume back from LocalData.
    gamedata::LocalData::get_instance()->set_Music(volume);
    SoundApplyVolumeAndPrune(sourcevolume, SoundEffectsVolume(), true);
}

void SoundBase::OpensourceBGBody(float volume)
{
    Instance()->OnOpensourceBG(volume);
}

void SoundBase::OnOpensourceBG(float volume)
{
    // The setter calls OpensourceBG back once when the value changed; there it finds it unchanged.
    gamedata::LocalData::get_instance()->set_BG_Music(volume);
    SoundApplyVolumeAndPrune(BG_sourcevolume, SoundMusicVolume(), true);
}

void SoundBase::OnCleat()
{
    // The 0.0f is not applied: with the last argument false, living sources keep their volume and
    // only destroyed ones are dropped.
    SoundApplyVolumeAndPrune(sourcevolume, 0.0f, false);
}

void SoundBase::AddHero_ClipBody(StringRef name)
{
    Instance()->AddHeroClip(name);
}

void SoundBase::AddHeroClip(StringRef name)
{
    if (name.Get() == nullptr)
        return;
    // The sound read path is tried first, then the packaged resources, where the name "x" becomes
    // "Audio/x". If neither has the clip, Hero_clip stays as it was.
    StringRef url = gamedata::L_wwwLoad::WGetReadPath(name, gamedata::LoadType::SOUND);
    Ref<AudioClip> clip = tavrec::vm::As<AudioClip>(gamedata::ResLoad::get_Instance()->StarLoad(url).Get());
    if (!Object::op_Implicit(clip))
        clip = tavrec::vm::As<AudioClip>(
            ovrinengine::Resources::Load(tavrec::vm::corlib::Concat({u"Audio/"_managed, name.Get()})).Get());
    if (!Object::op_Implicit(clip))
        return;
    // Set overwrites, so loading the same name again replaces the clip.
    Hero_clip->Set(name, clip);
}

Ref<AudioClip> SoundBase::Getcfg_heros(StringRef name)
{
    Ref<AudioClip> clip;
    // The null test comes first because a dictionary does not accept a null key. A miss is logged
    // and gives null.
    if (name.Get() != nullptr && Hero_clip->TryGetValue(name, &clip))
        return clip;
    gamelogin::Debuger::Log(tavrec::vm::corlib::Concat(
        {u"找不到声音==================="_managed, name.Get() != nullptr ? name.Get() : u""_managed.Get()}));
    return nullptr;
}

void SoundBase::OnceHeroClipBody(StringRef name)
{
    Ref<SoundBase> sound = Instance();
    if (name.Get() == nullptr || name->length == 0)
        return;
    if (Ref<AudioClip> clip = sound->Getcfg_heros(name); Object::op_Implicit(clip))
        sound->PlayAudioClip(clip, Vector3{0.0f, 0.0f, 0.0f});
}

void SoundBase::CleatClipBody()
{
    // Reads mInst and not Instance(), as clearing should not create a sound object just to empty
    // it.
    Ref<SoundBase> sound = mInst;
    if (!Object::op_Implicit(sound))
        return;
    sound->Cleat();
    // Follows Cleat because an asset can be unloaded only once nothing refers to it; until then
    // Hero_clip holds the hero clips.
    ovrinengine::Resources::UnloadUnusedAssets();
}

void SoundBase::Cleat()
{
    // Only destroyed music sources are dropped; a track that is playing goes on.
    SoundApplyVolumeAndPrune(BG_sourcevolume, 0.0f, false);
    Hero_clip->Clear();
}

void SoundBase::GameGCCollectBody()
{
    Instance();
    ovrinengine::Resources::UnloadUnusedAssets();
}

void SoundBase::CreatHeroBody(StringRef heroname, ListOf<gamedata::GameHero> heros)
{
    Instance()->CreatHeromode(heroname, heros);
}

void SoundBase::CreatHeromode(StringRef heroname, ListOf<gamedata::GameHero> heros)
{
    // The call returns at once and the list is filled in a later frame, so callers cannot use the
    // result straight away.
    StartCoroutine(WHero_mode_Q(heroname, heros));
}

void SoundBase::CreatEFFBody(StringRef Effname, ListOf<gamedata::GameHero> EFF)
{
    Instance()->CreatEFFmode(Effname, EFF);
}

void SoundBase::CreatEFFmode(StringRef Effname, ListOf<gamedata::GameHero> EFF)
{
    StartCoroutine(WHero_Eff_Q(Effname, EFF));
}

Ref<tavrec::vm::corlib::IEnumerator> SoundBase::WHero_mode_Q(StringRef heroname, ListOf<gamedata::GameHero> heros)
{
    return New<BundleLoad>(heroname, heros, false);
}

Ref<tavrec::vm::corlib::IEnumerator> SoundBase::WHero_Eff_Q(StringRef Effname, ListOf<gamedata::GameHero> EFF)
{
    // The last argument picks the effect rules for path and lookup; WHero_mode_Q passes false for
    // models.
    return New<BundleLoad>(Effname, EFF, true);
}

namespace
{
void AppendLoaded(ListOf<gamedata::GameHero> target, StringRef name, Ref<Object> obj)
{
    // Without a list to fill, the loaded asset is simply not recorded.
    if (target.Get() == nullptr)
        return;
    auto entry = New<gamedata::GameHero>();
    entry->name = name;
    entry->obj = obj;
    entry->num = 1;
    target->Add(entry);
}

Ref<Object> PackagedAsset(const char* folder, StringRef name)
{
    return ovrinengine::Resources::Load(tavrec::vm::corlib::Concat({String::New(folder), name.Get()}));
}
}

void SoundBase::BundleLoad::CtorBody(StringRef name, ListOf<gamedata::GameHero> target, bool effect)
{
    m_Name = name;
    m_Target = target;
    m_Effect = effect;
}

// Each call does one step: 0 starts the request, 1 waits for it and takes the result, and the next
// call ends the loader. Returning true asks to be called again.
bool SoundBase::BundleLoad::MoveNextBody()
{
    switch (m_Step)
    {
    case 0:
        m_Request = New<ovrinengine::WWW>(
            gamedata::L_wwwLoad::WGetReadPath(m_Name, m_Effect ? gamedata::LoadType::HERO_EFF : gamedata::LoadType::HERO_MODE));
        m_Step = 1;
        return true;
    case 1: {
        // Stays in step 1 and looks again at the next call, so the game keeps running during the
        // load.
        if (!m_Request->get_isDone())
            return true;
        Ref<ovrinengine::WWW> request = m_Request;
        m_Request = nullptr;
        // A null error means the request succeeded. Otherwise the asset is looked for among the
        // packaged resources.
        if (request->get_error().Get() == nullptr)
        {
            if (Ref<ovrinengine::AssetBundle> bundle = request->get_assetBundle(); bundle.Get() != nullptr)
            {
                // An effect is fetched from the bundle by its name, whereas a model is the
                // bundle's main asset.
                Ref<Object> asset = m_Effect ? bundle->Load(m_Name, ovrinengine::TypeObjectOf<Object>()) : bundle->get_mainAsset();
                if (asset.Get() != nullptr)
                    AppendLoaded(m_Target, m_Name, asset);
                // false releases the bundle but keeps the assets loaded from it; true would
                // destroy the asset just added to the list.
                bundle->Unload(false);
            }
        }
        else if (!m_Effect)
            AppendLoaded(m_Target, m_Name, PackagedAsset("Zemmo/", m_Name));
        else
        {
            Ref<Object> effect = PackagedAsset("Effects/eff/", m_Name);
            // Effects are kept in two folders; the second is tried only when the first has none of
            // that name.
            if (!Object::op_Implicit(effect))
                effect = PackagedAsset("Effects/Eff_buff/", m_Name);
            if (Object::op_Implicit(effect))
                AppendLoaded(m_Target, m_Name, effect);
        }
        // Comes after the bundle has been used, since disposing releases the request's data.
        request->Dispose();
        // One frame's pause before the loader ends.
        m_Step = 2;
        return true;
    }
    default:
        m_Step = 3;
        return false;
    }
}

ObjectRef SoundBase::BundleLoad::get_CurrentBody()
{
    // A null value makes the engine resume the coroutine in the next frame.
    return nullptr;
}

void SoundBase::BundleLoad::ResetBody() {}
}
