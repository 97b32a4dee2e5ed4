// The download cache's information files ("__info" of an entry or of the cache) read from arbitrary
// text: no input may crash or allocate beyond what its lines can hold, and an entry record that
// reads back must hold as many names as it has lines for.

#include "Runtime/AssetFiles/WebStream/AssetBundleCache.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

static int DropConsoleOutput(int, const char*, va_list)
{
    return 0;
}

// One folder for the whole run: each input rewrites its information file.
static const std::string& Folder()
{
    static const std::string folder = []
    {
        // A memory file system where there is one: each input rewrites the file.
        char pattern[] = "/dev/shm/ovrin-fuzz-cache-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            return std::string(pattern);
        char fallback[] = "/tmp/ovrin-fuzz-cache-XXXXXX";
        return std::string(mkdtemp(fallback) != nullptr ? fallback : "/tmp");
    }();
    return folder;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPrintfHook(DropConsoleOutput);
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Written plainly: the engine's safe replacement syncs to the disk, far too slow per input.
    FILE* file = std::fopen((Folder() + "/__info").c_str(), "wb");
    if (file == nullptr)
        return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written)
        return 0;
    int32_t lastUsed = 0, expiration = 0, oldest = 0;
    std::vector<std::string> names;
    if (AssetBundleCache::ReadInfoFile(Folder(), &lastUsed, &names))
    {
        size_t lines = 0;
        for (char c : text)
            lines += c == '\n' ? 1 : 0;
        if (names.size() > lines + 1)
            std::abort();
    }
    AssetBundleCache::ReadCacheInfo(Folder(), &expiration, &oldest);
    return 0;
}
