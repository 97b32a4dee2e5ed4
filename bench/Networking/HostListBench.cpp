// A host-list query of 1,000 rows on 127.0.0.1: the kit's table client asks (75), a kit peer
// standing in for the master server answers with the serialized table (78), as the master server
// double does (in process, so that no other process's scheduling enters the times), and the client
// reads it into a table, against the same request and reply bytes over
// two raw ENet hosts a user would connect by hand, the client splitting the reply into the same
// cells with a plain reader of the wire form. Both sides flush after each send and run the same
// service loop. Goal: within 1.5x.

#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitDatabase.h"
#include "Platform/NetKit/NetKitMessageIDs.h"
#include "Platform/NetKit/NetKitPeer.h"
#include "bench/Networking/RawENetHosts.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"
#include "tests/Networking/doubles/MasterServerColumns.h"

#include <enet/enet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kHostListRows = 1000;
constexpr uint8_t kHostListProtocol[3] = {2, 0, 0};
constexpr uint64_t kHostListConnectLimitMs = 10000;

[[noreturn]] void FailHostListBench(const char* what)
{
    std::fprintf(stderr, "HostListBench: %s\n", what);
    std::abort();
}

// The master server's 13 columns with rows as a registered server fills them.
NetKitTable HostListTable()
{
    NetKitTable table;
    for (size_t c = 0; c < masterserver::kColumnCount; ++c)
        table.columns.push_back({masterserver::kColumnNames[c], masterserver::kColumnTypes[c]});
    for (int r = 0; r < kHostListRows; ++r)
    {
        NetKitTableRow row;
        row.rowID = uint32_t(r + 1);
        row.cells.resize(13);
        const std::string name = "Room " + std::to_string(r),
                          address = "127.0.0.1:" + std::to_string(20000 + r);
        const std::string guid = std::to_string(1000000007ull * uint64_t(r + 1));
        std::string block(16, '\0');
        std::memcpy(block.data(), "192.168.1.20", 12);
        row.cells[0].SetNumber(r + 1);
        row.cells[1].SetData(address.data(), address.size());
        row.cells[2].SetNumber(123456);
        row.cells[3].SetData(guid.data(), guid.size());
        row.cells[4].SetNumber(r % 2);
        row.cells[5].SetData(name.data(), name.size());
        row.cells[6].SetNumber(r % 9);
        row.cells[7].SetNumber(9);
        row.cells[8].SetNumber(0);
        row.cells[9].SetData(block.data(), block.size());
        row.cells[10].SetNumber(25000 + r % 100);
        row.cells[11].SetData(guid.data(), guid.size());
        row.cells[12].SetData("Come and play", 13);
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::vector<uint8_t> StreamBytes(const NetKitBitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

struct KitHostList
{
    NetKitPeer server;
    NetKitPeer client;
    NetKitSystemAddress serverAddress;
    NetKitDatabaseClient tables;
    NetKitTable table = HostListTable();
    // The reply as the master server sends it, serialized once: the server's own work is not what
    // either side measures.
    std::vector<uint8_t> reply;
    size_t rowsRead = 0;

    KitHostList()
    {
        if (!server.Startup(4, 0, "127.0.0.1") || !client.Startup(1, 0, "127.0.0.1"))
            FailHostListBench("the kit peers cannot bind 127.0.0.1");
        server.SetMaximumIncomingConnections(4);
        if (!client.Connect("127.0.0.1", server.GetOwnAddress().port, "", 0))
            FailHostListBench("the kit client cannot connect");
        const uint64_t deadline = NetKitPeer::GetTime() + kHostListConnectLimitMs;
        while (serverAddress.IsUnassigned() && NetKitPeer::GetTime() < deadline)
        {
            if (NetKitPacket* packet = client.Receive())
            {
                if (packet->data[0] == kNetKitConnectionRequestAccepted)
                    serverAddress = packet->systemAddress;
                client.DeallocatePacket(packet);
            }
            if (NetKitPacket* packet = server.Receive())
                server.DeallocatePacket(packet);
        }
        if (serverAddress.IsUnassigned())
            FailHostListBench("the kit peers never connected");
        tables.Attach(client);
        NetKitBitStream answer;
        answer.Write(uint8_t(kNetKitDatabaseQueryReply));
        table.Serialize(answer);
        reply = StreamBytes(answer);
    }

    // The master server's side: read the request, answer with the table.
    void Answer(const NetKitPacket& packet)
    {
        NetKitDatabaseRequest request;
        if (!request.Read(packet.data, packet.length, sizeof kHostListProtocol))
            FailHostListBench("the query was not read");
        server.Send(reply.data(), uint32_t(reply.size() * 8), kNetKitMediumPriority, kNetKitReliableOrdered,
                    0, packet.systemAddress, false);
    }

    void Query()
    {
        tables.QueryTable("sample-game", "", kHostListProtocol, sizeof kHostListProtocol, {}, {},
                          serverAddress);
        for (bool answered = false; !answered;)
        {
            while (NetKitPacket* packet = server.Receive())
            {
                if (packet->data[0] == kNetKitDatabaseQueryRequest)
                    Answer(*packet);
                server.DeallocatePacket(packet);
            }
            while (NetKitPacket* packet = client.Receive())
            {
                if (packet->data[0] == kNetKitDatabaseQueryReply)
                {
                    NetKitBitStream stream(packet->data + 1, packet->length - 1);
                    NetKitTable read;
                    if (!read.Deserialize(stream))
                        FailHostListBench("the kit's table was not read");
                    rowsRead += read.rows.size();
                    KeepValue(read.rows.back().cells[5].data.size());
                    answered = true;
                }
                client.DeallocatePacket(packet);
            }
        }
    }
};

// A plain reader of the same wire form, as a user would write it: counts and lengths in network
// byte order, the cells into strings and numbers.
struct PlainCell
{
    bool present = false;
    double number = 0;
    GlibcString data;
};

uint32_t PlainU32(const uint8_t*& at)
{
    const uint32_t value = uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
    at += 4;
    return value;
}

size_t PlainSplit(const uint8_t* at, const uint8_t* end)
{
    const uint32_t columns = PlainU32(at);
    GlibcVector<uint8_t> types(columns);
    for (uint32_t c = 0; c < columns; ++c)
    {
        at += PlainU32(at);
        types[c] = *at++;
    }
    const uint32_t rows = PlainU32(at);
    GlibcVector<GlibcVector<PlainCell>> table(rows, GlibcVector<PlainCell>(columns));
    for (uint32_t r = 0; r < rows && at < end; ++r)
    {
        at += 4;
        for (uint32_t c = 0; c < columns; ++c)
        {
            PlainCell& cell = table[r][c];
            cell.present = *at++ != 0;
            if (!cell.present)
                continue;
            if (types[c] == kNetKitCellNumber)
            {
                uint64_t bits = uint64_t(PlainU32(at)) << 32;
                bits |= PlainU32(at);
                std::memcpy(&cell.number, &bits, 8);
            }
            else
            {
                const uint32_t length = PlainU32(at);
                cell.data.assign(reinterpret_cast<const char*>(at), length);
                at += length;
            }
        }
    }
    KeepValue(table.back()[5].data.size());
    return table.size();
}

struct RawHostList : RawENetHosts
{
    std::vector<uint8_t> request, reply;
    size_t rowsRead = 0;

    explicit RawHostList(const NetKitTable& table)
    {
        NetKitBitStream query;
        query.Write(uint8_t(kNetKitDatabaseQueryRequest));
        query.WriteBytes(kHostListProtocol, sizeof kHostListProtocol);
        request = StreamBytes(query);
        NetKitBitStream answer;
        answer.Write(uint8_t(kNetKitDatabaseQueryReply));
        table.Serialize(answer);
        reply = StreamBytes(answer);
    }
    void Query()
    {
        SendBytes(client, toServer, request);
        ENetEvent event;
        for (bool answered = false; !answered;)
        {
            while (enet_host_service(server, &event, 0) > 0)
            {
                if (event.type != ENET_EVENT_TYPE_RECEIVE)
                    continue;
                enet_packet_destroy(event.packet);
                SendBytes(server, toClient, reply);
            }
            while (enet_host_service(client, &event, 0) > 0)
            {
                if (event.type != ENET_EVENT_TYPE_RECEIVE)
                    continue;
                rowsRead += PlainSplit(event.packet->data + 1, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
                answered = true;
            }
        }
    }
};

void BM_HostListQuery(benchmark::State& state)
{
    static KitHostList kit;
    static RawHostList raw(kit.table);
    SideBySide(
        state, 10, 1.5, [&] { kit.Query(); }, [&] { raw.Query(); });
    if (kit.rowsRead != raw.rowsRead)
        FailHostListBench("the two sides read different row counts");
}
} // namespace

BENCHMARK(BM_HostListQuery)->Unit(benchmark::kMillisecond);
