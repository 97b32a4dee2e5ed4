/*
 * Shows the refine lines of one equipment piece and sends the requests to open a new line or to
 * refine the unlocked ones. The piece and its three line groups are stored first; entering the
 * screen then picks the group of curType into curRefines, and Init draws rows, prices and icons
 * from it. propGo and propMsg run parallel with one entry a row, and the rows' lock toggles feed
 * lockNum, which selects the refine price. Results come back through AnsNetWork, which StartBody
 * registers and OnDestroy removes.
 */
#include "Game/UI/Equipment/UIEqRefine.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/OpenSlotRefine.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Refine.tav.h"
#include "Game/Msg/Classes/SlotRefine.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Equipment/UIRefineProperty.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UIState.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
using corlib::Concat;
using gamedata::ConfigsData;
using gamenet::NetworkMgr;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;

namespace
{
constexpr uint32_t kWhitePieceTip = 11806;
constexpr uint32_t kNoLineTip = 11803;
constexpr int32_t kRefineAnswer = 87;
constexpr int32_t kOpenLineAnswer = 88;
constexpr int32_t kLinesPerGroup = 3;

void RefineLog(const char* text)
{
    gamelogin::Debuger::Log(String::New(text));
}

void RefineTip(uint32_t tip)
{
    if (Ref<UIBoxManager> box = UIBoxManager::instance; Object::op_Implicit(box))
        box->CommonTips(tip);
}

void RefineSetEnabled(Ref<uikit::UIButton> button, bool enabled)
{
    if (Object::op_Implicit(button))
        button->set_isEnabled(enabled);
}

void RefineSetActive(Ref<GameObject> go, bool active)
{
    if (Object::op_Implicit(go))
        go->SetActive(active);
}

void RefineSetText(Ref<uikit::UILabel> label, StringRef text)
{
    if (Object::op_Implicit(label))
        label->set_text(text);
}

// A row's colour; 0 when the piece has no row (it then refines and opens nothing).
uint32_t RefineColour(uint32_t itemId)
{
    Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(itemId);
    return row.Get() != nullptr ? row->Color : 0;
}

int32_t RefineCount(ListOf<msg::Refine> lines)
{
    return lines.Get() != nullptr ? lines->Count() : 0;
}

// The index must not be negative: the check covers a missing list and an index past the end, both
// of which give null. Callers pass 0 to 2 or rule out the -1 of RefineGroupIndex first.
ListOf<msg::Refine> RefineGroup(Ref<UIEqRefine> view, int32_t index)
{
    Ref<corlib::List<ListOf<msg::Refine>>> groups = view->refines;
    return groups.Get() != nullptr && index < groups->Count() ? groups->Get(index) : nullptr;
}

// The group index of a refine colour, or -1.
int32_t RefineGroupIndex(RefineType type)
{
    switch (type)
    {
    case RefineType::GREEN: return 0;
    case RefineType::BLUE: return 1;
    case RefineType::PURPLE: return 2;
    }
    return -1;
}

// The slots of the locked lines in row order, each logged.
ListOf<uint32_t> RefineLockedSlots(Ref<UIEqRefine> view)
{
    // Slots come from the line a row shows, not from the row's position: with slots 1, 2 and 3 and
    // the first and last rows locked, the result is 1 and 3. Rows without a toggle or a line count
    // as unlocked.
    auto locked = New<corlib::List<uint32_t>>();
    ListOf<UIRefineProperty> rows = view->propMsg;
    const int32_t lines = RefineCount(view->curRefines);
    for (int32_t i = 0; i < lines && i < rows->Count(); ++i)
    {
        Ref<UIRefineProperty> row = rows->Get(i);
        if (!Object::op_Implicit(row) || !Object::op_Implicit(row->toggle) || !row->toggle->get_value())
            continue;
        Ref<msg::Refine> line = row->curRefine;
        if (line.Get() == nullptr)
            continue;
        locked->Add(line->get_Slot());
        gamelogin::Debuger::Log(Concat(u"lock"_managed, line->get_Slot()));
    }
    return locked;
}

// The open-line button's row, shown and hidden as a whole (the button itself without a parent).
Ref<GameObject> RefineOpenRow(Ref<uikit::UIButton> button)
{
    if (!Object::op_Implicit(button))
        return nullptr;
    Ref<ovrinengine::Transform> parent = button->get_transform()->get_parent();
    return Object::op_Implicit(parent) ? parent->get_gameObject() : button->get_gameObject();
}

Ref<networksendhandler::SendHandler> RefineSender()
{
    return NetworkMgr::m_pSend;
}
}

