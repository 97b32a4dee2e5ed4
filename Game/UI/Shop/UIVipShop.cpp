/*
 * Runs a shop screen with three panels, for VIP level, paying and goods, together with the
 * clickable goods row it fills its grid with. Data comes in two ways: the player's VIP record,
 * gold and silver are read directly from the shared player data, while goods lists are requested
 * from the server and drawn once the answer arrives in AnsNetWork. uiType and shopType hold the
 * page and sub-tab the player wants; they are set before a request goes out and compared with the
 * answer, which is dropped if the player has moved on. Clicking a row stores its goods in
 * curECShop, and OnBuy later buys from there. The answer handler added in StartBody has to be
 * removed in OnDestroy.
 */
#include "Game/UI/Shop/UIVipShop.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/ECShop.tav.h"
#include "Game/Msg/Classes/ECShopDatas.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/Msg/Classes/VipPrize.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Popups/UIBox_ItemMsg.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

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
// The first two ids are matched against incoming packets in AnsNetWork; the third goes out from
// OnFrist.
constexpr int32_t kGoodsAnswer = 188, kGiftPackAnswer = 79, kFirstGiftRequest = 189;
// These go out as the type of a goods request and are compared with the type in the answer, so
// both directions must use the same values.
constexpr uint32_t kGoldGoods = 2, kFirstGiftGoods = 1;
// Upper end of Init's search for the next unclaimed gift pack; packs count from 1.
constexpr uint32_t kVipGiftPacks = 15;

Ref<msg::PlayerData> VipPlayer()
{
    return UIGlobal::playerdata;
}

Ref<msg::VipInfo> VipRecord()
{
    // Until player data exists this returns null, which Init reads as level 0 with nothing paid.
    Ref<msg::PlayerData> player = VipPlayer();
    return player.Get() != nullptr ? player->get_Vip() : nullptr;
}

uint32_t VipGold()
{
    Ref<msg::PlayerData> player = VipPlayer();
    return player.Get() != nullptr ? player->get_Gold() : 0;
}

// The VIP table's row of a level; a level the table lacks is logged once.
Ref<ConfigsData::TxtVip> VipRow(uint32_t lv)
{
    Ref<ConfigsData::TxtVip> row = gamedata::TableRowOf(ConfigsData::cfg_vip.Get(), lv);
    static std::set<uint32_t> logged;
    // insert().second is true the first time a level is added, so repeated refreshes with the same
    // absent level write one error line.
    if (row.Get() == nullptr && logged.insert(lv).second)
        gamelogin::Debuger::LogError(String::New(("UIVipShop: VIP level " + std::to_string(lv) + " is not in the VIP table").c_str()));
    return row;
}

uint32_t VipNeed(uint32_t lv)
{
    // An absent row counts as a need of 0, so callers get a number without checking for null.
    Ref<ConfigsData::TxtVip> row = VipRow(lv);
    return row.Get() != nullptr ? row->needGlod : 0;
}

StringRef VipDecimal(int64_t value)
{
    // The 64-bit parameter holds both unsigned 32-bit amounts, such as gold above 2147483647, and
    // negative differences without changing them.
    return String::New(std::to_string(value).c_str());
}

void VipEnable(Ref<uikit::UIButton> button, bool enabled)
{
    if (Object::op_Implicit(button))
        button->set_isEnabled(enabled);
}

void VipHook(Ref<uikit::UIButton> button, Ref<EventDelegate::Callback> callback)
{
    if (Object::op_Implicit(button))
        EventDelegate::Add(button->onClick, callback);
}

void AskGoods(uint32_t type, uint32_t stype)
{
    // Without a send handler the request is dropped silently; the page then stays as it is,
    // because the goods panels are switched by the answer.
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_REQ_ANS_ECSHOP_DATA(type, stype);
}

// The goods item's table row; goods whose item the table lacks are left out, logged once.
Ref<ConfigsData::ItemDateTxt> GoodsItem(Ref<msg::ECShop> goods)
{
    // The goods reference is used without a check, so callers must rule out null first, as
    // InitShop and UIPayItemMsg::Init do.
    static std::set<uint32_t> logged;
    Ref<ConfigsData::ItemDateTxt> item = gamedata::TableRowOf(ConfigsData::cfg_ItemData.Get(), goods->get_ItemId());
    if (item.Get() == nullptr && logged.insert(goods->get_ItemId()).second)
        gamelogin::Debuger::LogError(String::New(("UIVipShop: goods item " + std::to_string(goods->get_ItemId()) + " is not in the item table").c_str()));
    return item;
}

