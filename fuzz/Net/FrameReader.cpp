// The frame reader over any bytes: the input's first byte picks the chunk size, the rest is the
// received stream. After every chunk is appended and read, the bytes left in the ring must be
// exactly those a plain reference splitter has not cut into frames yet, and a framing error must
// come with the chunk in which the splitter meets a length outside 2 to 51,200. (No handler is
// registered, so that the bytes left can be compared: ClientAnswers delivers to the game's.)
// Slow per input by nature (25 to 30 thousand a second): an input arrives in chunks of as little as
// a byte, each taking the socket's monitor at least three times (the append, each frame, the size
// the check asks), and libFuzzer clears and scans around each input the 125,000 coverage counters
// of the assemblies linked (each one's registration reaches all its classes).

#include "Game/Net/WexaSocket.tav.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/Runtime.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// The runtime's start-up and its metadata stay for the process in the collector's heap, which the
// leak checker does not scan.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\nleak:tavrec::vm::MetadataCache::\n";
}

namespace
{
// Bytes of the stream's start that whole frames take, stopping at a length outside 2 to 51,200
// (bad is then set). It goes on from at, what whole frames took of fewer bytes: a walk from the
// start after every chunk made each input quadratic in its length.
size_t ConsumedByFrames(const std::string& stream, size_t available, size_t at, bool& bad)
{
    bad = false;
    while (available - at >= 2)
    {
        const size_t length = size_t(uint8_t(stream[at])) << 8 | uint8_t(stream[at + 1]);
        if (length < 2 || length > 51200)
        {
            bad = true;
            break;
        }
        if (available - at < length + 2)
            break;
        at += length + 2;
    }
    return at;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tavrec::vm;
    // One socket for the process, emptied before each input: a new one clears two 8 MiB rings,
    // which took nearly all of each input's time.
    static tavrec::gc::Root<pelloran::wexa::WexaSocket> s_Socket = [] {
        Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        Runtime::ExpectAssemblies({"Game"});
        return New<pelloran::wexa::WexaSocket>().Get();
    }();
    if (size < 1)
        return 0;
    const size_t chunk = size_t(data[0] % 64) + 1;
    const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);
    pelloran::wexa::WexaSocket* socket = s_Socket.Get();
    socket->Reset();
    auto buffer = ArrayOf<uint8_t>::New(int32_t(chunk));
    size_t consumed = 0;
    for (size_t at = 0; at < stream.size(); at += chunk)
    {
        const size_t count = std::min(chunk, stream.size() - at);
        std::memcpy(buffer->Data(), stream.data() + at, count);
        if (socket->AddRecvData(buffer, int32_t(count)) != int32_t(count))
            std::abort();
        const bool framingError = !socket->ReadFrames(nullptr);
        bool bad = false;
        consumed = ConsumedByFrames(stream, at + count, consumed, bad);
        if (framingError != bad || size_t(socket->GetRecvBufSize()) != at + count - consumed)
            std::abort();
        if (bad)
            break;
    }
    return 0;
}
