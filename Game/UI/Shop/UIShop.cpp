/*
 * Runs the shop screen with its silver, gold and arena tabs, its buy box, its paid restock and its
 * countdown. Entering or clicking sends requests only; the answers come back through AnsNetWork,
 * which updates the shop data shared in UIGlobal and calls Init to redraw the slots. curShopDataId
 * says which shop is shown, curShopData holds its data and curShopItem the goods picked for
 * buying, so the id has to be set before Init runs. Each slot fills itself from its goods and the
 * config tables, and passes its clicks back to EventClick.
 */
#include "Game/UI/Shop/UIShop.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Shop.tav.h"
#include "Game/Msg/Classes/ShopData.tav.h"
#include "Game/Msg/Classes/ShopItem.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UICommonShop.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Popups/UIBox_ItemMsg.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Game/UI/UIWindowAnimation.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "Managed/UIKit/UITweener.tav.h"
#include "Game/UI/ItemIds.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <set>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;
namespace corlib = tavrec::vm::corlib;

namespace
{
// These ids go out in the data requests and are matched against the id of each ShopData held.
constexpr uint32_t kSilverShopId = 1008, kGoldShopId = 1009, kArenaShopId = 1001;
// Compared with NetworkMgr::msgId when shop data arrives, to tell a paid restock from an ordinary
// load.
constexpr int32_t kFreshShopRequest = 64;
constexpr int32_t kShopItemAnswer = 61, kShopDataAnswer = 15;
constexpr uint32_t kSoldOutTip = 11403;

Ref<msg::PlayerData> ShopPlayer()
{
    return UIGlobal::playerdata;
}

// Without player data the balance counts as 0, as in the two getters below, so OnBuy then refuses
// any price above 0.
uint32_t Gold()
{
    Ref<msg::PlayerData> player = ShopPlayer();
    return player.Get() != nullptr ? player->get_Gold() : 0;
}

uint32_t Silver()
{
    Ref<msg::PlayerData> player = ShopPlayer();
    return player.Get() != nullptr ? player->get_Silver() : 0;
}

uint32_t Reputation()
{
    Ref<msg::PlayerData> player = ShopPlayer();
    return player.Get() != nullptr ? player->get_Reputation() : 0;
}

// Returns null for null goods and for an id missing from the table, so callers test the row before
// using it.
Ref<ConfigsData::TxtShopData> GoodsRow(Ref<msg::ShopItem> goods)
{
    if (goods.Get() == nullptr)
        return nullptr;
    Ref<ConfigsData::TxtShopData> row = gamedata::TableRowOf(ConfigsData::cfg_shopData.Get(), goods->get_Id());
    // Logged once an id: a shop re-binds on every answer.
    static std::set<uint32_t> logged;
    // insert reports true only for an id not yet in the set, and the set is touched only when the
    // row is missing.
    if (row.Get() == nullptr && logged.insert(goods->get_Id()).second)
        gamelogin::Debuger::LogError(String::New(("UIShop: goods " + std::to_string(goods->get_Id()) + " is not in the goods table").c_str()));
    return row;
}

StringRef Decimal(uint32_t value)
{
    return String::New(std::to_string(value).c_str());
}

Ref<networksendhandler::SendHandler> Sender()
{
    return gamenet::NetworkMgr::m_pSend;
}

// The price the slot shows: half of moneyValue for any discounted goods.
float ShownPrice(Ref<msg::ShopItem> goods, Ref<ConfigsData::TxtShopData> row)
{
    // The float keeps the half of an odd price: 15 at a discount gives 7.5, so a balance of 7 is
    // too small and 8 is enough.
    return goods->get_Discount() != 0 ? float(row->moneyValue) * 0.5f : float(row->moneyValue);
}

void HookClick(Ref<uikit::UIButton> button, Ref<EventDelegate::Callback> callback)
{
    if (Object::op_Implicit(button))
        EventDelegate::Add(button->onClick, callback);
}

// Selects the entered shop and asks for the three, the selected one first.
void OpenShop(Ref<UIShop> screen, uint32_t id, Ref<uikit::UIToggle> toggle, std::initializer_list<uint32_t> order)
{
    // Set before the requests go out, because Init uses this id to choose which shop's answer to
    // draw.
    screen->curShopDataId = id;
    if (Object::op_Implicit(toggle))
        toggle->set_value(true);
    for (uint32_t shop : order)
        screen->SendShopMsg(shop);
}

Ref<UIShopItemMsg::clickDelegate> SlotClick(Ref<UIShop> screen)
{
    return UIShopItemMsg::clickDelegate::New<&UIShop::EventClick>(screen);
}
}

