// Version texts, numbers, hex digits and relative paths arrive from files and downloads: none of
// their parsers may read out of bounds, and a checked join never climbs out of its folder.
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/ObjectModel/Utilities/StringUtility.h"
#include "Runtime/ObjectModel/Utilities/VersionNumber.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);

    VersionStringToNumber(text);

    size_t consumed = 0;
    ParseFloatFromString(text, &consumed);
    if (consumed > size)
        std::abort();

    std::vector<uint8_t> bytes(size / 2 + 1);
    if (HexStringToBytes(text, bytes.size() + 3, bytes.data()) > size / 2)
        std::abort();

    std::string joined;
    if (JoinPathChecked("/root", text, joined))
    {
        // Walk the components: the depth below the folder never goes negative.
        int depth = 0;
        for (const std::string& component : SplitString(std::string_view(joined).substr(5), '/'))
        {
            // By characters: a comparison with a literal went through memcmp's hooks per component.
            const bool dot = component.size() <= 2 && component[0] == '.' && component.back() == '.';
            depth += dot && component.size() == 2 ? -1 : dot ? 0 : 1;
            if (depth < 0)
                std::abort();
        }
        if (joined.find('\0') != std::string::npos || !PathStartsWithFolder(joined, "/root"))
            std::abort();
    }

    PathWithoutExtension(text);
    PathExtension(text);
    std::string replaced(text);
    ReplaceAllInString(replaced, "a", "aa");
    return 0;
}
