// A raw stream body on arbitrary bytes: the directory is read, the CRC checked, and every listed
// inner file lies within the body under a safe name.

#include "Runtime/AssetFiles/WebStream/MemoryFileStreams.h"
#include "Runtime/AssetFiles/WebStream/WebStreamFormat.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4u << 20)
        return 0;
    UncompressedFileStream stream;
    stream.SetExpectedSize(static_cast<uint32_t>(size));
    stream.SetExpectedCRC(0x12345678);
    stream.Write(data, static_cast<uint32_t>(size));
    stream.RefreshDirectory(true);
    stream.Finish();
    stream.ForEachFile(
        [size](const FileStreamEntry& entry)
        {
            if (entry.offset > entry.end || entry.end > size || !IsSafeInnerFileName(entry.name))
                std::abort();
        });
    return 0;
}
