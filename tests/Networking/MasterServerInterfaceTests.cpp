// The master server interface: its answers read from packets (the host-list table, the row ID,
// the redirect and the text), its messages to scripts, and registration and queries over loopback
// against the master server double (tests/Networking/doubles), started by the fixture.

#include "Platform/NetKit/NetKitAddress.h"
#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitDatabase.h"
#include "Platform/NetKit/NetKitMessageIDs.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "tests/Networking/NetTestProcess.h"
#include "tests/Networking/NetworkManagerTestFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using ovrintest::NetworkLoopbackTest;
using ovrintest::NetworkManagerTest;

namespace
{
// Read through MasterTestClock once a test installs it with SetClock. It moves only by assignment,
// so an update falls due exactly when a test says so.
double s_MasterTestNow = 0;
double MasterTestClock()
{
    return s_MasterTestNow;
}

// A host-list row in the master server's columns (0 to 3 its own, 4 to 12 the host's).
struct MasterTestRow
{
    // The defaults describe a row that the interface accepts, so a test names only what it wants
    // to be different.
    std::string name = "Game";
    int port = 25000;
    // Each address takes 16 bytes, so 16 holds one and 32 holds two. With 40 the row is kept
    // without addresses, and with 0 it is dropped.
    size_t addressBytes = 16;
    bool hasComment = true;
};

// Builds the bytes of a query reply: the message ID, then the serialized table. A nonzero
// announcedRows overwrites the row count without adding rows, so the packet claims more than it
// holds; 0 leaves the true count.
std::vector<uint8_t> MasterTestHostList(const std::vector<MasterTestRow>& rows, uint32_t announcedRows = 0)
{
    NetKitTable table;
    const NetKitCellType types[] = {kNetKitCellNumber, kNetKitCellText,  kNetKitCellNumber, kNetKitCellText,
                                    kNetKitCellNumber, kNetKitCellText,  kNetKitCellNumber, kNetKitCellNumber,
                                    kNetKitCellNumber, kNetKitCellBytes, kNetKitCellNumber, kNetKitCellText,
                                    kNetKitCellText};
    for (int c = 0; c < 13; ++c)
        table.columns.push_back({"c" + std::to_string(c), types[c]});
    uint32_t id = 1;
    for (const MasterTestRow& given : rows)
    {
        NetKitTableRow row;
        row.rowID = id++;
        // Cells 0 to 3 are left empty, and the host list still accepts such a row.
        row.cells.resize(13);
        row.cells[4].SetNumber(1);
        row.cells[5].SetData(given.name.data(), given.name.size());
        row.cells[6].SetNumber(2);
        row.cells[7].SetNumber(5);
        row.cells[8].SetNumber(1);
        // The zero fill ends each address text, since only its 8 characters are copied. The
        // minimum keeps the copy inside the block when addressBytes is 0.
        std::string block(given.addressBytes, '\0');
        std::memcpy(block.data(), "10.0.0.7", std::min<size_t>(8, block.size()));
        // A 40-byte block gets both addresses and 8 zero bytes after them, so only its size makes
        // it malformed.
        if (given.addressBytes >= 32)
            std::memcpy(block.data() + 16, "10.0.0.8", 8);
        row.cells[9].SetData(block.data(), block.size());
        row.cells[10].SetNumber(given.port);
        row.cells[11].SetData("guid", 4);
        // Without a comment the cell stays empty, which differs from a cell holding an empty text.
        if (given.hasComment)
            row.cells[12].SetData("hello", 5);
        table.rows.push_back(std::move(row));
    }
    NetKitBitStream stream;
    stream.Write(uint8_t(kNetKitDatabaseQueryReply));
    table.Serialize(stream);
    std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    if (announcedRows != 0)
    {
        // The row count follows the columns: find it by serializing the columns alone.
        NetKitTable columnsOnly;
        // The same columns with no rows serialize to the same leading bytes and end in the 4-byte
        // row count, so the count starts 4 bytes before the end of this shorter stream.
        columnsOnly.columns = table.columns;
        NetKitBitStream head;
        head.Write(uint8_t(kNetKitDatabaseQueryReply));
        columnsOnly.Serialize(head);
        const size_t at = head.GetNumberOfBytesUsed() - 4;
        // Written with the high byte first: 1000000 is 0x000F4240 and becomes 00 0F 42 40.
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(announcedRows >> (24 - 8 * i));
    }
    return bytes;
}

// Hands packets straight to the interface, so answers can be tested byte by byte without a master
// server process.
class MasterServerTest : public NetworkManagerTest
{
protected:
    void SetUp() override
    {
        NetworkManagerTest::SetUp();
        m_Master = CreateObjectFromCode<MasterServerInterface>();
        SetGameManagerSlot(kMasterServerInterfaceSlot, m_Master);
        NetKitSystemAddress address;
        // With an address already set, no host name has to be resolved. The same address and port
        // appear in the log texts that the tests expect.
        NetKitSystemAddress::FromHost("127.0.0.1", 23466, address);
        m_Master->SetMasterServerAddress(address);
    }
    void FeedMaster(const std::vector<uint8_t>& bytes)
    {
        NetKitPacket packet;
        packet.systemAddress = m_Master->GetMasterServerAddress();
        packet.storage = bytes;
        // Points into the packet's own storage, so it has to be set after the bytes are stored
        // there. The packet lives only for this call.
        packet.data = packet.storage.data();
        packet.length = uint32_t(bytes.size());
        packet.bitSize = packet.length * 8;
        m_Master->ProcessPacket(packet, true);
    }
    MasterServerInterface* m_Master = nullptr;
};
} // namespace

