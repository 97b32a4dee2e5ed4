#include "Game/UI/Bag/UICompound.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UICompound::SetValue()
{
    RecordCall("UICompound.SetValue");
}

void UICompound::UpdateCurItem()
{
    RecordCall("UICompound.UpdateCurItem");
}

void UICompound::OnItemChange(uint32_t item)
{
    RecordCall(CallText("UICompound.OnItemChange", {ArgText(item)}));
}

void UICompound::GetItem(Ref<msg::Item> item)
{
    RecordCall(CallText("UICompound.GetItem", {ArgText(item)}));
}

void UICompound::UseColourfulGemAmin(ListOf<msg::Item> items)
{
    RecordCall(CallText("UICompound.UseColourfulGemAmin", {ArgText(items)}));
}

void UICompound::UpdateGold()
{
    RecordCall("UICompound.UpdateGold");
}

void UICompound::UpdateSilver()
{
    RecordCall("UICompound.UpdateSilver");
}

void UICompound::GetHero(Ref<msg::Hero> hero)
{
    RecordCall(CallText("UICompound.GetHero", {ArgText(hero)}));
}

}
