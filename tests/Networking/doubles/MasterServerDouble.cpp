// A master server for the tests: keeps the rows the table client registers, one table per game
// type, answers host-list queries with the kit's table serialization and each new row with its ID
// (200). Bound to an ephemeral 127.0.0.1 port, which it prints as "port <n>"; then it reads
// commands line by line from standard input, each answer ending with "ok" (or "error <why>"),
// servicing its peer between them. Commands:
//   rows <type>              one line per row: "row <id> <name> <players> <limit> <password>
//                            <address count> <port> <comment>"
//   updates                  "updates <n>": the update-row requests received so far
//   inject <type> <kind>     add a row of the kind: "port0" (port 0) or "address40" (a 40-byte
//                            address block), to test the client's reading
//   redirect <port> <fport>  tell every connected system to move to 127.0.0.1:<port>, its
//                            facilitator to 127.0.0.1:<fport> (201)
//   message <text>           send the text (202) to every connected system
//   answer <mode>            "normal", "unknown" (79 to every query), "password" (80), "silent"
//                            (no answer at all)
//   quit

#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitDatabase.h"
#include "Platform/NetKit/NetKitMessageIDs.h"
#include "Platform/NetKit/NetKitPeer.h"
#include "tests/Networking/doubles/DoubleLoop.h"
#include "tests/Networking/doubles/MasterServerColumns.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kProtocolBytes = 3;
using masterserver::kColumnCount;
using masterserver::kColumnNames;
using masterserver::kColumnTypes;

struct DoubleState
{
    NetKitPeer peer;
    std::map<std::string, NetKitTable> tables;
    uint32_t nextRowID = 1;
    int updates = 0;
    std::string mode = "normal";
};

NetKitTable& TableOf(DoubleState& state, const std::string& type)
{
    NetKitTable& table = state.tables[type];
    if (table.columns.empty())
    {
        for (size_t c = 0; c < kColumnCount; ++c)
            table.columns.push_back({kColumnNames[c], kColumnTypes[c]});
    }
    return table;
}

NetKitTableRow& NewRow(DoubleState& state, NetKitTable& table)
{
    table.rows.emplace_back();
    NetKitTableRow& row = table.rows.back();
    row.rowID = state.nextRowID++;
    row.cells.resize(kColumnCount);
    row.cells[0].SetNumber(row.rowID);
    return row;
}

void SendTo(DoubleState& state, const NetKitBitStream& stream, const NetKitSystemAddress& to, bool broadcast)
{
    state.peer.Send(stream, kNetKitMediumPriority, kNetKitReliableOrdered, 0, to, broadcast);
}

void HandleUpdate(DoubleState& state, const NetKitDatabaseRequest& request, const NetKitPacket& packet)
{
    ++state.updates;
    NetKitTable& table = TableOf(state, request.tableName);
    NetKitTableRow* row = nullptr;
    for (NetKitTableRow& existing : table.rows)
    {
        if (request.hasRowID && existing.rowID == request.rowID)
            row = &existing;
    }
    const bool added = row == nullptr;
    if (added)
        row = &NewRow(state, table);
    const std::string sender = packet.systemAddress.ToString();
    row->cells[1].SetData(sender.data(), sender.size());
    row->cells[2].SetNumber(double(NetKitPeer::GetTime()));
    const std::string guid = packet.guid.ToString();
    row->cells[3].SetData(guid.data(), guid.size());
    row->cells[11].SetData(guid.data(), guid.size());
    for (const NetKitCellUpdate& update : request.cells)
    {
        const int column = table.FindColumn(update.columnName);
        if (column >= 4 && column != 11)
            row->cells[size_t(column)] = update.cell;
    }
    if (!added)
        return;
    NetKitBitStream answer;
    answer.Write(uint8_t(200));
    answer.Write(row->rowID);
    SendTo(state, answer, packet.systemAddress, false);
}