TEST(NetKitTable, RoundTripsEveryCellTypeAndRefusesCountsBeyondThePacket)
{
    const std::vector<uint8_t> bytes =
        MasterTestHostList({MasterTestRow{}, MasterTestRow{"Other", 1, 32, false}});
    // The first byte is the message ID, which the table reader doesn't expect, so reading starts
    // one byte later.
    NetKitBitStream stream(bytes.data() + 1, uint32_t(bytes.size() - 1));
    NetKitTable table;
    ASSERT_TRUE(table.Deserialize(stream));
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[1].cells[5].data, "Other");
    EXPECT_TRUE(table.rows[1].cells[12].isEmpty);
    EXPECT_EQ(table.rows[0].cells[9].data.size(), 16u);
    EXPECT_EQ(table.columns[9].type, kNetKitCellBytes);
    // Every cut of the packet fails and leaves the table empty.
    for (size_t length = 1; length < bytes.size(); ++length)
    {
        NetKitBitStream cut(bytes.data() + 1, uint32_t(length - 1));
        NetKitTable read;
        EXPECT_FALSE(read.Deserialize(cut)) << length;
        EXPECT_TRUE(read.rows.empty() && read.columns.empty());
    }
    // A row count far beyond what the packet holds is refused before anything is allocated.
    const std::vector<uint8_t> hostile = MasterTestHostList({MasterTestRow{}}, 0x7FFFFFFF);
    NetKitBitStream huge(hostile.data() + 1, uint32_t(hostile.size() - 1));
    // The table still holds the two rows read above, so the empty check below also shows that a
    // failed read clears earlier contents.
    EXPECT_FALSE(table.Deserialize(huge));
    EXPECT_TRUE(table.rows.empty());
}

TEST_F(MasterServerTest, AFreshOrQuitManagerHoldsTheDefaultPortsAndAnUnresolvedAddress)
{
    // The values set here and the loopback address from SetUp all differ from the defaults, so the
    // checks below can pass only if CleanupOnQuit restores them.
    m_Master->SetUpdateRate(3);
    m_Master->SetDedicatedServer(true);
    m_Master->CleanupOnQuit();
    // The same object after its cleanup, not a second one.
    const MasterServerInterface* fresh = m_Master;
    EXPECT_FALSE(fresh->GetDedicatedServer());
    EXPECT_EQ(fresh->GetMasterServerAddress().binaryAddress, 0u);
    EXPECT_EQ(fresh->GetMasterServerAddress().port, 23466);
    EXPECT_EQ(fresh->GetUpdateRate(), 10);
    // -1 stands for having no row ID. The loopback tests wait for it to change to learn that a
    // registration was answered.
    EXPECT_EQ(fresh->GetRowID(), -1);
    EXPECT_EQ(m_Manager->GetFacilitatorAddress().port, 50005);
    EXPECT_EQ(m_Manager->GetConnectionTesterAddress().port, 10737);
}

