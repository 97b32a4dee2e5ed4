/*
 * Keeps the open screens as a stack, with draw depths rising towards the top. EnterCurUI places a
 * screen above curDepth and makes it current, ExitCurUI removes it and returns to the last screen
 * left, and MoveToTop uses both to raise one that is already open. The lists, the current screen
 * and curDepth are static state shared by all screens, so they have to change together.
 */
#include "tests/ClassLibrary/GameForms/Screens.tav.h"
#include "tests/ClassLibrary/GameForms/StandIns.h"

namespace gameforms
{
void UIBase::CtorBody()
{
    panels = New<List<Ref<UISetPanelDepth>>>();
}

void UIBase::EnterCurUI()
{
    // A screen reopened during its destroy delay must not be destroyed while in use.
    CancelInvoke(u"AutoDestory"_managed);
    if (UIManager::Statics()->openUIScript->Contains(this))
    {
        UIManager::Statics()->instance->MoveToTop(this);
        return;
    }
    myPanel->depth = UIGlobal::Statics()->curDepth + 1;
    UIGlobal::Statics()->curDepth = myPanel->depth;
    // Leaves curDepth at the highest panel: with the screen at 11 and a panel at 14, the next
    // screen opens at 15.
    for (int32_t i = 0; i < panels->Count(); i++)
    {
        panels->Get(i)->SetDepth();
        if (panels->Get(i)->reset)
            panels->Get(i)->ResetPanel();
        if (panels->Get(i)->GetDepth() > UIGlobal::Statics()->curDepth)
            UIGlobal::Statics()->curDepth = panels->Get(i)->GetDepth();
    }
    recUI = UIGlobal::Statics()->currentUI;
    // Saved before curScript is overwritten, because a FULL screen hides this previous one below.
    UIManager::Statics()->recScript = UIManager::Statics()->curScript;
    UIGlobal::Statics()->currentUI = curUI;
    // Removing first moves the entry to the end without a duplicate.
    UIGlobal::Statics()->openUI->Remove(curUI);
    UIGlobal::Statics()->openUI->Add(curUI);
    UIManager::Statics()->curScript = this;
    if (delatyTime == 0)
    {
        OnEnter();
    }
    else
    {
        if (eventBeforeActive != nullptr)
            eventBeforeActive->Invoke();
        // Only OnEnter waits; the screen is listed and activated at once.
        Invoke(u"OnEnter"_managed, delatyTime);
    }
    if (!UIManager::Statics()->openUIScript->Contains(this))
        UIManager::Statics()->openUIScript->Add(this);
    ui_cur->SetActive(true);
    if (winType == WindowType::FULL)
        UIManager::Statics()->recScript->ui_cur->SetActive(false);
}

void UIBase::ExitCurUI()
{
    UIManager::Statics()->openUIScript->Remove(this);
    UIGlobal::Statics()->openUI->Remove(curUI);
    // Read after the removal, so it yields the screen below; another screen must still be open.
    UIManager::Statics()->curScript = UIManager::Statics()->openUIScript->Get(UIManager::Statics()->openUIScript->Count() - 1);
    UIGlobal::Statics()->currentUI = UIManager::Statics()->curScript->curUI;
    UIManager::Statics()->recScript = this;
    UIManager::Statics()->curScript->ui_cur->SetActive(true);
    UIGlobal::Statics()->curDepth = myPanel->depth - 1;
    if (delayDestory > 0)
        Invoke(u"AutoDestory"_managed, delayDestory);
    OnExit();
}

void UIBase::SetDepth(int32_t depth)
{
    // Set before the panels, which may compute their depth from it.
    myPanel->depth = depth;
    for (int32_t i = 0; i < panels->Count(); i++)
        panels->Get(i)->SetDepth();
}

int32_t UIBase::GetMaxDepth()
{
    int32_t max = myPanel->depth;
    for (int32_t i = 0; i < panels->Count(); i++)
        if (panels->Get(i)->GetDepth() > max)
            max = panels->Get(i)->GetDepth();
    return max;
}

void UIBase::AutoDestory()
{
    Destroy(gameObject);
}

void UIGlobal::StaticCtorBody()
{
    Statics()->openUI = New<List<UI>>();
}

void UIManager::StaticCtorBody()
{
    Statics()->mUIScript = New<Dictionary<StringRef, Ref<UIBase>>>();
    Statics()->openUIScript = New<List<Ref<UIBase>>>();
}

void UIManager::Awake()
{
    Statics()->instance = this;
}

void UIManager::OnDestroy()
{
    Statics()->instance = nullptr;
    Statics()->mUIScript->Clear();
    Statics()->recScript = nullptr;
    Statics()->curScript = nullptr;
    Statics()->openUIScript->Clear();
}

void UIManager::RegisterUI(Ref<UIBase> ui)
{
    if (ui == nullptr)
        return;
    StringRef key = String::New(ui->klass->name);
    // The first screen registered under a class name stays; later ones are ignored.
    if (!Statics()->mUIScript->ContainsKey(key))
        Statics()->mUIScript->Add(key, ui);
}

void UIManager::UnRegisterUI(StringRef UIname)
{
    Ref<UIBase> ui;
    if (!Statics()->mUIScript->TryGetValue(UIname, &ui))
        return;
    Destroy(ui->gameObject);
    Statics()->mUIScript->Remove(UIname);
}

// Closes the gap the screen leaves, then reopens it on top without raising the overall depth. With
// A at 1 to 3, B at 4 to 6 and C at 7, moving A puts B at 1 to 3, C at 4 and A at 5 to 7.
void UIManager::MoveToTop(Ref<UIBase> ui)
{
    Ref<List<Ref<UIBase>>> open = Statics()->openUIScript;
    if (!open->Contains(ui))
        return;
    bool found = false;
    for (int32_t i = 0; i < open->Count() - 1; i++)
    {
        if (found)
        {
            open->Get(i + 1)->SetDepth(open->Get(i)->GetMaxDepth() + 1);
        }
        else if (open->Get(i)->curUI == ui->curUI)
        {
            found = true;
            open->Get(i + 1)->SetDepth(ui->myPanel->depth);
        }
    }
    // Taken before ExitCurUI, which overwrites curDepth.
    int32_t oldTop = UIGlobal::Statics()->curDepth;
    ui->ExitCurUI();
    UIGlobal::Statics()->curDepth = oldTop - 1 - (ui->GetMaxDepth() - ui->myPanel->depth);
    ui->ui_cur->SetActive(false);
    ui->EnterCurUI();
}
}
