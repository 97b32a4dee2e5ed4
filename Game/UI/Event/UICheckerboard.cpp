#include "Game/UI/Event/UICheckerboard.tav.h"

#include "Game/Msg/Classes/ItemList.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UICheckerboard::set_SetItems(ListOf<msg::ItemList> items)
{
    RecordCall(CallText("UICheckerboard.SetItems", {ArgText(items.Get() != nullptr ? items->Count() : 0)}));
}

void UICheckerboard::Invoke(StringRef method, float delay)
{
    RecordCall(CallText("UICheckerboard.Invoke", {ArgText(method), ArgText(delay)}));
}
}
