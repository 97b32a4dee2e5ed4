// The main city's popups and waiting box made from the content's prefabs when the level starts:
// the copies hidden under their managers' panels (the waiting box's timeline not running), the
// prefabs the managers copy themselves handed over as they are, and a level without its prefabs
// or managers logging each one missing and going on; the HUD's panel button (the settings panel's)
// making its prefab under the UI root once.

#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConfirmTips.tav.h"
#include "Game/UI/Common/UIReconnect.tav.h"
#include "Game/UI/Main/UIShowPanel.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/Popups/UIShowGetItems.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UILevelPopups.tav.h"
#include "Runtime/ScriptBindings/ResourceTableHooks.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::UIBoxManager;
using gameui::UIPopupManager;

// The packaged resources the tests' prefabs stand in, by lower-case path (main thread only).
std::vector<std::pair<std::string, int32_t>> s_LevelPopupPrefabs;

void LevelPopupPrefabsInPath(const std::string& path, std::vector<int32_t>& instanceIDs)
{
    for (const auto& [stored, id] : s_LevelPopupPrefabs)
        if (stored == path)
            instanceIDs.push_back(id);
}

class LevelPopupsTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        gameui::UIGlobal::Reset();
        m_PreviousHooks = GetResourceTableHooks();
        GetResourceTableHooks().resourcesInPath = &LevelPopupPrefabsInPath;
        GetResourceTableHooks().preloadDependencies = [](int32_t) {};
        s_LevelPopupPrefabs.clear();
        m_PopupPanel = MakeObject("BoxPanel", MakeObject("UIPopupPanel", MakeObject("UI Root").Get()).Get()).Get();
        m_BoxPanel = MakeObject("BoxPanel", MakeObject("UIMessageBox").Get()).Get();
    }
    void TearDown() override
    {
        UIPopupManager::instance = nullptr;
        UIBoxManager::instance = nullptr;
        gameui::UIReconnect::instance = nullptr;
        ScriptFrameTest::TearDown();
        GetResourceTableHooks() = m_PreviousHooks;
        s_LevelPopupPrefabs.clear();
    }
    // A prefab stored at the resource path, its root named as the path's last part.
    Ref<engine::GameObject> StorePrefab(const std::string& path)
    {
        Ref<engine::GameObject> root = MakeObject(path.substr(path.rfind('/') + 1).c_str());
        std::string lower = path;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        s_LevelPopupPrefabs.emplace_back(lower, static_cast<::Object*>(root->m_OvrinRuntimeReferenceData.cachedPtr.Get())->GetInstanceID());
        return root;
    }
    void AddManagers()
    {
        Add<UIPopupManager>(MakeObject("Screens"));
        Add<UIBoxManager>(m_BoxPanel.Get()->get_transform()->get_parent()->get_gameObject());
    }
    // The level starts: its popups component's Start runs with the frame.
    void StartLevel()
    {
        Add<gameui::UILevelPopups>(m_PopupPanel.Get()->get_transform()->get_parent()->get_gameObject());
        Frame();
    }
    static bool UnderHidden(Ref<engine::GameObject> copy, Ref<engine::GameObject> panel, Ref<engine::GameObject> prefab)
    {
        return engine::Object::op_Implicit(copy) && copy.Get() != prefab.Get() && !copy->get_activeSelf() &&
               copy->get_transform()->get_parent() == panel->get_transform();
    }

    ResourceTableHooks m_PreviousHooks;
    tavrec::gc::Root<engine::GameObject> m_PopupPanel, m_BoxPanel;
};

TEST_F(LevelPopupsTest, EachPopupIsAHiddenCopyUnderItsPanelAndTheWaitingBoxWaitsHidden)
{
    Ref<engine::GameObject> reconnect = StorePrefab("UIPrefabs/Reconnect");
    Ref<gameui::UIReconnect> box = Add<gameui::UIReconnect>(reconnect);
    box->animationGo = MakeObject("animationGo", reconnect.Get());
    box->animationGo->SetActive(false);
    Ref<engine::GameObject> list = StorePrefab("UIPrefabs/ShowGetItems");
    Add<gameui::UIShowGetItems>(list);
    Ref<engine::GameObject> confirm = StorePrefab("UIPrefabs/ConfirmTips");
    Add<gameui::UIConfirmTips>(confirm);
    Ref<engine::GameObject> itemBox = StorePrefab("UIPrefabs/ItemMsg");
    Ref<engine::GameObject> row = StorePrefab("UIPrefabs/GetItemRow");
    Ref<engine::GameObject> tip = StorePrefab("UIPrefabs/CommonTips");
    Ref<engine::GameObject> bubbling = StorePrefab("UIPrefabs/BubblingTips");
    Ref<engine::GameObject> purchase = StorePrefab("UIPrefabs/CommonShop");
    AddManagers();
    StartLevel();

    Ref<UIPopupManager> popups = UIPopupManager::instance;
    Ref<UIBoxManager> boxes = UIBoxManager::instance;
    ASSERT_TRUE(engine::Object::op_Implicit(popups) && engine::Object::op_Implicit(boxes));
    EXPECT_TRUE(UnderHidden(popups->ui_itemMsg, m_PopupPanel.Get(), itemBox));
    ASSERT_TRUE(engine::Object::op_Implicit(popups->confirmTips));
    EXPECT_TRUE(UnderHidden(popups->confirmTips->get_gameObject(), m_PopupPanel.Get(), confirm));
    ASSERT_TRUE(engine::Object::op_Implicit(popups->ui_showGetItems));
    EXPECT_TRUE(UnderHidden(popups->ui_showGetItems->get_gameObject(), m_PopupPanel.Get(), list));
    // What the managers copy for each showing is handed over as it is.
    EXPECT_EQ(popups->ui_showGetItems->go_item.Get(), row.Get());
    EXPECT_EQ(popups->go_bubblingTis.Get(), bubbling.Get());
    EXPECT_EQ(boxes->commonTips.Get(), tip.Get());
    EXPECT_EQ(boxes->go_conmonBuy.Get(), purchase.Get());
    EXPECT_TRUE(UnderHidden(boxes->reconnectGo, m_BoxPanel.Get(), reconnect));
    EXPECT_FALSE(boxes->IsReconnectShowing());
    // Hidden before its first frame, the box's timeline is not running: its animation stays off.
    for (int i = 0; i < 12; ++i)
        Frame();
    Ref<gameui::UIReconnect> copy = boxes->reconnectGo->GetComponent<gameui::UIReconnect>();
    ASSERT_TRUE(engine::Object::op_Implicit(copy));
    EXPECT_FALSE(copy->animationGo->get_activeSelf());
    // A request waiting for its answer shows it; its timeline starts then.
    gameui::UIGlobal::isReconnect = true;
    Frame();
    EXPECT_TRUE(boxes->IsReconnectShowing());
    for (int i = 0; i < 9; ++i)
        Frame();
    EXPECT_TRUE(copy->animationGo->get_activeSelf());
}

