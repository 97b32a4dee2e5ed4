// The socket client end to end: the input's first byte picks the chunk size, the rest arrives as
// received chunks; the frame reader cuts them and the socket delivers every frame to the game's
// registered handler (the sign-in's, which reads the gate's server list and the login answer and
// moves the connection manager to the chosen server). No input may crash; a framing error ends
// the input, as it ends the connection. The bodies of every other message class are the
// message targets' (Msg).
// Slow per input by nature (about thirteen thousand a second): every frame allocates its body and
// a stream for the handler, whose message decode of a bad body fails with a managed exception, a
// server list moves the manager to another server, and libFuzzer clears and scans around each
// input the 125,000 coverage counters of the assemblies linked (each one's registration reaches
// all its classes: the game's, the engine's, the class library's).

#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/Sample/SampleGame.tav.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Runtime.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The runtime's start-up and its metadata stay for the process in the collector's heap, which the
// leak checker does not scan.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\nleak:tavrec::vm::MetadataCache::\n";
}

namespace
{
using namespace tavrec::vm;

// The engine's halves of what the handler and the manager call belong to the player: the log
// goes nowhere, the behaviours have no native object.
void DiscardLog(int32_t, TavrecString*, ovrinengine::Object*) {}
void NoBehaviourCtor(ovrinengine::MonoBehaviour*) {}
// Without a native object each behaviour compares equal to null, as a destroyed one does in the
// player (the sign-in asks after a login answer whether it still exists). Left unregistered, the
// call raised a NotSupportedException the player never raises, at every accepted login.
bool CompareWithoutNativeObjects(ovrinengine::Object* lhs, ovrinengine::Object* rhs)
{
    return lhs == rhs || lhs == nullptr || rhs == nullptr;
}

struct Client
{
    tavrec::gc::Root<pelloran::wexa::WexaSocket> socket;
    tavrec::gc::Root<gamenet::NetworkMgr> manager;
    tavrec::gc::Root<samplegame::SampleSignIn> signIn;
};

const Client& StartOnce()
{
    static const Client client = [] {
        Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        InternalCalls::Add("OvrinEngine.Debug::Internal_Log(System.Int32,System.String,OvrinEngine.Object)",
                           reinterpret_cast<const void*>(&DiscardLog));
        InternalCalls::Add("OvrinEngine.MonoBehaviour::.ctor()", reinterpret_cast<const void*>(&NoBehaviourCtor));
        InternalCalls::Add("OvrinEngine.Object::CompareBaseObjectsInternal(OvrinEngine.Object,OvrinEngine.Object)",
                           reinterpret_cast<const void*>(&CompareWithoutNativeObjects));
        Runtime::ExpectAssemblies({"Game", "SampleGame"});
        Client made;
        // One socket for the process, emptied before each input (a new one clears two 8 MiB rings).
        made.socket = New<pelloran::wexa::WexaSocket>().Get();
        gamenet::NetworkMgr::sock = made.socket.Get();
        made.manager = New<gamenet::NetworkMgr>().Get();
        made.manager->Awake();
        made.signIn = New<samplegame::SampleSignIn>().Get();
        made.signIn->Start();
        return made;
    }();
    return client;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Client& client = StartOnce();
    if (size < 1)
        return 0;
    pelloran::wexa::WexaSocket* socket = client.socket.Get();
    socket->Reset();
    const size_t chunk = size_t(data[0] % 64) + 1;
    auto buffer = ArrayOf<uint8_t>::New(int32_t(chunk));
    for (size_t at = 1; at < size; at += chunk)
    {
        const size_t count = std::min(chunk, size - at);
        std::memcpy(buffer->Data(), data + at, count);
        if (socket->AddRecvData(buffer, int32_t(count)) != int32_t(count))
            std::abort();
        // The handler may close the connection (a reconnect): the reader then delivers nothing more.
        if (!socket->ReadFrames(nullptr))
            break;
    }
    return 0;
}
