/*
 * Encodes and decodes the messages of a remote table service, and the tables themselves. The
 * client writes a shared header, adds the fields of its request and sends the stream through its
 * peer; the request's Read takes the same fields in the same order, so the two must change
 * together. Decoders fill a local object and move it into place only once everything has parsed.
 * Counts are checked against the bits left, or are a single byte wide, before memory is taken for
 * them.
 */
#include "Platform/NetKit/NetKitDatabase.h"

#include "Platform/NetKit/NetKitMessageIDs.h"
#include "Platform/NetKit/NetKitPeer.h"

namespace
{
// The fewest bits a serialized column and a row's ID and flags can take.
constexpr uint64_t kDatabaseMinimumColumnBits = 32 + 8;
// Each column costs a row at least one whole flag byte, even when the cell is absent.
constexpr uint64_t kDatabaseRowIDBits = 32;
constexpr uint64_t kDatabaseFlagBits = 8;

void WriteDatabaseString(NetKitBitStream& stream, const std::string& text)
{
    stream.WriteString(text.data(), uint32_t(text.size()));
}

// The name is read whole before its length is tested, so after a name that is too long the stream
// has already moved past it.
bool ReadDatabaseColumnName(NetKitBitStream& stream, std::string& name)
{
    return stream.ReadString(name) && name.size() <= kNetKitColumnNameLength;
}

// The type is not written here: the reader must already know it, from the column or from the cell
// update's own type byte. Everything but a number travels as a counted string.
void WriteDatabaseValue(NetKitBitStream& stream, const NetKitCell& cell, NetKitCellType type)
{
    if (type == kNetKitCellNumber)
        stream.Write(cell.number);
    else
        WriteDatabaseString(stream, cell.data);
}

bool ReadDatabaseValue(NetKitBitStream& stream, NetKitCellType type, NetKitCell& cell)
{
    cell.isEmpty = false;
    if (type == kNetKitCellNumber)
        return stream.Read(cell.number);
    return stream.ReadString(cell.data);
}

bool ReadDatabaseType(NetKitBitStream& stream, NetKitCellType& type)
{
    uint8_t value = 0;
    // Refused before the cast, so type does not take a value above kNetKitCellBytes.
    if (!stream.Read(value) || value > kNetKitCellBytes)
        return false;
    type = NetKitCellType(value);
    return true;
}

bool ReadDatabaseFlag(NetKitBitStream& stream, bool& flag)
{
    uint8_t value = 0;
    // Only 0 and 1 are flags; another value means the data is malformed or the reader is out of
    // step with the writer.
    if (!stream.Read(value) || value > 1)
        return false;
    flag = value != 0;
    return true;
}

// The start common to all three requests: id, protocol bytes, table name, password. The protocol
// bytes carry no count, so the receiver must know their length beforehand. A null name or password
// is sent as a string of length 0.
void WriteDatabaseHeader(NetKitBitStream& stream, NetKitMessageID id, const uint8_t* protocol,
                         uint32_t protocolByteCount, const char* tableName, const char* password)
{
    stream.Write(uint8_t(id));
    if (protocolByteCount > 0)
        stream.WriteBytes(protocol, protocolByteCount);
    const std::string table = tableName != nullptr ? tableName : "";
    const std::string secret = password != nullptr ? password : "";
    WriteDatabaseString(stream, table);
    WriteDatabaseString(stream, secret);
}
} // namespace

void NetKitCellUpdate::Write(NetKitBitStream& stream) const
{
    WriteDatabaseString(stream, columnName);
    stream.Write(uint8_t(columnType));
    // Here 1 means empty and no value follows. A table row's flag has the opposite sense, where 1
    // means a value follows.
    stream.Write(uint8_t(cell.isEmpty ? 1 : 0));
    if (!cell.isEmpty)
        WriteDatabaseValue(stream, cell, columnType);
}

// On failure this object keeps its old content, but the stream stays where parsing stopped.
bool NetKitCellUpdate::Read(NetKitBitStream& stream)
{
    NetKitCellUpdate read;
    bool empty = true;
    if (!ReadDatabaseColumnName(stream, read.columnName) || !ReadDatabaseType(stream, read.columnType) ||
        !ReadDatabaseFlag(stream, empty))
        return false;
    if (!empty && !ReadDatabaseValue(stream, read.columnType, read.cell))
        return false;
    *this = std::move(read);
    return true;
}