TEST_F(MasterServerTest, AHostListKeepsGoodRowsDropsMalformedOnesAndEmptiesOnAFailedRead)
{
    ovrintest::LogCapture log;
    m_Master->QueryHostList(""); // no type stored; the query is refused with its error
    EXPECT_TRUE(log.HasMessageContaining("Empty game type given in QueryHostList(), aborting query."));
    // Six rows go in. NoPort has port 0, NoComment an empty comment cell and NoAddress an empty
    // address block, so these three are dropped and Game, Forty and Two remain in their order.
    FeedMaster(
        MasterTestHostList({MasterTestRow{}, MasterTestRow{"NoPort", 0}, MasterTestRow{"Forty", 25001, 40},
                            MasterTestRow{"NoComment", 25002, 16, false},
                            MasterTestRow{"NoAddress", 25003, 0}, MasterTestRow{"Two", 25004, 32}}));
    const std::vector<HostData>& hosts = m_Master->GetHostList();
    ASSERT_EQ(hosts.size(), 3u);
    EXPECT_EQ(hosts[0].gameName, "Game");
    EXPECT_EQ(hosts[0].useNat, 1);
    EXPECT_EQ(hosts[0].connectedPlayers, 2);
    EXPECT_EQ(hosts[0].playerLimit, 5);
    EXPECT_TRUE(hosts[0].passwordProtected);
    EXPECT_EQ(hosts[0].IP, std::vector<std::string>{"10.0.0.7"});
    EXPECT_EQ(hosts[0].port, 25000);
    EXPECT_EQ(hosts[0].serverText, "guid");
    EXPECT_EQ(hosts[0].comment, "hello");
    EXPECT_EQ(hosts[1].gameName, "Forty");
    // 40 bytes match neither one address nor two. That costs the row its addresses but not its
    // place in the list, and it is logged with its size instead of counting as malformed.
    EXPECT_TRUE(hosts[1].IP.empty());
    EXPECT_EQ(hosts[2].IP, (std::vector<std::string>{"10.0.0.7", "10.0.0.8"}));
    EXPECT_EQ(log.CountMessagesContaining("Received malformed data in the host list from the master server"),
              3u);
    EXPECT_TRUE(log.HasMessageContaining("Malformed data inside IP information packet. Size was 40.000000"));
    // One event is sent for the whole reply, however many rows were kept or dropped.
    EXPECT_EQ(Received("OnMasterServerEvent"), std::vector<std::string>{"OnMasterServerEvent:4"});

    // The packet announces a million rows and holds one. The read fails, the three hosts from
    // before are gone, and scripts still get their event, which makes two in all.
    FeedMaster(MasterTestHostList({MasterTestRow{}}, 1000000));
    EXPECT_TRUE(m_Master->GetHostList().empty());
    EXPECT_EQ(Received("OnMasterServerEvent").size(), 2u);
}