void HandleRequest(DoubleState& state, const NetKitPacket& packet)
{
    NetKitDatabaseRequest request;
    if (state.mode == "silent" || !request.Read(packet.data, packet.length, kProtocolBytes))
        return;
    NetKitBitStream answer;
    if (request.id == kNetKitDatabaseUpdateRow)
        return HandleUpdate(state, request, packet);
    if (request.id == kNetKitDatabaseRemoveRow)
    {
        auto& rows = TableOf(state, request.tableName).rows;
        std::erase_if(rows, [&](const NetKitTableRow& row) { return row.rowID == request.rowID; });
        return;
    }
    if (state.mode == "unknown" || state.mode == "password")
    {
        answer.Write(uint8_t(state.mode == "unknown" ? kNetKitDatabaseUnknownTable
                                                     : kNetKitDatabaseIncorrectPassword));
    }
    else
    {
        answer.Write(uint8_t(kNetKitDatabaseQueryReply));
        TableOf(state, request.tableName).Serialize(answer);
    }
    SendTo(state, answer, packet.systemAddress, false);
}

void Service(DoubleState& state)
{
    while (NetKitPacket* packet = state.peer.Receive())
    {
        if (packet->length > 0)
            HandleRequest(state, *packet);
        state.peer.DeallocatePacket(packet);
    }
}

std::string RowLine(const NetKitTableRow& row)
{
    std::ostringstream line;
    const auto number = [&](size_t c) { return row.cells[c].isEmpty ? -1 : int(row.cells[c].number); };
    line << "row " << row.rowID << " " << row.cells[5].data << " " << number(6) << " " << number(7) << " "
         << number(8) << " " << row.cells[9].data.size() / 16 << " " << number(10) << " "
         << row.cells[12].data;
    return line.str();
}

bool Command(DoubleState& state, const std::string& text)
{
    std::istringstream words(text);
    std::string command;
    words >> command;
    if (command == "quit")
        return false;
    if (command == "rows")
    {
        std::string type;
        words >> type;
        for (const NetKitTableRow& row : TableOf(state, type).rows)
            std::printf("%s\n", RowLine(row).c_str());
    }
    else if (command == "updates")
    {
        std::printf("updates %d\n", state.updates);
    }
    else if (command == "inject")
    {
        std::string type, kind;
        words >> type >> kind;
        NetKitTableRow& row = NewRow(state, TableOf(state, type));
        const std::string name = "Injected " + kind, comment = "injected", address = "10.1.2.3";
        row.cells[4].SetNumber(0);
        row.cells[5].SetData(name.data(), name.size());
        row.cells[6].SetNumber(1);
        row.cells[7].SetNumber(2);
        row.cells[8].SetNumber(0);
        std::string block(kind == "address40" ? 40 : 16, '\0');
        std::memcpy(block.data(), address.data(), address.size());
        row.cells[9].SetData(block.data(), block.size());
        row.cells[10].SetNumber(kind == "port0" ? 0 : 25000);
        row.cells[12].SetData(comment.data(), comment.size());
    }
    else if (command == "redirect")
    {
        unsigned port = 0, facilitatorPort = 0;
        words >> port >> facilitatorPort;
        NetKitSystemAddress master, facilitator;
        NetKitSystemAddress::FromHost("127.0.0.1", uint16_t(port), master);
        NetKitSystemAddress::FromHost("127.0.0.1", uint16_t(facilitatorPort), facilitator);
        NetKitBitStream message;
        message.Write(uint8_t(201));
        message.Write(master);
        message.Write(facilitator);
        SendTo(state, message, NetKitSystemAddress::Unassigned(), true);
    }
    else if (command == "message")
    {
        std::string rest;
        std::getline(words >> std::ws, rest);
        NetKitBitStream message;
        message.Write(uint8_t(202));
        message.Write(int32_t(rest.size()));
        message.WriteBytes(rest.data(), uint32_t(rest.size()));
        SendTo(state, message, NetKitSystemAddress::Unassigned(), true);
    }
    else if (command == "answer")
    {
        words >> state.mode;
    }
    else
        return DoubleUnknownCommand(command);
    return DoubleOk();
}
} // namespace

int main()
{
    DoubleState state;
    return RunDouble(
        state.peer, [&] { Service(state); }, [&](const std::string& line) { return Command(state, line); });
}
