#include "Game/UI/UIFrameworkTest.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/Popups/UIBox_ItemMsg.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/TestLevels.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
constexpr const char* kFrameworkOwner = "UIFrameworkTest";
constexpr const char* kFrameworkTips[] = {"The first tip", "The second tip", "The third tip"};

std::string FrameworkPlayerSummary(Ref<msg::PlayerData> player)
{
    return Utf8Of(player->get_Nickname()) + "  Lv " + std::to_string(player->get_Lv());
}
}

void UIFrameworkTest::Start()
{
    gamenet::NetworkMgr::AddDelegatePacketProc(pelloran::wexa::PacketProc::New<&UIFrameworkTest::OnPacket>(this));
    PlaceLevelPopups(kFrameworkOwner);
    // The box shows the player's copy of the equipment, at its level, as the bag hands it.
    if (Ref<UIPopupManager> popups = UIPopupManager::instance; Object::op_Implicit(popups) && Object::op_Implicit(popups->ui_itemMsg))
        if (Ref<UIBox_ItemMsg> box = popups->ui_itemMsg->GetComponent<UIBox_ItemMsg>(); Object::op_Implicit(box))
            box->itemLv = uint32_t(itemLv);
    // The screen stands where the main screen is after a sign-in: the answer of the player's data
    // then loads no other level.
    UIGlobal::currentUI = UI::MAIN;
    LoadTestLevelTables(kFrameworkOwner);
    m_CallsLogged = int64_t(RecordedCallCount());
}

void UIFrameworkTest::OnDestroy()
{
    gamenet::NetworkMgr::DelDelegatePacketProc(pelloran::wexa::PacketProc::New<&UIFrameworkTest::OnPacket>(this));
}

void UIFrameworkTest::OnPacket(int32_t id, Ref<corlib::Stream> body)
{
    if (id == kTestLevelServerListId)
        SignInToFirstListedServer(kFrameworkOwner, body);
}

void UIFrameworkTest::Update()
{
    m_CallsLogged = LogRecordedCallsAfter(m_CallsLogged);
    if (m_Shown || !TestLevelSignedIn())
        return;
    m_Shown = true;
    Ref<GameObject> shown = ShowTestLevelScreen(kFrameworkOwner, get_transform(), screen, "FrameworkTest");
    // Instantiating runs the screen's Awake, which may have destroyed it or this screen.
    if (!Object::op_Implicit(shown) || !Object::op_Implicit(this))
        return;
    m_Screen = shown;
    BindTestLevelButton(kFrameworkOwner, shown, "bt_task", EventDelegate::Callback::New<&UIFrameworkTest::OnTask>(this));
    BindTestLevelButton(kFrameworkOwner, shown, "bt_mail", EventDelegate::Callback::New<&UIFrameworkTest::OnMail>(this));
    BindTestLevelButton(kFrameworkOwner, shown, "bt_arena", EventDelegate::Callback::New<&UIFrameworkTest::OnArena>(this));
    BindTestLevelButton(kFrameworkOwner, shown, "bt_confirm", EventDelegate::Callback::New<&UIFrameworkTest::OnConfirm>(this));
    BindTestLevelButton(kFrameworkOwner, shown, "bt_receive", EventDelegate::Callback::New<&UIFrameworkTest::OnReceive>(this));
    BindTestLevelButton(kFrameworkOwner, shown, "bt_tips", EventDelegate::Callback::New<&UIFrameworkTest::OnTips>(this));
    BindTestLevelButton(kFrameworkOwner, shown, "bt_rune", EventDelegate::Callback::New<&UIFrameworkTest::OnRune>(this));
    if (Ref<GameObject> label = TestLevelChild(shown->get_transform(), "lb_player"); Object::op_Implicit(label))
        SetLabelText(label->GetComponent<uikit::UILabel>(), FrameworkPlayerSummary(UIGlobal::playerdata));
    // The icon is filled as any screen fills an item: id, count, then its Init.
    Ref<GameObject> item = TestLevelChild(shown->get_transform(), "item");
    if (Ref<UIItemBase> icon = Object::op_Implicit(item) ? item->GetComponent<UIItemBase>() : nullptr; Object::op_Implicit(icon))
    {
        icon->itemId = uint32_t(itemId);
        icon->itemNum = 1;
        icon->itemLv = uint32_t(itemLv);
        icon->Init();
    }
    else
        LogLine("UIFrameworkTest: the screen has no item icon");
}

