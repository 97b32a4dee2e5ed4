#include "Game/UI/Hero/UIHeroMoreInformation.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIHeroMoreInformation::Init()
{
    RecordCall("UIHeroMoreInformation.Init");
}
}
