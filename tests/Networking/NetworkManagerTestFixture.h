#pragma once
// The network manager of a test, in slot 13, with a probe on an active game object that records the
// messages scripts would get, and packets fed to its dispatch as if its peer had received them.
#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitPeer.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ManagerTestSupport.h"

#include <gtest/gtest.h>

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
        packet.data = packet.storage.data();
        packet.length = uint32_t(bytes.size());
        packet.bitSize = packet.length * 8;
        m_Manager->ProcessReceivedPacket(packet);
    }
    void Feed(const NetKitBitStream& stream, const NetKitSystemAddress& from)
    {
        Feed(std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed()), from);
    }
    static std::vector<uint8_t> InitRequest()
    {
        NetKitBitStream stream;
        stream.Write(uint8_t(kNetMsgRequestClientInit));
        stream.Write(int32_t(1));
        return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    }
    static std::vector<std::string> Received(const std::string& message)
    {
        std::vector<std::string> out;
        for (const std::string& event : ovrintest::ProbeEvents())
            if (event.find("." + message) != std::string::npos)
                out.push_back(event.substr(event.find('.') + 1));
        return out;
    }
    void StartServer() { ASSERT_TRUE(m_Manager->StartServer(8, 0, "", "127.0.0.1")); }

    NetworkManager* m_Manager = nullptr;
    ovrintest::ObjectSweeper m_Sweeper;
};

} // namespace ovrintest
