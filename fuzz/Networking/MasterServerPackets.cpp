// Master server packets into the master server interface, through the network manager's dispatch
// (the game peer's) and straight in (the query peer's): the host-list table (78), the row ID
// (200), the redirect (201), the text (202) and the kit's outcomes. Each input is a run of
// packets, each a flags byte (bit 0: the query peer's, bit 1: the manager runs as a server), a
// 16-bit length and its bytes. No crash, no read past a packet; a table whose counts exceed the
// packet is a failed read, never an allocation of that size. A redirect's addresses are made
// loopback ones (its ports are the input's), so no input reaches past this machine.
#include "Platform/NetKit/NetKitPeer.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/RegisterNetworkingTypes.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "fuzz/Support/FuzzInput.h"
#include "tests/Support/EngineTestSupport.h"

#include <cstdint>
#include <vector>

namespace
{
NetKitSystemAddress MasterFuzzAddress()
{
    NetKitSystemAddress address;
    NetKitSystemAddress::FromHost("127.0.0.1", 23466, address);
    return address;
}

struct MasterFuzzManagers
{
    NetworkManager* network;
    MasterServerInterface* master;
};

MasterFuzzManagers& MasterFuzzStartOnce()
{
    static MasterFuzzManagers managers = []
    {
        SetPrintfHook(DiscardConsoleOutput);
        ovrintest::StartEngineAreas(
            {&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterNetworkingTypes});
        auto* network = CreateObjectFromCode<NetworkManager>();
        SetGameManagerSlot(kNetworkManagerSlot, network);
        network->SetDebugLevel(2);
        auto* master = CreateObjectFromCode<MasterServerInterface>();
        SetGameManagerSlot(kMasterServerInterfaceSlot, master);
        return MasterFuzzManagers{network, master};
    }();
    return managers;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MasterFuzzManagers& managers = MasterFuzzStartOnce();
    bool server = false;
    managers.network->Disconnect(0);
    managers.master->SetMasterServerAddress(MasterFuzzAddress());
    while (size >= 3)
    {
        const uint8_t flags = fuzzinput::Take<uint8_t>(data, size);
        size_t length = fuzzinput::Take<uint16_t>(data, size);
        length = length < size ? length : size;
        if ((flags & 2) != 0 && !server)
            server = managers.network->StartServer(4, 0, "", "127.0.0.1");
        if (length > 0)
        {
            NetKitPacket packet;
            packet.systemAddress = managers.master->GetMasterServerAddress();
            packet.guid.g = 1;
            // Exactly the packet's bytes in their own block: a read past them is the sanitizer's.
            packet.storage.assign(data, data + length);
            if (packet.storage[0] == kMasterServerRedirect)
            {
                const uint32_t loopback = ~MasterFuzzAddress().binaryAddress;
                for (size_t at : {size_t(1), size_t(7)})
                    for (size_t i = 0; i < 4 && at + i < length; ++i)
                        packet.storage[at + i] = uint8_t(loopback >> (8 * i));
            }
            packet.data = packet.storage.data();
            packet.length = uint32_t(length);
            packet.bitSize = packet.length * 8;
            if ((flags & 1) != 0)
                managers.master->ProcessPacket(packet, true);
            else
                managers.network->ProcessReceivedPacket(packet);
            const std::vector<HostData>& hosts = managers.master->GetHostList();
            fuzzinput::Require(hosts.size() <= length);
        }
        data += length;
        size -= length;
    }
    managers.master->UnregisterHost();
    managers.master->DisconnectQueryPeer();
    managers.master->ClearHostList();
    return 0;
}
