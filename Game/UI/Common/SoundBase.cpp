#include "Game/UI/Common/SoundBase.tav.h"

#include "Game/UI/StandInCalls.h"
#include "Managed/Engine/Audio/AudioClip.tav.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/Engine/EngineAssembly.tav.h"

namespace gameui
{
using ovrinengine::Object;

void SoundBase::OpensourceBGBody(float volume)
{
    RecordCall(CallText("SoundBase.OpensourceBG", {ArgText(volume)}));
}

Ref<ovrinengine::AudioSource> SoundBase::SoleBGAudioClipBody(Ref<ovrinengine::AudioClip> clip)
{
    RecordCall(CallText("SoundBase.SoleBGAudioClip", {Object::op_Implicit(clip) ? ArgText(clip->get_name()) : std::string("null")}));
    if (!Object::op_Implicit(clip))
        return nullptr;
    Ref<ovrinengine::GameObject> holder = ovrinengine::GameObject::Find(u"BGAudio"_managed);
    if (!Object::op_Implicit(holder))
        holder = New<ovrinengine::GameObject>(String::New("BGAudio"));
    Ref<ovrinengine::AudioSource> source = uikit::ComponentOrAdded<ovrinengine::AudioSource>(holder);
    if (!Object::op_Implicit(source))
        return nullptr;
    source->set_clip(clip);
    source->set_loop(true);
    source->Play();
    return source;
}

void SoundBase::GameGCCollectBody()
{
    RecordCall("SoundBase.GameGCCollect");
    ovrinengine::Resources::UnloadUnusedAssets();
}
}
