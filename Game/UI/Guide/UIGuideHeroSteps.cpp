// The tutorial's steps about a hero's equipment and growth: the refining chain 3026, 3027, 3025,
// the awakening material (3028), the hero not yet owned (3017) and the two advancements (3034,
// 3035), with their relays.

#include "Game/UI/Guide/UIGuide.tav.h"

#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/UI/Bag/UIBackSackManager.tav.h"
#include "Game/UI/Bag/UICompound.tav.h"
#include "Game/UI/Dungeon/UIDungeonSection.tav.h"
#include "Game/UI/Equipment/UIEqRefine.tav.h"
#include "Game/UI/Equipment/UIEquiptment.tav.h"
#include "Game/UI/Equipment/UIJewelInlay.tav.h"
#include "Game/UI/Equipment/UIRefineProperty.tav.h"
#include "Game/UI/Guide/GuideShared.h"
#include "Game/UI/Hero/UIHeroAdvanced.tav.h"
#include "Game/UI/Hero/UIHeroBag.tav.h"
#include "Game/UI/Hero/UIHeroMoreInformation.tav.h"
#include "Game/UI/Hero/UIHeroMsg.tav.h"
#include "Game/UI/Hero/UIHeroSlot.tav.h"
#include "Game/UI/Main/UIEnterButton.tav.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/TweenColor.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

#include <string>

