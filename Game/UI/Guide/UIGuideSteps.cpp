// The tutorial's steps and their relays: each run of a step's coroutine performs the sub-step
// `step` selects and stores the next; the controller, its dialogue, finger and lifts are in
// UIGuide.cpp.

#include "Game/UI/Guide/UIGuide.tav.h"

#include "Game/Msg/Classes/Arena.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/JewelSlot.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Game/UI/Arena/UIArena.tav.h"
#include "Game/UI/Arena/UIArenaPanels.tav.h"
#include "Game/UI/BattleMode/UIFightReady.tav.h"
#include "Game/UI/BattleMode/UITeamPVP.tav.h"
#include "Game/UI/BattleMode/UITeamPvpInRoom.tav.h"
#include "Game/UI/Dungeon/UIActivityFB.tav.h"
#include "Game/UI/Dungeon/UIDungeonManager.tav.h"
#include "Game/UI/Dungeon/UIDungeonMop_Up.tav.h"
#include "Game/UI/Dungeon/UIDungeonSection.tav.h"
#include "Game/UI/Equipment/UIEqEvolution.tav.h"
#include "Game/UI/Equipment/UIEquiptment.tav.h"
#include "Game/UI/Equipment/UIIntesify.tav.h"
#include "Game/UI/Equipment/UIJewelInlay.tav.h"
#include "Game/UI/Guide/GuideShared.h"
#include "Game/UI/Hero/UIHeroCardBase.tav.h"
#include "Game/UI/Hero/UIHeroSlot.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/Main/UIEnterButton.tav.h"
#include "Game/UI/Rune/UINewRune.tav.h"
#include "Game/UI/Shop/UIAltar.tav.h"
#include "Game/UI/Task/UITask.tav.h"
#include "Game/UI/Team/UIReplaceHero.tav.h"
#include "Game/UI/Team/UITeamHeroMsg.tav.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UISetEffQueue.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/TweenScale.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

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

// A part after a wait runs from ContinueStep. A sub-step whose screen or list entry is missing
// stops the run through StopRun.

namespace
{
// Scene path that ResetDungeonEffect looks up to fill rq. The path has to match the scene
// hierarchy exactly; when nothing is found there, rq keeps whatever it held before.
constexpr const char* kDungeonEffect = "UI Root/Main/Main/menu/Group/bt/Bt-dungeon/ZCxuanwo/ZCxuanwo";
// The city's button that opens the team screen: the screen is loaded on demand, so before it opens
// it has no entry button of its own.
constexpr const char* kTeamEntry = "UI Root/Main/Main/menu/bt_team";
// 3019's part after the wait for the activity dungeon screen (the pre-battle screen's is 1).
constexpr int32_t kActivityScreenPart = 2;
}

// Only builds the coroutine. Nothing moves until the result goes to StartCoroutine, and the
// sub-step it performs is whatever `step` holds then, so a caller handing over from another step
// sets `step` first. ID3002() and StepOf(3002) are interchangeable, and both forms are used below.
Ref<corlib::IEnumerator> UIGuide::ID3002()
{
    return StepOf(3002);
}

Ref<corlib::IEnumerator> UIGuide::ID3003()
{
    return StepOf(3003);
}

Ref<corlib::IEnumerator> UIGuide::ID3004()
{
    return StepOf(3004);
}

Ref<corlib::IEnumerator> UIGuide::ID3008()
{
    return StepOf(3008);
}

Ref<corlib::IEnumerator> UIGuide::ID3009()
{
    return StepOf(3009);
}

// Performs one sub-step of the given step. The result is 0 when the sub-step is complete, or the
// number of a part still to be done after m_PartWait, which ContinueStep then carries out. For
// example, step 3008 at sub-step 2 sets a wait of 0.9 and returns 1, and part 1 of ContinueRun
// lifts the dungeon button.
int32_t UIGuide::RunStep(uint32_t id)
{
    // With the guide off the call returns before touching anything, so `step`, curGuideId and the
    // layer stay as they were.
    if (isOff)
        return 0;
    // Cleared for each run so that a part which sets no wait, such as the altar's part 1, does not
    // inherit the wait of an earlier sub-step.
    m_PartWait = 0.0f;
    // The switch fills exactly one of the two pointers, or returns from its default. Steps that
    // share a walk take the id as an argument so that they can tell which of them is running; the
    // others need none.
    int32_t (UIGuide::*run)() = nullptr;
    int32_t (UIGuide::*runWithId)(uint32_t) = nullptr;
    switch (id)
    {
    case 3002: case 3003: runWithId = &UIGuide::RunAltarStep; break;
    case 3004: run = &UIGuide::Run3004; break;
    case 3008: run = &UIGuide::Run3008; break;
    case 3009: run = &UIGuide::Run3009; break;
    case 3010: run = &UIGuide::Run3010; break;
    case 3011: run = &UIGuide::Run3011; break;
    case 3012: run = &UIGuide::Run3012; break;
    case 3013: run = &UIGuide::Run3013; break;
    case 3015: run = &UIGuide::Run3015; break;
    case 3017: run = &UIGuide::Run3017; break;
    case 3018: run = &UIGuide::Run3018; break;
    case 3019: run = &UIGuide::Run3019; break;
    case 3020: run = &UIGuide::Run3020; break;
    case 3021: run = &UIGuide::Run3021; break;
    case 3022: run = &UIGuide::Run3022; break;
    case 3023: run = &UIGuide::Run3023; break;
    case 3024: run = &UIGuide::Run3024; break;
    case 3025: case 3026: case 3027: runWithId = &UIGuide::RunRefineStep; break;
    case 3028: run = &UIGuide::Run3028; break;
    case 3029: run = &UIGuide::Run3029; break;
    case 3030: run = &UIGuide::Run3030; break;
    case 3031: run = &UIGuide::Run3031; break;
    case 3032: run = &UIGuide::Run3032; break;
    case 3034: run = &UIGuide::Run3034; break;
    case 3035: run = &UIGuide::Run3035; break;
    default:
        // An id no step has: nothing stays lifted and the layer does not cover the screens.
        UIGlobal::curGuideId = id;
        ReturnLifted();
        HideDialouge();
        Show(go_group, false);
        return 0;
    }
    // Shown before the sub-step runs because the sub-step may be the last one: EndStep hides the
    // layer again, and showing it afterwards would undo that.
    Show(go_group, true);
    // Set before the run as well. OnAltar, OnAltarConfirm and OnDungeon choose their step from
    // this id when a click arrives, and EndStep clears it from inside the run.
    UIGlobal::curGuideId = id;
    // A run may start another (a continuation runs its step's next sub-step at once).
    const uint32_t outer = m_RunningStep;
    m_RunningStep = id;
    // Recorded before the call, since the sub-step replaces `step` with its successor and the
    // number being performed would otherwise be lost.
    m_RunningSub = step;
    const int32_t part = run != nullptr ? (this->*run)() : (this->*runWithId)(id);
    m_RunningStep = outer;
    return part;
}

// Steps 3002 and 3003 share the altar's walk: 3002 recruits with silver and hands over to 3003
// inside the altar; 3003 recruits with gold and leaves through the altar's exit.
int32_t UIGuide::RunAltarStep(uint32_t id)
{
    const bool silver = id == 3002;
    // The callbacks are built anew on each run, so the one given to SetButtonBack is a different
    // object from the one given to SetButtonPanel a click earlier. Matching them depends on the
    // target and the method, which is why both calls must name the same relay method.
    Ref<Callback> onAltar = Callback::New<&UIGuide::OnAltar>(this);
    Ref<Callback> onRecruit = silver ? Callback::New<&UIGuide::OnSilverBox>(this) : Callback::New<&UIGuide::OnGoldBox>(this);
    Ref<Callback> onConfirm = Callback::New<&UIGuide::OnAltarConfirm>(this);
    // Kept apart from `step`, which is overwritten at the top of each case; StopRun needs the
    // number of the sub-step that failed, not of the one to come.
    const int32_t sub = step;
    switch (sub)
    {
    case 0:
        // The successor is stored before any other work. Whatever the rest of the case starts, be
        // it a relay's rerun or another step's coroutine, reads the same `step` field and has to
        // find the new value there.
        step = 1;
        SetDialogue(silver ? 3002001 : 3003001);
        // The altar button that sub-step 1 lifts belongs to the main screen, so other screens are
        // closed while the opening dialogue is up.
        if (UIGlobal::currentUI != UI::MAIN)
            UIMethod::CloseAllUI();
        return 0;
    case 1:
        step = 2;
        HideDialouge();
        SetButtonPanel(buttons->bt_altar, onAltar, Vector3{-7.0f, 191.0f, 0.0f}, Vector3{-164.0f, -106.0f, 0.0f});
        return 0;
    case 2:
        step = 3;
        if (silver)
        {
            SetButtonBack(buttons->bt_altar, onAltar);
            // This overload of SetDialogue returns a coroutine that shows the text after the given
            // delay, so it does nothing unless passed to StartCoroutine. The one-argument form
            // used for 3003 below acts at once.
            StartCoroutine(SetDialogue(3002002u, 0.3f));
        }
        else
        {
            SetDialogue(3003002);
            // Handed over from 3002 inside the altar: the altar button was never lifted.
            if (!isGoOn)
                SetButtonBack(buttons->bt_altar, onAltar);
        }
        return 0;
    case 3:
        // Already names the sub-step for the click on the recruit button, although that button is
        // lifted later, by ContinueRun. If the button cannot be found there, the run is stopped
        // under number 3, the sub-step performed here.
        step = 4;
        HideDialouge();
        return 1; // the recruit button, on the next frame
    case 4:
    {
        // Reached by the click on the recruit button. That button goes back before the confirm
        // button is lifted.
        step = 5;
        Ref<UIAltar> altar = Live<UIAltar>();
        if (altar.Get() == nullptr)
            return StopRun(id, sub);
        SetButtonBack(silver ? altar->bt_commonRecruit : altar->bt_advancedRecruit, onRecruit);
        WaittingAnimation();
        SetButtonPanel(altar->bt_confirm, onConfirm);
        return 0;
    }
    case 5:
    {
        // For 3002 the value 2 is meant for 3003, which is started below and reads the same field.
        // It enters at its own sub-step 2, past the opening dialogue and the altar button, because
        // the altar is already open. For 3003 the walk goes on to 6, the exit.
        step = silver ? 2 : 6;
        Ref<UIAltar> altar = Live<UIAltar>();
        if (altar.Get() == nullptr)
            return StopRun(id, sub);
        SetButtonBack(altar->bt_confirm, onConfirm);
        // op_Implicit is the engine's own test for an object: it is false for a null reference and
        // also for one whose object has been destroyed, which a plain pointer comparison would
        // miss.
        if (Ref<UIHeroCardBase> card = altar->heroCard; Object::op_Implicit(card))
        {
            // The card is returned to oldparent2, not oldparent: ContinueRun lifts it together
            // with the recruit button and keeps its parent in a field of its own.
            GiveBack(card->get_gameObject(), oldparent2);
            // After the silver recruit the walk stays inside the altar, so the card is switched
            // off before 3003 takes over. After the gold recruit the next thing is the exit, and
            // the card is left as it is.
            if (silver)
                card->get_gameObject()->SetActive(false);
        }
        if (silver)
        {
            // Tells 3003's sub-step 2 that it was handed over, so that it does not return an altar
            // button which it never lifted. It has to be set before the coroutine starts.
            isGoOn = true;
            StartCoroutine(ID3003());
        }
        else
            SetButtonPanel(altar->bt_exit, Callback::New<&UIGuide::OnAltarExit>(this));
        return 0;
    }
    case 6:
    {
        // Step 3002 goes from sub-step 5 back to 2 and so does not store 6 itself; the exit
        // belongs to 3003.
        if (silver)
            return 0;
        // Step 3004 counts in the same field, so it is put back to 0 before 3004 starts. The
        // hand-over takes place even when the altar has already gone.
        step = 0;
        if (Ref<UIAltar> altar = Live<UIAltar>(); altar.Get() != nullptr)
            SetButtonBack(altar->bt_exit, Callback::New<&UIGuide::OnAltarExit>(this));
        StartCoroutine(ID3004());
        return 0;
    }
    default:
        return 0;
    }
}