// The goods by ascending Post.
void SortByPost(ListOf<msg::ECShop> goods)
{
    // Pairs each Post with its old index. Posts 30, null, 10 give (30,0), (0,1), (10,2) and so the
    // order 1, 2, 0: a null entry counts as Post 0, moves to the front and is skipped later by
    // InitShop.
    std::vector<std::pair<uint32_t, int32_t>> keys;
    for (int32_t i = 0; i < goods->Count(); ++i)
    {
        Ref<msg::ECShop> entry = goods->Get(i);
        keys.emplace_back(entry.Get() != nullptr ? entry->get_Post() : 0, i);
    }
    // Compares Post alone, so goods that share a Post come out in no guaranteed order.
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The new order is built in a second list, because writing into goods while still reading from
    // it would overwrite entries not yet moved.
    auto sorted = tavrec::vm::New<corlib::List<Ref<msg::ECShop>>>();
    for (const auto& [post, at] : keys)
        sorted->Add(goods->Get(at));
    // The caller's list object is refilled in place; its length does not change, so existing
    // indices are set rather than entries added.
    for (int32_t i = 0; i < sorted->Count(); ++i)
        goods->Set(i, sorted->Get(i));
}

void ShowPanels(UIVipShop& screen, bool pay, bool shop, bool vip)
{
    // The callers here pass exactly one true, which keeps the three panels mutually exclusive.
    ShowPart(screen.go_pay, pay);
    ShowPart(screen.go_shop, shop);
    ShowPart(screen.go_vip, vip);
}
}