void UIEqRefine::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIEqRefine::StartBody()
{
    UIBase::StartBody();
    if (!Object::op_Implicit(this))
        return;
    if (Object::op_Implicit(bt_refine))
        EventDelegate::Add(bt_refine->onClick, EventDelegate::Callback::New<&UIEqRefine::OnRefine>(this));
    if (Object::op_Implicit(bt_openProperty))
        EventDelegate::Add(bt_openProperty->onClick, EventDelegate::Callback::New<&UIEqRefine::OnOpen>(this));
    // Kept in a field so that OnDestroy can unregister it; left registered, it would go on
    // receiving packets after the screen is gone.
    m_answers = pelloran::wexa::PacketProc::New<&UIEqRefine::AnsNetWork>(this);
    NetworkMgr::AddDelegatePacketProc(m_answers);
    // The three tabs share one handler, which finds the pressed one through UIButton::current.
    for (Ref<uikit::UIButton> tab : {Ref<uikit::UIButton>(bt_blue), Ref<uikit::UIButton>(bt_green), Ref<uikit::UIButton>(bt_purple)})
        if (Object::op_Implicit(tab))
            EventDelegate::Add(tab->onClick, EventDelegate::Callback::New<&UIEqRefine::OnChange>(this));
    if (Object::op_Implicit(tg_auto))
        EventDelegate::Add(tg_auto->onChange, EventDelegate::Callback::New<&UIEqRefine::OnAutoUse>(this));
    if (Object::op_Implicit(bt_instead))
        EventDelegate::Add(bt_instead->onClick, EventDelegate::Callback::New<&UIEqRefine::OnGoldInstead>(this));
}

// Stores the values and draws nothing; curRefines still points to the former group until
// SetButtonCur runs. The groups must be in the order green, blue, purple, as RefineGroupIndex
// numbers them.
void UIEqRefine::SetStartValue(uint32_t teamSlot, uint32_t equipSlot, uint32_t id, uint32_t lv, Ref<corlib::List<ListOf<msg::Refine>>> groups)
{
    slot = teamSlot;
    eqSlot = equipSlot;
    itemId = id;
    itemLv = lv;
    refines = groups;
}

void UIEqRefine::OnEnterBody()
{
    // SetButtonCur goes first because Init counts and draws curRefines, which would otherwise
    // still belong to the piece shown before.
    SetButtonCur();
    Init();
    if (Object::op_Implicit(this))
        RefineSetEnabled(bt_refine, true);
}

void UIEqRefine::OnExitBody()
{
    // This leaves propGo empty, so the next Init builds new rows with fresh toggles for a group
    // that has lines.
    ClearProperty();
    RefineSetActive(go_tip, false);
}

// Redraws the screen from itemId, curType and curRefines. The order counts: rows must exist before
// SetPropertyValue fills them, and SetToggle must count the locks before the price is final. The
// checks on this in between stop the work if a handler run by a row has destroyed the screen.
void UIEqRefine::Init()
{
    Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(itemId);
    const uint32_t colour = row.Get() != nullptr ? row->Color : 0;
    // A tab is enabled from its own colour upward: colour 3 enables green and blue but not purple.
    // For a colour outside 2 to 4 the tabs stay as they were.
    if (colour >= 2 && colour <= 4)
    {
        RefineSetEnabled(bt_green, true);
        RefineSetEnabled(bt_blue, colour >= 3);
        RefineSetEnabled(bt_purple, colour >= 4);
    }
    SetOpenNum();
    // Rows are rebuilt when their number differs; otherwise the existing ones are refilled and
    // keep their toggle states.
    if (RefineCount(curRefines) != propGo->Count())
        CreatProperty();
    if (!Object::op_Implicit(this))
        return;
    SetPropertyValue();
    UpdateGold();
    UpdateSilver();
    SetToggle();
    if (!Object::op_Implicit(this))
        return;
    UpdateRefineMoney();
    UpdateIcon();
}

