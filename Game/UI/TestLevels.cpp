/*
 * Helpers that take a test level from its start to a shown screen, each logging under the owner
 * name the caller passes. The owner first has the tables loaded, then hands the gate's server list
 * to the sign-in, and polls TestLevelSignedIn until both the tables and the player's data are
 * there. Only then is the screen made under the parent of the owner's transform and its buttons
 * bound by child name. Nothing is kept here between calls: the results live in the managers, in
 * UIGlobal and in the caller, which also holds the count of calls already logged.
 */
#include "Game/UI/TestLevels.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Server.tav.h"
#include "Game/Msg/Classes/ServerList.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConfirmTips.tav.h"
#include "Game/UI/Main/UIPlayerInfoMessage.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/Popups/UIShowGetItems.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "libtavrec/vm/String.h"

#include <string>
#include <vector>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using tavrec::vm::Ref;

Ref<GameObject> LoadTestLevelPrefab(const char* owner, const char* path)
{
    // The null check below is on the converted object, so a resource that does not convert to a
    // GameObject is logged as missing too.
    Ref<GameObject> prefab = tavrec::vm::As<GameObject>(ovrinengine::Resources::Load(tavrec::vm::String::New(path)));
    if (!Object::op_Implicit(prefab))
        ovrinengine::Debug::LogError(tavrec::vm::String::New((std::string(owner) + ": the prefab \"" + path + "\" is missing").c_str()));
    return prefab;
}

Ref<GameObject> TestLevelChild(Ref<ovrinengine::Transform> transform, const char* name)
{
    // The null test stands first because the loop condition also reads the child count.
    // Grandchildren are not searched, and of two children with the same name the lower index wins.
    for (int32_t i = 0; transform.Get() != nullptr && i < transform->get_childCount(); ++i)
    {
        Ref<GameObject> child = transform->GetChild(i)->get_gameObject();
        if (Utf8Of(child->get_name()) == name)
            return child;
    }
    return nullptr;
}

void BindTestLevelButton(const char* owner, Ref<GameObject> screen, const char* name, Ref<uikit::EventDelegate::Callback> callback)
{
    Ref<GameObject> child = TestLevelChild(screen->get_transform(), name);
    // A missing child and a child without a UIButton both end as a null button, so one log line
    // covers the two cases.
    Ref<uikit::UIButton> button = Object::op_Implicit(child) ? child->GetComponent<uikit::UIButton>() : nullptr;
    if (Object::op_Implicit(button))
        uikit::EventDelegate::Add(button->onClick, callback);
    else
        LogLine(std::string(owner) + ": the screen has no button " + name);
}

void SignInToFirstListedServer(const char* owner, Ref<tavrec::vm::corlib::Stream> body)
{
    Ref<msg::ServerList> list = msg::ServerList::Deserialize(body);
    auto servers = list->get_Servers();
    Ref<gamenet::NetworkMgr> network = gamenet::NetworkMgr::get_instance();
    // An answer without servers and a level without a network client end the same way, before any
    // connection is tried.
    if (servers.Get() == nullptr || servers->Count() == 0 || network.Get() == nullptr)
    {
        LogLine(std::string(owner) + ": the gate listed no game server");
        return;
    }
    Ref<msg::Server> first = servers->Get(0);
    // The port arrives as an unsigned 32-bit number. 65535 passes unchanged, while 70000 becomes
    // -1 instead of being handed on as a port out of range.
    const uint32_t port = first->get_Port();
    // The reconnect depends on SetServer accepting the address, so a refused one starts no
    // connection.
    if (network->SetServer(first->get_Ip(), port > 65535u ? -1 : int32_t(port), gamenet::ServerType::Server_Game))
        network->Reconnect(gamenet::ServerType::Server_Game);
}

int64_t LogRecordedCallsAfter(int64_t logged)
{
    uint64_t count = 0;
    // RecordedCallsFrom runs once, before the first pass, and fills count by reference. The caller
    // must pass the returned count back next time: with 3 logged and 5 recorded, two lines come
    // out and 5 is the next start.
    for (const std::string& call : RecordedCallsFrom(uint64_t(logged), count))
        ovrinengine::Debug::Log(tavrec::vm::String::New(("recorded: " + call).c_str()));
    return int64_t(count);
}

void LoadTestLevelTables(const char* owner)
{
    Ref<gamedata::ConfigsData> tables = gamedata::ConfigsData::Statics()->instance;
    if (Object::op_Implicit(tables))
        tables->Init();
    else
        ovrinengine::Debug::LogError(tavrec::vm::String::New((std::string(owner) + ": no ConfigsData in the level; the tables are not loaded").c_str()));
}

