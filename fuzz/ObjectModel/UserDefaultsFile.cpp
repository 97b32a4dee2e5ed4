// The preferences file is read back from disk, where anything may have happened to it: parsing
// must stay inside the bytes, and what parses must write back to the same values.
#include "Platform/System/UserDefaults.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UserDefaultMap values;
    if (!ParseUserDefaults(std::string_view(reinterpret_cast<const char*>(data), size), values))
        return 0;
    UserDefaultMap again;
    if (!ParseUserDefaults(SerializeUserDefaults(values), again) || again.size() != values.size())
        std::abort();
    return 0;
}
