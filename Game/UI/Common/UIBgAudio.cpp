/*
 * Chooses the background track for the current screen and starts it unless it is already the
 * source's clip. PlayAudion reads UIGlobal::currentUI, so it must run after that is set; the three
 * dungeon cases share one clip, and moving between them does not restart it.
 */
#include "Game/UI/Common/UIBgAudio.tav.h"

#include "Game/UI/Common/SoundBase.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Audio/AudioSource.h"

namespace gameui
{
using ovrinengine::Object;

void UIBgAudio::Awake()
{
    instance = this;
}

void UIBgAudio::OnDestroy()
{
    dungeonClip = nullptr;
    mainClip = nullptr;
    defaultClip = nullptr;
}

void UIBgAudio::PlayAudion()
{
    switch (UIGlobal::currentUI)
    {
    case UI::MAIN: SetClip(mainClip); break;
    case UI::DUNGEON:
    case UI::FIGHTREADY:
    case UI::DUNGEONSECTION: SetClip(dungeonClip); break;
    default: SetClip(defaultClip); break;
    }
}

void UIBgAudio::SetClip(Ref<ovrinengine::AudioClip> clip)
{
    // A destroyed source counts as none: the track starts again.
    if (Object::op_Implicit(recAudionSource) && Object::op_Equality(recAudionSource->get_clip(), clip))
        return;
    recAudionSource = SoundBase::SoleBGAudioClip(clip);
}
}
