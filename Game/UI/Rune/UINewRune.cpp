/*
 * Shows the runes placed in battle slots beside the opened ones still in the lists, and lets the
 * player swap two by clicking one after the other. CreatRune builds the items from
 * UIGlobal::runesData, and each click reaches EventClick through the item's delegate. A valid swap
 * flies two copies across (ChangeAnim), exchanges the records and tells the server (Change), and
 * each copy reports its landing through OnComplete to OnFlightArrived. curRuneMsg and otherMsg
 * hold the two items throughout, and mFlights counts the copies still in the air.
 */
#include "Game/UI/Rune/UINewRune.tav.h"

#include "Game/Msg/Classes/Rune.tav.h"
#include "Game/Msg/Classes/Runes.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Rune/RuneScreens.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/TweenKit/iTween.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using RuneList = corlib::List<Ref<msg::Rune>>;

namespace
{
const char* const kRuneDescColour = "[000000]";

// Slot 0 marks an item in the side lists; battle slots count from 1.
bool IsBattleItem(Ref<UINewRuneMsg> item)
{
    return item->mRune.Get() != nullptr && item->mRune->get_Slot() != 0;
}

Ref<ConfigsData::TxtRuneSkill> RowOfItem(Ref<UINewRuneMsg> item)
{
    return item->mRune.Get() != nullptr ? RuneRowOrLog(item->mRune->get_Id()) : nullptr;
}

void RepositionGrid(Ref<uikit::UIGrid> grid)
{
    if (Object::op_Implicit(grid))
        grid->Reposition();
}

// A new item under the parent, or null when the prefab or parent is missing or the item's
// scripts destroyed it.
Ref<UINewRuneMsg> AddRuneItem(Ref<GameObject> parent, Ref<GameObject> prefab)
{
    if (!Object::op_Implicit(parent) || !Object::op_Implicit(prefab))
        return nullptr;
    Ref<GameObject> go = uikit::NGUITools::AddChild(parent, prefab);
    return Object::op_Implicit(go) ? go->GetComponent<UINewRuneMsg>() : nullptr;
}
}

void UINewRune::Awake()
{
    instance = this;
    RegisterHeroScreen(this);
}

void UINewRune::StartBody()
{
    UIBase::StartBody();
}

void UINewRune::OnEnterBody()
{
    // A selection from the last visit would point at items that CreatRune is about to destroy.
    curRuneMsg = nullptr;
    CreatRune();
}