TEST_F(LevelPopupsTest, AMissingPrefabOrManagerIsLoggedAndTheLevelGoesOn)
{
    {
        ovrintest::LogCapture log;
        AddManagers();
        StartLevel();
        for (const char* path : {"UIPrefabs/CommonTips", "UIPrefabs/CommonShop", "UIPrefabs/BubblingTips", "UIPrefabs/ItemMsg",
                                 "UIPrefabs/ConfirmTips", "UIPrefabs/ShowGetItems", "UIPrefabs/Reconnect"})
            EXPECT_TRUE(log.HasMessageContaining(std::string("UILevelPopups: the prefab \"") + path + "\" is missing")) << path;
        EXPECT_FALSE(engine::Object::op_Implicit(UIPopupManager::instance->ui_showGetItems));
        EXPECT_FALSE(engine::Object::op_Implicit(UIBoxManager::instance->reconnectGo));
        EXPECT_EQ(m_PopupPanel.Get()->get_transform()->get_childCount(), 0);
        EXPECT_EQ(m_BoxPanel.Get()->get_transform()->get_childCount(), 0);
    }
    UIPopupManager::instance = nullptr;
    UIBoxManager::instance = nullptr;
    GameLogOn on;
    ovrintest::LogCapture log;
    StartLevel();
    EXPECT_TRUE(log.HasMessageContaining("UILevelPopups: the level has no UIPopupManager"));
    EXPECT_TRUE(log.HasMessageContaining("UILevelPopups: the level has no UIBoxManager"));
}
// The first click makes the prefab under the UI root, the next shows that same panel again, and
// once the panel's own close has destroyed it a click makes a new copy; a missing prefab is logged
// and makes nothing.
TEST_F(LevelPopupsTest, ThePanelButtonMakesItsPanelUnderTheRootOnceAndAgainWhenDestroyed)
{
    Ref<engine::GameObject> prefab = StorePrefab("UIPrefabs/Setting");
    Ref<engine::GameObject> root = m_PopupPanel.Get()->get_transform()->get_parent()->get_parent()->get_gameObject();
    Ref<engine::GameObject> button = MakeObject("bt_setting", MakeObject("menu", root.Get()).Get());
    Ref<gameui::UIShowPanel> opener = Add<gameui::UIShowPanel>(button);
    opener->prefab = Text("UIPrefabs/Setting");
    auto panels = [&] {
        tavrec::gc::ScannedVector<engine::GameObject*> made;
        for (int32_t i = 0; i < root->get_transform()->get_childCount(); ++i)
            if (Ref<engine::GameObject> child = root->get_transform()->GetChild(i)->get_gameObject(); Utf8(child->get_name()) == "Setting(Clone)")
                made.push_back(child.Get());
        return made;
    };
    button->SendMessage(Text("OnClick"));
    ASSERT_EQ(panels().size(), 1u);
    Ref<engine::GameObject> first = panels().front();
    EXPECT_NE(first.Get(), prefab.Get());
    first->SetActive(false);
    button->SendMessage(Text("OnClick"));
    ASSERT_EQ(panels().size(), 1u);
    EXPECT_EQ(panels().front(), first.Get());
    EXPECT_TRUE(first->get_activeSelf());
    engine::Object::DestroyImmediate(first);
    button->SendMessage(Text("OnClick"));
    ASSERT_EQ(panels().size(), 1u);
    EXPECT_NE(panels().front(), first.Get());

    s_LevelPopupPrefabs.clear();
    Ref<gameui::UIShowPanel> other = Add<gameui::UIShowPanel>(MakeObject("bt_other", root.Get()));
    other->prefab = Text("UIPrefabs/NoSuch");
    ovrintest::LogCapture log;
    other->get_gameObject()->SendMessage(Text("OnClick"));
    EXPECT_TRUE(log.HasMessageContaining("UIShowPanel: the prefab \"UIPrefabs/NoSuch\" is missing"));
    EXPECT_EQ(panels().size(), 1u);
}
}
}
