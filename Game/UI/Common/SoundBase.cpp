#include "Game/UI/Common/SoundBase.tav.h"

#include "Game/UI/StandInCalls.h"
#include "Managed/Engine/EngineAssembly.tav.h"

namespace gameui
{
void SoundBase::OpensourceBGBody(float volume)
{
    RecordCall(CallText("SoundBase.OpensourceBG", {ArgText(volume)}));
}

void SoundBase::GameGCCollectBody()
{
    RecordCall("SoundBase.GameGCCollect");
    ovrinengine::Resources::UnloadUnusedAssets();
}
}
