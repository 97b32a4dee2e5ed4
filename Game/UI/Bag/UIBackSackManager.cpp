#include "Game/UI/Bag/UIBackSackManager.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIBackSackManager::UpdateCurItem()
{
    RecordCall("UIBackSackManager.UpdateCurItem");
}

void UIBackSackManager::ChangeData(int32_t type)
{
    RecordCall(CallText("UIBackSackManager.ChangeData", {ArgText(type)}));
}

void UIBackSackManager::SetValue()
{
    RecordCall("UIBackSackManager.SetValue");
}

void UIBackSackManager::UpdateItemInfo()
{
    RecordCall("UIBackSackManager.UpdateItemInfo");
}

void UIBackSackManager::OnUpdateSlot()
{
    RecordCall("UIBackSackManager.OnUpdateSlot");
}

void UIBackSackManager::UpdateBackSackGold()
{
    RecordCall("UIBackSackManager.UpdateBackSackGold");
}

void UIBackSackManager::UpdateBackSackSilver()
{
    RecordCall("UIBackSackManager.UpdateBackSackSilver");
}
}
