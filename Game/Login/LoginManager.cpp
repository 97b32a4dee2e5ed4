#include "Game/Login/LoginManager.tav.h"

#include "Game/Data/LocalData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Login/DownLoad.tav.h"
#include "Game/Login/SdkConector.tav.h"
#include "Game/Msg/Classes/CreatePlayer.tav.h"
#include "Game/Msg/MsgId.tav.h"
#include "Game/Msg/Classes/Server.tav.h"
#include "Game/Msg/Classes/ServerList.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/Common/SoundBase.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/UIServerInfo.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Assets/PlayerPrefs.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"

#include "libtavrec/vm/String.h"

#include <string>

namespace gamelogin
{
namespace
{
constexpr const char* kRecentKeys[] = {"Server1", "Server2", "Server3", "Server4"};
constexpr float kServersTop = 110.0f;
constexpr float kRecentTop = 340.0f;

void LoginSay(const std::string& text)
{
    Debuger::Log(String::FromUtf8Length(text.data(), text.size()));
}

}

// Alive by the engine's test: a destroyed object counts as none.
bool Exists(Ref<ovrinengine::Object> object)
{
    return ovrinengine::Object::op_Implicit(object);
}

namespace
{

// A recent-server key that is missing reads as 0.
int32_t Recent(const char* key)
{
    return ovrinengine::PlayerPrefs::GetInt(String::New(key), 0);
}

bool Has(const char* key)
{
    return ovrinengine::PlayerPrefs::HasKey(String::New(key));
}

void SetRecent(const char* key, int32_t value)
{
    ovrinengine::PlayerPrefs::SetInt(String::New(key), value);
}

void DeleteRecent(const char* key)
{
    ovrinengine::PlayerPrefs::DeleteKey(String::New(key));
}

// A port as the server buttons and the network manager take it: one past the range is no port.
int32_t ButtonPort(uint32_t port)
{
    return port > 65535u ? -1 : int32_t(port);
}

// Whether the buttons already show these servers in this order. The list comes again (when it
// arrives and once the tables are in): made again, a button pressed before and released after
// would select nothing.
bool ShowsServers(Ref<L_AutoLoginbase> base, ListOf<msg::Server> servers)
{
    Ref<tavrec::vm::corlib::List<Ref<ovrinengine::GameObject>>> shown = base->serverList;
    if (shown->Count() != servers->Count())
        return false;
    for (int32_t i = 0; i < servers->Count(); ++i)
    {
        Ref<ovrinengine::GameObject> entry = shown->Get(i);
        Ref<gameui::UIServerInfo> info = Exists(entry) ? entry->GetComponent<gameui::UIServerInfo>() : Ref<gameui::UIServerInfo>();
        Ref<msg::Server> server = servers->Get(i);
        if (!Exists(info) || info->serverId != i || info->port != ButtonPort(server->get_Port()) ||
            gameui::Utf8Of(info->ip) != gameui::Utf8Of(server->get_Ip()) ||
            gameui::Utf8Of(info->mName) != gameui::Utf8Of(server->get_Name()))
            return false;
    }
    return true;
}

// A panel of the scene: made from its prefab under owner on the first show, then shown and hidden.
// A prefab that does not load is logged and leaves the panel missing.
Ref<ovrinengine::GameObject> ShowPanel(Ref<ovrinengine::GameObject> panel, bool show, const char* prefabPath,
                                       Ref<ovrinengine::Component> owner)
{
    if (!show)
    {
        if (Exists(panel))
            panel->SetActive(false);
        return panel;
    }
    if (!Exists(panel))
    {
        Ref<ovrinengine::GameObject> prefab = As<ovrinengine::GameObject>(ovrinengine::Resources::Load(String::New(prefabPath)));
        if (!Exists(prefab))
        {
            ovrinengine::Debug::LogError(String::New((std::string("the login panel \"") + prefabPath + "\" is missing").c_str()));
            return panel;
        }
        panel = uikit::NGUITools::AddChild(owner->get_gameObject(), prefab);
        if (!Exists(panel))
            return panel;
    }
    panel->SetActive(true);
    return panel;
}

void SendToPanel(Ref<ovrinengine::GameObject> panel, const char* method, ObjectRef value)
{
    if (Exists(panel) && panel->get_activeSelf())
        panel->SendMessage(String::New(method), value, ovrinengine::SendMessageOptions::DontRequireReceiver);
}
}

void LoginManager::Awake()
{
    instance = this;
}

void LoginManager::Start()
{
    gameui::UIGlobal::isEnterFromLogin = true;
    gameui::SoundBase::SoleBGAudioClip(clip);
    gamenet::NetworkMgr::AddDelegatePacketProc(pelloran::wexa::PacketProc::New<&LoginManager::AnsNetWork>(this));
}

void LoginManager::OnDestroy()
{
    // The handlers live on the socket, which outlives a connection manager destroyed first: a
    // handler left there would be called for this destroyed manager.
    if (Ref<pelloran::wexa::WexaSocket> socket = gamenet::NetworkMgr::sock; socket.Get() != nullptr)
        gamenet::NetworkMgr::DelDelegatePacketProc(pelloran::wexa::PacketProc::New<&LoginManager::AnsNetWork>(this));
    if (instance.Get() == this)
        instance = nullptr;
}

void LoginManager::CreatAutoLogin(bool Isshow)
{
    gameui::RecordCall(gameui::CallText("LoginManager.CreatAutoLogin", {gameui::ArgText(Isshow)}));
    autoLogin = ShowPanel(autoLogin, Isshow, "GameScene/UI/AutoLogin", this);
    // The panel's own scripts ran while it was made and may have destroyed this manager.
    if (Isshow && Exists(this) && Exists(autoLogin) && !Exists(autoBase))
        autoBase = autoLogin->GetComponent<L_AutoLoginbase>();
}

void LoginManager::CreatloginMainUI(bool Isshow)
{
    loginMainUI = ShowPanel(loginMainUI, Isshow, "GameScene/UI/LoginMainUI", this);
}

void LoginManager::ShowUpdata(bool Isshow)
{
    gameui::RecordCall(gameui::CallText("LoginManager.ShowUpdata", {gameui::ArgText(Isshow)}));
    updata = ShowPanel(updata, Isshow, "GameScene/UI/GameUpdata", this);
}

void LoginManager::ShowPrgress(float data)
{
    gameui::RecordCall(gameui::CallText("LoginManager.ShowPrgress", {gameui::ArgText(data)}));
    SendToPanel(updata, "GetProgress", ObjectRef(tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<float>(), &data)));
}

