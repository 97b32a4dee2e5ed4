#include "Game/UI/Hero/UIHeroAdvanced.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIHeroAdvanced::Init()
{
    RecordCall("UIHeroAdvanced.Init");
}

void UIHeroAdvanced::PlayAnim()
{
    RecordCall("UIHeroAdvanced.PlayAnim");
}

}
