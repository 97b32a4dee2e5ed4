// The network client's paths against what a user would otherwise write, side by side:
// - the byte ring: 4,096-byte chunks put and popped through the 8 MiB ring against memcpy into and
//   out of a plain buffer (goal <= 1.5);
// - a 10 MB loopback burst of frames of 20 to 51,200 bytes, received on the socket client's pool
//   thread and delivered by its pump to a handler that only counts, against a blocking recv loop
//   that splits the same bytes into frames for a counting function (goal <= 1.5);
// - a chat request built, encoded, framed as Base64 and queued, against libprotobuf's Chat,
//   OpenSSL's EVP_EncodeBlock and a copy into a send buffer (goal <= 1.5).
// The peers' functions are out of the optimiser's reach (noinline) and use glibc's heap.

#include "bench/Support/BenchRatio.h"

#include "Game/Login/Debuger.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "bench/Net/NetBenchSupport.tav.h"
#include "bench/Support/GlibcAllocator.h"
#include "libtavrec/vm/Runtime.h"

#include "msg.pb.h"

#include <openssl/evp.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace tavrec::vm;
using gamenet::NetworkMgr;
using pelloran::wexa::PacketProc;
using pelloran::wexa::Sockbuff;
using pelloran::wexa::WexaSocket;

void netbench::CountingHandler::OnPacket(int32_t, Ref<corlib::Stream>)
{
    ++frames;
}

namespace
{
void StartRuntimeOnce()
{
    static bool started = [] {
        Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        Runtime::ExpectAssemblies({"Game", "NetBenchSupport"});
        // The shipped default: the network client's log is off.
        gamelogin::Debuger::EnableLog = false;
        return true;
    }();
    (void)started;
}

// ---- The ring ----

[[gnu::noinline]] void PeerPutPop(std::vector<uint8_t>& ring, size_t& at, const uint8_t* in, uint8_t* out, size_t size)
{
    std::memcpy(ring.data() + at, in, size);
    std::memcpy(out, ring.data() + at, size);
    at = (at + size) % ring.size();
}

void BM_SockbuffPutPop_VsMemcpy(benchmark::State& state)
{
    StartRuntimeOnce();
    constexpr int32_t kChunk = WexaSocket::kChunkSize;
    auto ring = New<Sockbuff>();
    auto in = ArrayOf<uint8_t>::New(kChunk);
    auto out = ArrayOf<uint8_t>::New(kChunk);
    std::memset(in->Data(), 0x5a, size_t(kChunk));
    // One byte in first, so that chunks wrap at the ring's end.
    ring->Put(in, 1);
    std::vector<uint8_t> peerRing(static_cast<size_t>(WexaSocket::kRingSize));
    std::vector<uint8_t> peerIn(size_t(kChunk), 0x5a);
    std::vector<uint8_t> peerOut(static_cast<size_t>(kChunk));
    size_t at = 0;
    SideBySide(
        state, 512, 1.5,
        [&] {
            ring->Put(in, kChunk);
            ring->Pop(out, kChunk, false);
            KeepValue(out->Data()[0]);
        },
        [&] {
            PeerPutPop(peerRing, at, peerIn.data(), peerOut.data(), size_t(kChunk));
            KeepValue(peerOut[0]);
        });
    state.SetBytesProcessed(int64_t(state.iterations()) * 512 * kChunk);
}
BENCHMARK(BM_SockbuffPutPop_VsMemcpy);

// ---- The burst ----

constexpr int kFrameId = 9;

// Frames of 20 to 51,200 bytes (length and id included in the 20), 10 MB in all.
struct Burst
{
    std::vector<uint8_t> bytes;
    int64_t frames = 0;
};

const Burst& TheBurst()
{
    static const Burst burst = [] {
        Burst made;
        std::mt19937 random(76);
        std::uniform_int_distribution<int> length(18, WexaSocket::kMaxFrame);
        while (made.bytes.size() < 10u * 1000 * 1000)
        {
            const int n = length(random);
            made.bytes.push_back(uint8_t(n >> 8));
            made.bytes.push_back(uint8_t(n));
            made.bytes.push_back(0);
            made.bytes.push_back(kFrameId);
            made.bytes.insert(made.bytes.end(), size_t(n - 2), uint8_t(made.frames % 251));
            ++made.frames;
        }
        return made;
    }();
    return burst;
}

// A loopback listener whose one accepted client gets the burst; it closes after the client (a
// close of the server's own would end the client's connection before its pump delivered all).
class BurstServer
{
public:
    BurstServer()
    {
        m_Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        bind(m_Listener, reinterpret_cast<sockaddr*>(&address), length);
        listen(m_Listener, 1);
        getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] {
            const int client = accept(m_Listener, nullptr, nullptr);
            const std::vector<uint8_t>& bytes = TheBurst().bytes;
            for (size_t sent = 0; client >= 0 && sent < bytes.size();)
            {
                const ssize_t wrote = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (wrote <= 0)
                    break;
                sent += size_t(wrote);
            }
            uint8_t drain[256];
            while (client >= 0 && recv(client, drain, sizeof(drain), 0) > 0)
            {
            }
            if (client >= 0)
                close(client);
        });
    }
    ~BurstServer()
    {
        m_Thread.join();
        close(m_Listener);
    }
    int Port() const { return m_Port; }