// Walks from four dialogues to the team screen, the third hero there, the first entry of the
// replacement list, and out again through both exits, then hands over to 3008. Clicks on buttons
// come back through OnTeamButton and the click on the list entry through OnTeamEvent; both rerun
// this method with the `step` stored here.
int32_t UIGuide::Run3004()
{
    Ref<Callback> onTeam = Callback::New<&UIGuide::OnTeamButton>(this);
    const int32_t sub = step;
    Log(std::to_string(sub));
    // The index is the sub-step, so the table and the range test below must change together.
    // Sub-step 2, for example, shows 3004003 and stores 3; sub-step 3 shows the last text and
    // stores 4, the first case of the switch.
    constexpr uint32_t kDialogues[] = {3004001, 3004002, 3004003, 3004004};
    if (sub >= 0 && sub <= 3)
    {
        step = sub + 1;
        if (sub == 0 && UIGlobal::currentUI != UI::MAIN)
            UIMethod::CloseAllUI();
        SetDialogue(kDialogues[sub]);
        return 0;
    }
    // The screens are looked up again on every run because they open and close between clicks.
    // Either may be null here; each case tests the one it needs.
    Ref<UITeamManager> team = Live<UITeamManager>();
    Ref<UIReplaceHero> replace = Live<UIReplaceHero>();
    switch (sub)
    {
    case 4:
        step = 5;
        HideDialouge();
        return LiftTeamEntry(3004, sub, onTeam);
    case 5:
        step = 6;
        // The entry button goes back before the screen is tested, so a stop on the next line does
        // not leave it to be found later.
        SetButtonBack(TeamEntry(), onTeam);
        if (team.Get() == nullptr)
            return StopRun(3004, sub);
        StartCoroutine(SetDialogue(3004005u, 0.5f));
        return 0;
    case 6:
    {
        step = 7;
        HideDialouge();
        // Index 2 is the third hero of the team. A closed team screen and a list without that
        // entry both give null and stop the run here.
        Ref<UITeamHeroMsg> third = team.Get() != nullptr ? EntryOf<UITeamHeroMsg>(team->heroList, 2) : nullptr;
        if (third.Get() == nullptr)
            return StopRun(3004, sub);
        // Held in a field so that sub-step 7 returns the very button lifted here, without
        // searching the hero list a second time.
        bt_team_HeroButton = ButtonOf(third);
        SetButtonPanel(bt_team_HeroButton, onTeam);
        return 0;
    }
    case 7:
        step = 8;
        SetButtonBack(bt_team_HeroButton, onTeam);
        StartCoroutine(SetDialogue(3004006u, 0.5f));
        return 0;
    case 8:
        step = 9;
        HideDialouge();
        SetDialogue(3004007);
        return 0;
    case 9:
    {
        step = 10;
        HideDialouge();
        Ref<UIReplaceHeroMsg> first = replace.Get() != nullptr ? EntryOf<UIReplaceHeroMsg>(replace->heroMsgList, 0) : nullptr;
        if (first.Get() == nullptr)
            return StopRun(3004, sub);
        // The former parent passes through a local: SetGameOjectPanel updates it and the result is
        // stored back, and oldparent is then what sub-step 10 gives to GiveBack. Another lift that
        // used oldparent in between would lose the entry's way home.
        Ref<Transform> parent = oldparent;
        SetGameOjectPanel(first->get_gameObject(), parent);
        oldparent = parent;
        // The entry reports clicks through its own event rather than through a button, so
        // OnTeamEvent is subscribed by hand. Sub-step 10 must unsubscribe it, or later clicks on
        // this entry would rerun the step.
        first->add_onClickEvent(UIReplaceHeroMsg::ClickDelegate::New<&UIGuide::OnTeamEvent>(this));
        if (Ref<uikit::UISprite> colour = first->sp_heroColor; Object::op_Implicit(colour))
            SetMove(colour->get_gameObject(), Vector3{175.0f, 210.0f, 0.0f}, kZero);
        return 0;
    }
    case 10:
    {
        step = 11;
        if (Ref<UIReplaceHeroMsg> first = replace.Get() != nullptr ? EntryOf<UIReplaceHeroMsg>(replace->heroMsgList, 0) : nullptr; first.Get() != nullptr)
        {
            GiveBack(first->get_gameObject(), oldparent);
            first->remove_onClickEvent(UIReplaceHeroMsg::ClickDelegate::New<&UIGuide::OnTeamEvent>(this));
        }
        SetDialogue(3004008);
        return 0;
    }
    case 11:
        step = 12;
        HideDialouge();
        if (replace.Get() == nullptr)
            return StopRun(3004, sub);
        SetButtonPanel(replace->bt_exit, onTeam);
        return 0;
    case 12:
        step = 13;
        // The exit of the replacement list is returned first, and only then is the team screen
        // checked. A stop for want of the team screen therefore comes after the earlier button has
        // been dealt with.
        if (replace.Get() != nullptr)
            SetButtonBack(replace->bt_exit, onTeam);
        if (team.Get() == nullptr)
            return StopRun(3004, sub);
        SetButtonPanel(team->bt_exit, onTeam);
        return 0;
    case 13:
        if (team.Get() != nullptr)
            SetButtonBack(team->bt_exit, onTeam);
        isGoOn = true;
        // Step 3008 begins at its own sub-step 0, and its first case closes the screens if the
        // city is not in front.
        step = 0;
        StartCoroutine(ID3008());
        return 0;
    default:
        return 0;
    }
}

// Leads through the dungeon button, the first chapter, the first section and the challenge button.
// Sub-steps 3 to 5 return the button just clicked and leave the next lift to a numbered part,
// because the next screen needs time to open. For example, sub-step 3 returns the dungeon button,
// waits 1.0 and asks for part 2, which lifts the first chapter.
int32_t UIGuide::Run3008()
{
    Ref<Callback> onDungeon = Callback::New<&UIGuide::OnDungeon>(this);
    const int32_t sub = step;
    switch (sub)
    {
    case 0:
        step = 1;
        if (UIGlobal::currentUI != UI::MAIN)
            UIMethod::CloseAllUI();
        SetDialogue(3008001);
        return 0;
    case 1:
        step = 2;
        HideDialouge();
        SetDialogue(3008002);
        return 0;
    case 2:
        step = 3;
        HideDialouge();
        // Part 1 lifts the dungeon button after this wait; the return value 1 is that part's
        // number in ContinueRun.
        m_PartWait = 0.9f;
        return 1;
    case 3:
        step = 4;
        SetButtonBack(buttons->bt_dungeon, onDungeon);
        // The effect found by ResetDungeonEffect when the button was lifted is reset again now
        // that the button has gone back. rq may be empty if no effect was found.
        if (Ref<UISetEffQueue> effect = rq; Object::op_Implicit(effect))
            effect->SetReset();
        m_PartWait = 1.0f;
        return 2;
    case 4:
    {
        step = 5;
        Ref<UIDungeonManager> dungeon = Live<UIDungeonManager>();
        if (Ref<UIDungeonChapterMsg> chapter = dungeon.Get() != nullptr ? EntryOf<UIDungeonChapterMsg>(dungeon->chapterList, 0) : nullptr; chapter.Get() != nullptr)
            SetButtonBack(chapter->button, onDungeon);
        m_PartWait = 0.9f;
        return 3;
    }
    case 5:
    {
        step = 6;
        Ref<UIDungeonSection> section = Live<UIDungeonSection>();
        if (Ref<UISectionMsg> first = section.Get() != nullptr ? EntryOf<UISectionMsg>(section->sectionMsgList, 0) : nullptr; first.Get() != nullptr)
            SetButtonBack(first->button, onDungeon);
        // With the pre-battle screen already open, part 4 runs at once and 0 is returned so that
        // it is not scheduled a second time. Otherwise the same part follows after a wait of 0.15
        // and stops the run if the screen still is not there.
        if (Live<UIFightReady>().Get() != nullptr)
        {
            ContinueStep(3008, 4);
            return 0;
        }
        m_PartWait = 0.15f;
        return 4;
    }
    case 6:
        // The click on the challenge button ends this half of the step. ID3008_Back counts in the
        // same field and expects to begin at 0.
        step = 0;
        if (Ref<UIFightReady> ready = Live<UIFightReady>(); ready.Get() != nullptr)
            SetButtonBack(ready->bt_challenge, onDungeon);
        return 0;
    default:
        return 0;
    }
}

