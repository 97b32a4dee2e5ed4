// The stream header reader on arbitrary bytes: no crash, and a parsed header is never reported as
// parsed from fewer than headerSize bytes.

#include "Runtime/AssetFiles/WebStream/WebStreamFormat.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WebStreamHeader header;
    const int result = ParseWebStreamHeader(header, data, data + size);
    if (result == kWebStreamHeaderParsed)
    {
        if (header.headerSize > size || header.requiredLevelCount > header.levels.size())
            std::abort();
        WebStreamHeader shorter;
        if (size > 0 && ParseWebStreamHeader(shorter, data, data + size - 1) == kWebStreamHeaderParsed &&
            header.headerSize == size)
            std::abort();
    }
    return 0;
}