void UIShop::Awake()
{
    // Set before registration, so code reached through RegisterUI can already find the screen
    // here.
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIShop::StartBody()
{
    UIBase::StartBody();
    // The delegate is kept in a field because OnDestroy must hand the same one back to remove it.
    // It stays added while the screen is merely hidden, so answers can arrive then too.
    m_answers = pelloran::wexa::PacketProc::New<&UIShop::AnsNetWork>(this);
    gamenet::NetworkMgr::AddDelegatePacketProc(m_answers);
    HookClick(bt_goldShop, EventDelegate::Callback::New<&UIShop::OnGoldShop>(this));
    HookClick(bt_silverShop, EventDelegate::Callback::New<&UIShop::OnSilverShop>(this));
    HookClick(bt_arenaShop, EventDelegate::Callback::New<&UIShop::OnArenaShop>(this));
    HookClick(bt_goToRefresh, EventDelegate::Callback::New<&UIShop::OnRefreshUI>(this));
    HookClick(bt_refreshConfirm, EventDelegate::Callback::New<&UIShop::OnRefreshConfirm>(this));
    HookClick(bt_buy, EventDelegate::Callback::New<&UIShop::OnBuy>(this));
    // The end of the slide tween is what enables the three tab buttons, in OnAnim_Finished.
    if (Ref<UIShopAnimation> slide = anim; Object::op_Implicit(slide) && Object::op_Implicit(slide->tw))
        EventDelegate::Add(slide->tw->onFinished, EventDelegate::Callback::New<&UIShop::OnAnim_Finished>(this));
    // Slots know nothing of the screen; each one raises eventClick with its goods, and EventClick
    // does the rest.
    for (int32_t i = 0; i < itemList->Count(); ++i)
        if (Ref<UIShopItemMsg> slot = itemList->Get(i); Object::op_Implicit(slot))
            slot->add_eventClick(SlotClick(this));
}

// Opens the shop named by shopType, which the tab handlers also update. The title and balances are
// set at once, while the slots are filled when the requested data arrives.
void UIShop::OnEnterBody()
{
    UITimer::CheckTime();
    switch (shopType)
    {
    case ShopType::ARENA:
        OpenShop(this, kArenaShopId, tg_arenaShop, {kArenaShopId, kGoldShopId, kSilverShopId});
        SetArenaShop();
        break;
    case ShopType::GOLD:
        OpenShop(this, kGoldShopId, tg_goldShop, {kGoldShopId, kSilverShopId, kArenaShopId});
        SetGoldShop();
        break;
    case ShopType::SILVER:
        OpenShop(this, kSilverShopId, tg_silverShop, {kSilverShopId, kGoldShopId, kArenaShopId});
        SetSilverShop();
        break;
    default: break;
    }
    // Setting the toggle or sending may have run handlers that closed the screen, so it is tested
    // before the timer is touched.
    if (!Object::op_Implicit(this))
        return;
    // Cancelling first keeps a second entry from leaving two timers running. The string must match
    // the method name UpdateTime.
    CancelInvoke(u"UpdateTime"_managed);
    InvokeRepeating(u"UpdateTime"_managed, 0.0f, 1.0f);
}

void UIShop::OnExitBody()
{
    CancelInvoke(u"UpdateTime"_managed);
}

void UIShop::OnDestroy()
{
    // Removed before the fields are cleared, so no later packet reaches a destroyed screen.
    if (m_answers.Get() != nullptr)
        gamenet::NetworkMgr::DelDelegatePacketProc(m_answers);
    m_answers = nullptr;
    CancelInvoke(u"UpdateTime"_managed);
    UnRegisterSelf();
    // Cleared only if it still points here; a newer screen may already have put itself in
    // instance.
    if (Ref<UIShop> loaded = instance; loaded.Get() == this)
        instance = nullptr;
    SetNull();
}

void UIShop::SetNull()
{
    bt_silverShop = bt_goldShop = bt_arenaShop = bt_goToRefresh = bt_buy = bt_refreshConfirm = nullptr;
    curShopItem = nullptr;
    curShopData = nullptr;
    lb_refreshTime = lb_title = lb_silver = lb_gold = lb_reputation = lb_refreshLabel = nullptr;
    tg_silverShop = tg_goldShop = tg_arenaShop = nullptr;
    itemMsg = nullptr;
    go_refresh = nullptr;
    anim = nullptr;
}

// A tab switch draws from data already held and sends no request. curShopDataId must change before
// Init, which looks the shop up again by that id; the gold and arena handlers follow the same
// order.
void UIShop::OnSilverShop()
{
    SetSilverShop();
    SetCurShopData(kSilverShopId);
    curShopDataId = kSilverShopId;
    Init();
}

void UIShop::OnGoldShop()
{
    SetGoldShop();
    SetCurShopData(kGoldShopId);
    curShopDataId = kGoldShopId;
    Init();
}

void UIShop::OnArenaShop()
{
    SetArenaShop();
    SetCurShopData(kArenaShopId);
    curShopDataId = kArenaShopId;
    Init();
}

namespace
{
// The silver and gold shops show the same balances and restock, under their own titles.
void ShowCurrencyShop(UIShop& shop, StringRef title, UIShop::ShopType type)
{
    SetLabelText(shop.lb_title, title);
    shop.shopType = type;
    ShowPart(shop.lb_silver, true);
    ShowPart(shop.lb_reputation, false);
    shop.UpdateGold();
    shop.UpdateSilver();
    ShowPart(shop.bt_goToRefresh, true);
    ShowPart(shop.lb_refreshTime, true);
}
}

void UIShop::SetSilverShop()
{
    ShowCurrencyShop(*this, u"银币商店"_managed, ShopType::SILVER);
}

void UIShop::SetGoldShop()
{
    ShowCurrencyShop(*this, u"金币商店"_managed, ShopType::GOLD);
}

// The arena tab shows reputation and gold, and hides silver, the restock button and the countdown.
void UIShop::SetArenaShop()
{
    SetLabelText(lb_title, u"声望商店"_managed);
    shopType = ShopType::ARENA;
    ShowPart(bt_goToRefresh, false);
    ShowPart(lb_refreshTime, false);
    ShowPart(lb_reputation, true);
    UpdateReputation();
    UpdateGold();
    ShowPart(lb_silver, false);
}

void UIShop::UpdateGold()
{
    RecordCall("UIShop.UpdateGold");
    SetLabelText(lb_gold, UIMethod::SetNum(Gold()));
}

void UIShop::UpdateSilver()
{
    RecordCall("UIShop.UpdateSilver");
    SetLabelText(lb_silver, UIMethod::SetNum(Silver()));
}

void UIShop::UpdateReputation()
{
    RecordCall("UIShop.UpdateReputation");
    SetLabelText(lb_reputation, UIMethod::SetNum(Reputation()));
}

// Takes the first held shop with this id. With no shop data or no match, curShopData is left as it
// was.
void UIShop::SetCurShopData(uint32_t id)
{
    Ref<msg::Shop> shops = UIGlobal::shop;
    ListOf<msg::ShopData> data = shops.Get() != nullptr ? shops->get_Data() : nullptr;
    for (int32_t i = 0; data.Get() != nullptr && i < data->Count(); ++i)
        if (Ref<msg::ShopData> shop = data->Get(i); shop.Get() != nullptr && shop->get_Id() == id)
        {
            curShopData = shop;
            return;
        }
}

// Does nothing without a send handler. The reply comes later as a packet with id kShopDataAnswer.
void UIShop::SendShopMsg(uint32_t id)
{
    if (Ref<networksendhandler::SendHandler> send = Sender(); send.Get() != nullptr)
        send->SEND_CG_REQ_SHOP_DATA(id);
}

// Redraws the slots from the shop that curShopDataId names. The colour frames are all hidden first
// and a slot's own Init shows its frame again, so a slot that gets no goods stays without one.
void UIShop::Init()
{
    for (int32_t i = 0; i < itemList->Count(); ++i)
        if (Ref<UIShopItemMsg> slot = itemList->Get(i); Object::op_Implicit(slot) && Object::op_Implicit(slot->itemMsg))
            ShowPart(slot->itemMsg->sp_color, false);
    // Looked up on each redraw, since AnsNetWork may have replaced the ShopData object that
    // curShopData pointed to.
    SetCurShopData(curShopDataId);
    Ref<msg::ShopData> shop = curShopData;
    ListOf<msg::ShopItem> goods = shop.Get() != nullptr ? shop->get_Items() : nullptr;
    for (int32_t g = 0; goods.Get() != nullptr && g < goods->Count(); ++g)
    {
        Ref<msg::ShopItem> entry = goods->Get(g);
        if (entry.Get() == nullptr)
            continue;
        for (int32_t i = 0; i < itemList->Count(); ++i)
        {
            Ref<UIShopItemMsg> slot = itemList->Get(i);
            // Goods find their place by slot number, not by list position: goods with slot 3 go to
            // the entry whose slot field is 3, wherever it stands in itemList.
            if (!Object::op_Implicit(slot) || uint32_t(slot->slot) != entry->get_Slot())
                continue;
            slot->shopItem = entry;
            slot->Init();
            break;
        }
        // A slot's fill may run handlers that close the screen.
        if (!Object::op_Implicit(this))
            return;
    }
}

// Opens the buy box for clicked goods. A Flag of 1 means they can be bought; any other value gives
// the sold-out tip and leaves the box alone.
void UIShop::EventClick(Ref<msg::ShopItem> item)
{
    if (item.Get() == nullptr)
        return;
    if (item->get_Flag() != 1)
    {
        ShowCommonTip(u"该商品已售完,请选择其他商品购买"_managed);
        return;
    }
    Ref<ConfigsData::TxtShopData> row = GoodsRow(item);
    Ref<UIBox_ItemMsg> box = itemMsg;
    // Both are checked before Show, so the box never opens for goods that have no table row.
    if (row.Get() == nullptr || !Object::op_Implicit(box))
        return;
    box->Show();
    // OnBuy and AnsNetWork read this later; it is the only link from the box to the chosen goods.
    curShopItem = item;
    box->itemId = row->itemId;
    uint32_t held = 0;
    Ref<msg::ItemData> bag = UIGlobal::itemData;
    ListOf<msg::Item> items = bag.Get() != nullptr ? bag->get_Items() : nullptr;
    // The count comes from the first bag entry with this item id, and stays 0 if there is none.
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
        if (Ref<msg::Item> have = items->Get(i); have.Get() != nullptr && have->get_ItemId() == row->itemId)
        {
            held = have->get_Num();
            break;
        }
    box->itemNum = held;
    box->Init();
    if (!Object::op_Implicit(box))
        return;
    SetLabelText(box->lb_num, corlib::Concat({u"购买数量："_managed.Get(), Decimal(row->itemValue).Get()}));
    Ref<uikit::UILabel> money = box->lb_sellMoney;
    if (!Object::op_Implicit(money))
        return;
    // The currency wording is written first, and the price is then appended to whatever the label
    // holds.
    switch (row->moneyType)
    {
    case items::kSilver: money->set_text(u"购买所需银币 "_managed); break;
    case items::kGold: money->set_text(u"购买所需金币 "_managed); break;
    case items::kPrestige: money->set_text(u"购买所需竞技声望 "_managed); break;
    default: break;
    }
    // Whole-number halving: 300 at a discount shows 150, and 15 shows 7.
    const uint32_t price = item->get_Discount() != 0 ? row->moneyValue / 2 : row->moneyValue;
    money->set_text(corlib::Concat({money->get_text().Get(), Decimal(price).Get()}));
}

// Checks the goods and the balance, then sends the purchase. Nothing is deducted here; the goods
// change state when the answer reaches AnsNetWork.
void UIShop::OnBuy()
{
    Ref<msg::ShopItem> goods = curShopItem;
    if (goods.Get() == nullptr)
        return;
    // Tested again although EventClick did so, because an answer may have changed the flag while
    // the box was open.
    if (goods->get_Flag() != 1)
    {
        if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
            boxes->CommonTips(kSoldOutTip);
        return;
    }
    Ref<ConfigsData::TxtShopData> row = GoodsRow(goods);
    if (row.Get() == nullptr)
        return;
    // Compared with the price the slot shows; the server decides the charge.
    const float need = ShownPrice(goods, row);
    // Only a balance below the price stops the purchase, so an exact match goes through. A
    // currency other than these three sends nothing.
    switch (row->moneyType)
    {
    case items::kPrestige:
        if (float(Reputation()) < need)
            return ShowCommonTip(u"竞技声望不足"_managed);
        break;
    case items::kGold:
        if (float(Gold()) < need)
            return ShowCommonTip(u"金币不足"_managed);
        break;
    case items::kSilver:
        if (float(Silver()) < need)
        {
            // Too little silver opens the common purchase box for silver, where the other two
            // currencies give just a tip.
            if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
                boxes->CommonBuy(int32_t(UICommonShop::ShopType::SILVER));
            return;
        }
        break;
    default: return;
    }
    for (int32_t i = 0; i < itemList->Count(); ++i)
        if (Ref<UIShopItemMsg> slot = itemList->Get(i); Object::op_Implicit(slot) && uint32_t(slot->slot) == goods->get_Slot())
        {
            // Rewinds the sold-out stamp, so that the slot's Init can play it from the start once
            // the answer marks the goods as sold.
            if (Object::op_Implicit(slot->go_sellAll))
                slot->go_sellAll->ResetToBeginning();
            break;
        }
    Ref<msg::ShopData> shop = curShopData;
    // The server is told the slot and the shop, not the goods id, so curShopData must be the shop
    // the goods belong to.
    if (Ref<networksendhandler::SendHandler> send = Sender(); send.Get() != nullptr && shop.Get() != nullptr)
        send->SEND_CG_REQ_BUY_ITEM(goods->get_Slot(), shop->get_Id());
}

// Shows the restock confirmation and leaves the cost in freshmoney, which OnRefreshConfirm relies
// on.
void UIShop::OnRefreshUI()
{
    if (Object::op_Implicit(go_refresh))
        go_refresh->SetActive(true);
    Ref<msg::ShopData> shop = curShopData;
    const uint32_t ordinal = shop.Get() != nullptr ? shop->get_Fresh() : 0;
    const uint32_t rows = uint32_t(gamedata::TableKeysOf(ConfigsData::cfg_shopFresh.Get()).size());
    // Past the end of the table the last row's price holds: with 5 rows, an ordinal of 7 reads key
    // 5, while the text below still says 7.
    const uint32_t key = ordinal > rows ? rows : ordinal;
    if (Ref<ConfigsData::TxtShopFresh> cost = gamedata::TableRowOf(ConfigsData::cfg_shopFresh.Get(), key); cost.Get() != nullptr)
    {
        // Each shop has its own price column. The arena shop has none here, and SetArenaShop hides
        // the restock button.
        if (curShopDataId == kSilverShopId)
            freshmoney = cost->silverShop;
        else if (curShopDataId == kGoldShopId)
            freshmoney = cost->goldShop;
    }
    const std::string text = "当日第" + std::to_string(ordinal) + "次刷新限购需要\n金币：" + std::to_string(freshmoney) + "\n你确定要刷新吗？";
    SetLabelText(lb_refreshLabel, String::New(text.c_str()));
}

// An exact balance is enough. The window stays open until the new shop data arrives and AnsNetWork
// closes it.
void UIShop::OnRefreshConfirm()
{
    if (Gold() < freshmoney)
        return ShowCommonTip(u"金币不足"_managed);
    if (Ref<networksendhandler::SendHandler> send = Sender(); send.Get() != nullptr)
        send->SEND_CG_REQ_FRESH_SHOP(curShopDataId);
}

// Runs once a second while the screen is open and shows the time left until the restock. It works
// from server time, so the player's own clock setting has no part in the subtraction.
void UIShop::UpdateTime()
{
    Ref<msg::ShopData> shop = curShopData;
    if (shop.Get() == nullptr)
        return;
    corlib::DateTime now = UITimer::ServerTime;
    // The tick difference is divided down to whole seconds, dropping any fraction.
    const int64_t left = (UITimer::TimeChange(shop->get_Time()).get_Ticks() - now.get_Ticks()) / corlib::kTicksPerSecond;
    // At zero the timer cancels itself; AnsNetWork starts it again when new data for the shown
    // shop comes in.
    if (left <= 0)
    {
        SetLabelText(lb_refreshTime, u"限购物品刷新时间 00:00:00"_managed);
        CancelInvoke(u"UpdateTime"_managed);
        return;
    }
    char clock[48];
    // 3725 seconds left gives 01:02:05. The remainders keep each field to two digits, so in UTF-8
    // the text needs 34 of the 48 bytes: 24 for the characters, 9 for the space and clock, 1 for
    // the terminator.
    std::snprintf(clock, sizeof clock, "限购物品刷新时间 %02lld:%02lld:%02lld", static_cast<long long>(left / 3600 % 24),
                  static_cast<long long>(left / 60 % 60), static_cast<long long>(left % 60));
    SetLabelText(lb_refreshTime, String::New(clock));
}

// Receives packets by id and ignores all but two: the state of one goods entry, and a whole shop's
// data.
void UIShop::AnsNetWork(int32_t id, Ref<corlib::Stream> body)
{
    if (id == kShopItemAnswer)
    {
        Ref<msg::ShopItem> received = msg::ShopItem::Deserialize(body);
        Ref<msg::ShopData> shop = curShopData;
        ListOf<msg::ShopItem> goods = shop.Get() != nullptr ? shop->get_Items() : nullptr;
        for (int32_t i = 0; goods.Get() != nullptr && i < goods->Count(); ++i)
        {
            Ref<msg::ShopItem> entry = goods->Get(i);
            // The answer is matched by slot within the shown shop; a slot that is not there
            // changes nothing.
            if (entry.Get() == nullptr || entry->get_Slot() != received->get_Slot())
                continue;
            // Only the flag is copied, so the held entry keeps its id, discount and slot.
            entry->set_Flag(received->get_Flag());
            if (Ref<msg::ShopItem> open = curShopItem; open.Get() != nullptr)
                open->set_Flag(received->get_Flag());
            Init();
            // Init may have closed the screen, so it is tested before its fields are used.
            if (Object::op_Implicit(this) && Object::op_Implicit(itemMsg))
                itemMsg->Hide();
            return;
        }
        return;
    }
    if (id != kShopDataAnswer)
        return;
    Ref<msg::ShopData> received = msg::ShopData::Deserialize(body);
    Ref<msg::Shop> shops = UIGlobal::shop;
    // The first answer creates the shared container, and the list below likewise, so later answers
    // find both in place.
    if (shops.Get() == nullptr)
        UIGlobal::shop = shops = tavrec::vm::New<msg::Shop>();
    ListOf<msg::ShopData> data = shops->get_Data();
    if (data.Get() == nullptr)
    {
        data = tavrec::vm::New<corlib::List<Ref<msg::ShopData>>>();
        shops->set_Data(data);
    }
    bool replaced = false;
    for (int32_t i = 0; i < data->Count() && !replaced; ++i)
        if (Ref<msg::ShopData> held = data->Get(i); held.Get() != nullptr && held->get_Id() == received->get_Id())
        {
            // New data takes the old entry's position, and Add runs only for an id not yet held.
            // This keeps one entry per shop however often it is requested.
            data->Set(i, received);
            replaced = true;
        }
    if (!replaced)
        data->Add(received);
    // Runs for any shop's answer, but draws the one selected by curShopDataId.
    Init();
    if (!Object::op_Implicit(this))
        return;
    // A countdown that reached zero starts again from the shown shop's new restock time.
    if (received->get_Id() == curShopDataId && get_gameObject()->get_activeInHierarchy())
    {
        CancelInvoke(u"UpdateTime"_managed);
        InvokeRepeating(u"UpdateTime"_managed, 0.0f, 1.0f);
    }
    // Closes the confirmation window only when the network manager's current message id is the
    // restock request, so ordinary loads leave it open.
    if (gamenet::NetworkMgr::msgId == kFreshShopRequest && Object::op_Implicit(go_refresh))
        if (Ref<UIWindowAnimation> window = go_refresh->GetComponent<UIWindowAnimation>(); Object::op_Implicit(window))
            window->OnClose();
}

void UIShop::OnAnim_Finished()
{
    for (Ref<uikit::UIButton> tab : {bt_silverShop.Get(), bt_goldShop.Get(), bt_arenaShop.Get()})
        if (Object::op_Implicit(tab))
            tab->set_isEnabled(true);
}

// Fills one slot from shopItem, which UIShop::Init sets just before the call. Without goods or a
// table row it returns early and leaves the slot as it was.
void UIShopItemMsg::Init()
{
    Ref<msg::ShopItem> goods = shopItem;
    Ref<ConfigsData::TxtShopData> row = GoodsRow(goods);
    if (row.Get() == nullptr)
        return;
    if (Ref<UIItemBase> item = itemMsg; Object::op_Implicit(item))
    {
        ShowPart(item->sp_color, true);
        item->itemId = row->itemId;
        item->itemNum = row->itemValue;
        item->Init();
        // Filling the item may run handlers that destroy this slot, so it is tested before its
        // other fields are used.
        if (!Object::op_Implicit(this))
            return;
    }
    const bool discounted = goods->get_Discount() != 0;
    // A discounted price goes through float to keep its half: a moneyValue of 15 is passed on as
    // 7.5.
    SetLabelText(lb_money, discounted ? FloatText(float(row->moneyValue) * 0.5f) : Decimal(row->moneyValue));
    ShowPart(go_discount, discounted);
    // Currencies are items too: moneyType is looked up in the item data, and that row's Icon names
    // the sprite.
    if (Ref<ConfigsData::ItemDateTxt> currency = ConfigsData::GetItemData(row->moneyType);
        currency.Get() != nullptr && Object::op_Implicit(sp_moneyType))
    {
        Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
        UIMethod::SetSpriteFromAtlases(sp_moneyType, Object::op_Implicit(atlases) ? atlases->itemAtlas : nullptr, currency->Icon);
    }
    if (row->needVip != 0)
        SetLabelText(lb_vip, corlib::Concat({u"Vip"_managed.Get(), Decimal(row->needVip).Get()}));
    const bool gold = row->moneyType == items::kGold;
    ShowPart(go_vipShop, gold);
    ShowPart(go_noVipShop, !gold);
    // This comes after the Vip text above and blanks it, so only goods priced in gold keep a Vip
    // label.
    if (!gold)
        SetLabelText(lb_vip, u""_managed);
    if (Ref<uikit::UITweener> stamp = go_sellAll; Object::op_Implicit(stamp))
    {
        if (goods->get_Flag() == 1)
        {
            // Goods that can be bought have the stamp shrunk to nothing and switched off;
            // otherwise it is switched on before its tween plays.
            stamp->get_transform()->set_localScale(ovrinengine::Vector3{0.0f, 0.0f, 0.0f});
            stamp->get_gameObject()->SetActive(false);
        }
        else
        {
            stamp->get_gameObject()->SetActive(true);
            stamp->PlayForward();
        }
    }
}

void UIShopItemMsg::OnClick()
{
    Ref<msg::ShopItem> goods = shopItem;
    // Goods with id 0 are treated like an empty slot, so the click goes no further.
    if (goods.Get() == nullptr || goods->get_Id() == 0)
        return;
    if (Ref<clickDelegate> handlers = eventClick; handlers.Get() != nullptr)
        handlers->Invoke(goods);
}

// Drops the slot's references to its goods and widgets, so a destroyed slot does not keep them
// alive.
void UIShopItemMsg::OnDestroy()
{
    shopItem = nullptr;
    go_vipShop = go_noVipShop = nullptr;
    sp_moneyType = nullptr;
    lb_money = lb_vip = nullptr;
    go_sellAll = nullptr;
    itemMsg = nullptr;
    go_discount = nullptr;
}
}
