#pragma once
// The byte layout of downloaded "OvrinWeb" (LZMA body) and "OvrinRaw" (stored body) stream files:
// the big-endian header reader and the field readers shared with the directory reader.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kWebStreamSignatureCompressed[] = "OvrinWeb";
inline constexpr char kWebStreamSignatureRaw[] = "OvrinRaw";

// One level of a stream: the body is usable up to a level once bodyEnd uncompressed bytes are stored.
struct LevelRange
{
    uint32_t storedEnd = 0; // kept, not interpreted
    uint32_t bodyEnd = 0;
};

struct WebStreamHeader
{
    uint32_t formatVersion = 0;
    std::string versionText1;
    std::string versionText2;
    uint32_t spareValue = 0;
    uint32_t headerSize = 0;       // file offset of the first body byte
    uint32_t completeFileSize = 0; // 0 below format version 2
    uint32_t requiredLevelCount = 0;
    std::vector<LevelRange> levels;
    bool isParsed = false;
    bool isCompressed = false;

    // The uncompressed body size the levels promise (the largest bodyEnd), 0 without levels.
    uint32_t LevelBodySize() const;
};

enum WebStreamHeaderResult
{
    kWebStreamHeaderParsed = 0,
    kWebStreamHeaderNeedsMoreData = 1,
    kWebStreamHeaderNotAStream = 2,
};

// Reads the header from [begin, end). Every prefix of a valid header answers "needs more data" and
// never sizes anything from a count before its entries are present; the header is read only once
// all headerSize bytes are there.
int ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end);

// Field readers: succeed only when the whole item lies before end, then store it and move the cursor
// past it (past the NUL for a string). On failure nothing moves.
bool ReadCString(const uint8_t*& cursor, const uint8_t* end, std::string& out);
bool ReadCString(const uint8_t*& cursor, const uint8_t* end, std::string_view& out);
bool ReadBigEndianU32(const uint8_t*& cursor, const uint8_t* end, uint32_t& out);

// Whether a name from a download may be used as an inner file name: the name is later joined to
// cache folders, so anything that could leave the folder ("/", ".", "..", empty) is refused, and so
// are the cache's own "__info" and "__lock", which an inner file would overwrite or lose.
bool IsSafeInnerFileName(const std::string& name);
