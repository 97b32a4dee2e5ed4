// The content writer's JSON front from arbitrary bytes, read as the resource server's settings:
// the reader accepts or refuses without a crash; a refusal names the file, and an accepted text
// holds what the writer relies on (versions in order, newer bundles among the shipped ones and
// above their version, a version text without control characters).

#include "tools/ContentWriter/Game/GameContent.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> shipped = {"Config/config.assetbundle", "Texture/Hero/hero_nvjing_09.assetbundle"};
    gamecontent::ServerSettings settings;
    std::string error;
    if (!gamecontent::ReadServerSettings("Server.json", text, shipped, settings, error))
    {
        if (error.rfind("Server.json: ", 0) != 0)
            std::abort();
        return 0;
    }
    if (!error.empty() || settings.shippedVersion < 1 || settings.serverVersion < settings.shippedVersion)
        std::abort();
    for (const auto& [path, version] : settings.newer)
        if (std::find(shipped.begin(), shipped.end(), path) == shipped.end() || version < 2)
            std::abort();
    for (unsigned char c : settings.gameVersion)
        if (c < 0x20 || c == 0x7f)
            std::abort();
    return 0;
}
