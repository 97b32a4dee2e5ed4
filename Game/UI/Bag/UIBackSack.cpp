#include "Game/UI/Bag/UIBackSack.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIBackSack::StaticCtorBody()
{
    items = New<corlib::Dictionary<uint32_t, Ref<msg::Item>>>();
}

void UIBackSack::ItemClassify()
{
    RecordCall("UIBackSack.ItemClassify");
}

void UIBackSack::InitItem(Ref<msg::ItemData> data)
{
    RecordCall(CallText("UIBackSack.InitItem", {ArgText(data)}));
}

void UIBackSack::ItemChange(Ref<msg::Item> item)
{
    RecordCall(CallText("UIBackSack.ItemChange", {ArgText(item)}));
}

void UIBackSack::AddItem(Ref<msg::Item> item)
{
    RecordCall(CallText("UIBackSack.AddItem", {ArgText(item)}));
}

void UIBackSack::DeleteItem(Ref<msg::Item> item)
{
    RecordCall(CallText("UIBackSack.DeleteItem", {ArgText(item)}));
}
}
