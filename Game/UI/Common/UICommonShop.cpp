/*
 * Offers one purchase for gold, chosen by shopType, and sends the request when the player
 * confirms. Init prepares the texts, price and amount through AllowanceOffer or SpeedUpOffer, and
 * enables the buy button only if that worked. The result reaches OnBuy through hasTime, mGlod and
 * the button's enabled state. Closing goes through OnExit, which plays the tween backwards, and
 * OnClose, which destroys the object once the tween has finished.
 */
#include "Game/UI/Common/UICommonShop.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UITweener.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;
using ovrinengine::Vector3;
using uikit::EventDelegate;
using ShopType = UICommonShop::ShopType;

namespace
{
// Last price row for the speed-ups: purchases past the tenth keep paying the price of row 10.
constexpr uint32_t kPriceRows = 10;
constexpr uint32_t kTopVipLv = 15;

// The player's VIP record; null (logged) before the player data came.
Ref<msg::VipInfo> VipOfPlayer()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    Ref<msg::VipInfo> vip = player.Get() != nullptr ? player->get_Vip() : nullptr;
    if (vip.Get() == nullptr)
        LogLine("UICommonShop: no VIP record in the player data; nothing to offer");
    return vip;
}

Ref<ConfigsData::TxtVip> VipRow(uint32_t level)
{
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtVip>>> rows = ConfigsData::cfg_vip;
    Ref<ConfigsData::TxtVip> row;
    // A key can be present with a null row, so the row is tested apart from the lookup.
    if (rows.Get() == nullptr || !rows->TryGetValue(level, &row) || row.Get() == nullptr)
    {
        LogLine("UICommonShop: the VIP table has no level " + std::to_string(level) + "; nothing to offer");
        return nullptr;
    }
    return row;
}

Ref<ConfigsData::TxtConsumeTime> PriceRow(int64_t ordinal, uint32_t lastRow)
{
    // Only the price row is capped, not the count shown: with lastRow 10, the 13th purchase reads
    // row 10. An ordinal below 1 is not raised; it fails the test below before the cast could turn
    // it into a huge key.
    const int64_t wanted = ordinal <= int64_t(lastRow) ? ordinal : int64_t(lastRow);
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtConsumeTime>>> rows = ConfigsData::cfg_consumeTime;
    Ref<ConfigsData::TxtConsumeTime> row;
    if (wanted < 1 || rows.Get() == nullptr || !rows->TryGetValue(uint32_t(wanted), &row) || row.Get() == nullptr)
    {
        LogLine("UICommonShop: the price table has no row " + std::to_string(wanted) + "; nothing to offer");
        return nullptr;
    }
    return row;
}

