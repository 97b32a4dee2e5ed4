// The tutorial's steps that each open one feature of the main city: the city (3029), the wanted missions (3030),
// the monthly check-in (3031), the hero road (3032), the hard dungeon (3021) and the backpack's
// level box (3023), with their relays. Nothing in the game starts 3021 or 3023: they run only when
// curGuideId already holds their id.

#include "Game/UI/Guide/UIGuide.tav.h"

#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Bag/UIBackSackManager.tav.h"
#include "Game/UI/BattleMode/UIFightReady.tav.h"
#include "Game/UI/BattleMode/UIWanted.tav.h"
#include "Game/UI/Dungeon/UIDungeonManager.tav.h"
#include "Game/UI/Dungeon/UIDungeonSection.tav.h"
#include "Game/UI/Event/UIMonCheckIn.tav.h"
#include "Game/UI/Guide/GuideShared.h"
#include "Game/UI/Main/UIActivityInfo.tav.h"
#include "Game/UI/Main/UIEnterButton.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UISetEffQueue.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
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

// ID3029 only hands its number to StepOf; the work is in Run3029, which runs one sub-step per
// call. The other ID methods here are paired with their Run methods in the same way, so a change
// to a step's course belongs in Run.
Ref<corlib::IEnumerator> UIGuide::ID3029()
{
    return StepOf(3029);
}

// The field step carries the place from one run to the next: 0, 1, 2, 3, 4 and back to 0. Sub-step
// 1 lifts the city button and sub-step 2 puts it back, so the two must name the same button and
// the same relay.
int32_t UIGuide::Run3029()
{
    // Each run makes a new delegate, yet sub-step 2 has to take off the one that sub-step 1 put
    // on. This relies on delegates being equal when their object and method are equal, not on
    // keeping the first one.
    Ref<Callback> onCity = Callback::New<&UIGuide::OnCity>(this);
    // A copy is needed because the cases move step on before doing their work. Whatever reports
    // the running sub-step, such as the log, must read sub; step may already hold the next number.
    const int32_t sub = step;
    if (sub >= 0 && sub <= 3)
        Log(std::to_string(sub));
    switch (sub)
    {
    case 0:
        step = 1;
        // Dialogue numbers don't follow the step's own number: 3029 shows 3028001 to 3028003,
        // while 3030 shows 3027001 to 3027003. They can't be derived from the id.
        SetDialogue(3028001);
        return 0;
    case 1:
        step = 2;
        HideDialouge();
        SetButtonPanel(buttons->bt_city, onCity, Vector3{0.0f, 0.0f, 0.0f}, Vector3{40.0f, 40.0f, 0.0f});
        return 0;
    case 2:
        step = 3;
        SetButtonBack(buttons->bt_city, onCity);
        // With a second argument SetDialogue gives a routine that StartCoroutine has to run,
        // whereas the one-argument form is a plain call.
        StartCoroutine(SetDialogue(3028002u, 1.0f));
        return 0;
    case 3:
        step = 4;
        HideDialouge();
        SetDialogue(3028003);
        return 0;
    case 4:
        // The finish request goes out while step is still 4, before EndStep; 3030 sends its own
        // only after EndStep.
        gamenet::NetworkMgr::m_pSend->SEND_CG_REQ_REQ_FINISH_GUIDE(3029);
        Log(std::to_string(sub));
        step = 0;
        EndStep();
        return 0;
    default:
        return 0;
    }
}

Ref<corlib::IEnumerator> UIGuide::ID3030()
{
    return StepOf(3030);
}

