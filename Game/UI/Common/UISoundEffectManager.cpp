#include "Game/UI/Common/UISoundEffectManager.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
Ref<ovrinengine::AudioClip> UISoundEffectManager::get_S_ChatBody()
{
    RecordCall("UISoundEffectManager.get_S_Chat");
    return nullptr;
}
}