namespace
{
// A screen that no navigation opens: its prefab is loaded under the UI root once (its Awake
// registers it by class name) and entered as the navigation enters a registered screen.
void EnterFeatureScreen(const char* screenName, const char* prefabPath)
{
    StringRef name = String::New(screenName);
    Ref<UIBase> screen;
    if (!UIManager::mUIScript->TryGetValue(name, &screen) || !Object::op_Implicit(screen))
    {
        Ref<GameObject> prefab = tavrec::vm::As<GameObject>(ovrinengine::Resources::Load(String::New(prefabPath)).Get());
        Ref<GameObject> root = GameObject::Find(u"UI Root"_managed);
        if (!Object::op_Implicit(prefab) || !Object::op_Implicit(root))
        {
            LogLine(std::string("UIFrameworkTest: no screen ") + screenName + " to open");
            return;
        }
        uikit::NGUITools::AddChild(root, prefab);
        // Its Awake registered it, or destroyed it.
        if (!UIManager::mUIScript->TryGetValue(name, &screen) || !Object::op_Implicit(screen))
            return;
    }
    screen->EnterCurUI();
}
}

// The test feature screen has a prefab of its own ("UIPrefabs/Task" is the task screen's).
void UIFrameworkTest::OnTask()
{
    EnterFeatureScreen("UIFrameworkTestTask", "UIPrefabs/FrameworkTestTask");
}

// The drag-and-drop rune screen, which no navigation opens.
void UIFrameworkTest::OnRune()
{
    EnterFeatureScreen("UIRune", "UIPrefabs/RuneDrag");
}

void UIFrameworkTest::OnMail()
{
    UIQuickEnter::EnterMail();
}

void UIFrameworkTest::OnArena()
{
    UIQuickEnter::EnterArena();
}

// A question whose answer sends a request (the wanted list's refresh for gold).
void UIFrameworkTest::OnConfirm()
{
    UIPopupManager::ConfirmTips(ConfirmType::WANTEDREFRESH, u"刷新"_managed, u"是否花费金币刷新悬赏任务？"_managed);
}

void UIFrameworkTest::OnReceive()
{
    ListOf<msg::Item> items = tavrec::vm::New<corlib::List<Ref<msg::Item>>>();
    for (int32_t i = 0; receivedItems.Get() != nullptr && i + 1 < receivedItems->Length(); i += 2)
    {
        Ref<msg::Item> item = tavrec::vm::New<msg::Item>();
        item->set_ItemId(uint32_t(receivedItems->Get(i)));
        item->set_Num(uint32_t(receivedItems->Get(i + 1)));
        items->Add(item);
    }
    UIPopupManager::ShowGetItems(items);
}

void UIFrameworkTest::OnTips()
{
    for (const char* tip : kFrameworkTips)
        UIPopupManager::BubblingTips(String::New(tip));
}

void UIFrameworkTestScreen::Awake()
{
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIFrameworkTestScreen::OnEnterBody()
{
    gamelogin::Debuger::Log(tavrec::vm::corlib::Concat({ScreenName().Get(), u" entered"_managed}));
}

// A closed screen stays loaded for the next entry, hidden.
void UIFrameworkTestScreen::OnExitBody()
{
    if (Object::op_Implicit(ui_cur))
        ui_cur->SetActive(false);
    gamelogin::Debuger::Log(tavrec::vm::corlib::Concat({ScreenName().Get(), u" exited"_managed}));
}
}
