#include "Game/UI/Hero/UIHeroAwakeCompound.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIHeroAwakeCompound::Init(uint32_t itemId)
{
    RecordCall(CallText("UIHeroAwakeCompound.Init", {ArgText(itemId)}));
}
}
