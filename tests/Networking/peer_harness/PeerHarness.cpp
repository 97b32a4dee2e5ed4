// One peer of the legacy multiplayer layer per process (the network manager is one per process),
// driven line by line on standard input, each answer ending with a line "ok" (or "error <why>").
// Between commands the peer keeps servicing its connection, as a player's frame loop would. Every
// wait is bounded.
//   NetworkPeerHarness [<bundle folder>]
// With a bundle written by WriteSampleDataFolder --networking the peer plays that level: the
// network manager and its player prefab are the data folder's; without one the prefab is made here.
// Commands:
//   prefab                  the player prefab: "prefab <name> observes <script class>"
//   server                  start a server on an ephemeral 127.0.0.1 port; answers "port <n>"
//   connect <port>          connect to 127.0.0.1:<port>; answers "player <id>" once initialised
//   instantiate             instantiate the player prefab here and everywhere; answers "view <id>"
//   move <dx> <dy> <dz> <n> move this peer's instantiated object by the step for n frames
//   say <text> <number>     call Say(text, number) on that object for everyone, buffered
//   pump <ms>               service the connection for ms milliseconds
//   loss <percent> <ms>     drop that share of arriving datagrams and delay every packet (set
//                           before server or connect)
//   proxy <port>            use the relay proxy at 127.0.0.1:<port> (set before server or connect)
//   nat <port>              use NAT punch-through with the facilitator at 127.0.0.1:<port> (set
//                           before server)
//   register <port> <type> <name> <comment...>
//                           register this server with the master server at 127.0.0.1:<port>;
//                           answers "registered <row ID>"
//   hostlist <port> <type>  the host list of the type from the master server at 127.0.0.1:<port>:
//                           one line "host <name> <players> <limit> <addresses> <port> <comment>
//                           <GUID>" per row, the addresses joined by commas
//   natconnect <guid>       connect to the server of the GUID through the facilitator (see nat);
//                           answers "player <id>" and "server <address>" once initialised
//   ping                    the round-trip time to 127.0.0.1 by the ping worker: "ping <ms>" (-1
//                           when there was no answer)
//   report                  the player table, the views with their positions, the calls received,
//                           and "backward <n>": how often a view's x was seen to move back
//   quit
// The player prefab (the level's, or the one made here) carries the script HarnessPlayer
// (HarnessScripts.tav), which its network view observes: the position travels through the script's
// OnSerializeNetworkView, and a call reaches the script's [RPC] Say, which keeps it as
// "rpc Say <text> <number> from <player>".

#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitPeer.h"
#include "Platform/System/LeakCheckOptions.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Networking/PingWorker.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Threads/MainThreadReleases.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "libtavrec/vm/String.h"
#include "tests/Networking/peer_harness/HarnessScripts.tav.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/ScriptedEngineStart.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// What the script runtime's start-up and its threads' attachment allocate is reachable only
// through the collector's heap, which the leak checker does not scan.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\n";
}
extern "C" const char* __lsan_default_options()
{
    return OVRIN_LSAN_DEFAULT_OPTIONS ":print_suppressions=0";
}

// The player's own start-up: every area registered, the scripting hooks (the calls' delivery to
// scripts among them) installed.
void ovrintest::StartEngineForTests()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    InitEngineRuntimeOnce();
    CreatePersistentManager();
    InitializeEngine();
}