// The second half of step 3008, entered with backGuide set and called directly instead of through
// RunStep. It therefore does for itself what RunStep does for the others: sets curGuideId, checks
// isOff and shows the layer. Its three sub-steps show a dialogue, lift the section's team button,
// and return it before handing over to 3009.
void UIGuide::ID3008_Back()
{
    // This id is what makes OnDungeon call back here instead of running 3008 again. It and
    // backGuide are written before the isOff test, so the request is consumed even with the guide
    // off.
    UIGlobal::curGuideId = kBackFromBattle;
    UIGlobal::backGuide = false;
    if (isOff)
        return;
    Show(go_group, true);
    Ref<Callback> onDungeon = Callback::New<&UIGuide::OnDungeon>(this);
    Ref<UIDungeonSection> section = Live<UIDungeonSection>();
    switch (step)
    {
    case 0:
        step = 1;
        SetDialogue(3008003);
        break;
    case 1:
        step = 2;
        HideDialouge();
        if (section.Get() == nullptr)
        {
            StopRun(kBackFromBattle, 1);
            break;
        }
        SetButtonPanel(section->bt_team, onDungeon);
        break;
    case 2:
        if (section.Get() != nullptr)
            SetButtonBack(section->bt_team, onDungeon);
        // `step` is deliberately left at 2: 3009 then enters at its sub-step 2, past its own
        // opening and the team entry. isGoOn tells that sub-step that the team screen was opened
        // from the section, so no entry button is to be returned.
        isGoOn = true;
        StartCoroutine(ID3009());
        break;
    default:
        break;
    }
}

// Takes the player through the first equipment slot, the evolve button, the result popup and both
// exits. It is entered at 0 on its own or at 2 from ID3008_Back, and it ends by passing control to
// 3013 with the team screen's exit still lifted.
int32_t UIGuide::Run3009()
{
    Ref<Callback> onEvolution = Callback::New<&UIGuide::OnEvolution>(this);
    Ref<UITeamManager> team = Live<UITeamManager>();
    Ref<UIEquiptment> equipment = Live<UIEquiptment>();
    Ref<UIEqEvolution> evolution = Live<UIEqEvolution>();
    const int32_t sub = step;
    switch (sub)
    {
    case 0:
        step = 1;
        SetDialogue(3009001);
        return 0;
    case 1:
        step = 2;
        HideDialouge();
        return LiftTeamEntry(3009, sub, onEvolution);
    case 2:
        step = 3;
        StartCoroutine(SetDialogue(3009002u, 0.5f));
        // Come from the dungeon section the team screen was opened there: nothing was lifted.
        if (!isGoOn)
            SetButtonBack(TeamEntry(), onEvolution);
        return 0;
    case 3:
    {
        step = 4;
        HideDialouge();
        // The first equipment slot. As with the replacement list in 3004, the slot is lifted as an
        // object and listened to through its own click event, which sub-step 4 removes again.
        Ref<UIHeroSlot> slot = equipment.Get() != nullptr ? EntryOf<UIHeroSlot>(equipment->slotList, 0) : nullptr;
        if (slot.Get() == nullptr)
            return StopRun(3009, sub);
        Ref<Transform> parent = oldparent;
        SetGameOjectPanel(slot->get_gameObject(), parent);
        oldparent = parent;
        slot->add_clickEven(UIHeroSlot::ClickDelegate::New<&UIGuide::EventEvolution>(this));
        SetMove(slot->get_gameObject());
        return 0;
    }
    case 4:
    {
        step = 5;
        if (Ref<UIHeroSlot> slot = equipment.Get() != nullptr ? EntryOf<UIHeroSlot>(equipment->slotList, 0) : nullptr; slot.Get() != nullptr)
        {
            GiveBack(slot->get_gameObject(), oldparent);
            slot->remove_clickEven(UIHeroSlot::ClickDelegate::New<&UIGuide::EventEvolution>(this));
        }
        // The slot has been given back and its handler removed by now, so stopping here leaves no
        // EventEvolution subscription on it.
        if (evolution.Get() == nullptr)
            return StopRun(3009, sub);
        WaittingAnimation();
        SetButtonPanel(evolution->bt_evolve, onEvolution);
        return 0;
    }
    case 5:
    {
        step = 6;
        if (evolution.Get() == nullptr)
            return StopRun(3009, sub);
        SetButtonBack(evolution->bt_evolve, onEvolution);
        if (Ref<UIItemBase> item = evolution->go_popupItem; Object::op_Implicit(item))
        {
            Ref<Transform> parent = oldparent;
            // What is lifted is the item's parent object, not the item alone. Sub-step 6 must give
            // back that same parent object; passing the item instead would pull it out of its
            // container.
            SetGameOjectPanel(item->get_transform()->get_parent()->get_gameObject(), parent);
            oldparent = parent;
        }
        // A lasting handler, taken off in the next sub-step: a later evolution's popup is not the guide's.
        if (Ref<UIEqEvolutionAnimation> popup = evolution->anima; Object::op_Implicit(popup) && Object::op_Implicit(popup->bt_close))
            EventDelegate::Add(popup->bt_close->onClick, onEvolution);
        return 0;
    }
    case 6:
        step = 7;
        if (evolution.Get() != nullptr)
        {
            // The counterpart of the Add in sub-step 5. It is done before the dialogue so that
            // closing a popup of a later evolution does not rerun 3009.
            if (Ref<UIEqEvolutionAnimation> popup = evolution->anima; Object::op_Implicit(popup) && Object::op_Implicit(popup->bt_close))
                EventDelegate::Remove(popup->bt_close->onClick, onEvolution);
            if (Ref<UIItemBase> item = evolution->go_popupItem; Object::op_Implicit(item))
                GiveBack(item->get_transform()->get_parent()->get_gameObject(), oldparent);
        }
        SetDialogue(3009003);
        return 0;
    case 7:
        step = 8;
        HideDialouge();
        if (equipment.Get() == nullptr)
            return StopRun(3009, sub);
        SetButtonPanel(equipment->bt_exit, onEvolution);
        return 0;
    case 8:
        step = 9;
        if (equipment.Get() != nullptr)
            SetButtonBack(equipment->bt_exit, onEvolution);
        if (team.Get() == nullptr)
            return StopRun(3009, sub);
        SetButtonPanel(team->bt_exit, onEvolution);
        return 0;
    case 9:
        // Step 3013 releases the team screen's exit button, still lifted, at its sub-step 2.
        step = 2;
        StartCoroutine(StepOf(3013));
        return 0;
    default:
        return 0;
    }
}

Ref<corlib::IEnumerator> UIGuide::ID3013()
{
    return StepOf(3013);
}

// Two entrances meet at sub-step 4. Started alone the order is 0, 1, 4; handed over by 3009 it is
// 2, 3, 4. From there the first task's reward is collected, the task screen is left, and 3026
// takes over.
int32_t UIGuide::Run3013()
{
    Ref<Callback> onTask = Callback::New<&UIGuide::OnTask>(this);
    Ref<UITask> tasks = Live<UITask>();
    Ref<UIDungeonSection> section = Live<UIDungeonSection>();
    const int32_t sub = step;
    switch (sub)
    {
    case 0:
        step = 1;
        SetDialogue(3013001);
        break;
    case 1:
        // Dispatched on its own: straight to the task screen's release.
        step = 4;
        HideDialouge();
        SetButtonPanel(buttons->bt_task, onTask);
        break;
    case 2:
    {
        // Handed over by 3009 with the team screen's exit still lifted.
        step = 3;
        if (Ref<UITeamManager> team = Live<UITeamManager>(); team.Get() != nullptr)
            SetButtonBack(team->bt_exit, onTask);
        else
            ReturnLifted();
        SetDialogue(3013001);
        break;
    }
    case 3:
        step = 4;
        HideDialouge();
        // The task button exists both in the city and on the dungeon section screen. The one on
        // the screen in front is lifted, since the other could not be seen by the player.
        if (UIGlobal::currentUI == UI::DUNGEONSECTION)
        {
            if (section.Get() == nullptr)
                return StopRun(3013, sub);
            SetButtonPanel(section->bt_task, onTask);
        }
        else
            SetButtonPanel(buttons->bt_task, onTask);
        break;
    case 4:
        step = 5;
        SetButtonBack(section.Get() != nullptr ? section->bt_task : buttons->bt_task, onTask);
        // The city's or the section's button, whichever was lifted, when the section has gone since.
        ReturnLifted();
        StartCoroutine(SetDialogue(3013002u, 0.6f));
        break;
    case 5:
    {
        step = 6;
        HideDialouge();
        // Tasks are taken from the top of the list: entry 0 is the one to collect. With an empty
        // list there is no button to lift and the run stops.
        Ref<UITaskMsg> first = tasks.Get() != nullptr ? EntryOf<UITaskMsg>(tasks->taskMasList, 0) : nullptr;
        if (first.Get() == nullptr)
            return StopRun(3013, sub);
        SetButtonPanel(first->bt_get, onTask);
        break;
    }
    case 6:
        step = 7;
        if (Ref<UITaskMsg> first = tasks.Get() != nullptr ? EntryOf<UITaskMsg>(tasks->taskMasList, 0) : nullptr; first.Get() != nullptr)
            SetButtonBack(first->bt_get, onTask);
        // A collected task may leave the list with its button.
        ReturnLifted();
        StartCoroutine(SetDialogue(3013003u, 1.0f));
        break;
    case 7:
        step = 8;
        HideDialouge();
        if (tasks.Get() == nullptr)
            return StopRun(3013, sub);
        SetButtonPanel(tasks->bt_exit, onTask);
        return 0;
    case 8:
        // Step 3026 (refining) goes on from its sub-step 2.
        step = 2;
        if (tasks.Get() != nullptr)
            SetButtonBack(tasks->bt_exit, onTask);
        ReturnLifted();
        StartCoroutine(StepOf(3026));
        return 0;
    default:
        return 0;
    }
    // Logs the value just stored, not the sub-step performed: after sub-step 0 it prints 1.
    // Sub-steps 7 and 8 return earlier and are not logged here.
    Log(std::to_string(step));
    return 0;
}

