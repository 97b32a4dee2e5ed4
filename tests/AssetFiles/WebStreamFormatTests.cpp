// The stream header reader, the field readers and inner file names.

#include "Runtime/AssetFiles/WebStream/WebStreamFormat.h"
#include "tools/StreamWriter/StreamWriter.h"

#include <gtest/gtest.h>

using streamwriter::Bytes;
using streamwriter::StreamOptions;

namespace
{
// Hands the parser only the first count bytes of the buffer, so a test can cut a header at any
// point. The count must not exceed bytes.size().
int Parse(WebStreamHeader& header, const Bytes& bytes, size_t count)
{
    return ParseWebStreamHeader(header, bytes.data(), bytes.data() + count);
}

StreamOptions ThreeLevels(uint32_t formatVersion)
{
    StreamOptions options;
    options.formatVersion = formatVersion;
    options.versionText1 = "first";
    options.versionText2 = "second text";
    options.spareValue = 0x01020304;
    // These are end positions in the body, not sizes, so they rise and the last one equals the
    // body size of 30000 that the tests pass to BuildHeader.
    options.levelBodyEnds = {100, 2000, 30000};
    options.requiredLevelCount = 2;
    options.headerPadding = 5;
    return options;
}
}

TEST(WebStreamHeader, EveryPrefixNeedsMoreAndTheWholeHeaderParses)
{
    for (uint32_t version : {1u, 2u, 3u, 7u})
    {
        SCOPED_TRACE(version);
        const StreamOptions options = ThreeLevels(version);
        const Bytes header = streamwriter::BuildHeader(options, 500, 30000);
        for (size_t cut = 0; cut < header.size(); ++cut)
        {
            // A new header for each cut, so that isParsed cannot be left over from an earlier
            // attempt.
            WebStreamHeader parsed;
            ASSERT_EQ(kWebStreamHeaderNeedsMoreData, Parse(parsed, header, cut)) << "cut at " << cut;
            EXPECT_FALSE(parsed.isParsed);
        }
        WebStreamHeader parsed;
        ASSERT_EQ(kWebStreamHeaderParsed, Parse(parsed, header, header.size()));
        EXPECT_TRUE(parsed.isParsed);
        EXPECT_TRUE(parsed.isCompressed);
        EXPECT_EQ(version, parsed.formatVersion);
        EXPECT_EQ("first", parsed.versionText1);
        EXPECT_EQ("second text", parsed.versionText2);
        EXPECT_EQ(0x01020304u, parsed.spareValue);
        EXPECT_EQ(header.size(), parsed.headerSize);
        EXPECT_EQ(2u, parsed.requiredLevelCount);
        ASSERT_EQ(3u, parsed.levels.size());
        EXPECT_EQ(2000u, parsed.levels[1].bodyEnd);
        // The 500 is the stored size given to BuildHeader above, not a value from the options.
        EXPECT_EQ(500u, parsed.levels[1].storedEnd);
        EXPECT_EQ(30000u, parsed.LevelBodySize());
        // Version 1 carries no complete file size and leaves it at 0. From version 2 on it is the
        // header plus the 500 stored bytes.
        EXPECT_EQ(version >= 2 ? header.size() + 500 : 0u, parsed.completeFileSize);
    }
}

TEST(WebStreamHeader, OptionalFieldsFollowTheFormatVersion)
{
    // Without padding the header ends right after the fields each version needs.
    const struct
    {
        uint32_t version;
        size_t trailingBytes;
    } cases[] = {{1, 0}, {2, 4}, {3, 8}, {9, 8}};
    for (const auto& c : cases)
    {
        StreamOptions options = ThreeLevels(c.version);
        options.headerPadding = 0;
        const Bytes withTail = streamwriter::BuildHeader(options, 10, 30000);
        // The version field has the same width whatever its value, so the two sizes differ only by
        // the optional fields: nothing for 1, 4 bytes for 2, and 8 for 3 and for later versions
        // such as 9.
        options.formatVersion = 1;
        const Bytes withoutTail = streamwriter::BuildHeader(options, 10, 30000);
        EXPECT_EQ(withoutTail.size() + c.trailingBytes, withTail.size()) << c.version;
    }
}

TEST(WebStreamHeader, HeaderSizeBeyondTheBytesGivenNeedsMore)
{
    StreamOptions options = ThreeLevels(3);
    // With 64 bytes of padding, dropping the last byte still leaves every field readable. Only the
    // header size stored in the header can tell the parser that something is missing.
    options.headerPadding = 64;
    const Bytes header = streamwriter::BuildHeader(options, 0, 30000);
    WebStreamHeader parsed;
    EXPECT_EQ(kWebStreamHeaderNeedsMoreData, Parse(parsed, header, header.size() - 1));
    EXPECT_EQ(kWebStreamHeaderParsed, Parse(parsed, header, header.size()));
}

