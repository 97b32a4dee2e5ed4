/*
 * Wires the two buttons of a power box: one uses a potion from the bag, the other opens the shop.
 * OnUse reads UIBackSack's shared item table and sends a request to the server without changing
 * the count here. Without a potion, and for buying, control goes through UIBoxManager, and nothing
 * happens when that manager is gone.
 */
#include "Game/UI/Common/UIAddPower.tav.h"

#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Bag/UIBackSack.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UICommonShop.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"

namespace gameui
{
using ovrinengine::Object;
using uikit::EventDelegate;

void UIAddPower::Start()
{
    if (Object::op_Implicit(bt_buy))
        EventDelegate::Add(bt_buy->onClick, EventDelegate::Callback::New<&UIAddPower::OnBuy>(this));
    if (Object::op_Implicit(bt_use))
        EventDelegate::Add(bt_use->onClick, EventDelegate::Callback::New<&UIAddPower::OnUse>(this));
}

void UIAddPower::OnUse()
{
    Ref<corlib::Dictionary<uint32_t, Ref<msg::Item>>> bag = UIBackSack::items;
    Ref<msg::Item> potion;
    if (bag.Get() != nullptr && bag->TryGetValue(kPotion, &potion) && potion.Get() != nullptr && potion->get_Num() != 0)
    {
        Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend;
        // The bag is looked up by kPotion, but the request names the item by its own net id.
        send->SEND_CG_REQ_USE_ITEM(potion->get_NetId(), 1, 0);
        return;
    }
    if (Ref<UIBoxManager> box = UIBoxManager::instance; Object::op_Implicit(box))
        box->CommonTips(u"体力药水不足！"_managed);
}

void UIAddPower::OnBuy()
{
    if (Ref<UIBoxManager> box = UIBoxManager::instance; Object::op_Implicit(box))
        box->CommonBuy(int32_t(UICommonShop::ShopType::POWER));
}
}
