/*
 * Hands RecordCall the item's id and number, joined by a slash.
 */
#include "Game/UI/Common/UIItemBase.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIItemBase::InitBody()
{
    RecordCall(CallText("UIItemBase.Init", {ArgText(itemId) + "/" + ArgText(itemNum)}));
}
}
