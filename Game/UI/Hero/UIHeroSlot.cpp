#include "Game/UI/Hero/UIHeroSlot.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIHeroSlot::Init()
{
    RecordCall("UIHeroSlot.Init");
}
}
