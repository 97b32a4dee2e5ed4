/*
 * Drives the battle screen: pausing and resuming, the queue of incoming rune cards, the rune bars
 * and the timing of the result reports. Getupdataui queues a card; Update opens the box, lets one
 * rune at a time grow in through CreatFuwen, then hands it to the left or right bar, where
 * SlideBar takes it to its slot. One timer, luantime, serves the opening, growing and closing, so
 * each of these phases resets it as it ends. Is_showFuwen is the wish to see the rune area, and
 * OnShowfuwen turns it into actual visibility.
 */
#include "Game/Battle/WarMainUI.tav.h"

#include "Game/Battle/CUIFuwenkuang.tav.h"
#include "Game/Battle/CUIboshu.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/Rules/MFuwen.tav.h"
#include "Game/Battle/WarFuwenBase.tav.h"
#include "Game/Battle/WarFuwenMove.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/FRuneData.tav.h"
#include "Game/UI/Guide/CUIDialogue.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Input.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Transform;
using ovrinengine::Vector3;
namespace String = tavrec::vm::String;

namespace
{
void SetAlpha(Ref<uikit::UIPanel> panel, float alpha)
{
    // The engine's truth test fails for a destroyed object as well as for null, so callers can
    // pass a panel that was never assigned or is already gone.
    if (Object::op_Implicit(panel))
        panel->set_alpha(alpha);
}

void SetAlpha(Ref<uikit::UIWidget> widget, float alpha)
{
    if (Object::op_Implicit(widget))
        widget->set_alpha(alpha);
}

void ShowWaves(Ref<CUIboshu> panel, bool show)
{
    if (Object::op_Implicit(panel))
        panel->HitShowPanel(show);
}

void AddClick(Ref<uikit::UIButton> button, uikit::EventDelegate::Callback* callback)
{
    if (Object::op_Implicit(button))
        uikit::EventDelegate::Add(button->onClick, callback);
}
}

namespace
{
// The prefab at the path instantiated under the parent at the local position with scale one; a
// missing prefab is logged by name and gives null.
Ref<GameObject> InstantiateUnder(Ref<Transform> parent, const char* path, Vector3 localPosition)
{
    Ref<GameObject> prefab = tavrec::vm::As<GameObject>(ovrinengine::Resources::Load(String::New(path)));
    Ref<GameObject> made = Object::op_Implicit(prefab) ? tavrec::vm::As<GameObject>(Object::Instantiate(prefab)) : nullptr;
    if (!Object::op_Implicit(made))
    {
        // The rest of the set-up goes on without it: a missing prefab costs that one widget only.
        ovrinengine::Debug::LogError(String::New((std::string("The battle screen's prefab \"") + path + "\" is missing").c_str()));
        return nullptr;
    }
    Ref<Transform> at = made->get_transform();
    // The parent is set before the position and scale, because both of those are relative to it.
    at->set_parent(parent);
    at->set_localPosition(localPosition);
    at->set_localScale(Vector3::get_one());
    return made;
}
}

// A button that is not assigned is skipped by AddClick, so the remaining ones still get their
// handlers.
void WarMainUI::Start()
{
    AddClick(m_button_Play, uikit::EventDelegate::Callback::New<&WarMainUI::OnIsplay>(this));
    AddClick(m_button_esc, uikit::EventDelegate::Callback::New<&WarMainUI::OnUIEseGame>(this));
    AddClick(m_button_continue, uikit::EventDelegate::Callback::New<&WarMainUI::OnUIplayGame>(this));
    RegisterAnswers();
}

// Puts the screen in its unpaused look, then applies the steps of the battle's mode. Without a
// battle only the unpaused look is set.
void WarMainUI::InitUI()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    SetAlpha(m_uizanting, 1.0f);
    SetAlpha(m_UIPazanting, 0.0f);
    if (battle == nullptr)
        return;
    const auto mode = battle->wartype;
    // Each mode's step stands alone: a networked arena battle replaces the versus panel twice.
    if (mode == WarType::Chapter)
    {
        ShowWaves(uiboshu, true);
        // The truth test on JumpOver keeps a second call from stacking another copy of the prefab.
        if (battle->Score >= 3 && !Object::op_Implicit(JumpOver))
        {
            // The prefab hangs under MainUI when there is one, otherwise directly under this
            // screen.
            Ref<Transform> parent = Object::op_Implicit(MainUI) ? MainUI->get_transform() : get_transform();
            JumpOver = InstantiateUnder(parent, "GameScene/UI/UI_tiaoguo", Vector3{0.0f, -70.0f, 0.0f});
        }
    }
    if (mode == WarType::Contend)
        ShowWaves(uiboshu, true);
    if (mode == WarType::Arena)
    {
        ShowWaves(uiboshu, false);
        SetAlpha(m_uizanting, 0.0f);
        UI_ObjBout = CreatOBj(UI_ObjBout);
    }
    if (mode == WarType::ChapterMode || mode == WarType::HeroWar || mode == WarType::Wanted)
        ShowWaves(uiboshu, true);
    // This step must stay last, since it overrides what the mode chose: a networked Contend battle
    // first shows the wave panel above and then hides it here.
    if (battle->Servercline != nullptr && battle->Servercline->GetInternet())
    {
        ShowWaves(uiboshu, false);
        SetAlpha(m_uizanting, 0.0f);
        UI_ObjBout = CreatOBj(UI_ObjBout);
    }
}

