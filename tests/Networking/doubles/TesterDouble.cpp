// A connection tester for the tests: answers a NAT type request (107) with the code it is told
// (108), and a public-address request (253, the asker's game port) by connecting to that port of
// 127.0.0.1 from its own address, by answering 254, or not at all. Bound to an ephemeral 127.0.0.1
// port, which it prints as "port <n>"; then it reads commands line by line from standard input,
// each answer ending with "ok" (or "error <why>"):
//   nattype <n>     the code the next NAT type answers give, or "silent" (no answer)
//   public <mode>   "connect" (the default), "answer" (254) or "silent"
//   quit

#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitMessageIDs.h"
#include "Platform/NetKit/NetKitPeer.h"
#include "tests/Networking/doubles/DoubleLoop.h"

#include <sstream>
#include <string>

namespace
{
constexpr uint8_t kTesterPublicAddressRequest = 253;
constexpr uint8_t kTesterPublicAddressAnswer = 254;

struct TesterState
{
    NetKitPeer peer;
    std::string natType = "0";
    std::string publicMode = "connect";
};

void TesterHandle(TesterState& state, const NetKitPacket& packet)
{
    const uint8_t id = packet.data[0];
    NetKitBitStream answer;
    if (id == kNetKitNatTypeDetectionRequest && state.natType != "silent")
    {
        answer.Write(uint8_t(kNetKitNatTypeDetectionResult));
        answer.Write(uint8_t(std::stoi(state.natType)));
    }
    else if (id == kTesterPublicAddressRequest && state.publicMode != "silent")
    {
        NetKitBitStream stream(packet.data + 1, packet.length - 1);
        int32_t port = 0;
        if (!stream.Read(port))
            return;
        if (state.publicMode == "connect")
        {
            state.peer.Connect("127.0.0.1", uint16_t(port), "", 0);
            return;
        }
        answer.Write(kTesterPublicAddressAnswer);
    }
    else
        return;
    state.peer.Send(answer, kNetKitHighPriority, kNetKitReliableOrdered, 0, packet.systemAddress, false);
}

void TesterService(TesterState& state)
{
    while (NetKitPacket* packet = state.peer.Receive())
    {
        TesterHandle(state, *packet);
        state.peer.DeallocatePacket(packet);
    }
}

bool TesterCommand(TesterState& state, const std::string& text)
{
    std::istringstream words(text);
    std::string command;
    words >> command;
    if (command == "quit")
        return false;
    if (command == "nattype")
        words >> state.natType;
    else if (command == "public")
        words >> state.publicMode;
    else
        return DoubleUnknownCommand(command);
    return DoubleOk();
}
} // namespace

int main()
{
    TesterState state;
    return RunDouble(
        state.peer, [&] { TesterService(state); },
        [&](const std::string& line) { return TesterCommand(state, line); });
}