// A kind with a daily allowance of the VIP level.
struct AllowanceKind
{
    // These three readers let AllowanceOffer treat silver, power and trials with the same steps.
    // They dereference their argument without a test, so the caller must have ruled out null.
    uint32_t (*allowance)(ConfigsData::TxtVip* row);
    uint32_t (*left)(msg::VipInfo* vip);
    uint32_t (*price)(ConfigsData::TxtConsumeTime* row);
    const char* title;
    const char* amountSuffix;
    const char* usedUp;    // "...次数已达" before the allowance
    const char* usedUpTop; // after the nickname, at the top VIP level
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointers of
// AllowanceKind.
const AllowanceKind kSilver = {
    [](ConfigsData::TxtVip* row) { return row->buySilverTime; },
    [](msg::VipInfo* vip) { return vip->get_Silver(); },
    [](ConfigsData::TxtConsumeTime* row) { return row->silver; },
    "购买银币", "银币?", "您今天购买的银币次数已达", ",您今天购买的银币次数已达上限。"};
const AllowanceKind kPower = {
    [](ConfigsData::TxtVip* row) { return row->buyPowerTime; },
    [](msg::VipInfo* vip) { return vip->get_Power(); },
    [](ConfigsData::TxtConsumeTime* row) { return row->power; },
    "购买体力", "点体力?", "您今天购买的体力次数已达", ",您今天购买的体力次数已达上限。"};
const AllowanceKind kTrial = {
    [](ConfigsData::TxtVip* row) { return row->buyChallengeTime; },
    [](msg::VipInfo* vip) { return vip->get_Fb(); },
    [](ConfigsData::TxtConsumeTime* row) { return row->challenge; },
    "购买试炼挑战次数", "次试炼挑战次数", "您今天购买的试炼挑战次数已达", ",您今天购买的试炼挑战次数已达上限。"};

void PlaceButtons(Ref<UICommonShop> box, bool confirmShown, const char* caption)
{
    // With the confirm button hidden, the close button moves to the middle at x = 0; otherwise it
    // sits at x = 80. The caption is not used when the button is hidden.
    if (Object::op_Implicit(box->bt_buy))
        box->bt_buy->get_gameObject()->SetActive(confirmShown);
    if (confirmShown)
        SetLabelText(box->lb_buy, caption);
    if (Object::op_Implicit(box->bt_close))
        box->bt_close->get_transform()->set_localPosition(confirmShown ? Vector3{80.0f, -75.0f, 0.0f} : Vector3{0.0f, -75.0f, 0.0f});
}

// The offer of a kind with a daily allowance; false when a row it needs is missing.
bool AllowanceOffer(Ref<UICommonShop> box, const AllowanceKind& kind, uint32_t amount, bool atLeastFirst)
{
    SetLabelText(box->lb_title, kind.title);
    Ref<msg::VipInfo> vip = VipOfPlayer();
    if (vip.Get() == nullptr)
        return false;
    const uint32_t level = vip->get_Lv();
    Ref<ConfigsData::TxtVip> vipRow = VipRow(level);
    if (vipRow.Get() == nullptr)
        return false;
    const uint32_t allowance = kind.allowance(vipRow.Get());
    const uint32_t left = kind.left(vip.Get());
    if (left != 0)
    {
        // Computed in signed 64 bits so that more left than allowed goes below 1 instead of
        // wrapping. Allowance 5 with 3 left makes this the 3rd purchase; allowance 5 with 7 left
        // gives -1, which PriceRow refuses.
        int64_t ordinal = int64_t(allowance) - int64_t(left) + 1;
        // Lifts exactly one case, a single purchase more left than the allowance: allowance 5 with
        // 6 left gives 0 and becomes 1. Lower values are still refused.
        if (atLeastFirst && ordinal == 0)
            ordinal = 1;
        Ref<ConfigsData::TxtConsumeTime> priceRow = PriceRow(ordinal, box->maxTime);
        if (priceRow.Get() == nullptr)
            return false;
        // Set only after every row was found, so an early return false leaves hasTime cleared as
        // Init set it.
        box->hasTime = true;
        box->mGlod = kind.price(priceRow.Get());
        box->mValue = amount;
        SetLabelText(box->lb_buyInfo, "是否花费" + std::to_string(box->mGlod) + "金币购买" + std::to_string(amount) + kind.amountSuffix);
        SetLabelText(box->lb_buyTimes, "第" + std::to_string(ordinal) + "次购买（vip" + std::to_string(level) + "可购买" +
                                      std::to_string(allowance) + "次）");
        PlaceButtons(box, true, "确定");
        return true;
    }
    // A used-up allowance still counts as a prepared offer: the function returns true and Init
    // enables the button. With hasTime false, OnBuy then skips the request and only closes the
    // box.
    box->hasTime = false;
    if (level < kTopVipLv)
    {
        SetLabelText(box->lb_buyInfo, kind.usedUp + std::to_string(allowance) + "次(vip" + std::to_string(level) + ")。");
        SetLabelText(box->lb_buyTimes, "提升vip可获得更多特权。");
        PlaceButtons(box, true, "提升vip");
    }
    else
    {
        // No null test here: VipOfPlayer returned a record above, which it does only when the
        // player data is set.
        Ref<msg::PlayerData> player = UIGlobal::playerdata;
        SetLabelText(box->lb_buyInfo, "尊敬的" + Utf8Of(player->get_Nickname()) + kind.usedUpTop);
        SetLabelText(box->lb_buyTimes, "");
        PlaceButtons(box, false, "");
    }
    return true;
}

// The offer of a speed-up counted without allowance (arena, wanted).
bool SpeedUpOffer(Ref<UICommonShop> box, uint32_t boughtToday, bool arena)
{
    SetLabelText(box->lb_title, arena ? "购买挑战次数" : "购买通缉次数");
    // The count bought so far gives the ordinal directly: 0 bought reads price row 1, 4 bought
    // reads row 5. With 12 bought the text says 13th, while the price comes from row 10.
    const int64_t ordinal = int64_t(boughtToday) + 1;
    Ref<ConfigsData::TxtConsumeTime> priceRow = PriceRow(ordinal, kPriceRows);
    if (priceRow.Get() == nullptr)
        return false;
    box->hasTime = true;
    box->mGlod = arena ? priceRow->arena : priceRow->wanted;
    box->mValue = 1;
    SetLabelText(box->lb_buyInfo, "是否花费" + std::to_string(box->mGlod) + (arena ? "金币立即完成倒计时？" : "金币立即完成倒计时?"));
    SetLabelText(box->lb_buyTimes, "第" + std::to_string(ordinal) + "次加速");
    PlaceButtons(box, true, "确定");
    return true;
}

// The purchase type SEND_CG_REQ_BUY_TIME carries for the kind.
uint32_t PurchaseType(ShopType kind)
{
    switch (kind)
    {
    case ShopType::SILVER: return 1;
    case ShopType::POWER: return 2;
    case ShopType::ARENA_CHALLENGE: return 3;
    case ShopType::CHALLENGE: return 4;
    // The wanted types continue after the four fixed codes: wantedType 1, 2 and 3 are sent as 5, 6
    // and 7.
    case ShopType::WANTED: return UIGlobal::wantedType + 4;
    }
    return 0;
}
}