// Replaces the versus panel. The old one is only deactivated, not destroyed, and the caller must
// store the result, because later messages go to whatever UI_ObjBout holds. The result is null if
// the prefab is missing.
Ref<GameObject> WarMainUI::CreatOBj(Ref<GameObject> obj)
{
    if (Object::op_Implicit(obj))
        obj->SetActive(false);
    Ref<GameObject> panel = InstantiateUnder(get_transform(), "GameScene/UI/VSPanel", Vector3::get_zero());
    // DontRequireReceiver lets the message pass without an error if nothing on the panel handles
    // it.
    if (Object::op_Implicit(panel))
        panel->SendMessage(String::New("Initplayers"), nullptr, ovrinengine::SendMessageOptions::DontRequireReceiver);
    return panel;
}

// The pause button. In the guide it ends the guide, during the war it toggles play, and after a
// win or a defeat it only swaps the two pause widgets. In other states it does nothing.
void WarMainUI::OnIsplay()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr)
        return;
    if (battle->wartype == WarType::Guide)
    {
        battle->EndGameGuide();
        return;
    }
    if (battle->warstate == ZemmoManager::War)
    {
        // The flag flips first and the rest reads the new value. Pausing a running battle makes it
        // false: the clock stops, m_uizanting goes to 0, m_UIPazanting to 1, and the animations
        // stop.
        battle->IsPlay = !battle->IsPlay;
        GameTime::SetGamestate(battle->IsPlay);
        // Must be set before OnShowfuwen is called below, which hides the area only when this is
        // false. On resuming, the area returns through Update after its usual delay.
        Is_showFuwen = battle->IsPlay;
        SetAlpha(m_uizanting, battle->IsPlay ? 1.0f : 0.0f);
        SetAlpha(m_UIPazanting, battle->IsPlay ? 0.0f : 1.0f);
        if (battle->IsPlay)
            battle->PlayAniming();
        else
            battle->PlayAnimStop();
        // The rune area hides in the same frame, cancelling a drag in progress.
        if (!battle->IsPlay)
            OnShowfuwen();
        return;
    }
    if (battle->warstate == ZemmoManager::Win || battle->warstate == ZemmoManager::Fail)
    {
        SetAlpha(m_uizanting, 0.0f);
        SetAlpha(m_UIPazanting, 1.0f);
    }
}

// Sets play to true instead of toggling it, so a second press changes nothing. The pause widgets
// are restored even if the war is no longer running.
void WarMainUI::OnUIplayGame()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle != nullptr && battle->warstate == ZemmoManager::War)
    {
        battle->IsPlay = true;
        GameTime::SetGamestate(true);
        battle->PlayAniming();
        Is_showFuwen = true;
    }
    SetAlpha(m_uizanting, 1.0f);
    SetAlpha(m_UIPazanting, 0.0f);
}

void WarMainUI::OnUIEseGame()
{
    gameui::UIGlobal::OnLoade2(String::New("MainUI"));
}

