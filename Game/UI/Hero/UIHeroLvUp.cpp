#include "Game/UI/Hero/UIHeroLvUp.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIHeroLvUp::ShowItem()
{
    RecordCall("UIHeroLvUp.ShowItem");
}

void UIHeroLvUp::UpdataExp(uint32_t exp)
{
    RecordCall(CallText("UIHeroLvUp.UpdataExp", {ArgText(exp)}));
}

void UIHeroLvUp::UpdataLv(uint32_t lv)
{
    RecordCall(CallText("UIHeroLvUp.UpdataLv", {ArgText(lv)}));
}

}