Ref<corlib::IEnumerator> UIGuide::ID3010()
{
    return StepOf(3010);
}

Ref<corlib::IEnumerator> UIGuide::ID3011()
{
    return StepOf(3011);
}

// The entry button a feature step's opening lifted, by enterState: 2 the team screen's entry, 1
// the dungeon section's team button. Released whichever screen is in front now.
void UIGuide::ReleaseEntry(Ref<Callback> relay)
{
    if (enterState == 2)
        SetButtonBack(TeamEntry(), relay);
    else if (enterState == 1)
    {
        if (Ref<UIDungeonSection> section = Live<UIDungeonSection>(); section.Get() != nullptr)
            SetButtonBack(section->bt_team, relay);
    }
    // Cleared after the release, so calling this again without a new lift does nothing.
    enterState = 0;
}

// The end of a feature step: nothing left running or lifted, the layer down.
void UIGuide::EndStep()
{
    ReturnLifted();
    HideDialouge();
    // With the id at 0, OnDungeon finds neither of its two ids and ignores a late click.
    UIGlobal::curGuideId = 0;
    Show(go_group, false);
}

// Has two openings that meet at sub-step 3. From the city the order is 0, 1, 2, 3; from the
// dungeon section it is -2, -1, -3, 3. After that comes 20, then 4 to 8. enterState remembers
// which opening was used so that ReleaseEntry returns the right button.
int32_t UIGuide::Run3010()
{
    Ref<Callback> onIntensify = Callback::New<&UIGuide::OnIntensify>(this);
    Ref<UIEquiptment> equipment = Live<UIEquiptment>();
    const int32_t sub = step;
    if (sub != 8)
        Log(std::to_string(sub));
    switch (sub)
    {
    case 0:
        step = 1;
        // Set two sub-steps before the lift itself; ReleaseEntry reads it in sub-step 3. The
        // section's opening sets 1 instead.
        enterState = 2;
        SetDialogue(3010001);
        return 0;
    case 1:
        step = 2;
        SetDialogue(3010002);
        return 0;
    case 2:
        step = 3;
        HideDialouge();
        if (UIGlobal::currentUI != UI::MAIN)
            UIMethod::CloseAllUI();
        // Closing the screens may have destroyed the guide.
        if (!Object::op_Implicit(this))
            return 0;
        return LiftTeamEntry(3010, sub, onIntensify);
    case -2:
        step = -1;
        enterState = 1;
        SetDialogue(3010001);
        return 0;
    case -1:
        // The negative numbers are not in counting order: -1 is followed by -3, which lifts the
        // section's team button and then joins the common walk.
        step = -3;
        SetDialogue(3010002);
        return 0;
    case -3:
    {
        step = 3;
        HideDialouge();
        Ref<UIDungeonSection> section = Live<UIDungeonSection>();
        if (section.Get() == nullptr)
            return StopRun(3010, sub);
        SetButtonPanel(section->bt_team, onIntensify);
        return 0;
    }
    case 3:
        // Sub-step 20 stands between 3 and 4: the order of the walk is 3, 20, 4, and the number
        // says nothing about position.
        step = 20;
        ReleaseEntry(onIntensify);
        Log("自加");
        // This dialogue passes its text directly instead of a dialogue id, so changing the
        // dialogue table does not affect it.
        StartCoroutine(SetDialogue(u"我们来试下强化武器先"_managed, 1.0f));
        return 0;
    case 20:
    {
        step = 4;
        HideDialouge();
        Ref<UIHeroSlot> slot = equipment.Get() != nullptr ? EntryOf<UIHeroSlot>(equipment->slotList, 0) : nullptr;
        if (slot.Get() == nullptr)
            return StopRun(3010, sub);
        Ref<Transform> parent = oldparent;
        SetGameOjectPanel(slot->get_gameObject(), parent);
        oldparent = parent;
        // Subscribed for a single click and removed in sub-step 4. EventIntensify then reruns 3010
        // with `step` at 4.
        slot->add_clickEven(UIHeroSlot::ClickDelegate::New<&UIGuide::EventIntensify>(this));
        SetMove(slot->get_gameObject());
        return 0;
    }
    case 4:
    {
        step = 5;
        if (Ref<UIHeroSlot> slot = equipment.Get() != nullptr ? EntryOf<UIHeroSlot>(equipment->slotList, 0) : nullptr; slot.Get() != nullptr)
        {
            GiveBack(slot->get_gameObject(), oldparent);
            slot->remove_clickEven(UIHeroSlot::ClickDelegate::New<&UIGuide::EventIntensify>(this));
        }
        if (equipment.Get() == nullptr)
            return StopRun(3010, sub);
        WaittingAnimation();
        SetButtonPanel(equipment->bt_intesify, onIntensify, kZero, Vector3{40.0f, 20.0f, 0.0f});
        return 0;
    }
    case 5:
        step = 6;
        // The button is returned if the equipment screen is still open, and the dialogue follows
        // either way; the strengthening screen itself is first needed in sub-step 6.
        if (equipment.Get() != nullptr)
            SetButtonBack(equipment->bt_intesify, onIntensify);
        SetDialogue(3010003);
        return 0;
    case 6:
    {
        step = 7;
        HideDialouge();
        Ref<UIIntesify> strengthen = Live<UIIntesify>();
        if (strengthen.Get() == nullptr)
            return StopRun(3010, sub);
        SetButtonPanel(strengthen->bt_intesify, onIntensify);
        return 0;
    }
    case 7:
        step = 8;
        if (Ref<UIIntesify> strengthen = Live<UIIntesify>(); strengthen.Get() != nullptr)
            SetButtonBack(strengthen->bt_intesify, onIntensify);
        SetDialogue(3010004);
        return 0;
    case 8:
        // Set to 0 so that the next step started does not begin in the middle of its walk.
        step = 0;
        EndStep();
        return 0;
    default:
        return 0;
    }
}

// Sub-steps 0 and 1 open the team screen from the city, -2 and -1 from the dungeon section; both
// meet at 2. The walk then goes over the awake button to the first jewel slot and the inlay button
// in its popup, where the step ends.
int32_t UIGuide::Run3011()
{
    Ref<Callback> onInlay = Callback::New<&UIGuide::OnHeroInlay>(this);
    Ref<UITeamManager> team = Live<UITeamManager>();
    Ref<UIJewelInlay> jewels = Live<UIJewelInlay>();
    const int32_t sub = step;
    switch (sub)
    {
    case 0:
    case -2:
        // Each opening keeps to its own numbers after the shared dialogue: 0 leads to 1 and -2
        // leads to -1.
        step = sub == 0 ? 1 : -1;
        SetDialogue(3011001);
        return 0;
    case 1:
        step = 2;
        HideDialouge();
        if (UIGlobal::currentUI != UI::MAIN)
            UIMethod::CloseAllUI();
        // CloseAllUI may have destroyed the guide itself. Going on would then lift a button onto a
        // layer that no longer exists, so the run ends quietly.
        if (!Object::op_Implicit(this))
            return 0;
        enterState = 2;
        return LiftTeamEntry(3011, sub, onInlay);
    case -1:
    {
        step = 2;
        HideDialouge();
        Ref<UIDungeonSection> section = Live<UIDungeonSection>();
        if (section.Get() == nullptr)
            return StopRun(3011, sub);
        SetButtonPanel(section->bt_team, onInlay);
        // Set once the section's button has been lifted; a run stopped above leaves enterState as
        // it was.
        enterState = 1;
        return 0;
    }
    case 2:
        step = 3;
        ReleaseEntry(onInlay);
        StartCoroutine(SetDialogue(3011002u, 0.5f));
        return 0;
    case 3:
        step = 4;
        HideDialouge();
        if (team.Get() == nullptr)
            return StopRun(3011, sub);
        SetButtonPanel(team->bt_awake, onInlay);
        return 0;
    case 4:
        step = 5;
        if (team.Get() != nullptr)
            SetButtonBack(team->bt_awake, onInlay);
        SetDialogue(3011003);
        return 0;
    case 5:
    {
        step = 6;
        HideDialouge();
        Ref<UIJewelInlaySlot> slot = jewels.Get() != nullptr ? EntryOf<UIJewelInlaySlot>(jewels->slotList, 0) : nullptr;
        if (slot.Get() == nullptr)
            return StopRun(3011, sub);
        Ref<Transform> parent = oldparent;
        SetGameOjectPanel(slot->get_gameObject(), parent);
        oldparent = parent;
        slot->add_eventClick(UIJewelInlaySlot::clickDelegate::New<&UIGuide::EventInlay>(this));
        SetMove(slot->get_gameObject());
        return 0;
    }
    case 6:
    {
        step = 7;
        if (Ref<UIJewelInlaySlot> slot = jewels.Get() != nullptr ? EntryOf<UIJewelInlaySlot>(jewels->slotList, 0) : nullptr; slot.Get() != nullptr)
        {
            GiveBack(slot->get_gameObject(), oldparent);
            slot->remove_eventClick(UIJewelInlaySlot::clickDelegate::New<&UIGuide::EventInlay>(this));
        }
        // The popup is part of the jewel screen, so it can be reached only while that screen is
        // live. The slot has already been given back when a stop happens here.
        Ref<UIInlayUI> popup = jewels.Get() != nullptr ? jewels->ui_inlay : nullptr;
        if (!Object::op_Implicit(popup))
            return StopRun(3011, sub);
        WaittingAnimation();
        SetButtonPanel(popup->bt_inlay, onInlay);
        return 0;
    }
    case 7:
        step = 0;
        if (Ref<UIInlayUI> popup = jewels.Get() != nullptr ? jewels->ui_inlay : nullptr; Object::op_Implicit(popup))
            SetButtonBack(popup->bt_inlay, onInlay);
        EndStep();
        return 0;
    default:
        return 0;
    }
}

