#include "Game/UI/Common/SoundBase.tav.h"

#include "Game/UI/StandInCalls.h"
#include "Managed/Engine/Audio/AudioClip.tav.h"

namespace gameui
{
void SoundBase::OpensourceBGBody(float volume)
{
    RecordCall(CallText("SoundBase.OpensourceBG", {ArgText(volume)}));
}

void SoundBase::SoleBGAudioClipBody(Ref<ovrinengine::AudioClip> clip)
{
    RecordCall(CallText("SoundBase.SoleBGAudioClip", {ovrinengine::Object::op_Implicit(clip) ? ArgText(clip->get_name()) : std::string("null")}));
}
}