// Two buttons are lifted in turn with the same relay: the city's wanted button in sub-step 1 and
// the first mission's in sub-step 3. The dialogue between them runs in sub-step 2, and 5 closes
// the step.
int32_t UIGuide::Run3030()
{
    Ref<Callback> onWanted = Callback::New<&UIGuide::OnWanted>(this);
    Ref<UIWanted> wanted = Live<UIWanted>();
    // The mission list is read only through a live wanted screen, so first is null both when the
    // screen is gone and when it has no entry 0. Sub-step 3 then stops the run, as there is
    // nothing to lift.
    Ref<uikit::UIButton> first = wanted.Get() != nullptr ? EntryOf<uikit::UIButton>(wanted->bt_wanteds, 0) : nullptr;
    const int32_t sub = step;
    switch (sub)
    {
    case 0:
        step = 1;
        SetDialogue(3027001);
        return 0;
    case 1:
        step = 2;
        HideDialouge();
        SetButtonPanel(buttons->bt_wanted, onWanted, Vector3{0.0f, 145.0f, 0.0f}, Vector3{14.0f, -46.0f, 0.0f});
        return 0;
    case 2:
        step = 3;
        SetButtonBack(buttons->bt_wanted, onWanted);
        StartCoroutine(SetDialogue(3027002u, 1.0f));
        return 0;
    case 3:
        step = 4;
        HideDialouge();
        if (first.Get() == nullptr)
            return StopRun(3030, sub);
        SetButtonPanel(first, onWanted);
        return 0;
    case 4:
        step = 5;
        SetButtonBack(first, onWanted);
        // The mission's button may have gone with its screen.
        ReturnLifted();
        StartCoroutine(SetDialogue(3027003u, 1.0f));
        return 0;
    case 5:
        step = 0;
        EndStep();
        gamenet::NetworkMgr::m_pSend->SEND_CG_REQ_REQ_FINISH_GUIDE(3030);
        return 0;
    default:
        return 0;
    }
}

Ref<corlib::IEnumerator> UIGuide::ID3031()
{
    return StepOf(3031);
}

// The course runs from 0 to 7 and lifts three buttons one after another: the activity button (1),
// the check-in entry in the activity list (2) and the check-in screen's own button (5). Each is
// put back by the sub-step that follows its lift.
int32_t UIGuide::Run3031()
{
    Ref<Callback> onCheckIn = Callback::New<&UIGuide::OnCheckIn>(this);
    Ref<UIMonCheckIn> checkIn = Live<UIMonCheckIn>();
    const int32_t sub = step;
    switch (sub)
    {
    case 0:
        step = 1;
        SetDialogue(3029001);
        return 0;
    case 1:
        step = 2;
        HideDialouge();
        SetButtonPanel(buttons->bt_activity, onCheckIn);
        return 0;
    case 2:
    {
        step = 3;
        SetButtonBack(buttons->bt_activity, onCheckIn);
        Ref<UIActivityInfo> activities = Live<UIActivityInfo>();
        Ref<uikit::UIButton> entry = buttons->bt_monCheckIn;
        // Everything the scroll and the lift need is tested first, so a stopped run leaves the
        // list where it was.
        if (activities.Get() == nullptr || !Object::op_Implicit(activities->pan) || !Object::op_Implicit(entry))
            return StopRun(3031, sub);
        // The list scrolls the check-in entry to its top.
        const float y = entry->get_transform()->get_localPosition().y;
        // Position and clip offset move by opposite amounts, which shifts the content while the
        // visible window stays in place. An entry at y = -240 puts the panel at y = 240 and the
        // clip offset at -240. Changing only one of them would move the window as well.
        activities->pan->get_transform()->set_localPosition(Vector3{0.0f, -y, 0.0f});
        activities->pan->set_clipOffset(ovrinengine::Vector2{0.0f, y});
        WaittingAnimation();
        SetButtonPanel(entry, onCheckIn);
        return 0;
    }
    case 3:
        step = 4;
        SetButtonBack(buttons->bt_monCheckIn, onCheckIn);
        ReturnLifted();
        StartCoroutine(SetDialogue(3029002u, 1.0f));
        return 0;
    case 4:
        step = 5;
        HideDialouge();
        SetDialogue(3029003);
        return 0;
    case 5:
        step = 6;
        HideDialouge();
        // A missing screen stops the run here, where a button has to be lifted. In sub-step 6 it
        // merely skips the giving back, because ReturnLifted and the closing dialogue can do
        // without it.
        if (checkIn.Get() == nullptr)
            return StopRun(3031, sub);
        SetButtonPanel(checkIn->bt_checkIn, onCheckIn);
        return 0;
    case 6:
        step = 7;
        if (checkIn.Get() != nullptr)
            SetButtonBack(checkIn->bt_checkIn, onCheckIn);
        ReturnLifted();
        StartCoroutine(SetDialogue(3029004u, 1.0f));
        return 0;
    case 7:
        step = 0;
        EndStep();
        return 0;
    default:
        return 0;
    }
}