TEST(WebStreamHeader, SignaturesAndLevelCounts)
{
    WebStreamHeader parsed;
    const Bytes unknown = {'O', 'v', 'r', 'i', 'n', 'X', 0, 0, 0, 0, 1};
    EXPECT_EQ(kWebStreamHeaderNotAStream, Parse(parsed, unknown, unknown.size()));
    EXPECT_EQ(kWebStreamHeaderNeedsMoreData, Parse(parsed, unknown, 6)); // the NUL is not there yet
    const Bytes html = {'<', 'h', 't', 'm', 'l', '>', 0};
    EXPECT_EQ(kWebStreamHeaderNotAStream, Parse(parsed, html, html.size()));

    StreamOptions raw = ThreeLevels(2);
    raw.compressed = false;
    raw.requiredLevelCount = 3; // equal to the level count: accepted
    Bytes header = streamwriter::BuildHeader(raw, 0, 30000);
    ASSERT_EQ(kWebStreamHeaderParsed, Parse(parsed, header, header.size()));
    EXPECT_FALSE(parsed.isCompressed);

    // One more than the three levels present. The whole header is there, so more data could not
    // help and the answer is a refusal, not a request for more.
    raw.requiredLevelCount = 4;
    header = streamwriter::BuildHeader(raw, 0, 30000);
    EXPECT_EQ(kWebStreamHeaderNotAStream, Parse(parsed, header, header.size()));
}

TEST(WebStreamHeader, HugeLevelCountInAShortBufferNeedsMoreWithoutAllocating)
{
    Bytes header;
    streamwriter::AppendCString(header, "OvrinWeb");
    streamwriter::AppendBigEndianU32(header, 3);
    streamwriter::AppendCString(header, "a");
    streamwriter::AppendCString(header, "b");
    streamwriter::AppendBigEndianU32(header, 0);
    streamwriter::AppendBigEndianU32(header, 40); // header size within the bytes
    streamwriter::AppendBigEndianU32(header, 0);
    // The fields up to here take 33 bytes and the resize adds 31 zeros, far too few for the
    // announced number of levels.
    streamwriter::AppendBigEndianU32(header, 0xFFFFFFFF);
    header.resize(64, 0);
    WebStreamHeader parsed;
    EXPECT_EQ(kWebStreamHeaderNeedsMoreData, Parse(parsed, header, header.size()));
    // The table may grow with the bytes at hand but not with the announced count, which would ask
    // for billions of entries.
    EXPECT_LE(parsed.levels.size(), 8u);
}

TEST(WebStreamFieldReaders, MoveOnlyOnSuccess)
{
    const uint8_t bytes[] = {'a', 'b', 0, 0x12, 0x34, 0x56, 0x78, 0x9A};
    const uint8_t* cursor = bytes;
    std::string text;
    uint32_t value = 0;
    // The end lies just before the NUL at index 2, so the string is unterminated and the cursor
    // stays put.
    EXPECT_FALSE(ReadCString(cursor, bytes + 2, text));
    EXPECT_EQ(bytes, cursor);
    ASSERT_TRUE(ReadCString(cursor, bytes + 3, text));
    EXPECT_EQ("ab", text);
    EXPECT_EQ(bytes + 3, cursor);
    // From index 3 to 6 there are only three bytes, one short of a value.
    EXPECT_FALSE(ReadBigEndianU32(cursor, bytes + 6, value));
    EXPECT_EQ(bytes + 3, cursor);
    // Exactly four bytes are left. The trailing 0x9A must not be touched.
    ASSERT_TRUE(ReadBigEndianU32(cursor, bytes + 7, value));
    EXPECT_EQ(0x12345678u, value);
    EXPECT_EQ(bytes + 7, cursor);
}

TEST(WebStreamFieldReaders, InnerFileNames)
{
    // Dots are refused only when they make up the whole name, so "a..b" passes, and the two
    // reserved names are compared in full, so "__info2" passes. Any slash is refused, leading or
    // inner.
    const struct
    {
        const char* name;
        bool safe;
    } cases[] = {{"CAB-0123456789abcdef", true},
                 {"BuildPlayer-Level0", true},
                 {"a..b", true},
                 {"", false},
                 {".", false},
                 {"..", false},
                 {"../x", false},
                 {"/etc/passwd", false},
                 {"a/b", false},
                 {"__info", false},
                 {"__lock", false},
                 {"__info2", true}};
    for (const auto& c : cases)
        EXPECT_EQ(c.safe, IsSafeInnerFileName(c.name)) << c.name;
}