bool TestLevelSignedIn()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    // Tables and player data arrive independently, so both are tested; a screen built on one alone
    // could read the other too early.
    return gamedata::ConfigsData::Statics()->init_ok && player.Get() != nullptr;
}

Ref<GameObject> ShowTestLevelScreen(const char* owner, Ref<ovrinengine::Transform> self, tavrec::vm::StringRef path, const char* name)
{
    // The string made by Utf8Of lives until the call returns, so its c_str stays valid throughout.
    // A null path becomes an empty one and goes through the same load.
    Ref<GameObject> prefab = LoadTestLevelPrefab(owner, path.Get() != nullptr ? Utf8Of(path).c_str() : "");
    Ref<ovrinengine::Transform> root = self.Get() != nullptr ? self->get_parent() : nullptr;
    if (!Object::op_Implicit(prefab) || root.Get() == nullptr)
        return nullptr;
    // AddChild instantiates the prefab, so the screen's own code may run before this returns;
    // hence the second check before the object is named.
    Ref<GameObject> shown = uikit::NGUITools::AddChild(root->get_gameObject(), prefab);
    if (!Object::op_Implicit(shown))
        return nullptr;
    shown->set_name(tavrec::vm::String::New(name));
    return shown;
}

namespace
{
// A hidden copy of the popup's prefab under the popup manager's panel (null when either is missing).
Ref<GameObject> LevelPopup(const char* owner, Ref<GameObject> panel, const char* path)
{
    // Loaded before the panel is tested, so a missing prefab is logged even in a level without the
    // panel.
    Ref<GameObject> prefab = LoadTestLevelPrefab(owner, path);
    if (!Object::op_Implicit(panel) || !Object::op_Implicit(prefab))
        return nullptr;
    Ref<GameObject> popup = uikit::NGUITools::AddChild(panel, prefab);
    // The copy is made first and hidden afterwards, so it can be gone by now; the null result then
    // reaches the manager's field.
    if (Object::op_Implicit(popup))
        popup->SetActive(false);
    return popup;
}

template <class Component>
Ref<Component> LevelPopupComponent(Ref<GameObject> object)
{
    // Lets a popup that could not be made pass through as a null component, so the assignments in
    // PlaceLevelPopups need no checks of their own.
    return Object::op_Implicit(object) ? object->GetComponent<Component>() : nullptr;
}
}

void PlaceLevelPopups(const char* owner)
{
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
    {
        // These two fields take the prefabs themselves, not copies in the scene, unlike most of
        // the popup manager's fields below. Without a box manager the method goes straight on to
        // the popups.
        boxes->commonTips = LoadTestLevelPrefab(owner, "UIPrefabs/CommonTips");
        boxes->go_conmonBuy = LoadTestLevelPrefab(owner, "UIPrefabs/CommonShop");
    }
    Ref<UIPopupManager> popups = UIPopupManager::instance;
    if (!Object::op_Implicit(popups))
    {
        LogLine(std::string(owner) + ": the level has no UIPopupManager");
        return;
    }
    Ref<GameObject> panel = GameObject::Find(u"UI Root/UIPopupPanel/BoxPanel"_managed);
    // Needs no panel, so it is set even when the lookup above finds none; the four popups after it
    // would then be null.
    popups->go_bubblingTis = LoadTestLevelPrefab(owner, "UIPrefabs/BubblingTips");
    popups->ui_itemMsg = LevelPopup(owner, panel, "UIPrefabs/ItemMsg");
    popups->msg_playerInfo = LevelPopupComponent<UIOtherPlayerInfo>(LevelPopup(owner, panel, "UIPrefabs/PlayerInfo"));
    popups->confirmTips = LevelPopupComponent<UIConfirmTips>(LevelPopup(owner, panel, "UIPrefabs/ConfirmTips"));
    popups->ui_showGetItems = LevelPopupComponent<UIShowGetItems>(LevelPopup(owner, panel, "UIPrefabs/ShowGetItems"));
    // The row prefab is set on the copy just made, not on the ShowGetItems prefab, which stays as
    // loaded.
    if (Ref<UIShowGetItems> list = popups->ui_showGetItems; Object::op_Implicit(list))
        list->go_item = LoadTestLevelPrefab(owner, "UIPrefabs/GetItemRow");
}
}