Ref<corlib::IEnumerator> UIGuide::ID3032()
{
    return StepOf(3032);
}

// The finish request belongs to sub-step 3, ahead of the last dialogue, so it doesn't wait for the
// player to reach the end as in 3029 and 3030.
int32_t UIGuide::Run3032()
{
    Ref<Callback> onRoad = Callback::New<&UIGuide::OnHerosRoad>(this);
    const int32_t sub = step;
    switch (sub)
    {
    case 0:
        step = 1;
        SetDialogue(3030001);
        return 0;
    case 1:
        step = 2;
        HideDialouge();
        SetButtonPanel(buttons->bt_herosArms, onRoad, Vector3{-10.0f, 177.0f, 0.0f}, Vector3{-90.0f, -80.0f, 0.0f});
        return 0;
    case 2:
        step = 3;
        SetButtonBack(buttons->bt_herosArms, onRoad);
        StartCoroutine(SetDialogue(3030002u, 1.0f));
        return 0;
    case 3:
    {
        // The step and the dialogue go on whether or not the request is sent. A null UIGuideId
        // list counts as nothing pending.
        step = 4;
        HideDialouge();
        // Finished once: a step rerun after the server's answer sends nothing more.
        if (Ref<corlib::List<uint32_t>> pending = UIGlobal::UIGuideId; pending.Get() != nullptr && pending->Contains(3032u))
            gamenet::NetworkMgr::m_pSend->SEND_CG_REQ_REQ_FINISH_GUIDE(3032);
        StartCoroutine(SetDialogue(3030003u, 1.0f));
        return 0;
    }
    case 4:
        step = 0;
        EndStep();
        return 0;
    default:
        return 0;
    }
}

Ref<corlib::IEnumerator> UIGuide::ID3021()
{
    return StepOf(3021);
}

