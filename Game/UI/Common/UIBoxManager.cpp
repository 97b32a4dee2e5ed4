#include "Game/UI/Common/UIBoxManager.tav.h"

#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/UI/UIGlobal.tav.h"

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

Ref<corlib::IEnumerator> UIBoxManager::Broadcast()
{
    return New<BroadcastSteps>();
}

void UIBoxManager::BroadcastSteps::CtorBody()
{
}

// Each step is one link of the chain: the count logged, the oldest text shown, 10 s waited. The
// chain ends at the first step that finds no text waiting.
bool UIBoxManager::BroadcastSteps::MoveNextBody()
{
    Ref<corlib::List<StringRef>> waiting = UIGlobal::broadcastList;
    const int32_t count = waiting.Get() != nullptr ? waiting->Count() : 0;
    gamelogin::Debuger::Log(String::New(std::to_string(count).c_str()));
    if (count == 0)
        return false;
    RecordCall(CallText("UIBoxManager.Broadcast", {ArgText(StringRef(waiting->Get(0)))}));
    waiting->RemoveAt(0);
    m_Current = New<ovrinengine::WaitForSeconds>(10.0f);
    return true;
}

ObjectRef UIBoxManager::BroadcastSteps::get_CurrentBody()
{
    return m_Current;
}

void UIBoxManager::BroadcastSteps::ResetBody()
{
}
}