// Rebuilds everything in two passes. The battle layout must come first, because it fills battleId,
// by which the second pass leaves out runes already placed.
void UINewRune::CreatRune()
{
    for (int32_t i = 0; i < go_msgs->Count(); ++i)
        if (Ref<GameObject> go = go_msgs->Get(i); Object::op_Implicit(go))
            Object::Destroy(go);
    go_msgs->Clear();
    runeMsgs->Clear();
    battleMsgs->Clear();
    battleId->Clear();
    Ref<msg::Runes> runes = UIGlobal::runesData;
    Ref<RuneList> layout = runes.Get() != nullptr ? runes->get_Rune() : nullptr;
    auto click = UINewRuneMsg::EventDelegate::New<&UINewRune::EventClick>(this);
    // Creating an item can run scripts that destroy the screen, so this reference is tested after
    // each creation and before any member is used.
    Ref<UINewRune> self = this;
    for (int32_t i = 0; layout.Get() != nullptr && i < layout->Count(); ++i)
    {
        Ref<msg::Rune> entry = layout->Get(i);
        if (entry.Get() == nullptr)
            continue;
        // Recorded before the checks below, so a placed rune that cannot be shown in its slot does
        // not turn up in the side lists either.
        battleId->Add(entry->get_Id());
        const uint32_t slot = entry->get_Slot();
        // Slots start at 1 and positions at 0. With six positions, slot 6 uses index 5, while
        // slots 0 and 7 are logged and skipped.
        if (slot == 0 || slot > uint32_t(go_battlePos->Count()))
        {
            LogLine("UINewRune: rune " + std::to_string(entry->get_Id()) + " in battle slot " + std::to_string(slot) + ", which the screen has not");
            continue;
        }
        if (RuneRowOrLog(entry->get_Id()).Get() == nullptr)
            continue;
        Ref<UINewRuneMsg> item = AddRuneItem(go_battlePos->Get(int32_t(slot) - 1), go_runeMsg);
        if (!Object::op_Implicit(self))
            return;
        if (!Object::op_Implicit(item))
            continue;
        // Init copies id and slot into a record of the item's own, so the item does not share the
        // layout's entry at this point.
        item->Init(entry);
        battleMsgs->Add(item);
        go_msgs->Add(item->get_gameObject());
        item->add_eventClick(click);
    }
    Ref<corlib::List<uint32_t>> opened = runes.Get() != nullptr ? runes->get_Openrune() : nullptr;
    for (int32_t i = 0; opened.Get() != nullptr && i < opened->Count(); ++i)
    {
        const uint32_t id = opened->Get(i);
        if (battleId->Contains(id))
            continue;
        Ref<ConfigsData::TxtRuneSkill> row = RuneRowOrLog(id);
        if (row.Get() == nullptr)
            continue;
        const bool left = row->target == kRuneLeftSide;
        Ref<uikit::UIGrid> items = left ? grid_left : grid_right;
        Ref<uikit::UIGrid> frames = left ? grid_left_slot : grid_right_slot;
        Ref<UINewRuneMsg> item = AddRuneItem(Object::op_Implicit(items) ? items->get_gameObject() : nullptr, go_runeMsg);
        if (!Object::op_Implicit(self))
            return;
        if (!Object::op_Implicit(item))
            continue;
        // The empty frame goes into a second grid, one for each listed item, so that frames and
        // items line up once both grids are laid out.
        Ref<GameObject> frame = Object::op_Implicit(frames) && Object::op_Implicit(go_runeSlot)
                                    ? uikit::NGUITools::AddChild(frames->get_gameObject(), go_runeSlot)
                                    : nullptr;
        if (!Object::op_Implicit(self))
            return;
        // Creating the frame may have run scripts too, so the item made before it is checked once
        // more.
        if (!Object::op_Implicit(item))
            continue;
        item->Init(id, 0);
        runeMsgs->Add(item);
        go_msgs->Add(item->get_gameObject());
        // Frames share go_msgs with the items, so that clearing the list destroys both.
        if (Object::op_Implicit(frame))
            go_msgs->Add(frame);
        item->add_eventClick(click);
    }
    RepositionGrid(grid_left);
    RepositionGrid(grid_left_slot);
    RepositionGrid(grid_right);
    RepositionGrid(grid_right_slot);
}

// The first click selects. A second one swaps if exactly one of the two items is in battle and
// both runes have the same target side; otherwise it simply becomes the new selection.
void UINewRune::EventClick(Ref<UINewRuneMsg> m)
{
    // The blocker keeps taps away during a flight; a click that comes another way would leave the
    // two flying items hidden and the record half-changed under the copies.
    if (mFlights > 0 || !Object::op_Implicit(m))
        return;
    // Both fields stay set after a swap, since OnFlightArrived needs them to show the items again.
    // The next click finds them both set and starts a new selection.
    if (Object::op_Implicit(curRuneMsg) && Object::op_Implicit(otherMsg))
    {
        curRuneMsg = nullptr;
        otherMsg = nullptr;
    }
    if (!Object::op_Implicit(curRuneMsg))
    {
        curRuneMsg = m;
        SetRuneMsgSelect(m);
    }
    else
    {
        otherMsg = m;
        Ref<UINewRuneMsg> first = curRuneMsg;
        Ref<ConfigsData::TxtRuneSkill> firstRow = RowOfItem(first), secondRow = RowOfItem(m);
        const bool oneInBattle = IsBattleItem(first) != IsBattleItem(m);
        if (oneInBattle && firstRow.Get() != nullptr && secondRow.Get() != nullptr && firstRow->target == secondRow->target)
        {
            // The marks come off before the items are cloned, so the flying copies do not carry
            // one. ChangeAnim must also run before Change, because the copies have to show the old
            // icons.
            SetEmty();
            ChangeAnim(first, m);
            if (!Object::op_Implicit(first) || !Object::op_Implicit(m))
                return;
            Change(first, m);
        }
        else
        {
            curRuneMsg = m;
            otherMsg = nullptr;
            SetRuneMsgSelect(m);
        }
    }
    if (!Object::op_Implicit(m))
        return;
    // The row is read after the swap, so it describes the rune that m holds now. If m held rune 9
    // and the first item rune 7, the text is that of 7.
    Ref<ConfigsData::TxtRuneSkill> row = RowOfItem(m);
    if (row.Get() == nullptr)
        return;
    SetLabelText(row->target == kRuneLeftSide ? lb_desc : lb_desc_right, kRuneDescColour + RuneDescText(row));
}

