#include "Game/UI/Common/SoundBase.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void SoundBase::OpensourceBG(float volume)
{
    RecordCall(CallText("SoundBase.OpensourceBG", {ArgText(volume)}));
}
}