void UIVipShop::Awake()
{
    // OnDestroy takes this reference back, but only if it still points to this screen.
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIVipShop::StartBody()
{
    UIBase::StartBody();
    // The delegate is kept in a member because OnDestroy must hand the same one back to remove it
    // from the network manager.
    m_answers = pelloran::wexa::PacketProc::New<&UIVipShop::AnsNetWork>(this);
    gamenet::NetworkMgr::AddDelegatePacketProc(m_answers);
    VipHook(bt_getGift, EventDelegate::Callback::New<&UIVipShop::OnGet>(this));
    // The four buttons share one handler, which tells them apart by UIButton::current. A new main
    // tab needs both an entry here and a branch in OnChange.
    for (Ref<uikit::UIButton> tab : {bt_pay.Get(), bt_pay2.Get(), bt_shop.Get(), bt_vip.Get()})
        VipHook(tab, EventDelegate::Callback::New<&UIVipShop::OnChange>(this));
    // Same arrangement for the sub-tabs, with OnChangeShop choosing the ShopType.
    for (Ref<uikit::UIButton> tab : {bt_hero.Get(), bt_eq.Get(), bt_gem.Get(), bt_other.Get()})
        VipHook(tab, EventDelegate::Callback::New<&UIVipShop::OnChangeShop>(this));
    VipHook(bt_frist, EventDelegate::Callback::New<&UIVipShop::OnFrist>(this));
    VipHook(bt_buy, EventDelegate::Callback::New<&UIVipShop::OnBuy>(this));
}

void UIVipShop::OnEnterBody()
{
    // The VIP texts and the balances are filled on entry whichever page opens, since they need no
    // server answer.
    Init();
    UpdataGold();
    UpdataSilver();
    // A page set before entry gets its goods requested here. The VIP page needs no request,
    // because Init has already filled it.
    if (uiType == Type::SHOP)
        AskGoods(kGoldGoods, 1);
    else if (uiType == Type::PAY)
        AskGoods(kFirstGiftGoods, 1);
    SetTypeButton();
    SetStypeButton();
}

void UIVipShop::OnExitBody()
{
    // Puts the screen back to the VIP page with the HERO sub-tab, so the next entry starts there
    // unless uiType is changed in between.
    shopType = ShopType::HERO;
    uiType = Type::VIP;
    DestroyGridRows(shopMsgList);
    ShowPanels(*this, false, false, true);
    // InitPay builds its reward rows only while go_items is empty, so clearing the rows here is
    // what lets them be built again on a later visit.
    DestroyGridRows(go_items);
}

void UIVipShop::OnDestroy()
{
    UnRegisterSelf();
    // Another instance may have replaced this one in the meantime; clearing the reference
    // unconditionally would lose the newer screen.
    if (Ref<UIVipShop> loaded = instance; loaded.Get() == this)
        instance = nullptr;
    // Must run before m_answers is cleared, as the delegate is needed to find the registration.
    // Left registered, it would still call AnsNetWork on a destroyed screen.
    if (m_answers.Get() != nullptr)
        gamenet::NetworkMgr::DelDelegatePacketProc(m_answers);
    m_answers = nullptr;
    SetNull();
}

void UIVipShop::SetNull()
{
    // Drops the references to widgets and to the chosen goods. With curECShop null, a late OnBuy
    // returns without sending.
    sl_vipExp = nullptr;
    lb_vipLv = lb_giftName = lb_getLv = lb_nextNeed = lb_info = lb_Lv = lb_gold = lb_silver = nullptr;
    bt_pay = bt_shop = bt_vip = bt_pay2 = bt_getGift = bt_frist = bt_buy = bt_recButton = nullptr;
    bt_eq = bt_hero = bt_gem = bt_other = nullptr;
    go_curPay = go_curShop = go_curVip = go_item = go_hasGet = go_shop = go_vip = go_pay = go_shopMsg = go_four = nullptr;
    go_curEq = go_curHero = go_curGem = go_curOther = go_oldEq = go_oldHero = go_oldGem = go_oldOther = nullptr;
    itemGrid = shopGrid = nullptr;
    svPanel = nullptr;
    popItemMsg = nullptr;
    curECShop = nullptr;
}

void UIVipShop::Init()
{
    RecordCall("UIVipShop.Init");
    // The level, paid amount and claimed flags below all come from this one record, each falling
    // back to 0 when it is null.
    Ref<msg::VipInfo> vip = VipRecord();
    const uint32_t lv = vip.Get() != nullptr ? vip->get_Lv() : 0;
    const float rmb = vip.Get() != nullptr ? vip->get_Rmb() : 0.0f;
    // Only below the top level is there a next level to measure against; at the top the bar is
    // simply full.
    if (lv < UIConstValue::get_MaxVipLv())
    {
        // Needs are running totals, not steps. With a need of 100 for this level, 300 for the next
        // and 150 paid, the span is 200, the bar stands at 50 / 200 = 0.25 and 150 remain.
        const uint32_t need = VipNeed(lv), next = VipNeed(lv + 1);
        const uint32_t span = next - need;
        // A span of 0 (a table without a step) reads as reached.
        const float progress = span != 0 ? (rmb - float(need)) / float(span) : 1.0f;
        if (Object::op_Implicit(sl_vipExp))
            sl_vipExp->set_value(progress);
        // The whole yuan topped up, held in range: the amount is the server's.
        const double whole = std::isfinite(rmb) ? std::clamp(std::trunc(double(rmb)), double(INT32_MIN), double(INT32_MAX)) : 0.0;
        // The fraction is cut from the paid amount, so 150.9 paid towards 300 shows 150 left. The
        // subtraction is done in 64 bits because 300 minus the lowest clamped value would not fit
        // in 32.
        const int64_t rest = int64_t(int32_t(next)) - int64_t(whole);
        SetLabelText(lb_nextNeed, corlib::Concat({u"再充值"_managed.Get(), VipDecimal(rest).Get(), u"元，可成为"_managed.Get(),
                                                  UIConstValue::get_Yellow().Get(), u"VIP"_managed.Get(), VipDecimal(lv + 1).Get()}));
    }
    else
    {
        if (Object::op_Implicit(sl_vipExp))
            sl_vipExp->set_value(1.0f);
        SetLabelText(lb_nextNeed, u"您达到当前最高的等级"_managed);
    }
    SetLabelText(lb_vipLv, VipDecimal(lv));

    const uint32_t claimed = vip.Get() != nullptr ? vip->get_LvPrize() : 0;
    // 0 means no pack is left to claim. The loop stops at the lowest pack whose flag reads 0: with
    // packs 1 and 2 claimed and 3 not, lvPrize becomes 3, even if later packs are flagged.
    lvPrize = 0;
    for (uint32_t i = 1; i <= kVipGiftPacks && lvPrize == 0; ++i)
        if (UIMethod::GetBinary(claimed, int32_t(i)) == 0)
            lvPrize = int32_t(i);
    if (lvPrize != 0)
    {
        // The pack is named even when it is out of reach: at level 2 with pack 3 next, the labels
        // speak of VIP3 while the button stays disabled.
        VipEnable(bt_getGift, lv >= uint32_t(lvPrize));
        SetLabelText(lb_getLv, corlib::Concat({u"达到VIP"_managed.Get(), VipDecimal(lvPrize).Get(), u"可以领取"_managed.Get()}));
        SetLabelText(lb_giftName, corlib::Concat({u"VIP"_managed.Get(), VipDecimal(lvPrize).Get(), u"充值大礼包"_managed.Get()}));
    }
    else
    {
        SetLabelText(lb_getLv, u"已领取所有的VIP礼包"_managed);
        SetLabelText(lb_giftName, u""_managed);
        // Disabling the button here keeps OnGet from being clicked while lvPrize is 0.
        VipEnable(bt_getGift, false);
    }

    Ref<ConfigsData::TxtVip> row = VipRow(lv);
    // Without a row the level label, the privilege text and go_four keep what they showed before;
    // the bar and gift parts above are already updated.
    if (row.Get() == nullptr)
        return;
    SetLabelText(lb_Lv, VipDecimal(lv));
    auto green = [](uint32_t value) {
        // Opens the colour tag without closing it; the literal that follows each use has to begin
        // with [-], or the green would run on into the rest of the text.
        return std::string("[00ff66]") + std::to_string(value);
    };
    const std::string info = "1.累计充值" + green(row->needGlod) + "[-]元即可享受VIP" + std::to_string(lv) + "特权\n2.每天可购买体力" +
                             green(row->buyPowerTime) + "[-]次\n3.每天可购买银币" + green(row->buySilverTime) +
                             "[-]次\n4.每天可购买试炼挑战" + green(row->buyChallengeTime) + "[-]次\n5.竞技场回复次数最大值为" +
                             green(row->buyArenaTime) + "[-]次\n6.通缉令回复次数最大值为" + green(row->buyWantedTime) + "[-]次\n";
    StringRef text = String::New(info.c_str());
    // A null and an empty description are treated alike: nothing is appended and go_four is
    // hidden.
    const bool extra = row->desc.Get() != nullptr && row->desc->length != 0;
    if (extra)
        text = corlib::Concat({text.Get(), u"4."_managed.Get(), row->desc.Get()});
    SetLabelText(lb_info, text);
    ShowPart(go_four, extra);
}

void UIVipShop::UpdataGold()
{
    RecordCall("UIVipShop.UpdataGold");
    // Reads the current balance at the time of the call, so it must be called again after gold
    // changes. No player shows as 0.
    SetLabelText(lb_gold, VipDecimal(VipGold()));
}

void UIVipShop::UpdataSilver()
{
    RecordCall("UIVipShop.UpdataSilver");
    Ref<msg::PlayerData> player = VipPlayer();
    // Silver goes through UIMethod::SetNum for its text, unlike gold, which is printed as a plain
    // number.
    SetLabelText(lb_silver, UIMethod::SetNum(player.Get() != nullptr ? player->get_Silver() : 0));
}

void UIVipShop::SetFristGift()
{
    RecordCall("UIVipShop.SetFristGift");
    Ref<msg::PlayerData> player = VipPlayer();
    // 0 hides both parts, 1 offers the button and 2 shows the claimed mark instead. Other values
    // leave both as they are, and no player counts as 0.
    switch (player.Get() != nullptr ? player->get_FirstGift() : 0)
    {
    case 0: ShowPart(bt_frist, false), ShowPart(go_hasGet, false); break;
    case 1: ShowPart(bt_frist, true), ShowPart(go_hasGet, false); break;
    case 2: ShowPart(bt_frist, false), ShowPart(go_hasGet, true); break;
    default: break;
    }
}

namespace
{
// A tab's button disabled and its current marker shown while it is the chosen one; the other
// marker of a sub-tab the reverse.
void MarkTab(Ref<uikit::UIButton> tab, Ref<GameObject> current, Ref<GameObject> other, bool chosen)
{
    // The chosen tab's button is disabled, so pressing it again cannot repeat its request.
    VipEnable(tab, !chosen);
    ShowPart(current, chosen);
    ShowPart(other, !chosen);
}
}

void UIVipShop::SetTypeButton()
{
    // An unexpected page value leaves the tabs as last drawn instead of marking none of them as
    // chosen.
    if (uiType != Type::PAY && uiType != Type::SHOP && uiType != Type::VIP)
        return;
    MarkTab(bt_pay, go_curPay, nullptr, uiType == Type::PAY);
    MarkTab(bt_shop, go_curShop, nullptr, uiType == Type::SHOP);
    MarkTab(bt_vip, go_curVip, nullptr, uiType == Type::VIP);
}

void UIVipShop::SetStypeButton()
{
    // The four sub-tabs occupy the values 1 to 4; outside that range the buttons and markers are
    // left alone.
    const int32_t current = int32_t(shopType);
    if (current < 1 || current > 4)
        return;
    MarkTab(bt_hero, go_curHero, go_oldHero, shopType == ShopType::HERO);
    MarkTab(bt_gem, go_curGem, go_oldGem, shopType == ShopType::GEM);
    MarkTab(bt_eq, go_curEq, go_oldEq, shopType == ShopType::EQ);
    MarkTab(bt_other, go_curOther, go_oldOther, shopType == ShopType::OTHER);
}

void UIVipShop::OnChange()
{
    // UIButton::current identifies the button whose click is being handled, so this method makes
    // sense only as a click handler; called without a current button it does nothing.
    Ref<uikit::UIButton> pressed = uikit::UIButton::current;
    if (!Object::op_Implicit(pressed))
        return;
    if (pressed.Get() == bt_pay.Get() || pressed.Get() == bt_pay2.Get())
    {
        // The page is set before the request, because AnsNetWork accepts an answer only if it
        // matches uiType. The panel itself changes later, in InitPay, so the old one stays visible
        // while waiting.
        uiType = Type::PAY;
        AskGoods(kFirstGiftGoods, 1);
    }
    else if (pressed.Get() == bt_shop.Get())
    {
        uiType = Type::SHOP;
        // Asks for the sub-tab chosen last, so going to another page and back keeps the player's
        // place.
        AskGoods(kGoldGoods, uint32_t(shopType));
    }
    else if (pressed.Get() == bt_vip.Get())
    {
        uiType = Type::VIP;
        // This page waits for no answer, so its panel is shown at once.
        ShowPanels(*this, false, false, true);
    }
    else
        return;
    SetTypeButton();
}

void UIVipShop::OnChangeShop()
{
    Ref<uikit::UIButton> pressed = uikit::UIButton::current;
    if (!Object::op_Implicit(pressed))
        return;
    if (pressed.Get() == bt_hero.Get())
        shopType = ShopType::HERO;
    else if (pressed.Get() == bt_gem.Get())
        shopType = ShopType::GEM;
    else if (pressed.Get() == bt_eq.Get())
        shopType = ShopType::EQ;
    else if (pressed.Get() == bt_other.Get())
        shopType = ShopType::OTHER;
    else
        return;
    // shopType goes out as the subtype and is compared again on return. If the player presses hero
    // and then gem quickly, the hero answer no longer matches and is ignored.
    AskGoods(kGoldGoods, uint32_t(shopType));
    SetStypeButton();
}

void UIVipShop::OnGet()
{
    // Claims the pack Init found last. lvPrize is not advanced here, so Init has to run again
    // before the next pack is offered.
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_VIP_PRIZE(2, uint32_t(lvPrize));
}

void UIVipShop::OnFrist()
{
    // This request carries nothing but its message id.
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_MSGID(kFirstGiftRequest);
}

void UIVipShop::EventClick(Ref<msg::ECShop> shop)
{
    if (shop.Get() == nullptr)
        return;
    // Remembered before the popup is looked up, so OnBuy works on the clicked goods even when
    // there is no popup to show.
    curECShop = shop;
    Ref<UIBox_ItemMsg> box = popItemMsg;
    if (!Object::op_Implicit(box))
        return;
    // The item id is handed over before Init() runs. The quantity and price labels are written
    // after it, so nothing in Init() can replace them, and the box is shown last with its texts in
    // place.
    box->itemId = shop->get_ItemId();
    box->Init();
    // The box's fill may run handlers: looked up again.
    box = popItemMsg;
    if (!Object::op_Implicit(box))
        return;
    SetLabelText(box->lb_num, corlib::Concat({u"购买数量："_managed.Get(), VipDecimal(shop->get_Num()).Get()}));
    SetLabelText(box->lb_sellMoney, corlib::Concat({u"购买所需金币："_managed.Get(), VipDecimal(shop->get_Sprice()).Get()}));
    box->get_gameObject()->SetActive(true);
}

void UIVipShop::OnBuy()
{
    Ref<msg::ECShop> goods = curECShop;
    if (goods.Get() == nullptr)
        return;
    // A balance equal to the price is enough: 100 gold buys goods priced 100, while 99 shows the
    // tip and sends nothing.
    if (VipGold() < goods->get_Sprice())
        return ShowCommonTip(u"金币不足"_managed);
    // Sends the id of the goods entry, not its item id. Gold is not reduced here.
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_REQ_ANS_BUY_ECSHOP_ITEM(goods->get_Id());
}

void UIVipShop::AnsNetWork(int32_t id, Ref<corlib::Stream> body)
{
    // Each branch reads the body as its own message type, so the id must be checked before
    // anything is deserialized.
    if (id == kGiftPackAnswer)
    {
        gamelogin::Debuger::Log(u"VipPrize"_managed);
        Ref<msg::VipPrize> answer = msg::VipPrize::Deserialize(body);
        // The result code is the index into this table, so the order of the texts matters: 0 is
        // success and 2 is already claimed. Codes from 4 up show no tip.
        static const char* const kResults[] = {"领取成功", "vip等级不够", "已领取", "数据异常"};
        if (answer->get_Result() < 4)
            ShowCommonTip(String::New(kResults[answer->get_Result()]));
        return;
    }
    if (id != kGoodsAnswer)
        return;
    gamelogin::Debuger::Log(u"ECShopDatas"_managed);
    Ref<msg::ECShopDatas> datas = msg::ECShopDatas::Deserialize(body);
    // An answer may carry no list; it is still passed on, since InitPay ignores its goods and
    // InitShop checks for null.
    if (ListOf<msg::ECShop> goods = datas->get_Datas(); goods.Get() != nullptr)
        SortByPost(goods);
    // Only the list the page shows now: an answer to an earlier page or sub-tab would draw the
    // wrong goods under the current tab.
    if (uiType == Type::PAY && datas->get_Type() == kFirstGiftGoods)
        InitPay(datas);
    else if (uiType == Type::SHOP && datas->get_Type() == kGoldGoods && datas->get_Stype() == uint32_t(shopType))
        InitShop(datas);
}

void UIVipShop::InitPay(Ref<msg::ECShopDatas>)
{
    // The answer's content is not used: its arrival switches the panel, and the rewards come from
    // the local reward table.
    ShowPanels(*this, true, false, false);
    SetFristGift();
    // The rewards are built on the first answer of a visit; later answers reuse the rows, which
    // would otherwise appear twice.
    if (go_items->Count() == 0)
    {
        ListOf<ConfigsData::TxtReward> rewards = UIMethod::GetReward(UIConstValue::frisPayPrizeId, UIMethod::RewardType::OTHER);
        for (int32_t i = 0; rewards.Get() != nullptr && i < rewards->Count(); ++i)
        {
            Ref<ConfigsData::TxtReward> reward = rewards->Get(i);
            if (reward.Get() == nullptr)
                continue;
            // Two outcomes are kept apart: alive turning false ends the whole fill, while a null
            // row with alive still true skips just that reward.
            bool alive = true;
            Ref<UIItemBase> item = AddGridRow<UIItemBase>(this, itemGrid, go_item, go_items, alive);
            if (!alive)
                return;
            if (item.Get() == nullptr)
                continue;
            item->itemId = reward->itemId;
            item->itemNum = reward->num;
            item->Init();
            // Init() may run code that destroys this screen, so its members must not be touched
            // again until this check has passed.
            if (!Object::op_Implicit(this))
                return;
        }
    }
    // Set once after the loop, so the grid is laid out with its rows in place.
    if (Object::op_Implicit(itemGrid))
        itemGrid->repositionNow = true;
}

void UIVipShop::InitShop(Ref<msg::ECShopDatas> datas)
{
    // Puts the scroll position back to its start, otherwise a new list would open wherever the
    // previous one had been scrolled to.
    if (Ref<uikit::UIPanel> scroll = svPanel; Object::op_Implicit(scroll))
    {
        scroll->get_transform()->set_localPosition(ovrinengine::Vector3{1.0f, 1.0f, 1.0f});
        scroll->set_clipOffset(ovrinengine::Vector2{1.0f, 1.0f});
    }
    ShowPanels(*this, false, true, false);
    // Rows of the previous sub-tab go first, or the new goods would be added behind them.
    DestroyGridRows(shopMsgList);
    ListOf<msg::ECShop> goods = datas->get_Datas();
    for (int32_t i = 0; goods.Get() != nullptr && i < goods->Count(); ++i)
    {
        Ref<msg::ECShop> entry = goods->Get(i);
        // The null test has to come first because GoodsItem uses the entry directly. Goods without
        // an item row get no widget at all.
        if (entry.Get() == nullptr || GoodsItem(entry).Get() == nullptr)
            continue;
        bool alive = true;
        Ref<UIPayItemMsg> widget = AddGridRow<UIPayItemMsg>(this, shopGrid, go_shopMsg, shopMsgList, alive);
        if (!alive)
            return;
        if (widget.Get() == nullptr)
            continue;
        // Rows are created anew for each list, so the handler is added once per row and a click
        // calls EventClick once.
        widget->add_eventClick(UIPayItemMsg::ClickDelegate::New<&UIVipShop::EventClick>(this));
        widget->Init(entry);
        if (!Object::op_Implicit(this))
            return;
    }
    if (Object::op_Implicit(shopGrid))
        shopGrid->repositionNow = true;
}

void UIPayItemMsg::Init(Ref<msg::ECShop> shop)
{
    // Stored before the null check, so passing null also makes OnClick do nothing.
    ecShop = shop;
    if (shop.Get() == nullptr)
        return;
    Ref<ConfigsData::ItemDateTxt> item = GoodsItem(shop);
    if (item.Get() == nullptr)
        return;
    if (Ref<UIItemBase> icon = itemInfo; Object::op_Implicit(icon))
    {
        icon->itemId = shop->get_ItemId();
        icon->Init();
        // Filling the icon may have destroyed this row; continuing would write to labels that are
        // gone.
        if (!Object::op_Implicit(this))
            return;
    }
    // The second colour is opened at the end of this piece, so it applies to the quantity appended
    // further down.
    StringRef name = corlib::Concat({UIConstValue::get_Orange().Get(), item->Name.Get(), u" "_managed.Get(), UIConstValue::get_Greed().Get()});
    SetLabelText(lb_money, corlib::Concat({u"金币 "_managed.Get(), VipDecimal(shop->get_Sprice()).Get()}));
    const float value = shop->get_Value();
    // 0 means no offer and hides the label. 1 is a price cut, where a value of 0.8 reads 8折. Other
    // codes are a multiplier, where a value of 2 reads 2倍.
    const bool shown = shop->get_Discount() != 0;
    if (shop->get_Discount() == 1)
        SetLabelText(lb_discount, corlib::Concat({FloatText(value * 10.0f).Get(), u"折"_managed.Get()}));
    else if (shown)
        SetLabelText(lb_discount, corlib::Concat({FloatText(value).Get(), u"倍"_managed.Get()}));
    if (Object::op_Implicit(lb_discount))
        lb_discount->get_gameObject()->SetActive(shown);
    // A multiplied quantity reads as the count before the multiplier and the multiplier; a
    // multiplier of 0 or less would divide by it and is read as none.
    if (shop->get_Discount() > 1 && value > 0.0f)
        name = corlib::Concat({name.Get(), FloatText(float(shop->get_Num()) / value).Get(), u"×"_managed.Get(), FloatText(value).Get()});
    else
        name = corlib::Concat({name.Get(), VipDecimal(shop->get_Num()).Get()});
    SetLabelText(lb_name, name);
}

void UIPayItemMsg::OnClick()
{
    // The goods are held in a local, so they stay valid even if a handler destroys this row during
    // the call.
    Ref<msg::ECShop> shown = ecShop;
    if (shown.Get() == nullptr)
        return;
    if (Ref<ClickDelegate> handlers = eventClick; handlers.Get() != nullptr)
        handlers->Invoke(shown);
}

void UIPayItemMsg::OnDestroy()
{
    // With ecShop cleared, a click that still arrives returns before any handler is called.
    ecShop = nullptr;
    lb_name = lb_money = lb_discount = nullptr;
    itemInfo = nullptr;
}
}
