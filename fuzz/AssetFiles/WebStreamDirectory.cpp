// A raw stream body on arbitrary bytes: the directory is read, the CRC checked against the listed
// inner files read in turn, and every listed inner file lies within the body under a safe name.

#include "Runtime/AssetFiles/WebStream/MemoryFileStreams.h"
#include "Runtime/AssetFiles/WebStream/WebStreamFormat.h"

#include "Runtime/AssetFiles/WebStream/Checksums.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4u << 20)
        return 0;
    UncompressedFileStream stream;
    stream.SetExpectedSize(static_cast<uint32_t>(size));
    const uint32_t expectedCRC = 0x12345678;
    stream.SetExpectedCRC(expectedCRC);
    stream.Write(data, static_cast<uint32_t>(size));
    stream.RefreshDirectory(true);
    stream.Finish();
    uint64_t listedBytes = 0;
    stream.ForEachFile(
        [size, &listedBytes](const FileStreamEntry& entry)
        {
            if (entry.offset > entry.end || entry.end > size || !IsSafeInnerFileName(entry.name))
                std::abort();
            listedBytes += entry.end - entry.offset;
        });
    // The check's CRC is that of the listed files read one after another (compared where reading
    // them so stays cheap), and a mismatch is the last error set.
    if (listedBytes > (1u << 20))
        return 0;
    uint32_t crc = CRC32InitialValue();
    stream.ForEachFile([data, &crc](const FileStreamEntry& entry)
                       { crc = CRC32Update(crc, data + entry.offset, entry.end - entry.offset); });
    crc = CRC32Finalize(crc);
    if (crc == expectedCRC)
        return 0;
    char mismatch[200];
    std::snprintf(mismatch, sizeof mismatch,
                  "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                  expectedCRC, crc);
    if (stream.GetErrorText() != mismatch)
        std::abort();
    return 0;
}
