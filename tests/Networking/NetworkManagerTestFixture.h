/*
 * Sets up a network manager for a test and lets the test play its remote side at two levels. The
 * simpler fixture hands packets straight to the manager's dispatch with made-up sender addresses.
 * The loopback fixture builds on it with a started server and kit peers that really connect, and
 * its Pump drives both sides in turn until a condition holds. Results are read from the manager's
 * own state and from the probe's event list, which lives outside the fixtures and is therefore
 * cleared in both set-up and tear-down.
 */
#pragma once
// The network manager of a test, in slot 13, with a probe on an active game object that records the
// messages scripts would get, and packets fed to its dispatch as if its peer had received them.
#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitPeer.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ManagerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ovrintest
{
inline NetKitSystemAddress NetworkManagerTestAddress(uint8_t last, uint16_t port = 4000)
{
    NetKitSystemAddress address;
    NetKitSystemAddress::FromHost("10.0.0.1", port, address);
    address.binaryAddress = (address.binaryAddress & 0x00FFFFFFu) | (uint32_t(last) << 24);
    return address;
}

// An active game object with a network view observing its transform.
inline NetworkView& MakeNetworkView(ObjectSweeper& sweeper, const char* name, NetworkViewID id)
{
    GameObject& gameObject = sweeper.MakeGameObject(name);
    std::string error;
    auto* view = static_cast<NetworkView*>(AddComponentChecked(gameObject, NetworkView::kClassID, nullptr, error));
    view->SetObserved(gameObject.FindTransform());
    view->SetViewID(id);
    return *view;
}

class NetworkManagerTest : public ovrintest::ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        m_Manager = CreateObjectFromCode<NetworkManager>();
        SetGameManagerSlot(kNetworkManagerSlot, m_Manager);
        m_Manager->SetDebugLevel(2);
        GameObject& listener = m_Sweeper.MakeGameObject("Listener");
        std::string error;
        AddComponentChecked(listener, ComponentRuleProbe::kClassID, nullptr, error);
        // Cleared after the probe is added, so whatever adding it recorded does not count as a
        // message of the test.
        ovrintest::ProbeEvents().clear();
    }
    void TearDown() override
    {
        ovrintest::ProbeEvents().clear();
        ManagerTest::TearDown();
    }

    void Feed(const std::vector<uint8_t>& bytes, const NetKitSystemAddress& from, uint64_t guid = 42)
    {
        NetKitPacket packet;
        packet.systemAddress = from;
        packet.guid.g = guid;
        packet.storage = bytes;
        // Points into the packet's own copy, so storage has to be filled first.
        packet.data = packet.storage.data();
        packet.length = uint32_t(bytes.size());
        packet.bitSize = packet.length * 8;
        m_Manager->ProcessReceivedPacket(packet);
    }
    void Feed(const NetKitBitStream& stream, const NetKitSystemAddress& from)
    {
        // Takes whole bytes, so a stream that ends inside a byte arrives with its padding bits
        // counted in bitSize.
        Feed(std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed()), from);
    }
    static std::vector<uint8_t> InitRequest()
    {
        NetKitBitStream stream;
        stream.Write(uint8_t(kNetMsgRequestClientInit));
        stream.Write(int32_t(1));
        return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    }
    // Returns the matching events in recorded order, cut after their first dot:
    // X.OnPlayerConnected:1 comes back as OnPlayerConnected:1. Only the start of the name has to
    // match, so a shortened name also picks up longer ones.
    static std::vector<std::string> Received(const std::string& message)
    {
        std::vector<std::string> out;
        for (const std::string& event : ovrintest::ProbeEvents())
            if (event.find("." + message) != std::string::npos)
                out.push_back(event.substr(event.find('.') + 1));
        return out;
    }
    // A failed start leaves only this helper; the calling test runs on with the failure recorded.
    void StartServer() { ASSERT_TRUE(m_Manager->StartServer(8, 0, "", "127.0.0.1")); }

    NetworkManager* m_Manager = nullptr;
    ovrintest::ObjectSweeper m_Sweeper;
};


// A server manager with kit clients of the test connected over loopback.
class NetworkLoopbackTest : public NetworkManagerTest
{
protected:
    void SetUp() override
    {
        NetworkManagerTest::SetUp();
        StartServer();
    }
    void TearDown() override
    {
        for (auto& client : m_Clients)
            client->Shutdown(0);
        NetworkManagerTest::TearDown();
    }
    // A kit client that connected and was given its player entry.
    NetKitPeer& Join(NetKitRPCHandler sayHandler = nullptr)
    {
        // Held by pointer so that the returned reference survives the vector growing at the next
        // Join.
        m_Clients.push_back(std::make_unique<NetKitPeer>());
        NetKitPeer& client = *m_Clients.back();
        EXPECT_TRUE(client.Startup(1, 0, "127.0.0.1"));
        if (sayHandler != nullptr)
            client.RegisterRPC("Say", sayHandler);
        EXPECT_TRUE(client.Connect("127.0.0.1", m_Manager->GetPort(), "", 0));
        // Taken before the request, so a later Join waits for one more player and is not satisfied
        // by those already there.
        const size_t before = m_Manager->GetPlayers().size();
        bool asked = false;
        // Asks once the connection stands; a failed send leaves asked false, so the next round
        // tries again.
        Pump([&] {
            if (!asked && client.GetConnectionCount() == 1)
            {
                NetKitBitStream request;
                request.Write(uint8_t(kNetMsgRequestClientInit));
                request.Write(int32_t(1));
                asked = client.Send(request, kNetKitHighPriority, kNetKitReliableOrdered, 0, ServerAddress(), false);
            }
            return m_Manager->GetPlayers().size() > before;
        });
        return client;
    }
    NetKitSystemAddress ServerAddress() const
    {
        NetKitSystemAddress address;
        NetKitSystemAddress::FromHost("127.0.0.1", m_Manager->GetPort(), address);
        return address;
    }
    // Services the manager and every client until done answers true: calls run, every other
    // packet goes to m_OnPacket (when set) with the client's index.
    template <class Done>
    void Pump(Done done)
    {
        // Running out of time just ends the loop without a test failure, so the caller has to
        // check what it waited for.
        const uint64_t deadline = NetKitPeer::GetTime() + 10000;
        while (!done() && NetKitPeer::GetTime() < deadline)
        {
            m_Manager->NetworkUpdate();
            // m_OnPacket must not call Join, since adding a client may reallocate the vector being
            // walked here.
            for (auto& client : m_Clients)
            {
                while (NetKitPacket* packet = client->Receive())
                {
                    // A timestamp takes its marker byte and eight bytes of time, which puts the
                    // real id at index 9 and makes ten bytes the shortest packet that can hold
                    // one.
                    uint8_t id = packet->data[0];
                    if (id == kNetKitTimestamp && packet->length >= 10)
                        id = packet->data[9];
                    if (id == kNetKitRemoteProcedureCall)
                        EXPECT_EQ(client->HandleRPCPacket(packet->data, packet->length, packet->systemAddress), nullptr);
                    else if (m_OnPacket)
                        m_OnPacket(size_t(&client - m_Clients.data()), id, *packet);
                    // Released once the handler returns, so m_OnPacket has to copy any bytes it
                    // wants to keep.
                    client->DeallocatePacket(packet);
                }
            }
        }
    }

    std::vector<std::unique_ptr<NetKitPeer>> m_Clients;
    std::function<void(size_t client, uint8_t id, const NetKitPacket& packet)> m_OnPacket;
};
} // namespace ovrintest
