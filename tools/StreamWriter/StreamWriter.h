#pragma once
// Writes stream files in the layout the engine downloads: a big-endian header, then the body (the
// directory of inner files and the files), LZMA-compressed for "OvrinWeb" or stored for "OvrinRaw".

#include <cstdint>
#include <string>
#include <vector>

namespace streamwriter
{
using Bytes = std::vector<uint8_t>;

struct InnerFile
{
    std::string name;
    Bytes bytes;
};

// How the 64-bit size of an LZMA body header is written.
enum class LzmaSizeForm
{
    Stated,              // the real size, no end marker
    UnknownWithEndMarker // all FF and an end marker
};

struct LzmaOptions
{
    LzmaSizeForm sizeForm = LzmaSizeForm::Stated;
    uint32_t dictionarySize = 1u << 20;
    int level = 5;
};

struct StreamOptions
{
    bool compressed = true;
    uint32_t formatVersion = 3;
    std::string versionText1 = "3.x.x";
    std::string versionText2 = "4.6.3p4";
    uint32_t spareValue = 0;
    // Body ends of the levels; empty means one level covering the whole body, unless withoutLevels.
    std::vector<uint32_t> levelBodyEnds;
    bool withoutLevels = false;
    uint32_t requiredLevelCount = 1;
    // Extra bytes between the header fields and the body (ignored by readers).
    uint32_t headerPadding = 0;
    // Where inner files start in the body: serialized files read from memory align their fields
    // on body positions, so bundles place them at multiples of 4 or more.
    uint32_t fileAlignment = 1;
    LzmaOptions lzma;
};

// The directory followed by the files, each directly after the previous one, or at the next multiple
// of fileAlignment (the gaps zero).
Bytes BuildBody(const std::vector<InnerFile>& files, uint32_t fileAlignment = 1);
// A 13-byte-header LZMA body: 5 property bytes, the 64-bit size, the coded data.
Bytes LzmaCompress(const Bytes& data, const LzmaOptions& options);
// The whole stream file.
Bytes WriteStream(const std::vector<InnerFile>& files, const StreamOptions& options);
// The header alone for a body of the given stored length.
Bytes BuildHeader(const StreamOptions& options, uint32_t bodyLength, uint32_t uncompressedSize);

void AppendBigEndianU32(Bytes& out, uint32_t value);
void AppendCString(Bytes& out, const std::string& text);
}
