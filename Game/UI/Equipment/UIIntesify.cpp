/*
 * Shows one equipped item's stats at its current and next level and asks the server to raise it.
 * SetStartValue must run first: it copies the item id and level from the slot, and Init, also run
 * on entry, draws from those copies. Both buttons go through IntesifyRequest, which checks player
 * level, opening level and silver in turn before it sends. IntesifySucceed only shows the gain;
 * fresh numbers need another SetStartValue and Init.
 */
#include "Game/UI/Equipment/UIIntesify.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UICommonShop.tav.h"
#include "Game/UI/Common/UISoundEffectManager.tav.h"
#include "Game/UI/Equipment/UIEquiptment.tav.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Main/OpenLevels.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UILabel.tav.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
constexpr uint32_t kLevelCapTip = 10202;
// The opening-level row of strengthening.
constexpr uint32_t kIntesifyOpenRow = 2;

std::string IntesifyFloatText(float value)
{
    return String::ToUtf8(tavrec::vm::corlib::Concat(value));
}

// The next level's cost row, or none with the miss logged once per level.
std::optional<uint32_t> IntesifyNextLevelCost(uint32_t colour, uint32_t nextLevel)
{
    Ref<ConfigsData::TxtSlotIntensify> row = gamedata::TableRowOf(ConfigsData::cfg_IntesifyMoney.Get(), nextLevel);
    if (row.Get() == nullptr)
    {
        static std::set<uint32_t> logged;
        if (logged.insert(nextLevel).second)
            gamelogin::Debuger::LogError(String::New(("UIIntesify: no strengthening cost for level " + std::to_string(nextLevel)).c_str()));
        return std::nullopt;
    }
    // A colour outside 1 to 5 costs 0, which is a price and not a miss; only a missing row gives
    // no value and stops the request.
    switch (colour)
    {
    case 1: return row->color1;
    case 2: return row->color2;
    case 3: return row->color3;
    case 4: return row->color4;
    case 5: return row->color5;
    default: return 0u;
    }
}

uint32_t IntesifyPlayerLevel()
{
    Ref<msg::PlayerData> me = UIGlobal::playerdata;
    return me.Get() != nullptr ? me->get_Lv() : 0;
}

uint32_t IntesifyPlayerSilver()
{
    Ref<msg::PlayerData> me = UIGlobal::playerdata;
    return me.Get() != nullptr ? me->get_Silver() : 0;
}

void IntesifyTip(uint32_t id)
{
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
        boxes->CommonTips(id);
}

// The checks of both buttons, then the request for that many levels.
void IntesifyRequest(Ref<UIIntesify> view, uint32_t levels)
{
    // An item must be below the player's level to go on: at player level 30 an item at 29 passes
    // and one at 30 gets the tip. Without player data the level reads 0, so the request ends here.
    if (view->itemLv >= IntesifyPlayerLevel())
    {
        IntesifyTip(kLevelCapTip);
        gamelogin::Debuger::Log(u"强化等级不能高于角色等级"_managed);
        return;
    }
    // Without an opening row this check is skipped and the request goes on.
    if (Ref<ConfigsData::TxtOpenLv> open = OpenLevelRow(kIntesifyOpenRow, "UIIntesify"); open.Get() != nullptr && IntesifyPlayerLevel() < open->lv)
    {
        HeroScreenTip(("装备强化功能" + std::to_string(open->lv) + "级开放").c_str());
        return;
    }
    Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(view->itemId);
    // Both buttons are priced by the next level alone; the number of levels is passed on to the
    // server as asked.
    const std::optional<uint32_t> cost = row.Get() != nullptr ? IntesifyNextLevelCost(row->Color, view->itemLv + 1) : std::nullopt;
    if (!cost)
        return; // no item or no next level to pay for: nothing to send
    if (IntesifyPlayerSilver() < *cost)
    {
        if (levels == 1)
            gamelogin::Debuger::Log(u"弹出银币购买框"_managed);
        if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
            boxes->CommonBuy(int32_t(UICommonShop::ShopType::SILVER));
        return;
    }
    Ref<UITeamManager> team = UITeamManager::instance;
    Ref<msg::TeamData> member = team.Get() != nullptr ? team->currentTeamData : nullptr;
    // The slot number sent comes from the equipment screen's selection, while the id and level
    // checked above are the view's own copies, so both must stand for the same slot.
    Ref<UIEquiptment> equipment = UIEquiptment::instance;
    Ref<msg::EqSlot> slot = equipment.Get() != nullptr ? equipment->curEqSlot : nullptr;
    if (member.Get() == nullptr || slot.Get() == nullptr)
    {
        gamelogin::Debuger::LogError(u"UIIntesify: no team member or equipment slot selected, nothing sent"_managed);
        return;
    }
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_EQUIPT_INTESIFY(member->get_Slot(), slot->get_Slot(), levels);
    // Marks the request, not its success, which IntesifySucceed shows.
    uikit::NGUITools::PlaySound(UISoundEffectManager::get_S_eqIntensify(), 1.0f);
}
}

void UIIntesify::Awake()
{
    instance = this;
    RegisterHeroScreen(this);
}

void UIIntesify::StartBody()
{
    UIBase::StartBody();
    WireHeroScreenButton(bt_intesify, EventDelegate::Callback::New<&UIIntesify::OnIntesify>(this));
    WireHeroScreenButton(bt_intesify_ten, EventDelegate::Callback::New<&UIIntesify::OnIntesify_Ten>(this));
}

void UIIntesify::OnEnterBody()
{
    Init();
}

void UIIntesify::OnExitBody() {}