namespace
{
const AssetGUID kHarnessPlayerPrefab{{0x50, 0x4c, 0x41, 0x59}};
std::vector<std::string> s_HarnessCalls;
int32_t s_HarnessOwnObject = 0;
// The first views' x as last seen, and how often it went back (the test moves objects forward).
constexpr uint32_t kHarnessWatchedViews = 4;
float s_HarnessLastX[kHarnessWatchedViews + 1] = {};
int s_HarnessBackward = 0;

// One frame of the connection, then the watched views' positions.
void HarnessFrame(NetworkManager& manager)
{
    manager.NetworkUpdate();
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
        master->NetworkUpdate();
    for (uint32_t id = 1; id <= kHarnessWatchedViews; ++id)
        if (NetworkView* view = manager.ViewIDToNetworkView(NetworkViewID::Allocated(id)))
        {
            const float x = view->GetGameObjectPtr()->FindTransform()->GetPosition().x;
            if (x < s_HarnessLastX[id])
                ++s_HarnessBackward;
            s_HarnessLastX[id] = x;
        }
}

void HarnessPump(NetworkManager& manager, uint64_t milliseconds)
{
    const uint64_t until = NetKitPeer::GetTime() + milliseconds;
    do
    {
        HarnessFrame(manager);
        NetKitPeer::Sleep(1);
    } while (NetKitPeer::GetTime() < until);
}

// The player prefab: a transform, the player script and a network view observing the script. Made
// in play (its view, of the zero ID, is never a target of anything).
GameObject& MakeHarnessPrefab()
{
    auto* script = CreateObjectFromCode<MonoScript>();
    script->SetScriptClassName("HarnessPlayer");
    script->SetAssemblyName("NetHarness.dll");
    script->AfterLoad(0);
    GameObject* prefab = CreateObjectFromCode<GameObject>();
    prefab->SetName("Player");
    prefab->AddComponentInternal(*CreateObjectFromCode<Transform>());
    auto* player = CreateObjectFromCode<MonoBehaviour>();
    player->SetScript(script);
    prefab->AddComponentInternal(*player);
    auto* view = CreateObjectFromCode<NetworkView>();
    prefab->AddComponentInternal(*view);
    prefab->Activate();
    view->SetObserved(player);
    return *prefab;
}

NetKitSystemAddress HarnessLoopback(unsigned port)
{
    NetKitSystemAddress address;
    NetKitSystemAddress::FromHost("127.0.0.1", uint16_t(port), address);
    return address;
}

// Pumps until done answers true, 10 s at most; answers done().
template <class Done> bool HarnessPumpUntil(NetworkManager& manager, Done done)
{
    const uint64_t deadline = NetKitPeer::GetTime() + 10000;
    while (!done() && NetKitPeer::GetTime() < deadline)
        HarnessPump(manager, 1);
    return done();
}

void HarnessPrintHost(const HostData& host)
{
    std::string addresses;
    for (const std::string& ip : host.IP)
        addresses += (addresses.empty() ? "" : ",") + ip;
    std::printf("host %s %d %d %s %d %s %s\n", host.gameName.c_str(), host.connectedPlayers, host.playerLimit,
                addresses.empty() ? "-" : addresses.c_str(), host.port, host.comment.c_str(), host.serverText.c_str());
}

// "prefab <name> observes <script class>" (the class "-" when the view observes no script).
void HarnessPrintPrefab(GameObject& prefab)
{
    const NetworkView* view = prefab.QueryComponent<NetworkView>();
    const auto* observed = view != nullptr ? ObjectCast<MonoBehaviour>(view->GetObserved()) : nullptr;
    const MonoScript* script = observed != nullptr ? observed->GetScript() : nullptr;
    std::printf("prefab %s observes %s\n", prefab.GetName(),
                script != nullptr ? script->GetScriptClassName().c_str() : "-");
}

// The level's network manager and its first prefab, or null with the error printed.
GameObject* HarnessLoadLevel(const std::string& bundle, NetworkManager*& manager)
{
    InitEngineRuntimeOnce();
    StartScriptingRuntime();
    // The global managers beyond the preloaded settings load with the graphics' start.
    if (!PlayerInitEngineNoGraphics(JoinPath(bundle, "Data"), bundle) || !PlayerInitEngineGraphics())
    {
        std::printf("error no player data in %s\n", bundle.c_str());
        return nullptr;
    }
    PlayerLoadFirstScene();
    manager = GetNetworkManagerPtr();
    GameObject* prefab = manager != nullptr && !manager->GetAssetToPrefab().empty()
                             ? manager->GetAssetToPrefab().begin()->second.Resolve()
                             : nullptr;
    if (prefab == nullptr)
        std::printf("error the level's network manager lists no prefab (written without --networking?)\n");
    return prefab;
}

// Left the way the player leaves a level: the engine's objects first, then the script runtime.
int HarnessLeaveLevel(int status)
{
    std::fflush(stdout);
    PreloadManager::Destroy();
    RunQueuedMainThreadReleases();
    CleanupEngine();
    StopScriptingRuntime();
    DestroyPersistentManager();
    ReleaseEngineRuntimeAtExit();
    return status;
}

void HarnessReport(NetworkManager& manager)
{
    for (const NetworkPlayerEntry& player : manager.GetPlayers())
        std::printf("player %d %s\n", player.playerID, player.address.ToString().c_str());
    // The views of allocated IDs in play (a miss is logged, and discarded).
    for (uint32_t id = 1; id < 200; ++id)
        if (NetworkView* view = manager.ViewIDToNetworkView(NetworkViewID::Allocated(id)))
        {
            const Vector3f position = view->GetGameObjectPtr()->FindTransform()->GetPosition();
            std::printf("view %u %.7f %.7f %.7f\n", id, double(position.x), double(position.y), double(position.z));
        }
    for (const std::string& call : s_HarnessCalls)
        std::printf("%s\n", call.c_str());
    std::printf("backward %d\n", s_HarnessBackward);
}
} // namespace

