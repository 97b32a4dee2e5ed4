#pragma once
// The kit's table client and its table serialization: a table server keeps named tables of rows,
// a client adds or updates a row of cells, removes a row, or asks for a whole table, which comes
// back as id 78 followed by the serialized table.
//
// Wire forms (after the message id; strings in the bit stream's string form, numbers as 64-bit
// floats, every count checked against the packet before anything is allocated):
//   cell     column name (at most 64 bytes), column type (byte), empty flag (byte), then unless
//            empty the value: a number, or the text or bytes as a string
//   table    column count (uint32), each column's name and type; row count (uint32), each row's
//            ID (uint32) and one present flag (byte) per column, followed by the value when set
//   75 query    protocol bytes, table name, password, column subset (uint8 count, names), filter
//               count (uint8, always 0), row IDs (uint32 count, IDs)
//   76 update   protocol bytes, table name, password, row update mode (byte), has-row-ID flag
//               (byte), row ID (uint32), cell count (uint8), the cells
//   77 remove   table name, password, row ID (uint32)

#include "Platform/NetKit/NetKitAddress.h"
#include "Platform/NetKit/NetKitBitStream.h"

#include <cstdint>
#include <string>
#include <vector>

class NetKitPeer;

enum NetKitCellType : uint8_t
{
    kNetKitCellNumber = 0,
    kNetKitCellText = 1,
    kNetKitCellBytes = 2,
};

constexpr uint32_t kNetKitColumnNameLength = 64;

struct NetKitCell
{
    bool isEmpty = true;
    double number = 0;
    std::string data; // the text or the bytes

    void SetNumber(double value) { isEmpty = false, number = value, data.clear(); }
    void SetData(const void* bytes, size_t count)
    {
        isEmpty = false, number = 0;
        data.assign(static_cast<const char*>(bytes), count);
    }
    void Clear() { isEmpty = true, number = 0, data.clear(); }
    bool operator==(const NetKitCell& other) const = default;
};

struct NetKitCellUpdate
{
    NetKitCell cell;
    NetKitCellType columnType = kNetKitCellNumber;
    std::string columnName;

    void Write(NetKitBitStream& stream) const;
    bool Read(NetKitBitStream& stream);
};

struct NetKitColumn
{
    std::string name;
    NetKitCellType type = kNetKitCellNumber;
};

struct NetKitTableRow
{
    uint32_t rowID = 0;
    std::vector<NetKitCell> cells; // one per column
};

struct NetKitTable
{
    std::vector<NetKitColumn> columns;
    std::vector<NetKitTableRow> rows;

    void Serialize(NetKitBitStream& stream) const;
    // False (the table emptied) when the stream does not hold a whole table, a count announces
    // more than the rest of the stream could hold, or a cell's value does not fit its column.
    bool Deserialize(NetKitBitStream& stream);
    // The index of the named column, or -1.
    int FindColumn(const std::string& name) const;
};

// A request as a table server reads it.
struct NetKitDatabaseRequest
{
    uint8_t id = 0;
    std::vector<uint8_t> protocol;
    std::string tableName;
    std::string password;
    std::vector<std::string> columnSubset;
    std::vector<uint32_t> rowIDs;
    uint8_t updateMode = 0;
    bool hasRowID = false;
    uint32_t rowID = 0;
    std::vector<NetKitCellUpdate> cells;

    // Reads one of the requests 75 to 77 from its packet; the query and update requests start
    // with protocolByteCount protocol bytes. False for another id or a malformed request.
    bool Read(const uint8_t* data, uint32_t length, uint32_t protocolByteCount);
};

// The client side: attached to one peer at a time, it sends the requests through it.
class NetKitDatabaseClient
{
public:
    void Attach(NetKitPeer& peer) { m_Peer = &peer; }
    void Detach() { m_Peer = nullptr; }
    NetKitPeer* GetPeer() const { return m_Peer; }

    // Each answers false when the client is detached or the peer could not queue the request.
    bool QueryTable(const char* tableName, const char* password, const uint8_t* protocol,
                    uint32_t protocolByteCount, const std::vector<std::string>& columnSubset,
                    const std::vector<uint32_t>& rowIDs, const NetKitSystemAddress& server);
    bool UpdateRow(const char* tableName, const char* password, uint8_t updateMode, bool hasRowID,
                   uint32_t rowID, const NetKitCellUpdate* cells, uint8_t cellCount, const uint8_t* protocol,
                   uint32_t protocolByteCount, const NetKitSystemAddress& server);
    bool RemoveRow(const char* tableName, const char* password, uint32_t rowID,
                   const NetKitSystemAddress& server);

private:
    bool SendRequest(const NetKitBitStream& stream, const NetKitSystemAddress& server);

    NetKitPeer* m_Peer = nullptr;
};