// A null slot or one without equipment gives id 0 and level 0. The widget receives the values here
// but is not redrawn until Init.
void UIIntesify::SetStartValue(Ref<msg::EqSlot> eqslot)
{
    RecordCall(CallText("UIIntesify.SetStartValue", {ArgText(eqslot)}));
    mEqSlot = eqslot;
    Ref<msg::Equiptment> eq = eqslot.Get() != nullptr ? eqslot->get_Eq() : nullptr;
    itemId = eq.Get() != nullptr ? eq->get_Id() : 0;
    itemLv = eq.Get() != nullptr ? eq->get_Lv() : 0;
    if (Ref<UIItemBase> widget = itemMsg; Object::op_Implicit(widget))
    {
        widget->itemId = itemId;
        widget->itemLv = itemLv;
    }
}

void UIIntesify::Init()
{
    RecordCall("UIIntesify.Init");
    if (Ref<UIItemBase> widget = itemMsg; Object::op_Implicit(widget))
    {
        widget->Init();
        // The widget's fill may run handlers that destroy the view.
        if (!Object::op_Implicit(this))
            return;
    }
    Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(itemId);
    if (row.Get() == nullptr)
        return;
    SetLabelText(lb_quality, String::New(("品质 " + std::to_string(row->Quality)).c_str()));
    // The two columns are built in step, so each attribute adds one newline to both and the lines
    // stay level. Only the left has labels: at level 4 it starts with 等级 4 and the right with 5.
    std::string left = "等级 " + std::to_string(itemLv) + "\n";
    std::string right = std::to_string(itemLv + 1) + "\n";
    std::string info;
    // present is taken from the raw table value, so an attribute the item lacks gets no line even
    // though its strengthened value might not be 0.
    struct Attribute
    {
        bool present;
        float base;
        const char* label;
    };
    // The array order is the order on screen. It also decides lb_info1, because info is
    // overwritten on each pass and keeps the last attribute present.
    const Attribute order[] = {
        {row->Con != 0, float(row->Con), "生命 "},       {row->Attack != 0, float(row->Attack), "攻击 "},
        {row->Phydef != 0, float(row->Phydef), "物防 "}, {row->Magdef != 0, row->Magdef, "法防 "},
        {row->Blo != 0, float(row->Blo), "格档 "},       {row->Cri != 0, float(row->Cri), "暴击 "},
        {row->Criadd != 0, float(row->Criadd), "暴击加成 "}, {row->Hit != 0, float(row->Hit), "命中 "},
        {row->Pen != 0, float(row->Pen), "穿透 "},       {row->Rat != 0, float(row->Rat), "闪避 "},
        {row->Res != 0, float(row->Res), "韧性 "},
    };
    for (const Attribute& a : order)
    {
        if (!a.present)
            continue;
        // The value is base plus level times Strent, one step shared by all attributes: base 100,
        // Strent 2.5 and level 4 give 110 now and 112.5 next.
        const std::string now = a.label + IntesifyFloatText(a.base + float(itemLv) * row->Strent) + "\n";
        left += now;
        right += IntesifyFloatText(a.base + float(itemLv + 1) * row->Strent) + "\n";
        info = now;
    }
    SetLabelText(lb_left, String::New(left.c_str()));
    SetLabelText(lb_right, String::New(right.c_str()));
    SetLabelText(lb_info1, String::New(info.c_str()));
    SetLabelText(lb_hasSilver, UIMethod::SetNum(IntesifyPlayerSilver()));
    SetLabelText(lb_needMoney, String::New(("消耗银币 " + std::to_string(NeedMoney())).c_str()));
}

// Uses the same item and level as the request, so the label and the silver check agree. A missing
// item or cost row reads 0 here, where the request would send nothing.
uint32_t UIIntesify::NeedMoney()
{
    Ref<ConfigsData::ItemDateTxt> row = gamedata::TableRowOf(ConfigsData::cfg_ItemData.Get(), itemId);
    return row.Get() != nullptr ? IntesifyNextLevelCost(row->Color, itemLv + 1).value_or(0) : 0;
}

void UIIntesify::OnIntesify()
{
    IntesifyRequest(this, 1);
}

void UIIntesify::OnIntesify_Ten()
{
    IntesifyRequest(this, 10);
}

void UIIntesify::IntesifySucceed(int32_t time)
{
    RecordCall(CallText("UIIntesify.IntesifySucceed", {ArgText(time)}));
    Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(itemId);
    if (row.Get() == nullptr)
        return;
    // Indexed by slot number minus 1, so slot 3 shows 生命 +. This order follows the slots and
    // differs from the display order in Init. A slot outside 1 to 4 leaves the gain without a
    // label.
    static constexpr const char* kGainLabels[] = {"攻击 +", "物防 +", "生命 +", "法防 +"};
    const uint32_t slot = mEqSlot.Get() != nullptr ? mEqSlot->get_Slot() : 0;
    const std::string text = std::string("[00ff66]") + (slot >= 1 && slot <= 4 ? kGainLabels[slot - 1] : "") + IntesifyFloatText(row->Strent);
    // One bubble per level, each with the gain of a single level; a time of 0 or less shows none.
    for (int32_t i = 0; i < time; ++i)
        UIPopupManager::BubblingTips(String::New(text.c_str()));
}

void UIIntesify::OnDestroy()
{
    UnregisterHeroScreen(this);
    // Left alone when another view has taken over instance.
    if (Ref<UIIntesify> live = instance; live.Get() == this)
        instance = nullptr;
    itemMsg = nullptr;
    bt_intesify = nullptr;
    bt_intesify_ten = nullptr;
    lb_left = nullptr;
    lb_right = nullptr;
    lb_quality = nullptr;
    lb_needMoney = nullptr;
    lb_hasSilver = nullptr;
    lb_info1 = nullptr;
}
}