// Marks the given item and unmarks the others in both lists. A null item matches none and so
// clears every mark.
void UINewRune::SetRuneMsgSelect(Ref<UINewRuneMsg> m)
{
    for (int32_t i = 0; i < runeMsgs->Count(); ++i)
        if (Ref<UINewRuneMsg> item = runeMsgs->Get(i); Object::op_Implicit(item))
            item->SetCur(item.Get() == m.Get());
    for (int32_t i = 0; i < battleMsgs->Count(); ++i)
        if (Ref<UINewRuneMsg> item = battleMsgs->Get(i); Object::op_Implicit(item))
            item->SetCur(item.Get() == m.Get());
}

void UINewRune::SetEmty()
{
    SetRuneMsgSelect(nullptr);
}

void UINewRune::ChangeAnim(Ref<UINewRuneMsg> a, Ref<UINewRuneMsg> b)
{
    // Both positions are taken before anything is cloned or hidden; each copy starts at its own
    // item's place and flies to the other's.
    const ovrinengine::Vector3 from = a->get_transform()->get_position(), to = b->get_transform()->get_position();
    Ref<GameObject> panel = Object::op_Implicit(animPanel) ? animPanel->get_gameObject() : nullptr;
    Ref<GameObject> copyA = uikit::NGUITools::AddChild(panel, a->get_gameObject());
    // The new parent would otherwise decide where the copy appears, so its world position is set
    // explicitly.
    if (Object::op_Implicit(copyA))
        copyA->get_transform()->set_position(from);
    Ref<GameObject> copyB = Object::op_Implicit(b) ? uikit::NGUITools::AddChild(panel, b->get_gameObject()) : nullptr;
    if (Object::op_Implicit(copyB))
        copyB->get_transform()->set_position(to);
    // The real items are hidden only after cloning, so the copies are made from active objects.
    SetRuneMsg(false);
    if (Object::op_Implicit(copyB))
    {
        ++mFlights;
        // The tween calls the named method on the moved object. The copy is a clone of an item, so
        // UINewRuneMsg::OnComplete runs there, and renaming that method means changing this string
        // as well.
        tweenkit::iTween::MoveTo(copyB, tweenkit::iTween::HashOf("position", from, "time", speed, "oncomplete", "OnComplete", "easetype", easeType));
    }
    if (Object::op_Implicit(copyA))
    {
        ++mFlights;
        tweenkit::iTween::MoveTo(copyA, tweenkit::iTween::HashOf("position", to, "time", speed, "oncomplete", "OnComplete", "easetype", easeType));
    }
    SetCollider(mFlights > 0);
}

// Takes the pair in either order. With rune 7 in slot 2 and rune 9 listed, the layout loses 7 and
// gains 9 in slot 2, the listed item becomes 7 with slot 0, and the server is sent 2 and 9.
void UINewRune::Change(Ref<UINewRuneMsg> a, Ref<UINewRuneMsg> b)
{
    Ref<UINewRuneMsg> inBattle;
    for (int32_t i = 0; i < battleMsgs->Count() && inBattle.Get() == nullptr; ++i)
        if (Ref<UINewRuneMsg> item = battleMsgs->Get(i); item.Get() == a.Get() || item.Get() == b.Get())
            inBattle = item;
    if (inBattle.Get() == nullptr)
        return;
    Ref<UINewRuneMsg> listed = inBattle.Get() == a.Get() ? b : a;
    // All three values are read first, because the Init calls below overwrite both records.
    const uint32_t slot = inBattle->mRune->get_Slot(), was = inBattle->mRune->get_Id(), now = listed->mRune->get_Id();
    Ref<msg::Runes> runes = UIGlobal::runesData;
    Ref<RuneList> layout = runes.Get() != nullptr ? runes->get_Rune() : nullptr;
    if (layout.Get() == nullptr)
        return;
    for (int32_t i = 0; i < layout->Count(); ++i)
        if (Ref<msg::Rune> entry = layout->Get(i); entry.Get() != nullptr && entry->get_Id() == was)
        {
            layout->RemoveAt(i);
            break;
        }
    inBattle->Init(now, slot);
    // From here on the layout holds the item's own record, not a copy, so a later Init on this
    // item changes the layout entry too.
    layout->Add(inBattle->mRune);
    listed->Init(was, 0);
    Ref<ConfigsData::TxtRuneSkill> row = RuneRowOrLog(now);
    LogLine((row.Get() != nullptr ? Utf8Of(row->name) : std::string()) + ":" + std::to_string(slot));
    if (inBattle.Get() == a.Get())
        LogLine(std::to_string(slot) + ":" + std::to_string(now));
    // The local layout has already changed by now; the screen does not wait for an answer.
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_CHANGE_RUNES(slot, now);
}

