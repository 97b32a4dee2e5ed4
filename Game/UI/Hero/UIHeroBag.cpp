#include "Game/UI/Hero/UIHeroBag.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIHeroBag::OnEnter()
{
    RecordCall("UIHeroBag.OnEnter");
}

void UIHeroBag::SetHeroValue()
{
    RecordCall("UIHeroBag.SetHeroValue");
}
}