// Needs shopType to be set beforehand. A preparer that returns false, or a kind without a case,
// leaves the buy button disabled, and OnBuy takes that as the sign to do nothing.
void UICommonShop::Init()
{
    // Disabled until the offer is prepared: a failed preparation leaves no purchase to send.
    hasTime = false;
    if (Object::op_Implicit(bt_buy))
        bt_buy->set_isEnabled(false);
    bool prepared = false;
    switch (shopType)
    {
    case ShopType::SILVER: prepared = SilverInit(); break;
    case ShopType::POWER: prepared = PowerInit(); break;
    case ShopType::ARENA_CHALLENGE: prepared = ArenaChallenge(); break;
    case ShopType::CHALLENGE: prepared = ChallengeInit(); break;
    case ShopType::WANTED: prepared = WantInit(); break;
    default: LogLine("UICommonShop: no purchase of kind " + std::to_string(int32_t(shopType))); break;
    }
    if (prepared && Object::op_Implicit(bt_buy))
        bt_buy->set_isEnabled(true);
}

bool UICommonShop::SilverInit()
{
    // The amount grows with the player's level: level 30 offers 30 * 200 + 2000 = 8000. Missing
    // player data gives level 0 here, but AllowanceOffer then finds no VIP record and refuses.
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    const uint32_t level = player.Get() != nullptr ? player->get_Lv() : 0;
    return AllowanceOffer(this, kSilver, level * 200 + 2000, false);
}

bool UICommonShop::PowerInit()
{
    // Power alone passes true, so an ordinal of 0 is offered as the first purchase; silver and
    // trials refuse it.
    return AllowanceOffer(this, kPower, 50, true);
}

bool UICommonShop::ChallengeInit()
{
    return AllowanceOffer(this, kTrial, 1, false);
}

