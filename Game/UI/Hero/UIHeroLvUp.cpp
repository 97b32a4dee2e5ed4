#include "Game/UI/Hero/UIHeroLvUp.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIHeroLvUp::ShowItem()
{
    RecordCall("UIHeroLvUp.ShowItem");
}
}
