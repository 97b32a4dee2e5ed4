// The download cache's information files ("__info" of an entry or of the cache) parsed from
// arbitrary text, as their readers parse what they read: no input may crash or allocate beyond
// what its lines can hold, and an entry record that reads back must hold as many names as it has
// lines for.

#include "Runtime/AssetFiles/WebStream/AssetBundleCache.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "bench/Support/RemovedAtExit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

// One folder of its own for the whole run, in a memory file system where there is one, removed at
// its end; without one, every input is only parsed.
static const std::string& Folder()
{
    static const TemporaryFolder s_InMemory("/dev/shm/ovrin-fuzz-cache-");
    if (!s_InMemory.Path().empty())
        return s_InMemory.Path();
    static const TemporaryFolder s_OnDisk("/tmp/ovrin-fuzz-cache-");
    return s_OnDisk.Path();
}

// Written plainly: the engine's safe replacement syncs to the disk, far too slow for a fuzz input.
static bool WriteInfoFile(const std::string& text)
{
    if (Folder().empty())
        return false;
    FILE* file = std::fopen((Folder() + "/__info").c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPrintfHook(DiscardConsoleOutput);
    const std::string text(reinterpret_cast<const char*>(data), size);
    // One input in 64 (by its length) goes through a file and the readers, which keeps their file
    // paths covered; the rest only through the parsing, without a file per input (one in sixteen
    // spent a tenth of the run in opening, writing and reading files).
    const bool throughFile = size % 64 == 0 && WriteInfoFile(text);
    int32_t lastUsed = 0, expiration = 0, oldest = 0;
    std::vector<std::string> names;
    if (throughFile ? AssetBundleCache::ReadInfoFile(Folder(), &lastUsed, &names)
                    : AssetBundleCache::ParseInfoFile(text, &lastUsed, &names))
    {
        // Counted by memchr: a loop over the characters here would trace a compare per byte.
        size_t lines = 0;
        const char* at = text.data();
        const char* const end = at + text.size();
        while ((at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)))) != nullptr)
        {
            ++lines;
            ++at;
        }
        if (names.size() > lines + 1)
            std::abort();
    }
    if (throughFile)
        AssetBundleCache::ReadCacheInfo(Folder(), &expiration, &oldest);
    else
        AssetBundleCache::ParseCacheInfo(text, &expiration, &oldest);
    return 0;
}
