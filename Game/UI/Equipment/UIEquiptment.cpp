/*
 * Runs the equipment screen: it keeps the selected slot in curEqSlot, switches between the
 * intensify, refine and evolution views, and shows the red dots for the selection. A slot click
 * stores the selection, and the view buttons close the view in front before UIQuickEnter opens the
 * wanted one with data taken from curEqSlot. A click in the change list instead swaps the piece
 * inside the view already in front. Apart from this, Compare gives a stepwise sequence that shows
 * a floating tip for each attribute that differs between two pieces.
 */
#include "Game/UI/Equipment/UIEquiptment.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/Refine.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/Equipment/UIEqEvolution.tav.h"
#include "Game/UI/Equipment/UIEqRefine.tav.h"
#include "Game/UI/Equipment/UIIntesify.tav.h"
#include "Game/UI/Hero/UIHeroSlot.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UIBase.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UIWindowAnimation.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "libtavrec/vm/Exception.h"

#include <array>
#include <cstdint>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;

namespace
{
constexpr const char* kEqIntesifyView = "UIIntesify";
constexpr const char* kEqRefineView = "UIEqRefine";
constexpr const char* kEqEvolutionView = "UIEqEvolution";

// The team slot of the hero the team screen shows; 0 without one.
uint32_t EqTeamSlot()
{
    Ref<UITeamManager> team = UITeamManager::instance;
    Ref<msg::TeamData> member = team.Get() != nullptr ? Ref<msg::TeamData>(team->currentTeamData) : nullptr;
    return member.Get() != nullptr ? member->get_Slot() : 0;
}

// Gives null both for a name that is not registered and for a view already destroyed, so callers
// need to test just the reference.
Ref<UIBase> EqRegisteredView(const char* name)
{
    Ref<corlib::Dictionary<StringRef, Ref<UIBase>>> registry = UIManager::mUIScript;
    Ref<UIBase> view;
    if (registry.Get() != nullptr)
        registry->TryGetValue(String::New(name), &view);
    return Object::op_Implicit(view) ? view : nullptr;
}

// Leaves the view and hides its panel; leaving may run handlers, so it is looked up again.
void EqCloseView(const char* name)
{
    if (Ref<UIBase> view = EqRegisteredView(name); view.Get() != nullptr)
        view->ExitCurUI();
    if (Ref<UIBase> view = EqRegisteredView(name); view.Get() != nullptr && Object::op_Implicit(view->ui_cur))
        view->ui_cur->SetActive(false);
}

// The piece's three refine groups, in order.
Ref<corlib::List<ListOf<msg::Refine>>> EqRefineGroupsOf(Ref<msg::EqSlot> slot)
{
    Ref<msg::Equiptment> eq = slot.Get() != nullptr ? Ref<msg::Equiptment>(slot->get_Eq()) : nullptr;
    if (eq.Get() == nullptr)
        return nullptr;
    // The outer list is new and has three entries, where a null group still takes its place, so
    // that indices 0, 1 and 2 match green, blue and purple in the refine view.
    auto groups = New<corlib::List<ListOf<msg::Refine>>>();
    for (ListOf<msg::Refine> group : {eq->get_Refine1(), eq->get_Refine2(), eq->get_Refine3()})
        groups->Add(group);
    return groups;
}

void EqSetToggle(Ref<uikit::UIToggle> toggle, bool on)
{
    if (Object::op_Implicit(toggle))
        toggle->set_value(on);
}

void EqHookClick(Ref<uikit::UIButton> button, Ref<EventDelegate::Callback> callback)
{
    if (Object::op_Implicit(button))
        EventDelegate::Add(button->onClick, callback);
}

bool EqScreenInFront(UI screen)
{
    return UIGlobal::currentUI == screen;
}

bool EqScreenOpen(UI screen)
{
    Ref<corlib::List<UI>> open = UIGlobal::openUI;
    return open.Get() != nullptr && open->Contains(screen);
}

// The red dots, shown by their rules; nothing without a selection.
void EqShowEvolutionDot(Ref<UIEquiptment> screen)
{
    Ref<msg::EqSlot> slot = screen->curEqSlot;
    if (slot.Get() != nullptr && Object::op_Implicit(screen->go_evolution_Icon))
        screen->go_evolution_Icon->SetActive(UIMethod::Icon_EqEvolution(slot));
}

void EqShowRefineDot(Ref<UIEquiptment> screen)
{
    Ref<msg::EqSlot> slot = screen->curEqSlot;
    if (slot.Get() != nullptr && Object::op_Implicit(screen->go_refine_Icon))
        screen->go_refine_Icon->SetActive(UIMethod::HasRefineOpen(slot));
}

// The eleven equipment attributes by their code (1 life to 11 toughness): the names and the value
// a piece has at its strengthening level with its first refine group's lines, integer columns
// keeping the whole part of their grown value.
constexpr std::array<const char*, 11> kEqAttributeNames = {"生命", "攻击", "物防", "法防", "格档", "暴击",
                                                           "暴击加成", "命中", "穿透", "闪避", "韧性"};

std::array<float, 11> EqAttributes(Ref<msg::Equiptment> eq)
{
    std::array<float, 11> values{};
    if (eq.Get() == nullptr || eq->get_Id() == 0)
        return values;
    if (Ref<gamedata::ConfigsData::ItemDateTxt> row = gamedata::ConfigsData::GetItemData(eq->get_Id()); row.Get() != nullptr)
    {
        const float growth = float(eq->get_Lv()) * row->Strent;
        // Index i stands for attribute code i + 1. Entry 3 is a placeholder that keeps the columns
        // aligned, since Magdef is a float and is handled apart.
        const uint32_t whole[] = {row->Con, row->Attack, row->Phydef, 0, row->Blo, row->Cri, row->Criadd, row->Hit, row->Pen, row->Rat, row->Res};
        // A column of 0 stays 0 and gets no growth. With level 5 and Strent 1.5 the growth is 7.5,
        // so an Attack of 100 becomes 107, while a Magdef of 100 keeps its fraction as 107.5.
        for (size_t i = 0; i < values.size(); ++i)
            if (i == 3)
                values[i] = row->Magdef != 0.0f ? row->Magdef + growth : 0.0f;
            else if (whole[i] != 0)
                values[i] = float(uint32_t(float(whole[i]) + growth));
    }
    // Line values are added after the cut to whole numbers, and even when the piece has no config
    // row. A line of type 2 with value 30 adds 30 to entry 1; types outside 1 to 11 are skipped
    // because they would index outside the array.
    ListOf<msg::Refine> lines = eq->get_Refine1();
    for (int32_t i = 0; lines.Get() != nullptr && i < lines->Count(); ++i)
        if (Ref<msg::Refine> line = lines->Get(i); line.Get() != nullptr && line->get_Type() >= 1 && line->get_Type() <= 11)
            values[line->get_Type() - 1] += float(line->get_Value());
    return values;
}

// The selection's part of a slot click: the panel shown, the slot type's toggle on, the red dots.
void EqSelect(Ref<UIEquiptment> screen, Ref<msg::EqSlot> slot, uint32_t type)
{
    // Stored first because the two dot functions read curEqSlot from the screen.
    screen->curEqSlot = slot;
    if (Object::op_Implicit(screen->ui_moreInfo) && !screen->ui_moreInfo->get_activeSelf())
        screen->ui_moreInfo->SetActive(true);
    switch (SlotSType(type))
    {
    case SlotSType::WEAPON: EqSetToggle(screen->tg_weapon, true); break;
    case SlotSType::ARMOUR: EqSetToggle(screen->tg_armour, true); break;
    case SlotSType::NECKLACE: EqSetToggle(screen->tg_necklace, true); break;
    case SlotSType::BOOT: EqSetToggle(screen->tg_boot, true); break;
    default: break;
    }
    // Setting a toggle can run its handlers, so the screen is checked before its fields are used
    // again.
    if (!Object::op_Implicit(screen))
        return;
    EqShowEvolutionDot(screen);
    EqShowRefineDot(screen);
}
}