void LoginManager::ShowsdErr(bool show)
{
    gameui::RecordCall(gameui::CallText("LoginManager.ShowsdErr", {gameui::ArgText(show)}));
    ShowUpdata(true);
    if (Exists(this))
        SendToPanel(updata, "GetSdEFF", ObjectRef(tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<bool>(), &show)));
}

void LoginManager::SetautBase(StringRef Accame)
{
    Accaname = Accame;
    if (Ref<L_AutoLoginbase> base = autoBase; Exists(base) && Exists(base->Playnange))
        base->Playnange->set_text(Accame);
}

void LoginManager::DownLoadGame(StringRef)
{
}

int32_t LoginManager::ServerOrderBody(Ref<msg::Server> a, Ref<msg::Server> b)
{
    const uint32_t left = b->get__Id();
    const uint32_t right = a->get__Id();
    return left < right ? -1 : left > right ? 1 : 0;
}

void LoginManager::AnsNetWork(int32_t id, Ref<tavrec::vm::corlib::Stream> body)
{
    if (id == static_cast<int32_t>(msg::MsgId::ID_ServerList))
    {
        msg = msg::ServerList::Deserialize(body);
        auto servers = msg->get_Servers();
        Sever = servers.Get() != nullptr ? servers->Count() : 0;
        // While the version check runs, the list waits for it (it shows the list once the changed
        // bundles and the tables are in): a server entered before would run on the old ones.
        if (Ref<DownLoad> check = DownLoad::current; !Exists(check) || check->DownState == LoadState::Finish)
            InitServer();
    }
    else if (id == static_cast<int32_t>(msg::MsgId::ID_PlayerData))
    {
        if (Exists(autoLogin))
            autoLogin->SetActive(false);
    }
    else if (id == static_cast<int32_t>(msg::MsgId::ID_CreatePlayer))
    {
        Ref<msg::CreatePlayer> answer = msg::CreatePlayer::Deserialize(body);
        const auto flag = answer->get_Flag();
        if (flag == 1)
        {
            LoginSay("create player!!");
            if (Exists(autoLogin))
                autoLogin->SetActive(false);
            gameui::UIGlobal::OnLoade2(String::New("GuideGame"));
        }
        else
            LoginSay(flag == 2 ? "name is used!!" : "system error!!");
    }
}

