// A room update pushed to a room's three clients, as the double pushes a member's readiness
// (RoomPlayer, 176) to every member: from the server's send on three loopback connections to each
// client's redraw. A client reads the frame into the game's receive ring (as its socket's receive
// does), the ring's frame reader hands it to the hall's answer handler, which merges it into the
// room and redraws the room view's six seats, then the player's headless frame draws it; the
// client answers one byte when done. The peer is a plain echo over the same sockets: each client
// reads the frame with recv and sends it back. One process holds the three clients' ends and the
// server's, so both sides run the same system calls in the same order (goal: at most 2).

#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Room.tav.h"
#include "Game/Msg/Classes/RoomPlayer.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/BattleMode/UITeamPVP.tav.h"
#include "Game/UI/BattleMode/UITeamPvpInRoom.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "bench/Game/BenchObjects.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"
#include "bench/Support/KitBenchStart.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
namespace engine = ovrinengine;
using gamebench::AddTo;
using gamebench::Child;
using tavrec::vm::New;
using tavrec::vm::Ref;

constexpr float kFrameSeconds = 1.0f / 30.0f;
constexpr int kClients = 3;
// Updates a timed run pushes: the second member's readiness toggled each time.
constexpr int kUpdates = 200;
constexpr uint32_t kOwner = 10001, kMember = 10002;

Ref<msg::RoomPlayer> Member(uint32_t id, const char* name, uint32_t slot, uint32_t ready)
{
    auto player = New<msg::RoomPlayer>();
    player->set_PlayerId(id);
    player->set_Name(tavrec::vm::String::New(name));
    player->set_Lv(30 + slot);
    player->set_Camp(1);
    player->set_Team(1);
    player->set_Slot(slot);
    player->set_Ready(ready);
    player->set_FightScore(18000 + 1000 * slot);
    return player;
}

void SendAll(int fd, const uint8_t* bytes, size_t size)
{
    while (size > 0)
    {
        const ssize_t sent = send(fd, bytes, size, 0);
        if (sent <= 0)
            return;
        bytes += sent, size -= size_t(sent);
    }
}

bool ReceiveAll(int fd, uint8_t* into, size_t size)
{
    return recv(fd, into, size, MSG_WAITALL) == ssize_t(size);
}

// Three connected loopback pairs: the server's ends and the clients', without Nagle's delay.
struct Connections
{
    std::array<int, kClients> server{-1, -1, -1}, client{-1, -1, -1};