// Runs one frame in a fixed order: the card box and growing rune, the bars, the rune area's
// visibility, then the result report. The battle is fetched again after steps whose handlers may
// end it.
void WarMainUI::Update()
{
    PlayEarlySyncs();
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    const float dt = GameTime::get_deltaTime();
    // A card whose bar is full stays queued until a slot frees; the next card with room goes first.
    int32_t ready = -1;
    // Stops at the first card with room. With the left bar full and a left card queued ahead of a
    // right one, ready becomes 1; if no card fits it stays -1.
    for (int32_t i = 0; i < listnewfuwen->Count() && ready < 0; ++i)
        if (Ref<S_fuwen> card = listnewfuwen->Get(i); card != nullptr && BarHasRoom(card->fanxing))
            ready = i;
    // A destroyed rune leaves a handle that is not null but fails the truth test. Clearing it
    // frees the single growing place for the next card.
    const bool growing = Object::op_Implicit(m_ObjectFuwenMove);
    if (m_ObjectFuwenMove != nullptr && !growing)
        m_ObjectFuwenMove = nullptr; // destroyed while it grew
    if (listnewfuwen->Count() > 0 || growing)
    {
        // At three units a second, opening and growing take about a third of a second each. With
        // frames of 0.1 s the timer reads 0.3, 0.6, 0.9, 1.2, so the box counts as open on the
        // fourth frame.
        luantime += 3.0f * dt;
        if (!IsOpenluen)
        {
            if (Object::op_Implicit(cuiFuwenkuang))
                cuiFuwenkuang->OnOpenluen(luantime);
            // The countdown reads 0 while the box opens; the real number returns once it has
            // closed.
            Setupdataui(0);
            if (luantime >= 1.0f)
            {
                IsOpenluen = true;
                luantime = 0.0f;
            }
        }
        else if (!growing)
        {
            // The short pause separates one rune from the next. While no card has room the timer
            // runs on, so a rune appears as soon as a slot frees.
            if (luantime > 0.2f && ready >= 0)
            {
                Ref<S_fuwen> card = listnewfuwen->Get(ready);
                // The card leaves the queue before its rune is built, so a failed build drops that
                // card rather than repeating the attempt every frame.
                listnewfuwen->RemoveAt(ready);
                CreatFuwen(card->id, card->fanxing);
                luantime = 0.0f;
            }
        }
        else
        {
            Ref<Transform> at = m_ObjectFuwenMove->get_transform();
            // Size and position follow the same timer: at 0.5 the rune is half size and halfway
            // from the parent's origin to fuwenpos.
            at->set_localScale(Vector3::Lerp(Vector3::get_zero(), Vector3::get_one(), luantime));
            at->set_localPosition(Vector3::Lerp(Vector3::get_zero(), fuwenpos, luantime));
            // Only now does the rune join a bar, by its target: 1 is left, any other value right.
            // Until then SlideBar does not touch it, so the two movements cannot compete.
            if (luantime > 1.0f)
            {
                (m_ObjectFuwenMove->target == 1 ? m_ObjectFuwenLeft : m_ObjectFuwenRight)->Add(m_ObjectFuwenMove);
                m_ObjectFuwenMove = nullptr;
                luantime = 0.0f;
            }
        }
    }
    else if (IsOpenluen)
    {
        // Closing starts only when the queue is empty and nothing is growing, so cards waiting for
        // room keep the box open.
        luantime += 3.0f * dt;
        if (Object::op_Implicit(cuiFuwenkuang))
            cuiFuwenkuang->OnCloceluen(luantime);
        if (luantime > 1.0f)
        {
            IsOpenluen = false;
            luantime = 0.0f;
            Setupdataui(battle != nullptr && battle->mfuwen != nullptr ? battle->mfuwen->m_luenhuishu : 0);
        }
    }
    OnMoveFuwen();
    OnMoveFuwenLeft();
    OnMoveFuwenRight();
    // The handlers above may have ended the battle.
    battle = ZemmoManager::_instance;
    if (battle != nullptr && battle->warstate == ZemmoManager::War)
    {
        // Recomputed only while the battle plays. During a pause the false set by OnIsplay
        // therefore stays in force.
        if (battle->IsPlay)
            Is_showFuwen = !battle->UIShowFuwen && battle->begin && !(Object::op_Implicit(Dialogue) && Dialogue->GethasDialogue());
    }
    else
    {
        Is_showFuwen = false;
    }
    // The developer's key shows the running step's dialogue.
    if (ovrinengine::Input::GetKeyDown(ovrinengine::KeyCode::D) && battle != nullptr && battle->Dia_QH != 0)
        OnDialogue();
    // Has to run every frame, because it counts the delay before the area appears.
    OnShowfuwen();
    // A finished battle reports its result at once and then every two seconds of the battle clock
    // until the settlement confirms it (or the reports give up).
    battle = ZemmoManager::_instance;
    if (battle != nullptr && (battle->warstate == ZemmoManager::Win || battle->warstate == ZemmoManager::Fail))
    {
        reportTime -= dt;
        if (reportTime <= 0.0f)
        {
            // Adding the interval instead of assigning it carries the overshoot along: with two
            // seconds, a timer at -0.05 restarts at 1.95.
            reportTime += kReportSeconds;
            OnSendSeverData();
        }
    }
}

