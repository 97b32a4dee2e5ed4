#include "Runtime/AssetFiles/WebStream/WebStreamFormat.h"

#include "Platform/System/CountBound.h"

#include <algorithm>
#include <cstring>
#include <string_view>

bool ReadCString(const uint8_t*& cursor, const uint8_t* end, std::string_view& out)
{
    if (cursor >= end)
        return false;
    const void* nul = std::memchr(cursor, 0, static_cast<size_t>(end - cursor));
    if (nul == nullptr)
        return false;
    const uint8_t* stop = static_cast<const uint8_t*>(nul);
    out = std::string_view(reinterpret_cast<const char*>(cursor), static_cast<size_t>(stop - cursor));
    cursor = stop + 1;
    return true;
}

bool ReadCString(const uint8_t*& cursor, const uint8_t* end, std::string& out)
{
    std::string_view view;
    if (!ReadCString(cursor, end, view))
        return false;
    out.assign(view);
    return true;
}

bool ReadBigEndianU32(const uint8_t*& cursor, const uint8_t* end, uint32_t& out)
{
    if (end - cursor < 4)
        return false;
    out = uint32_t(cursor[0]) << 24 | uint32_t(cursor[1]) << 16 | uint32_t(cursor[2]) << 8 |
          uint32_t(cursor[3]);
    cursor += 4;
    return true;
}

uint32_t WebStreamHeader::LevelBodySize() const
{
    uint32_t size = 0;
    for (const LevelRange& level : levels)
        size = std::max(size, level.bodyEnd);
    return size;
}

int ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end)
{
    const uint8_t* cursor = begin;
    // A view: only compared, and the bytes before the first NUL may be many.
    std::string_view signature;
    if (!ReadCString(cursor, end, signature))
        return kWebStreamHeaderNeedsMoreData;
    if (signature != kWebStreamSignatureCompressed && signature != kWebStreamSignatureRaw)
        return kWebStreamHeaderNotAStream;
    header.isParsed = false;
    header.isCompressed = signature == kWebStreamSignatureCompressed;

    if (!ReadBigEndianU32(cursor, end, header.formatVersion) ||
        !ReadCString(cursor, end, header.versionText1) || !ReadCString(cursor, end, header.versionText2) ||
        !ReadBigEndianU32(cursor, end, header.spareValue) ||
        !ReadBigEndianU32(cursor, end, header.headerSize))
        return kWebStreamHeaderNeedsMoreData;
    if (header.headerSize > static_cast<size_t>(end - begin))
        return kWebStreamHeaderNeedsMoreData;

    uint32_t levelCount = 0;
    if (!ReadBigEndianU32(cursor, end, header.requiredLevelCount) ||
        !ReadBigEndianU32(cursor, end, levelCount))
        return kWebStreamHeaderNeedsMoreData;
    if (header.requiredLevelCount > levelCount)
        return kWebStreamHeaderNotAStream;
    // Levels not all present yet: a count the bytes cannot hold is never looped over.
    if (!CountFitsInBytes(levelCount, uint64_t(end - cursor), 8))
        return kWebStreamHeaderNeedsMoreData;

    // The count is bounded by the bytes above: one allocation for the levels instead of one per doubling.
    header.levels.clear();
    header.levels.reserve(levelCount);
    for (uint32_t i = 0; i < levelCount; ++i)
    {
        LevelRange level;
        if (!ReadBigEndianU32(cursor, end, level.storedEnd) || !ReadBigEndianU32(cursor, end, level.bodyEnd))
            return kWebStreamHeaderNeedsMoreData;
        header.levels.push_back(level);
    }

    header.completeFileSize = 0;
    if (header.formatVersion >= 2 && !ReadBigEndianU32(cursor, end, header.completeFileSize))
        return kWebStreamHeaderNeedsMoreData;
    uint32_t skipped = 0;
    if (header.formatVersion >= 3 && !ReadBigEndianU32(cursor, end, skipped))
        return kWebStreamHeaderNeedsMoreData;

    header.isParsed = true;
    return kWebStreamHeaderParsed;
}

bool IsSafeInnerFileName(const std::string& name)
{
    // Views compare lengths first: a directory read checks every entry's name, and comparing the
    // characters of each against every refused name cost more than reading the entry.
    using namespace std::string_view_literals;
    const std::string_view view = name;
    return !view.empty() && view != "."sv && view != ".."sv && view != "__info"sv && view != "__lock"sv &&
           view.find('/') == std::string_view::npos;
}