TEST_F(MasterServerTest, TheServersOwnMessagesAndTheKitsOutcomesReachScripts)
{
    ovrintest::LogCapture log;
    struct Case
    {
        std::vector<uint8_t> bytes;
        // Null when the packet should send no script message and only write to the log.
        const char* event;
        const char* logged;
    };
    // After the ID byte, 200 carries a 4-byte number with the high byte first, so 0, 0, 1, 2 is
    // 258. 202 carries a 4-byte length and then the text. A length of 9 with one character
    // present, or a number cut to one byte, makes the whole packet an unknown message.
    const Case cases[] = {
        {{200, 0, 0, 1, 2}, "OnMasterServerEvent:3", "Received identifier 258 from master server"},
        {{202, 0, 0, 0, 2, 'h', 'i'}, nullptr, "Message from master server: hi"},
        {{202, 0, 0, 0, 9, 'h'}, nullptr, "Unknown message from master server (127.0.0.1:23466) 202"},
        {{200, 1}, nullptr, "Unknown message from master server (127.0.0.1:23466) 200"},
        {{79}, nullptr, "Unkown game type"},
        {{80}, nullptr, "Incorrect master server password"},
        {{99}, nullptr, "Unknown message from master server (127.0.0.1:23466) 99"},
        {{kNetKitConnectionAttemptFailed},
         "OnFailedToConnectToMasterServer:15",
         "Failed to connect to master server at"},
        {{kNetKitAlreadyConnected},
         "OnFailedToConnectToMasterServer:16",
         "Already connected to the master server"},
        {{kNetKitConnectionBanned},
         "OnFailedToConnectToMasterServer:22",
         "Temporarily banned from the master server"},
        {{kNetKitDisconnectionNotification},
         "OnDisconnectedFromMasterServer:19",
         "Disconnected from master server"},
        {{kNetKitConnectionLost}, "OnDisconnectedFromMasterServer:20", "Connection with master server lost"},
    };
    for (const Case& c : cases)
    {
        // Events are cleared for each case, but the log capture spans them all, so every expected
        // text has to be distinct from the others.
        ovrintest::ProbeEvents().clear();
        FeedMaster(c.bytes);
        std::vector<std::string> events;
        // All three messages are collected, so a case also fails if its outcome arrives under the
        // wrong message or under two of them.
        for (const char* message :
             {"OnMasterServerEvent", "OnFailedToConnectToMasterServer", "OnDisconnectedFromMasterServer"})
            for (const std::string& event : Received(message))
                events.push_back(event);
        EXPECT_EQ(events, c.event != nullptr ? std::vector<std::string>{c.event} : std::vector<std::string>{})
            << c.logged;
        EXPECT_TRUE(log.HasMessageContaining(c.logged)) << c.logged;
    }
    // The first case set this. The cut 200 packet and the lost connection after it leave the row
    // ID unchanged.
    EXPECT_EQ(m_Master->GetRowID(), 258);
}

TEST_F(MasterServerTest, ARegistrationWithoutTypeNameOrRunningServerIsRefused)
{
    ovrintest::LogCapture log;
    // No server runs in any of the three calls, so events 0 and 1 also show that the type and the
    // name are checked before the running server.
    m_Master->RegisterHost("", "Name", "");
    m_Master->RegisterHost("type", "", "");
    m_Master->RegisterHost("type", "Name", "");
    EXPECT_EQ(Received("OnMasterServerEvent"),
              (std::vector<std::string>{"OnMasterServerEvent:0", "OnMasterServerEvent:1",
                                        "OnMasterServerEvent:2"}));
    EXPECT_TRUE(log.HasMessageContaining("Empty game type given during host registration, aborting"));
    EXPECT_TRUE(log.HasMessageContaining("Empty game name given during host registration, aborting"));
    EXPECT_TRUE(log.HasMessageContaining("It's not possible to register a host until it is running."));
}

TEST_F(MasterServerTest, AnUnresolvableDefaultHostIsLoggedAndNeverDialled)
{
    NetKitSetHostResolver([](const char*, uint32_t&) { return false; });
    ovrintest::LogCapture log;
    // Replaces the loopback address from SetUp with an unresolved one, a binary address of 0, so
    // that the query has to look up the default host name.
    m_Master->SetMasterServerAddress(
        []
        {
            NetKitSystemAddress unset;
            unset.binaryAddress = 0;
            unset.port = 23466;
            return unset;
        }());
    m_Master->SetDefaultHostName("master.unresolvable.test");
    m_Master->QueryHostList("sample-game");
    NetKitSetHostResolver(nullptr);
    EXPECT_TRUE(log.HasMessageContaining("Cannot resolve master server address"));
    // The test makes no update call, so the failure is reported from within QueryHostList, and the
    // query is dropped instead of staying pending.
    EXPECT_EQ(Received("OnFailedToConnectToMasterServer"),
              std::vector<std::string>{"OnFailedToConnectToMasterServer:-3"});
    EXPECT_FALSE(m_Master->IsQueryPending());
}

