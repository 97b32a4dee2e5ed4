// A NAT facilitator for the tests: introduces a client that asks for a target GUID (67) to that
// target and the target to it (68), or gives the outcome it is told to. Bound to an ephemeral
// 127.0.0.1 port, which it prints as "port <n>"; then it reads commands line by line from standard
// input, each answer ending with "ok" (or "error <why>"), servicing its peer between them:
//   outcome <n>   how the next requests end: 74 (introduce, the default), 69 (target not
//                 connected), 71 (connection to the target lost), 73 (the attempt failed, told to
//                 both sides), or "silent" (no answer)
//   requests      "requests <n>": the punch-through requests received so far
//   clients       "clients <n>": the systems connected now
//   kick          close every connection, telling each side
//   quit

#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitMessageIDs.h"
#include "Platform/NetKit/NetKitPeer.h"
#include "tests/Networking/doubles/DoubleLoop.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace
{
struct FacilitatorState
{
    NetKitPeer peer;
    std::map<uint64_t, NetKitSystemAddress> connected; // by GUID
    std::string outcome = "74";
    int requests = 0;
};

void FacilitatorSend(FacilitatorState& state, const NetKitBitStream& stream, const NetKitSystemAddress& to)
{
    state.peer.Send(stream, kNetKitHighPriority, kNetKitReliableOrdered, 0, to, false);
}

void Introduce(FacilitatorState& state, const NetKitSystemAddress& to, const NetKitSystemAddress& other,
               uint64_t otherGUID, bool asked)
{
    NetKitBitStream message;
    message.Write(uint8_t(kNetKitNatIntroduction));
    message.Write(other);
    message.Write(otherGUID);
    message.Write(uint8_t(asked ? 1 : 0));
    FacilitatorSend(state, message, to);
}

void HandleRequest(FacilitatorState& state, const NetKitPacket& packet)
{
    NetKitBitStream stream(packet.data + 1, packet.length - 1);
    uint64_t target = 0;
    if (!stream.Read(target))
        return;
    ++state.requests;
    const auto found = state.connected.find(target);
    NetKitBitStream answer;
    if (state.outcome == "silent")
        return;
    if (state.outcome == "69" || state.outcome == "71" ||
        (state.outcome == "74" && found == state.connected.end()))
    {
        answer.Write(
            uint8_t(state.outcome == "71" ? kNetKitNatConnectionToTargetLost : kNetKitNatTargetNotConnected));
        answer.Write(target);
        FacilitatorSend(state, answer, packet.systemAddress);
        return;
    }
    if (state.outcome == "73")
    {
        answer.Write(uint8_t(kNetKitNatPunchthroughFailed));
        answer.WriteBit(true);
        FacilitatorSend(state, answer, packet.systemAddress);
        if (found != state.connected.end())
        {
            NetKitBitStream other;
            other.Write(uint8_t(kNetKitNatPunchthroughFailed));
            other.WriteBit(false);
            FacilitatorSend(state, other, found->second);
        }
        return;
    }
    Introduce(state, packet.systemAddress, found->second, target, true);
    Introduce(state, found->second, packet.systemAddress, packet.guid.g, false);
}

void FacilitatorService(FacilitatorState& state)
{
    while (NetKitPacket* packet = state.peer.Receive())
    {
        switch (packet->data[0])
        {
        case kNetKitNewIncomingConnection:
            state.connected[packet->guid.g] = packet->systemAddress;
            break;
        case kNetKitDisconnectionNotification:
        case kNetKitConnectionLost:
            state.connected.erase(packet->guid.g);
            break;
        case kNetKitNatPunchthroughRequest:
            HandleRequest(state, *packet);
            break;
        default:
            break;
        }
        state.peer.DeallocatePacket(packet);
    }
}

bool FacilitatorCommand(FacilitatorState& state, const std::string& text)
{
    std::istringstream words(text);
    std::string command;
    words >> command;
    if (command == "quit")
        return false;
    if (command == "outcome")
        words >> state.outcome;
    else if (command == "requests")
        std::printf("requests %d\n", state.requests);
    else if (command == "clients")
        std::printf("clients %u\n", state.peer.GetConnectionCount());
    else if (command == "kick")
    {
        for (const auto& [guid, address] : state.connected)
            state.peer.CloseConnection(address, true);
        state.connected.clear();
    }
    else
        return DoubleUnknownCommand(command);
    return DoubleOk();
}
} // namespace

int main()
{
    FacilitatorState state;
    return RunDouble(
        state.peer, [&] { FacilitatorService(state); },
        [&](const std::string& line) { return FacilitatorCommand(state, line); });
}
