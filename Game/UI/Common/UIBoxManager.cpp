#include "Game/UI/Common/UIBoxManager.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIBoxManager::ShowReconnect(bool show)
{
    RecordCall(CallText("UIBoxManager.ShowReconnect", {ArgText(show)}));
}

void UIBoxManager::CommonTips(StringRef text)
{
    RecordCall(CallText("UIBoxManager.CommonTips", {ArgText(text)}));
}

void UIBoxManager::CommonTips(uint32_t tip, StringRef value)
{
    RecordCall(CallText("UIBoxManager.CommonTips", {ArgText(tip), ArgText(value)}));
}

void UIBoxManager::CommonTips(uint32_t tip, ArrayRef<TavrecString> values)
{
    RecordCall(CallText("UIBoxManager.CommonTips", {ArgText(tip), ArgText(values)}));
}

void UIBoxManager::PlayerLvUp()
{
    RecordCall("UIBoxManager.PlayerLvUp");
}

void UIBoxManager::CommonBuy(int32_t kind)
{
    RecordCall(CallText("UIBoxManager.CommonBuy", {ArgText(kind)}));
}

}
