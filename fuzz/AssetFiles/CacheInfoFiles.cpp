// The download cache's information files ("__info" of an entry or of the cache) parsed from
// arbitrary text, as their readers parse what they read: no input may crash or allocate beyond
// what its lines can hold, and an entry record that reads back must hold as many names as it has
// lines for.

#include "Runtime/AssetFiles/WebStream/AssetBundleCache.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstdlib>
#include <string>
#include <vector>

static int DropConsoleOutput(int, const char*, va_list)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPrintfHook(DropConsoleOutput);
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t lastUsed = 0, expiration = 0, oldest = 0;
    std::vector<std::string> names;
    if (AssetBundleCache::ParseInfoFile(text, &lastUsed, &names))
    {
        size_t lines = 0;
        for (char c : text)
            lines += c == '\n' ? 1 : 0;
        if (names.size() > lines + 1)
            std::abort();
    }
    AssetBundleCache::ParseCacheInfo(text, &expiration, &oldest);
    return 0;
}