void UIEquiptment::Start()
{
    instance = this;
    EqHookClick(bt_change, EventDelegate::Callback::New<&UIEquiptment::OnChange>(this));
    EqHookClick(bt_refine, EventDelegate::Callback::New<&UIEquiptment::OnRefine>(this));
    EqHookClick(bt_intesify, EventDelegate::Callback::New<&UIEquiptment::OnIntesify>(this));
    EqHookClick(bt_enter, EventDelegate::Callback::New<&UIEquiptment::OnEnter>(this));
    EqHookClick(bt_exit, EventDelegate::Callback::New<&UIEquiptment::OnEixt>(this));
    // The two slot lists get different handlers: a click in slotList selects and opens the
    // evolution view, one in slotChangeList stays in the view in front.
    for (int32_t i = 0; i < slotList->Count(); ++i)
        if (Ref<UIHeroSlot> slot = slotList->Get(i); Object::op_Implicit(slot))
            slot->add_clickEven(UIHeroSlot::ClickDelegate::New<&UIEquiptment::OnSlotClick>(this));
    for (int32_t i = 0; i < slotChangeList->Count(); ++i)
        if (Ref<UIHeroSlot> slot = slotChangeList->Get(i); Object::op_Implicit(slot))
            slot->add_clickEven(UIHeroSlot::ClickDelegate::New<&UIEquiptment::OnSlotChangeClick>(this));
    // The team screen that hosts the slots asks for them while it is entered, before this starts.
    if (Ref<UITeamManager> team = UITeamManager::instance; Object::op_Implicit(team))
        UpdateEqSlot();
}