// Highlights the tab of curType and makes its group current. curRefines becomes null when that
// group is missing, which RefineCount reads as no lines. An unknown type changes nothing.
void UIEqRefine::SetButtonCur()
{
    const int32_t group = RefineGroupIndex(curType);
    if (group < 0)
        return;
    RefineSetActive(go_green, group == 0);
    RefineSetActive(go_blue, group == 1);
    RefineSetActive(go_purple, group == 2);
    curRefines = RefineGroup(this, group);
}

void UIEqRefine::SetOpenNum()
{
    const uint32_t colour = RefineColour(itemId);
    const int32_t lines = RefineCount(curRefines);
    const int32_t most = colour >= 2 && colour <= 5 ? kLinesPerGroup : 0;
    Ref<GameObject> openRow = RefineOpenRow(bt_openProperty);
    if (lines < most)
    {
        // Lines can be opened in groups up to the piece's own colour; for a higher group the tip
        // takes the place of the button.
        const bool open = colour >= uint32_t(curType);
        RefineSetActive(openRow, open);
        RefineSetActive(go_tip, !open);
    }
    else
    {
        RefineSetActive(openRow, false);
        RefineSetActive(go_tip, colour < 2 || colour > 5);
    }
    if (lines > 2 || colour < 2)
        return;
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenRefineProperty>>> prices = ConfigsData::cfg_openRefineProperty;
    Ref<ConfigsData::TxtOpenRefineProperty> price;
    if (prices.Get() == nullptr || !prices->TryGetValue(colour, &price) || price.Get() == nullptr || price->silver.Get() == nullptr ||
        lines >= price->silver->Count())
    {
        gamelogin::Debuger::Log(Concat(u"UIEqRefine: no opening price for colour "_managed, colour, u" line "_managed, lines + 1));
        return;
    }
    RefineSetText(lb_opneMoney, Concat(price->silver->Get(lines), u"银币开启"_managed));
}

void UIEqRefine::ClearProperty()
{
    for (int32_t i = 0; i < propGo->Count(); ++i)
        if (Ref<GameObject> go = propGo->Get(i); Object::op_Implicit(go))
            Object::Destroy(Ref<Object>(go.Get()));
    // Both lists are emptied together so that no later loop reaches a destroyed row and their
    // indices stay aligned.
    propMsg->Clear();
    propGo->Clear();
}

void UIEqRefine::CreatProperty()
{
    ClearProperty();
    if (!Object::op_Implicit(grid) || !Object::op_Implicit(go_eqProperty))
    {
        RefineLog("UIEqRefine: no line prefab or grid; the lines are not shown");
        return;
    }
    for (int32_t i = 0; i < RefineCount(curRefines); ++i)
    {
        Ref<GameObject> go = uikit::NGUITools::AddChild(grid->get_gameObject(), go_eqProperty);
        go->set_name(Concat(i));
        propGo->Add(go);
        Ref<UIRefineProperty> row = go->GetComponent<UIRefineProperty>();
        // Added even when the component is missing, so that an index means the same row in propMsg
        // as in propGo; readers test the entry before using it.
        propMsg->Add(row);
        if (Object::op_Implicit(row) && Object::op_Implicit(row->toggle))
            EventDelegate::Add(row->toggle->onChange, EventDelegate::Callback::New<&UIEqRefine::SetToggle>(this));
    }
    if (Object::op_Implicit(grid))
        grid->Reposition();
}

void UIEqRefine::SetPropertyValue()
{
    ListOf<msg::Refine> lines = curRefines;
    if (lines.Get() == nullptr)
        return;
    // By slot, a stable insertion: a group holds at most three lines.
    for (int32_t i = 1; i < lines->Count(); ++i)
        for (int32_t j = i; j > 0 && lines->Get(j)->get_Slot() < lines->Get(j - 1)->get_Slot(); --j)
        {
            // The swap works on the group's own list, so curRefines and its entry in refines end
            // up sorted too. Slots 3, 1, 2 become 1, 3, 2 in the first pass and 1, 2, 3 in the
            // second. Equal slots keep their order.
            Ref<msg::Refine> moved = lines->Get(j);
            lines->Set(j, lines->Get(j - 1));
            lines->Set(j - 1, moved);
        }
    for (int32_t i = 0; i < lines->Count() && i < propMsg->Count(); ++i)
    {
        Ref<UIRefineProperty> row = propMsg->Get(i);
        if (!Object::op_Implicit(row))
            continue;
        row->curRefine = lines->Get(i);
        row->itemColor = uint32_t(curType);
        row->Init();
        if (!Object::op_Implicit(this))
            return;
    }
    if (Object::op_Implicit(grid))
        grid->Reposition();
}