// There are three ways in, and they meet at sub-step 2: -5, -4, 2 starts from the section screen,
// -2, 2 has dialogue only, and 0, 1, 2 starts from the main city. From there the course is 3, 4,
// 5, 6 and back to 0.
int32_t UIGuide::Run3021()
{
    Ref<Callback> onFb = Callback::New<&UIGuide::OnFb>(this);
    Ref<UIDungeonManager> dungeon = Live<UIDungeonManager>();
    Ref<UIDungeonSection> section = Live<UIDungeonSection>();
    const int32_t sub = step;
    Log(std::to_string(sub));
    switch (sub)
    {
    case -5:
        step = -4;
        // enterState records the way in, so that sub-step 2 knows what to undo: 1 for the
        // section's exit button, 2 for the dialogue alone, 3 for the city's dungeon button.
        enterState = 1;
        SetDialogue(3021001);
        return 0;
    case -4:
        step = 2;
        HideDialouge();
        if (section.Get() == nullptr)
            return StopRun(3021, sub);
        SetButtonPanel(section->bt_exit, onFb);
        return 0;
    case -2:
        step = 2;
        enterState = 2;
        SetDialogue(3021001);
        return 0;
    // Nothing moves step on here, so running -1 again only hides the dialogue again.
    case -1:
        HideDialouge();
        return 0;
    case 0:
        step = 1;
        enterState = 3;
        SetDialogue(3021001);
        return 0;
    case 1:
        step = 2;
        HideDialouge();
        if (Object::op_Implicit(mainPanel))
        {
            // Clip offset and position are zeroed together, which brings the menu back to its
            // unscrolled place before the dungeon button is lifted with its fixed offsets.
            mainPanel->set_clipOffset(ovrinengine::Vector2{0.0f, 0.0f});
            mainPanel->get_transform()->set_localPosition(kZero);
        }
        ResetDungeonEffect();
        SetButtonPanel(buttons->bt_dungeon, onFb, Vector3{-20.0f, 170.0f, 0.0f}, Vector3{-112.0f, -94.0f, 0.0f});
        return 0;
    case 2:
        step = 3;
        if (enterState == 2)
            HideDialouge();
        else if (enterState == 1)
        {
            if (section.Get() != nullptr)
                SetButtonBack(section->bt_exit, onFb);
        }
        else if (enterState == 3)
        {
            SetButtonBack(buttons->bt_dungeon, onFb);
            if (Ref<UISetEffQueue> effect = rq; Object::op_Implicit(effect))
                effect->SetReset();
        }
        ReturnLifted();
        // Cleared only after the branches above have read it; a new way in sets it again.
        enterState = 0;
        // A nonzero return names the part of Continue3021 that does the lifting, with m_PartWait
        // set beforehand. Parts 1, 2, 3 and 4 are asked for by sub-steps 2, 3, 4 and 5, so the two
        // numbers differ by one.
        m_PartWait = 0.25f;
        return 1; // the hard toggle
    case 3:
    {
        step = 4;
        Ref<uikit::UIToggle> hard = dungeon.Get() != nullptr ? dungeon->tg_hard : nullptr;
        if (Object::op_Implicit(hard))
        {
            // The toggle was lifted by hand rather than through SetButtonPanel, so its parent and
            // its onChange relay have to be undone by hand too. With the relay left on, a later
            // change of difficulty would still call OnFb.
            GiveBack(hard->get_gameObject(), oldparent);
            EventDelegate::Remove(hard->onChange, onFb);
        }
        Ref<GameObject> finger = get_GetFinger();
        finger->get_transform()->set_parent(go_group->get_transform());
        // NGUI widgets keep hold of the panel they draw in, so after a change of parent they must
        // be told to look it up again.
        uikit::NGUITools::MarkParentAsChanged(finger);
        m_PartWait = 0.9f;
        return 2; // the first chapter
    }
    case 4:
        step = 5;
        if (Ref<UIDungeonChapterMsg> chapter = dungeon.Get() != nullptr ? EntryOf<UIDungeonChapterMsg>(dungeon->chapterList, 0) : nullptr; chapter.Get() != nullptr)
            SetButtonBack(chapter->button, onFb);
        ReturnLifted();
        m_PartWait = 0.9f;
        return 3; // the first section
    case 5:
        step = 6;
        if (Ref<UISectionMsg> first = section.Get() != nullptr ? EntryOf<UISectionMsg>(section->sectionMsgList, 0) : nullptr; first.Get() != nullptr)
            SetButtonBack(first->button, onFb);
        ReturnLifted();
        // The pre-battle screen may still be opening: waited for once.
        if (Live<UIFightReady>().Get() == nullptr)
        {
            m_PartWait = kScreenOpeningWait;
            return 4;
        }
        // The screen is already open, so the part runs directly, and the 0 returned below keeps it
        // from being asked for a second time.
        Continue3021(4);
        return 0;
    case 6:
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

// Lifts what the sub-step before could not reach yet. On failure StopRun gets the sub-step that
// asked for the part, for example 2 for part 1, since step itself has already moved on to 3.
void UIGuide::Continue3021(int32_t part)
{
    Ref<Callback> onFb = Callback::New<&UIGuide::OnFb>(this);
    Ref<UIDungeonManager> dungeon = Live<UIDungeonManager>();
    switch (part)
    {
    case 1:
    {
        Ref<uikit::UIToggle> hard = dungeon.Get() != nullptr ? dungeon->tg_hard : nullptr;
        if (!Object::op_Implicit(hard))
        {
            StopRun(3021, 2);
            return;
        }
        // SetGameOjectPanel changes the parent it is given, so the result has to be stored back:
        // oldparent is what GiveBack uses in sub-step 3 to return the toggle.
        Ref<Transform> parent = oldparent;
        SetGameOjectPanel(hard->get_gameObject(), parent);
        oldparent = parent;
        // Lasting until the next sub-step: any change of the toggle meanwhile runs the step on.
        EventDelegate::Add(hard->onChange, onFb);
        SetMove(hard->get_gameObject());
        return;
    }
    case 2:
    {
        Ref<UIDungeonChapterMsg> chapter = dungeon.Get() != nullptr ? EntryOf<UIDungeonChapterMsg>(dungeon->chapterList, 0) : nullptr;
        if (chapter.Get() == nullptr)
        {
            StopRun(3021, 3);
            return;
        }
        SetButtonPanel(chapter->button, onFb);
        return;
    }
    case 3:
    {
        Ref<UIDungeonSection> section = Live<UIDungeonSection>();
        Ref<UISectionMsg> first = section.Get() != nullptr ? EntryOf<UISectionMsg>(section->sectionMsgList, 0) : nullptr;
        if (first.Get() == nullptr)
        {
            StopRun(3021, 4);
            return;
        }
        SetButtonPanel(first->button, onFb);
        return;
    }
    // This is part 4, the challenge button. By now the wait has been spent, so a pre-battle screen
    // that is still missing ends the run.
    default:
    {
        Ref<UIFightReady> ready = Live<UIFightReady>();
        if (ready.Get() == nullptr)
        {
            StopRun(3021, 5);
            return;
        }
        WaittingAnimation();
        SetButtonPanel(ready->bt_challenge, onFb);
        return;
    }
    }
}

Ref<corlib::IEnumerator> UIGuide::ID3023()
{
    return StepOf(3023);
}

int32_t UIGuide::Run3023()
{
    Ref<Callback> onBox = Callback::New<&UIGuide::OnOpenLvBox>(this);
    const int32_t sub = step;
    // Only these sub-steps are logged; 3 and unknown values pass silently.
    if (sub == 0 || sub == 1 || sub == 2 || sub == 5)
        Log(std::to_string(sub));
    switch (sub)
    {
    case 0:
        step = 1;
        SetDialogue(3023001);
        return 0;
    case 1:
        step = 2;
        HideDialouge();
        SetButtonPanel(buttons->bt_bag, onBox);
        return 0;
    case 2:
        step = 3;
        SetButtonBack(buttons->bt_bag, onBox);
        StartCoroutine(SetDialogue(3023002u, 0.5f));
        return 0;
    case 3:
        // Nothing in the game lifts the backpack's use button and moves the step on to 5.
        step = 4;
        HideDialouge();
        return 0;
    case 5:
        step = 0;
        if (Ref<UIBackSackManager> bag = Live<UIBackSackManager>(); bag.Get() != nullptr)
            SetButtonBack(bag->bt_use, onBox);
        ReturnLifted();
        EndStep();
        return 0;
    default:
        return 0;
    }
}

// The relays.

void UIGuide::OnCity()
{
    // The relay passes an equal delegate of itself, so the method named here must be the one
    // Run3029 attaches, and the id must be that step's. The other relays here follow the same
    // pattern.
    ContinueAfterRelay(Callback::New<&UIGuide::OnCity>(this), 3029);
}

void UIGuide::OnWanted()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnWanted>(this), 3030);
}

void UIGuide::OnCheckIn()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnCheckIn>(this), 3031);
}

void UIGuide::OnHerosRoad()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnHerosRoad>(this), 3032);
}

void UIGuide::OnFb()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnFb>(this), 3021);
}

void UIGuide::OnOpenLvBox()
{
    ContinueAfterRelay(Callback::New<&UIGuide::OnOpenLvBox>(this), 3023);
}

void UIGuide::EventOpenLvBox(Ref<msg::Item> it)
{
    (void)it;
    // This handler has the signature of an item click, not of a button callback, so no relay is
    // released here. The item isn't used, as the step needs only the fact of the click.
    HideFinger();
    StartCoroutine(StepOf(3023));
}
}