void LoginManager::InitServer()
{
    gameui::RecordCall("LoginManager.InitServer");
    Ref<msg::ServerList> list = msg;
    auto servers = list.Get() != nullptr ? list->get_Servers() : ListOf<msg::Server>();
    if (servers.Get() == nullptr || servers->Count() == 0)
        return;
    SetAuto();
    Ref<L_AutoLoginbase> base = autoBase;
    if (!Exists(this) || !Exists(base))
        return;
    // In place, keeping the gate's order among equal ids.
    for (int32_t i = 1; i < servers->Count(); ++i)
        for (int32_t j = i; j > 0 && ServerOrder(servers->Get(j - 1), servers->Get(j)) > 0; --j)
        {
            Ref<msg::Server> moved = servers->Get(j);
            servers->Set(j, servers->Get(j - 1));
            servers->Set(j - 1, moved);
        }
    if (ShowsServers(base, servers))
    {
        if (Exists(base->bt_selectServer))
            base->bt_selectServer->set_isEnabled(true);
        return;
    }
    // Called again with another list (each step of the version check, each list from the gate),
    // the list replaces the buttons of the one before instead of piling new ones over them.
    for (Ref<tavrec::vm::corlib::List<Ref<ovrinengine::GameObject>>> shown : {base->serverList, base->lastTimeServerList})
    {
        for (int32_t i = 0; i < shown->Count(); ++i)
            if (Ref<ovrinengine::GameObject> entry = shown->Get(i); Exists(entry))
                ovrinengine::Object::Destroy(entry);
        shown->Clear();
    }
    for (int32_t i = 0; i < servers->Count(); ++i)
    {
        Ref<msg::Server> server = servers->Get(i);
        Ref<ovrinengine::GameObject> entry = uikit::NGUITools::AddChild(base->serverInfoPos, base->serverInfo);
        // Making an entry runs its scripts, which may have destroyed the panel.
        if (!Exists(base) || !Exists(entry))
            return;
        // The template may be kept hidden in the panel.
        entry->SetActive(true);
        if (Ref<gameui::UIServerInfo> info = entry->GetComponent<gameui::UIServerInfo>(); Exists(info))
        {
            const bool first = i == 0;
            info->SetValue(server->get_Ip(), ButtonPort(server->get_Port()), server->get_Name(),
                           String::New(first ? "ui_fwqlb_xq" : "ui_jrdl_hb"), String::New(first ? "ui_fwqlb_xqdk" : "ui_jrdl_hbdk"), i);
        }
        entry->get_transform()->set_localPosition(EntryPosition(i, kServersTop));
        entry->get_transform()->set_localScale(ovrinengine::Vector3{1.0f, 1.0f, 1.0f});
        base->serverList->Add(entry);
    }
    int32_t shown = 0;
    for (const char* key : kRecentKeys)
    {
        if (!Has(key))
            continue;
        const int32_t index = Recent(key);
        if (index < 0 || index >= base->serverList->Count())
            continue;
        Ref<ovrinengine::GameObject> copy = uikit::NGUITools::AddChild(base->serverInfoPos, base->serverList->Get(index));
        if (!Exists(base) || !Exists(copy))
            return;
        copy->get_transform()->set_localPosition(EntryPosition(shown, kRecentTop));
        copy->get_transform()->set_localScale(ovrinengine::Vector3{1.0f, 1.0f, 1.0f});
        base->lastTimeServerList->Add(copy);
        ++shown;
    }
    base->AddOnClickEvent();
    if (Exists(base) && Exists(base->bt_selectServer))
        base->bt_selectServer->set_isEnabled(true);
}

void LoginManager::SetAuto()
{
    if (Exists(autoBase))
        return;
    CreatAutoLogin(true);
    if (Exists(this))
        SetautBase(Accaname);
}

ovrinengine::Vector3 LoginManager::EntryPositionBody(int32_t index, float top)
{
    return ovrinengine::Vector3{float(index % 2) * 340.0f - 170.0f, top - 100.0f * float(index / 2), 0.0f};
}

void LoginManager::RememberServerBody(int32_t server)
{
    SetRecent("Server4", Recent("Server3"));
    SetRecent("Server3", Recent("Server2"));
    SetRecent("Server2", Recent("Server1"));
    SetRecent("Server1", server);
    // Each key against the newer ones as they stand now.
    for (int32_t older = 3; older > 0; --older)
        for (int32_t newer = older - 1; newer >= 0; --newer)
            if (Has(kRecentKeys[older]) && Has(kRecentKeys[newer]) && Recent(kRecentKeys[older]) == Recent(kRecentKeys[newer]))
            {
                DeleteRecent(kRecentKeys[older]);
                break;
            }
}

void LoginManager::TogoGame(StringRef account, StringRef password, uint32_t pt)
{
    Ref<L_AutoLoginbase> base = autoBase;
    Ref<gamenet::NetworkMgr> manager = gamenet::NetworkMgr::get_instance();
    if (!Exists(base) || manager.Get() == nullptr)
    {
        ovrinengine::Debug::LogError(String::New("no server to go into: the server list has not come"));
        return;
    }
    const int32_t server = base->curServer;
    RememberServer(server);
    gamedata::LocalData::get_instance()->ServerID = server;
    manager->AccType = 2;
    manager->Account = account;
    manager->PassWord = password;
    manager->_pf = pt;
    manager->_tokenKey = password;
    manager->_uid = account;
    const uint32_t port = base->port;
    GameSDKConfig::zoneId = server;
    GameSDKConfig::zoneName = Exists(base->lb_serverName) ? base->lb_serverName->get_text() : StringRef();
    if (manager->SetServer(base->ip, ButtonPort(port), gamenet::ServerType::Server_Game))
        manager->Reconnect(gamenet::ServerType::Server_Game);
}

void LoginManager::OnSaveAccout()
{
    LoginSay("SaveAccout");
    Ref<gamenet::NetworkMgr> manager = gamenet::NetworkMgr::get_instance();
    if (manager.Get() == nullptr)
        return;
    manager->SaveAccount();
}

}