// Side 1 is the left bar and any other value the right; m_Nfuwen limits each bar separately. The
// growing rune is not counted, which works for the queue because Update picks the next card only
// after that rune has joined its bar.
bool WarMainUI::BarHasRoom(uint32_t fanxiang)
{
    return (fanxiang == 1 ? m_ObjectFuwenLeft : m_ObjectFuwenRight)->Count() < m_Nfuwen;
}

// Builds the rune for a queued card and leaves it in m_ObjectFuwenMove for Update to grow. It adds
// nothing to a bar itself.
void WarMainUI::CreatFuwen(uint32_t id, uint32_t fanxiang)
{
    if (!BarHasRoom(fanxiang) || !Object::op_Implicit(m_Fuwen))
        return;
    Ref<GameObject> made = tavrec::vm::As<GameObject>(
        Object::Instantiate(m_Fuwen, Vector3{-1000.0f, -1000.0f, -1000.0f}, ovrinengine::Quaternion::get_identity()));
    if (!Object::op_Implicit(made))
        return;
    if (Object::op_Implicit(m_Fuwenparent))
    {
        Ref<Transform> at = made->get_transform();
        at->set_parent(m_Fuwenparent->get_transform());
        // Zero scale at the parent's origin is where Update's growth begins, so the rune does not
        // flash at full size first.
        at->set_localScale(Vector3::get_zero());
        at->set_localPosition(Vector3::get_zero());
        at->set_localRotation(ovrinengine::Quaternion::get_identity());
        // The layer decides which cameras draw the rune, so it has to match the parent's.
        made->set_layer(m_Fuwenparent->get_layer());
    }
    Ref<WarFuwenBase> item = ovrinengine::ComponentAs<WarFuwenBase>(made->GetComponent(ovrinengine::TypeObjectOf<WarFuwenBase>()).Get());
    if (!Object::op_Implicit(item))
    {
        ovrinengine::Debug::LogError(String::New("The battle screen's rune prefab has no rune item"));
        Object::Destroy(made);
        return;
    }
    item->setData(id);
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle != nullptr && battle->wartype == WarType::Guide)
        item->can_use = false; // the tutorial places its runes itself
    // Setting this field starts the growth. It comes last, so a rune that failed a check above is
    // never animated.
    m_ObjectFuwenMove = item;
}

// Puts a rune straight into a bar at full size, without the queue, the box or the growth. It
// starts at fuwenpos and SlideBar takes it to its slot from there. An id of 0 means no rune.
void WarMainUI::InitCreatFuwen(int32_t id, int32_t side)
{
    // The side's bar is the one filled: the third list nothing adds to would never be full.
    const uint32_t bar = side == 1 ? 1u : 2u;
    if (id == 0 || !BarHasRoom(bar) || !Object::op_Implicit(m_Fuwen))
        return;
    Ref<GameObject> made = tavrec::vm::As<GameObject>(
        Object::Instantiate(m_Fuwen, Vector3{-1000.0f, -1000.0f, -1000.0f}, ovrinengine::Quaternion::get_identity()));
    if (!Object::op_Implicit(made) || !Object::op_Implicit(m_Fuwenparent))
        return;
    Ref<Transform> at = made->get_transform();
    at->set_parent(m_Fuwenparent->get_transform());
    at->set_localScale(Vector3::get_one());
    at->set_localPosition(fuwenpos);
    at->set_localRotation(ovrinengine::Quaternion::get_identity());
    made->set_layer(m_Fuwenparent->get_layer());
    Ref<WarFuwenBase> item = ovrinengine::ComponentAs<WarFuwenBase>(made->GetComponent(ovrinengine::TypeObjectOf<WarFuwenBase>()).Get());
    if (!Object::op_Implicit(item))
    {
        ovrinengine::Debug::LogError(String::New("The battle screen's rune prefab has no rune item"));
        Object::Destroy(made);
        return;
    }
    item->setData(uint32_t(id));
    (bar == 1 ? m_ObjectFuwenLeft : m_ObjectFuwenRight)->Add(item);
}