void UIEquiptment::OnEnter()
{
    UpdateEqSlot();
}

void UIEquiptment::UpdateEqSlot()
{
    RecordCall("UIEquiptment.UpdateEqSlot");
    for (int32_t i = 0; i < slotList->Count(); ++i)
    {
        if (Ref<UIHeroSlot> slot = slotList->Get(i); Object::op_Implicit(slot))
            slot->Init();
        if (i < slotChangeList->Count())
            if (Ref<UIHeroSlot> slot = slotChangeList->Get(i); Object::op_Implicit(slot))
                slot->Init();
    }
}

// Makes the same selection as a slot click, but opens no view.
void UIEquiptment::UpEq(Ref<msg::EqSlot> slot, uint32_t type)
{
    RecordCall(CallText("UIEquiptment.UpEq", {ArgText(slot), ArgText(type)}));
    EqSelect(this, slot, type);
}

void UIEquiptment::OnSlotClick(Ref<msg::EqSlot> slot, uint32_t type)
{
    RecordCall(CallText("UIEquiptment.OnSlotClick", {ArgText(slot), ArgText(int32_t(type))}));
    EqSelect(this, slot, type);
    if (Object::op_Implicit(this))
        UIQuickEnter::EnterEqEvolution(EqTeamSlot(), curEqSlot);
}

// Puts the new piece into whichever of the three views is in front, without closing it. curEqSlot
// is updated in any case, even to null, and the dots follow at the end if the screen still exists.
void UIEquiptment::OnSlotChangeClick(Ref<msg::EqSlot> slot, uint32_t)
{
    curEqSlot = slot;
    Ref<msg::Equiptment> eq = slot.Get() != nullptr ? Ref<msg::Equiptment>(slot->get_Eq()) : nullptr;
    if (EqScreenInFront(UI::EQREFINE))
    {
        if (Ref<UIEqRefine> refine = UIEqRefine::instance; refine.Get() != nullptr && eq.Get() != nullptr)
        {
            // The fields are filled before OnEnter because the refine view draws from them: itemId
            // gives the colour and refines the line groups.
            refine->itemId = eq->get_Id();
            refine->itemLv = eq->get_Lv();
            refine->slot = EqTeamSlot();
            refine->eqSlot = slot->get_Slot();
            refine->refines = EqRefineGroupsOf(slot);
            refine->OnEnter();
        }
        if (Ref<UIBase> view = EqRegisteredView(kEqRefineView); view.Get() != nullptr && Object::op_Implicit(view->ui_cur))
            view->ui_cur->SetActive(true);
    }
    else if (EqScreenInFront(UI::EQEVOLUTION))
    {
        if (Ref<UIEqEvolution> evolution = UIEqEvolution::instance; evolution.Get() != nullptr)
        {
            evolution->tSlot = EqTeamSlot();
            // This view gets the slot itself rather than values copied from its piece, so a slot
            // without a piece is passed on too.
            evolution->eqSlot = slot;
            evolution->OnEnter();
        }
    }
    else if (EqScreenInFront(UI::EQINTENSIFY))
    {
        if (Ref<UIIntesify> intesify = UIIntesify::instance; Object::op_Implicit(intesify))
        {
            intesify->SetStartValue(slot);
            if (Object::op_Implicit(intesify))
                intesify->Init();
        }
    }
    if (!Object::op_Implicit(this))
        return;
    EqShowEvolutionDot(this);
    EqShowRefineDot(this);
}