namespace gameui
{
using namespace guide;
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Transform;
using ovrinengine::Vector3;
using uikit::EventDelegate;
using Callback = EventDelegate::Callback;

// The main city's hero button, as the hero steps lift it.
constexpr Vector3 kHeroButtonOffset{0.0f, 61.3f, 0.0f};
// Shared with the offset above by 3017, 3034 and 3035, which all lift the same hero button;
// changing either value affects all three steps.
constexpr Vector3 kHeroButtonScal{-37.0f, -95.5f, 0.0f};
constexpr Vector3 kRefineButtonScal{40.0f, 20.0f, 0.0f};
// 3028's part after the wait for the jewel screen (the compound screen's is 1).
constexpr int32_t kJewelScreenPart = 2;

// 3025, 3026 and 3027 differ only in the number they pass on; their sub-steps all live in
// RunRefineStep.
Ref<corlib::IEnumerator> UIGuide::ID3025()
{
    return StepOf(3025);
}

Ref<corlib::IEnumerator> UIGuide::ID3026()
{
    return StepOf(3026);
}

Ref<corlib::IEnumerator> UIGuide::ID3027()
{
    return StepOf(3027);
}

// The three share their opening, from the city or the section screen to the weapon slot and the
// equipment screen's refine button; 3025 with its own relays, 3026 alone logging its sub-steps.
int32_t UIGuide::RunRefineStep(uint32_t id)
{
    const bool refining = id == 3025;
    // The relay must stay the same for a given id, because a button lifted in one run is released
    // in the next with a newly made delegate. OnRefine always resumes 3025; OpenRefineProperty
    // resumes 3026 or 3027, whichever is current.
    Ref<Callback> relay = refining ? Callback::New<&UIGuide::OnRefine>(this) : Callback::New<&UIGuide::OpenRefineProperty>(this);
    Ref<UIHeroSlot::ClickDelegate> onSlot = refining ? UIHeroSlot::ClickDelegate::New<&UIGuide::EventRefine>(this)
                                                     : UIHeroSlot::ClickDelegate::New<&UIGuide::EventOpenRefine>(this);
    Ref<UIEquiptment> equipment = Live<UIEquiptment>();
    Ref<UIEqRefine> refine = Live<UIEqRefine>();
    Ref<UIDungeonSection> section = Live<UIDungeonSection>();
    const int32_t sub = step;
    // Sub-step 20 is left out because sub-step 4, which leads to it, writes a log line of its own.
    if (id == 3026 && sub != 20)
        Log(std::to_string(sub));
    switch (sub)
    {
    case 0:
        step = 1;
        SetDialogue(3026001);
        return 0;
    case 1:
        step = 4;
        HideDialouge();
        // The result of LiftTeamEntry becomes the result of this run. It is given sub because step
        // already reads 4.
        return LiftTeamEntry(id, sub, relay);
    case 2:
        // Handed over by 3013.
        step = 3;
        StartCoroutine(SetDialogue(3026001u, 0.25f));
        return 0;
    case 3:
        step = 4;
        HideDialouge();
        // The player may be on the section screen or elsewhere, and each place has its own button
        // to the team. Sub-step 4 undoes either one, so both branches lead to it.
        if (UIGlobal::currentUI == UI::DUNGEONSECTION)
        {
            if (section.Get() == nullptr)
                return StopRun(id, sub);
            SetButtonPanel(section->bt_team, relay);
        }
        else
            return LiftTeamEntry(id, sub, relay);
        return 0;
    case 4:
        // 20 is an extra stop between 4 and 5: the dialogue started below is shown first, and the
        // next run lifts the weapon slot.
        step = 20;
        if (section.Get() != nullptr)
            SetButtonBack(section->bt_team, relay);
        else
            SetButtonBack(TeamEntry(), relay);
        // The section screen may have opened or closed since the lift: whichever was lifted goes.
        ReturnLifted();
        Log("自加");
        // The line says, roughly, "Let's try refining the weapon first". It is passed as text, not
        // as a dialogue number.
        StartCoroutine(SetDialogue(u"我们来试下精炼武器先"_managed, 1.0f));
        return 0;
    case 20:
    {
        step = 5;
        HideDialouge();
        Ref<UIHeroSlot> slot = equipment.Get() != nullptr ? EntryOf<UIHeroSlot>(equipment->slotList, 0) : nullptr;
        if (slot.Get() == nullptr)
            return StopRun(id, sub);
        Ref<Transform> parent = oldparent;
        SetGameOjectPanel(slot->get_gameObject(), parent);
        oldparent = parent;
        // A slot reports clicks through its own event, not through a button callback. Sub-step 5
        // has to remove this handler, or later clicks on the slot would still drive the tutorial.
        slot->add_clickEven(onSlot);
        SetMove(slot->get_gameObject());
        return 0;
    }
    case 5:
    {
        // The paths part here. All three ids lift the equipment screen's refine button below, but
        // 3025 takes it back in sub-step 10, the other two in their sub-step 6.
        step = refining ? 10 : 6;
        if (Ref<UIHeroSlot> slot = equipment.Get() != nullptr ? EntryOf<UIHeroSlot>(equipment->slotList, 0) : nullptr; slot.Get() != nullptr)
        {
            GiveBack(slot->get_gameObject(), oldparent);
            slot->remove_clickEven(onSlot);
        }
        // Tested only after the slot has been dealt with: the slot is optional at this point, but
        // without the screen there is no refine button to lift.
        if (equipment.Get() == nullptr)
            return StopRun(id, sub);
        WaittingAnimation();
        SetButtonPanel(equipment->bt_refine, relay, kZero, kRefineButtonScal);
        return 0;
    }
    default:
        break;
    }
    // From here the same number means different things: sub-step 6 of 3026 shows dialogue 3026002,
    // while 6 of 3027 announces the second property. The id therefore has to be tested before sub.
    if (id == 3026)
    {
        switch (sub)
        {
        case 6:
            step = 7;
            if (equipment.Get() != nullptr)
                SetButtonBack(equipment->bt_refine, relay);
            StartCoroutine(SetDialogue(3026002u, 0.25f));
            return 0;
        case 7:
            step = 8;
            HideDialouge();
            if (refine.Get() == nullptr)
                return StopRun(id, sub);
            SetButtonPanel(refine->bt_openProperty, relay);
            return 0;
        case 8:
            // 3027 goes on from its sub-step 6 with the equipment screen's refine button already back.
            step = 6;
            if (refine.Get() != nullptr)
                SetButtonBack(refine->bt_openProperty, relay);
            // isGoOn tells 3027 that the refine button needs no giving back. It must be set, along
            // with step, before the routine starts, as sub-step 6 of 3027 reads both.
            isGoOn = true;
            StartCoroutine(ID3027());
            return 0;
        default:
            return 0;
        }
    }
    if (id == 3027)
    {
        switch (sub)
        {
        case 6:
            step = 7;
            // The flag is used up here, so it covers one hand-over only. When 3027 came through
            // the opening itself, isGoOn is false and the refine button lifted in sub-step 5 goes
            // back now.
            if (isGoOn)
                isGoOn = false;
            else if (equipment.Get() != nullptr)
                SetButtonBack(equipment->bt_refine, relay);
            // The line says, roughly, "Now let's open the second attribute".
            StartCoroutine(SetDialogue(u"现在我们来开启第二条属性"_managed, 0.5f));
            return 0;
        case 7:
            step = 8;
            HideDialouge();
            if (refine.Get() == nullptr)
                return StopRun(id, sub);
            SetButtonPanel(refine->bt_openProperty, relay);
            return 0;
        case 8:
            // 3025 is entered at 10, past the opening, because the refine screen is already in use
            // by then. 10 is also where its own opening leads from sub-step 5.
            step = 10;
            if (refine.Get() != nullptr)
                SetButtonBack(refine->bt_openProperty, relay);
            isGoOn = true;
            StartCoroutine(ID3025());
            return 0;
        default:
            return 0;
        }
    }
    // The first two property lines are looked up afresh on each run, so a closed refine screen
    // shows as null here rather than as a stale reference.
    Ref<UIRefineProperty> first = refine.Get() != nullptr ? EntryOf<UIRefineProperty>(refine->propMsg, 0) : nullptr;
    Ref<UIRefineProperty> second = refine.Get() != nullptr ? EntryOf<UIRefineProperty>(refine->propMsg, 1) : nullptr;
    switch (sub)
    {
    case 10:
        step = 11;
        // Handed over from 3027 the refine button is already back; isGoOn stays as it is.
        if (!isGoOn && equipment.Get() != nullptr)
            SetButtonBack(equipment->bt_refine, relay);
        StartCoroutine(SetDialogue(3026003u, 0.7f));
        return 0;
    case 11:
    {
        step = 12;
        HideDialouge();
        // Both lines and both toggles are tested before either is touched, so a stopped run never
        // leaves one line lifted and the other in place.
        if (first.Get() == nullptr || second.Get() == nullptr || !Object::op_Implicit(first->toggle) || !Object::op_Implicit(second->toggle))
            return StopRun(id, sub);
        Ref<Transform> parent = oldparent;
        SetGameOjectPanel(first->get_gameObject(), parent);
        oldparent = parent;
        EventDelegate::Add(first->toggle->onChange, relay);
        // Two objects are lifted at once, so the second parent needs its own field. Using
        // oldparent twice would lose the place of the first line.
        parent = oldparent2;
        SetGameOjectPanel(second->get_gameObject(), parent);
        oldparent2 = parent;
        EventDelegate::Add(second->toggle->onChange, relay);
        SetMove(first->get_gameObject(), Vector3{0.0f, -23.0f, 0.0f}, Vector3{0.0f, 27.0f, 0.0f});
        return 0;
    }
    case 12:
        step = 13;
        // Both toggles carry the same relay, so a change of either one runs the step on. It has to
        // come off both, whichever was used, or the other toggle would push the step on again
        // later.
        for (Ref<UIRefineProperty> line : {first, second})
            if (line.Get() != nullptr && Object::op_Implicit(line->toggle))
                EventDelegate::Remove(line->toggle->onChange, relay);
        if (first.Get() != nullptr)
            GiveBack(first->get_gameObject(), oldparent);
        if (second.Get() != nullptr)
            GiveBack(second->get_gameObject(), oldparent2);
        SetDialogue(3026004);
        return 0;
    case 13:
        step = 14;
        HideDialouge();
        if (refine.Get() == nullptr)
            return StopRun(id, sub);
        // This is the refine screen's own button, not the equipment screen's button of the same
        // name that was lifted in sub-step 5.
        SetButtonPanel(refine->bt_refine, relay);
        return 0;
    case 14:
        step = 15;
        if (refine.Get() != nullptr)
            SetButtonBack(refine->bt_refine, relay);
        SetDialogue(3026005);
        return 0;
    case 15:
        step = 0;
        EndStep();
        return 0;
    default:
        return 0;
    }
}

Ref<corlib::IEnumerator> UIGuide::ID3028()
{
    return StepOf(3028);
}

// Gives the first slot whose item has compoundItemId. The result is null when the compound screen
// is closed, its list is missing or no slot matches; empty slots are skipped. Both the lift and
// the giving back use this search, so no slot is remembered between runs.
Ref<UIBackSackSlot> UIGuide::CompoundSlot()
{
    Ref<UICompound> compound = Live<UICompound>();
    Ref<corlib::List<Ref<UIBackSackSlot>>> slots = compound.Get() != nullptr ? compound->itemList : nullptr;
    for (int32_t i = 0; slots.Get() != nullptr && i < slots->Count(); ++i)
        if (Ref<UIBackSackSlot> slot = slots->Get(i); Object::op_Implicit(slot) && slot->item.Get() != nullptr && slot->item->get_ItemId() == compoundItemId)
            return slot;
    return nullptr;
}

// There are two ways in: 0, 1, 2 from the city's team entry and -5, -4, -3 from the section
// screen. They meet at 3 and go on through the jewel and compound screens to 7, then 0.
int32_t UIGuide::Run3028()
{
    Ref<Callback> onCompound = Callback::New<&UIGuide::OnCompound>(this);
    Ref<UITeamManager> team = Live<UITeamManager>();
    Ref<UIJewelInlay> jewels = Live<UIJewelInlay>();
    Ref<UICompound> compound = Live<UICompound>();
    const int32_t sub = step;
    Log(std::to_string(sub));
    switch (sub)
    {
    case -5:
    case 0:
        // The two openings show the same dialogue, and only the next number differs: 0 leads to 1,
        // -5 leads to -4.
        step = sub == 0 ? 1 : -4;
        SetDialogue(3025001);
        return 0;
    case -4:
    {
        step = -3;
        HideDialouge();
        Ref<UIDungeonSection> section = Live<UIDungeonSection>();
        if (section.Get() == nullptr)
            return StopRun(3028, sub);
        SetButtonPanel(section->bt_team, onCompound);
        return 0;
    }
    case 1:
        step = 2;
        HideDialouge();
        return LiftTeamEntry(3028, sub, onCompound);
    case -3:
    case 2:
        step = 3;
        // The number of the sub-step tells which button was lifted: -3 follows the section's team
        // button, 2 follows the city's team entry.
        if (sub == -3)
        {
            if (Ref<UIDungeonSection> section = Live<UIDungeonSection>(); section.Get() != nullptr)
                SetButtonBack(section->bt_team, onCompound);
        }
        else
            SetButtonBack(TeamEntry(), onCompound);
        ReturnLifted();
        if (team.Get() == nullptr)
            return StopRun(3028, sub);
        WaittingAnimation();
        SetButtonPanel(team->bt_awake, onCompound);
        return 0;
    case 3:
        step = 4;
        if (team.Get() != nullptr)
            SetButtonBack(team->bt_awake, onCompound);
        ReturnLifted();
        // The team screen opens the jewel screen a frame after the click: waited for once.
        if (jewels.Get() == nullptr)
        {
            m_PartWait = kScreenOpeningWait;
            return kJewelScreenPart;
        }
        // With the screen already open the part runs at once. It is the same part that the wait
        // leads to, so both ways lift the same button.
        ContinueStep(3028, kJewelScreenPart);
        return 0;
    case 4:
        step = 5;
        if (jewels.Get() != nullptr)
            SetButtonBack(jewels->bt_awake, onCompound);
        ReturnLifted();
        // Part 1 looks for the material's slot, and the wait gives the compound screen time to
        // fill its list. A search made too early would find no slot and skip straight to the
        // compound button.
        m_PartWait = 0.9f;
        return 1; // the material, once the compound screen has filled
    case 5:
        step = 6;
        // The slot may be null, either because part 1 found none or because the list has changed
        // since. The compound button is lifted all the same.
        if (Ref<UIBackSackSlot> slot = CompoundSlot(); slot.Get() != nullptr)
        {
            GiveBack(slot->get_gameObject(), oldparent);
            slot->remove_eventClick(UIBackSackSlot::clickDelegate::New<&UIGuide::EventCompound>(this));
        }
        if (compound.Get() == nullptr)
            return StopRun(3028, sub);
        SetButtonPanel(compound->bt_compound, onCompound);
        return 0;
    case 6:
        step = 7;
        if (compound.Get() != nullptr)
            SetButtonBack(compound->bt_compound, onCompound);
        StartCoroutine(SetDialogue(3025003u, 0.5f));
        return 0;
    case 7:
        step = 0;
        EndStep();
        return 0;
    default:
        return 0;
    }
}

void UIGuide::Continue3028(int32_t part)
{
    if (part == kJewelScreenPart)
    {
        Ref<UIJewelInlay> jewels = Live<UIJewelInlay>();
        // A screen that is still closed is passed on as a null button, together with 3, the
        // sub-step that asked for this part.
        LiftAfterOpening(jewels.Get() != nullptr ? jewels->bt_awake : nullptr, Callback::New<&UIGuide::OnCompound>(this), 3028, 3);
        return;
    }
    if (Live<UICompound>().Get() == nullptr)
    {
        StopRun(3028, 4);
        return;
    }
    Ref<UIBackSackSlot> slot = CompoundSlot();
    // Sub-step 4 has already set step to 5, so the run started below gives back nothing and lifts
    // the compound button.
    if (slot.Get() == nullptr)
    {
        // No slot of the material: the compound button is the next thing to press, at once.
        RunStep(3028);
        return;
    }
    Ref<Transform> parent = oldparent;
    SetGameOjectPanel(slot->get_gameObject(), parent);
    oldparent = parent;
    slot->add_eventClick(UIBackSackSlot::clickDelegate::New<&UIGuide::EventCompound>(this));
    SetMove(slot->get_gameObject());
}

Ref<corlib::IEnumerator> UIGuide::ID3034()
{
    return StepOf(3034);
}

Ref<corlib::IEnumerator> UIGuide::ID3035()
{
    return StepOf(3035);
}

// Finds the hero's entry in the bag, scrolls to it and lifts it with a click handler. The entry is
// kept in heroMsg, where LiftAdvanceButton finds it to give it back. False means that there is no
// bag or no entry to lift, and the caller then stops the run.
bool UIGuide::LiftHeroEntry(uint32_t actorId)
{
    Ref<UIHeroBag> bag = Live<UIHeroBag>();
    if (bag.Get() == nullptr)
        return false;
    // None of the actor keeps the entry held before.
    Ref<corlib::List<Ref<UIHeroMsg>>> entries = bag->hero_msg_list;
    for (int32_t i = 0; entries.Get() != nullptr && i < entries->Count(); ++i)
        if (Ref<UIHeroMsg> entry = entries->Get(i); Object::op_Implicit(entry) && entry->hero.Get() != nullptr && entry->hero->get_ActorId() == actorId)
        {
            heroMsg = entry;
            break;
        }
    Ref<UIHeroMsg> entry = heroMsg;
    if (!Object::op_Implicit(entry))
        return false;
    const float y = entry->get_transform()->get_localPosition().y;
    // Only entries below -200 need scrolling. One at y = -350 sets the clip offset to -350 and the
    // panel to 350, which brings the entry up while the window stays put; one at exactly -200 is
    // left alone. The height is read before the lift changes the entry's parent.
    if (y < -200.0f && Object::op_Implicit(bag->heroPanel))
    {
        bag->heroPanel->set_clipOffset(ovrinengine::Vector2{0.0f, y});
        bag->heroPanel->get_transform()->set_localPosition(Vector3{0.0f, -y, 0.0f});
    }
    Ref<Transform> parent = oldparent;
    SetGameOjectPanel(entry->get_gameObject(), parent);
    oldparent = parent;
    entry->add_onClickEvent(UIHeroMsg::clickDelegate::New<&UIGuide::EventAdvanced>(this));
    SetMove(entry->get_gameObject());
    return true;
}

// Shared by sub-step 3 of 3034 and sub-step 4 of 3035. The hero's entry goes back first, since its
// handler also resumes the step, and only then is the information panel's advance button lifted.
int32_t UIGuide::LiftAdvanceButton(uint32_t id, int32_t subStep)
{
    if (Ref<UIHeroMsg> entry = heroMsg; Object::op_Implicit(entry))
    {
        GiveBack(entry->get_gameObject(), oldparent);
        entry->remove_onClickEvent(UIHeroMsg::clickDelegate::New<&UIGuide::EventAdvanced>(this));
    }
    Ref<UIHeroBag> bag = Live<UIHeroBag>();
    Ref<UIHeroMoreInformation> info = bag.Get() != nullptr ? bag->moreInfo : nullptr;
    if (!Object::op_Implicit(info))
        return StopRun(id, subStep);
    WaittingAnimation();
    SetButtonPanel(info->bt_advanced, Callback::New<&UIGuide::OnAdvanced>(this));
    return 0;
}

void UIGuide::ContinueAdvance(uint32_t id)
{
    // Each step looks for its own actor. The numbers for StopRun differ because 3035 has one more
    // dialogue at its start: the bag is waited for in sub-step 2 of 3034 but in sub-step 3 of
    // 3035.
    if (!LiftHeroEntry(id == 3034 ? 203602u : 203603u))
        StopRun(id, id == 3034 ? 2 : 3);
}

namespace
{
void ScrollMenuToHeroes(Ref<uikit::UIPanel> menu)
{
    if (!Object::op_Implicit(menu))
        return;
    // The menu moves 375 to the left and its clip offset 375 to the right, so the window stays
    // where it is. The values are absolute, so repeating the call doesn't scroll any further.
    menu->get_transform()->set_localPosition(Vector3{-375.0f, 0.0f, 0.0f});
    menu->set_clipOffset(ovrinengine::Vector2{375.0f, 0.0f});
}

// Finds the button again through the live bag, so that it can be put back in a later run. The
// result is null when the bag or its information panel has gone.
Ref<uikit::UIButton> InfoAdvanceButton()
{
    Ref<UIHeroBag> bag = Live<UIHeroBag>();
    Ref<UIHeroMoreInformation> info = bag.Get() != nullptr ? bag->moreInfo : nullptr;
    return Object::op_Implicit(info) ? info->bt_advanced : Ref<uikit::UIButton>();
}
}

// The course is 0 to 8 and back to 0: hero button (1), the hero's entry (part 1, after 2), the
// information panel's advance button (3) and the button of the advancement screen (6), with
// dialogue in between.
int32_t UIGuide::Run3034()
{
    Ref<Callback> onAdvanced = Callback::New<&UIGuide::OnAdvanced>(this);
    Ref<UIHeroAdvanced> advanced = Live<UIHeroAdvanced>();
    const int32_t sub = step;
    switch (sub)
    {
    case 0:
        step = 1;
        SetDialogue(3031001);
        ScrollMenuToHeroes(mainPanel);
        return 0;
    case 1:
        step = 2;
        HideDialouge();
        SetButtonPanel(buttons->bt_hero, onAdvanced, kHeroButtonOffset, kHeroButtonScal);
        return 0;
    case 2:
        step = 3;
        SetButtonBack(buttons->bt_hero, onAdvanced);
        // The entries belong to the bag that the hero button opens, so the lift is left to
        // ContinueAdvance after this wait.
        m_PartWait = 1.0f;
        return 1; // the hero's entry, once the bag has filled
    case 3:
        step = 4;
        return LiftAdvanceButton(3034, sub);
    case 4:
        step = 5;
        SetButtonBack(InfoAdvanceButton(), onAdvanced);
        ReturnLifted();
        StartCoroutine(SetDialogue(3031002u, 1.0f));
        return 0;
    case 5:
        step = 6;
        SetDialogue(3031003);
        return 0;
    case 6:
        step = 7;
        HideDialouge();
        // The advancement screen must be open by now. Sub-step 7 is more lenient and only skips
        // the giving back when it has closed.
        if (advanced.Get() == nullptr)
            return StopRun(3034, sub);
        SetButtonPanel(advanced->bt_advaced, onAdvanced);
        return 0;
    case 7:
        step = 8;
        if (advanced.Get() != nullptr)
            SetButtonBack(advanced->bt_advaced, onAdvanced);
        SetDialogue(3031004);
        return 0;
    case 8:
        step = 0;
        EndStep();
        return 0;
    default:
        return 0;
    }
}

// Follows the same path as 3034 but is numbered one higher from sub-step 2 on, because of the
// second opening dialogue. It also highlights a gift label in sub-step 6 and undoes that in 7,
// before the last button is lifted.
int32_t UIGuide::Run3035()
{
    Ref<Callback> onAdvanced = Callback::New<&UIGuide::OnAdvanced>(this);
    Ref<UIHeroAdvanced> advanced = Live<UIHeroAdvanced>();
    const int32_t sub = step;
    switch (sub)
    {
    case 0:
        step = 1;
        SetDialogue(3032001);
        ScrollMenuToHeroes(mainPanel);
        return 0;
    case 1:
        step = 2;
        SetDialogue(3032002);
        return 0;
    case 2:
        step = 3;
        HideDialouge();
        // Any other screen is closed first, because the hero button lifted below belongs to the
        // main city.
        if (UIGlobal::currentUI != UI::MAIN)
            UIMethod::CloseAllUI();
        // Closing the screens may have destroyed the guide.
        if (!Object::op_Implicit(this))
            return 0;
        SetButtonPanel(buttons->bt_hero, onAdvanced, kHeroButtonOffset, kHeroButtonScal);
        return 0;
    case 3:
        step = 4;
        SetButtonBack(buttons->bt_hero, onAdvanced);
        m_PartWait = 1.0f;
        return 1;
    case 4:
        step = 5;
        return LiftAdvanceButton(3035, sub);
    case 5:
        step = 6;
        SetButtonBack(InfoAdvanceButton(), onAdvanced);
        ReturnLifted();
        StartCoroutine(SetDialogue(3032003u, 1.0f));
        return 0;
    case 6:
    {
        step = 7;
        SetDialogue(3032004);
        // Entry 2 is the third gift label. Once it is found, advanced is known to be live too, so
        // the background below can be read without another test.
        Ref<uikit::UILabel> gift = advanced.Get() != nullptr ? EntryOf<uikit::UILabel>(advanced->lb_gift, 2) : nullptr;
        if (gift.Get() == nullptr)
            return StopRun(3035, sub);
        // The label and its background are lifted together and need separate fields for their
        // parents, so that sub-step 7 can return each to its own place.
        Ref<Transform> parent = oldparent2;
        SetGameOjectPanel(gift->get_gameObject(), parent);
        oldparent2 = parent;
        parent = oldParent3;
        SetGameOjectPanel(advanced->go_guide_giftBg, parent);
        oldParent3 = parent;
        if (StringRef text = gift->get_text(); text.Get() != nullptr)
        {
            // The grey colour codes go: the line is tinted by the tween instead.
            std::u16string plain(text->chars, size_t(text->length));
            // The search resumes at the place of the cut, because the rest of the text has moved
            // up into it. "[808080]a[808080]b" first becomes "a[808080]b" and then "ab". Only this
            // exact code is removed; other markup stays.
            for (size_t at = plain.find(u"[808080]"); at != std::u16string::npos; at = plain.find(u"[808080]", at))
                plain.erase(at, 8);
            gift->set_text(tavrec::vm::String::FromUtf16(plain.data(), int32_t(plain.size())));
        }
        Ref<uikit::TweenColor> tween = gift->get_gameObject()->AddComponent<uikit::TweenColor>();
        // The tint swings between white and a blue of about 24, 121, 255 in byte values, with half
        // a second for each direction.
        tween->from = ovrinengine::Color{1.0f, 1.0f, 1.0f, 1.0f};
        tween->to = ovrinengine::Color{0.094f, 0.475f, 1.0f, 1.0f};
        tween->style = uikit::UITweener::Style::PingPong;
        tween->duration = 0.5f;
        // Kept so that sub-step 7 can switch off this very tween.
        tc = tween;
        return 0;
    }
    case 7:
    {
        step = 8;
        // The tween must stop before the colour is set below; while running it would overwrite the
        // white again. Stopped halfway, it would otherwise leave the label in some shade of blue.
        if (Ref<uikit::TweenColor> tween = tc; Object::op_Implicit(tween))
            tween->set_enabled(false);
        Ref<uikit::UILabel> gift = advanced.Get() != nullptr ? EntryOf<uikit::UILabel>(advanced->lb_gift, 2) : nullptr;
        if (gift.Get() != nullptr)
        {
            GiveBack(gift->get_gameObject(), oldparent2);
            gift->set_color(ovrinengine::Color{1.0f, 1.0f, 1.0f, 1.0f});
        }
        if (advanced.Get() != nullptr)
            GiveBack(advanced->go_guide_giftBg, oldParent3);
        HideDialouge();
        // Tested last, so that the tween, the label and the dialogue are dealt with even when the
        // run has to stop here.
        if (advanced.Get() == nullptr)
            return StopRun(3035, sub);
        SetButtonPanel(advanced->bt_advaced, onAdvanced);
        return 0;
    }
    case 8:
        step = 9;
        if (advanced.Get() != nullptr)
            SetButtonBack(advanced->bt_advaced, onAdvanced);
        SetDialogue(3032005);
        return 0;
    case 9:
        step = 10;
        SetDialogue(3032006);
        return 0;
    case 10:
        step = 0;
        EndStep();
        return 0;
    default:
        return 0;
    }
}

Ref<corlib::IEnumerator> UIGuide::ID3017()
{
    return StepOf(3017);
}

// There are two ways in: -2, -1, -3 leads the player through the hero button, while 0, 1 lifts no
// button. Both reach 2 and go on through 20, 3 and 4 to 0.
int32_t UIGuide::Run3017()
{
    Ref<Callback> onBag = Callback::New<&UIGuide::OnBag>(this);
    Ref<UIHeroBag> bag = Live<UIHeroBag>();
    const int32_t sub = step;
    if (sub != -1 && sub != 20)
        Log(std::to_string(sub));
    switch (sub)
    {
    case -2:
        step = -1;
        SetDialogue(3017001);
        return 0;
    case -1:
        step = -3;
        SetDialogue(3017002);
        return 0;
    case -3:
        step = 2;
        HideDialouge();
        // Here isGoOn means that the hero button will be lifted and sub-step 2 must put it back;
        // sub-step 1 sets it to false for the other way in. The refining steps use the same field
        // for their hand-over.
        isGoOn = true;
        ScrollMenuToHeroes(mainPanel);
        m_PartWait = 0.9f;
        return 1; // the hero button, once the menu has scrolled
    case 0:
        step = 1;
        StartCoroutine(SetDialogue(3017001u, 0.5f));
        return 0;
    case 1:
        step = 2;
        isGoOn = false;
        SetDialogue(3017002);
        return 0;
    case 2:
        step = 20;
        HideDialouge();
        if (isGoOn)
            SetButtonBack(buttons->bt_hero, onBag);
        ReturnLifted();
        Log("自加!");
        // The line says, roughly, "See? That's her!".
        StartCoroutine(SetDialogue(u"看见没，就是她！"_managed, 1.0f));
        // The scroll is asked for with a slightly shorter wait than the dialogue's 1.0. Sub-step
        // 20 then lifts the entry from the scrolled list.
        m_PartWait = 0.9f;
        return 2; // the not-owned heroes scrolled into view
    case 20:
    {
        step = 3;
        HideDialouge();
        // The entry comes from noHeroMsg, the list of heroes not yet owned, and is looked up again
        // in sub-step 3 to be given back.
        Ref<UIHeroMsg> first = bag.Get() != nullptr ? EntryOf<UIHeroMsg>(bag->noHeroMsg, 0) : nullptr;
        if (first.Get() == nullptr)
            return StopRun(3017, sub);
        Ref<Transform> parent = oldparent;
        SetGameOjectPanel(first->get_gameObject(), parent);
        oldparent = parent;
        first->add_onClickEvent(UIHeroMsg::clickDelegate::New<&UIGuide::EventBag>(this));
        SetMove(first->get_gameObject());
        return 0;
    }
    case 3:
    {
        step = 4;
        // The entry goes home with its click handler off: a later click is the bag's own.
        if (Ref<UIHeroMsg> first = bag.Get() != nullptr ? EntryOf<UIHeroMsg>(bag->noHeroMsg, 0) : nullptr; first.Get() != nullptr)
        {
            GiveBack(first->get_gameObject(), oldparent);
            first->remove_onClickEvent(UIHeroMsg::clickDelegate::New<&UIGuide::EventBag>(this));
        }
        StartCoroutine(SetDialogue(3017003u, 1.0f));
        return 0;
    }
    case 4:
    {
        step = 0;
        Ref<GameObject> finger = get_GetFinger();
        finger->get_transform()->set_parent(go_group->get_transform());
        EndStep();
        return 0;
    }
    default:
        return 0;
    }
}

// Part 1 lifts the hero button after the menu has scrolled; any other value, in practice 2,
// scrolls the bag. A bag that is missing or incomplete merely leaves the scroll out.
void UIGuide::Continue3017(int32_t part)
{
    if (part == 1)
    {
        SetButtonPanel(buttons->bt_hero, Callback::New<&UIGuide::OnBag>(this), kHeroButtonOffset, kHeroButtonScal);
        return;
    }
    Ref<UIHeroBag> bag = Live<UIHeroBag>();
    if (bag.Get() == nullptr)
        return; // sub-step 20 reports it
    if (!Object::op_Implicit(bag->gridNoHero) || !Object::op_Implicit(bag->heroPanel))
        return;
    const float below = bag->gridNoHero->get_transform()->get_localPosition().y;
    if (below >= -300.0f)
        return;
    // Unlike the other scrolls, this one adds to the present position. A grid at y = -500 gives y
    // = -359, so the panel rises by 359 and the clip offset falls by 359. A grid at -300 or higher
    // is left alone by the test above.
    const float y = below + 141.0f;
    Ref<Transform> panel = bag->heroPanel->get_transform();
    const Vector3 at = panel->get_localPosition();
    panel->set_localPosition(Vector3{at.x, at.y - y, at.z});
    const ovrinengine::Vector2 clip = bag->heroPanel->get_clipOffset();
    bag->heroPanel->set_clipOffset(ovrinengine::Vector2{clip.x, clip.y + y});
}

// The relays.

void UIGuide::OpenRefineProperty()
{
    // Serves two steps, so the id has to come from curGuideId. With any other id current the relay
    // still comes off and the finger is hidden, but no step runs.
    ReleaseRelay(Callback::New<&UIGuide::OpenRefineProperty>(this));
    HideFinger();
    if (const uint32_t id = UIGlobal::curGuideId; id == 3026 || id == 3027)
        StartCoroutine(StepOf(id));
}

void UIGuide::EventOpenRefine(Ref<msg::EqSlot> eqSt, uint32_t stype)
{
    (void)eqSt;
    (void)stype;
    // The click handler stays on the slot here; sub-step 5 of RunRefineStep removes it when it
    // gives the slot back.
    HideFinger();
    if (const uint32_t id = UIGlobal::curGuideId; id == 3026 || id == 3027)
        StartCoroutine(StepOf(id));
}

void UIGuide::OnRefine()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnRefine>(this), 3025);
}

