/*
 * Opens and closes screens on a shared stack. The last entry of UIManager::openUIScript is the top
 * screen, mirrored by curScript and UIGlobal::currentUI, while curDepth holds the depth the next
 * screen is stacked on. EnterCurUI puts a screen on top, raises its panels and, for a FULL one,
 * hides the screen below; ExitCurUI undoes this and shows the new top again. Exit adds the closing
 * animation. Handlers called on the way may destroy the screen, so the object is tested again
 * after them.
 */
#include "Game/UI/UIBase.tav.h"

#include "Game/Login/Debuger.tav.h"
#include "Game/UI/Common/UIBgAudio.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UISetPanelDepth.tav.h"
#include "Game/UI/UIWindowAnimation.tav.h"
#include "Game/UI/UIWindowAnimation2.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UITweener.tav.h"
#include "libtavrec/vm/Class.h"

#include <algorithm>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
StringRef Managed(const char* text)
{
    return tavrec::vm::String::New(text);
}

// Called once the stack has its new state, on entering and on leaving; a level without a UIBgAudio
// simply stays as it is.
void PickMusic()
{
    if (Ref<UIBgAudio> audio = UIBgAudio::instance; Object::op_Implicit(audio))
        audio->PlayAudion();
}

// A window of the tweened kind closes as its own close button closes it, its tweeners taken as its
// Start takes them when it has not run yet (a screen closed in the frame it opened). False when
// there is nothing to play: the window would stay drawn, off the open list, under what comes next.
bool CloseTweenedWindow(Ref<GameObject> root)
{
    Ref<UIWindowAnimation> window = root->GetComponent<UIWindowAnimation>();
    if (!Object::op_Implicit(window))
        return false;
    // An array that is already filled is kept. The second test catches a window that has no
    // tweeners at all, which the caller must then hide itself.
    if (window->tw.Get() == nullptr || window->tw->Length() == 0)
        window->tw = window->GetComponents<uikit::UITweener>();
    if (window->tw.Get() == nullptr || window->tw->Length() == 0)
        return false;
    window->OnClose();
    return true;
}
}

StringRef UIBase::ScreenName()
{
    // Taken from the object's runtime class, so a derived screen gets its own class name and not
    // UIBase. UnRegisterSelf uses it as the key in mUIScript, so renaming a class changes its key.
    return Managed(tavrec::vm::Class::GetName(tavrec::vm::Object::GetClass(reinterpret_cast<TavrecObjectHeader*>(this))));
}

void UIBase::UnRegisterSelf()
{
    Ref<UIBase> registered;
    // The entry goes only if it still points to this object. When another screen of the same class
    // has taken the key, the one going away leaves that entry alone.
    if (Ref<UIManager> manager = UIManager::instance; ovrinengine::Object::op_Implicit(manager) &&
        UIManager::mUIScript.Get() != nullptr && UIManager::mUIScript->TryGetValue(ScreenName(), &registered) &&
        registered.Get() == this)
        manager->UnRegisterUI(ScreenName());
}

bool UIBase::IsComplete()
{
    // Only the first missing part is reported, and the loop stops at it. An empty panels list
    // counts as complete, a null one does not.
    const char* missing = nullptr;
    if (!Object::op_Implicit(myPanel))
        missing = " has no myPanel";
    else if (!Object::op_Implicit(ui_cur))
        missing = " has no ui_cur";
    else if (panels.Get() == nullptr)
        missing = " has no panels list";
    else
        for (int32_t i = 0; i < panels->Count() && missing == nullptr; ++i)
            if (!Object::op_Implicit(panels->Get(i)))
                missing = " has an empty panels entry";
    if (missing == nullptr)
        return true;
    gamelogin::Debuger::LogError(tavrec::vm::corlib::Concat({u"Screen "_managed, ScreenName().Get(), Managed(missing).Get()}));
    return false;
}

void UIBase::StartBody()
{
    // Both buttons are optional; a screen without them is opened and closed by code alone.
    if (Object::op_Implicit(bt_enter))
        EventDelegate::Add(bt_enter->onClick, EventDelegate::Callback::New<&UIBase::EnterCurUI>(this));
    if (Object::op_Implicit(bt_exit))
        EventDelegate::Add(bt_exit->onClick, EventDelegate::Callback::New<&UIBase::ExitCurUI>(this));
}