Ref<corlib::IEnumerator> UIGuide::ID3012()
{
    return StepOf(3012);
}

Ref<corlib::IEnumerator> UIGuide::ID3015()
{
    return StepOf(3015);
}

// The arena entry just above the player's own; arenaMsgsIdex counts the entries before it.
Ref<UIArenaMsg> UIGuide::RivalEntry()
{
    Ref<UIArena> arena = Live<UIArena>();
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    if (arena.Get() == nullptr || player.Get() == nullptr)
        return nullptr;
    // The position is searched for again on every call, starting from 0, because the list may have
    // been refilled since. Entries without arena data are passed over but still counted.
    Ref<corlib::List<Ref<UIArenaMsg>>> entries = arena->arenaMsgs;
    arenaMsgsIdex = 0;
    for (; arenaMsgsIdex < entries->Count(); ++arenaMsgsIdex)
    {
        Ref<UIArenaMsg> entry = entries->Get(arenaMsgsIdex);
        if (Object::op_Implicit(entry) && entry->arena.Get() != nullptr && entry->arena->get_PlayerId() == player->get_PlayerId())
            break;
    }
    // With the player at index 3 the result is entry 2. With the player first, the index would be
    // -1, so Count() is passed instead; it lies past the end, EntryOf finds nothing, and the
    // caller stops. A player who is not in the list leaves the index at Count(), so with five
    // entries the last one, index 4, is chosen.
    return EntryOf<UIArenaMsg>(entries, arenaMsgsIdex - 1 >= 0 ? arenaMsgsIdex - 1 : entries->Count());
}

// The order is 0, 1, -1, 2 and on to 5. Sub-step -1 was reached by the click on the arena
// entrance, which ContinueRun lifts after the menu has been scrolled. The step ends on the
// challenge button of the pre-battle screen.
int32_t UIGuide::Run3012()
{
    Ref<Callback> onArena = Callback::New<&UIGuide::OnArena>(this);
    const int32_t sub = step;
    switch (sub)
    {
    case 0:
        step = 1;
        SetDialogue(3012001);
        return 0;
    case 1:
        step = -1;
        HideDialouge();
        if (Object::op_Implicit(mainPanel))
        {
            // Scrolls the menu by moving the panel and shifting its clipping by the opposite
            // amount. 400 and -400 cancel out, so the visible window stays where it is while the
            // content moves 400 to the right. Changing one without the other would move the window
            // too.
            mainPanel->get_transform()->set_localPosition(Vector3{400.0f, 0.0f, 0.0f});
            mainPanel->set_clipOffset(ovrinengine::Vector2{-400.0f, 0.0f});
        }
        m_PartWait = 0.9f;
        return 1;
    case -1:
        step = 2;
        if (Ref<UIArenaInterface> entrance = Live<UIArenaInterface>(); entrance.Get() != nullptr)
            SetButtonBack(entrance->bt_enter, onArena);
        WaittingAnimation();
        SetButtonPanel(buttons->bt_arena, onArena);
        return 0;
    case 2:
        step = 3;
        SetButtonBack(buttons->bt_arena, onArena);
        StartCoroutine(SetDialogue(3012002u, 0.5f));
        return 0;
    case 3:
    {
        step = 4;
        HideDialouge();
        // The opponent offered is the one ranked just above the player. At the top of the list
        // there is none, and the run stops.
        Ref<UIArenaMsg> rival = RivalEntry();
        if (rival.Get() == nullptr)
            return StopRun(3012, sub);
        SetButtonPanel(rival->bt_challenge, onArena);
        return 0;
    }
    case 4:
    {
        step = 5;
        if (Ref<UIArenaMsg> rival = RivalEntry(); rival.Get() != nullptr)
            SetButtonBack(rival->bt_challenge, onArena);
        Ref<UIFightReady> ready = Live<UIFightReady>();
        if (ready.Get() == nullptr)
            return StopRun(3012, sub);
        WaittingAnimation();
        SetButtonPanel(ready->bt_challenge, onArena);
        return 0;
    }
    case 5:
        step = 0;
        if (Ref<UIFightReady> ready = Live<UIFightReady>(); ready.Get() != nullptr)
            SetButtonBack(ready->bt_challenge, onArena);
        EndStep();
        return 0;
    default:
        return 0;
    }
}

// A short step on the jewel screen, which must already be open: one dialogue, one click on the
// awake button, and the end.
int32_t UIGuide::Run3015()
{
    Ref<Callback> onAwake = Callback::New<&UIGuide::OnHeroAwake>(this);
    Ref<UIJewelInlay> jewels = Live<UIJewelInlay>();
    const int32_t sub = step;
    Log(std::to_string(sub));
    switch (sub)
    {
    case 0:
        step = 1;
        SetDialogue(3015001);
        return 0;
    case 1:
        step = 2;
        HideDialouge();
        if (jewels.Get() == nullptr)
            return StopRun(3015, sub);
        SetButtonPanel(jewels->bt_awake, onAwake);
        return 0;
    case 2:
        step = 0;
        if (jewels.Get() != nullptr)
            SetButtonBack(jewels->bt_awake, onAwake);
        EndStep();
        return 0;
    default:
        return 0;
    }
}

Ref<corlib::IEnumerator> UIGuide::ID3018()
{
    return StepOf(3018);
}

// Three openings meet at sub-step 2: 0, 1, 2 from the city; -2, -1, 2 from the dungeon section;
// -5, -4, 1, 2 from the chapters screen. After that the rune button, the second battle place and
// the rune to be placed follow in turn. Clicks on the places and runes arrive through OnEventRune,
// the button clicks through OnRune.
int32_t UIGuide::Run3018()
{
    Ref<Callback> onRune = Callback::New<&UIGuide::OnRune>(this);
    Ref<UINewRuneMsg::EventDelegate> onEntry = UINewRuneMsg::EventDelegate::New<&UIGuide::OnEventRune>(this);
    Ref<UITeamManager> team = Live<UITeamManager>();
    Ref<UINewRune> runes = Live<UINewRune>();
    const int32_t sub = step;
    if (sub != 8)
        Log(std::to_string(sub));
    switch (sub)
    {
    case -5:
        step = -4;
        StartCoroutine(SetDialogue(3018001u, 1.0f));
        return 0;
    case -4:
    {
        step = 1;
        HideDialouge();
        Ref<UIDungeonManager> dungeon = Live<UIDungeonManager>();
        if (dungeon.Get() == nullptr)
            return StopRun(3018, sub);
        SetButtonPanel(dungeon->bt_exit, onRune);
        // In this step enterState has its own meaning and ReleaseEntry is not used: 1 stands for
        // the exit of the chapters screen and 2 for the section's team button. ReleaseEntry reads
        // the same numbers differently, so the two must not be mixed.
        enterState = 1;
        return 0;
    }
    case -2:
    case 0:
        step = sub == 0 ? 1 : -1;
        SetDialogue(3018001);
        return 0;
    case -1:
    {
        step = 2;
        HideDialouge();
        Ref<UIDungeonSection> section = Live<UIDungeonSection>();
        if (section.Get() == nullptr)
            return StopRun(3018, sub);
        SetButtonPanel(section->bt_team, onRune);
        enterState = 2;
        return 0;
    }
    case 1:
        step = 2;
        // Coming from the chapters screen, its exit button is still lifted and has to go back
        // before the screens are closed.
        if (enterState == 1)
        {
            if (Ref<UIDungeonManager> dungeon = Live<UIDungeonManager>(); dungeon.Get() != nullptr)
                SetButtonBack(dungeon->bt_exit, onRune);
            // The chapters screen gone with its exit still lifted.
            ReturnLifted();
        }
        HideDialouge();
        if (UIGlobal::currentUI != UI::MAIN)
            UIMethod::CloseAllUI();
        // Closing the screens may have destroyed the guide.
        if (!Object::op_Implicit(this))
            return 0;
        return LiftTeamEntry(3018, sub, onRune);
    case 2:
        step = 3;
        // Only the section's opening leaves 2 here. The other two went through sub-step 1, where
        // the team entry was lifted, even if enterState is still 1 from the chapters screen.
        if (enterState == 2)
        {
            if (Ref<UIDungeonSection> section = Live<UIDungeonSection>(); section.Get() != nullptr)
                SetButtonBack(section->bt_team, onRune);
        }
        else
            SetButtonBack(TeamEntry(), onRune);
        ReturnLifted();
        enterState = 0;
        if (team.Get() == nullptr)
            return StopRun(3018, sub);
        WaittingAnimation();
        SetButtonPanel(team->bt_rune, onRune);
        return 0;
    case 3:
        step = 4;
        if (team.Get() != nullptr)
            SetButtonBack(team->bt_rune, onRune);
        ReturnLifted();
        StartCoroutine(SetDialogue(3018002u, 0.5f));
        return 0;
    case 4:
    {
        step = 5;
        HideDialouge();
        // Index 1 is the second battle place. Both this place and the rune use the same handler,
        // so each must be unsubscribed in the sub-step after its lift, or one click could rerun
        // the step twice.
        Ref<UINewRuneMsg> place = runes.Get() != nullptr ? EntryOf<UINewRuneMsg>(runes->battleMsgs, 1) : nullptr;
        if (place.Get() == nullptr)
            return StopRun(3018, sub);
        Ref<Transform> parent = oldparent;
        SetGameOjectPanel(place->get_gameObject(), parent);
        oldparent = parent;
        place->add_eventClick(onEntry);
        SetMove(place->get_gameObject());
        return 0;
    }
    case 5:
        step = 6;
        if (Ref<UINewRuneMsg> place = runes.Get() != nullptr ? EntryOf<UINewRuneMsg>(runes->battleMsgs, 1) : nullptr; place.Get() != nullptr)
        {
            GiveBack(place->get_gameObject(), oldparent);
            place->remove_eventClick(onEntry);
        }
        SetDialogue(3018003);
        return 0;
    case 6:
    {
        step = 7;
        HideDialouge();
        // The last entry of the rune the step teaches; none keeps the one held before.
        Ref<corlib::List<Ref<UINewRuneMsg>>> listed = runes.Get() != nullptr ? runes->runeMsgs : nullptr;
        for (int32_t i = 0; listed.Get() != nullptr && i < listed->Count(); ++i)
            if (Ref<UINewRuneMsg> entry = listed->Get(i); Object::op_Implicit(entry) && entry->mRune.Get() != nullptr && entry->mRune->get_Id() == 10060)
                newRune = entry;
        Ref<UINewRuneMsg> rune = newRune;
        if (!Object::op_Implicit(rune))
            return StopRun(3018, sub);
        Ref<Transform> parent = oldparent;
        SetGameOjectPanel(rune->get_gameObject(), parent);
        oldparent = parent;
        rune->add_eventClick(onEntry);
        SetMove(rune->get_gameObject());
        return 0;
    }
    case 7:
        step = 8;
        // Uses the entry remembered in newRune instead of searching again: placing the rune may
        // change the list, and the object to give back is the one lifted in sub-step 6.
        if (Ref<UINewRuneMsg> rune = newRune; Object::op_Implicit(rune))
        {
            GiveBack(rune->get_gameObject(), oldparent);
            rune->remove_eventClick(onEntry);
        }
        SetDialogue(3018004);
        return 0;
    case 8:
        step = 0;
        EndStep();
        return 0;
    default:
        return 0;
    }
}