namespace netharness
{
void HarnessPlayer::Say(StringRef text, int32_t number, ovrinengine::NetworkMessageInfo info)
{
    const std::string said = text.Get() != nullptr ? tavrec::vm::String::ToUtf8(text.Get()) : std::string("null");
    s_HarnessCalls.push_back("rpc Say " + said + " " + std::to_string(number) + " from " +
                             std::to_string(info.get_sender().index));
}

void HarnessPlayer::OnSerializeNetworkView(Ref<ovrinengine::BitStream> stream, ovrinengine::NetworkMessageInfo)
{
    ovrinengine::Vector3 position = get_transform()->get_position();
    stream->Serialize(position);
    if (stream->get_isReading())
        get_transform()->set_position(position);
}
} // namespace netharness

int main(int argc, char** argv)
{
    SetPrintfHook(DiscardConsoleOutput);
    if (argc > 2 || (argc == 2 && argv[1][0] == '-'))
    {
        std::fprintf(stderr, "usage: NetworkPeerHarness [<bundle folder written by WriteSampleDataFolder "
                             "--networking>]\n");
        return 2;
    }
    const bool onLevel = argc == 2;
    NetworkManager* manager = nullptr;
    GameObject* levelPrefab = nullptr;
    if (onLevel)
    {
        levelPrefab = HarnessLoadLevel(argv[1], manager);
        if (levelPrefab == nullptr)
            return HarnessLeaveLevel(1);
    }
    else
    {
        // The network manager comes first: the scripts' RPC methods are registered with it as
        // their classes are read.
        ovrintest::StartEngineForTests();
        manager = CreateObjectFromCode<NetworkManager>();
        SetGameManagerSlot(kNetworkManagerSlot, manager);
        ovrintest::StartScriptedEngineOnce({"OvrinEngine", "NetHarness"});
    }
    manager->SetSendRate(1000.0f);
    GameObject& prefab = onLevel ? *levelPrefab : MakeHarnessPrefab();
    if (!onLevel)
        manager->AddAssetPrefab(kHarnessPlayerPrefab, &prefab);
    MasterServerInterface* master = GetMasterServerInterfacePtr();
    if (master == nullptr)
    {
        master = CreateObjectFromCode<MasterServerInterface>();
        SetGameManagerSlot(kMasterServerInterfaceSlot, master);
    }

    std::string pending;
    bool open = true;
    while (open)
    {
        const size_t end = pending.find('\n');
        if (end == std::string::npos)
        {
            pollfd input{STDIN_FILENO, POLLIN, 0};
            if (poll(&input, 1, 1) > 0)
            {
                char bytes[512];
                const ssize_t got = read(STDIN_FILENO, bytes, sizeof(bytes));
                if (got <= 0)
                    break;
                pending.append(bytes, size_t(got));
            }
            else
                HarnessFrame(*manager);
            continue;
        }
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "server")
        {
            if (!manager->StartServer(8, 0, "", "127.0.0.1"))
            {
                std::printf("error no server\n");
                continue;
            }
            // Behind the proxy the server is reachable once the proxy's relay service answers: a
            // client asking the proxy before that would find no server to relay to.
            const uint64_t deadline = NetKitPeer::GetTime() + 10000;
            while (manager->GetUseProxy() && manager->GetRelayPort() == 0 && NetKitPeer::GetTime() < deadline)
                HarnessPump(*manager, 1);
            if (manager->GetUseProxy() && manager->GetRelayPort() == 0)
                std::printf("error no relay service\n");
            else
                std::printf("port %u\nok\n", unsigned(manager->GetPort()));
        }
        else if (command == "connect")
        {
            unsigned port = 0;
            words >> port;
            manager->Connect("127.0.0.1", uint16_t(port), "");
            const uint64_t deadline = NetKitPeer::GetTime() + 10000;
            while (!manager->IsClient() && NetKitPeer::GetTime() < deadline)
                HarnessPump(*manager, 1);
            if (manager->IsClient())
                std::printf("player %d\nok\n", manager->GetPlayerID());
            else
                std::printf("error not connected\n");
        }
        else if (command == "instantiate")
        {
            GameObject* clone = manager->Instantiate(prefab, Vector3f(0, 0, 0), Quaternionf::identity, 0);
            NetworkView* view = clone != nullptr ? clone->QueryComponent<NetworkView>() : nullptr;
            if (view == nullptr)
            {
                std::printf("error not instantiated\n");
                continue;
            }
            s_HarnessOwnObject = clone->GetInstanceID();
            std::printf("view %u\nok\n", view->GetViewID().m_ID);
        }
        else if (command == "move")
        {
            float dx = 0, dy = 0, dz = 0;
            int frames = 0;
            words >> dx >> dy >> dz >> frames;
            GameObject* own = StillAlive<GameObject>(s_HarnessOwnObject);
            if (own == nullptr)
            {
                std::printf("error nothing to move\n");
                continue;
            }
            for (int i = 0; i < frames; ++i)
            {
                Transform* transform = own->FindTransform();
                transform->SetPosition(transform->GetPosition() + Vector3f(dx, dy, dz));
                HarnessPump(*manager, 2);
            }
            std::printf("ok\n");
        }
        else if (command == "say")
        {
            std::string text;
            int32_t number = 0;
            words >> text >> number;
            GameObject* own = StillAlive<GameObject>(s_HarnessOwnObject);
            NetworkView* view = own != nullptr ? own->QueryComponent<NetworkView>() : nullptr;
            if (view == nullptr)
            {
                std::printf("error no view\n");
                continue;
            }
            NetKitBitStream parameters;
            parameters.WriteString(text.data(), uint32_t(text.size()));
            parameters.Write(number);
            manager->SendRPC(*view, "Say", kRPCTargetAll | kRPCBuffered, -1, parameters.GetData(),
                             parameters.GetNumberOfBitsUsed());
            std::printf("ok\n");
        }
        else if (command == "pump")
        {
            unsigned milliseconds = 0;
            words >> milliseconds;
            HarnessPump(*manager, milliseconds);
            std::printf("ok\n");
        }
        else if (command == "loss")
        {
            float percent = 0;
            unsigned delay = 0;
            words >> percent >> delay;
            manager->GetPeer().SetSimulatedConditions(percent / 100.0f, delay);
            std::printf("ok\n");
        }
        else if (command == "proxy")
        {
            unsigned port = 0;
            words >> port;
            manager->SetUseProxy(true);
            manager->SetProxyAddress(HarnessLoopback(port));
            std::printf("ok\n");
        }
        else if (command == "nat")
        {
            unsigned port = 0;
            words >> port;
            manager->SetUseNat(true);
            manager->SetFacilitatorAddress(HarnessLoopback(port));
            std::printf("ok\n");
        }
        else if (command == "register")
        {
            unsigned port = 0;
            std::string type, name, comment;
            words >> port >> type >> name;
            std::getline(words >> std::ws, comment);
            master->SetMasterServerAddress(HarnessLoopback(port));
            master->RegisterHost(type, name, comment);
            if (HarnessPumpUntil(*manager, [&] { return master->GetRowID() != -1; }))
                std::printf("registered %d\nok\n", master->GetRowID());
            else
                std::printf("error not registered\n");
        }
        else if (command == "hostlist")
        {
            unsigned port = 0;
            std::string type;
            words >> port >> type;
            master->SetMasterServerAddress(HarnessLoopback(port));
            master->ClearHostList();
            master->QueryHostList(type);
            HarnessPumpUntil(*manager, [&] { return !master->IsQueryPending() && !master->GetHostList().empty(); });
            for (const HostData& host : master->GetHostList())
                HarnessPrintHost(host);
            std::printf("ok\n");
        }
        else if (command == "natconnect")
        {
            std::string guid;
            words >> guid;
            NetKitGUID target;
            target.g = std::strtoull(guid.c_str(), nullptr, 10);
            if (manager->ConnectThroughNat(target, "", "127.0.0.1") == 0 &&
                HarnessPumpUntil(*manager, [&] { return manager->IsClient(); }))
                std::printf("player %d\nserver %s\nok\n", manager->GetPlayerID(),
                            manager->GetServerAddress().ToString().c_str());
            else
                std::printf("error not connected\n");
        }
        else if (command == "ping")
        {
            auto* record = new PingTime("127.0.0.1");
            manager->QueuePing(*record);
            // Until the worker stored a time, or ended without one.
            HarnessPumpUntil(*manager, [&] {
                return record->IsDone() || (manager->GetQueuedPingCount() == 0 && !manager->IsPingWorkerRunning());
            });
            std::printf("ping %d\nok\n", record->GetTime());
            record->Release();
        }
        else if (command == "prefab")
        {
            HarnessPrintPrefab(prefab);
            std::printf("ok\n");
        }
        else if (command == "report")
        {
            HarnessReport(*manager);
            std::printf("ok\n");
        }
        else if (command == "quit")
            open = false;
        else
            std::printf("error unknown command %s\n", command.c_str());
        std::fflush(stdout);
    }
    std::fflush(stdout);
    manager->Disconnect(100);
    if (onLevel)
        return HarnessLeaveLevel(0);
    MonoScript* script = prefab.QueryComponent<MonoBehaviour>()->GetScript();
    DestroyObjectImmediate(&prefab);
    DestroyObjectImmediate(script);
    return 0;
}