void UIEquiptment::OnChange()
{
    if (EqScreenInFront(UI::EQINTENSIFY))
        EqCloseView(kEqIntesifyView);
    else if (EqScreenInFront(UI::EQREFINE))
        EqCloseView(kEqRefineView);
    // The front screen is read again here, since closing a view runs its exit code and may change
    // it. With evolution already in front, nothing was closed and nothing is opened.
    if (!EqScreenInFront(UI::EQEVOLUTION) && Object::op_Implicit(this))
        UIQuickEnter::EnterEqEvolution(EqTeamSlot(), curEqSlot);
}

void UIEquiptment::OnRefine()
{
    RecordCall("UIEquiptment.OnRefine");
    if (EqScreenInFront(UI::EQINTENSIFY))
        EqCloseView(kEqIntesifyView);
    else if (EqScreenInFront(UI::EQEVOLUTION))
        EqCloseView(kEqEvolutionView);
    // The selection is read after the closing, as leaving a view may change it. Without a piece
    // the other view is closed but refine does not open, because its id, level and groups come
    // from the piece.
    Ref<msg::EqSlot> slot = Object::op_Implicit(this) ? Ref<msg::EqSlot>(curEqSlot) : nullptr;
    Ref<msg::Equiptment> eq = slot.Get() != nullptr ? Ref<msg::Equiptment>(slot->get_Eq()) : nullptr;
    if (!EqScreenInFront(UI::EQREFINE) && eq.Get() != nullptr)
        UIQuickEnter::EnterEqRefine(EqTeamSlot(), slot->get_Slot(), eq->get_Id(), eq->get_Lv(), EqRefineGroupsOf(slot));
}

void UIEquiptment::OnIntesify()
{
    RecordCall("UIEquiptment.OnIntesify");
    if (EqScreenInFront(UI::EQREFINE))
        EqCloseView(kEqRefineView);
    else if (EqScreenInFront(UI::EQEVOLUTION))
        EqCloseView(kEqEvolutionView);
    if (!EqScreenInFront(UI::EQINTENSIFY) && Object::op_Implicit(this))
        UIQuickEnter::EnterEqIntesify(curEqSlot);
}

void UIEquiptment::OnEixt()
{
    EqSetToggle(tg_change, true);
    EqSetToggle(tg_armour, false);
    EqSetToggle(tg_boot, false);
    EqSetToggle(tg_necklace, false);
    EqSetToggle(tg_weapon, false);
    // The open list, not the front screen: each view open below another is closed too.
    if (EqScreenOpen(UI::EQINTENSIFY))
        EqCloseView(kEqIntesifyView);
    if (EqScreenOpen(UI::EQEVOLUTION))
        EqCloseView(kEqEvolutionView);
    if (EqScreenOpen(UI::EQREFINE))
        EqCloseView(kEqRefineView);
}

void UIEquiptment::UpdateEvolutionIcon()
{
    RecordCall("UIEquiptment.UpdateEvolutionIcon");
    EqShowEvolutionDot(this);
}

void UIEquiptment::UpdateRefineIcon()
{
    RecordCall("UIEquiptment.UpdateRefineIcon");
    EqShowRefineDot(this);
}