namespace
{
// A server manager on loopback with a master server interface aimed at a double of its own.
class MasterServerLoopbackTest : public NetworkLoopbackTest
{
protected:
    void SetUp() override
    {
        NetworkLoopbackTest::SetUp();
        m_Master = CreateObjectFromCode<MasterServerInterface>();
        SetGameManagerSlot(kMasterServerInterfaceSlot, m_Master);
        // The double is a member, so its process is constructed before SetUp asks for its address.
        m_Master->SetMasterServerAddress(ovrintest::LoopbackDoubleAddress(m_Double));
    }
    void TearDown() override
    {
        // Puts the default clock back before the base tear-down, after which m_Master is no longer
        // used here.
        m_Master->SetClock(nullptr);
        NetworkLoopbackTest::TearDown();
    }
    template <class Done> void PumpBoth(Done done)
    {
        Pump(
            [&]
            {
                // Updated before the condition is evaluated, so done sees what this step brought
                // in.
                m_Master->NetworkUpdate();
                return done();
            });
    }
    int Updates(ovrintest::NetTestProcess& server)
    {
        const std::vector<std::string> lines = server.Command("updates");
        // Skips eight characters, the length of "updates ", to reach the number. An empty answer
        // gives -1, which can't be mistaken for a count.
        return lines.empty() ? -1 : std::stoi(lines[0].substr(8));
    }
    // Returns once the master server has assigned a row ID. A failed ASSERT leaves only this
    // helper, so the calling test carries on after it.
    void RegisterAndWait(const char* comment)
    {
        m_Master->RegisterHost("sample-game", "Sample", comment);
        PumpBoth([&] { return m_Master->GetRowID() != -1; });
        ASSERT_TRUE(m_Master->IsRegistered());
    }

    ovrintest::NetTestProcess m_Double{"NetworkMasterServerDouble"};
    MasterServerInterface* m_Master = nullptr;
};
} // namespace

TEST_F(MasterServerLoopbackTest, ARegistrationConnectsFirstAndSendsOneRowForTwoCalls)
{
    ovrintest::LogCapture log;
    Join();
    Join();
    Join();
    m_Master->RegisterHost("sample-game", "Sample", "first room");
    // RegisterHost only starts the connection here. The row goes out during later updates, which
    // is why the double still counts 0 updates below.
    EXPECT_TRUE(m_Master->IsRegistrationPending());
    EXPECT_FALSE(m_Master->IsRegistered());
    EXPECT_TRUE(log.HasMessageContaining("Attempting to connect to master server at 127.0.0.1:" +
                                         std::to_string(m_Master->GetMasterServerAddress().port)));
    EXPECT_EQ(Updates(m_Double), 0);
    PumpBoth([&] { return m_Master->GetRowID() != -1; });
    EXPECT_TRUE(m_Master->IsRegistered());
    EXPECT_EQ(Received("OnMasterServerEvent"), std::vector<std::string>{"OnMasterServerEvent:3"});
    // Repeats the registration with identical values while already registered, which must not send
    // another row.
    m_Master->RegisterHost("sample-game", "Sample", "first room");
    // A round trip over the game peer (the text reaches the interface through the manager), in
    // case a second row were on its way.
    m_Double.Command("message sync");
    PumpBoth([&] { return log.HasMessageContaining("Message from master server: sync"); });
    EXPECT_TRUE(log.HasMessageContaining("Message from master server: sync"));
    EXPECT_EQ(Updates(m_Double), 1);
    const std::vector<std::string> rows = m_Double.Command("rows sample-game");
    // The 13 characters are the 8 of " Sample " and the 5 of "4 9 0". Three joined players plus
    // the server make 4, and the limit of 8 plus the server makes 9.
    ASSERT_EQ(rows.size(), 1u);
    // Three players and a limit of eight, with the non-dedicated server counted in.
    EXPECT_EQ(rows[0].substr(0, rows[0].find(" Sample ") + 13), "row 1 Sample 4 9 0");
    EXPECT_NE(rows[0].find(" " + std::to_string(m_Manager->GetPort()) + " first room"), std::string::npos)
        << rows[0];
}

