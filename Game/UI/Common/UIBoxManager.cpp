#include "Game/UI/Common/UIBoxManager.tav.h"

#include "Game/Msg/Classes/ItemList.tav.h"

#include "Game/UI/StandInCalls.h"

#include <string>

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

void UIBoxManager::BossFinish(uint32_t damage, uint32_t slot, ListOf<msg::ItemList> items)
{
    std::string rewards;
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
    {
        Ref<msg::ItemList> item = items->Get(i);
        rewards += (i > 0 ? ";" : "") +
            (item.Get() == nullptr ? std::string("null") : ArgText(item->get_Id()) + "/" + ArgText(item->get_Num()));
    }
    RecordCall(CallText("UIBoxManager.BossFinish", {ArgText(damage), ArgText(slot), rewards}));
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