void UIBase::EnterCurUI()
{
    // A screen missing its parts would fail half way in: refused whole, the stack as it was.
    if (!IsComplete())
        return;
    // A screen closed with delayDestory set has a destruction pending; reopened before it fires,
    // it would otherwise vanish while in use.
    CancelInvoke(u"AutoDestory"_managed);
    // An open screen is only moved up. Going on would overwrite recUI and recScript as if it had
    // been opened anew.
    if (UIManager::openUIScript->Contains(this))
    {
        if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
            manager->MoveToTop(this);
        return;
    }
    // With curDepth at 10 the screen's own panel gets 11. If its further panels reach 14, curDepth
    // ends at 14 and the next screen starts at 15.
    myPanel->set_depth(UIGlobal::curDepth + 1);
    UIGlobal::curDepth = myPanel->get_depth();
    for (int32_t i = 0; i < panels->Count(); ++i)
    {
        Ref<UISetPanelDepth> panel = panels->Get(i);
        panel->SetDepth();
        if (panel->reset)
            panel->ResetPanel();
        UIGlobal::curDepth = std::max<int32_t>(UIGlobal::curDepth, panel->GetDepth());
    }
    // The previous screen must be saved before currentUI and curScript are overwritten; recScript
    // is what the hiding step below works on.
    recUI = UIGlobal::currentUI;
    UIManager::recScript = UIManager::curScript;
    UIGlobal::currentUI = curUI;
    // Removing first keeps reopening from adding a second entry for the same curUI.
    UIGlobal::openUI->Remove(curUI);
    UIGlobal::openUI->Add(curUI);
    UIManager::curScript = this;
    if (delatyTime == 0.0f)
        OnEnter();
    else
    {
        if (Ref<BeforeActive> handlers = eventBeforeActive; handlers.Get() != nullptr)
            handlers->Invoke();
        // With a delay OnEnter runs by name after this method has finished, so the screen is
        // already shown; without one it runs before ui_cur is switched on.
        Invoke(u"OnEnter"_managed, delatyTime);
    }
    // The handlers and OnEnter may have destroyed the screen or changed the stack.
    if (!Object::op_Implicit(this))
        return;
    // Tested again because OnEnter may itself have put the screen on the list, and a second entry
    // would survive the single Remove in ExitCurUI.
    if (!UIManager::openUIScript->Contains(this))
        UIManager::openUIScript->Add(this);
    ui_cur->SetActive(true);
    if (Ref<UIBase> below = UIManager::recScript; winType == WindowType::FULL && Object::op_Implicit(below) && below.Get() != this
        && Object::op_Implicit(below->ui_cur))
        below->ui_cur->SetActive(false);
    PickMusic();
}

void UIBase::ExitCurUI()
{
    // Must come before the top is read, or the closing screen could be found as its own successor.
    UIManager::openUIScript->Remove(this);
    UIGlobal::openUI->Remove(curUI);
    Ref<corlib::List<Ref<UIBase>>> open = UIManager::openUIScript;
    Ref<UIBase> top = open->Count() > 0 ? Ref<UIBase>(open->Get(open->Count() - 1)) : Ref<UIBase>();
    UIManager::curScript = top;
    // When the last screen closes, curScript becomes null but currentUI keeps its old value.
    if (Object::op_Implicit(top))
        UIGlobal::currentUI = top->curUI;
    UIManager::recScript = this;
    if (Object::op_Implicit(top) && Object::op_Implicit(top->ui_cur))
        top->ui_cur->SetActive(true);
    // Gives back the range taken on entering: a screen at 11 sets curDepth to 10, whatever depth
    // its further panels reached.
    if (Object::op_Implicit(myPanel))
        UIGlobal::curDepth = myPanel->get_depth() - 1;
    PickMusic();
    // At zero the object is kept and can be entered again.
    if (delayDestory > 0.0f)
        Invoke(u"AutoDestory"_managed, delayDestory);
    OnExit();
}

void UIBase::Exit()
{
    ExitCurUI();
    // OnExit may have destroyed the screen, so nothing of it is touched before this test.
    if (!Object::op_Implicit(this) || !Object::op_Implicit(ui_cur))
        return;
    if (Ref<UIWindowAnimation2> animation = ui_cur->GetComponent<UIWindowAnimation2>(); Object::op_Implicit(animation))
        animation->OnClose();
    else if (!CloseTweenedWindow(ui_cur))
        ui_cur->SetActive(false);
}

void UIBase::SetDepth(int32_t depth)
{
    // Needs myPanel and the panels list to be set; only empty entries within the list are skipped.
    // The shared curDepth is not changed here.
    myPanel->set_depth(depth);
    for (int32_t i = 0; i < panels->Count(); ++i)
        if (Ref<UISetPanelDepth> panel = panels->Get(i); Object::op_Implicit(panel))
            panel->SetDepth();
}

int32_t UIBase::GetMaxDepth()
{
    // Starts from the screen's own panel, so a screen without further panels returns that depth;
    // 11 with panels at 12 and 14 gives 14.
    int32_t depth = myPanel->get_depth();
    for (int32_t i = 0; i < panels->Count(); ++i)
        if (Ref<UISetPanelDepth> panel = panels->Get(i); Object::op_Implicit(panel))
            depth = std::max(depth, panel->GetDepth());
    return depth;
}

void UIBase::AutoDestory()
{
    // Started through Invoke and cancelled by its name as a string, so a rename must change those
    // strings too.
    Object::Destroy(get_gameObject());
    if (destoryUnload)
    {
        ovrinengine::Resources::UnloadUnusedAssets();
        gamelogin::Debuger::Log(u"UnloadUnusedAssets"_managed);
    }
}
}