    Connections()
    {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, kClients) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        {
            close(listener);
            return;
        }
        for (int i = 0; i < kClients; ++i)
        {
            client[i] = socket(AF_INET, SOCK_STREAM, 0);
            if (connect(client[i], reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                break;
            server[i] = accept(listener, nullptr, nullptr);
            const int on = 1;
            setsockopt(client[i], IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            setsockopt(server[i], IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        }
        close(listener);
    }
    ~Connections()
    {
        for (int i = 0; i < kClients; ++i)
        {
            if (server[i] >= 0)
                close(server[i]);
            if (client[i] >= 0)
                close(client[i]);
        }
    }
    bool Made() const { return server[kClients - 1] >= 0 && client[kClients - 1] >= 0; }
};

// The hall with its room view (six seats, their labels and marks) in a room of three, Ash's, seen
// from Ash's client; each client's receive ring delivers to the hall's answer handler.
struct RoomScene
{
    tavrec::gc::ScannedVector<engine::Object*> made;
    tavrec::gc::Root<gameui::UITeamPVP> hall;
    tavrec::gc::Root<engine::Font> font;
    tavrec::gc::ScannedVector<pelloran::wexa::WexaSocket*> rings;
    // Each update's frame (4-byte head and body), and the managed array a client reads it into.
    std::vector<std::vector<uint8_t>> frames;
    tavrec::gc::Root<tavrec::vm::ArrayOf<uint8_t>> received;

    RoomScene()
    {
        StartKitForBench(OVRIN_SHADER_FOLDER, {"UIKit.dll", "BoneKit.dll", "TweenKit.dll", "Game.dll"});
        GetTimeManager().SetFixedFrameStep(kFrameSeconds);
        gamelogin::Debuger::EnableLog = false;
        font = KitBenchFont(made).Get();
        if (GetRenderManagerPtr() == nullptr)
            InitRenderManager();
        RenderManagerInstance().SetWindowRect(Rectf(0, 0, 960, 640));
        auto eye = New<engine::GameObject>(tavrec::vm::String::New("UI Camera"));
        made.push_back(eye.Get());
        Ref<engine::Camera> camera = AddTo<engine::Camera>(eye);
        camera->set_orthographic(true);
        camera->set_orthographicSize(320.0f);
        eye->get_transform()->set_position(engine::Vector3{0.0f, 0.0f, -10.0f});

        auto own = New<msg::PlayerData>();
        own->set_PlayerId(kOwner);
        gameui::UIGlobal::playerdata = own;
        auto screen = New<engine::GameObject>(tavrec::vm::String::New("TeamPVP"));
        made.push_back(screen.Get());
        AddTo<uikit::UIPanel>(screen);
        auto label = [&](Ref<engine::GameObject> parent, const char* name) {
            Ref<uikit::UILabel> widget = AddTo<uikit::UILabel>(Child(name, parent));
            widget->set_trueTypeFont(font.Get());
            widget->set_fontSize(20);
            widget->set_width(140), widget->set_height(24);
            return widget;
        };
        hall = AddTo<gameui::UITeamPVP>(screen).Get();
        auto roomGo = Child("Room", screen);
        Ref<gameui::UITeamPvpInRoom> view = AddTo<gameui::UITeamPvpInRoom>(roomGo);
        view->lb_ready = label(roomGo, "Ready").Get();
        view->lb_roomName = label(roomGo, "RoomName").Get();
        for (int team = 1; team <= 2; ++team)
            for (int slot = 1; slot <= 3; ++slot)
            {
                auto seatGo = Child(("seat_" + std::to_string(team) + "_" + std::to_string(slot)).c_str(), roomGo);
                seatGo->get_transform()->set_localPosition(engine::Vector3{float(team) * 400.0f - 600.0f, float(2 - slot) * 120.0f, 0.0f});
                Ref<gameui::UITeamPvpRoomPlayerMsg> seat = AddTo<gameui::UITeamPvpRoomPlayerMsg>(seatGo);
                seat->lb_name = label(seatGo, "Name").Get();
                seat->lb_lv = label(seatGo, "Lv").Get();
                seat->lb_fight = label(seatGo, "Fight").Get();
                seat->lb_camp = label(seatGo, "Camp").Get();
                seat->lb_emtyLabel = label(seatGo, "Empty").Get();
                seat->go_master = label(seatGo, "Master")->get_gameObject();
                seat->go_ready = label(seatGo, "ReadyMark")->get_gameObject();
                seat->go_emtyBg = Child("EmptyBg", seatGo);
                seat->slot = slot;
                seat->team = team;
                view->players->Add(seat);
            }
        hall->ui_inRoom = view.Get();
        auto room = New<msg::Room>();
        room->set_Id(10);
        room->set_Name(tavrec::vm::String::New("Ash的房间"));
        room->set_Type(1);
        room->set_MaxNum(3);
        room->set_Owner(kOwner);
        auto players = New<tavrec::vm::corlib::List<Ref<msg::RoomPlayer>>>();
        players->Add(Member(kOwner, "Ash", 1, 0));
        players->Add(Member(kMember, "Birch", 2, 0));
        players->Add(Member(10003, "Cedar", 3, 1));
        room->set_Players(players);
        hall->curRoom = room;
        hall->selfPlayer = players->Get(0);
        view->Init();

        for (int i = 0; i < kClients; ++i)
        {
            auto ring = New<pelloran::wexa::WexaSocket>();
            ring->AddPacketProcs(pelloran::wexa::PacketProc::New<&gameui::UITeamPVP::AnsNetWork>(hall.Get()));
            rings.push_back(ring.Get());
        }
        for (uint32_t ready : {1u, 0u})
        {
            Ref<tavrec::vm::ArrayOf<uint8_t>> body = msg::RoomPlayer::SerializeToBytes(Member(kMember, "Birch", 2, ready));
            const size_t size = size_t(body->Length());
            std::vector<uint8_t> frame = {uint8_t((size + 2) >> 8), uint8_t(size + 2), 0, 176};
            frame.insert(frame.end(), body->Data(), body->Data() + size);
            frames.push_back(frame);
        }
        received = tavrec::vm::ArrayOf<uint8_t>::New(int32_t(frames[0].size())).Get();
        for (int i = 0; i < 4; ++i)
            KitBenchPlayerFrame();
    }
    ~RoomScene()
    {
        gameui::UIGlobal::playerdata = nullptr;
        for (size_t i = made.size(); i > 0; --i)
            engine::Object::DestroyImmediate(made[i - 1]);
        // What the screens' scripts destroyed or invoked as they went: left, the next benchmark's
        // first frame would run it.
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
    }
};

// Every update: the server's three sends, then each client reads, dispatches and redraws, and
// answers; the server reads the three answers.
[[gnu::noinline]] void PushThroughTheGame(RoomScene& scene, const Connections& sockets)
{
    uint8_t done = 1;
    for (int update = 0; update < kUpdates; ++update)
    {
        const std::vector<uint8_t>& frame = scene.frames[size_t(update % 2)];
        for (int fd : sockets.server)
            SendAll(fd, frame.data(), frame.size());
        for (int i = 0; i < kClients; ++i)
        {
            if (!ReceiveAll(sockets.client[i], scene.received->Data(), frame.size()))
                return;
            scene.rings[size_t(i)]->AddRecvData(scene.received.Get(), int32_t(frame.size()));
            scene.rings[size_t(i)]->ReadFrames(nullptr);
            KitBenchPlayerFrame();
            SendAll(sockets.client[i], &done, 1);
        }
        for (int fd : sockets.server)
            ReceiveAll(fd, &done, 1);
    }
    GetDelayedCallManager().Update(kRunDynamicFrameRate);
}

// What a user writes to carry the same frames to the same clients: each reads the frame with recv
// and sends it back, the server reads the three echoes.
[[gnu::noinline]] void EchoOverTheSameSockets(RoomScene& scene, const Connections& sockets)
{
    GlibcVector<uint8_t> bytes(scene.frames[0].size());
    for (int update = 0; update < kUpdates; ++update)
    {
        const std::vector<uint8_t>& frame = scene.frames[size_t(update % 2)];
        for (int fd : sockets.server)
            SendAll(fd, frame.data(), frame.size());
        for (int fd : sockets.client)
        {
            if (!ReceiveAll(fd, bytes.data(), frame.size()))
                return;
            SendAll(fd, bytes.data(), frame.size());
        }
        for (int fd : sockets.server)
            ReceiveAll(fd, bytes.data(), frame.size());
    }
    KeepValue(bytes[3]);
}

void BM_RoomUpdatePushedToThreeClients_VsPlainEcho(benchmark::State& state)
{
    RoomScene scene;
    const Connections sockets;
    if (!sockets.Made())
    {
        state.SkipWithError("no loopback connections");
        return;
    }
    // Both frames are the same size, so one read buffer holds either.
    if (scene.frames[0].size() != scene.frames[1].size())
    {
        state.SkipWithError("the two updates differ in size");
        return;
    }
    PushThroughTheGame(scene, sockets);
    // The last update (readiness 0) reached the seat: the hall merged it and the view redrew it.
    Ref<msg::RoomPlayer> birch = scene.hall->curRoom->get_Players()->Get(1);
    if (birch->get_Ready() != 0 || scene.hall->ui_inRoom->players->Get(1)->curRp.Get() != birch.Get())
    {
        state.SkipWithError("the update did not reach the room view");
        return;
    }
    PairedSideBySide(
        state, 5, double(kUpdates * kClients), 2.0, [&] { PushThroughTheGame(scene, sockets); },
        [&] { EchoOverTheSameSockets(scene, sockets); });
}
BENCHMARK(BM_RoomUpdatePushedToThreeClients_VsPlainEcho)->Unit(benchmark::kMillisecond);
}
