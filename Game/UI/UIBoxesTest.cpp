#include "Game/UI/UIBoxesTest.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Bag/UIBackSack.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIBoxInfo.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UICommonShop.tav.h"
#include "Game/UI/Common/UIConfirmTips.tav.h"
#include "Game/UI/Common/UIGetItemGuide.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/TestLevels.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "libtavrec/vm/String.h"

#include <string>
#include <vector>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
// The box prefabs: the box manager's (set on its fields) and those the test screen opens itself.
constexpr const char* kTipPrefab = "UIPrefabs/CommonTips";
constexpr const char* kBroadcastPrefab = "UIPrefabs/BroadcastTips";
constexpr const char* kPurchasePrefab = "UIPrefabs/CommonShop";
constexpr const char* kConfirmPrefab = "UIPrefabs/ConfirmTips";
constexpr const char* kInfoPrefab = "UIPrefabs/BoxInfo";
constexpr const char* kPotionPrefab = "UIPrefabs/AddPower";
constexpr const char* kSourceRowPrefab = "UIPrefabs/GetItemGuide";
// The row of the tips table the information box shows.
constexpr uint32_t kInfoTip = 1;
constexpr float kSourceRowStep = 84.0f;

Ref<GameObject> LoadBoxPrefab(const char* path)
{
    return LoadTestLevelPrefab("UIBoxesTest", path);
}

Ref<GameObject> BoxesChildNamed(Ref<ovrinengine::Transform> transform, const char* name)
{
    return TestLevelChild(transform, name);
}

void BindBoxesButton(Ref<GameObject> screen, const char* name, Ref<EventDelegate::Callback> callback)
{
    BindTestLevelButton("UIBoxesTest", screen, name, callback);
}

// A box made under the box manager's panel, above the screens, as the manager places its own.
Ref<GameObject> OpenBox(const char* path)
{
    Ref<UIBoxManager> manager = UIBoxManager::instance;
    Ref<GameObject> prefab = LoadBoxPrefab(path);
    if (!Object::op_Implicit(manager) || !Object::op_Implicit(manager->boxPanel) || !Object::op_Implicit(prefab))
        return nullptr;
    return uikit::NGUITools::AddChild(manager->boxPanel, prefab);
}

std::string PlayerSummary(Ref<msg::PlayerData> player)
{
    Ref<msg::VipInfo> vip = player->get_Vip();
    return Utf8Of(player->get_Nickname()) + "  Lv " + std::to_string(player->get_Lv()) + "  VIP " +
           std::to_string(vip.Get() != nullptr ? vip->get_Lv() : 0) + "  gold " + std::to_string(player->get_Gold());
}
}

void UIBoxesTest::Start()
{
    gamenet::NetworkMgr::AddDelegatePacketProc(pelloran::wexa::PacketProc::New<&UIBoxesTest::OnPacket>(this));
    // The box manager's tip, broadcast line and purchase box, as a screen of the game gives them.
    if (Ref<UIBoxManager> manager = UIBoxManager::instance; Object::op_Implicit(manager))
    {
        manager->commonTips = LoadBoxPrefab(kTipPrefab);
        manager->broadcastTips = LoadBoxPrefab(kBroadcastPrefab);
        manager->go_conmonBuy = LoadBoxPrefab(kPurchasePrefab);
    }
    // The screen stands where the main screen is after a sign-in: the answer of the player's data
    // then loads no other level (it does only while the login screen is in front).
    UIGlobal::currentUI = UI::MAIN;
    LoadTestLevelTables("UIBoxesTest");
    m_CallsLogged = int64_t(RecordedCallCount());
}

void UIBoxesTest::OnDestroy()
{
    gamenet::NetworkMgr::DelDelegatePacketProc(pelloran::wexa::PacketProc::New<&UIBoxesTest::OnPacket>(this));
}

// The gate's list names the game server: the first one is signed in to (the network client sends
// the login once it is connected).
void UIBoxesTest::OnPacket(int32_t id, Ref<corlib::Stream> body)
{
    if (id == kTestLevelServerListId)
        SignInToFirstListedServer("UIBoxesTest", body);
}