Ref<corlib::IEnumerator> UIGuide::ID3019()
{
    return StepOf(3019);
}

// Leads from the city's activity button through the experience entry and the first level to the
// challenge button. Two lifts depend on screens that may still be opening, so sub-steps 2 and 4
// either continue at once or ask for a later part.
int32_t UIGuide::Run3019()
{
    Ref<Callback> onFb = Callback::New<&UIGuide::OnActivityFb>(this);
    Ref<UIActivityFB> activity = Live<UIActivityFB>();
    const int32_t sub = step;
    if (sub >= 0 && sub <= 2)
        Log(std::to_string(sub));
    switch (sub)
    {
    case 0:
        step = 1;
        SetDialogue(3019001);
        return 0;
    case 1:
        step = 2;
        HideDialouge();
        SetButtonPanel(buttons->bt_activityFB, onFb, Vector3{0.0f, 200.8f, 0.0f}, Vector3{-54.0f, -102.0f, 0.0f});
        return 0;
    case 2:
        step = 3;
        SetButtonBack(buttons->bt_activityFB, onFb);
        // The city's button opens the activity dungeon screen a frame after the click.
        if (activity.Get() == nullptr)
        {
            m_PartWait = kScreenOpeningWait;
            return kActivityScreenPart;
        }
        // The screen is already there, so the same part runs without a wait. Returning 0
        // afterwards keeps it from being run again.
        ContinueStep(3019, kActivityScreenPart);
        return 0;
    case 3:
        step = 4;
        if (activity.Get() == nullptr)
            return StopRun(3019, sub);
        SetButtonBack(activity->bt_exp, onFb);
        WaittingAnimation();
        SetButtonPanel(activity->bt_Lv1, onFb);
        return 0;
    case 4:
        step = 5;
        if (activity.Get() != nullptr)
            SetButtonBack(activity->bt_Lv1, onFb);
        ReturnLifted();
        // The pre-battle screen may still be opening: waited for once.
        if (Live<UIFightReady>().Get() == nullptr)
        {
            m_PartWait = kScreenOpeningWait;
            return 1;
        }
        // Part 1 lifts the challenge button. Should the screen be absent after the wait,
        // LiftAfterOpening stops the run under sub-step 4.
        ContinueStep(3019, 1);
        return 0;
    case 5:
        step = 0;
        if (Ref<UIFightReady> ready = Live<UIFightReady>(); ready.Get() != nullptr)
            SetButtonBack(ready->bt_challenge, onFb);
        ReturnLifted();
        EndStep();
        return 0;
    default:
        return 0;
    }
}

Ref<corlib::IEnumerator> UIGuide::ID3020()
{
    return StepOf(3020);
}

// The order is 0, -1, 1 and on to 6: the arena entrance, the team battle button, room creation,
// and the ready button inside the room. The creation dialogue and the room are parts of the hall
// screen, so both are null whenever the hall is not open.
int32_t UIGuide::Run3020()
{
    Ref<Callback> onPvp = Callback::New<&UIGuide::OnTeamPvp>(this);
    Ref<UITeamPVP> hall = Live<UITeamPVP>();
    Ref<UITeamPvpCreateRoom> creation = hall.Get() != nullptr ? hall->ui_createRoom : nullptr;
    Ref<UITeamPvpInRoom> room = hall.Get() != nullptr ? hall->ui_inRoom : nullptr;
    const int32_t sub = step;
    switch (sub)
    {
    case 0:
        step = -1;
        SetDialogue(3020001);
        return 0;
    case -1:
    {
        step = 1;
        HideDialouge();
        if (Object::op_Implicit(mainPanel))
        {
            // The same scroll as in 3012: panel and clipping move by opposite amounts so that the
            // entrance comes into view. Here the button is lifted in the same sub-step, without a
            // wait in between.
            mainPanel->get_transform()->set_localPosition(Vector3{400.0f, 0.0f, 0.0f});
            mainPanel->set_clipOffset(ovrinengine::Vector2{-400.0f, 0.0f});
        }
        Ref<UIArenaInterface> entrance = Live<UIArenaInterface>();
        if (entrance.Get() == nullptr)
            return StopRun(3020, sub);
        SetButtonPanel(entrance->bt_enter, onPvp, Vector3{-34.0f, 57.6f, 0.0f}, Vector3{-170.0f, -73.0f, 0.0f});
        return 0;
    }
    case 1:
        step = 2;
        if (Ref<UIArenaInterface> entrance = Live<UIArenaInterface>(); entrance.Get() != nullptr)
            SetButtonBack(entrance->bt_enter, onPvp);
        ReturnLifted();
        WaittingAnimation();
        SetButtonPanel(buttons->bt_teamPvp, onPvp);
        return 0;
    case 2:
        step = 3;
        SetButtonBack(buttons->bt_teamPvp, onPvp);
        if (hall.Get() == nullptr)
            return StopRun(3020, sub);
        WaittingAnimation();
        SetButtonPanel(hall->bt_creatRoom, onPvp);
        return 0;
    case 3:
        step = 4;
        // The hall's button is returned before the creation dialogue is tested, so that a stop
        // does not come ahead of its return.
        if (hall.Get() != nullptr)
            SetButtonBack(hall->bt_creatRoom, onPvp);
        if (!Object::op_Implicit(creation))
            return StopRun(3020, sub);
        WaittingAnimation();
        SetButtonPanel(creation->bt_create, onPvp);
        return 0;
    case 4:
        step = 5;
        if (Object::op_Implicit(creation))
            SetButtonBack(creation->bt_create, onPvp);
        ReturnLifted();
        StartCoroutine(SetDialogue(3020002u, 0.2f));
        return 0;
    case 5:
        step = 6;
        HideDialouge();
        if (!Object::op_Implicit(room))
            return StopRun(3020, sub);
        Show(go_panel, true);
        Show(go_collider, true);
        SetButtonPanel(room->bt_ready, onPvp);
        return 0;
    case 6:
        step = 0;
        if (Object::op_Implicit(room))
            SetButtonBack(room->bt_ready, onPvp);
        ReturnLifted();
        EndStep();
        return 0;
    default:
        return 0;
    }
}

Ref<corlib::IEnumerator> UIGuide::ID3022()
{
    return StepOf(3022);
}

// Runs entirely on the dungeon section screen: the first box, then the reward button it opens.
// Losing the screen in sub-step 1 or 2 stops the run, while in the last one it merely skips the
// return of the button.
int32_t UIGuide::Run3022()
{
    Ref<Callback> onBox = Callback::New<&UIGuide::OnGetBox>(this);
    Ref<UIDungeonSection> section = Live<UIDungeonSection>();
    const int32_t sub = step;
    Log(std::to_string(sub));
    switch (sub)
    {
    case 0:
        step = 1;
        SetDialogue(3022001);
        return 0;
    case 1:
        step = 2;
        HideDialouge();
        if (section.Get() == nullptr)
            return StopRun(3022, sub);
        SetButtonPanel(section->bt_box1, onBox, kZero, Vector3{50.0f, 35.0f, 0.0f});
        return 0;
    case 2:
        step = 3;
        if (section.Get() == nullptr)
            return StopRun(3022, sub);
        SetButtonBack(section->bt_box1, onBox);
        WaittingAnimation();
        SetButtonPanel(section->bt_getReward, onBox);
        return 0;
    case 3:
        step = 0;
        if (section.Get() != nullptr)
            SetButtonBack(section->bt_getReward, onBox);
        ReturnLifted();
        EndStep();
        return 0;
    default:
        return 0;
    }
}

Ref<corlib::IEnumerator> UIGuide::ID3024()
{
    return StepOf(3024);
}