void UIGuide::EventRefine(Ref<msg::EqSlot> eqSt, uint32_t stype)
{
    (void)eqSt;
    (void)stype;
    HideFinger();
    // Resumes 3025 without asking curGuideId, as RunRefineStep attaches this handler for that id
    // alone.
    StartCoroutine(StepOf(3025));
}

void UIGuide::OnCompound()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnCompound>(this), 3028);
}

void UIGuide::EventCompound(Ref<msg::Item> it)
{
    (void)it;
    HideFinger();
    // Leads to sub-step 5, which takes this handler off the slot and lifts the compound button.
    StartCoroutine(StepOf(3028));
}

void UIGuide::OnAdvanced()
{
    // The two advancement steps share this relay. Any current id other than 3034 is taken as 3035,
    // so a third step using it would need a test of its own.
    ContinueAfterRelay(Callback::New<&UIGuide::OnAdvanced>(this), UIGlobal::curGuideId == 3034 ? 3034 : 3035);
}

void UIGuide::EventAdvanced(Ref<msg::Hero> he)
{
    (void)he;
    HideFinger();
    // Chooses the id in the same way as OnAdvanced, so the two must be changed together.
    // LiftAdvanceButton removes this handler in the run started here.
    StartCoroutine(StepOf(UIGlobal::curGuideId == 3034 ? 3034 : 3035));
}

void UIGuide::OnBag()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnBag>(this), 3017);
}

void UIGuide::EventBag(Ref<msg::Hero> he)
{
    (void)he;
    HideFinger();
    // Leads to sub-step 3, which returns the entry to the bag and removes this handler.
    StartCoroutine(StepOf(3017));
}
}
