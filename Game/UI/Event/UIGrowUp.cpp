/*
 * Shows the growth fund: a purchase button and one row per table entry, each with a prize to claim
 * at a given level. The bought flag and the claims are bits of one number, the player's Growup,
 * which the rows read afresh whenever SetGet runs. OnBuy and OnGet just send requests; the screen
 * changes when UpdateMsg or Init runs after the player data has changed.
 */
#include "Game/UI/Event/UIGrowUp.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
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
namespace corlib = tavrec::vm::corlib;

namespace
{
constexpr int32_t kBuyGrowUpId = 218;
// Lowest VIP level that may buy the fund; level 3 itself is enough.
constexpr uint32_t kBuyVipLv = 3;
// Growup's bit position (UIMethod::GetBinary) that says the fund is bought.
constexpr int32_t kBoughtPosition = 16;

// Without player data this is 0, which reads as not bought and nothing claimed.
uint32_t Growup()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return player.Get() != nullptr ? player->get_Growup() : 0;
}

bool FundBought()
{
    return UIMethod::GetBinary(Growup(), kBoughtPosition) != 0;
}
}

void UIGrowUp::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIGrowUp::StartBody()
{
    UIBase::StartBody();
    if (Object::op_Implicit(bt_buy))
        EventDelegate::Add(bt_buy->onClick, EventDelegate::Callback::New<&UIGrowUp::OnBuy>(this));
}

void UIGrowUp::OnEnterBody()
{
    Init();
}

void UIGrowUp::OnExitBody()
{
    DestroyGridRows(go_all);
    allMsg->Clear();
}

void UIGrowUp::OnDestroy()
{
    UnRegisterSelf();
    // Cleared just when it still points here, so a screen that registered later keeps its entry.
    if (Ref<UIGrowUp> loaded = instance; loaded.Get() == this)
        instance = nullptr;
}

void UIGrowUp::SetNull()
{
}

void UIGrowUp::Init()
{
    DestroyGridRows(go_all);
    // allMsg refers to components of the rows destroyed above, so both lists are emptied together
    // before the new rows come in.
    allMsg->Clear();
    for (uint32_t id : gamedata::TableKeysOf(ConfigsData::cfg_growUp.Get()))
    {
        bool alive = true;
        Ref<UIGrowUpMsg> row = AddGridRow<UIGrowUpMsg>(this, grid, go_msg, go_all, alive);
        if (!alive)
            return;
        if (row.Get() == nullptr)
            continue;
        row->Init(id);
        // A row's fill may run handlers that close the screen.
        if (!Object::op_Implicit(this))
            return;
        allMsg->Add(row);
    }
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
}

// Updates the claim state of the existing rows without rebuilding them; rows already destroyed are
// skipped.
void UIGrowUp::UpdateMsg()
{
    RecordCall("UIGrowUp.UpdateMsg");
    for (int32_t i = 0; i < allMsg->Count(); ++i)
        if (Ref<UIGrowUpMsg> row = allMsg->Get(i); Object::op_Implicit(row))
            row->SetGet();
}

void UIGrowUp::OnBuy()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    Ref<msg::VipInfo> vip = player.Get() != nullptr ? player->get_Vip() : nullptr;
    // Missing player or VIP data counts as too low a level. This test comes before the bought
    // flag, so a player below level 3 sees the VIP tip in either case.
    if (vip.Get() == nullptr || vip->get_Lv() < kBuyVipLv)
        return ShowCommonTip(u"Vip等级不足"_managed);
    if (FundBought())
        return ShowCommonTip(u"您已经购买了！"_managed);
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_MSGID(kBuyGrowUpId);
}

void UIGrowUpMsg::Start()
{
    if (Object::op_Implicit(bt_get))
        EventDelegate::Add(bt_get->onClick, EventDelegate::Callback::New<&UIGrowUpMsg::OnGet>(this));
}

void UIGrowUpMsg::Init(uint32_t rowId)
{
    id = rowId;
    Ref<ConfigsData::TxtGrowUp> row = gamedata::TableRowOf(ConfigsData::cfg_growUp.Get(), rowId);
    // Without a table row the labels keep what they had. SetGet still runs and hides the claim
    // button, as no level can be reached.
    if (row.Get() == nullptr)
    {
        gamelogin::Debuger::LogError(String::New(("UIGrowUpMsg: no growth fund row " + std::to_string(rowId)).c_str()));
        return SetGet();
    }
    const uint32_t itemNum = row->itemNum, needLv = row->lv;
    // A missing item is logged by the lookup; the row still shows its amount and level.
    Ref<ConfigsData::ItemDateTxt> item = ConfigsData::GetItemData(row->itemId);
    if (Ref<uikit::UISprite> icon = sp_icon; Object::op_Implicit(icon) && item.Get() != nullptr)
    {
        // The atlas is set before the sprite name, because the name is looked up in the sprite's
        // atlas.
        if (Ref<UIAtlasManager> atlases = UIAtlasManager::instance; Object::op_Implicit(atlases))
            icon->set_atlas(atlases->item_other);
        icon->set_spriteName(item->Icon);
    }
    StringRef name = item.Get() != nullptr && item->Name.Get() != nullptr ? StringRef(item->Name) : u""_managed;
    SetLabelText(lb_num, corlib::Concat({String::New(std::to_string(itemNum).c_str()), name.Get()}));
    SetLabelText(lb_need, String::New(("达到 [00ff66]" + std::to_string(needLv) + "级[-] 可领取").c_str()));
    SetGet();
}

// Before the purchase both parts are hidden. After it, a claimed row shows go_hasGet, an unclaimed
// row at or above its level shows the button, and a row still out of reach shows neither.
void UIGrowUpMsg::SetGet()
{
    Ref<ConfigsData::TxtGrowUp> row = gamedata::TableRowOf(ConfigsData::cfg_growUp.Get(), id);
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    const bool bought = FundBought();
    // The row id is itself the bit position in Growup, so row ids must keep clear of position 16,
    // which holds the bought flag.
    const bool claimed = bought && UIMethod::GetBinary(Growup(), int32_t(id)) != 0;
    const bool reached = row.Get() != nullptr && player.Get() != nullptr && player->get_Lv() >= row->lv;
    ShowPart(bt_get, bought && !claimed && reached);
    ShowPart(go_hasGet, claimed);
}

// Changes nothing on the row itself: the button stays until SetGet sees the claim bit in Growup.
void UIGrowUpMsg::OnGet()
{
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_REQ_GET_GROW_UP_PRIZE(id);
}
}
