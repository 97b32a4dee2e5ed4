/*
 * Builds a stream file wholly in memory, as byte vectors that are appended to. WriteStream drives
 * it: the inner files are laid out behind a directory, the result is compressed or kept as it is,
 * and the header is made last because it records the stored length. Header and directory integers
 * are big-endian, while the size inside an LZMA body is little-endian. No state is carried from
 * one call to the next.
 */
#include "tools/StreamWriter/StreamWriter.h"

extern "C"
{
#include <lzma/LzmaEnc.h>
}

#include <cstdlib>
#include <stdexcept>

namespace streamwriter
{
namespace
{
void* Alloc(void*, size_t size)
{
    return std::malloc(size);
}
void Free(void*, void* address)
{
    std::free(address);
}
// The encoder takes its memory through this pair of callbacks; both ignore their first argument
// because malloc and free need no context.
ISzAlloc g_Allocator = {&Alloc, &Free};
}

void AppendBigEndianU32(Bytes& out, uint32_t value)
{
    // The highest byte goes first, the cast keeping the low eight bits of each shift: 0x01020304
    // is appended as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void AppendCString(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

Bytes BuildBody(const std::vector<InnerFile>& files, uint32_t fileAlignment)
{
    // Four bytes hold the file count; each entry then takes its name, a terminating zero, and four
    // bytes each for offset and size. The total must match what the loop below appends, since the
    // first file's offset is derived from it.
    uint32_t directorySize = 4;
    for (const InnerFile& file : files)
        directorySize += static_cast<uint32_t>(file.name.size()) + 1 + 8;
    // Rounds up to a multiple of fileAlignment, which must not be zero because it divides. With
    // alignment 4 and files "a" (5 bytes) and "b", the directory takes 4 + 10 + 10 = 24 bytes, so
    // "a" starts at 24, ends at 29, and "b" starts at 32.
    auto aligned = [fileAlignment](uint32_t offset) { return (offset + fileAlignment - 1) / fileAlignment * fileAlignment; };
    Bytes body;
    AppendBigEndianU32(body, static_cast<uint32_t>(files.size()));
    std::vector<uint32_t> offsets;
    uint32_t offset = directorySize;
    for (const InnerFile& file : files)
    {
        offset = aligned(offset);
        offsets.push_back(offset);
        AppendCString(body, file.name);
        AppendBigEndianU32(body, offset);
        AppendBigEndianU32(body, static_cast<uint32_t>(file.bytes.size()));
        offset += static_cast<uint32_t>(file.bytes.size());
    }
    for (size_t i = 0; i < files.size(); ++i)
    {
        // Offsets never fall below the end of what is already written, so this only grows the
        // body, filling the alignment gap with zeros.
        body.resize(offsets[i], 0);
        body.insert(body.end(), files[i].bytes.begin(), files[i].bytes.end());
    }
    return body;
}

Bytes LzmaCompress(const Bytes& data, const LzmaOptions& options)
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = options.level;
    props.dictSize = options.dictionarySize;
    props.numThreads = 1;
    const bool endMarker = options.sizeForm == LzmaSizeForm::UnknownWithEndMarker;

    // Room for data that grows when coded; the constant keeps the buffer usable for tiny or empty
    // input. LzmaEncode reads this as the capacity and overwrites it with the length produced.
    SizeT codedSize = data.size() + data.size() / 3 + 1024;
    Bytes out(LZMA_PROPS_SIZE + 8 + codedSize);
    SizeT propsSize = LZMA_PROPS_SIZE;
    const SRes result =
        LzmaEncode(out.data() + LZMA_PROPS_SIZE + 8, &codedSize, data.data(), data.size(), &props, out.data(),
                   &propsSize, endMarker ? 1 : 0, nullptr, &g_Allocator, &g_Allocator);
    if (result != SZ_OK)
        throw std::runtime_error("LZMA encoding failed with code " + std::to_string(result));
    const uint64_t size = endMarker ? UINT64_MAX : data.size();
    for (int i = 0; i < 8; ++i)
        out[LZMA_PROPS_SIZE + i] = static_cast<uint8_t>(size >> (8 * i));
    // Drops the unused capacity, now that codedSize holds the real length.
    out.resize(LZMA_PROPS_SIZE + 8 + codedSize);
    return out;
}

Bytes BuildHeader(const StreamOptions& options, uint32_t bodyLength, uint32_t uncompressedSize)
{
    // Explicit ends win: withoutLevels matters only when the list is empty.
    std::vector<uint32_t> ends = options.levelBodyEnds;
    if (ends.empty() && !options.withoutLevels)
        ends.push_back(uncompressedSize);

    Bytes fields;
    AppendBigEndianU32(fields, options.requiredLevelCount);
    AppendBigEndianU32(fields, static_cast<uint32_t>(ends.size()));
    for (uint32_t end : ends)
    {
        AppendBigEndianU32(fields, bodyLength); // stored end: kept, not interpreted by readers
        AppendBigEndianU32(fields, end);
    }
    // The 9 is either eight-letter signature with its zero. With the default options and one
    // level, prefix is 35, fields 16 and tail 8, so the header is 59 bytes. These sums must follow
    // the appends below, or the resize would cut or pad the header wrongly.
    const size_t prefix = 9 + 4 + options.versionText1.size() + 1 + options.versionText2.size() + 1 + 4 + 4;
    const size_t tail = (options.formatVersion >= 2 ? 4 : 0) + (options.formatVersion >= 3 ? 4 : 0);
    const uint32_t headerSize = static_cast<uint32_t>(prefix + fields.size() + tail + options.headerPadding);

    Bytes header;
    AppendCString(header, options.compressed ? "OvrinWeb" : "OvrinRaw");
    AppendBigEndianU32(header, options.formatVersion);
    AppendCString(header, options.versionText1);
    AppendCString(header, options.versionText2);
    AppendBigEndianU32(header, options.spareValue);
    AppendBigEndianU32(header, headerSize);
    header.insert(header.end(), fields.begin(), fields.end());
    // The length of the whole stream, header included.
    if (options.formatVersion >= 2)
        AppendBigEndianU32(header, headerSize + bodyLength);
    if (options.formatVersion >= 3)
        AppendBigEndianU32(header, 0);
    header.resize(headerSize, 0);
    return header;
}

Bytes WriteStream(const std::vector<InnerFile>& files, const StreamOptions& options)
{
    const Bytes body = BuildBody(files, options.fileAlignment);
    const Bytes stored = options.compressed ? LzmaCompress(body, options.lzma) : body;
    // The header gets both lengths: the stored one for the file's extent, the uncompressed one for
    // the default level's end.
    Bytes stream =
        BuildHeader(options, static_cast<uint32_t>(stored.size()), static_cast<uint32_t>(body.size()));
    stream.insert(stream.end(), stored.begin(), stored.end());
    return stream;
}
}