namespace
{
// One bar's slide: each rune moves towards its slot at the speed, one that overshot by more than a
// unit snaps onto it. The right bar's slots mirror the left's. True when some rune snapped and none
// moved, which asks the rune board to merge again.
bool SlideBar(ListOf<WarFuwenBase> bar, const WarMainUI& screen, int side, float dt)
{
    bool moved = false;
    bool snapped = false;
    // Runs backwards so that removing a destroyed rune shifts only entries already handled.
    for (int32_t i = bar->Count() - 1; i >= 0; --i)
    {
        Ref<WarFuwenBase> item = bar->Get(i);
        if (!Object::op_Implicit(item))
        {
            bar->RemoveAt(i);
            continue;
        }
        // The slot follows from the index, so removing a rune makes those behind it slide up. With
        // a start of 10 and a gap of 50, index 2 gives 110 on the left and -110 on the right.
        const float slot = float((screen.m_initPos_fuwen + screen.m_initjiange * i) * (side == 2 ? -1 : 1));
        Ref<Transform> at = item->get_transform();
        Vector3 position = at->get_localPosition();
        // The distance still to go, positive on either side. Left: slot 100 and x 130 give 30.
        // Right: slot -100 and x -130 also give 30.
        const float d = side == 2 ? slot - position.x : position.x - slot;
        if (d > 0.0f)
        {
            const float step = screen.speed * dt * 10.0f;
            position.x += side == 2 ? step : -step;
            at->set_localPosition(position);
            moved = true;
        }
        else if (d < -1.0f)
        {
            at->set_localPosition(side == 0 ? Vector3{slot, 0.0f, 0.0f} : Vector3{slot, position.y, position.z});
            snapped = true;
        }
    }
    // While any rune still moves the answer is false, so a merge is not requested in the middle of
    // a slide.
    return snapped && !moved;
}

void MergeAgainIf(bool merge)
{
    // Only ever raises the flag; a false argument leaves a request that is already pending
    // untouched.
    if (Ref<ZemmoManager> battle = ZemmoManager::_instance; merge && battle != nullptr)
        battle->UPdataFuwen = true;
}
}

void WarMainUI::OnMoveFuwen()
{
    MergeAgainIf(SlideBar(m_ObjectFuwen, *this, 0, GameTime::get_deltaTime()));
}

void WarMainUI::OnMoveFuwenLeft()
{
    MergeAgainIf(SlideBar(m_ObjectFuwenLeft, *this, 1, GameTime::get_deltaTime()));
}

void WarMainUI::OnMoveFuwenRight()
{
    MergeAgainIf(SlideBar(m_ObjectFuwenRight, *this, 2, GameTime::get_deltaTime()));
}

// Shows the rune area after a delay but hides it at once. Update calls it every frame, and
// OnIsplay calls it too so that a pause takes effect immediately.
void WarMainUI::OnShowfuwen()
{
    if (Is_showFuwen)
    {
        Fufenwaittime1 += GameTime::get_deltaTime();
        // The wait restarts each time it runs out, so an area that is already visible is merely
        // checked again at that interval.
        if (Fufenwaittime1 > Fufenwaittime)
        {
            Fufenwaittime1 = 0.0f;
            if (Object::op_Implicit(m_UI_fuwen) && !m_UI_fuwen->get_gameObject()->get_activeSelf())
            {
                m_UI_fuwen->get_gameObject()->SetActive(true);
                m_UI_fuwen->set_alpha(1.0f);
            }
        }
        return;
    }
    if (Object::op_Implicit(m_UI_fuwen) && m_UI_fuwen->get_gameObject()->get_activeSelf())
    {
        // The drag is cancelled while the area is still active, before its object is switched off.
        if (Ref<WarFuwenMove> drag = WarFuwenMove::_inst; Object::op_Implicit(drag))
            drag->OnNOShowfuwen();
        m_UI_fuwen->set_alpha(0.0f);
        m_UI_fuwen->get_gameObject()->SetActive(false);
    }
    // Any hidden frame clears the wait, so the next showing has to last the full delay again.
    Fufenwaittime1 = 0.0f;
}

// Queues a card without checking for room; Update does that when it takes the card out. An id of 0
// means no card.
void WarMainUI::Getupdataui(uint32_t id, uint32_t fanxiang)
{
    if (id == 0)
        return;
    Ref<S_fuwen> card = New<S_fuwen>();
    card->id = id;
    card->fanxing = fanxiang;
    listnewfuwen->Add(card);
}

void WarMainUI::Setupdataui(int32_t n)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    // A full count is shown as 0: if N_luenghuigeshu is 3, then 3 shows 0 while 2 shows 2.
    const bool refilled = battle != nullptr && battle->mfuwen != nullptr && n == battle->mfuwen->N_luenghuigeshu;
    // Stored even when there is no box to display it.
    shownCountdown = refilled ? 0 : n;
    if (Object::op_Implicit(cuiFuwenkuang))
        cuiFuwenkuang->SetBoutN(shownCountdown);
}

void WarMainUI::SendRuneID(Ref<msg::FRuneData> frunedata)
{
    if (frunedata != nullptr)
        sentRunes->Add(frunedata);
}
}