// Hides or shows the two items of the current swap, and does nothing for one that is gone.
void UINewRune::SetRuneMsg(bool shown)
{
    if (Object::op_Implicit(curRuneMsg))
        curRuneMsg->get_gameObject()->SetActive(shown);
    if (Object::op_Implicit(otherMsg))
        otherMsg->get_gameObject()->SetActive(shown);
}

void UINewRune::SetCollider(bool shown)
{
    ShowPart(animCollider, shown);
}

// Runs once per landed copy. The first landing already lifts the blocker and shows the items,
// while the counter makes EventClick refuse clicks until the last copy is down.
void UINewRune::OnFlightArrived()
{
    if (mFlights > 0)
        --mFlights;
    SetCollider(false);
    SetRuneMsg(true);
}

void UINewRune::OnExitBody()
{
    for (int32_t i = 0; i < go_msgs->Count(); ++i)
        if (Ref<GameObject> go = go_msgs->Get(i); Object::op_Implicit(go))
            Object::Destroy(go);
    go_msgs->Clear();
    runeMsgs->Clear();
    curRuneMsg = nullptr;
}

void UINewRune::OnDestroy()
{
    UnregisterHeroScreen(this);
    // Another screen may have taken over the instance already, and its entry must stay.
    if (Ref<UINewRune> live = instance; live.Get() == this)
        instance = nullptr;
    battleMsgs = nullptr;
    runeMsgs = nullptr;
    grid_left = nullptr;
    grid_left_slot = nullptr;
    grid_right = nullptr;
    grid_right_slot = nullptr;
    go_battlePos = nullptr;
    go_runeMsg = nullptr;
    curRuneMsg = nullptr;
    lb_desc = nullptr;
    lb_desc_right = nullptr;
    go_runeSlot = nullptr;
    go_msgs = nullptr;
    battleId = nullptr;
    animPanel = nullptr;
    animCollider = nullptr;
    otherMsg = nullptr;
}

// A null rune leaves the item as it was.
void UINewRuneMsg::Init(Ref<msg::Rune> rune)
{
    if (rune.Get() != nullptr)
        Init(rune->get_Id(), rune->get_Slot());
}

// Draws the item again from the record it already has.
void UINewRuneMsg::Init()
{
    if (mRune.Get() != nullptr)
        Init(mRune->get_Id(), mRune->get_Slot());
}

// Reuses the existing record, so whoever shares it sees the new values. For an id without a table
// row the record still changes but the icon does not.
void UINewRuneMsg::Init(uint32_t id, uint32_t slot)
{
    if (mRune.Get() == nullptr)
        mRune = New<msg::Rune>();
    mRune->set_Id(id);
    mRune->set_Slot(slot);
    if (Ref<ConfigsData::TxtRuneSkill> row = RuneRowOrLog(id); row.Get() != nullptr)
        ShowRuneIcon(sp_icon, nullptr, Utf8Of(row->icon));
}

void UINewRuneMsg::SetCur(bool shown)
{
    ShowPart(go_cur, shown);
}

void UINewRuneMsg::OnClick()
{
    if (Ref<EventDelegate> handlers = eventClick; handlers.Get() != nullptr)
        handlers->Invoke(this);
}

// Runs on a flying copy, not on a real item. The copy finds the screen through the static
// instance, reports its landing and then destroys itself, even if the screen has gone.
void UINewRuneMsg::OnComplete()
{
    Ref<UINewRuneMsg> self = this;
    if (Ref<UINewRune> screen = UINewRune::instance; Object::op_Implicit(screen))
        screen->OnFlightArrived();
    if (Object::op_Implicit(self))
        Object::Destroy(get_gameObject());
}

void UINewRuneMsg::OnDestroy()
{
    sp_icon = nullptr;
    go_cur = nullptr;
}
}
