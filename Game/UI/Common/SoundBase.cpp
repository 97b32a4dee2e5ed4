#include "Game/UI/Common/SoundBase.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void SoundBase::OpensourceBGBody(float volume)
{
    RecordCall(CallText("SoundBase.OpensourceBG", {ArgText(volume)}));
}
}