void UIEquiptment::HideUI_TakeOff()
{
    if (!Object::op_Implicit(ui_moreInfo))
        return;
    // Closing is left to the panel's animation component; a panel without one stays as it is.
    if (Ref<UIWindowAnimation> window = ui_moreInfo->GetComponent<UIWindowAnimation>(); Object::op_Implicit(window))
        window->OnClose();
}

// Computes nothing yet: the two pieces are read on the first step of the sequence.
Ref<corlib::IEnumerator> UIEquiptment::Compare(Ref<msg::Equiptment> old, Ref<msg::Equiptment> now)
{
    return New<CompareSteps>(old, now);
}

void UIEquiptment::CompareSteps::CtorBody(Ref<msg::Equiptment> old, Ref<msg::Equiptment> now)
{
    m_Old = old;
    m_Now = now;
}

// Shows the tips one by one with a pause before each. m_Waiting marks that a pause was handed out,
// so the following step shows a tip and then asks for the next pause. With two tips, step 1 builds
// them and waits, step 2 shows the first and waits, step 3 shows the second and returns true
// without a pause, and step 4 returns false. Without differences, step 1 returns true and step 2
// ends.
bool UIEquiptment::CompareSteps::MoveNextBody()
{
    constexpr float kTipInterval = 0.5f, kTipSeconds = 1.0f;
    const ovrinengine::Vector3 from{-90.0f, 0.0f, 0.0f}, to{-90.0f, 200.0f, 0.0f};
    m_Current = nullptr;
    if (m_State == 0)
    {
        // Done once, in state 0, so the tips come from one snapshot even if a piece changes during
        // the pauses.
        const std::array<float, 11> before = EqAttributes(m_Old), after = EqAttributes(m_Now);
        auto tips = New<corlib::List<StringRef>>();
        for (size_t i = 0; i < before.size(); ++i)
        {
            // Equal pieces go through the same arithmetic and give exactly 0, so the test below
            // needs no tolerance.
            const float difference = after[i] - before[i];
            if (difference == 0.0f)
                continue;
            const std::string name = kEqAttributeNames[i];
            // A rise gets an added plus sign, while a fall brings its minus with the number.
            // Attack going from 95 to 107 gives the green name with +12, and from 107 to 95 the
            // red name with -12.
            tips->Add(corlib::Concat(String::New(difference > 0.0f ? ("[00ff66]" + name + "+").c_str() : ("[FF0000]" + name).c_str()), difference));
        }
        m_Tips = tips;
        m_State = 1;
    }
    Ref<corlib::List<StringRef>> tips = m_Tips;
    if (m_Next < tips->Count())
    {
        if (m_Waiting)
        {
            UIPopupManager::BubblingTips(tips->Get(m_Next++), from, to, kTipSeconds);
            m_Waiting = false;
        }
        if (m_Next < tips->Count())
        {
            m_Current = New<ovrinengine::WaitForSeconds>(kTipInterval);
            m_Waiting = true;
            return true;
        }
    }
    if (m_State == 1)
    {
        // One more step with m_Current null follows the last tip. State 2 then keeps the sequence
        // ended, since m_Next stays at the count.
        m_State = 2;
        return true;
    }
    return false;
}

ObjectRef UIEquiptment::CompareSteps::get_CurrentBody()
{
    return m_Current;
}

void UIEquiptment::CompareSteps::ResetBody()
{
    // The tips and m_Next belong to a single run, so showing them again takes a new sequence from
    // Compare.
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateNotSupported("The comparison cannot be started over."));
}

void UIEquiptment::SetNull()
{
    ui_moreInfo = go_evolution_Icon = go_refine_Icon = nullptr;
    bt_change = bt_intesify = bt_refine = bt_enter = bt_exit = nullptr;
    tg_change = tg_intesify = tg_refine = tg_weapon = tg_armour = tg_necklace = tg_boot = nullptr;
}

void UIEquiptment::OnDestroy()
{
    // A newer screen may already have put itself into instance in Start, and the old one must not
    // clear that.
    if (Ref<UIEquiptment> live = instance; live.Get() == this)
        instance = nullptr;
    SetNull();
}
}
