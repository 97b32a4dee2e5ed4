#include "Game/UI/UIManager.tav.h"

#include "Game/Login/Debuger.tav.h"
#include "Game/UI/UIBase.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Application/Input.h"
#include "Managed/UIKit/UIPanel.tav.h"

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Input;
using ovrinengine::KeyCode;
using ovrinengine::Object;

void UIManager::StaticCtorBody()
{
    mUIScript = tavrec::vm::New<corlib::Dictionary<StringRef, Ref<UIBase>>>();
    openUIScript = tavrec::vm::New<corlib::List<Ref<UIBase>>>();
}

void UIManager::Awake()
{
    if (Ref<UIManager> earlier = instance; Object::op_Implicit(earlier))
        gamelogin::Debuger::LogError(tavrec::vm::corlib::Concat(
            {u"UIManager"_managed, u" more than one! at GameObject:"_managed, get_gameObject()->get_name().Get()}));
    instance = this;
    gamelogin::Debuger::Log(u"SceneManager start"_managed);
}

void UIManager::RegisterUI(Ref<UIBase> ui)
{
    if (!Object::op_Implicit(ui))
        return;
    StringRef name = ui->ScreenName();
    if (mUIScript->ContainsKey(name))
    {
        gamelogin::Debuger::LogError(tavrec::vm::corlib::Concat({u"Already registered UI==="_managed, name.Get()}));
        return;
    }
    // Checked here too so that a broken prefab shows on load, not on the first tap that opens it.
    if (!ui->IsComplete())
        return;
    mUIScript->Add(name, ui);
}

void UIManager::UnRegisterUI(StringRef UIname)
{
    if (UIname.Get() == nullptr)
        return;
    Ref<UIBase> ui;
    if (!mUIScript->TryGetValue(UIname, &ui))
        return;
    if (Object::op_Implicit(ui))
        Object::Destroy(ui->get_gameObject());
    mUIScript->Remove(UIname);
}

void UIManager::MoveToTop(Ref<UIBase> ui)
{
    if (!Object::op_Implicit(ui) || !Object::op_Implicit(ui->myPanel) || !openUIScript->Contains(ui))
        return;
    // The screens above the moved one close its gap, each just above the one below it. An open
    // screen that has lost its panel since it entered holds no band and is passed over.
    bool found = false;
    int32_t nextDepth = 0;
    for (int32_t i = 0; i < openUIScript->Count(); ++i)
    {
        Ref<UIBase> entry = openUIScript->Get(i);
        if (!Object::op_Implicit(entry) || !Object::op_Implicit(entry->myPanel))
            continue;
        if (found)
        {
            entry->SetDepth(nextDepth);
            nextDepth = entry->GetMaxDepth() + 1;
        }
        else if (entry->curUI == ui->curUI)
        {
            found = true;
            nextDepth = ui->myPanel->get_depth();
        }
    }
    const int32_t oldTop = UIGlobal::curDepth;
    const int32_t band = ui->GetMaxDepth() - ui->myPanel->get_depth();
    ui->ExitCurUI();
    UIGlobal::curDepth = oldTop - 1 - band;
    // OnExit may have destroyed the screen or its window; the entry refuses a screen left incomplete.
    if (!Object::op_Implicit(ui))
        return;
    if (Object::op_Implicit(ui->ui_cur))
        ui->ui_cur->SetActive(false);
    ui->EnterCurUI();
}

void UIManager::OnDestroy()
{
    instance = nullptr;
    mUIScript->Clear();
    recScript = nullptr;
    curScript = nullptr;
    openUIScript->Clear();
}

void UIManager::Update()
{
    constexpr int32_t kDestroyKey = 99;
    if (!Input::GetKeyDown(KeyCode(kDestroyKey)))
        return;
    // A copy: each destruction's OnDestroy may change the open list. The destroyed screens leave
    // the open list too, so that no later step walks a dead screen.
    Ref<corlib::List<Ref<UIBase>>> open = tavrec::vm::New<corlib::List<Ref<UIBase>>>();
    for (int32_t i = 0; i < openUIScript->Count(); ++i)
        open->Add(openUIScript->Get(i));
    for (int32_t i = 0; i < open->Count(); ++i)
        if (Ref<UIBase> ui = open->Get(i); Object::op_Implicit(ui) && ui->delayDestory > 0.0f)
        {
            openUIScript->Remove(ui);
            ui->AutoDestory();
        }
}

void CreatePrefabs::Awake()
{
    if (!Object::op_Implicit(prefab))
        return;
    StringRef name = kkname.Get() != nullptr && kkname->length > 0 ? kkname : prefab->get_name();
    if (Object::op_Implicit(GameObject::Find(name)))
        return;
    Ref<GameObject> copy = tavrec::vm::As<GameObject>(Object::Instantiate(prefab));
    if (!Object::op_Implicit(copy))
        return;
    copy->set_name(name);
    if (Don)
        Object::DontDestroyOnLoad(copy);
}
}
