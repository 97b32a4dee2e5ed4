// Relay proxy messages into a server whose relay service the proxy set up: each input is a run of
// packets, each a sender byte (the proxy, a connected stranger), a 16-bit length and its bytes,
// behind 135 (a client's message relayed) or as they are (132 to 136 and the tester's 253, 254 and
// 108 among them). No crash, no read past a packet, whatever the inner id or its length; the
// relayed join, state, calls and leaving reach the manager only from the proxy.
#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitPeer.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/RegisterNetworkingTypes.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "fuzz/Networking/FuzzPackets.h"
#include "fuzz/Support/FuzzInput.h"
#include "tests/Support/EngineTestSupport.h"

#include <cstdint>

namespace
{
NetKitSystemAddress RelayFuzzAddress(uint8_t last, uint16_t port)
{
    NetKitSystemAddress address;
    NetKitSystemAddress::FromHost("10.0.0.1", port, address);
    address.binaryAddress = (address.binaryAddress & 0x00FFFFFFu) | (uint32_t(last) << 24);
    return address;
}

NetworkManager& RelayFuzzStartOnce()
{
    static NetworkManager* manager = []
    {
        SetPrintfHook(DiscardConsoleOutput);
        ovrintest::StartEngineAreas(
            {&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterNetworkingTypes});
        auto* made = CreateObjectFromCode<NetworkManager>();
        SetGameManagerSlot(kNetworkManagerSlot, made);
        made->SetDebugLevel(2);
        made->SetUseProxy(true);
        // On loopback: the server's own connection attempt to the proxy goes nowhere else.
        NetKitSystemAddress proxy;
        NetKitSystemAddress::FromHost("127.0.0.1", 10746, proxy);
        made->SetProxyAddress(proxy);
        return made;
    }();
    return *manager;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NetworkManager& manager = RelayFuzzStartOnce();
    if (!manager.StartServer(8, 0, "", "127.0.0.1"))
        return 0;
    const NetKitSystemAddress proxy = manager.GetProxyAddress();
    const uint8_t reply[] = {136, 0, 0, 0, 1, 0x9C, 0x40};
    FeedNetworkFuzzPacket(manager, proxy, reply, sizeof reply);
    while (size >= 3)
    {
        const uint8_t flags = fuzzinput::Take<uint8_t>(data, size);
        size_t length = fuzzinput::Take<uint16_t>(data, size);
        length = length < size ? length : size;
        const NetKitSystemAddress sender = (flags & 1) != 0 ? RelayFuzzAddress(6, 4000) : proxy;
        if (length > 0 && (flags & 2) != 0)
        {
            FeedNetworkFuzzPacket(manager, sender, data, length);
        }
        else if (length > 0)
        {
            NetKitBitStream relayed;
            relayed.Write(uint8_t(kNetMsgProxyRelayedFromClient));
            relayed.Write(RelayFuzzAddress(8, uint16_t(4000 + flags % 4)));
            relayed.WriteBytes(data, uint32_t(length));
            FeedNetworkFuzzPacket(manager, sender, relayed.GetData(), relayed.GetNumberOfBytesUsed());
        }
        data += length;
        size -= length;
    }
    return 0;
}
