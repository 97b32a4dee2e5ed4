#include "Game/UI/Equipment/UIEquiptment.tav.h"

#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/Equipment/UIEqEvolution.tav.h"
#include "Game/UI/Equipment/UIEqRefine.tav.h"
#include "Game/UI/Equipment/UIIntesify.tav.h"
#include "Game/UI/Hero/UIHeroSlot.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UIBase.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UIWindowAnimation.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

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
ListOf<msg::Refine> EqRefineGroupsOf(Ref<msg::EqSlot> slot)
{
    Ref<msg::Equiptment> eq = slot.Get() != nullptr ? Ref<msg::Equiptment>(slot->get_Eq()) : nullptr;
    if (eq.Get() == nullptr)
        return nullptr;
    auto groups = New<corlib::List<Ref<msg::Refine>>>();
    for (ListOf<msg::Refine> group : {eq->get_Refine1(), eq->get_Refine2(), eq->get_Refine3()})
        for (int32_t i = 0; group.Get() != nullptr && i < group->Count(); ++i)
            groups->Add(group->Get(i));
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

// The selection's part of a slot click: the panel shown, the slot type's toggle on, the red dots.
void EqSelect(Ref<UIEquiptment> screen, Ref<msg::EqSlot> slot, uint32_t type)
{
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
    for (int32_t i = 0; i < slotList->Count(); ++i)
        if (Ref<UIHeroSlot> slot = slotList->Get(i); Object::op_Implicit(slot))
            slot->add_clickEven(UIHeroSlot::ClickDelegate::New<&UIEquiptment::OnSlotClick>(this));
    for (int32_t i = 0; i < slotChangeList->Count(); ++i)
        if (Ref<UIHeroSlot> slot = slotChangeList->Get(i); Object::op_Implicit(slot))
            slot->add_clickEven(UIHeroSlot::ClickDelegate::New<&UIEquiptment::OnSlotChangeClick>(this));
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

void UIEquiptment::OnSlotChangeClick(Ref<msg::EqSlot> slot, uint32_t)
{
    curEqSlot = slot;
    Ref<msg::Equiptment> eq = slot.Get() != nullptr ? Ref<msg::Equiptment>(slot->get_Eq()) : nullptr;
    if (EqScreenInFront(UI::EQREFINE))
    {
        if (Ref<UIEqRefine> refine = UIEqRefine::instance; refine.Get() != nullptr && eq.Get() != nullptr)
        {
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
    if (Ref<UIWindowAnimation> window = ui_moreInfo->GetComponent<UIWindowAnimation>(); Object::op_Implicit(window))
        window->OnClose();
}

void UIEquiptment::SetNull()
{
    ui_moreInfo = go_evolution_Icon = go_refine_Icon = nullptr;
    bt_change = bt_intesify = bt_refine = bt_enter = bt_exit = nullptr;
    tg_change = tg_intesify = tg_refine = tg_weapon = tg_armour = tg_necklace = tg_boot = nullptr;
}

void UIEquiptment::OnDestroy()
{
    if (Ref<UIEquiptment> live = instance; live.Get() == this)
        instance = nullptr;
    SetNull();
}
}