private:
    int m_Listener = -1;
    int m_Port = 0;
    std::thread m_Thread;
};

// What a user would write: a blocking recv loop that splits the stream into frames.
[[gnu::noinline]] void PeerHandle(int id, const uint8_t* body, size_t size, int64_t& frames)
{
    KeepValue(id);
    KeepValue(body);
    KeepValue(size);
    ++frames;
}

[[gnu::noinline]] int64_t PeerReceiveBurst(int port, int64_t expected)
{
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return 0;
    GlibcVector<uint8_t> pending;
    GlibcVector<uint8_t> chunk(65536);
    size_t start = 0;
    int64_t frames = 0;
    while (frames < expected)
    {
        const ssize_t got = recv(client, chunk.data(), chunk.size(), 0);
        if (got <= 0)
            break;
        pending.insert(pending.end(), chunk.begin(), chunk.begin() + got);
        while (pending.size() - start >= 2)
        {
            const size_t n = size_t(pending[start]) << 8 | pending[start + 1];
            if (pending.size() - start < n + 2)
                break;
            PeerHandle(int(pending[start + 2]) << 8 | pending[start + 3], pending.data() + start + 4, n - 2, frames);
            start += n + 2;
        }
        if (start > pending.size() / 2)
        {
            pending.erase(pending.begin(), pending.begin() + long(start));
            start = 0;
        }
    }
    close(client);
    return frames;
}

void BM_LoopbackBurstDecoded_VsRecvAndSplit(benchmark::State& state)
{
    StartRuntimeOnce();
    const Burst& burst = TheBurst();
    Ref<WexaSocket> sock = NetworkMgr::sock;
    auto handler = New<netbench::CountingHandler>();
    sock->AddPacketProcs(PacketProc::New<&netbench::CountingHandler::OnPacket>(handler));
    auto address = tavrec::vm::system::IPAddress::Parse(String::New("127.0.0.1"));
    PairedSideBySide(
        state, 3, double(burst.bytes.size()), 1.5,
        [&] {
            BurstServer server;
            handler->frames = 0;
            sock->SetIPEP(New<tavrec::vm::system::IPEndPoint>(address, server.Port()));
            sock->Connect();
            // The pump starts once the connect has completed, as the connection manager's does.
            while (!sock->IsConnected())
                std::this_thread::yield();
            // A pump per frame of the game loop, the pool thread running in between.
            while (handler->frames < burst.frames && sock->IsConnected())
            {
                sock->Proc();
                std::this_thread::yield();
            }
            sock->CloseSocket(false);
        },
        [&] {
            BurstServer server;
            KeepValue(PeerReceiveBurst(server.Port(), burst.frames));
        });
    // The game's connection outlives the benchmark: left, the handler would take every later frame.
    sock->DelPacketProcs(PacketProc::New<&netbench::CountingHandler::OnPacket>(handler));
    state.counters["frames"] = double(burst.frames);
}
BENCHMARK(BM_LoopbackBurstDecoded_VsRecvAndSplit)->Iterations(2)->UseRealTime();

// ---- The request ----

[[gnu::noinline]] void PeerChatRequest(std::vector<uint8_t>& sendBuffer, size_t& used, uint32_t type, const std::string& content,
                                       const std::string& name)
{
    Msg::Chat chat;
    chat.set_type(type);
    chat.set_content(content);
    chat.set_tname(name);
    uint8_t body[768];
    const auto bodyLength = int(chat.ByteSizeLong());
    chat.SerializeToArray(body, bodyLength);
    uint8_t frame[1024];
    const int length = EVP_EncodeBlock(frame + 4, body, bodyLength);
    frame[0] = uint8_t(length >> 8);
    frame[1] = uint8_t(length);
    frame[2] = 0;
    frame[3] = 82;
    if (used + size_t(length) + 4 > sendBuffer.size())
        used = 0;
    std::memcpy(sendBuffer.data() + used, frame, size_t(length) + 4);
    used += size_t(length) + 4;
}

void BM_ChatRequestBuiltAndFramed_VsLibprotobufAndEVPEncodeBlock(benchmark::State& state)
{
    StartRuntimeOnce();
    Ref<WexaSocket> sock = NetworkMgr::sock;
    sock->Reset();
    Ref<networksendhandler::SendHandler> sender = NetworkMgr::m_pSend;
    const std::string content = "Anyone up for the boss at eight? Bring potions.";
    const std::string name = "Lantern";
    StringRef contentText = String::New(content.c_str());
    StringRef nameText = String::New(name.c_str());
    std::vector<uint8_t> peerBuffer(static_cast<size_t>(WexaSocket::kRingSize));
    size_t used = 0;
    int sent = 0;
    SideBySide(
        state, 256, 1.5,
        [&] {
            sender->SEND_CG_REQ_CHAT(1u, contentText, nameText);
            // The ring is emptied now and then, as the pump would write it out.
            if (++sent % 65536 == 0)
                sock->Reset();
        },
        [&] { PeerChatRequest(peerBuffer, used, 1u, content, name); });
    sock->Reset();
}
BENCHMARK(BM_ChatRequestBuiltAndFramed_VsLibprotobufAndEVPEncodeBlock);
}