TEST_F(MasterServerLoopbackTest, AnUnchangedHostSendsNothingUnlessItsCommentIsEmpty)
{
    s_MasterTestNow = 100;
    m_Master->SetClock(&MasterTestClock);
    RegisterAndWait("room");
    EXPECT_EQ(Updates(m_Double), 1);
    // The default update rate is 10, so a step of 11 makes an update due. The host hasn't changed
    // since it registered, so the count stays at 1.
    s_MasterTestNow += 11;
    m_Master->NetworkUpdate();
    EXPECT_EQ(Updates(m_Double), 1);

    m_Master->UnregisterHost();
    s_MasterTestNow += 11;
    RegisterAndWait("");
    // Taken as the new starting point, so the check below doesn't depend on how many rows the two
    // registrations sent.
    const int afterEmpty = Updates(m_Double);
    s_MasterTestNow += 11;
    m_Master->NetworkUpdate();
    PumpBoth([&] { return Updates(m_Double) > afterEmpty; });
    // Exactly one more: the clock stands still while pumping, so no further update falls due.
    EXPECT_EQ(Updates(m_Double), afterEmpty + 1);
}

TEST_F(MasterServerLoopbackTest, AQueryReadsTheRegisteredRowAndARedirectRepeatsItAtTheNewAddress)
{
    RegisterAndWait("welcome");
    // Both rows join the registered one at the double. The row with port 0 is dropped on reading
    // and the one with 40 address bytes is kept without addresses, so two hosts are listed out of
    // three rows.
    m_Double.Command("inject sample-game port0");
    m_Double.Command("inject sample-game address40");
    // Drops the registration's own event, which would otherwise end the wait below before the list
    // arrives.
    ovrintest::ProbeEvents().clear();
    m_Master->QueryHostList("sample-game");
    PumpBoth([&] { return !Received("OnMasterServerEvent").empty(); });
    // A copy, so the later query and the redirect can't change what is checked here.
    const std::vector<HostData> hosts = m_Master->GetHostList();
    ASSERT_EQ(hosts.size(), 2u);
    EXPECT_EQ(hosts[0].gameType, "sample-game");
    EXPECT_EQ(hosts[0].gameName, "Sample");
    EXPECT_EQ(hosts[0].port, int(m_Manager->GetPort()));
    EXPECT_EQ(hosts[0].comment, "welcome");
    EXPECT_EQ(hosts[0].serverText, m_Manager->GetPeer().GetMyGUID().ToString());
    EXPECT_EQ(hosts[1].gameName, "Injected address40");
    EXPECT_TRUE(hosts[1].IP.empty());

    // The query peer alone is redirected (the game peer's registration stays where it is).
    ovrintest::NetTestProcess second("NetworkMasterServerDouble");
    const NetKitSystemAddress secondAddress = ovrintest::LoopbackDoubleAddress(second);
    second.Command("inject sample-game fresh");
    m_Manager->Disconnect(0);
    // This query has to be answered by the first double before the redirect is sent, so that there
    // is a finished query for the interface to repeat.
    ovrintest::ProbeEvents().clear();
    m_Master->QueryHostList("sample-game");
    PumpBoth([&] { return !Received("OnMasterServerEvent").empty(); });
    // Cleared again, so the next event can only come after this point. The test makes no further
    // QueryHostList call: the interface repeats the query itself.
    ovrintest::ProbeEvents().clear();
    // Gives the second double's port and then the facilitator's port, which the game manager takes
    // over as 50123.
    m_Double.Command("redirect " + std::to_string(secondAddress.port) + " 50123");
    PumpBoth([&] { return !Received("OnMasterServerEvent").empty(); });
    EXPECT_EQ(m_Master->GetMasterServerAddress(), secondAddress);
    EXPECT_EQ(m_Manager->GetFacilitatorAddress().port, 50123);
    // The second double holds only the row injected into it, so a single host named fresh shows
    // that the list came from the new address.
    ASSERT_EQ(m_Master->GetHostList().size(), 1u);
    EXPECT_EQ(m_Master->GetHostList()[0].gameName, "Injected fresh");
}