// Counts the locks anew from the toggles instead of stepping a counter, so it gives the same
// result from a toggle's change and from Init. It ends in UpdateRefineMoney because the price
// depends on lockNum.
void UIEqRefine::SetToggle()
{
    RefineLog("SetLockNum");
    int32_t locked = 0;
    for (int32_t i = 0; i < propMsg->Count(); ++i)
        if (Ref<UIRefineProperty> row = propMsg->Get(i); Object::op_Implicit(row) && Object::op_Implicit(row->toggle) && row->toggle->get_value())
            ++locked;
    lockNum = locked;
    // The last unlocked line cannot be locked: a refine needs one line to change.
    const bool lastOpen = locked == propMsg->Count() - 1;
    // With three rows and two locked, the third toggle is disabled while the locked two stay
    // enabled; releasing one of them frees the third again. A single unlocked row is disabled at
    // once, as 0 equals 1 - 1.
    for (int32_t i = 0; i < propMsg->Count(); ++i)
        if (Ref<UIRefineProperty> row = propMsg->Get(i); Object::op_Implicit(row) && Object::op_Implicit(row->toggle))
            row->toggle->set_enabled(!lastOpen || row->toggle->get_value());
    UpdateRefineMoney();
}

void UIEqRefine::UpdateGold()
{
    if (Ref<msg::PlayerData> player = UIGlobal::playerdata; player.Get() != nullptr)
        RefineSetText(lb_hasGold, Concat(player->get_Gold()));
}

void UIEqRefine::UpdateSilver()
{
    if (Ref<msg::PlayerData> player = UIGlobal::playerdata; player.Get() != nullptr)
        RefineSetText(lb_hasSilver, Concat(player->get_Silver()));
}

// Shows the free count or the price and tells whether a refine may be sent. True means that a free
// refine is left, that the silver covers the cost, or that no price is configured. False means too
// little silver or, where a price exists, no player data.
bool UIEqRefine::UpdateRefineMoney()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    if (player.Get() != nullptr && player->get_FreeRefine() != 0)
    {
        UpdateFree(player->get_FreeRefine());
        RefineSetActive(Object::op_Implicit(lb_tips) ? Ref<GameObject>(lb_tips->get_gameObject()) : nullptr, true);
        RefineSetActive(Object::op_Implicit(lb_refineMoney) ? Ref<GameObject>(lb_refineMoney->get_gameObject()) : nullptr, false);
        return true;
    }
    RefineSetActive(Object::op_Implicit(lb_refineMoney) ? Ref<GameObject>(lb_refineMoney->get_gameObject()) : nullptr, true);
    RefineSetActive(Object::op_Implicit(lb_tips) ? Ref<GameObject>(lb_tips->get_gameObject()) : nullptr, false);
    // More than two locks are charged as two. The price list is read by lockNum, so no lock takes
    // entry 0 and two locks take entry 2.
    if (lockNum > 2)
        lockNum = 2;
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtRefine>>> prices = ConfigsData::cfg_refine;
    Ref<ConfigsData::TxtRefine> price;
    if (prices.Get() == nullptr || !prices->TryGetValue(uint32_t(curType), &price) || price.Get() == nullptr || price->lockNum.Get() == nullptr ||
        lockNum < 0 || lockNum >= price->lockNum->Count())
    {
        // Without a price the server, which checks the silver anyway, decides.
        gamelogin::Debuger::Log(Concat(u"UIEqRefine: no refine price for colour "_managed, int32_t(curType), u" with locks "_managed, lockNum));
        RefineSetText(lb_refineMoney, u""_managed);
        return true;
    }
    const uint32_t cost = price->lockNum->Get(lockNum);
    const bool payable = player.Get() != nullptr && player->get_Silver() >= cost;
    RefineSetText(lb_refineMoney, Concat(payable ? u"[00ff66]"_managed : u"[FF0000]"_managed, cost));
    return payable;
}