void NetKitTable::Serialize(NetKitBitStream& stream) const
{
    stream.Write(uint32_t(columns.size()));
    for (const NetKitColumn& column : columns)
    {
        WriteDatabaseString(stream, column.name);
        stream.Write(uint8_t(column.type));
    }
    stream.Write(uint32_t(rows.size()));
    for (const NetKitTableRow& row : rows)
    {
        stream.Write(row.rowID);
        for (size_t c = 0; c < columns.size(); ++c)
        {
            // A row with fewer cells than columns is filled up with absent ones: one cell under
            // three columns gives the flags 1, 0, 0. Cells beyond the last column are not written.
            const bool present = c < row.cells.size() && !row.cells[c].isEmpty;
            stream.Write(uint8_t(present ? 1 : 0));
            if (present)
                WriteDatabaseValue(stream, row.cells[c], columns[c].type);
        }
    }
}

bool NetKitTable::Deserialize(NetKitBitStream& stream)
{
    // Cleared before anything is read, so a failed read leaves an empty table rather than the old
    // one.
    columns.clear();
    rows.clear();
    NetKitTable read;
    uint32_t columnCount = 0;
    // A column takes at least 40 bits, so a count of 100 needs 4000 unread bits. This keeps a
    // short message from asking for a huge resize.
    if (!stream.Read(columnCount) ||
        columnCount * kDatabaseMinimumColumnBits > stream.GetNumberOfUnreadBits())
        return false;
    read.columns.resize(columnCount);
    for (NetKitColumn& column : read.columns)
    {
        if (!ReadDatabaseColumnName(stream, column.name) || !ReadDatabaseType(stream, column.type))
            return false;
    }
    uint32_t rowCount = 0;
    // With 3 columns a row takes at least 32 + 24 = 56 bits, so 10 rows need 560. The factor is 64
    // bits wide, so the product below does not wrap.
    const uint64_t rowBits = kDatabaseRowIDBits + uint64_t(columnCount) * kDatabaseFlagBits;
    if (!stream.Read(rowCount) || rowCount * rowBits > stream.GetNumberOfUnreadBits())
        return false;
    read.rows.resize(rowCount);
    for (NetKitTableRow& row : read.rows)
    {
        if (!stream.Read(row.rowID))
            return false;
        row.cells.resize(columnCount);
        for (uint32_t c = 0; c < columnCount; ++c)
        {
            bool present = false;
            if (!ReadDatabaseFlag(stream, present))
                return false;
            // An absent cell keeps the state its constructor gave it.
            if (present && !ReadDatabaseValue(stream, read.columns[c].type, row.cells[c]))
                return false;
        }
    }
    *this = std::move(read);
    return true;
}

// A linear search by exact name; with duplicate names the lowest index wins, and -1 means none.
int NetKitTable::FindColumn(const std::string& name) const
{
    for (size_t c = 0; c < columns.size(); ++c)
    {
        if (columns[c].name == name)
            return int(c);
    }
    return -1;
}

// Parses one whole request from raw bytes. protocolByteCount must equal what the sender wrote,
// because the message does not carry it; a different length would shift every field after it.
bool NetKitDatabaseRequest::Read(const uint8_t* data, uint32_t length, uint32_t protocolByteCount)
{
    NetKitBitStream stream(data, length);
    NetKitDatabaseRequest read;
    // The range test leaves the branches below to tell query and update apart; any other id in the
    // range is read as a row removal.
    if (!stream.Read(read.id) || read.id < kNetKitDatabaseQueryRequest || read.id > kNetKitDatabaseRemoveRow)
        return false;
    // RemoveRow sends no protocol bytes, so none are expected for it.
    if (read.id != kNetKitDatabaseRemoveRow)
    {
        // Checked before the resize, and it also means that ReadBytes cannot fail.
        if (uint64_t(protocolByteCount) * 8 > stream.GetNumberOfUnreadBits())
            return false;
        read.protocol.resize(protocolByteCount);
        stream.ReadBytes(read.protocol.data(), protocolByteCount);
    }
    if (!stream.ReadString(read.tableName) || !stream.ReadString(read.password))
        return false;
    if (read.id == kNetKitDatabaseQueryRequest)
    {
        uint8_t subsetCount = 0, filterCount = 0;
        uint32_t rowIDCount = 0;
        if (!stream.Read(subsetCount))
            return false;
        // A one-byte count is at most 255, so it needs no check against the stream first.
        read.columnSubset.resize(subsetCount);
        for (std::string& name : read.columnSubset)
        {
            if (!ReadDatabaseColumnName(stream, name))
                return false;
        }
        // Filters are not part of our table server.
        if (!stream.Read(filterCount) || filterCount != 0 || !stream.Read(rowIDCount) ||
            uint64_t(rowIDCount) * 32 > stream.GetNumberOfUnreadBits())
            return false;
        read.rowIDs.resize(rowIDCount);
        // The check above found 32 bits for each ID, so these reads cannot fail.
        for (uint32_t& rowID : read.rowIDs)
            stream.Read(rowID);
    }
    else if (read.id == kNetKitDatabaseUpdateRow)
    {
        uint8_t cellCount = 0;
        // The row ID is in the message whether or not hasRowID is set, so it is read in both
        // cases.
        if (!stream.Read(read.updateMode) || !ReadDatabaseFlag(stream, read.hasRowID) ||
            !stream.Read(read.rowID) || !stream.Read(cellCount))
            return false;
        read.cells.resize(cellCount);
        for (NetKitCellUpdate& cell : read.cells)
        {
            if (!cell.Read(stream))
                return false;
        }
    }
    else if (!stream.Read(read.rowID))
    {
        return false;
    }
    *this = std::move(read);
    return true;
}