void UIBoxesTest::Update()
{
    m_CallsLogged = LogRecordedCallsAfter(m_CallsLogged);

    if (m_Shown || !TestLevelSignedIn())
        return;
    m_Shown = true;
    Ref<GameObject> shown = ShowTestLevelScreen("UIBoxesTest", get_transform(), screen, "BoxesTest");
    // Instantiating runs the screen's Awake, which may have destroyed it or this screen.
    if (!Object::op_Implicit(shown) || !Object::op_Implicit(this))
        return;
    m_Screen = shown;
    m_Sources = BoxesChildNamed(shown->get_transform(), "sources");
    BindBoxesButton(shown, "bt_stamina", EventDelegate::Callback::New<&UIBoxesTest::OnStamina>(this));
    BindBoxesButton(shown, "bt_potion", EventDelegate::Callback::New<&UIBoxesTest::OnPotion>(this));
    BindBoxesButton(shown, "bt_confirm", EventDelegate::Callback::New<&UIBoxesTest::OnConfirm>(this));
    BindBoxesButton(shown, "bt_info", EventDelegate::Callback::New<&UIBoxesTest::OnInfo>(this));
    BindBoxesButton(shown, "bt_sources", EventDelegate::Callback::New<&UIBoxesTest::OnSources>(this));
    // The locked feature's button is switched off, as a screen does for a feature not open yet:
    // a tap on it then tells why.
    if (Ref<GameObject> locked = BoxesChildNamed(shown->get_transform(), "bt_locked"); Object::op_Implicit(locked))
        if (Ref<uikit::UIButton> button = locked->GetComponent<uikit::UIButton>(); Object::op_Implicit(button))
            button->set_enabled(false);
    if (Ref<GameObject> label = BoxesChildNamed(shown->get_transform(), "lb_player"); Object::op_Implicit(label))
        SetLabelText(label->GetComponent<uikit::UILabel>(), PlayerSummary(UIGlobal::playerdata));
}

void UIBoxesTest::OnStamina()
{
    if (Ref<UIBoxManager> manager = UIBoxManager::instance; Object::op_Implicit(manager))
        manager->CommonBuy(int32_t(UICommonShop::ShopType::POWER));
}

void UIBoxesTest::OnPotion()
{
    // The level starts with no item answer: its bag index is made from the data it loads.
    UIBackSack::InitItem(UIGlobal::itemData);
    OpenBox(kPotionPrefab);
}

// A question whose answer would send a request (the wanted list's refresh for gold).
void UIBoxesTest::OnConfirm()
{
    Ref<GameObject> box = OpenBox(kConfirmPrefab);
    if (Ref<UIConfirmTips> confirm = Object::op_Implicit(box) ? box->GetComponent<UIConfirmTips>() : nullptr;
        Object::op_Implicit(confirm))
        confirm->Init(ConfirmType::WANTEDREFRESH, u"刷新"_managed, u"是否花费金币刷新悬赏任务？"_managed, 0u);
}

void UIBoxesTest::OnInfo()
{
    Ref<GameObject> box = OpenBox(kInfoPrefab);
    if (Ref<UIBoxInfo> info = Object::op_Implicit(box) ? box->GetComponent<UIBoxInfo>() : nullptr; Object::op_Implicit(info))
        info->SetLabel(kInfoTip);
}

// The list is made afresh on each tap: a row per section, then a row per system.
void UIBoxesTest::OnSources()
{
    if (!Object::op_Implicit(m_Sources))
        return;
    for (Ref<ovrinengine::Transform> list = m_Sources->get_transform(); list->get_childCount() > 0;)
    {
        Ref<GameObject> row = list->GetChild(0)->get_gameObject();
        row->get_transform()->set_parent(nullptr);
        Object::Destroy(row);
    }
    m_Sources->SetActive(true);
    Ref<GameObject> prefab = LoadBoxPrefab(kSourceRowPrefab);
    if (!Object::op_Implicit(prefab))
        return;
    int32_t made = 0;
    for (const auto& [ids, system] : {std::pair{sourceSections, false}, std::pair{sourceSystems, true}})
        for (int32_t i = 0; ids.Get() != nullptr && i < ids->Length(); ++i)
        {
            Ref<GameObject> row = uikit::NGUITools::AddChild(m_Sources, prefab);
            // A row's Init may run handlers that destroy the list.
            if (!Object::op_Implicit(row) || !Object::op_Implicit(m_Sources))
                return;
            row->set_name(String::New(("row_" + std::to_string(made)).c_str()));
            row->get_transform()->set_localPosition(ovrinengine::Vector3{0.0f, -kSourceRowStep * float(made), 0.0f});
            ++made;
            Ref<UIGetItemGuide> guide = row->GetComponent<UIGetItemGuide>();
            if (!Object::op_Implicit(guide))
                continue;
            if (system)
                guide->InitSystem(uint32_t(ids->Get(i)));
            else
                guide->Init(uint32_t(ids->Get(i)));
        }
}
}