void UIEqRefine::UpdateFree(uint32_t n)
{
    RefineSetText(lb_tips, Concat(u"每日免费精炼"_managed, u"[00ff66]"_managed, n, u"/3[-]次"_managed));
}

void UIEqRefine::UpdateIcon()
{
    const uint32_t colour = RefineColour(itemId);
    // An icon needs a piece colour that reaches the group and a positive answer from
    // HasRefineOpen. Colour 3 can light green and blue, while purple is turned off without asking.
    RefineSetActive(go_iconGreen, colour > 1 && UIMethod::HasRefineOpen(RefineGroup(this, 0), itemId));
    RefineSetActive(go_iconBlue, colour > 2 && UIMethod::HasRefineOpen(RefineGroup(this, 1), itemId));
    RefineSetActive(go_iconPurple, colour > 3 && UIMethod::HasRefineOpen(RefineGroup(this, 2), itemId));
}

// Takes new groups for the piece and repoints curRefines, which would otherwise keep the former
// list. A null group is stored as it is, so the three indices stay fixed. The price is redrawn
// here; the rows get the new lines when SetPropertyValue runs.
void UIEqRefine::UpdateRefine(ListOf<msg::Refine> refine1, ListOf<msg::Refine> refine2, ListOf<msg::Refine> refine3)
{
    auto groups = New<corlib::List<ListOf<msg::Refine>>>();
    for (ListOf<msg::Refine> group : {refine1, refine2, refine3})
        groups->Add(group);
    refines = groups;
    if (const int32_t group = RefineGroupIndex(curType); group >= 0)
        curRefines = groups->Get(group);
    UpdateRefineMoney();
}

void UIEqRefine::OnChange()
{
    Ref<uikit::UIButton> pressed = uikit::UIButton::current;
    if (curButton.Get() == pressed.Get())
        return;
    curButton = pressed;
    // Set before the locks are released, because a release can run SetToggle, which prices by
    // curType. A button that is neither green nor blue counts as purple.
    curType = pressed.Get() == bt_green.Get() ? RefineType::GREEN : pressed.Get() == bt_blue.Get() ? RefineType::BLUE : RefineType::PURPLE;
    // Turning a lock off runs SetToggle, which may run anything: the rows are read again each time.
    for (int32_t i = 0; i < propMsg->Count(); ++i)
        if (Ref<UIRefineProperty> row = propMsg->Get(i); Object::op_Implicit(row) && Object::op_Implicit(row->toggle))
        {
            // Rows are reused when both groups have the same number of lines, so a lock left on
            // would carry over to a line of the other colour.
            row->toggle->set_value(false);
            if (!Object::op_Implicit(this))
                return;
        }
    SetButtonCur();
    Init();
}