// Three openings meet at sub-step 3. -5 goes there directly after its dialogue, -3 leads over -2
// and -1 out of the section screen, and 0 leads over 1 and 2 from the city. The rest goes through
// the first button, the first chapter and the last section to the sweep.
int32_t UIGuide::Run3024()
{
    Ref<Callback> onMopUp = Callback::New<&UIGuide::OnMopUp>(this);
    Ref<UIDungeonManager> dungeon = Live<UIDungeonManager>();
    Ref<UIDungeonSection> section = Live<UIDungeonSection>();
    const int32_t sub = step;
    if (sub == -5 || sub == 0 || sub == 1 || sub == 2 || sub == 8 || sub == 9)
        Log(std::to_string(sub));
    switch (sub)
    {
    case -5:
        step = 3;
        SetDialogue(3024001);
        return 0;
    case -3:
        step = -2;
        SetDialogue(3024001);
        return 0;
    case -2:
        step = -1;
        HideDialouge();
        if (section.Get() == nullptr)
            return StopRun(3024, sub);
        SetButtonPanel(section->bt_exit, onMopUp);
        return 0;
    case -1:
        step = 3;
        if (section.Get() != nullptr)
            SetButtonBack(section->bt_exit, onMopUp);
        SetDialogue(3024002);
        return 0;
    case 0:
        step = 1;
        SetDialogue(3024001);
        return 0;
    case 1:
        step = 2;
        HideDialouge();
        if (Object::op_Implicit(mainPanel))
        {
            // Scrolls the menu back to its start, where the dungeon button is; 3012 and 3020 leave
            // it shifted by 400.
            mainPanel->set_clipOffset(ovrinengine::Vector2{0.0f, 0.0f});
            mainPanel->get_transform()->set_localPosition(kZero);
        }
        ResetDungeonEffect();
        SetButtonPanel(buttons->bt_dungeon, onMopUp, Vector3{-20.0f, 170.0f, 0.0f}, Vector3{-112.0f, -94.0f, 0.0f});
        return 0;
    case 2:
        step = 3;
        SetButtonBack(buttons->bt_dungeon, onMopUp);
        if (Ref<UISetEffQueue> effect = rq; Object::op_Implicit(effect))
            effect->SetReset();
        StartCoroutine(SetDialogue(3024002u, 0.5f));
        return 0;
    case 3:
    {
        step = 4;
        HideDialouge();
        Ref<uikit::UIButton> first = dungeon.Get() != nullptr ? EntryOf<uikit::UIButton>(dungeon->buttons, 0) : nullptr;
        if (first.Get() == nullptr)
            return StopRun(3024, sub);
        SetButtonPanel(first, onMopUp);
        return 0;
    }
    case 4:
    {
        step = 5;
        if (Ref<uikit::UIButton> first = dungeon.Get() != nullptr ? EntryOf<uikit::UIButton>(dungeon->buttons, 0) : nullptr; first.Get() != nullptr)
            SetButtonBack(first, onMopUp);
        Ref<UIDungeonChapterMsg> chapter = dungeon.Get() != nullptr ? EntryOf<UIDungeonChapterMsg>(dungeon->chapterList, 0) : nullptr;
        if (chapter.Get() == nullptr)
            return StopRun(3024, sub);
        SetButtonPanel(chapter->button, onMopUp);
        return 0;
    }
    case 5:
        step = 6;
        if (Ref<UIDungeonChapterMsg> chapter = dungeon.Get() != nullptr ? EntryOf<UIDungeonChapterMsg>(dungeon->chapterList, 0) : nullptr; chapter.Get() != nullptr)
            SetButtonBack(chapter->button, onMopUp);
        StartCoroutine(SetDialogue(3024004u, 0.5f));
        return 0;
    case 6:
    {
        step = 7;
        // The last section of the list, not the first as in 3008. A non-null result also proves
        // that the section screen is live, which the use of `section` below depends on.
        Ref<UISectionMsg> last = LastSection();
        if (last.Get() == nullptr)
            return StopRun(3024, sub);
        const float y = last->get_transform()->get_localPosition().y;
        // The last section is below the list's view: the list scrolls it in.
        if (y <= -375.0f && Object::op_Implicit(section->sectionPanel))
        {
            // Moves the list up so that the entry sits at the -375 edge, and shifts the clipping
            // back by the same amount. With y at -500 the panel goes to 125 and the clip offset to
            // -125; with y at exactly -375 both are 0.
            section->sectionPanel->get_transform()->set_localPosition(Vector3{0.0f, -375.0f - y, 0.0f});
            section->sectionPanel->set_clipOffset(ovrinengine::Vector2{0.0f, y + 375.0f});
        }
        HideDialouge();
        SetButtonPanel(last->button, onMopUp);
        return 0;
    }
    case 7:
        step = 8;
        if (Ref<UISectionMsg> last = LastSection(); last.Get() != nullptr)
            SetButtonBack(last->button, onMopUp);
        // The pre-battle screen opens after the click on the section. Part 1 lifts its sweep
        // button after this wait, and a failure there is reported as sub-step 7.
        m_PartWait = 0.15f;
        return 1;
    case 8:
    {
        step = 9;
        Ref<UIFightReady> ready = Live<UIFightReady>();
        if (ready.Get() == nullptr)
            return StopRun(3024, sub);
        SetButtonBack(ready->bt_mop_up, onMopUp);
        // There are two buttons named bt_mop_up. The one on the pre-battle screen was just
        // returned; the one lifted next belongs to the sweep component on ui_mop_up, which is why
        // that object has to be resolved first.
        Ref<UIDungeonMop_Up> sweep = Object::op_Implicit(ready->ui_mop_up) ? ready->ui_mop_up->GetComponent<UIDungeonMop_Up>() : nullptr;
        if (!Object::op_Implicit(sweep))
            return StopRun(3024, sub);
        WaittingAnimation();
        SetButtonPanel(sweep->bt_mop_up, onMopUp);
        return 0;
    }
    case 9:
    {
        step = 0;
        if (Ref<UIFightReady> ready = Live<UIFightReady>(); ready.Get() != nullptr && Object::op_Implicit(ready->ui_mop_up))
            if (Ref<UIDungeonMop_Up> sweep = ready->ui_mop_up->GetComponent<UIDungeonMop_Up>(); Object::op_Implicit(sweep))
                SetButtonBack(sweep->bt_mop_up, onMopUp);
        EndStep();
        return 0;
    }
    default:
        return 0;
    }
}

Ref<UISectionMsg> UIGuide::LastSection()
{
    Ref<UIDungeonSection> section = Live<UIDungeonSection>();
    if (section.Get() == nullptr)
        return nullptr;
    Ref<corlib::List<Ref<UISectionMsg>>> entries = section->sectionMsgList;
    // For an empty list the index is -1, for which EntryOf yields nothing, so callers see the same
    // null as for a closed screen.
    return EntryOf<UISectionMsg>(entries, entries->Count() - 1);
}

// Prefers the team screen's own entry button and falls back to the city's button found by path.
// The city's button is cached, and searched for again when the cached one is empty or destroyed.
// The result can be null, which LiftTeamEntry tests.
Ref<uikit::UIButton> UIGuide::TeamEntry()
{
    if (Ref<UITeamManager> team = Live<UITeamManager>(); team.Get() != nullptr && Object::op_Implicit(team->bt_enter))
        return team->bt_enter;
    if (!Object::op_Implicit(m_CityTeamEntry))
        if (Ref<GameObject> cityButton = GameObject::Find(tavrec::vm::String::New(kTeamEntry)); Object::op_Implicit(cityButton))
            m_CityTeamEntry = cityButton->GetComponent<uikit::UIButton>();
    return m_CityTeamEntry;
}

// Shared by the steps that enter through the team screen. The return value is meant to be passed
// on as the sub-step's own result, and the caller gives its own number so that a stop names the
// right place.
int32_t UIGuide::LiftTeamEntry(uint32_t id, int32_t subStep, Ref<Callback> relay)
{
    Ref<uikit::UIButton> entry = TeamEntry();
    if (!Object::op_Implicit(entry))
        return StopRun(id, subStep);
    SetButtonPanel(entry, relay);
    return 0;
}

// Refreshes rq if the effect is in the scene, then resets whatever rq holds. Called before the
// dungeon button is lifted; when the button goes back, the steps use the cached rq directly.
void UIGuide::ResetDungeonEffect()
{
    if (Ref<GameObject> effect = GameObject::Find(tavrec::vm::String::New(kDungeonEffect)); Object::op_Implicit(effect))
        rq = effect->GetComponent<UISetEffQueue>();
    if (Ref<UISetEffQueue> queue = rq; Object::op_Implicit(queue))
        queue->SetReset();
}

// Callers pass a null button when the screen itself is not there, so one test covers both an
// absent screen and an absent button. subStep is the number that asked for the part, not the one
// now stored in `step`.
void UIGuide::LiftAfterOpening(Ref<uikit::UIButton> bt, Ref<Callback> relay, uint32_t id, int32_t subStep)
{
    if (!Object::op_Implicit(bt))
    {
        StopRun(id, subStep);
        return;
    }
    WaittingAnimation();
    SetButtonPanel(bt, relay);
}

void UIGuide::ContinueStep(uint32_t id, int32_t part)
{
    // Tested again here, because the guide may have been switched off during the wait between the
    // sub-step and its part.
    if (isOff)
        return;
    // Saved and restored as in RunStep, since a part can be run from inside a sub-step, as 3008
    // and 3019 do when the screen is already open. curGuideId and the layer are left alone: the
    // run that asked for the part has set them.
    const uint32_t outer = m_RunningStep;
    m_RunningStep = id;
    ContinueRun(id, part);
    m_RunningStep = outer;
}