bool UICommonShop::ArenaChallenge()
{
    Ref<msg::VipInfo> vip = VipOfPlayer();
    return vip.Get() != nullptr && SpeedUpOffer(this, vip->get_ArenaNum(), true);
}

bool UICommonShop::WantInit()
{
    Ref<msg::VipInfo> vip = VipOfPlayer();
    if (vip.Get() == nullptr)
        return false;
    uint32_t bought = 0;
    // Each wanted type has its own counter. A type without a case keeps 0 and is offered at the
    // price of the first purchase.
    switch (UIGlobal::wantedType)
    {
    case 1: bought = vip->get_SjMon(); break;
    case 2: bought = vip->get_BsMon(); break;
    case 3: bought = vip->get_BwMon(); break;
    default: break;
    }
    LogLine("wanted count: " + std::to_string(bought));
    return SpeedUpOffer(this, bought, false);
}

void UICommonShop::Start()
{
    if (Object::op_Implicit(bt_buy))
        EventDelegate::Add(bt_buy->onClick, EventDelegate::Callback::New<&UICommonShop::OnBuy>(this));
    if (Object::op_Implicit(bt_close))
        EventDelegate::Add(bt_close->onClick, EventDelegate::Callback::New<&UICommonShop::OnExit>(this));
    if (Object::op_Implicit(tw))
    {
        // The opening animation; OnExit later runs the same tween backwards.
        tw->ResetToBeginning();
        tw->PlayForward();
    }
}

void UICommonShop::OnBuy()
{
    // Closing, or the offer never prepared: the button's state says so.
    if (Object::op_Implicit(bt_buy) && !bt_buy->get_isEnabled())
        return;
    // Each way through this block ends in closing the box: too little gold, an allowance used up,
    // or a request sent.
    if (hasTime)
    {
        Ref<msg::PlayerData> player = UIGlobal::playerdata;
        // Gold is read at the click, while mGlod is still the price that Init put into the text.
        if (player.Get() == nullptr || player->get_Gold() < mGlod)
            LogLine("金币不足");
        else
        {
            // Disabled before the send, so a handler that calls OnBuy again during the send stops
            // at the test above and no second request goes out.
            if (Object::op_Implicit(bt_buy))
                bt_buy->set_isEnabled(false);
            Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend;
            send->SEND_CG_REQ_BUY_TIME(PurchaseType(shopType));
        }
    }
    // The send may run handlers that destroy the box.
    if (Object::op_Implicit(this))
        OnExit();
}

void UICommonShop::OnExit()
{
    // Both buttons are disabled first, so a click during the closing animation starts neither a
    // purchase nor a second close.
    if (Object::op_Implicit(bt_buy))
        bt_buy->set_isEnabled(false);
    if (Object::op_Implicit(bt_close))
        bt_close->set_isEnabled(false);
    // Without a tween no finish event would ever call OnClose, so the object is destroyed
    // directly.
    if (!Object::op_Implicit(tw))
    {
        Object::Destroy(get_gameObject());
        return;
    }
    // Added here and not in Start, where the end of the opening animation would already close the
    // box.
    EventDelegate::Add(tw->onFinished, EventDelegate::Callback::New<&UICommonShop::OnClose>(this));
    tw->PlayReverse();
}

void UICommonShop::OnClose()
{
    // The handler takes itself off the tween, so a further finish event cannot run it again.
    if (Object::op_Implicit(tw))
        EventDelegate::Remove(tw->onFinished, EventDelegate::Callback::New<&UICommonShop::OnClose>(this));
    Object::Destroy(get_gameObject());
}

void UICommonShop::SetNull()
{
    lb_title = nullptr;
    lb_buyInfo = nullptr;
    lb_buyTimes = nullptr;
    bt_buy = nullptr;
    lb_buy = nullptr;
    bt_close = nullptr;
    tw = nullptr;
}

void UICommonShop::OnDestroy()
{
    SetNull();
}
}