void UIEqRefine::OnOpen()
{
    if (RefineColour(itemId) <= 1)
    {
        RefineTip(kWhitePieceTip);
        return;
    }
    // The request names the line after the last open one: with two lines open it asks for number
    // 3.
    gamelogin::Debuger::Log(Concat(Concat(u"slot"_managed, slot, u"eqslot"_managed, eqSlot), u"refines"_managed, RefineCount(curRefines)));
    if (Ref<networksendhandler::SendHandler> send = RefineSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_OPEN_REFINE(slot, eqSlot, uint32_t(RefineCount(curRefines) + 1), uint32_t(curType));
}

void UIEqRefine::OnRefine()
{
    // An unlocked line at its maximum could be changed by the refine, so the first such row brings
    // up the confirmation and Refine is not called from here.
    for (int32_t i = 0; i < propMsg->Count(); ++i)
    {
        Ref<UIRefineProperty> row = propMsg->Get(i);
        if (Object::op_Implicit(row) && row->isMax && Object::op_Implicit(row->toggle) && !row->toggle->get_value())
        {
            UIPopupManager::ConfirmTips(ConfirmType::EQREFINE, u"提示"_managed, u"有max值属性没锁定，\n是否继续精炼？"_managed);
            if (Object::op_Implicit(this))
                RefineSetEnabled(bt_refine, true);
            return;
        }
    }
    Refine();
}

// Sends the refine if UpdateRefineMoney allows it, else opens the purchase box. The button is
// disabled before sending and given back by AnsNetWork, which keeps a second press from sending
// twice; when the silver falls short it is enabled again at once.
void UIEqRefine::Refine()
{
    if (RefineColour(itemId) < 2)
    {
        RefineTip(kWhitePieceTip);
        return;
    }
    if (RefineCount(curRefines) == 0)
    {
        RefineTip(kNoLineTip);
        return;
    }
    RefineSetEnabled(bt_refine, false);
    ListOf<uint32_t> locked = RefineLockedSlots(this);
    if (UpdateRefineMoney())
    {
        if (Ref<networksendhandler::SendHandler> send = RefineSender(); send.Get() != nullptr)
            send->SEND_CG_REQ_REFINE_PROPERTY(slot, eqSlot, locked, uint32_t(curType));
        return;
    }
    if (Ref<UIBoxManager> box = UIBoxManager::instance; Object::op_Implicit(box))
        box->CommonBuy(0);
    if (Object::op_Implicit(this))
        RefineSetEnabled(bt_refine, true);
}

void UIEqRefine::OnAutoUse()
{
    if (Object::op_Implicit(tg_auto))
        UIState::eqRefineUseGold = !tg_auto->get_value();
}

void UIEqRefine::OnGoldInstead()
{
    ListOf<uint32_t> locked = RefineLockedSlots(this);
    if (Ref<networksendhandler::SendHandler> send = RefineSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_REFINE_PROPERTY(slot, eqSlot, locked, uint32_t(curType));
}

// Handles the two refine answers by packet id and ignores other packets. Result 0 is just logged
// and 1 shows a data error. Result 2 means too little material: after opening a line it brings up
// the purchase box, after a refine it shows a silver tip.
void UIEqRefine::AnsNetWork(int32_t id, Ref<tavrec::vm::corlib::Stream> body)
{
    if (id == kOpenLineAnswer)
    {
        Ref<msg::OpenSlotRefine> answer = msg::OpenSlotRefine::Deserialize(body);
        switch (answer->get_Result())
        {
        case 0: RefineLog("成功"); break; // the new line comes with the team record
        case 1:
            RefineLog("数据异常");
            ShowCommonTip(u"数据异常"_managed);
            break;
        case 2:
            if (Ref<UIBoxManager> box = UIBoxManager::instance; Object::op_Implicit(box))
                box->CommonBuy(0);
            RefineLog("材料不足");
            break;
        default: break;
        }
        return;
    }
    if (id != kRefineAnswer)
        return;
    RefineLog("SlotRefine");
    // First, so that even an answer that cannot be read gives the button back.
    RefineSetEnabled(bt_refine, true);
    Ref<msg::SlotRefine> answer = msg::SlotRefine::Deserialize(body);
    switch (answer->get_Result())
    {
    case 0: RefineLog("成功"); break;
    case 1:
        RefineLog("数据异常");
        ShowCommonTip(u"数据异常"_managed);
        break;
    case 2:
        RefineLog("材料不足");
        ShowCommonTip(u"银币不足"_managed);
        break;
    default: break;
    }
}

void UIEqRefine::SetNull()
{
    bt_green = bt_blue = bt_purple = bt_refine = bt_openProperty = bt_instead = curButton = nullptr;
    go_green = go_blue = go_purple = go_eqProperty = go_iconGreen = go_iconBlue = go_iconPurple = go_tip = ui_goldInstead = nullptr;
    grid = nullptr;
    lb_opneMoney = lb_refineMoney = lb_hasGold = lb_hasSilver = lb_hasRefineStone = lb_tips = nullptr;
    tg_auto = nullptr;
}

void UIEqRefine::OnDestroy()
{
    // Another screen may have set instance to itself in the meantime, and that entry must stay.
    if (instance.Get() == this)
        instance = nullptr;
    UnRegisterSelf();
    if (m_answers.Get() != nullptr)
        NetworkMgr::DelDelegatePacketProc(m_answers);
    m_answers = nullptr;
    SetNull();
}
}