// Carries out the part that a sub-step returned, normally lifting the button of a screen that
// needed time to open. The id decides first; the part number matters where a step has several.
// `step` already holds the next sub-step, so each StopRun names the earlier one explicitly.
void UIGuide::ContinueRun(uint32_t id, int32_t part)
{
    Ref<Callback> onDungeon = Callback::New<&UIGuide::OnDungeon>(this);
    if (id == 3002 || id == 3003)
    {
        // The altar's recruit button, a frame after the dialogue was hidden. Without it the run
        // stops before anything else goes onto the layer: the hero card lifted after a stop
        // would stay above the screens with nothing to bring it back.
        Ref<UIAltar> altar = Live<UIAltar>();
        Ref<uikit::UIButton> recruit = altar.Get() == nullptr ? nullptr
                                       : id == 3002         ? altar->bt_commonRecruit
                                                            : altar->bt_advancedRecruit;
        if (!Object::op_Implicit(recruit))
        {
            StopRun(id, 3);
            return;
        }
        SetButtonPanel(recruit, id == 3002 ? Callback::New<&UIGuide::OnSilverBox>(this) : Callback::New<&UIGuide::OnGoldBox>(this));
        if (Ref<UIHeroCardBase> card = altar->heroCard; Object::op_Implicit(card))
        {
            // Keeps the card's former parent in oldparent2 for sub-step 5 to give back, leaving
            // oldparent free for other lifts.
            Ref<Transform> parent = oldparent2;
            SetGameOjectPanel(card->get_gameObject(), parent);
            oldparent2 = parent;
            if (Ref<uikit::TweenScale> grow = card->GetComponent<uikit::TweenScale>(); Object::op_Implicit(grow))
                EventDelegate::Add(grow->onFinished, Callback::New<&UIGuide::OnFinished>(this));
        }
        return;
    }
    // These steps handle their parts in methods of their own. 3034 and 3035 have one shared
    // continuation that is told the id and not the part.
    switch (id)
    {
    case 3017:
        Continue3017(part);
        return;
    case 3021:
        Continue3021(part);
        return;
    case 3028:
        Continue3028(part);
        return;
    case 3034:
    case 3035:
        ContinueAdvance(id);
        return;
    default:
        break;
    }
    // Step 3012 asks for a single part, so the number is not looked at.
    if (id == 3012)
    {
        // The arena entrance, once the menu has scrolled to it.
        if (Ref<UIArenaInterface> entrance = Live<UIArenaInterface>(); entrance.Get() != nullptr)
            SetButtonPanel(entrance->bt_enter, Callback::New<&UIGuide::OnArena>(this), Vector3{-34.0f, 57.6f, 0.0f},
                           Vector3{-170.0f, -73.0f, 0.0f});
        else
            StopRun(id, 1);
        return;
    }
    // A screen's button once the screen has opened, its opening animation waited for.
    if (id == 3019 && part == kActivityScreenPart)
    {
        Ref<UIActivityFB> activity = Live<UIActivityFB>();
        LiftAfterOpening(activity.Get() != nullptr ? activity->bt_exp : nullptr, Callback::New<&UIGuide::OnActivityFb>(this), id, 2);
        return;
    }
    // For 3019 this is part 1, its activity part having returned above; for 3024 it is the sole
    // part. The numbers 4 and 7 are the sub-steps that asked for it.
    if (id == 3019 || id == 3024)
    {
        Ref<UIFightReady> ready = Live<UIFightReady>();
        if (id == 3019)
            LiftAfterOpening(ready.Get() != nullptr ? ready->bt_challenge : nullptr, Callback::New<&UIGuide::OnActivityFb>(this), id, 4);
        else
            LiftAfterOpening(ready.Get() != nullptr ? ready->bt_mop_up : nullptr, Callback::New<&UIGuide::OnMopUp>(this), id, 7);
        return;
    }
    if (id != 3008)
        return;
    // The parts of 3008 follow its sub-steps 2 to 5, so a part that fails reports its own number
    // plus one: part 2, asked for by sub-step 3, stops with 3.
    switch (part)
    {
    case 1:
        ResetDungeonEffect();
        SetButtonPanel(buttons->bt_dungeon, onDungeon, Vector3{-20.0f, 170.0f, 0.0f}, Vector3{-112.0f, -94.0f, 0.0f});
        return;
    case 2:
    {
        Ref<UIDungeonManager> dungeon = Live<UIDungeonManager>();
        Ref<UIDungeonChapterMsg> chapter = dungeon.Get() != nullptr ? EntryOf<UIDungeonChapterMsg>(dungeon->chapterList, 0) : nullptr;
        if (chapter.Get() == nullptr)
        {
            StopRun(id, 3);
            return;
        }
        SetButtonPanel(chapter->button, onDungeon);
        return;
    }
    case 3:
    {
        Ref<UIDungeonSection> section = Live<UIDungeonSection>();
        Ref<UISectionMsg> first = section.Get() != nullptr ? EntryOf<UISectionMsg>(section->sectionMsgList, 0) : nullptr;
        if (first.Get() == nullptr)
        {
            StopRun(id, 4);
            return;
        }
        SetButtonPanel(first->button, onDungeon);
        return;
    }
    case 4:
    {
        Ref<UIFightReady> ready = Live<UIFightReady>();
        if (ready.Get() == nullptr)
        {
            StopRun(id, 5);
            return;
        }
        WaittingAnimation();
        SetButtonPanel(ready->bt_challenge, onDungeon);
        return;
    }
    default:
        return;
    }
}

// The relays: each fires once from its button, then reruns its step.

void UIGuide::OnAltar()
{
    ReleaseRelay(Callback::New<&UIGuide::OnAltar>(this));
    HideFinger();
    StartCoroutine(StepOf(UIGlobal::curGuideId == 3002 ? 3002 : 3003));
}

void UIGuide::OnAltarConfirm()
{
    ReleaseRelay(Callback::New<&UIGuide::OnAltarConfirm>(this));
    HideFinger();
    StartCoroutine(StepOf(UIGlobal::curGuideId == 3002 ? 3002 : 3003));
}

void UIGuide::OnSilverBox()
{
    ReleaseRelay(Callback::New<&UIGuide::OnSilverBox>(this));
    // The recruit button goes back at the click itself, before the step is rerun. Sub-step 4 makes
    // the same call when it gets its turn.
    if (Ref<UIAltar> altar = Live<UIAltar>(); altar.Get() != nullptr)
        SetButtonBack(altar->bt_commonRecruit, Callback::New<&UIGuide::OnSilverBox>(this));
    HideFinger();
    StartCoroutine(StepOf(3002));
}

void UIGuide::OnGoldBox()
{
    ReleaseRelay(Callback::New<&UIGuide::OnGoldBox>(this));
    // Notes when the gold recruit was clicked, in real time, which runs on regardless of the
    // game's time scale.
    recTime = ovrinengine::Time::get_realtimeSinceStartup();
    if (Ref<UIAltar> altar = Live<UIAltar>(); altar.Get() != nullptr)
        SetButtonBack(altar->bt_advancedRecruit, Callback::New<&UIGuide::OnGoldBox>(this));
    HideFinger();
    StartCoroutine(StepOf(3003));
}

// Names its step directly, without asking curGuideId, because the altar's exit is lifted by 3003
// alone. The relays below that use ContinueAfterRelay work the same way, each passing itself as
// the callback to take off.
void UIGuide::OnAltarExit()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnAltarExit>(this), 3003);
}

void UIGuide::OnTeamButton()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnTeamButton>(this), 3004);
}

// Comes from the list entry's own event, not from a button, so there is no relay to release here:
// sub-step 10 unsubscribes it. The argument is there to match the delegate's signature.
void UIGuide::OnTeamEvent(Ref<UIReplaceHeroMsg> he)
{
    (void)he;
    HideFinger();
    StartCoroutine(StepOf(3004));
}

// Serves both halves of step 3008. Before the battle the click reruns the coroutine; after it,
// ID3008_Back is called directly, since it is an ordinary method. With another id the click only
// releases the relay and hides the finger.
void UIGuide::OnDungeon()
{
    ReleaseRelay(Callback::New<&UIGuide::OnDungeon>(this));
    HideFinger();
    if (UIGlobal::curGuideId == 3008)
        StartCoroutine(StepOf(3008));
    else if (UIGlobal::curGuideId == kBackFromBattle)
        ID3008_Back();
}

// Besides the lifted buttons, this also hangs on the close button of the evolution popup, added in
// sub-step 5 and removed in sub-step 6.
void UIGuide::OnEvolution()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnEvolution>(this), 3009);
}

// The slot's event carries the equipment and a type, neither of which the guide needs: the slot is
// known from the sub-step. The handler is removed in sub-step 4 of 3009.
void UIGuide::EventEvolution(Ref<msg::EqSlot> eqSt, uint32_t stype)
{
    (void)eqSt;
    (void)stype;
    HideFinger();
    StartCoroutine(StepOf(3009));
}

void UIGuide::OnIntensify()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnIntensify>(this), 3010);
}

// Removed again in sub-step 4 of 3010, which the rerun started here performs.
void UIGuide::EventIntensify(Ref<msg::EqSlot> eqSt, uint32_t stype)
{
    (void)eqSt;
    (void)stype;
    HideFinger();
    StartCoroutine(StepOf(3010));
}

void UIGuide::OnHeroInlay()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnHeroInlay>(this), 3011);
}

// Unsubscribed in sub-step 6 of 3011, the one this click leads to.
void UIGuide::EventInlay(Ref<msg::JewelSlot> sl)
{
    (void)sl;
    HideFinger();
    StartCoroutine(StepOf(3011));
}

void UIGuide::OnArena()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnArena>(this), 3012);
}

void UIGuide::OnHeroAwake()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnHeroAwake>(this), 3015);
}

void UIGuide::OnMopUp()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnMopUp>(this), 3024);
}

void UIGuide::OnTask()
{
    ReleaseRelay(Callback::New<&UIGuide::OnTask>(this));
    // Logs the sub-step that this click is about to run, whereas Run3013 logs the one stored after
    // it.
    Log(std::to_string(step));
    HideFinger();
    StartCoroutine(StepOf(3013));
}

void UIGuide::OnRune()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnRune>(this), 3018);
}

// Serves the battle place and the rune alike. Which of them was clicked follows from `step`: 5
// after the place, 7 after the rune.
void UIGuide::OnEventRune(Ref<UINewRuneMsg> msg)
{
    (void)msg;
    HideFinger();
    StartCoroutine(StepOf(3018));
}

void UIGuide::OnActivityFb()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnActivityFb>(this), 3019);
}

void UIGuide::OnTeamPvp()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnTeamPvp>(this), 3020);
}

void UIGuide::OnGetBox()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnGetBox>(this), 3022);
}
}