bool NetKitDatabaseClient::QueryTable(const char* tableName, const char* password, const uint8_t* protocol,
                                      uint32_t protocolByteCount,
                                      const std::vector<std::string>& columnSubset,
                                      const std::vector<uint32_t>& rowIDs, const NetKitSystemAddress& server)
{
    NetKitBitStream stream;
    WriteDatabaseHeader(stream, kNetKitDatabaseQueryRequest, protocol, protocolByteCount, tableName,
                        password);
    // The count is one byte, so it stops at 255 and the loop stops at the same place: of 300 names
    // the first 255 are sent, and the count still matches them.
    stream.Write(uint8_t(columnSubset.size() < 255 ? columnSubset.size() : 255));
    for (size_t i = 0; i < columnSubset.size() && i < 255; ++i)
        WriteDatabaseString(stream, columnSubset[i]);
    // The filter count; the request's Read accepts only zero here.
    stream.Write(uint8_t(0));
    stream.Write(uint32_t(rowIDs.size()));
    for (uint32_t rowID : rowIDs)
        stream.Write(rowID);
    return SendRequest(stream, server);
}

// cells must point to at least cellCount updates; it is not touched when the count is 0.
bool NetKitDatabaseClient::UpdateRow(const char* tableName, const char* password, uint8_t updateMode,
                                     bool hasRowID, uint32_t rowID, const NetKitCellUpdate* cells,
                                     uint8_t cellCount, const uint8_t* protocol, uint32_t protocolByteCount,
                                     const NetKitSystemAddress& server)
{
    NetKitBitStream stream;
    WriteDatabaseHeader(stream, kNetKitDatabaseUpdateRow, protocol, protocolByteCount, tableName, password);
    stream.Write(updateMode);
    stream.Write(uint8_t(hasRowID ? 1 : 0));
    // Zero fills the place of a missing row ID, which keeps the layout the same in both cases.
    stream.Write(hasRowID ? rowID : 0u);
    stream.Write(cellCount);
    for (uint8_t i = 0; i < cellCount; ++i)
        cells[i].Write(stream);
    return SendRequest(stream, server);
}

bool NetKitDatabaseClient::RemoveRow(const char* tableName, const char* password, uint32_t rowID,
                                     const NetKitSystemAddress& server)
{
    NetKitBitStream stream;
    // No protocol bytes for a removal, matching what the request's Read expects.
    WriteDatabaseHeader(stream, kNetKitDatabaseRemoveRow, nullptr, 0, tableName, password);
    stream.Write(rowID);
    return SendRequest(stream, server);
}

// Without a peer this returns false and nothing is sent. All three requests leave here with the
// same priority and reliability, and the result tells only how Send answered, not what the server
// did.
bool NetKitDatabaseClient::SendRequest(const NetKitBitStream& stream, const NetKitSystemAddress& server)
{
    return m_Peer != nullptr &&
           m_Peer->Send(stream, kNetKitMediumPriority, kNetKitReliableOrdered, 0, server, false);
}
