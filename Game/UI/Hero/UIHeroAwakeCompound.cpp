/*
 * Finds the bag stack of the item the popup is opened for and, on a button press, sends a request
 * to compound it. InitBody stores the net id and count of the first stack with that item id, and
 * OnCompound later sends the stored net id with a count of 1, so a press acts on the stack found
 * by the latest InitBody.
 */
#include "Game/UI/Hero/UIHeroAwakeCompound.tav.h"

#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"

namespace gameui
{
void UIHeroAwakeCompound::Start()
{
    WireHeroScreenButton(bt_compound, uikit::EventDelegate::Callback::New<&UIHeroAwakeCompound::OnCompound>(this));
}

void UIHeroAwakeCompound::InitBody(uint32_t _itemId)
{
    RecordCall(CallText("UIHeroAwakeCompound.Init", {ArgText(_itemId)}));
    UIPopupItemGuide::InitBody(_itemId);
    // Cleared before the search, so an item that is not in the bag, or a null bag, leaves both at
    // 0 instead of keeping the previous item's values.
    num = 0;
    netId = 0;
    Ref<msg::ItemData> bag = UIGlobal::itemData;
    tavrec::vm::ListOf<msg::Item> items = bag.Get() != nullptr ? tavrec::vm::ListOf<msg::Item>(bag->get_Items()) : nullptr;
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
        if (Ref<msg::Item> stack = items->Get(i); stack.Get() != nullptr && stack->get_ItemId() == _itemId)
        {
            LogLine("hasItem");
            netId = stack->get_NetId();
            num = stack->get_Num();
            return;
        }
}

void UIHeroAwakeCompound::OnCompound()
{
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_COMPOUND_ITEM(netId, 1);
}

void UIHeroAwakeCompound::OnDestroy()
{
    bt_compound = nullptr;
}
}
