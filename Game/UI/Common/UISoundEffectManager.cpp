/*
 * Hands out interface sounds, each loaded from Resources on first use and kept in its own field
 * afterwards. The getters differ only in field and path and share LoadedSoundEffect. OnDestroy
 * empties the fields, so a later get loads again.
 */
#include "Game/UI/Common/UISoundEffectManager.tav.h"

#include "Managed/Engine/Audio/AudioClip.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"

namespace gameui
{
using ovrinengine::AudioClip;
using ovrinengine::Object;

namespace
{
template <class Slot>
Ref<AudioClip> LoadedSoundEffect(Slot& slot, const char* path)
{
    // The engine's check also fails for a destroyed clip, so such a slot is loaded anew; a load
    // that found nothing is tried again at the next get.
    if (Ref<AudioClip> clip = slot; Object::op_Implicit(clip))
        return clip;
    Ref<AudioClip> clip = tavrec::vm::As<AudioClip>(ovrinengine::Resources::Load(String::New(path)).Get());
    slot = clip;
    return clip;
}
}

Ref<AudioClip> UISoundEffectManager::get_S_Chat()
{
    return LoadedSoundEffect(mS_chat, "Audio/com_receive");
}

Ref<AudioClip> UISoundEffectManager::get_S_eqEvolution()
{
    return LoadedSoundEffect(mS_eqEvolution, "Audio/com_jh");
}

Ref<AudioClip> UISoundEffectManager::get_S_eqIntensify()
{
    return LoadedSoundEffect(mS_eqIntensify, "Audio/com_qh");
}

Ref<AudioClip> UISoundEffectManager::get_S_altar()
{
    return LoadedSoundEffect(mS_altar, "Audio/com_bx");
}

Ref<AudioClip> UISoundEffectManager::get_S_getHero()
{
    return LoadedSoundEffect(mS_getHero, "Audio/com_get");
}

void UISoundEffectManager::OnDestroy()
{
    mS_chat = nullptr;
    mS_eqEvolution = nullptr;
    mS_eqIntensify = nullptr;
    mS_altar = nullptr;
    mS_getHero = nullptr;
}
}
