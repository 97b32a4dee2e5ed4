/*
 * Runs the sale box, which picks how many of the bag's selected stack to sell and sends the
 * request. The bag raises its sale event, Init resets the count and fills the labels, and the
 * buttons then change num and redraw through SaleShowCount. The item is not kept here but read
 * from the bag's curItem at every step. In return the box leaves the expected total in the bag's
 * saleGetMoney.
 */
#include "Game/UI/Bag/UIBackSackSale.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Bag/BagWidgets.h"
#include "Game/UI/Bag/UIBackSackManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;

namespace
{
// The equipment parts by the row's kind, 1 to 6.
constexpr const char* kParts[] = {"武器", "铠甲", "项链", "靴子", "翅膀", "坐骑"};

// Null both without a bag screen and without a selection, so callers treat the two alike.
Ref<msg::Item> SaleSelectedItem()
{
    Ref<UIBackSackManager> bag = UIBackSackManager::instance;
    return Object::op_Implicit(bag) ? Ref<msg::Item>(bag->curItem) : Ref<msg::Item>(nullptr);
}

Ref<ConfigsData::ItemDateTxt> SaleSaleRow(Ref<msg::Item> item)
{
    // GetItemData reports a missing row, unlike the bag's quiet PackRowOf.
    return item.Get() != nullptr ? ConfigsData::GetItemData(item->get_ItemId()) : nullptr;
}

void SaleSetText(Ref<uikit::UILabel> label, const std::string& text)
{
    if (Object::op_Implicit(label))
        label->set_text(String::New(text.c_str()));
}

void SaleHookClick(Ref<uikit::UIButton> button, Ref<EventDelegate::Callback> callback)
{
    if (Object::op_Implicit(button))
        EventDelegate::Add(button->onClick, callback);
}

// The count against the stack and the total for it, kept on the screen for the answer's tip.
void SaleShowCount(Ref<UIBackSackSale> box)
{
    Ref<msg::Item> item = SaleSelectedItem();
    Ref<ConfigsData::ItemDateTxt> row = SaleSaleRow(item);
    // Without an item the stack reads as 0 and the price too, so the labels still get a text.
    const uint32_t stack = item.Get() != nullptr ? item->get_Num() : 0;
    SaleSetText(box->lb_num, std::to_string(box->num) + "/" + std::to_string(stack));
    // For example, 3 pieces at a SalePrice of 50 give 150.
    const uint32_t money = box->num * (row.Get() != nullptr ? row->SalePrice : 0);
    if (Ref<UIBackSackManager> bag = UIBackSackManager::instance; Object::op_Implicit(bag))
        bag->saleGetMoney = money;
    SaleSetText(box->lb_salePrice, "获得银币 " + std::to_string(money));
}
}

void UIBackSackSale::Awake()
{
    // The bag's own Awake has to come first. Without an instance nothing is subscribed, and the
    // box would not hear of a sale.
    if (Ref<UIBackSackManager> bag = UIBackSackManager::instance; Object::op_Implicit(bag))
        bag->add_eventSale(UIBackSackManager::saleDelegate::New<&UIBackSackSale::Init>(this));
}

void UIBackSackSale::Start()
{
    SaleHookClick(bt_sale, EventDelegate::Callback::New<&UIBackSackSale::OnSale>(this));
    SaleHookClick(bt_add, EventDelegate::Callback::New<&UIBackSackSale::OnAdd>(this));
    SaleHookClick(bt_subtract, EventDelegate::Callback::New<&UIBackSackSale::OnSubtract>(this));
    SaleHookClick(bt_max, EventDelegate::Callback::New<&UIBackSackSale::OnMax>(this));
}

void UIBackSackSale::Init()
{
    // Set before SaleShowCount, which reads it, so a count chosen for the last item does not carry
    // over.
    num = 1;
    SaleShowCount(this);
    Ref<ConfigsData::ItemDateTxt> row = SaleSaleRow(SaleSelectedItem());
    // With no row the count and a total of 0 are already written; the icon, name, price and
    // quality keep their old content.
    if (row.Get() == nullptr)
        return;
    if (Object::op_Implicit(sp_color))
        sp_color->set_spriteName(UIMethod::SetItemColorIcon(row->Color));
    ShowBagItemIcon(sp_icon, row->Icon);
    if (Object::op_Implicit(lb_name))
        lb_name->set_text(row->Name);
    SaleSetText(lb_price, "单价银币 " + std::to_string(row->SalePrice));
    std::string quality = "品质：" + std::to_string(row->Quality);
    // Only equipment has a part line. Stype counts from 1 and the table from 0, so Stype 3 reads
    // kParts[2]; a value outside 1 to 6 leaves the name empty instead of reading past the table.
    if (row->Type == 1)
        quality += std::string("\n部件：") + (row->Stype >= 1 && row->Stype <= 6 ? kParts[row->Stype - 1] : "");
    SaleSetText(lb_quality, quality);
}

void UIBackSackSale::OnSale()
{
    Ref<msg::Item> item = SaleSelectedItem();
    if (item.Get() == nullptr)
        return;
    // Sends the stack's NetId with the chosen count. The bag and the labels stay as they are here.
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_SALE_ITEM(item->get_NetId(), num);
}

void UIBackSackSale::OnAdd()
{
    Ref<msg::Item> item = SaleSelectedItem();
    // Stops at the size of the stack: with 5 held, num goes from 4 to 5 and then stays.
    if (item.Get() != nullptr && num < item->get_Num())
        ++num;
    SaleShowCount(this);
}

void UIBackSackSale::OnSubtract()
{
    // The count stays at 1 or more this way, and an unsigned 0 is not counted down to a huge
    // number.
    if (num >= 2)
        --num;
    SaleShowCount(this);
}

void UIBackSackSale::OnMax()
{
    Ref<msg::Item> item = SaleSelectedItem();
    // With nothing selected the count is kept, and the labels are still redrawn.
    if (item.Get() != nullptr)
        num = item->get_Num();
    SaleShowCount(this);
}

// Drops the widget references when the box is destroyed; num is left alone.
void UIBackSackSale::SetNull()
{
    sp_color = sp_icon = nullptr;
    lb_name = lb_price = lb_num = lb_quality = lb_salePrice = nullptr;
    bt_sale = bt_add = bt_subtract = bt_max = nullptr;
}

void UIBackSackSale::OnDestroy()
{
    SetNull();
}
}
